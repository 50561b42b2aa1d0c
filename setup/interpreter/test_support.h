#pragma once

// Fixtures of the interpreter tests: scripts built in memory, and runs of them on the run context
// of a test: the test environment (a temporary folder with its own registry store, fake system
// facts and restart) behind the fault-injecting wrapper, a fresh state, variable store and setup
// log, the headless user interface and dialog runtime, a recording host window, a counting
// message pump and a fake engine cache.

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "setup/installer/fake_installer_service.h"
#include "setup/interpreter/dialog_runtime.h"
#include "setup/interpreter/interpreter_context.h"
#include "setup/interpreter/script_interpreter.h"
#include "setup/platform/headless_user_interface.h"
#include "setup/runtime/engine_cache.h"
#include "setup/runtime/setup_log.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"
#include "setup/testing/fake_platform.h"
#include "setup/testing/test_environment.h"

namespace setup::testing {

// The interpreter's view of the dialogs without any dialog files: a dialog is announced on the
// headless user interface by name ("[Dialog] Welcome") and answered from its answers ("NEXT",
// "BACK", "CANCEL" or any control name; NEXT when they are used up). Modeless dialogs get a window
// number; progress is written when its text or percentage changes.
class TAnsweringDialogRuntime : public IDialogRuntime {
public:
  // All three must outlive the object.
  TAnsweringDialogRuntime(THeadlessUserInterface& userInterface, TVariableManager& variables,
                         const TSetupState& state);

  void PrepareDialogHost(const std::string&, const std::string&) override {}
  std::uintptr_t LoadDialog(const std::string& key, const std::string& formFilePath) override;
  bool HasDialog(const std::string& key) const override;
  void BindDialog(const std::string& key) override;
  void UnbindDialog(const std::string& key) override;
  TDialogDisplay ShowDialog(const std::string& key, bool modal) override;
  void HideCurrentDialog() override;
  void HideWindow(std::uintptr_t window) override;
  void RestoreWindow(std::uintptr_t window) override;
  void SetDrawingFrozen(std::uintptr_t, bool) override {}
  bool UpdateProgressDisplay(const std::string& text, bool publishCancel, std::int64_t minimum,
                             std::int64_t maximum, std::int64_t position) override;
  void ReleaseDialogs() override;
  std::vector<std::string> SecretVariables() const override { return {}; }

private:
  struct TDialog {
    std::string Name;        // form file name without folder and extension
    std::uintptr_t Window;   // a number unique in this runtime
  };
  const TDialog& Find(const std::string& key) const;

  THeadlessUserInterface& FUserInterface;
  TVariableManager& FVariables;
  const TSetupState& FState;
  std::map<std::string, TDialog> FDialogs;
  std::string FCurrentKey;
  std::uintptr_t FNextWindow = 1000;
  std::string FLastProgressLine;
};


// One command of a test script.
struct TCommandSpec {
  std::string Name;
  std::vector<std::string> Parameters;
  bool Disabled = false;
};

// Builds the payload lists of a script: identities "{...-<index>}", line map
// "C:\Proj\Demo.src*<index * 10>" so that command i reports file "Demo", line i * 10 + 1.
TScriptLists BuildScriptLists(const std::vector<TCommandSpec>& commands);

// The engine cache of a product installed nowhere: its variables are fixed, its root is a folder
// of the test's choosing.
class TFakeCache : public IEngineCache {
public:
  TFakeCache(TVariableManager& variables, std::string root) : FVariables(variables), Root(std::move(root)) {}
  void DefineBootstrapVariables(const std::string& databasePath) override;
  void LoadInstalledState(const std::string&) override { LoadedState = true; }
  bool ApplyOverrideCache(const std::string& folder) const override { return folder != FailingOverride; }
  // OVERRIDECACHE when set, else "<Root>all/" or "<Root>user/".
  std::string CacheRoot(bool allUsers) const override;
  TStringList& PersistentNames() override { return PersistentNameList; }
  TStringList& DeferredProperties() override { return DeferredPropertyList; }
  const TCachedProduct& Product() const override { return CachedProduct; }
  std::string CacheSubFolder() const override { return CachedProduct.RevisionCode; }
  std::string Platform() const override { return PlatformSetting; }
  void SetPlatform(const std::string& platform) override { PlatformSetting = platform; }
  TComponentLists& Components() override { return ComponentLists; }
  // State files are written and read for real, with the component lists and persistent names here.
  void LoadStateFile(const std::string& path, bool merge, bool oldData) override;
  TStatus SaveStateFile(const std::string& path, bool omitDataFolder, bool full) override;
  void SetStateSaved() override { StateSaved = true; }
  void SetCacheRemoved() override { CacheRemoved = true; }
  void RenewInstance(const std::string& productCode, const std::string& revisionCode,
                     const std::string& databasePath) override;

  TVariableManager& FVariables;
  std::string Root;
  std::string FailingOverride = "/cannot/";
  std::string Maintenance = "FALSE";
  bool LoadedState = false;
  mutable int CacheRootCalls = 0;
  TStringList PersistentNameList;
  TStringList DeferredPropertyList;
  TCachedProduct CachedProduct;
  std::string PlatformSetting = "Win32";
  TComponentLists ComponentLists;
  std::string RecordedDataFolder;
  std::string DataFolder;
  bool StateSaved = false;
  bool CacheRemoved = false;
  // Environment the state files are read and written through; set by the harness.
  IEnvironment* Environment = nullptr;
};

// Everything one interpreter run needs, with the script's support folder, database and temporary
// folder inside the test environment's folder.
class TInterpreterHarness {
public:
  TInterpreterHarness();

  // Runs the script; the answers feed the headless user interface.
  TRunResult Run(const std::vector<TCommandSpec>& commands,
                 const std::vector<std::string>& answers = {});
  TRunResult RunLists(TScriptLists lists, const std::vector<std::string>& answers = {});
  // Runs the built-in commands one after the other through their handlers, outside the
  // interpreter's loop and without its start-up, then hands the run's state to `inspect`.
  // `headers` are the command headers (header, command index, ...).
  void RunHandlers(const std::vector<TCommandSpec>& commands,
                   const std::function<void(TInterpreterContext&)>& inspect,
                   const std::vector<std::string>& headers = {});

  std::string Var(const std::string& name) const { return Variables.GetValue(name); }
  // What the headless user interface wrote.
  std::string Output() const { return FOutput.str(); }

  TTestEnvironment Environment;
  // The run's environment: Environment, with a full disk when the test asks for one.
  TFaultInjectionEnvironment Faults{Environment};
  TTempFolder& Temp = Environment.Temp;
  TSetupState State;
  TVariableManager Variables{true, &State};
  // Written whatever the run's disk does.
  TSetupLog Log{Environment};
  TRecordingHostWindow Host;
  TCountingPump Pump;
  TFakeCache Cache{Variables, ""};
  // The run's installer service: the fake unless a test hands in another.
  installer::TFakeInstallerService FakeInstaller;
  installer::IInstallerService* Installer = &FakeInstaller;
  std::string DatabasePath;
  std::function<bool(int counter)> Continue;
  TPluginRunner RunPlugin;
  // Called with the dialog runtime before the run (to load dialogs); by default every enabled
  // "Display Dialog" is loaded under its index, named after its first parameter.
  std::function<void(IDialogRuntime&, const TScriptLists&)> LoadDialogs;
  std::unique_ptr<TSetupScript> Script;

private:
  std::ostringstream FOutput;
};

}  // namespace setup::testing
