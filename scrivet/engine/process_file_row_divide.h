#pragma once
// TProcessFileRowDivide: the FILEROWDIVIDE command. Divides one text file by rows into at most "-c"
// numbered files beside it ("big.txt" -> "big1.txt", "big2.txt", ...). Every piece but the one
// numbered "-c" ends without a final line break; that one keeps CR LF only when the source ended
// with CR LF. Rows are shared out as evenly as possible, the first pieces taking one row more.
//
// The processor lists its parameters in an information box, refuses wrong switches or values in a
// warning box and writes nothing then. An unreadable source, a source shorter than two bytes or a
// piece that cannot be written raises EInOutError; pieces written before it stay. A piece name that
// is another name of the source (a link) raises EInOutError before any piece is written.
#include <sys/types.h>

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
  int RowsPerFile() const { return FRowsPerFile; }
  int RowsRemainder() const { return FRowsRemainder; }

 private:
  // Rows that piece `number` (1-based) receives: the quotient, plus one for the first
  // `FRowsRemainder` pieces.
  int RowsForPiece(int number) const;
  // Name of piece `number`: the source name with the number before its extension.
  std::string PieceName(int number) const;
  // Raises EInOutError when a piece name is another name of the source file.
  void RefusePieceThatIsTheSource() const;

  TParametersList& FParametersList;
  TEngineContext& FContext;
  std::string FInputFileName;
  std::string FInputFileExtension;
  int FFileDivideCount = 0;
  std::string FOriginalFileEnding;
  // Device and inode of the source, to recognise it under another name.
  dev_t FInputDevice = 0;
  ino_t FInputInode = 0;
  TTextFileContent FInputText;
  std::vector<std::string_view> FInputLines;
  std::vector<std::string_view> FOutputLines;
  int FRowsPerFile = 0;
  int FRowsRemainder = 0;
  int FRowsInPiece = 0;
  int FOutputFileNumber = 0;
  std::string FOutputFileName;
  // The piece being written, open during WriteOutput.
  std::unique_ptr<TTextFileWriter> FWriter;
};

}  // namespace scrivet
