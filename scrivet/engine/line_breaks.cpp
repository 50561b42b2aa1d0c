#include "scrivet/engine/line_breaks.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scrivet {
namespace {

// Bit i set for a CR (or an LF) at byte i of the sixteen at `p`.
inline void Masks(const char* p, unsigned& cr, unsigned& lf) {
#if defined(__SSE2__)
  __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r'))));
  lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
#else
  cr = lf = 0;
  for (int i = 0; i < 16; ++i) {
    cr |= static_cast<unsigned>(p[i] == '\r') << i;
    lf |= static_cast<unsigned>(p[i] == '\n') << i;
  }
#endif
}

}  // namespace

size_t TLineBreakScanner::StartBlock(std::string_view block) {
  bool skip = FAfterCarriageReturn && !block.empty() && block[0] == '\n';
  if (skip) FAfterCarriageReturn = false;
  return skip ? 1 : 0;
}

uint64_t TLineBreakScanner::Count(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  uint64_t breaks = 0;
  unsigned previousCr = FAfterCarriageReturn ? 1 : 0;
  for (; end - p >= 16; p += 16) {
    unsigned cr, lf;
    Masks(p, cr, lf);
    // Every CR is a break; an LF is one unless a CR stands right before it.
    unsigned pairedLf = lf & ((cr << 1) | previousCr);
    breaks += static_cast<uint64_t>(__builtin_popcount(cr) + __builtin_popcount(lf & ~pairedLf));
    previousCr = (cr >> 15) & 1;
  }
  bool afterCr = previousCr != 0;
  for (; p < end; ++p) {
    if (*p == '\r' || (*p == '\n' && !afterCr)) ++breaks;
    afterCr = *p == '\r';
  }
  if (!text.empty()) FAfterCarriageReturn = afterCr;
  return breaks;
}

size_t TLineBreakScanner::Advance(std::string_view text, size_t from, uint64_t wanted, uint64_t& taken) {
  taken = 0;
  size_t at = from;
  const size_t size = text.size();
  const char* data = text.data();
  if (wanted == 0) return from;
  // Whole chunks while the wanted break lies beyond them.
  unsigned previousCr = (at > 0 && data[at - 1] == '\r') || (at == 0 && FAfterCarriageReturn) ? 1 : 0;
  while (size - at >= 17) {
    unsigned cr, lf;
    Masks(data + at, cr, lf);
    unsigned breaks = cr | (lf & ~((cr << 1) | previousCr));
    auto count = static_cast<uint64_t>(__builtin_popcount(breaks));
    if (taken + count >= wanted) break;
    taken += count;
    previousCr = (cr >> 15) & 1;
    at += 16;
  }
  bool afterCr = previousCr != 0;
  for (; at < size; ++at) {
    char c = data[at];
    bool isBreak = c == '\r' || (c == '\n' && !afterCr);
    afterCr = c == '\r';
    if (!isBreak) continue;
    if (++taken == wanted) {
      ++at;
      if (c == '\r' && at < size && data[at] == '\n') {
        ++at;
        afterCr = false;
      }
      FAfterCarriageReturn = afterCr;
      return at;
    }
  }
  FAfterCarriageReturn = afterCr;
  return size;
}

char* AppendWithCrLf(std::string_view text, char* out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  const char* run = begin;  // bytes from here on are copied as they are, at the next break to change
  // A CR LF pair stays in the run; a lone LF becomes CR LF, a lone CR gets its LF.
  auto atBreak = [&](const char* q) {
    if (*q == '\n') {
      if (q > begin && q[-1] == '\r') return;
      if (q > run) std::memcpy(out, run, static_cast<size_t>(q - run));
      out += q - run;
      *out++ = '\r';
      *out++ = '\n';
    } else {
      if (q + 1 < end && q[1] == '\n') return;
      std::memcpy(out, run, static_cast<size_t>(q + 1 - run));
      out += q + 1 - run;
      *out++ = '\n';
    }
    run = q + 1;
  };
  const char* p = begin;
  for (; end - p >= 16; p += 16) {
    unsigned cr, lf;
    Masks(p, cr, lf);
    for (unsigned mask = cr | lf; mask != 0; mask &= mask - 1) atBreak(p + __builtin_ctz(mask));
  }
  for (; p < end; ++p) {
    if (*p == '\r' || *p == '\n') atBreak(p);
  }
  std::memcpy(out, run, static_cast<size_t>(end - run));
  return out + (end - run);
}

}  // namespace scrivet
