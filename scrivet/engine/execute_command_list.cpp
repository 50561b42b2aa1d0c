/*
 * Runs a script given as lines. Each line is trimmed and upper-cased, and its first
 * space-delimited word is matched against five command keywords. For a keyword line, the options
 * are checked and parsed into FParametersList, then the matching processor is created, run and
 * freed. Progress, message pumping and messages all go through the TEngineContext.
 * ScriptLineNumber is a global copy of the current 1-based command line. Only commands whose
 * parameters pass both checks count toward the final message.
 */
#include "scrivet/engine/execute_command_list.h"

#include <memory>
#include <unordered_set>

#include "scrivet/engine/code_page.h"
#include "scrivet/engine/option_line_parse.h"
#include "scrivet/engine/process_file_decode_base64.h"
#include "scrivet/engine/process_file_encode_base64.h"
#include "scrivet/engine/process_file_row_divide.h"
#include "scrivet/engine/process_token_found.h"
#include "scrivet/engine/process_token_not_found.h"
#include "scrivet/trace/data_module_debug.h"

namespace scrivet {

// Set to 0 by the constructor and to the 1-based number of each keyword line; after a run it keeps
// the last keyword line's number.
int ScriptLineNumber = 0;

namespace {

const char kFileRowDivide[] = "FILEROWDIVIDE";
// The Base64 keywords belong to the program's string table.
const char kFileEncodeBase64[] = "FILEENCODEBASE64";
const char kFileDecodeBase64[] = "FILEDECODEBASE64";
const char kTokenNotFound[] = "TOKENNOTFOUND";
const char kTokenFound[] = "TOKENFOUND";

bool IsCommandKeyword(const std::string& word) {
  return word == kFileRowDivide || word == kFileEncodeBase64 || word == kFileDecodeBase64 ||
         word == kTokenNotFound || word == kTokenFound;
}

// Removes the characters of code 0 to 32 at both ends.
std::string Trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

// Number of characters of `text` as 16-bit units: a UTF-8 sequence counts one, or two for a
// character beyond U+FFFF, when the process code page is UTF-8 and the text is well formed; bytes
// otherwise (an 8-bit code page holds one character per byte).
size_t CharacterCount(const std::string& text) {
  if (!ProcessCodePageIsUtf8()) return text.size();
  size_t count = 0;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // Sequence length from the lead byte: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a
    // continuation byte or a lead of 0xF8 and above gives 0.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A malformed or truncated sequence makes the whole text count as bytes.
    if (length == 0 || i + length > text.size()) return text.size();
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return text.size();
    }
    i += length;
    // "-é" (bytes 2D C3 A9) counts 2 and passes as a one-letter switch; a four-byte character
    // counts as two units.
    count += length == 4 ? 2 : 1;
  }
  return count;
}

TDataModule_Debug& Trace() { return DataModule_Debug(); }

}  // namespace

TExecuteCommandList::TExecuteCommandList(const std::vector<std::string>& lines, TEngineContext& context)
    : FContext(context) {
  Trace().TraceBegin("TExecuteCommandList.Create");
  FCommandLines = lines;
  FValidCommandCount = 0;
  FCurrentScriptLineNumber = 0;
  // The global is reset at construction, before any line is run.
  ScriptLineNumber = FCurrentScriptLineNumber;
  Trace().TraceEnd();
}

TExecuteCommandList::~TExecuteCommandList() {
  Trace().TraceBegin("TExecuteCommandList.Destroy");
  FParametersList.Clear();
  FCommandLines.clear();
  Trace().TraceEnd();
}

void TExecuteCommandList::ExecuteProcessBuffer() {
  Trace().TraceBegin("TExecuteCommandList.ExecuteProcessBuffer");
  // The maximum is the line count, and each line sets the position to its 0-based index.
  ProgressStart(static_cast<int>(FCommandLines.size()));
  for (size_t i = 0; i < FCommandLines.size(); ++i) {
    const int index = static_cast<int>(i);
    ProgressUpdate(index);
    // Also fills FTrimmedLine and FUpperLine; ParseParameters reads FTrimmedLine, so this call
    // must come first.
    const std::string word = SetCurrentLine(FCommandLines[i]);
    if (IsCommandKeyword(word)) {
      SetCurrentCommand(word);
      // Only keyword lines change the script line number.
      SetCurrentScriptLineNumber(index);
      if (ParseParameters()) {
        if (word == kFileRowDivide) {
          ProcessCommandFileRowDivide();
        } else if (word == kFileEncodeBase64) {
          ProcessCommandFileEncodeBase64();
        } else if (word == kFileDecodeBase64) {
          ProcessCommandFileDecodeBase64();
        } else if (word == kTokenNotFound) {
          ProcessCommandTokenNotFound();
        } else if (word == kTokenFound) {
          ProcessCommandTokenFound();
        }
      }
    }
    // Messages are processed after every line, whether it held a command or not.
    FContext.Pump.ProcessMessages();
  }
  ProgressFinish();
  CommunicateProcessComplete();
  // After the completion message, the progress is reset to position 0 with maximum 0.
  ProgressStart(0);
  Trace().TraceEnd();
}

std::string TExecuteCommandList::SetCurrentLine(const std::string& line) {
  FTrimmedLine = Trimmed(line);
  FUpperLine = FTrimmedLine;
  for (char& c : FUpperLine) {
    // Only ASCII letters are upper-cased, so keywords match in any letter case and other bytes
    // stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // Only the space ends the word: "FILEROWDIVIDE\t-f x" gives no keyword.
  return FUpperLine.substr(0, FUpperLine.find(' '));
}

void TExecuteCommandList::SetCurrentCommand(const std::string& word) {
  Trace().TraceBegin("TExecuteCommandList.SetCurrentCommand");
  FCurrentCommand = word;
  Trace().TraceEnd();
}

void TExecuteCommandList::SetCurrentScriptLineNumber(int index) {
  Trace().TraceBegin("TExecuteCommandList.SetCurrentScriptLineNumber");
  FCurrentScriptLineNumber = index + 1;
  ScriptLineNumber = FCurrentScriptLineNumber;
  Trace().TraceEnd();
}

bool TExecuteCommandList::ParseParameters() {
  Trace().TraceBegin("TExecuteCommandList.ParseParameters");
  // OptionLine receives the trimmed line in its original case before the two passes that read it
  // through OptionLineParams.
  OptionLine = FTrimmedLine;
  FParametersList.Clear();
  bool result = false;
  // Consolidation runs only when no switch is repeated; either failure skips the command.
  if (DuplicateParametersValidate()) result = ParametersConsolidate();
  Trace().TraceEnd();
  return result;
}

bool TExecuteCommandList::DuplicateParametersValidate() {
  Trace().TraceBegin("TExecuteCommandList.DuplicateParametersValidate");
  bool result = true;
  std::unordered_set<std::string> letters;
  // One pass over the line instead of OptionLineParamStr(index) for every index: the same texts in
  // the same order, without reading a long line again for each of its parameters.
  for (const std::string& token : OptionLineParams()) {
    const std::string parameter = Trimmed(token);
    // Only "-" followed by exactly one character counts here, so a value written against its
    // switch, such as "-fdata.txt", is not checked for repeats.
    if (parameter.empty() || parameter[0] != '-' || CharacterCount(parameter) != 2) continue;
    const std::string letter = parameter.substr(1);
    // Letters are compared case-sensitively, so "-f" and "-F" are different switches. Each repeat
    // shows its own warning and the pass goes on.
    if (letters.insert(letter).second) {
      Trace().cscDebugBox1().AddLine("TmpParmStr  written to list >" + letter + "<");
    } else {
      result = false;
      FContext.MessageBox.Show(TMessageKind::Warning,
                               "Parameter \"" + letter + "\" found more than once on parameter line.\r\n" +
                                   "Only one instance of a parameter is allowed.\r\n" +
                                   "Script line with error is " + std::to_string(FCurrentScriptLineNumber));
    }
  }
  Trace().TraceEnd();
  return result;
}

bool TExecuteCommandList::ParametersConsolidate() {
  Trace().TraceBegin("TExecuteCommandList.ParametersConsolidate");
  bool result = true;
  for (const std::string& parameter : OptionLineParams()) {
    Trace().cscDebugBox1().AddLine("consolidate TmpStr=" + parameter);
    // A switch starts an entry with an empty value, which the next plain token can fill.
    if (IsParameterSwitch(parameter)) {
      FParametersList.Add(parameter + "=");
    } else if (parameter.size() > 2 && IsParameterSwitch(parameter.substr(0, 2))) {
      // A value written against its switch: "-fdata.txt" stands for "-f data.txt".
      FParametersList.Add(parameter.substr(0, 2) + "=" + Trimmed(parameter.substr(2)));
    } else if (FParametersList.Count() == 0) {
      // A value before any switch is dropped.
    } else {
      const int last = FParametersList.Count() - 1;
      // Only the first value after a switch is taken: "-f a b" gives "-f=" and then "-f=a", and
      // "b" finds a value already set.
      if (FParametersList.ValueFromIndex(last).empty()) {
        FParametersList.Put(last, FParametersList.Names(last) + "=" + parameter);
      } else {
        // The pass continues after the warning, so every stray value gets its own message.
        result = false;
        FContext.MessageBox.Show(TMessageKind::Warning,
                                 "Parameter value \"" + parameter + "\" is not associated with a parameter switch.\r\n" +
                                     "A parameter switch is required.\r\n" +
                                     "Script line with error is " + std::to_string(FCurrentScriptLineNumber));
      }
    }
  }
  Trace().TraceEnd();
  return result;
}

template <typename TProcessor>
void TExecuteCommandList::RunProcessor(const char* traceName, TProcessor*& reference) {
  Trace().TraceBegin(traceName);
  // Counted before Execute, so every command that reached its processor counts toward the final
  // message.
  ++FValidCommandCount;
  std::unique_ptr<TProcessor> processor = std::make_unique<TProcessor>(FParametersList, FContext);
  // The member points to the processor only while Execute runs and is null at all other times.
  reference = processor.get();
  try {
    processor->Execute();
  } catch (...) {
    // The error ends the run; the processor is freed on the way out and this routine's END line is
    // not written.
    reference = nullptr;
    // Rethrown, so the error also leaves ExecuteProcessBuffer, skipping ProgressFinish and the
    // completion message.
    throw;
  }
  reference = nullptr;
  processor.reset();
  Trace().TraceEnd();
}

void TExecuteCommandList::ProcessCommandFileRowDivide() {
  RunProcessor("TExecuteCommandList.ProcessCommandFileRowDivide", FProcessFileRowDivide);
}

void TExecuteCommandList::ProcessCommandFileEncodeBase64() {
  RunProcessor("TExecuteCommandList.ProcessCommandFileEncodeBase64", FProcessFileEncodeBase64);
}

void TExecuteCommandList::ProcessCommandFileDecodeBase64() {
  RunProcessor("TExecuteCommandList.ProcessCommandFileDecodeBase64", FProcessFileDecodeBase64);
}

void TExecuteCommandList::ProcessCommandTokenNotFound() {
  RunProcessor("TExecuteCommandList.ProcessCommandTokenNotFound", FProcessTokenNotFound);
}

void TExecuteCommandList::ProcessCommandTokenFound() {
  RunProcessor("TExecuteCommandList.ProcessCommandTokenFound", FProcessTokenFound);
}

void TExecuteCommandList::ProgressStart(int maximum) {
  Trace().TraceBegin("TExecuteCommandList.ProgressStart");
  FContext.Progress.SetPosition(0);
  FContext.Progress.SetMaximum(maximum);
  Trace().TraceEnd();
}

void TExecuteCommandList::ProgressUpdate(int position) {
  Trace().TraceBegin("TExecuteCommandList.ProgressUpdate");
  FContext.Progress.SetPosition(position);
  Trace().TraceEnd();
}

void TExecuteCommandList::ProgressFinish() {
  Trace().TraceBegin("TExecuteCommandList.ProgressFinish");
  // Moves the position to the maximum as read back from the indicator.
  FContext.Progress.SetPosition(FContext.Progress.Maximum());
  Trace().TraceEnd();
}

void TExecuteCommandList::CommunicateProcessComplete() {
  Trace().TraceBegin("TExecuteCommandList.CommunicateProcessComplete");
  // Zero means no line both matched a keyword and passed parameter parsing.
  if (FValidCommandCount <= 0) {
    FContext.MessageBox.Show(TMessageKind::Information, "No valid commands were found.  No processing occured.");
  } else {
    FContext.MessageBox.Show(TMessageKind::Information, "Process finished.");
  }
  Trace().TraceEnd();
}

}  // namespace scrivet
