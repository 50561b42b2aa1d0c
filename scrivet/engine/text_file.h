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
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scrivet/platform/file_system.h"

namespace scrivet {

// The decoded text of one file, held whole in memory. Movable, not copyable.
class TTextFileContent {
 public:
  // Reads `fileName`; raises EInOutError when it cannot be opened or read.
  static TTextFileContent Read(const std::string& fileName, IFileSystem& files = PosixFileSystem());
  // Decodes bytes already in memory (the same rules as Read).
  static TTextFileContent FromBytes(std::string_view bytes);

  // The text in the process code page, up to (not including) its first NUL.
  std::string_view Text() const { return FText; }
  // True when the file held a NUL character, so that Text() ends before the end of the file.
  bool CutAtNul() const { return FCutAtNul; }
  void Clear();

 private:
  std::string FText;
  bool FCutAtNul = false;
};

// The text of one file, block by block, decoded as TTextFileContent::Read decodes it. A file
// without byte-order mark is streamed and never held whole; a marked one is decoded whole first.
// Raises EInOutError when the file cannot be read or becomes shorter while it is read.
class TTextBlockReader {
 public:
  static constexpr size_t kDefaultBlockSize = size_t{4} << 20;

  TTextBlockReader(const std::string& fileName, IFileSystem& files, size_t blockSize = kDefaultBlockSize);
  // The next stretch of text; empty at the end of the text (the end of the file or its first NUL).
  // Valid until the next call.
  std::string_view Next();
  // Reads the text again from its start.
  void Rewind();

 private:
  std::unique_ptr<IInputFile> FInput;
  size_t FBlockSize;
  bool FMarked = false;
  bool FEnded = false;
  std::string FBuffer;
  TTextFileContent FDecoded;
  size_t FDecodedAt = 0;
};

// Appends the rows of `text` to `rows` (views into `text`).
void SplitRows(std::string_view text, std::vector<std::string_view>& rows);

// Reads `fileName` and returns its rows as strings.
std::vector<std::string> ReadTextFileLines(const std::string& fileName, IFileSystem& files = PosixFileSystem());

// Writes lines to a file that replaces `fileName` when Close completes it, each line followed by
// CR LF. Lines are bytes in the process code page already and are written unchanged. Raises
// EInOutError when the file cannot be created or written. Destroyed without Close, it leaves no
// file behind and an older file of that name as it was.
class TTextFileWriter {
 public:
  TTextFileWriter(const std::string& fileName, IFileSystem& files = PosixFileSystem());
  ~TTextFileWriter();
  TTextFileWriter(const TTextFileWriter&) = delete;
  TTextFileWriter& operator=(const TTextFileWriter&) = delete;

  void WriteLine(std::string_view line);
  // Writes each line followed by CR LF. Lines that lie one after the other in memory, separated by
  // exactly CR LF, go out in one piece without copying.
  void WriteLines(const std::vector<std::string_view>& lines);
  // Writes `text`, which holds rows and their breaks, with every break written as CR LF (see
  // AppendWithCrLf in line_breaks.h).
  void WriteWithCrLf(std::string_view text);
  // Takes back the CR LF that ended the last line written (nothing when none stands last).
  void CutLastLineBreak();
  // Writes what is buffered and puts the file in place; raises EInOutError on failure.
  void Close();

 private:
  // Writes the buffer out; a CR LF that ends it stays in it, so that CutLastLineBreak can still take
  // it back.
  void Flush();
  void WriteRaw(const char* data, size_t size);

  std::unique_ptr<IOutputFile> FOutput;
  std::string FBuffer;
  bool FEndsWithLineBreak = false;  // the buffer ends with the CR LF of the last line
};

// Writes `lines` to `fileName` (replacing it), each followed by CR LF.
void WriteTextFileLines(const std::string& fileName, const std::vector<std::string>& lines,
                        IFileSystem& files = PosixFileSystem());

}  // namespace scrivet
