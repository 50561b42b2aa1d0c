/*
 * Parses the headless command line and runs one script file with no window. RunHeadless gives argv
 * to ParseOptions, answers --help and --version at once, and otherwise hands the options to
 * RunScript. RunScript checks and loads the script and hangs an optional trace view on the shared
 * debug module. It then runs the script through an engine context whose message boxes print to
 * standard output, each after the terminal progress line is cleared. The trace view is taken off
 * the debug module before RunScript returns, because the view and its file stream are locals of
 * that call.
 */
#include "scrivet/app/headless.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "scrivet/engine/engine_context.h"
#include "scrivet/engine/execute_command_list.h"
#include "scrivet/engine/text_file.h"
#include "scrivet/platform/headless_message_box.h"
#include "scrivet/platform/message_pump.h"
#include "scrivet/platform/terminal_progress_indicator.h"
#include "scrivet/trace/data_module_debug.h"
#include "scrivet/trace/stream_trace_view.h"

#ifndef SCRIVET_VERSION
#define SCRIVET_VERSION "0.0.0"
#endif

namespace scrivet {

namespace {

// The three exit statuses that kUsage describes.
const int kExitOk = 0;
const int kExitRunError = 1;
const int kExitUsage = 2;

const char kUsage[] =
    "Usage: scrivet --run FILE [--trace FILE]\n"
    "       scrivet [/DEBUG] [/script FILE]\n"
    "\n"
    "Without options starting with \"--\", scrivet opens its window.\n"
    "\n"
    "Options:\n"
    "  --run FILE     run the script in FILE without any window; every message box is\n"
    "                 printed to standard output as \"[Kind] text\"\n"
    "  --trace FILE   write the trace lines to FILE (\"-\": standard error)\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Exit status: 0 the script ran to its end, 1 an error ended the run,\n"
    "2 the command line was wrong or the script file could not be read.\n";

// Filled by ParseOptions. The Have flags tell a given option from an unset one; TakeValue never
// stores an empty file name.
struct TOptions {
  bool Help = false;
  bool Version = false;
  bool HaveScript = false;
  std::string ScriptFile;
  bool HaveTrace = false;
  std::string TraceFile;
};

// Returns 2 so callers can write `return UsageError(...)`.
int UsageError(const std::string& message) {
  std::cerr << "scrivet: " << message << " (see 'scrivet --help')\n";
  return kExitUsage;
}

// Reads "--name VALUE" or "--name=VALUE" at argv[i]; advances i past what it used.
bool TakeValue(int argc, char** argv, int& i, const std::string& name, std::string& value, std::string& error) {
  const std::string argument = argv[i];
  // The size check keeps a bare "--run" out of this branch. So "--run=a.txt" gives "a.txt", while
  // "--run a.txt" takes the next argument and moves i onto it so the caller's loop skips it.
  if (argument.size() > name.size() && argument.compare(0, name.size() + 1, name + "=") == 0) {
    value = argument.substr(name.size() + 1);
  } else if (i + 1 < argc) {
    value = argv[++i];
  } else {
    error = "option " + name + " needs a file name";
    return false;
  }
  // Reached by "--run=" and by an empty next argument alike.
  if (value.empty()) {
    error = "option " + name + " needs a file name";
    return false;
  }
  return true;
}

// Matches "--trace" and "--trace=FILE" but not "--tracex", which falls through to the
// unknown-option error.
bool OptionIs(const std::string& argument, const std::string& name) {
  return argument == name || argument.compare(0, name.size() + 1, name + "=") == 0;
}

// Stops at the first bad argument, with error set. A repeated --trace keeps the last file, while a
// second --run is refused. A lone "-" and anything not starting with "-" are unexpected, because
// the headless line takes no plain arguments.
bool ParseOptions(int argc, char** argv, TOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help") {
      options.Help = true;
    } else if (argument == "--version") {
      options.Version = true;
    } else if (OptionIs(argument, "--run")) {
      if (options.HaveScript) {
        error = "only one --run FILE can be given";
        return false;
      }
      if (!TakeValue(argc, argv, i, "--run", options.ScriptFile, error)) return false;
      options.HaveScript = true;
    } else if (OptionIs(argument, "--trace")) {
      if (!TakeValue(argc, argv, i, "--trace", options.TraceFile, error)) return false;
      options.HaveTrace = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      error = "unknown option '" + argument + "'";
      return false;
    } else {
      error = "unexpected argument '" + argument + "'";
      return false;
    }
  }
  return true;
}

// Reads the script file the way a script page loads it: byte-order mark or process code page, and
// every TAB replaced by four spaces (the editor's tab size).
std::vector<std::string> LoadScriptLines(const std::string& fileName) {
  std::vector<std::string> lines = ReadTextFileLines(fileName);
  for (std::string& line : lines) {
    std::string expanded;
    expanded.reserve(line.size());
    // Each TAB becomes four spaces whatever its column, so "a\tb" becomes "a    b".
    for (char c : line) {
      if (c == '\t') {
        expanded += "    ";
      } else {
        expanded += c;
      }
    }
    line = std::move(expanded);
  }
  return lines;
}

// Prints boxes through the headless box, after taking the progress line off the terminal.
class TProgressAwareMessageBox : public IMessageBox {
 public:
  // Both references must outlive this object, as they do in RunScript, where all three objects are
  // locals of one scope.
  TProgressAwareMessageBox(IMessageBox& inner, TTerminalProgressIndicator& progress)
      : FInner(inner), FProgress(progress) {}
  void Show(TMessageKind kind, const std::string& text) override {
    // Clearing first keeps a printed box off the terminal line that holds the progress text.
    FProgress.Clear();
    FInner.Show(kind, text);
  }

 private:
  IMessageBox& FInner;
  TTerminalProgressIndicator& FProgress;
};

// Returns 2 when the script cannot be read or the trace file cannot be opened, 1 when the run
// throws or standard output failed, and 0 otherwise.
int RunScript(const TOptions& options) {
  struct stat status {};
  // Checked before loading, so that a missing file or a directory gets a message with the system's
  // reason and exit status 2.
  if (stat(options.ScriptFile.c_str(), &status) != 0) {
    return UsageError("cannot read script file '" + options.ScriptFile + "': " + std::strerror(errno));
  }
  if (S_ISDIR(status.st_mode)) {
    return UsageError("cannot read script file '" + options.ScriptFile + "': Is a directory");
  }
  std::vector<std::string> lines;
  try {
    lines = LoadScriptLines(options.ScriptFile);
  } catch (const std::exception& error) {
    return UsageError(std::string("cannot read script file: ") + error.what());
  }

  // Declared before traceView, so the view is destroyed first, while the stream it writes to still
  // exists.
  std::ofstream traceFile;
  std::unique_ptr<TStreamTraceView> traceView;
  // "-" picks standard error. The same flag silences the progress line below.
  const bool traceToStandardError = options.HaveTrace && options.TraceFile == "-";
  if (options.HaveTrace) {
    if (traceToStandardError) {
      traceView = std::make_unique<TStreamTraceView>(std::cerr);
    } else {
      // Opened with truncation, so an existing trace file is replaced rather than appended to.
      traceFile.open(options.TraceFile, std::ios::out | std::ios::trunc | std::ios::binary);
      if (!traceFile) {
        return UsageError("cannot write trace file '" + options.TraceFile + "': " + std::strerror(errno));
      }
      traceView = std::make_unique<TStreamTraceView>(traceFile);
    }
  }

  // The debug module is shared program-wide. The view set here is removed again before returning.
  TDataModule_Debug& debug = DataModule_Debug();
  if (traceView) {
    debug.cscDebugBox1().SetView(traceView.get());
    debug.cscDebugBox1().SetVisible(true);
  }

  // The progress line shares standard error with a trace written there; keep them apart.
  TTerminalProgressIndicator progress(traceToStandardError ? nullptr : stderr);
  THeadlessMessageBox printed(std::cout);
  TProgressAwareMessageBox boxes(printed, progress);
  TNullMessagePump pump;
  TEngineContext context{boxes, progress, pump};

  int exitCode = kExitOk;
  try {
    TExecuteCommandList runner(lines, context);
    runner.ExecuteProcessBuffer();
  } catch (const std::exception& error) {
    // Standard output is flushed before the error goes to standard error, so on a shared terminal
    // the boxes already printed come before the error line.
    progress.Clear();
    std::cout.flush();
    std::cerr << FormatHeadlessBox(TMessageKind::Error, error.what()) << std::flush;
    exitCode = kExitRunError;
  } catch (...) {
    progress.Clear();
    std::cout.flush();
    std::cerr << FormatHeadlessBox(TMessageKind::Error, "Unknown error") << std::flush;
    exitCode = kExitRunError;
  }
  // Runs after success and after failure alike, leaving the debug box hidden and without a view.
  progress.Clear();
  debug.cscDebugBox1().SetVisible(false);
  debug.cscDebugBox1().SetView(nullptr);
  std::cout.flush();
  // A failed write to standard output turns a success into status 1, but an earlier run error
  // keeps its status.
  if (!std::cout) {
    std::cerr << "scrivet: cannot write to standard output\n";
    if (exitCode == kExitOk) exitCode = kExitRunError;
  }
  return exitCode;
}

}  // namespace

// Only arguments beginning with "--" count, so "-x" or "/DEBUG" alone leave the choice to the
// window program. Null entries are skipped.
bool IsHeadlessInvocation(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && std::strncmp(argv[i], "--", 2) == 0) return true;
  }
  return false;
}

// Parse errors come first: "--help --bogus" returns 2. After that, help wins over version, and
// both win over running: "--version --help" prints the usage.
int RunHeadless(int argc, char** argv) {
  TOptions options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) return UsageError(error);
  if (options.Help) {
    std::cout << kUsage;
    return kExitOk;
  }
  if (options.Version) {
    std::cout << "scrivet " << SCRIVET_VERSION << "\n";
    return kExitOk;
  }
  if (!options.HaveScript) return UsageError("no script given: use --run FILE");
  return RunScript(options);
}

}  // namespace scrivet
