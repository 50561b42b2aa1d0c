/*
 * Decides from the argument list whether the process runs a script without a window, opens the
 * window, or rejects the command line, and reads the options of the windowless run.
 * ClassifyInvocation is called first on the whole list; only when it answers Headless is
 * ParseHeadlessOptions meant to fill a THeadlessOptions. The two Report functions print a message
 * to standard error and return exit status 2. WindowPlatformAvailable looks at the environment and
 * the arguments, without reading any other state.
 */
#include "scrivet/headless/command_line.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace scrivet {
namespace {

// Qt's own options that take a value, and those that stand alone (Qt removes them before the window
// program reads its arguments).
const char* const kQtOptionsWithValue[] = {"-platform", "-platformpluginpath", "-platformtheme", "-plugin",
                                           "-style", "-stylesheet", "-session", "-display", "-geometry",
                                           "-qwindowgeometry", "-qwindowicon", "-qwindowtitle", "-title",
                                           "-name", "-qmljsdebugger", "-font", "-fn", "-bg", "-background",
                                           "-fg", "-foreground", "-btn", "-button", "-visual", "-ncols",
                                           "-cmap", "-inputstyle", "-im"};
const char* const kQtOptionsAlone[] = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync", "-testability"};

// Turns a two-dash argument into its one-dash form before comparing, so "--style" matches
// "-style". A one-dash argument is compared as it is.
bool OneOf(const std::string& argument, const char* const* begin, const char* const* end) {
  // Qt accepts its options with one or two dashes.
  std::string plain = argument.compare(0, 2, "--") == 0 ? argument.substr(1) : argument;
  return std::any_of(begin, end, [&](const char* option) { return plain == option; });
}

// Each character is cast to unsigned char before tolower, because passing a negative char value to
// tolower is undefined behaviour.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Only a regular file counts, so a folder or a missing path is not accepted as a window argument.
bool IsExistingFile(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Reads "--name VALUE" or "--name=VALUE" at arguments[i]; advances i past what it used.
bool TakeValue(const std::vector<std::string>& arguments, size_t& i, const std::string& name, std::string& value,
               std::string& error) {
  // The "=" form is checked first. For example, "--run=a.txt" gives "a.txt" and leaves i alone,
  // while "--run a.txt" gives "a.txt" and moves i to it. The next argument is taken whatever it
  // looks like, so "--run --trace" takes "--trace" as the file name.
  const std::string& argument = arguments[i];
  if (argument.size() > name.size() && argument.compare(0, name.size() + 1, name + "=") == 0) {
    value = argument.substr(name.size() + 1);
  } else if (i + 1 < arguments.size()) {
    value = arguments[++i];
  } else {
    // When the option is the last argument there is no value, and the empty check below reports
    // it.
    value.clear();
  }
  // "--run=" also ends here with an empty value. The same message is used for --trace, where the
  // value may be "-".
  if (value.empty()) {
    error = "option " + name + " needs a file name";
    return false;
  }
  return true;
}

// Matches only the exact name or the name followed by "=", so "--running" is not "--run".
bool OptionIs(const std::string& argument, const std::string& name) {
  return argument == name || argument.compare(0, name.size() + 1, name + "=") == 0;
}

}  // namespace

const char kHeadlessUsage[] =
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

// Returns the exit status for a command line that was parsed but cannot be carried out.
int ReportUsageError(const std::string& message) {
  std::cerr << "scrivet: " << message << " (see 'scrivet --help')\n";
  return 2;
}

// Used when parsing fails; it adds the short usage line to the message.
int ReportArgumentError(const std::string& message) {
  std::cerr << "scrivet: " << message << "\n"
            << "Usage: scrivet --run FILE [--trace FILE] | scrivet [/DEBUG] [/script FILE] (see 'scrivet --help')\n";
  return 2;
}

TInvocation ClassifyInvocation(const std::vector<std::string>& arguments, std::string& error) {
  // The first pass looks at every argument, including values that follow "/script" or a Qt option.
  // One non-Qt "--" argument anywhere makes the run headless, so no window argument is checked at
  // all.
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i].compare(0, 2, "--") == 0 &&
        !OneOf(arguments[i], std::begin(kQtOptionsWithValue), std::end(kQtOptionsWithValue)) &&
        !OneOf(arguments[i], std::begin(kQtOptionsAlone), std::end(kQtOptionsAlone))) {
      return TInvocation::Headless;
    }
  }
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // "/DEBUG" is accepted only as the first argument, in any letter case.
    if (i == 1 && Lower(argument) == "/debug") continue;
    if (Lower(argument) == "/script") {
      // The file after "/script" is skipped without being checked. A "/script" given as the last
      // argument is accepted with no file.
      if (i + 1 < arguments.size()) ++i;
      continue;
    }
    if (OneOf(argument, std::begin(kQtOptionsWithValue), std::end(kQtOptionsWithValue))) {
      // This skips the option's value. When the option is last, i moves past the end and the loop
      // simply stops.
      ++i;
      continue;
    }
    if (OneOf(argument, std::begin(kQtOptionsAlone), std::end(kQtOptionsAlone))) continue;
    // This check runs after every option check, so any other name is accepted only if it is an
    // existing regular file.
    if (IsExistingFile(argument)) continue;
    error = "unexpected argument '" + argument + "'";
    // A leading '-' changes the wording. For example, "-run" gives "unknown option '-run'", a
    // missing "notes.txt" gives "unexpected argument", and a lone "-" also gives "unexpected
    // argument".
    if (argument.size() > 1 && argument[0] == '-') error = "unknown option '" + argument + "'";
    return TInvocation::UsageError;
  }
  return TInvocation::Window;
}

bool ParseHeadlessOptions(const std::vector<std::string>& arguments, THeadlessOptions& options, std::string& error) {
  // --help and --version only set flags, and parsing goes on, so a later bad argument still fails
  // the whole line. A repeated --trace keeps the last file, and Qt's one-dash options are rejected
  // here as unknown.
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help") {
      options.Help = true;
    } else if (argument == "--version") {
      options.Version = true;
    } else if (OptionIs(argument, "--run")) {
      if (options.HaveScript) {
        error = "only one --run FILE can be given";
        return false;
      }
      if (!TakeValue(arguments, i, "--run", options.ScriptFile, error)) return false;
      options.HaveScript = true;
    } else if (OptionIs(argument, "--trace")) {
      if (!TakeValue(arguments, i, "--trace", options.TraceFile, error)) return false;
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

bool WindowPlatformAvailable(const std::vector<std::string>& arguments) {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    // A variable counts only when it is set and not empty.
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  // "-platform" counts only when another argument follows it; that value is not checked.
  for (size_t i = 1; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == "-platform" || arguments[i] == "--platform") return true;
  }
  return false;
}

}  // namespace scrivet
