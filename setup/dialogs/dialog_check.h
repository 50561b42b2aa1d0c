#pragma once

// The checks the authoring command runs on every dialog a script displays: the same parse as the
// engine's preload (so a dialog that would fail there fails the build), plus warnings about what
// parses but will not work as the author meant.

#include <string>
#include <vector>

namespace setup {

class IDialogFiles;

struct TDialogIssue {
  bool Error = false;
  std::string File;  // the dialog or rule file; empty for a file that is missing
  int Line = 0;      // 1-based; 0 when the issue concerns the whole file
  std::string Message;
  // "Welcome.dfm:12: message", "Welcome.dfm: message" or the message alone.
  std::string Text() const;
};

// Checks "<name>.dfm" and "<name>.dfm.wdmf" in `supportFolder` (which ends with "/"). Errors: a
// missing file, a description the engine refuses (binary, inherited, unknown class, repeated
// name, bad syntax), a rule that does not parse or names no control. Warnings: a file found only
// in another letter case, a rule property the control does not have, " <> " in an assigned value,
// a hint that is not a variable name, a tag with no role for its class, tree nodes that cannot be
// read.
std::vector<TDialogIssue> CheckDialog(const IDialogFiles& files, const std::string& supportFolder,
                                      const std::string& name, const std::string& codePage);

}  // namespace setup
