#include "scrivet/engine/process_file_row_divide.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>


#include "scrivet/engine/file_util_lib.h"
#include "scrivet/engine/line_breaks.h"
#include "scrivet/platform/in_out_error.h"
#include "scrivet/engine/string_util.h"
#include "scrivet/trace/data_module_debug.h"

namespace scrivet {
namespace {

const std::string kQuote = "\"";
const std::string kCrLf = "\r\n";

TDataModule_Debug& Trace() { return DataModule_Debug(); }

// The source is read in blocks that stay in the processor's cache while they are scanned and copied.
constexpr size_t kBlockSize = size_t{512} << 10;

}  // namespace

TProcessFileRowDivide::TProcessFileRowDivide(TParametersList& parameters, TEngineContext& context)
    : FParametersList(parameters), FContext(context) {
  Trace().TraceBegin("TProcessFileRowDivide.Create");
  Trace().TraceEnd();
}

TProcessFileRowDivide::~TProcessFileRowDivide() {
  Trace().TraceBegin("TProcessFileRowDivide.Destroy");
  FInput.reset();
  Trace().TraceEnd();
}

void TProcessFileRowDivide::Execute() {
  Trace().TraceBegin("TProcessFileRowDivide.Execute");
  if (ValidateFileDivideParameters() && AuthenticateFileDivideParameters()) {
    SetInputFileName(FParametersList.Values("-f"));
    int count = 0;
    TryStrToInt(FParametersList.Values("-c"), count);
    SetFileDivideCount(count);
    SetOriginalFileEnding();
    CountRows();
    SetCounters();
    RefusePieceThatIsTheSource();
    TraverseInput();
  }
  Trace().TraceEnd();
}

bool TProcessFileRowDivide::ValidateFileDivideParameters() {
  Trace().TraceBegin("TProcessFileRowDivide.ValidateFileDivideParameters");
  Trace().cscDebugBox1().AddLine("FParametersList.Count=" + std::to_string(FParametersList.Count()));
  int known = 0;
  int foreign = 0;
  std::string listing;
  for (int i = 0; i < FParametersList.Count(); ++i) {
    std::string name = FParametersList.Names(i);
    if (name == "-f" || name == "-c") {
      ++known;
    } else {
      ++foreign;
    }
    listing += FParametersList.Strings(i) + kCrLf;
  }
  FContext.MessageBox.Show(TMessageKind::Information, listing);
  bool valid = known == 2 && foreign == 0;
  if (!valid) {
    FContext.MessageBox.Show(
        TMessageKind::Warning,
        "The " + kQuote + "FileRowDivide" + kQuote + " command must only contain two parameters; " + kCrLf +
            "    1) File(s) to divide" + kCrLf + "    2) The number of files to divide into" + kCrLf + kCrLf +
            "The following are all the parameters found..." + kCrLf + listing);
  }
  Trace().TraceEnd();
  return valid;
}

bool TProcessFileRowDivide::AuthenticateFileDivideParameters() {
  Trace().TraceBegin("TProcessFileRowDivide.AuthenticateFileDivideParameters");
  Trace().cscDebugBox1().AddLine("FParametersList.Count=" + std::to_string(FParametersList.Count()));
  int good = 0;
  bool countSeen = false;
  std::string fileReport;
  std::string countReport;
  auto reportCount = [&](const std::string& value) {
    countReport = "The number of files to divide into is not valid.  It must be an integer.  Value given: " + kQuote +
                  value + kQuote + kCrLf;
  };
  for (int i = 0; i < FParametersList.Count(); ++i) {
    std::string name = FParametersList.Names(i);
    if (name == "-f") {
      std::string value = FParametersList.Values("-f");
      if (FileExists(value)) {
        ++good;
      } else {
        fileReport = "The file to divide does not exist.  Value given: " + kQuote + value + kQuote + kCrLf;
      }
    } else if (name == "-c") {
      countSeen = true;
      std::string value = FParametersList.Values("-c");
      int count = 0;
      // A count must be a whole number of pieces: 0 or less cannot divide anything.
      if (TryStrToInt(value, count) && count > 0) {
        ++good;
      } else {
        reportCount(value);
      }
    }
  }
  // Two "-f" entries can stand in for the pair; without "-c" there is no count to divide by.
  if (!countSeen) {
    reportCount(FParametersList.Values("-c"));
    good = 0;
  }
  bool valid = good == 2;
  if (!valid) {
    FContext.MessageBox.Show(TMessageKind::Warning, "The " + kQuote + "FileRowDivide" + kQuote +
                                                        " command has invalid parameter(s)..." + kCrLf + kCrLf +
                                                        fileReport + countReport);
  }
  Trace().TraceEnd();
  return valid;
}

void TProcessFileRowDivide::SetInputFileName(const std::string& name) {
  Trace().TraceBegin("TProcessFileRowDivide.SetInputFileName");
  Trace().cscDebugBox1().AddLine("Input Value =>" + name + "<");
  FInputFileName = name;
  FInputFileExtension = ExtractFileExt(name);
  Trace().cscDebugBox1().AddLine("Output Value =>" + FInputFileName + "<");
  Trace().TraceEnd();
}

void TProcessFileRowDivide::SetFileDivideCount(int count) {
  Trace().TraceBegin("TProcessFileRowDivide.SetFileDivideCount");
  Trace().cscDebugBox1().AddLine("Input Value =>" + std::to_string(count) + "<");
  FFileDivideCount = count;
  Trace().cscDebugBox1().AddLine("Output Value =>" + std::to_string(FFileDivideCount) + "<");
  Trace().TraceEnd();
}

void TProcessFileRowDivide::SetOriginalFileEnding() {
  Trace().TraceBegin("TProcessFileRowDivide.SetOriginalFileEnding");
  struct stat info {};
  if (stat(FInputFileName.c_str(), &info) == 0) {
    FInputDevice = info.st_dev;
    FInputInode = info.st_ino;
  }
  FInput = std::make_unique<TTextBlockReader>(FInputFileName, FContext.Files(), kBlockSize);
  std::unique_ptr<IInputFile> input = FContext.Files().OpenInput(FInputFileName);
  if (input->Size() < 2) {
    throw EInOutError("Cannot divide the file \"" + FInputFileName + "\": it is shorter than two bytes.");
  }
  char last[2] = {0, 0};
  input->ReadAt(input->Size() - 2, last, 2);
  FOriginalFileEnding.clear();
  for (char byte : last) {
    if (byte == 13) FOriginalFileEnding += "CR";
    if (byte == 10) FOriginalFileEnding += "LF";
  }
  Trace().TraceEnd();
}

void TProcessFileRowDivide::CountRows() {
  Trace().TraceBegin("TProcessFileRowDivide.CountRows");
  // Rows are the breaks, and one more when text follows the last break.
  TLineBreakScanner scanner;
  int64_t rows = 0;
  char last = '\n';
  FBlockBreaks.clear();
  for (std::string_view block = FInput->Next(); !block.empty(); block = FInput->Next()) {
    FBlockBreaks.push_back(scanner.Count(block.substr(scanner.StartBlock(block))));
    rows += static_cast<int64_t>(FBlockBreaks.back());
    last = block.back();
  }
  if (last != '\n' && last != '\r') ++rows;
  FInputRowCount = rows;
  Trace().cscDebugBox1().AddLine("Rows=" + std::to_string(rows));
  Trace().TraceEnd();
}

void TProcessFileRowDivide::SetCounters() {
  Trace().TraceBegin("TProcessFileRowDivide.SetCounters");
  int64_t rows = FInputRowCount;
  FRowsPerFile = rows / FFileDivideCount;
  FRowsRemainder = rows % FFileDivideCount;
  FOutputFileNumber = 0;
  FRowsInPiece = 0;
  Trace().TraceEnd();
}

std::string TProcessFileRowDivide::PieceName(int number) const {
  return FInputFileName.substr(0, FInputFileName.size() - FInputFileExtension.size()) + std::to_string(number) +
         FInputFileExtension;
}

void TProcessFileRowDivide::RefusePieceThatIsTheSource() const {
  // A piece name can lead to the source itself, through a hard or symbolic link. Writing that piece
  // would empty the source while its rows are still being read from it, so the line is refused
  // before any piece is written.
  int pieces = FRowsPerFile > 0 ? FFileDivideCount : static_cast<int>(FInputRowCount);
  for (int number = 1; number <= pieces; ++number) {
    std::string name = PieceName(number);
    struct stat info {};
    if (stat(name.c_str(), &info) == 0 && info.st_dev == FInputDevice && info.st_ino == FInputInode) {
      throw EInOutError("Cannot write the piece \"" + name + "\": it is the file being divided, \"" +
                        FInputFileName + "\", under another name.");
    }
  }
}

int64_t TProcessFileRowDivide::RowsForPiece(int number) const {
  return FRowsPerFile + (number <= FRowsRemainder ? 1 : 0);
}

void TProcessFileRowDivide::TraverseInput() {
  Trace().TraceBegin("TProcessFileRowDivide.TraverseInput");
  // The pieces are written as the rows go by: each takes the breaks of its rows, written as CR LF,
  // straight from the block read.
  FInput->Rewind();
  TLineBreakScanner scanner;
  int64_t rowsLeft = 0;
  char last = '\n';
  auto changed = [this] {
    return EInOutError("Cannot read the file \"" + FInputFileName + "\": it changed while it was being divided.");
  };
  size_t blockNumber = 0;
  for (std::string_view block = FInput->Next(); !block.empty(); block = FInput->Next(), ++blockNumber) {
    last = block.back();
    size_t at = scanner.StartBlock(block);
    // Breaks of the block not yet taken, as the first reading counted them.
    uint64_t blockBreaks = blockNumber < FBlockBreaks.size() ? FBlockBreaks[blockNumber] : UINT64_MAX;
    while (at < block.size()) {
      if (rowsLeft == 0) {
        if (FRowsTaken >= FInputRowCount) throw changed();
        StartPiece();
        rowsLeft = RowsForPiece(FOutputFileNumber);
      }
      uint64_t taken = 0;
      size_t end = block.size();
      if (blockBreaks < static_cast<uint64_t>(rowsLeft)) {
        // The rest of the block belongs to this piece: no need to look for its breaks again.
        scanner.Pass(block.substr(at));
        taken = blockBreaks;
      } else {
        end = scanner.Advance(block, at, static_cast<uint64_t>(rowsLeft), taken);
      }
      blockBreaks -= std::min(blockBreaks, taken);
      FWriter->WriteWithCrLf(block.substr(at, end - at));
      rowsLeft -= static_cast<int64_t>(taken);
      FRowsTaken += static_cast<int64_t>(taken);
      FRowsInPiece += static_cast<int64_t>(taken);
      at = end;
      if (rowsLeft == 0) {
        WriteOutput();
        FRowsInPiece = 0;
      }
    }
  }
  if (last != '\n' && last != '\r') {
    // The last row has no break of its own: the writer puts one after it, as after every row.
    FWriter->WriteLine({});
    ++FRowsTaken;
    --rowsLeft;
    ++FRowsInPiece;
  }
  if (FRowsTaken != FInputRowCount || rowsLeft != 0) throw changed();
  if (FWriter) WriteOutput();
  FInput.reset();
  Trace().TraceEnd();
}

void TProcessFileRowDivide::StartPiece() {
  Trace().TraceBegin("TProcessFileRowDivide.StartPiece");
  ++FOutputFileNumber;
  SetOutputFileName();
  FWriter = std::make_unique<TTextFileWriter>(FOutputFileName, FContext.Files());
  Trace().TraceEnd();
}

void TProcessFileRowDivide::SetOutputFileName() {
  Trace().TraceBegin("TProcessFileRowDivide.SetOutputFileName");
  FOutputFileName = PieceName(FOutputFileNumber);
  Trace().TraceEnd();
}

void TProcessFileRowDivide::WriteOutput() {
  Trace().TraceBegin("TProcessFileRowDivide.WriteOutput");
  // The piece was opened, numbered and named with its first row; its rows are written as they come.
  // Only the piece numbered with the count may keep the final CR LF, and only when the source itself
  // ended with one. With fewer rows than pieces there is no such piece: every piece loses its break.
  if (FOutputFileNumber < FFileDivideCount || FOriginalFileEnding != "CRLF") FixLastBytesOfFile();
  FWriter->Close();
  FWriter.reset();
  Trace().TraceEnd();
}

void TProcessFileRowDivide::FixLastBytesOfFile() {
  Trace().TraceBegin("TProcessFileRowDivide.FixLastBytesOfFile");
  // The piece's last two bytes, the CR LF after its last row, are still in the writer's buffer:
  // cutting them there spares truncating the file afterwards.
  FWriter->CutLastLineBreak();
  Trace().TraceEnd();
}

}  // namespace scrivet
