/*
 * Turns process arguments into a TCommandLine and copies it into TSetupState. ParseCommandLine
 * first makes one pass over the arguments for switches, the answer file and NAME=value pairs, then
 * searches them again for each prefix option. CommandLineRest cuts the program name off a raw
 * line, which callers may build with JoinCommandLine. ApplyCommandLine overwrites the state's
 * fields and so must run after parsing.
 */
#include "setup/runtime/command_line.h"

#include "setup/runtime/setup_state.h"

namespace setup {

namespace {

// Only ASCII letters change case; other bytes, such as UTF-8 sequences, pass through unchanged.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool StartsWithSwitchCharacter(const std::string& arg) {
  return !arg.empty() && (arg[0] == '/' || arg[0] == '-');
}

bool IsSwitch(const std::string& arg, const char* name) {
  // Everything after the switch character must equal the name, so "/s=1" and "--s" are not
  // switches.
  return StartsWithSwitchCharacter(arg) && Lower(arg.substr(1)) == name;
}

bool IsAnswerOption(const std::string& arg) {
  std::string lower = Lower(arg);
  // rfind from position 0 tests for a prefix, so unlike the other prefix options the answer option
  // must start the argument.
  return lower.rfind("/answers=", 0) == 0 || lower.rfind("-answers=", 0) == 0;
}

// The value of the first argument whose lower-cased form holds one of `texts`; empty when none.
std::string PrefixOption(const std::vector<std::string>& args, std::initializer_list<const char*> texts) {
  for (const std::string& arg : args) {
    // Answer-file arguments are skipped, so an argument such as "/answers=/l=x" never supplies the
    // log file.
    if (IsAnswerOption(arg)) continue;
    std::string lower = Lower(arg);
    for (const char* text : texts) {
      // The value always drops the first three characters, wherever the text stood: "xx/l=abc"
      // yields "l=abc", and an argument of three characters or fewer yields an empty value.
      if (lower.find(text) != std::string::npos) return arg.size() > 3 ? arg.substr(3) : std::string();
    }
  }
  return "";
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& rawCommandLine) {
  TCommandLine result;
  for (const std::string& arg : args) {
    if (IsSwitch(arg, "s") || IsSwitch(arg, "qn")) result.Silent = true;
    if (IsSwitch(arg, "update") || IsSwitch(arg, "updatesetup")) result.Update = true;
    // Only the first answer option counts; 9 is the length of both "/answers=" and "-answers=".
    if (IsAnswerOption(arg) && !result.Headless) {
      result.Headless = true;
      result.AnswerFile = arg.substr(9);
    }
    // Arguments starting with a switch character never add variables. The split is at the first
    // "=", so "a=b=c" gives "A" and "b=c"; an argument without "=" adds nothing.
    if (!StartsWithSwitchCharacter(arg)) {
      size_t equals = arg.find('=');
      if (equals != std::string::npos) {
        result.Variables.push_back(Upper(arg.substr(0, equals)));
        result.Variables.push_back(arg.substr(equals + 1));
      }
    }
  }
  result.LogFile = PrefixOption(args, {"/l=", "-l="});
  result.PackagePath = PrefixOption(args, {"/m="});
  result.PolicyPath = PrefixOption(args, {"/g="});
  result.DataPathOverride = PrefixOption(args, {"/p=", "-p="});
  result.Rest = CommandLineRest(rawCommandLine);
  return result;
}

std::string CommandLineRest(const std::string& rawCommandLine) {
  if (!rawCommandLine.empty() && rawCommandLine[0] == '"') {
    size_t closing = rawCommandLine.find('"', 1);
    // Adding 2 skips the closing quote and the one character after it; a quoted program name that
    // ends the line gives an empty rest.
    if (closing == std::string::npos || closing + 2 > rawCommandLine.size()) return "";
    return rawCommandLine.substr(closing + 2);
  }
  size_t blank = rawCommandLine.find(' ');
  if (blank == std::string::npos) return "";
  return rawCommandLine.substr(blank + 1);
}

std::string JoinCommandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (i > 0) line += ' ';
    // Empty arguments are quoted as well, so they survive as "" in the joined line.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
      line += arg;
      continue;
    }
    line += '"';
    for (char c : arg) {
      // Only inner double quotes get a backslash; backslashes already in the argument are written
      // as they stand.
      if (c == '"') line += '\\';
      line += c;
    }
    line += '"';
  }
  return line;
}

void ApplyCommandLine(const TCommandLine& commandLine, TSetupState& state) {
  state.Silent = commandLine.Silent;
  state.Update = commandLine.Update;
  state.LogFileName = commandLine.LogFile;
  state.PackagePath = commandLine.PackagePath;
  state.PolicyPath = commandLine.PolicyPath;
  state.DataPathOverride = commandLine.DataPathOverride;
  state.CommandLineRest = commandLine.Rest;
  state.CommandLineVariables = commandLine.Variables;
}

}  // namespace setup
