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

}  // namespace

TTokenMatcher::TTokenMatcher(const std::vector<std::string>& tokens) : FTokenCount(tokens.size()) {
  // Byte classes: 0 for bytes in no token, one per distinct folded byte, one for TAB.
  uint32_t classes = 1;
  for (const std::string& token : tokens) {
    if (!Searchable(token)) continue;
    for (char ch : token) {
      unsigned char c = Fold(static_cast<unsigned char>(ch));
      if (FClass[c] == 0) FClass[c] = static_cast<uint8_t>(classes++);
    }
  }
  for (int c = 'A'; c <= 'Z'; ++c) FClass[c] = FClass[c + 32];
  FTabClass = static_cast<uint8_t>(classes++);
  FClass[static_cast<unsigned char>('\t')] = FTabClass;
  FSpaceClass = FClass[static_cast<unsigned char>(' ')];
  FStride = classes;

  // The trie, states numbered as they are made (0 = root; an edge to 0 means none yet).
  std::vector<uint32_t> trie(classes, 0);
  std::vector<int32_t> tokenAt(1, -1);
  FNextSame.assign(tokens.size(), -1);
  uint32_t states = 1;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!Searchable(tokens[i])) continue;
    uint32_t state = 0;
    for (char ch : tokens[i]) {
      size_t at = size_t{state} * classes + FClass[Fold(static_cast<unsigned char>(ch))];
      if (trie[at] == 0) {
        // Table offsets are 31-bit: the flag takes the top bit.
        if ((size_t{states} + 1) * classes > size_t{kFlag}) {
          throw std::length_error("The tokens are too many or too long to be searched at once (" +
                                  std::to_string(tokens.size()) + " tokens).");
        }
        trie[at] = states++;
        trie.resize(size_t{states} * classes, 0);
        tokenAt.push_back(-1);
      }
      state = trie[at];
    }
    FNextSame[i] = tokenAt[state];
    tokenAt[state] = static_cast<int32_t>(i);
  }
  FStateCount = states;

  // Breadth-first: failure links, full transitions, and the new numbering.
  std::vector<uint32_t> order;
  order.reserve(states);
  order.push_back(0);
  std::vector<uint32_t> fail(states, 0);
  std::vector<uint32_t> dict(states, 0);
  for (size_t head = 0; head < order.size(); ++head) {
    uint32_t u = order[head];
    size_t row = size_t{u} * classes;
    size_t failRow = size_t{fail[u]} * classes;
    for (uint32_t c = 1; c < classes; ++c) {
      uint32_t v = trie[row + c];
      if (u == 0) {
        if (v != 0) order.push_back(v);
        continue;
      }
      if (v != 0) {
        uint32_t f = trie[failRow + c];
        fail[v] = f;
        dict[v] = tokenAt[f] >= 0 ? f : dict[f];
        order.push_back(v);
      } else {
        trie[row + c] = trie[failRow + c];
      }
    }
  }
  std::vector<uint32_t> number(states, 0);
  for (uint32_t n = 0; n < states; ++n) number[order[n]] = n;

  FTokenAt.assign(states, -1);
  FDictLink.assign(states, 0);
  std::vector<uint8_t> pending(states, 0);
  for (uint32_t n = 0; n < states; ++n) {
    uint32_t old = order[n];
    FTokenAt[n] = tokenAt[old];
    FDictLink[n] = number[dict[old]];
    pending[n] = (tokenAt[old] >= 0 || dict[old] != 0) ? 1 : 0;
  }
  FTable.assign(size_t{states} * classes, 0);
  FPendingAt.assign(size_t{states} * classes, 0);
  for (uint32_t n = 0; n < states; ++n) {
    size_t oldRow = size_t{order[n]} * classes;
    size_t row = size_t{n} * classes;
    FPendingAt[row] = pending[n];
    for (uint32_t c = 0; c < classes; ++c) {
      uint32_t target = number[trie[oldRow + c]];
      uint32_t entry = target * classes;
      if (pending[target]) entry |= kFlag;
      if (c == FTabClass) entry = kFlag;
      FTable[row + c] = entry;
    }
  }
}

size_t TTokenMatcher::Report(uint32_t offset, std::vector<bool>& found) {
  if (!FPendingAt[offset]) return 0;
  uint32_t state = offset / FStride;
  size_t added = 0;
  for (uint32_t s = FTokenAt[state] >= 0 ? state : FDictLink[state]; s != 0; s = FDictLink[s]) {
    for (int32_t token = FTokenAt[s]; token >= 0; token = FNextSame[static_cast<size_t>(token)]) {
      if (!found[static_cast<size_t>(token)]) {
        found[static_cast<size_t>(token)] = true;
        ++added;
      }
    }
  }
  FPendingAt[offset] = 0;
  ++FSpentSinceSweep;
  return added;
}

uint32_t TTokenMatcher::Slow(uint32_t offset, unsigned char byte, uint32_t entry, std::vector<bool>& found,
                             size_t& newlyFound) {
  if (byte != '\t') {
    entry &= ~kFlag;
    newlyFound += Report(entry, found);
    return entry;
  }
  for (int k = 0; k < 4; ++k) {
    entry = FTable[offset + FSpaceClass];
    if (entry & kFlag) {
      entry &= ~kFlag;
      newlyFound += Report(entry, found);
    }
    offset = entry;
  }
  return offset;
}

// Takes the report flag off every entry that leads to a state whose tokens are all found, so that
// frequent, already found tokens no longer leave the fast path.
void TTokenMatcher::ClearSpentFlags() {
  for (uint32_t& entry : FTable) {
    if ((entry & kFlag) && entry != kFlag && !FPendingAt[entry & ~kFlag]) entry &= ~kFlag;
  }
  FSpentAtSweep += FSpentSinceSweep;
  FSpentSinceSweep = 0;
}

size_t TTokenMatcher::Scan(std::string_view text, std::vector<bool>& found,
                           const std::function<void()>& onProgress) {
  found.resize(FTokenCount, false);
  size_t foundCount = static_cast<size_t>(std::count(found.begin(), found.end(), true));
  // States whose tokens were all found before this scan report nothing any more; count the tokens
  // that remain to be found among those that can be found at all.
  size_t unfound = 0;
  for (uint32_t s = 0; s < FStateCount; ++s) {
    for (int32_t token = FTokenAt[s]; token >= 0; token = FNextSame[static_cast<size_t>(token)]) {
      if (!found[static_cast<size_t>(token)]) ++unfound;
    }
    size_t offset = size_t{s} * FStride;
    if (!FPendingAt[offset]) continue;
    bool all = true;
    for (uint32_t t = FTokenAt[s] >= 0 ? s : FDictLink[s]; t != 0 && all; t = FDictLink[t]) {
      for (int32_t token = FTokenAt[t]; token >= 0 && all; token = FNextSame[static_cast<size_t>(token)]) {
        all = found[static_cast<size_t>(token)];
      }
    }
    if (all) FPendingAt[offset] = 0, ++FSpentSinceSweep;
  }
  if (FSpentSinceSweep > 0) ClearSpentFlags();

  // Lanes start right after a line break, where the automaton is at its root anyway.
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
  for (int k = 0; k < kLanes; ++k) p[k] = laneBegin[k], laneEnd[k] = laneBegin[k + 1], s[k] = 0;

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
    if (!any || newlyFound >= unfound) break;
    {
      // Local copies, so that the lanes live in registers.
      const unsigned char* q[kLanes];
      uint32_t state[kLanes];
#pragma GCC unroll 16
      for (int k = 0; k < kLanes; ++k) q[k] = p[k], state[k] = s[k];
      for (size_t i = 0; i < together; ++i) {
        uint32_t t[kLanes];
        uint32_t flags = 0;
#pragma GCC unroll 16
        for (int k = 0; k < kLanes; ++k) {
          t[k] = table[state[k] + classOf[q[k][i]]];
          flags |= t[k];
        }
        if (flags & kFlag) [[unlikely]] {
#pragma GCC unroll 16
          for (int k = 0; k < kLanes; ++k) {
            if (t[k] & kFlag) t[k] = Slow(state[k], q[k][i], t[k], found, newlyFound);
          }
        }
#pragma GCC unroll 16
        for (int k = 0; k < kLanes; ++k) state[k] = t[k];
      }
#pragma GCC unroll 16
      for (int k = 0; k < kLanes; ++k) p[k] = q[k] + together, s[k] = state[k];
    }
    for (int k = 0; k < kLanes; ++k) {
      for (; p[k] < stop[k]; ++p[k]) {
        uint32_t t = table[s[k] + classOf[*p[k]]];
        if (t & kFlag) t = Slow(s[k], *p[k], t, found, newlyFound);
        s[k] = t;
      }
    }
    if (FSpentSinceSweep > 16 && FSpentSinceSweep * 4 > FSpentAtSweep) ClearSpentFlags();
    if (onProgress) onProgress();
  }
  return foundCount + newlyFound;
}

}  // namespace scrivet
