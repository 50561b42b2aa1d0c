#pragma once
// Line breaks in text that arrives in blocks: CR LF, a lone LF and a lone CR each end one row, also
// when the CR and the LF of a pair fall into two blocks. Sixteen bytes at a time.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace scrivet {

class TLineBreakScanner {
 public:
  // Skips the LF at the start of `block` that completes a CR ending the block before; returns the
  // offset where the block's own text begins (0 or 1). Call once per block, before the others.
  size_t StartBlock(std::string_view block);
  // The number of breaks in `text`.
  uint64_t Count(std::string_view text);
  // Goes past at most `wanted` breaks from `from`; returns the offset right after the last break
  // taken (a CR LF pair taken whole when both lie in the block), or text.size() when fewer follow.
  // `taken` is the number of breaks gone past.
  size_t Advance(std::string_view text, size_t from, uint64_t wanted, uint64_t& taken);
  // Goes past all of `text`, whose breaks are known already.
  void Pass(std::string_view text) {
    if (!text.empty()) FAfterCarriageReturn = text.back() == '\r';
  }

 private:
  bool FAfterCarriageReturn = false;  // the last byte seen was CR
};

// Appends `text` to `out` with every break written as CR LF; returns the end of what was written.
// `out` must have room for twice the text. A CR at the very end of `text` is written as CR LF (the LF
// that may follow in the next block is skipped by TLineBreakScanner::StartBlock).
char* AppendWithCrLf(std::string_view text, char* out);

}  // namespace scrivet
