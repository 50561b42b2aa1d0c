// The engine's command line: switches, prefix options and NAME=value arguments.
//
//   s, qn                 switch: silent run (no splash, no preparing window, no bootstrap boxes)
//   update, updatesetup   switch: no splash and no preparing window
//   /l= or -l=            setup log file
//   /m=                   path of the outer package that started the engine
//   /g=                   policy path
//   /p= or -p=            data path override
//   /answers= or -answers=  answer file: every box is printed and answered from it (headless)
//   NAME=value            command-line variable (any argument starting with neither "/" nor "-")
//
// A switch argument starts with "/" or "-" and the rest equals the switch name in any letter
// case. A prefix option is found by searching every argument, lower-cased, for its text; the
// first argument that holds it wins and its value is that argument without its first three
// characters, in the letter case it was given (file names on Linux are case-sensitive).
#pragma once

#include <string>
#include <vector>

namespace setup {

struct TSetupState;

struct TCommandLine {
  bool Silent = false;
  bool Update = false;
  std::string LogFile;
  std::string PackagePath;
  std::string PolicyPath;
  std::string DataPathOverride;
  bool Headless = false;  // "/answers=" was given
  std::string AnswerFile;
  // The raw command line without the program name.
  std::string Rest;
  // Alternating entries: name (upper-cased), value, ...
  std::vector<std::string> Variables;
};

// Parses the arguments (without the program name) of a process whose raw command line is
// `rawCommandLine` (program name included).
TCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& rawCommandLine);

// The raw command line after the program name: when it starts with a double quote, everything
// after the character that follows the closing quote; otherwise everything after the first blank
// (empty without a blank).
std::string CommandLineRest(const std::string& rawCommandLine);

// The raw command line of a Linux process: its arguments joined by blanks, each one that is empty
// or holds a blank, tab or double quote written between double quotes (inner quotes as \").
std::string JoinCommandLine(const std::vector<std::string>& argv);

// Copies the parsed values into the process state (log file, paths, flags, rest, variables).
void ApplyCommandLine(const TCommandLine& commandLine, TSetupState& state);

}  // namespace setup
