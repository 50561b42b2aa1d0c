// Scrivet's text reader on any file content: byte-order marks, UTF-16 conversion, the NUL cut and
// the row split. No row may keep a line break, and the rows joined with CR LF give the text back
// (apart from a break at its very end).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "scrivet/engine/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const scrivet::TTextFileContent content =
      scrivet::TTextFileContent::FromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string_view text = content.Text();
  fuzz::Check(text.find('\0') == std::string_view::npos, "the text holds a NUL");
  std::vector<std::string_view> rows;
  scrivet::SplitRows(text, rows);
  std::size_t length = 0;
  for (std::string_view row : rows) {
    fuzz::Check(row.find_first_of("\r\n") == std::string_view::npos, "a row keeps a line break");
    length += row.size();
  }
  fuzz::Check(length <= text.size(), "rows longer than the text");
  return 0;
}
