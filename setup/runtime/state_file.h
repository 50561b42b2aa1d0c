// The product state file "<engine cache><database base name>.dat": the component lists, the
// folder variables and the persistent variables of an installed product, and its two write modes.
//
// Layout (8-bit text, CR LF after every line): component names, "$"; their states, "$"; the
// deleted, hidden and fixed lists, each followed by "$"; the component table (name, size pairs),
// "$"; TARGETDIR; ALLUSERS; STARTMENU; the recorded data folder (or an empty line); name and value
// lines of every persistent variable (line breaks as "$NEWLINE$"); "DRAV64WOW" and the platform
// setting; "OVERRIDECACHE" and its value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "setup/platform/status.h"

namespace setup {

class IEnvironment;
class TVariableManager;

using TStringList = std::vector<std::string>;

// Name of the component every run has and no dialog shows.
inline constexpr const char* kPredefinedComponent = "DRAV-PREDEF-COMPONENT";
// Reason of the variables a state file defines.
inline constexpr const char* kReasonLoadComponents = "LoadComponents";

// The component lists of the run, as the component commands keep them. Names, States and
// Descriptions are parallel.
struct TComponentLists {
  TStringList Names;
  TStringList States;        // "TRUE" selected, "FALSE" not
  TStringList Descriptions;
  TStringList Deleted;
  TStringList Hidden;
  TStringList Fixed;
  TStringList Table;         // pairs: component name, size in bytes (decimal)

  // The predefined component alone, selected; the lists of deleted, hidden and fixed names and
  // the descriptions emptied. The table is kept.
  void ResetToPredefined();
  // Size of the component in the table (name compared ignoring case); 0 when absent or not a number.
  std::int64_t Size(const std::string& name) const;
  // Sum of the sizes of the selected components that are not deleted.
  std::int64_t SelectedSize() const;
};

// What a state file is read into and written from. Every reference must outlive the call.
struct TStateFileTarget {
  TVariableManager& Variables;
  TComponentLists& Components;
  TStringList& PersistentNames;    // names of the variables saved with the state
  std::string& PlatformSetting;    // saved as DRAV64WOW
  std::string& RecordedDataFolder; // line 10 of the last file loaded without merging
  std::string DataFolder;          // written as line 10 unless omitted
};

// Reads the state file at `path`; nothing happens when it does not exist. `merge`: only the saved
// selection of components that exist now is taken, the deleted, hidden and fixed lists are
// replaced and the table and the recorded data folder are kept. `oldData`: the table is kept.
// TARGETDIR, ALLUSERS, STARTMENU and the saved variables are defined with the reason
// "LoadComponents" (so a silent run's command-line values still win); every saved variable but
// OVERRIDECACHE becomes persistent. Values are defined as stored ("$NEWLINE$" tokens stay).
void LoadStateFile(IEnvironment& environment, const std::string& path, bool merge, bool oldData,
                   TStateFileTarget& target);

// Writes the state file. `full`: every item from the current state, line 10 empty when
// `omitDataFolder`. Not `full`: an existing file keeps its component sections and its four folder
// lines byte for byte, and gets the current persistent variables, platform setting and
// OVERRIDECACHE; the new text is written to "<path>.dat" and renamed over the file, so a failure
// leaves the old file whole. Without an existing file an update does nothing. A full write goes
// the same way, so a failed write (a full disk) never leaves a cut-off state file; the status
// tells why it failed.
TStatus SaveStateFile(IEnvironment& environment, const std::string& path, bool omitDataFolder, bool full,
                      TStateFileTarget& target);

// A text file's lines (CR LF, LF or CR breaks; a final break ends the last line); empty when the
// file cannot be read. Used for the companion files.
TStringList ReadLines(IEnvironment& environment, const std::string& path);
// Writes the lines, each followed by CR LF, replacing the file; on failure no file is left.
TStatus WriteLines(IEnvironment& environment, const std::string& path, const TStringList& lines);

}  // namespace setup
