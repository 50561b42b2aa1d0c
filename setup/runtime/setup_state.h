// The state of one setup run, filled by the bootstrap from the executable's location and
// the command line, completed by the engine cache step, and read by the rest of the engine.
//
// Threads: the bootstrap writes the text fields before any worker starts; afterwards they are only
// read. `Silent` and `ExitCode` may change while workers run (the interpreter sets the silent flag
// again from SILENT), so they are atomic.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace setup {

struct TSetupState {
  std::string ExecutablePath;     // full path of the running engine
  std::string EngineFolder;       // folder of ExecutablePath, with a trailing "/"
  std::string BaseName;           // file name of the executable without its extension
  std::string TempFolder;         // system temporary folder, with a trailing "/"
  std::string SupportFolder;      // "<TempFolder>wdm<n>/", empty until the bootstrap made it
  std::string ResourceArchive;    // "<EngineFolder><BaseName>.res"
  std::string DataFolder;         // "<EngineFolder>data/", or the cache's data folder
  std::string LogFileName;        // value of "/l=" or "-l=", empty when absent
  std::string PackagePath;        // value of "/m="
  std::string PolicyPath;         // value of "/g="
  std::string DataPathOverride;   // value of "/p=" or "-p="
  std::string CommandLineRest;    // the raw command line without the program name
  // Alternating entries: name (upper-cased), value, name, value, ... from NAME=value arguments.
  std::vector<std::string> CommandLineVariables;
  std::string ProductCode;
  std::string RevisionCode;
  bool Update = false;            // switch "update" or "updatesetup" was given
  std::atomic<bool> Silent{false};  // switch "s" or "qn"; later TextToBool(SILENT)
  std::atomic<int> ExitCode{0};   // the code the process ends with
};

}  // namespace setup
