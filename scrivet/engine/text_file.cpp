/*
 * Reads text files into memory or block by block, decoding UTF-16 and UTF-8 that carry a
 * byte-order mark into the process code page. It splits text into rows at CR, LF and CR LF, and
 * writes lines ending in CR LF through a buffered writer. Marked input is first made into
 * well-formed UTF-8 by Utf16ToUtf8 or CheckedUtf8; unmarked input keeps its bytes and is cut at
 * the first NUL. The writer keeps the final CR LF buffered across flushes so CutLastLineBreak can
 * take it back, and only Close puts the file in place.
 */
#include "scrivet/engine/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scrivet/engine/code_page.h"
#include "scrivet/engine/line_breaks.h"

namespace scrivet {
namespace {

// The writer buffers up to 1 MiB; lines of 64 KiB or more bypass the buffer and go straight to the
// output.
constexpr size_t kWriteBufferSize = 1 << 20;
constexpr size_t kDirectWriteThreshold = 64 << 10;

// Plain UTF-8 encoding in one to four bytes, for example U+00E9 gives C3 A9 and U+20AC gives E2 82
// AC; the only caller passes values up to U+10FFFF.
void AppendCodePoint(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 (after its mark) to well-formed UTF-8, ending at the first NUL code unit. Unpaired
// surrogates and a trailing odd byte become "?".
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian, bool& cut) {
  std::string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t units = bytes.size() / 2;
  auto unitAt = [&](size_t i) -> char16_t {
    return bigEndian ? static_cast<char16_t>((p[2 * i] << 8) | p[2 * i + 1])
                     : static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  };
  size_t i = 0;
  for (; i < units; ++i) {
    char16_t unit = unitAt(i);
    if (unit == 0) {
      cut = true;
      return out;
    }
    // A high surrogate counts only when a low one follows: D83D DE00 gives 0x10000 + (0x3D << 10)
    // + 0x200 = U+1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      char16_t low = unitAt(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendCodePoint(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00), out);
        ++i;
        continue;
      }
    }
    // Reached by a lone low surrogate, or by a high one with no low one after it, including one in
    // the last unit.
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      out += '?';
    } else {
      AppendCodePoint(unit, out);
    }
  }
  if (bytes.size() % 2 != 0) out += '?';
  return out;
}

// UTF-8 (after its mark) checked and cut at the first NUL; malformed bytes become "?".
std::string CheckedUtf8(std::string_view bytes, bool& cut) {
  std::string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c == 0) {
      cut = true;
      break;
    }
    if (c < 0x80) {
      size_t start = i;
      while (i < n && p[i] != 0 && p[i] < 0x80) ++i;
      out.append(bytes.data() + start, i - start);
      continue;
    }
    size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // C0, C1 and F5 to FF cannot start a well-formed sequence, so length stays 0 and the byte
    // counts as invalid.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2, cp = c & 0x1F, minimum = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3, cp = c & 0x0F, minimum = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4, cp = c & 0x07, minimum = 0x10000;
    }
    bool valid = length > 0 && i + length <= n;
    for (size_t k = 1; valid && k < length; ++k) {
      valid = (p[i + k] & 0xC0) == 0x80;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // The minimum rejects overlong forms (E0 80 80 decodes to 0, below 0x800). Surrogates and
    // values past U+10FFFF, such as F4 90 80 80 giving 0x110000, are rejected as well.
    valid = valid && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (valid) {
      out.append(bytes.data() + i, length);
      i += length;
    } else {
      // Only the lead byte is replaced and scanning resumes at the next byte, so each stray
      // continuation byte becomes its own "?".
      out += '?';
      ++i;
    }
  }
  return out;
}

}  // namespace

static bool StartsWithMark(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xEF\xBB\xBF");
}

void TTextFileContent::Clear() {
  FText.clear();
  FText.shrink_to_fit();
  FCutAtNul = false;
}

TTextFileContent TTextFileContent::FromBytes(std::string_view bytes) {
  TTextFileContent content;
  auto starts = [&](const char* mark, size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), mark, length) == 0;
  };
  std::string utf8;
  bool marked = true;
  if (starts("\xFF\xFE", 2)) {
    utf8 = Utf16ToUtf8(bytes.substr(2), false, content.FCutAtNul);
  } else if (starts("\xFE\xFF", 2)) {
    utf8 = Utf16ToUtf8(bytes.substr(2), true, content.FCutAtNul);
  } else if (starts("\xEF\xBB\xBF", 3)) {
    utf8 = CheckedUtf8(bytes.substr(3), content.FCutAtNul);
  } else {
    marked = false;
  }
  if (marked) {
    // Conversion is skipped when the process already uses UTF-8, because the decoded text is
    // already in that form.
    if (ProcessCodePageIsUtf8()) {
      content.FText = std::move(utf8);
    } else {
      AppendUtf8AsCodePage(utf8, content.FText);
    }
    return content;
  }
  const void* nul = std::memchr(bytes.data(), 0, bytes.size());
  size_t length = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - bytes.data())
                                 : bytes.size();
  content.FCutAtNul = nul != nullptr;
  content.FText.assign(bytes.data(), length);
  return content;
}

TTextFileContent TTextFileContent::Read(const std::string& fileName, IFileSystem& files) {
  std::unique_ptr<IInputFile> input = files.OpenInput(fileName);
  std::string bytes;
  // The extra byte lets an unchanged file end on a zero read instead of a resize; if the file has
  // grown, the buffer doubles plus 4096 and reading goes on.
  bytes.resize(static_cast<size_t>(input->Size()) + 1);
  size_t at = 0;
  for (;;) {
    if (at == bytes.size()) bytes.resize(bytes.size() * 2 + 4096);
    size_t got = input->Read(bytes.data() + at, bytes.size() - at);
    if (got == 0) break;
    at += got;
  }
  bytes.resize(at);
  // Unmarked bytes are cut and moved into place here, saving the copy FromBytes would make.
  if (!StartsWithMark(bytes)) {
    TTextFileContent content;
    const void* nul = std::memchr(bytes.data(), 0, bytes.size());
    content.FCutAtNul = nul != nullptr;
    if (nul != nullptr) bytes.resize(static_cast<size_t>(static_cast<const char*>(nul) - bytes.data()));
    content.FText = std::move(bytes);
    return content;
  }
  return FromBytes(bytes);
}

TTextBlockReader::TTextBlockReader(const std::string& fileName, IFileSystem& files, size_t blockSize)
    : FInput(files.OpenInput(fileName)), FBlockSize(blockSize) {
  char head[3] = {};
  // A short file yields fewer than three bytes; an empty one reads none and counts as unmarked.
  size_t headSize = static_cast<size_t>(std::min<uint64_t>(3, FInput->Size()));
  if (headSize > 0) FInput->ReadAt(0, head, headSize);
  FMarked = StartsWithMark(std::string_view(head, headSize));
  // A marked file is decoded whole and its stream closed; Next then hands out slices of the
  // decoded text.
  if (FMarked) {
    FDecoded = TTextFileContent::Read(fileName, files);
    FInput.reset();
  }
}

std::string_view TTextBlockReader::Next() {
  if (FMarked) {
    std::string_view text = FDecoded.Text();
    // The min keeps substr in range after the last slice, so later calls return empty.
    std::string_view block = text.substr(std::min(FDecodedAt, text.size()), FBlockSize);
    FDecodedAt += block.size();
    return block;
  }
  if (FEnded) return {};
  FBuffer.resize(FBlockSize);
  size_t got = 0;
  // Read may return less than asked, so it is repeated until the block is full or the file ends.
  while (got < FBlockSize) {
    size_t more = FInput->Read(FBuffer.data() + got, FBlockSize - got);
    if (more == 0) break;
    got += more;
  }
  std::string_view block(FBuffer.data(), got);
  const void* nul = std::memchr(block.data(), 0, block.size());
  // A NUL ends the text: the block is cut before it, and later calls return empty until Rewind.
  if (nul != nullptr) {
    block = block.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - block.data()));
    FEnded = true;
  }
  if (got == 0) FEnded = true;
  return block;
}

void TTextBlockReader::Rewind() {
  FDecodedAt = 0;
  FEnded = false;
  if (FInput) FInput->Rewind();
}

void SplitRows(std::string_view text, std::vector<std::string_view>& rows) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  const char* rowStart = begin;
  rows.reserve(rows.size() + text.size() / 64 + 1);
  // A break at `at`; the LF of a CR LF pair has been taken with its CR and lies before rowStart.
  auto lineBreak = [&](const char* at) {
    if (at < rowStart) return;
    rows.emplace_back(rowStart, static_cast<size_t>(at - rowStart));
    // For "a\r\nb", the CR at 1 ends row "a" and moves rowStart to 3, so the LF at 2 is skipped.
    rowStart = (*at == '\r' && at + 1 < end && at[1] == '\n') ? at + 2 : at + 1;
  };
  const char* p = begin;
#if defined(__SSE2__)
  // Sixteen bytes at a time: a mask of the CR and LF among them.
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  // The pair test at a CR reads past the block, so a CR LF split across two blocks is still one
  // break.
  for (; end - p >= 16; p += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr))));
    while (mask != 0) {
      // __builtin_ctz finds the lowest set bit, which is the first break in the block, and mask &=
      // mask - 1 clears it, so breaks are handled in order.
      lineBreak(p + __builtin_ctz(mask));
      mask &= mask - 1;
    }
  }
#endif
  for (; p < end; ++p) {
    if (*p == '\n' || *p == '\r') lineBreak(p);
  }
  // A break at the very end leaves rowStart at end, so no empty last row is added.
  if (rowStart < end) rows.emplace_back(rowStart, static_cast<size_t>(end - rowStart));
}

std::vector<std::string> ReadTextFileLines(const std::string& fileName, IFileSystem& files) {
  TTextFileContent content = TTextFileContent::Read(fileName, files);
  std::vector<std::string_view> rows;
  SplitRows(content.Text(), rows);
  return std::vector<std::string>(rows.begin(), rows.end());
}

TTextFileWriter::TTextFileWriter(const std::string& fileName, IFileSystem& files)
    : FOutput(files.CreateOutput(fileName)) {
  FBuffer.reserve(kWriteBufferSize);
}

TTextFileWriter::~TTextFileWriter() = default;

void TTextFileWriter::WriteRaw(const char* data, size_t size) { FOutput->Write(data, size); }
// keep is 2 when the buffer ends in the last line's CR LF; those bytes stay buffered while the
// rest is written.
void TTextFileWriter::Flush() {
  size_t keep = FEndsWithLineBreak ? 2 : 0;
  if (FBuffer.size() > keep) WriteRaw(FBuffer.data(), FBuffer.size() - keep);
  FBuffer.erase(0, FBuffer.size() - keep);
}

void TTextFileWriter::WriteWithCrLf(std::string_view text) {
  constexpr size_t kSlice = kWriteBufferSize / 4;
  while (!text.empty()) {
    std::string_view slice = text.substr(0, kSlice);
    // A CR LF pair stays in one slice, so that it is not taken for two breaks.
    if (slice.size() < text.size() && slice.back() == '\r' && text[slice.size()] == '\n') {
      slice = text.substr(0, slice.size() + 1);
    }
    text.remove_prefix(slice.size());
    // Room for twice the slice covers the case where every byte is a break that grows to two
    // bytes.
    if (FBuffer.size() + 2 * slice.size() > kWriteBufferSize) Flush();
    size_t used = FBuffer.size();
    FBuffer.resize(used + 2 * slice.size());
    char* end = AppendWithCrLf(slice, FBuffer.data() + used);
    FBuffer.resize(static_cast<size_t>(end - FBuffer.data()));
    FEndsWithLineBreak = FBuffer.size() >= 2 && FBuffer.compare(FBuffer.size() - 2, 2, "\r\n") == 0;
  }
}

void TTextFileWriter::WriteLine(std::string_view line) {
  // A line written past the buffer must follow everything buffered, the last break included.
  if (line.size() >= kDirectWriteThreshold) FEndsWithLineBreak = false;
  if (FBuffer.size() + line.size() + 2 > kWriteBufferSize || line.size() >= kDirectWriteThreshold) Flush();
  if (line.size() >= kDirectWriteThreshold) {
    WriteRaw(line.data(), line.size());
  } else {
    FBuffer.append(line);
  }
  // A direct line's CR LF is buffered too, so CutLastLineBreak still works after it.
  FBuffer.append("\r\n", 2);
  FEndsWithLineBreak = true;
}

void TTextFileWriter::CutLastLineBreak() {
  if (!FEndsWithLineBreak) return;
  // The CR LF is still buffered, because Flush never writes it while the flag is set.
  FBuffer.resize(FBuffer.size() - 2);
  FEndsWithLineBreak = false;
}

void TTextFileWriter::WriteLines(const std::vector<std::string_view>& lines) {
  size_t i = 0;
  while (i < lines.size()) {
    const char* runStart = lines[i].data();
    const char* runEnd = runStart + lines[i].size();
    size_t j = i;
    // The address test comes first, so runEnd[0] and runEnd[1] are read only when the next view
    // starts two bytes later: "one\r\ntwo" in one buffer becomes a single 8-byte WriteLine.
    while (j + 1 < lines.size() && lines[j + 1].data() == runEnd + 2 && runEnd[0] == '\r' &&
           runEnd[1] == '\n') {
      ++j;
      runEnd = lines[j].data() + lines[j].size();
    }
    WriteLine(std::string_view(runStart, static_cast<size_t>(runEnd - runStart)));
    i = j + 1;
  }
}

void TTextFileWriter::Close() {
  if (!FOutput) return;
  // Clearing the flag lets Flush write the final CR LF too; after FOutput.reset, a second Close
  // does nothing.
  FEndsWithLineBreak = false;
  Flush();
  FOutput->Commit();
  FOutput.reset();
}

void WriteTextFileLines(const std::string& fileName, const std::vector<std::string>& lines, IFileSystem& files) {
  TTextFileWriter writer(fileName, files);
  for (const std::string& line : lines) writer.WriteLine(line);
  writer.Close();
}

}  // namespace scrivet
