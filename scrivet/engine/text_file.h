#pragma once
// Text files as the engine reads and writes them.
//
// Reading: a byte-order mark decides the encoding (UTF-16 LE FF FE, UTF-16 BE FE FF, UTF-8 EF BB BF,
// tried in that order); a file without one is taken as text in the process code page, byte for byte.
// Marked text is converted to the process code page, "?" standing for what it cannot hold and for
// malformed sequences. The text ends at its first NUL character. Rows split at CR LF, lone LF and
// lone CR; a break at the very end makes no empty last row.
//
// Writing: process code page, no byte-order mark, CR LF after every line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace scrivet {

// The decoded text of one file, held whole. Unmarked files are mapped into memory rather than
// copied: another program that shortens the file while the text is held makes the next access to
// the lost part raise SIGBUS. Movable, not copyable.
class TTextFileContent {
 public:
  TTextFileContent() = default;
  ~TTextFileContent();
  TTextFileContent(TTextFileContent&& other) noexcept;
  TTextFileContent& operator=(TTextFileContent&& other) noexcept;
  TTextFileContent(const TTextFileContent&) = delete;
  TTextFileContent& operator=(const TTextFileContent&) = delete;

  // Reads `fileName`; raises EInOutError when it cannot be opened or read.
  static TTextFileContent Read(const std::string& fileName);
  // Decodes bytes already in memory (the same rules as Read).
  static TTextFileContent FromBytes(std::string_view bytes);

  // The text in the process code page, up to (not including) its first NUL.
  std::string_view Text() const { return FText; }
  void Clear();

 private:
  void* FMap = nullptr;
  size_t FMapLength = 0;
  std::string FOwned;
  std::string_view FText;
};

// Appends the rows of `text` to `rows` (views into `text`).
void SplitRows(std::string_view text, std::vector<std::string_view>& rows);

// Reads `fileName` and returns its rows as strings.
std::vector<std::string> ReadTextFileLines(const std::string& fileName);

// Writes lines to a file, replacing it, each followed by CR LF. Lines are bytes in the process code
// page already and are written unchanged. Raises EInOutError when the file cannot be created or
// written.
class TTextFileWriter {
 public:
  explicit TTextFileWriter(const std::string& fileName);
  // Closes the file if Close was not called; errors are then ignored.
  ~TTextFileWriter();
  TTextFileWriter(const TTextFileWriter&) = delete;
  TTextFileWriter& operator=(const TTextFileWriter&) = delete;

  void WriteLine(std::string_view line);
  // Writes each line followed by CR LF. Lines that lie one after the other in memory, separated by
  // exactly CR LF, go out in one piece without copying.
  void WriteLines(const std::vector<std::string_view>& lines);
  // Takes back the CR LF that ended the last line written (nothing when none stands last).
  void CutLastLineBreak();
  // Flushes and closes; raises EInOutError on failure.
  void Close();

 private:
  void Flush();
  void WriteRaw(const char* data, size_t size);

  std::string FFileName;
  int FDescriptor = -1;
  std::string FBuffer;
  bool FEndsWithLineBreak = false;  // the buffer ends with the CR LF of the last line
};

// Writes `lines` to `fileName` (replacing it), each followed by CR LF.
void WriteTextFileLines(const std::string& fileName, const std::vector<std::string>& lines);

}  // namespace scrivet
