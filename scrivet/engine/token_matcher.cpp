#include "scrivet/engine/token_matcher.h"

#include <algorithm>
#include <cstddef>
#include <deque>

namespace scrivet {
namespace {

constexpr unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

bool Searchable(const std::string& token) {
  return !token.empty() && token.find_first_of("\t\r\n") == std::string::npos;
}

constexpr size_t kChunk = 4 << 20;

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
  uint32_t stride = 1;
  while (stride < classes) stride <<= 1, ++FShift;

  // The trie: the table holds state numbers while it is built (0 = no edge yet).
  FTable.assign(stride, 0);
  FTokenAt.assign(1, -1);
  FNextSame.assign(tokens.size(), -1);
  uint32_t states = 1;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!Searchable(tokens[i])) continue;
    uint32_t state = 0;
    for (char ch : tokens[i]) {
      uint32_t c = FClass[Fold(static_cast<unsigned char>(ch))];
      uint32_t& edge = FTable[(size_t{state} << FShift) + c];
      if (edge == 0) {
        edge = states++;
        FTable.resize(size_t{states} << FShift, 0);
        FTokenAt.push_back(-1);
        state = states - 1;
      } else {
        state = edge;
      }
    }
    FNextSame[i] = FTokenAt[state];
    FTokenAt[state] = static_cast<int32_t>(i);
  }
  FStateCount = states;

  // Failure links by breadth, completing every row into a full transition function.
  std::vector<uint32_t> fail(states, 0);
  FDictLink.assign(states, 0);
  std::deque<uint32_t> queue;
  for (uint32_t c = 1; c < classes; ++c) {
    uint32_t child = FTable[c];
    if (child != 0) queue.push_back(child);
  }
  while (!queue.empty()) {
    uint32_t u = queue.front();
    queue.pop_front();
    size_t row = size_t{u} << FShift;
    size_t failRow = size_t{fail[u]} << FShift;
    for (uint32_t c = 1; c < classes; ++c) {
      uint32_t v = FTable[row + c];
      if (v != 0) {
        uint32_t f = FTable[failRow + c];
        fail[v] = f;
        FDictLink[v] = FTokenAt[f] >= 0 ? f : FDictLink[f];
        queue.push_back(v);
      } else {
        FTable[row + c] = FTable[failRow + c];
      }
    }
  }

  // Final form: offsets of target rows, flagged when the target reports a token; TAB always flagged.
  FPending.assign(states, 0);
  for (uint32_t s = 0; s < states; ++s) FPending[s] = (FTokenAt[s] >= 0 || FDictLink[s] != 0) ? 1 : 0;
  for (uint32_t s = 0; s < states; ++s) {
    size_t row = size_t{s} << FShift;
    for (uint32_t c = 0; c < stride; ++c) {
      uint32_t target = c < classes ? FTable[row + c] : 0;
      uint32_t entry = target << FShift;
      if (FPending[target]) entry |= kFlag;
      if (c == FTabClass) entry = kFlag;
      FTable[row + c] = entry;
    }
  }
}

size_t TTokenMatcher::Report(uint32_t offset, std::vector<bool>& found) {
  uint32_t state = offset >> FShift;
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
  return added;
}

// Takes the report flag off every entry that leads to a state whose tokens are all found, so that
// frequent, already found tokens no longer leave the fast path.
void TTokenMatcher::ClearSpentFlags() {
  for (uint32_t& entry : FTable) {
    if ((entry & kFlag) && entry != kFlag && !FPending[(entry & ~kFlag) >> FShift]) entry &= ~kFlag;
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
    if (!FPending[s]) continue;
    bool all = true;
    for (uint32_t t = FTokenAt[s] >= 0 ? s : FDictLink[s]; t != 0 && all; t = FDictLink[t]) {
      for (int32_t token = FTokenAt[t]; token >= 0 && all; token = FNextSame[static_cast<size_t>(token)]) {
        all = found[static_cast<size_t>(token)];
      }
    }
    if (all) FPending[s] = 0, ++FSpentSinceSweep;
  }
  if (FSpentSinceSweep > 0) ClearSpentFlags();

  const uint32_t* table = FTable.data();
  const uint8_t* classOf = FClass;
  const uint32_t spaceClass = FSpaceClass;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  uint32_t s = 0;
  size_t newlyFound = 0;
  while (p < end && newlyFound < unfound) {
    const unsigned char* chunkEnd = end - p > static_cast<std::ptrdiff_t>(kChunk) ? p + kChunk : end;
    for (; p < chunkEnd; ++p) {
      uint32_t t = table[s + classOf[*p]];
      if (t & kFlag) [[unlikely]] {
        if (*p == '\t') {
          for (int k = 0; k < 4; ++k) {
            t = table[s + spaceClass];
            if (t & kFlag) newlyFound += Report(t & ~kFlag, found);
            s = t & ~kFlag;
          }
          continue;
        }
        t &= ~kFlag;
        newlyFound += Report(t, found);
      }
      s = t;
    }
    if (FSpentSinceSweep > 16 && FSpentSinceSweep * 4 > FSpentAtSweep) {
      ClearSpentFlags();
      table = FTable.data();
    }
    if (onProgress) onProgress();
  }
  return foundCount + newlyFound;
}

}  // namespace scrivet
