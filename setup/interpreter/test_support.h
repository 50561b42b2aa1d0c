#pragma once

// Fixtures of the interpreter tests: scripts built in memory and a run with fakes for every
// platform service (registry store and files in a temporary folder, headless user interface).

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "setup/interpreter/cache_root_provider.h"
#include "setup/interpreter/headless_dialog_runtime.h"
#include "setup/interpreter/interpreter_context.h"
#include "setup/interpreter/script_interpreter.h"
#include "setup/interpreter/taskbar_progress.h"
#include "setup/platform/headless_user_interface.h"
#include "setup/platform/host_window.h"
#include "setup/platform/message_pump.h"
#include "setup/platform/registry_store.h"
#include "setup/platform/system_facts.h"
#include "setup/platform/system_restart.h"
#include "setup/runtime/setup_state.h"
#include "setup/runtime/variable_manager.h"
#include "setup/testing/fake_platform.h"
#include "setup/testing/temp_folder.h"
#include "setup/testing/test_environment.h"

namespace setup::testing {

// One command of a test script.
struct TCommandSpec {
  std::string Name;
  std::vector<std::string> Parameters;
  bool Disabled = false;
};

// Builds the payload lists of a script: identities "{...-<index>}", line map
// "C:\Proj\Demo.src*<index * 10>" so that command i reports file "Demo", line i * 10 + 1.
TScriptLists BuildScriptLists(const std::vector<TCommandSpec>& commands);

class TFakeFacts : public TSystemFacts {
public:
  bool IsAdministrator() const override { return false; }
  std::string RegisteredOwner() const override { return "Tester"; }
  std::string RegisteredOrganization() const override { return "Test Org"; }
  std::uint64_t TickCount() const override { return 123456; }
  std::string ShortDate() const override { return "13/12/2026"; }
  std::string LongTime() const override { return "01:02:03"; }
  std::string UserLocaleName() const override { return "de_DE.UTF-8"; }
  std::string SystemLocaleName() const override { return "en_US.UTF-8"; }
};

class TFakeCache : public ICacheRoots {
public:
  TFakeCache(TVariableManager& variables, std::string root) : FVariables(variables), Root(std::move(root)) {}
  void DefineBootstrapVariables(const std::string& databasePath) override;
  void LoadInstalledState(const std::string&) override { LoadedState = true; }
  bool ApplyOverrideCache(const std::string& folder) override { return folder != FailingOverride; }
  std::string CacheRoot(bool allUsers) override;
  std::string PlatformSetting() override { return Platform; }
  void SetPlatformSetting(const std::string& platform) override { Platform = platform; }

  TVariableManager& FVariables;
  std::string Root;
  std::string FailingOverride = "/cannot/";
  std::string Maintenance = "FALSE";
  std::string Platform = "Win32";
  bool LoadedState = false;
  int CacheRootCalls = 0;
};

// Everything one interpreter run needs, with the script's support folder, database and temporary
// folder inside a TTempFolder. The system services come from a test environment (Environment,
// by default TestEnvironment, whose services are fakes).
class TInterpreterHarness {
public:
  TInterpreterHarness();
  ~TInterpreterHarness();

  // Runs the script; the answers feed the headless user interface.
  TRunResult Run(const std::vector<TCommandSpec>& commands,
                 const std::vector<std::string>& answers = {});
  TRunResult RunLists(TScriptLists lists, const std::vector<std::string>& answers = {});
  // Runs the built-in commands one after the other through their handlers, outside the
  // interpreter's loop and without its start-up, then hands the run's state to `inspect`.
  void RunHandlers(const std::vector<TCommandSpec>& commands,
                   const std::function<void(TInterpreterContext&)>& inspect);

  std::string Var(const std::string& name) const { return Variables.GetValue(name); }
  // What the headless user interface wrote.
  std::string Output() const { return FOutput.str(); }

  TTempFolder Temp;
  TTestEnvironment TestEnvironment;
  IEnvironment* Environment = &TestEnvironment;
  TSetupState State;
  TVariableManager Variables{true, &State};
  TFakeFacts Facts;
  TRecordingHostWindow Host;
  TTaskbarProgress Taskbar{Host, Variables};
  TCountingPump Pump;
  TFakeCache Cache{Variables, ""};
  std::unique_ptr<IRegistry> Registry;
  TFakeRestart Restart;
  std::vector<std::string> PersistentNames;
  std::vector<std::string> DeferredProperties;
  std::string DatabasePath;
  ScriptInterpreter::TContinueCallback Continue;
  TPluginRunner RunPlugin;
  // Called with the dialog runtime before the run (to load dialogs); by default every enabled
  // "Display Dialog" is loaded under its index, named after its first parameter.
  std::function<void(IDialogRuntime&, const TScriptLists&)> LoadDialogs;
  std::unique_ptr<TSetupScript> Script;

private:
  std::ostringstream FOutput;
};

}  // namespace setup::testing
