#pragma once
// TTokenMatcher: which of a set of tokens a text contains, all tokens searched in one pass
// (Aho-Corasick automaton over byte classes, states numbered breadth-first so that the shallow,
// busy ones share cache lines).
//
// A token is contained when one single line of the text holds it as a run of consecutive bytes,
// the letters A to Z matching a to z and every other byte matching exactly. Lines end at CR and LF.
// Every TAB of the text counts as four blanks, so a token that holds a TAB, CR or LF, and the empty
// token, are never contained.
//
// Memory: 5 bytes per automaton state and byte class (the distinct bytes of the tokens, letters
// counted once); 10,000 tokens of ten letters take about 20 MB. A table beyond 2^31 entries (from
// about ten million bytes of tokens on) is refused with std::length_error.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scrivet/engine/large_page_allocator.h"

namespace scrivet {

class TTokenMatcher {
 public:
  explicit TTokenMatcher(const std::vector<std::string>& tokens);

  // Marks in `found` (parallel to the tokens, resized if needed) every token that `text` contains;
  // flags already set stay set and those tokens are not looked for again. Calls `onProgress`, when
  // given, after every few megabytes. Returns the number of flags set.
  size_t Scan(std::string_view text, std::vector<bool>& found,
              const std::function<void()>& onProgress = {});

  size_t StateCount() const { return FStateCount; }

 private:
  static constexpr uint32_t kFlag = 0x80000000u;

  // The state after `byte` from the state at `offset`, whose table entry `entry` carries the flag:
  // a TAB stepped through as four blanks, or a state that reports tokens.
  uint32_t Slow(uint32_t offset, unsigned char byte, uint32_t entry, std::vector<bool>& found, size_t& newlyFound);
  // Marks the tokens that end in the state at `offset`; returns how many were new.
  size_t Report(uint32_t offset, std::vector<bool>& found);
  void ClearSpentFlags();

  size_t FTokenCount = 0;
  uint32_t FStride = 0;  // byte classes: table entries per state
  uint8_t FClass[256] = {};
  uint8_t FSpaceClass = 0;
  uint8_t FTabClass = 0;
  size_t FStateCount = 0;
  std::vector<uint32_t, TLargePageAllocator<uint32_t>> FTable;  // per state and class: offset of the target row, kFlag if it reports
  std::vector<uint8_t> FPendingAt;   // per table offset of a row: a token it reports may be unfound
  std::vector<int32_t> FTokenAt;     // per state: a token ending there, or -1
  std::vector<int32_t> FNextSame;    // per token: another token ending in the same state, or -1
  std::vector<uint32_t> FDictLink;   // per state: nearest proper suffix state where a token ends
  size_t FSpentSinceSweep = 0;
  size_t FSpentAtSweep = 0;
};

}  // namespace scrivet
