#pragma once

// The readable script: one command per line, "Name | parameter 1 | parameter 2 ...". The format is
// described in docs/setup-authoring.md.

#include <string>
#include <vector>

namespace setup::authoring {

struct TSourceCommand {
  std::string FName;                    // as written, case-sensitive
  std::vector<std::string> FParameters; // parameter 1 first
  bool FDisabled = false;               // written with a leading "//"
  bool FMediaGiven = false;             // [media=...] was written
  std::string FMediaFolder;
  std::string FHeader;                  // [header=...]; empty: chosen by the build
  int FLine = 0;                        // zero-based line in the source file
};

// Parses the script text. "fileName" is used in messages. Throws EAuthoringError
// "<fileName>:<line>: <problem>".
std::vector<TSourceCommand> ParseScriptSource(const std::string& text, const std::string& fileName);

}  // namespace setup::authoring
