#include "scrivet/engine/token_matcher.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace scrivet {
namespace {

constexpr unsigned char Fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

bool Searchable(const std::string& token) {
  return !token.empty() && token.find_first_of("\t\r\n") == std::string::npos;
}

// Bytes scanned between two looks at the progress callback, the early end and the flag sweep.
constexpr size_t kChunk = 1 << 20;
// Independent runs of lines scanned side by side, so that their table look-ups overlap.
constexpr int kLanes = 8;

struct TRange {
  uint32_t Low;
  uint32_t High;
};

}  // namespace

TTokenMatcher::TTokenMatcher(const std::vector<std::string>& tokens, size_t denseEntries) : FTokenCount(tokens.size()) {
  // Byte classes: 0 for bytes in no token, one per distinct folded byte in the order of the bytes
  // (so that sorting by bytes sorts by classes), one for TAB.
  bool used[256] = {};
  std::vector<uint32_t> sorted;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!Searchable(tokens[i])) continue;
    if (tokens[i].size() > UINT32_MAX / 2) throw std::length_error("A token is too long to be searched.");
    sorted.push_back(static_cast<uint32_t>(i));
    for (char ch : tokens[i]) used[Fold(static_cast<unsigned char>(ch))] = true;
  }
  uint32_t classes = 1;
  for (int c = 0; c < 256; ++c) {
    if (used[c]) FClass[c] = static_cast<uint8_t>(classes++);
  }
  for (int c = 'A'; c <= 'Z'; ++c) FClass[c] = FClass[c + 32];
  FTabClass = static_cast<uint8_t>(classes++);
  FClass[static_cast<unsigned char>('\t')] = FTabClass;
  FSpaceClass = FClass[static_cast<unsigned char>(' ')];
  FStride = classes;
  FUnfound = sorted.size();

  // The tokens as class sequences, sorted: the tokens below one trie state are then a run of them.
  std::vector<std::string> folded(tokens.size());
  for (uint32_t i : sorted) {
    folded[i].resize(tokens[i].size());
    for (size_t k = 0; k < tokens[i].size(); ++k) {
      folded[i][k] = static_cast<char>(FClass[static_cast<unsigned char>(tokens[i][k])]);
    }
  }
  std::sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) {
    if (folded[a] != folded[b]) return folded[a] < folded[b];
    return a < b;
  });

  // The trie, breadth first: the children of a state are numbered in one run, in class order.
  FNextSame.assign(tokens.size(), -1);
  FTokenAt.push_back(-1);
  FLabel.push_back(0);
  std::vector<TRange> level{{0, static_cast<uint32_t>(sorted.size())}};
  std::vector<TRange> next;
  uint64_t states = 1;
  for (size_t depth = 0; !level.empty(); ++depth) {
    next.clear();
    uint64_t firstOfLevel = states - level.size();
    for (size_t n = 0; n < level.size(); ++n) {
      uint32_t state = static_cast<uint32_t>(firstOfLevel + n);
      FFirstChild.push_back(static_cast<uint32_t>(states));
      uint32_t i = level[n].Low;
      for (; i < level[n].High && folded[sorted[i]].size() == depth; ++i) {
        FNextSame[sorted[i]] = FTokenAt[state];
        FTokenAt[state] = static_cast<int32_t>(sorted[i]);
      }
      while (i < level[n].High) {
        char c = folded[sorted[i]][depth];
        uint32_t j = i + 1;
        while (j < level[n].High && folded[sorted[j]][depth] == c) ++j;
        if (states >= kFlag) throw std::length_error("The tokens are too many to be searched at once.");
        ++states;
        FLabel.push_back(static_cast<uint8_t>(c));
        FTokenAt.push_back(-1);
        next.push_back({i, j});
        i = j;
      }
    }
    level.swap(next);
  }
  FFirstChild.push_back(static_cast<uint32_t>(states));
  FStateCount = states;
  std::vector<std::string>().swap(folded);
  std::vector<uint32_t>().swap(sorted);
  std::vector<TRange>().swap(level);
  std::vector<TRange>().swap(next);

  // Full rows for the first states, as many as the budget allows, and one more row that sends every
  // byte to the slow path.
  FDenseCount = std::min<size_t>(FStateCount, std::max<size_t>(1, denseEntries / FStride));
  while ((FDenseCount + 1) * FStride > size_t{kFlag}) --FDenseCount;
  FSlowRow = static_cast<uint32_t>(FDenseCount * FStride);
  FTable.assign((FDenseCount + 1) * FStride, kFlag | FSlowRow);

  // Failure and report links breadth first; a state's full row is made before its children's
  // links, which may step through it.
  FFail.assign(FStateCount, 0);
  FDictLink.assign(FStateCount, 0);
  for (uint32_t u = 0; u < FStateCount; ++u) {
    if (u < FDenseCount) {
      size_t row = size_t{u} * FStride;
      size_t failRow = size_t{FFail[u]} * FStride;
      for (uint32_t c = 0; c < FStride; ++c) {
        uint32_t child = c == 0 ? 0 : Child(u, static_cast<uint8_t>(c));
        if (child != 0) {
          FTable[row + c] = child < FDenseCount ? child * FStride : (kFlag | FSlowRow);
        } else {
          FTable[row + c] = u == 0 ? 0 : FTable[failRow + c];
        }
      }
      FTable[row + FTabClass] = kFlag;
    }
    for (uint32_t v = FFirstChild[u]; v < FFirstChild[u + 1]; ++v) {
      uint32_t f = u == 0 ? 0 : Step(FFail[u], FLabel[v]);
      FFail[v] = f;
      FDictLink[v] = FTokenAt[f] >= 0 ? f : FDictLink[f];
    }
  }
  FPending.assign(FStateCount, 0);
  for (uint32_t s = 0; s < FStateCount; ++s) FPending[s] = (FTokenAt[s] >= 0 || FDictLink[s] != 0) ? 1 : 0;
  for (size_t at = 0; at < FDenseCount * FStride; ++at) {
    uint32_t entry = FTable[at];
    if (!(entry & kFlag) && FPending[entry / FStride]) FTable[at] = entry | kFlag;
  }
}

uint32_t TTokenMatcher::Child(uint32_t state, uint8_t c) const {
  const uint8_t* low = FLabel.data() + FFirstChild[state];
  const uint8_t* high = FLabel.data() + FFirstChild[state + 1];
  if (high - low > 8) {
    low = std::lower_bound(low, high, c);
    return low < high && *low == c ? static_cast<uint32_t>(low - FLabel.data()) : 0;
  }
  for (; low < high; ++low) {
    if (*low == c) return static_cast<uint32_t>(low - FLabel.data());
  }
  return 0;
}

uint32_t TTokenMatcher::Step(uint32_t state, uint8_t c) const {
  if (c == 0) return 0;
  for (;;) {
    if (state < FDenseCount) {
      uint32_t entry = FTable[size_t{state} * FStride + c] & ~kFlag;
      if (entry != FSlowRow) return entry / FStride;
    }
    uint32_t child = Child(state, c);
    if (child != 0) return child;
    if (state == 0) return 0;
    state = FFail[state];
  }
}

uint32_t TTokenMatcher::Place(int lane, uint32_t state) {
  if (state < FDenseCount) return state * FStride;
  FLaneState[lane] = state;
  return FSlowRow;
}

size_t TTokenMatcher::Report(uint32_t state, std::vector<bool>& found) {
  if (!FPending[state]) return 0;
  size_t added = 0;
  for (uint32_t s = FTokenAt[state] >= 0 ? state : FDictLink[state]; s != 0; s = FDictLink[s]) {
    for (int32_t token = FTokenAt[s]; token >= 0; token = FNextSame[static_cast<size_t>(token)]) {
      if (!found[static_cast<size_t>(token)]) {
        found[static_cast<size_t>(token)] = true;
        ++added;
      }
    }
  }
  FPending[state] = 0;
  ++FSpentSinceSweep;
  FUnfound -= std::min(FUnfound, added);
  return added;
}

uint32_t TTokenMatcher::Slow(int lane, uint32_t offset, unsigned char byte, uint32_t entry, std::vector<bool>& found,
                             size_t& newlyFound) {
  uint32_t target = entry & ~kFlag;
  if (byte != '\t' && offset != FSlowRow && target != FSlowRow) {
    newlyFound += Report(target / FStride, found);
    return target;
  }
  uint32_t state = StateAt(lane, offset);
  if (byte == '\t') {
    for (int k = 0; k < 4; ++k) {
      state = Step(state, FSpaceClass);
      newlyFound += Report(state, found);
    }
  } else {
    state = Step(state, FClass[byte]);
    newlyFound += Report(state, found);
  }
  return Place(lane, state);
}

// Takes the report flag off every entry that leads to a state whose tokens are all found, so that
// frequent, already found tokens no longer leave the fast path.
void TTokenMatcher::ClearSpentFlags() {
  for (size_t at = 0; at < FDenseCount * FStride; ++at) {
    uint32_t entry = FTable[at];
    if (!(entry & kFlag) || entry == kFlag) continue;
    uint32_t target = entry & ~kFlag;
    if (target != FSlowRow && !FPending[target / FStride]) FTable[at] = target;
  }
  FSpentAtSweep += FSpentSinceSweep;
  FSpentSinceSweep = 0;
}

void TTokenMatcher::Resweep(const std::vector<bool>& found) {
  FUnfound = 0;
  for (uint32_t s = 0; s < FStateCount; ++s) {
    bool pending = false;
    for (uint32_t t = FTokenAt[s] >= 0 ? s : FDictLink[s]; t != 0 && !pending; t = FDictLink[t]) {
      for (int32_t token = FTokenAt[t]; token >= 0 && !pending; token = FNextSame[static_cast<size_t>(token)]) {
        pending = !found[static_cast<size_t>(token)];
      }
    }
    if (FPending[s] && !pending) ++FSpentSinceSweep;
    FPending[s] = pending ? 1 : 0;
    for (int32_t token = FTokenAt[s]; token >= 0; token = FNextSame[static_cast<size_t>(token)]) {
      if (!found[static_cast<size_t>(token)]) ++FUnfound;
    }
  }
  for (size_t at = 0; at < FDenseCount * FStride; ++at) {
    uint32_t entry = FTable[at];
    if (!(entry & kFlag) && FPending[entry / FStride]) FTable[at] = entry | kFlag;
  }
  ClearSpentFlags();
}

size_t TTokenMatcher::Scan(std::string_view text, std::vector<bool>& found, TState& state,
                           const std::function<void()>& onProgress) {
  found.resize(FTokenCount, false);
  size_t foundCount = static_cast<size_t>(std::count(found.begin(), found.end(), true));
  // Flags set from outside: the tokens they stand for are no longer looked for.
  if (foundCount != FMarked) Resweep(found);

  // Lanes start right after a line break, where the automaton is at its root anyway; the first goes
  // on from where the previous block ended.
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = begin + text.size();
  const unsigned char* laneBegin[kLanes + 1];
  laneBegin[0] = begin;
  laneBegin[kLanes] = end;
  for (int k = 1; k < kLanes; ++k) {
    const unsigned char* at = std::max(laneBegin[k - 1], begin + text.size() / kLanes * static_cast<size_t>(k));
    while (at < end && *at != '\n' && *at != '\r') ++at;
    laneBegin[k] = at < end ? at + 1 : end;
  }
  const unsigned char* p[kLanes];
  const unsigned char* laneEnd[kLanes];
  uint32_t s[kLanes];
  for (int k = 0; k < kLanes; ++k) p[k] = laneBegin[k], laneEnd[k] = laneBegin[k + 1], s[k] = Place(k, 0);
  s[0] = Place(0, state.Value);

  const uint8_t* classOf = FClass;
  size_t newlyFound = 0;
  for (;;) {
    const uint32_t* table = FTable.data();
    // A chunk of every lane; the lanes go side by side while all have bytes left in it.
    const unsigned char* stop[kLanes];
    bool any = false;
    size_t together = kChunk;
    for (int k = 0; k < kLanes; ++k) {
      stop[k] = laneEnd[k] - p[k] > static_cast<std::ptrdiff_t>(kChunk) ? p[k] + kChunk : laneEnd[k];
      any = any || p[k] < stop[k];
      together = std::min(together, static_cast<size_t>(stop[k] - p[k]));
    }
    if (!any || FUnfound == 0) break;
    {
      // Local copies, so that the lanes live in registers.
      const unsigned char* q[kLanes];
      uint32_t current[kLanes];
#pragma GCC unroll 16
      for (int k = 0; k < kLanes; ++k) q[k] = p[k], current[k] = s[k];
      for (size_t i = 0; i < together; ++i) {
        uint32_t t[kLanes];
        uint32_t flags = 0;
#pragma GCC unroll 16
        for (int k = 0; k < kLanes; ++k) {
          t[k] = table[current[k] + classOf[q[k][i]]];
          flags |= t[k];
        }
        if (flags & kFlag) [[unlikely]] {
#pragma GCC unroll 16
          for (int k = 0; k < kLanes; ++k) {
            if (t[k] & kFlag) t[k] = Slow(k, current[k], q[k][i], t[k], found, newlyFound);
          }
        }
#pragma GCC unroll 16
        for (int k = 0; k < kLanes; ++k) current[k] = t[k];
      }
#pragma GCC unroll 16
      for (int k = 0; k < kLanes; ++k) p[k] = q[k] + together, s[k] = current[k];
    }
    for (int k = 0; k < kLanes; ++k) {
      for (; p[k] < stop[k]; ++p[k]) {
        uint32_t t = table[s[k] + classOf[*p[k]]];
        if (t & kFlag) t = Slow(k, s[k], *p[k], t, found, newlyFound);
        s[k] = t;
      }
    }
    if (FSpentSinceSweep > 16 && FSpentSinceSweep * 4 > FSpentAtSweep) ClearSpentFlags();
    if (onProgress) onProgress();
  }
  // The block ends in the last lane that holds bytes.
  for (int k = kLanes - 1; k >= 0; --k) {
    if (laneBegin[k] < laneEnd[k]) {
      state.Value = StateAt(k, s[k]);
      break;
    }
  }
  FMarked = foundCount + newlyFound;
  return FMarked;
}

}  // namespace scrivet
