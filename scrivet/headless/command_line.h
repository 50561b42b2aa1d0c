#pragma once
// Scrivet's command line: which program an invocation asks for, and the options of the headless one.
//
//   scrivet --run FILE [--trace FILE]    headless run, no window (also --help, --version)
//   scrivet [/DEBUG] [/script FILE]      the window
//
// Any argument starting with "--" selects the headless command line. The window takes "/DEBUG",
// "/script" with its file, Qt's own options and names of existing files; anything else (such as a
// mistyped "-run") is a usage error, so that a typo never opens a window that was not asked for.
#include <string>
#include <vector>

namespace scrivet {

enum class TInvocation { Headless, Window, UsageError };

// Decides what `arguments` (argument 0 is the program) ask for. For a usage error `error` says why.
TInvocation ClassifyInvocation(const std::vector<std::string>& arguments, std::string& error);

struct THeadlessOptions {
  bool Help = false;
  bool Version = false;
  bool HaveScript = false;
  std::string ScriptFile;
  bool HaveTrace = false;
  std::string TraceFile;
};

// Reads the headless options; false with `error` set when they are wrong.
bool ParseHeadlessOptions(const std::vector<std::string>& arguments, THeadlessOptions& options, std::string& error);

// The text of --help.
extern const char kHeadlessUsage[];

// Prints "scrivet: <message> (see 'scrivet --help')" to standard error; returns 2.
int ReportUsageError(const std::string& message);
// Prints "scrivet: <message>" and the usage line to standard error; returns 2.
int ReportArgumentError(const std::string& message);

// True when a window can be shown: a display is named (DISPLAY, WAYLAND_DISPLAY) or Qt is told which
// platform to use (QT_QPA_PLATFORM, "-platform").
bool WindowPlatformAvailable(const std::vector<std::string>& arguments);

}  // namespace scrivet
