#pragma once
// TProcessFileRowDivide: the FILEROWDIVIDE command. Divides one text file by rows into at most "-c"
// numbered files beside it ("big.txt" -> "big1.txt", "big2.txt", ...). Every piece but the one
// numbered "-c" ends without a final line break; that one keeps CR LF only when the source ended
// with CR LF. Rows are shared out as evenly as possible, the first pieces taking one row more.
//
// The processor lists its parameters in an information box, refuses wrong switches or values in a
// warning box and writes nothing then. An unreadable source, a source shorter than two bytes or a
// piece that cannot be written raises EInOutError; pieces completed before it stay, the piece being
// written is not left behind. A piece name that is another name of the source (a link) raises
// EInOutError before any piece is written.
//
// The source is read twice as a stream, once to count its rows and once to write them, so memory
// stays small whatever the size of the source and the length of its rows (a source with a
// byte-order mark is decoded whole). A source that changes between the two readings raises
// EInOutError.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scrivet/engine/engine_context.h"
#include "scrivet/engine/parameter_list.h"
#include "scrivet/engine/text_file.h"

namespace scrivet {

class TProcessFileRowDivide {
 public:
  // Borrows `parameters` and `context`; both must outlive the processor. The list is never changed.
  TProcessFileRowDivide(TParametersList& parameters, TEngineContext& context);
  ~TProcessFileRowDivide();
  TProcessFileRowDivide(const TProcessFileRowDivide&) = delete;
  TProcessFileRowDivide& operator=(const TProcessFileRowDivide&) = delete;

  void Execute();

  bool ValidateFileDivideParameters();
  bool AuthenticateFileDivideParameters();
  void SetInputFileName(const std::string& name);
  void SetFileDivideCount(int count);
  void SetOriginalFileEnding();
  void SetCounters();
  void TraverseInput();
  void SetOutputFileName();
  void WriteOutput();
  void FixLastBytesOfFile();

  const std::string& InputFileExtension() const { return FInputFileExtension; }
  const std::string& OriginalFileEnding() const { return FOriginalFileEnding; }
  const std::string& OutputFileName() const { return FOutputFileName; }
  int64_t RowsPerFile() const { return FRowsPerFile; }
  int64_t RowsRemainder() const { return FRowsRemainder; }

 private:
  // Rows that piece `number` (1-based) receives: the quotient, plus one for the first
  // `FRowsRemainder` pieces.
  int64_t RowsForPiece(int number) const;
  // Name of piece `number`: the source name with the number before its extension.
  std::string PieceName(int number) const;
  // Raises EInOutError when a piece name is another name of the source file.
  void RefusePieceThatIsTheSource() const;
  // Counts the source's rows (first reading).
  void CountRows();
  // Opens the next piece: numbers and names it, and starts its writer.
  void StartPiece();

  TParametersList& FParametersList;
  TEngineContext& FContext;
  std::string FInputFileName;
  std::string FInputFileExtension;
  int FFileDivideCount = 0;
  std::string FOriginalFileEnding;
  // Device and inode of the source, to recognise it under another name.
  dev_t FInputDevice = 0;
  ino_t FInputInode = 0;
  std::unique_ptr<TTextBlockReader> FInput;
  int64_t FInputRowCount = 0;
  std::vector<uint64_t> FBlockBreaks;  // per block of the first reading: the breaks it holds
  int64_t FRowsTaken = 0;
  int64_t FRowsPerFile = 0;
  int64_t FRowsRemainder = 0;
  int64_t FRowsInPiece = 0;
  int FOutputFileNumber = 0;
  std::string FOutputFileName;
  // The piece being written: opened with its first row, completed by WriteOutput.
  std::unique_ptr<TTextFileWriter> FWriter;
};

}  // namespace scrivet
