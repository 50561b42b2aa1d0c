// The variables that exist before the first script command runs, defined in the interpreter's
// start-up in three steps: the thread (progress channel) variables, the Pre-Initialization
// variables, then - after the engine cache step - the Initialization variables. Finally the
// command-line variables are injected.
#pragma once

#include <string>

namespace setup {

class TVariableManager;
class TSystemFacts;
struct TSetupState;

// What the compiled-script payload tells about the product.
struct TProductFacts {
  std::string Title;
  std::string Version;
  std::string Company;
};

// DRAV_thProgress "0", DRAV_thMax "100", DRAV_thMin "0", DRAV_thProgressText empty,
// DRAV_thFinished, DRAV_thCancelled, DRAV_IsCancelled "FALSE", DRAV_LastDelegateTick and
// DRAV_LastActiveTick the tick count; all with SetValue.
void DefineThreadVariables(TVariableManager& store, const TSystemFacts& facts);

// Reason "Pre-Initialization": TARGETDIR (empty), STARTMENU, ALLUSERS, DRAV_TIMEOUT,
// DRAV_COMPRESS_INSTALLER_CACHE, DRAV_DISABLE_ROLLBACK, DRAV_DISABLE_VISTA_RESTART_MANAGER,
// IISHOST and OVERRIDECACHE (only when missing) - the values the engine cache step reads or
// replaces.
void DefinePreInitializationVariables(TVariableManager& store, const TProductFacts& product,
                                      const TSystemFacts& facts);

// Reason "Initialization": DRAVLOGO, SELECTED, ... MSIFILE, the rest of the predefined variables.
// Folder values end with "/".
void DefineInitializationVariables(TVariableManager& store, const TProductFacts& product,
                                   const TSetupState& state, const TSystemFacts& facts,
                                   const std::string& databasePath);

// For each command-line pair: the name upper-cased, SetVariable when it exists, else
// DefineVariable, reason "Inject Override Command Line".
void InjectCommandLineVariables(TVariableManager& store, const TSetupState& state);

}  // namespace setup
