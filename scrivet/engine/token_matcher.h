#pragma once
// TTokenMatcher: which of a set of tokens a text contains, all tokens searched in one pass of an
// Aho-Corasick automaton over byte classes (the distinct bytes of the tokens, letters counted once).
//
// A token is contained when one single line of the text holds it as a run of consecutive bytes,
// the letters A to Z matching a to z and every other byte matching exactly. Lines end at CR and LF.
// Every TAB of the text counts as four blanks, so a token that holds a TAB, CR or LF, and the empty
// token, are never contained.
//
// Memory: states are numbered breadth-first. The first states, the shallow ones that a text visits
// most, get a full row of transitions (4 bytes per byte class) up to a fixed budget; every state
// also keeps its children, its failure link and its report links (about 18 bytes), so deep states
// cost little and a million tokens of 16 bytes take about 250 MB. A state beyond the budget is
// stepped through its children and failure links. Raises std::bad_alloc when memory runs out and
// std::length_error beyond 2^31 states.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scrivet/engine/large_page_allocator.h"

namespace scrivet {

class TTokenMatcher {
 public:
  // Full transition rows kept by default: 8 M entries, 32 MB.
  static constexpr size_t kDefaultDenseEntries = size_t{8} << 20;

  // Where the automaton stands between two blocks of one text.
  struct TState {
    uint32_t Value = 0;
  };

  explicit TTokenMatcher(const std::vector<std::string>& tokens, size_t denseEntries = kDefaultDenseEntries);

  // Marks in `found` (parallel to the tokens, resized if needed) every token that `text` contains;
  // flags already set stay set and those tokens are not looked for again. A text may come in blocks:
  // `state` carries the automaton from the end of one block to the start of the next (begin with
  // Start()). Calls `onProgress`, when given, after every megabyte or so. Returns the number of
  // flags set.
  size_t Scan(std::string_view text, std::vector<bool>& found, TState& state,
              const std::function<void()>& onProgress = {});
  size_t Scan(std::string_view text, std::vector<bool>& found, const std::function<void()>& onProgress = {}) {
    TState state = Start();
    return Scan(text, found, state, onProgress);
  }
  TState Start() const { return TState{}; }
  // True when every token that can be found has been found (the rest of a text can be skipped).
  bool AllFound() const { return FUnfound == 0; }

  size_t StateCount() const { return FStateCount; }
  // States with a full transition row.
  size_t DenseStateCount() const { return FDenseCount; }

 private:
  static constexpr uint32_t kFlag = 0x80000000u;

  // The child of `state` on byte class `c`, or 0 when it has none.
  uint32_t Child(uint32_t state, uint8_t c) const;
  // The state after byte class `c` from `state`, through full rows where there are any.
  uint32_t Step(uint32_t state, uint8_t c) const;
  // Lane `lane` at `state`: a row offset of the table, or the offset of the row that sends every byte
  // to the slow path, with the state kept aside.
  uint32_t Place(int lane, uint32_t state);
  // The state of lane `lane` at table offset `offset`.
  uint32_t StateAt(int lane, uint32_t offset) const { return offset == FSlowRow ? FLaneState[lane] : offset / FStride; }
  // The step of lane `lane` from `offset` on `byte`, whose table entry `entry` carries the flag.
  uint32_t Slow(int lane, uint32_t offset, unsigned char byte, uint32_t entry, std::vector<bool>& found,
                size_t& newlyFound);
  // Marks the tokens that end in `state` or a suffix state of it; returns how many were new.
  size_t Report(uint32_t state, std::vector<bool>& found);
  void ClearSpentFlags();
  // Recomputes which states still report unfound tokens (after `found` was changed from outside).
  void Resweep(const std::vector<bool>& found);

  size_t FTokenCount = 0;
  uint32_t FStride = 0;  // byte classes: table entries per full row
  uint8_t FClass[256] = {};
  uint8_t FSpaceClass = 0;
  uint8_t FTabClass = 0;
  size_t FStateCount = 0;
  size_t FDenseCount = 0;
  uint32_t FSlowRow = 0;  // table offset of the row after the full rows
  // Full rows: per state and class the offset of the target row, kFlag when the step needs the slow
  // path (a state that reports, a state without full row, a TAB).
  std::vector<uint32_t, TLargePageAllocator<uint32_t>> FTable;
  std::vector<uint32_t> FFirstChild;  // per state (and one past the last): its children, numbered in a run
  std::vector<uint8_t> FLabel;        // per state: the byte class of the edge into it
  std::vector<uint32_t> FFail;        // per state: the longest proper suffix state
  std::vector<int32_t> FTokenAt;      // per state: a token ending there, or -1
  std::vector<int32_t> FNextSame;     // per token: another token ending in the same state, or -1
  std::vector<uint32_t> FDictLink;    // per state: nearest proper suffix state where a token ends
  std::vector<uint8_t> FPending;      // per state: a token it reports may be unfound
  uint32_t FLaneState[8] = {};
  size_t FUnfound = 0;
  size_t FMarked = 0;  // flags set in `found` when the last scan ended
  size_t FSpentSinceSweep = 0;
  size_t FSpentAtSweep = 0;
};

}  // namespace scrivet
