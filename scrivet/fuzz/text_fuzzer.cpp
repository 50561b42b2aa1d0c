// libFuzzer harness for the readers of outside text: the byte-order-mark decoding and row splitting
// of text files, the block-by-block break scanner and CR LF writer of the row division (which must
// agree with the rows of the whole text wherever the blocks are cut), and the Base64 decoder.
//
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DSCRIVET_BUILD_FUZZERS=ON
//   cmake --build build-fuzz --target scrivet_text_fuzzer && build-fuzz/bin/scrivet_text_fuzzer -max_total_time=60
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "scrivet/engine/base64_codec.h"
#include "scrivet/engine/line_breaks.h"
#include "scrivet/engine/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scrivet;
  if (size == 0) return 0;
  // The first byte chooses where the blocks are cut.
  const size_t step = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  TTextFileContent content = TTextFileContent::FromBytes(bytes);
  std::vector<std::string_view> rows;
  SplitRows(content.Text(), rows);

  const std::string_view text = content.Text();
  std::string expected;
  for (std::string_view row : rows) expected.append(row).append("\r\n");
  TLineBreakScanner counter;
  TLineBreakScanner scanner;
  uint64_t counted = 0;
  std::string written;
  for (size_t at = 0; at < text.size(); at += step) {
    std::string_view block = text.substr(at, step);
    counted += counter.Count(block.substr(counter.StartBlock(block)));
    size_t from = scanner.StartBlock(block);
    while (from < block.size()) {
      uint64_t taken = 0;
      size_t end = scanner.Advance(block, from, 1 + (at + from) % 3, taken);
      std::string out(2 * (end - from), '\0');
      out.resize(static_cast<size_t>(AppendWithCrLf(block.substr(from, end - from), out.data()) - out.data()));
      written += out;
      from = end;
    }
  }
  const bool partial = !text.empty() && text.back() != '\r' && text.back() != '\n';
  if (partial) written += "\r\n";
  if (counted + (partial ? 1 : 0) != rows.size() || written != expected) std::abort();

  TBase64Decoder decoder;
  std::string decoded(TBase64Decoder::MaxOutput(bytes.size()) + 8, '\0');
  char* end = decoder.Feed(bytes.data(), bytes.size(), decoded.data());
  decoder.Finish(end);
  return 0;
}
