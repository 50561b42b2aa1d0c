/*
 * Carries out the windowless command line. RunHeadless parses the options and answers --help and
 * --version, and RunScript does the run itself. RunScript checks and loads the script, opens the
 * trace target, and runs the same start-up modules the window runs. It then wires message boxes to
 * standard output and progress to standard error into one engine context, and runs the script's
 * lines. Command-line and file problems end with status 2, and an exception from the run ends with
 * status 1.
 */
#include "scrivet/headless/headless_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "scrivet/engine/application_startup.h"
#include "scrivet/engine/engine_context.h"
#include "scrivet/engine/execute_command_list.h"
#include "scrivet/engine/script_file.h"
#include "scrivet/engine/shell_folders.h"
#include "scrivet/headless/command_line.h"
#include "scrivet/headless/progress_aware_message_box.h"
#include "scrivet/platform/headless_message_box.h"
#include "scrivet/platform/message_pump.h"
#include "scrivet/platform/terminal_progress_indicator.h"
#include "scrivet/trace/data_module_debug.h"
#include "scrivet/trace/stream_trace_view.h"

#ifndef SCRIVET_VERSION
// Used when the build does not define the version.
#define SCRIVET_VERSION "0.0.0"
#endif

namespace scrivet {

namespace {

// Status 2 comes from ReportUsageError and ReportArgumentError.
const int kExitOk = 0;
const int kExitRunError = 1;

int RunScript(const std::vector<std::string>& arguments, const THeadlessOptions& options) {
  struct stat status {};
  // stat is called before loading so the message can carry the system's error text.
  if (stat(options.ScriptFile.c_str(), &status) != 0) {
    return ReportUsageError("cannot read script file '" + options.ScriptFile + "': " + std::strerror(errno));
  }
  // stat succeeds on a folder, so a folder is refused separately here.
  if (S_ISDIR(status.st_mode)) {
    return ReportUsageError("cannot read script file '" + options.ScriptFile + "': Is a directory");
  }
  TScriptFile script;
  try {
    // A script that cannot be loaded counts as a command-line problem (status 2), not as a run
    // error.
    script = LoadScriptFile(options.ScriptFile);
  } catch (const std::exception& error) {
    return ReportUsageError(std::string("cannot read script file: ") + error.what());
  }

  std::ofstream traceFile;
  std::unique_ptr<TStreamTraceView> traceView;
  // A trace file named "-" means standard error.
  const bool traceToStandardError = options.HaveTrace && options.TraceFile == "-";
  if (options.HaveTrace) {
    if (traceToStandardError) {
      traceView = std::make_unique<TStreamTraceView>(std::cerr);
    } else {
      // An existing trace file is truncated, and binary mode writes the lines exactly as given.
      traceFile.open(options.TraceFile, std::ios::out | std::ios::trunc | std::ios::binary);
      if (!traceFile) {
        return ReportUsageError("cannot write trace file '" + options.TraceFile + "': " + std::strerror(errno));
      }
      traceView = std::make_unique<TStreamTraceView>(traceFile);
    }
  }

  // Start-up as the window program does it: the trace module, then the start-up module (folders,
  // version values, date pattern), so that the trace has the same first lines and the configuration
  // folder exists.
  TDataModule_Debug& debug = DataModule_Debug();
  if (traceView) {
    debug.cscDebugBox1().SetView(traceView.get());
    debug.cscDebugBox1().SetVisible(true);
  }
  TXdgSpecialFolders folders;
  TDataModule_ApplicationStartup startup(arguments, folders);
  startup.DataModuleCreate();

  // The progress line shares standard error with a trace written there; keep them apart.
  TTerminalProgressIndicator progress(traceToStandardError ? nullptr : stderr);
  THeadlessMessageBox printed(std::cout);
  // Each box first clears the progress line, so boxes on standard output never mix with it.
  TProgressAwareMessageBox boxes(printed, progress);
  TNullMessagePump pump;
  TEngineContext context{boxes, progress, pump};

  int exitCode = kExitOk;
  try {
    // The warning about a NUL byte goes through the same boxes before the first line runs.
    if (script.CutAtNul) boxes.Show(TMessageKind::Warning, NulInScriptFileWarning(options.ScriptFile));
    TExecuteCommandList runner(script.Lines, context);
    runner.ExecuteProcessBuffer();
  } catch (const std::bad_alloc&) {
    progress.Clear();
    std::cout.flush();
    std::cerr << FormatHeadlessBox(TMessageKind::Error, "Not enough memory to finish the run.") << std::flush;
    exitCode = kExitRunError;
  } catch (const std::exception& error) {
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
  // The trace module is reached through a reference that outlives this function, while traceView
  // and traceFile are destroyed on return. The view is therefore detached before they go.
  progress.Clear();
  debug.cscDebugBox1().SetVisible(false);
  debug.cscDebugBox1().SetView(nullptr);
  std::cout.flush();
  // A failed write to standard output turns a successful run into status 1, but it never replaces
  // a status that is already an error.
  if (!std::cout) {
    std::cerr << "scrivet: cannot write to standard output\n";
    if (exitCode == kExitOk) exitCode = kExitRunError;
  }
  return exitCode;
}

}  // namespace

// Errors come first, then --help, then --version, then the run. For example, "--version --help"
// prints the help, and "--help --run x" never looks at x.
int RunHeadless(const std::vector<std::string>& arguments) {
  THeadlessOptions options;
  std::string error;
  if (!ParseHeadlessOptions(arguments, options, error)) return ReportArgumentError(error);
  if (options.Help) {
    std::cout << kHeadlessUsage;
    return kExitOk;
  }
  if (options.Version) {
    std::cout << "scrivet " << SCRIVET_VERSION << "\n";
    return kExitOk;
  }
  // Without --run and without --help or --version there is nothing to do, which gives status 2.
  if (!options.HaveScript) return ReportUsageError("no script given: use --run FILE");
  return RunScript(arguments, options);
}

}  // namespace scrivet
