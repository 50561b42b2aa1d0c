#pragma once
// TExecuteCommandList: runs one script. One runner serves one run: construct it with a copy of the
// page's lines, call ExecuteProcessBuffer once, destroy it.
//
// Every line is trimmed; the text before its first space, upper-cased (a to z only), is the command
// word. A line whose word is one of FILEROWDIVIDE, FILEENCODEBASE64, FILEDECODEBASE64,
// TOKENNOTFOUND, TOKENFOUND has its switches parsed into the parameter list and, when they are
// accepted, is handed to that command's processor. Other lines are ignored. Problems are reported
// through the context's message box. An exception raised by a processor is not caught: it ends the
// run (no closing box) and propagates to the caller.
//
// User-interface thread only.
#include <string>
#include <vector>

#include "scrivet/engine/engine_context.h"
#include "scrivet/engine/parameter_list.h"

namespace scrivet {

// Always FCurrentScriptLineNumber of the latest runner: the 1-based number of the command line being
// run (0 before its first command). The token processors read it for their messages.
extern int ScriptLineNumber;

class TProcessFileRowDivide;
class TProcessFileEncodeBase64;
class TProcessFileDecodeBase64;
class TProcessTokenNotFound;
class TProcessTokenFound;

class TExecuteCommandList {
 public:
  // Copies `lines`. `context` must outlive the runner.
  TExecuteCommandList(const std::vector<std::string>& lines, TEngineContext& context);
  ~TExecuteCommandList();
  TExecuteCommandList(const TExecuteCommandList&) = delete;
  TExecuteCommandList& operator=(const TExecuteCommandList&) = delete;

  // Runs the whole script and shows the closing box ("Process finished." or
  // "No valid commands were found.  No processing occured.").
  void ExecuteProcessBuffer();

  // The steps of a run, public so that they can be driven one by one.

  // Sets FTrimmedLine to `line` without the characters of code 0 to 32 at both ends and FUpperLine
  // to it with a to z upper-cased; returns the command word (FUpperLine before its first space).
  std::string SetCurrentLine(const std::string& line);
  void SetCurrentCommand(const std::string& word);
  // Stores index + 1 in FCurrentScriptLineNumber and in ScriptLineNumber.
  void SetCurrentScriptLineNumber(int index);

  // Fills FParametersList from FTrimmedLine; false when the line must be skipped (the user has been
  // told why in warning boxes naming the line).
  bool ParseParameters();
  // False when a switch letter ("-x", any letter, case-sensitive) stands twice on the line; one
  // warning box per repetition.
  bool DuplicateParametersValidate();
  // Adds the entries for OptionLine's parameters; false when a value has no switch to take it.
  bool ParametersConsolidate();

  void ProcessCommandFileRowDivide();
  void ProcessCommandFileEncodeBase64();
  void ProcessCommandFileDecodeBase64();
  void ProcessCommandTokenNotFound();
  void ProcessCommandTokenFound();

  void ProgressStart(int maximum);
  void ProgressUpdate(int position);
  void ProgressFinish();
  void CommunicateProcessComplete();

  const std::vector<std::string>& CommandLines() const { return FCommandLines; }
  int ValidCommandCount() const { return FValidCommandCount; }
  const std::string& CurrentCommand() const { return FCurrentCommand; }
  int CurrentScriptLineNumber() const { return FCurrentScriptLineNumber; }
  const std::string& TrimmedLine() const { return FTrimmedLine; }
  const std::string& UpperLine() const { return FUpperLine; }
  // After a run: the parameters of the last line that was parsed.
  const TParametersList& ParametersList() const { return FParametersList; }

 private:
  template <typename TProcessor>
  void RunProcessor(const char* traceName, TProcessor*& reference);

  TEngineContext& FContext;
  std::vector<std::string> FCommandLines;
  int FValidCommandCount = 0;
  std::string FCurrentCommand;
  int FCurrentScriptLineNumber = 0;
  TParametersList FParametersList;
  std::string FTrimmedLine;
  std::string FUpperLine;
  // The processor while it runs, cleared before it is freed.
  TProcessFileRowDivide* FProcessFileRowDivide = nullptr;
  TProcessFileEncodeBase64* FProcessFileEncodeBase64 = nullptr;
  TProcessFileDecodeBase64* FProcessFileDecodeBase64 = nullptr;
  TProcessTokenNotFound* FProcessTokenNotFound = nullptr;
  TProcessTokenFound* FProcessTokenFound = nullptr;
};

}  // namespace scrivet
