/*
 * Seeds the variable store before the first script command runs, in the order the header gives.
 * Thread variables are written with SetValue. The Pre-Initialization and Initialization variables
 * are written with DefineVariable under their reason texts, and the command-line name/value pairs
 * come last. Folder-valued variables are derived from paths in the setup state by three local
 * helpers, which convert the path with ToFileSystemPath and split it at the last "/". Because the
 * command-line step runs last, its value wins over any predefined variable of the same upper-cased
 * name.
 */
#include "setup/runtime/initial_variables.h"

#include "setup/platform/system_facts.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"

namespace setup {
namespace {

// The folder of a path with its trailing "/"; empty for an empty path.
std::string FolderOf(const std::string& path) {
  // Converting first lets a backslash path split at "/": the test's policy path
  // "\\server\policies\p.dat" comes out as the folder "//server/policies/".
  std::string converted = ToFileSystemPath(path);
  std::size_t slash = converted.rfind('/');
  // "/home/u/Downloads/package.run" gives "/home/u/Downloads/". A path with no "/", the empty path
  // among them, gives an empty string rather than "/".
  return slash == std::string::npos ? std::string() : converted.substr(0, slash + 1);
}

// "/home/u/Downloads/package.run" gives "package.run". A path without "/" is returned whole after
// conversion, so an empty path gives "".
std::string FileNameOf(const std::string& path) {
  std::string converted = ToFileSystemPath(path);
  std::size_t slash = converted.rfind('/');
  return slash == std::string::npos ? converted : converted.substr(slash + 1);
}

std::string WithTrailingSlash(const std::string& folder) {
  // An empty folder stays empty instead of becoming "/", and one already ending in "/" is returned
  // as it is. So "/media/cd/" and "/media/cd" both give "/media/cd/".
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + '/';
}

}  // namespace

void DefineThreadVariables(TVariableManager& store, const TSystemFacts& facts) {
  // The tick count is read once, so both tick variables start with the same value.
  const std::string tick = std::to_string(facts.TickCount());
  // These are written with SetValue, not with DefineVariable and a reason as in the later steps.
  store.SetValue("DRAV_thProgress", "0");
  store.SetValue("DRAV_thMax", "100");
  store.SetValue("DRAV_thMin", "0");
  store.SetValue("DRAV_thProgressText", "");
  store.SetValue("DRAV_thFinished", "FALSE");
  store.SetValue("DRAV_thCancelled", "FALSE");
  store.SetValue("DRAV_IsCancelled", "FALSE");
  store.SetValue("DRAV_LastDelegateTick", tick);
  store.SetValue("DRAV_LastActiveTick", tick);
}

void DefinePreInitializationVariables(TVariableManager& store, const TProductFacts& product,
                                      const TSystemFacts& facts) {
  const std::string reason = kReasonPreInitialization;
  store.DefineVariable("TARGETDIR", "", reason);
  store.DefineVariable("STARTMENU", product.Title, reason);
  // The administrator check becomes the text value of ALLUSERS; the test expects "TRUE" for an
  // administrator.
  store.DefineVariable("ALLUSERS", BoolToText(facts.IsAdministrator()), reason);
  store.DefineVariable("DRAV_TIMEOUT", "10", reason);
  store.DefineVariable("DRAV_COMPRESS_INSTALLER_CACHE", "TRUE", reason);
  store.DefineVariable("DRAV_DISABLE_ROLLBACK", "FALSE", reason);
  store.DefineVariable("DRAV_DISABLE_VISTA_RESTART_MANAGER", "FALSE", reason);
  store.DefineVariable("IISHOST", "localhost", reason);
  // An OVERRIDECACHE that exists already, for example one set before this step, keeps its value;
  // only a missing one is defined, and it is defined empty.
  if (!store.Exists("OVERRIDECACHE")) store.DefineVariable("OVERRIDECACHE", "", reason);
}

void DefineInitializationVariables(TVariableManager& store, const TProductFacts& product,
                                   const TSetupState& state, const TSystemFacts& facts,
                                   const std::string& databasePath) {
  const std::string reason = kReasonInitialization;
  // Every variable of this step carries the same reason text.
  auto define = [&](const char* name, const std::string& value) {
    store.DefineVariable(name, value, reason);
  };
  define("DRAVLOGO", "");
  define("SELECTED", "0");
  define("WINDOWHANDLE", "0");
  define("EXEFILE", state.ExecutablePath);
  define("EXEDIR", FolderOf(state.ExecutablePath));
  define("PROGRESSTEXT", "");
  define("PROGRESSMODE", "");
  define("ABORT", "FALSE");
  define("PROGRESS", "0");
  define("LASTERROR", "");
  define("LICENSE", "FALSE");
  define("USERNAME", facts.RegisteredOwner());
  define("USERCOMPANY", facts.RegisteredOrganization());
  define("COPYWEBLOCK", "");
  define("REBOOTCOMPUTER", "FALSE");
  define("RUNAPP", "TRUE");
  define("WIZARD", "NEXT");
  define("VERSION", product.Version);
  // Silent is read with load(), so the state's flag is atomic; it is copied as text at this moment
  // only.
  define("SILENT", BoolToText(state.Silent.load()));
  define("LOGGED", state.LogFileName);
  define("CMDLINE", state.CommandLineRest);
  define("REBOOTNOW", "OK");
  define("SFXPATH", FolderOf(state.PackagePath));
  define("SFXFILE", FileNameOf(state.PackagePath));
  define("GPOPATH", FolderOf(state.PolicyPath));
  define("COMPLETE", "TRUE");
  // NEWLINE holds a carriage return followed by a line feed.
  define("NEWLINE", "\r\n");
  define("MINIMUM", "FALSE");
  define("PERSONALIZED", "FALSE");
  define("MODIFY", "TRUE");
  define("REPAIR", "FALSE");
  define("REMOVE", "FALSE");
  // ROOTDIR is forced to end in "/". EXEDIR, SFXPATH and GPOPATH get theirs from FolderOf, while
  // TEMPDIR and SUPPORTDIR are taken exactly as stored in the state.
  define("ROOTDIR", WithTrailingSlash(state.EngineFolder));
  define("TITLE", product.Title);
  define("COMPANY", product.Company);
  define("ADVERTISE", "FALSE");
  define("DATE", facts.ShortDate());
  define("TIME", facts.LongTime());
  define("TEMPDIR", state.TempFolder);
  define("ABORTONERROR", "TRUE");
  define("ABORTEDONERROR", "FALSE");
  define("SAVEDATA", "FALSE");
  define("SUPPORTDIR", state.SupportFolder);
  // The database path is taken as passed and may be empty.
  define("MSIFILE", databasePath);
}

void InjectCommandLineVariables(TVariableManager& store, const TSetupState& state) {
  const auto& vars = state.CommandLineVariables;
  // Names and values alternate. With an odd count, the last name has no value and is skipped, and
  // an empty list runs no turn.
  for (std::size_t i = 0; i + 1 < vars.size(); i += 2) {
    std::string name = vars[i];
    // Only ASCII a to z are upper-cased, so "title=x" on the command line addresses TITLE.
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // An existing name goes through SetVariable and a new one through DefineVariable, both with
    // the inject reason. So TITLE=Custom replaces the value the Initialization step gave.
    if (store.Exists(name))
      store.SetVariable(name, vars[i + 1], kReasonInjectOverride);
    else
      store.DefineVariable(name, vars[i + 1], kReasonInjectOverride);
  }
}

}  // namespace setup
