#include "setup/interpreter/test_support.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "setup/interpreter/command_handlers.h"
#include "setup/runtime/setup_log.h"

namespace setup::testing {

namespace fs = std::filesystem;

TScriptLists BuildScriptLists(const std::vector<TCommandSpec>& commands) {
  TScriptLists lists;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    char identity[64];
    std::snprintf(identity, sizeof identity, "{00000000-0000-0000-0000-%012zu}", i);
    lists.FCommandNames.push_back(commands[i].Name);
    lists.FCommandIds.push_back(identity);
    lists.FFlags.push_back(commands[i].Disabled ? "C" : "");
    lists.FMediaFolders.push_back("");
    lists.FLineMap.push_back("C:\\Proj\\Demo.src*" + std::to_string(i * 10));
    if (!commands[i].Parameters.empty()) {
      lists.FParameterBlock.push_back(identity);
      for (const std::string& parameter : commands[i].Parameters) lists.FParameterBlock.push_back(parameter);
    }
  }
  lists.FProductCode = "{1234ABCD-0000-0000-0000-000000000001}";
  lists.FTitle = "Demo";
  lists.FPublisher = "Maker";
  lists.FDisplayVersion = "1.0";
  lists.FCacheMode = "0";
  lists.FRevisionCode = "{REV00000-0000-0000-0000-000000000001}";
  lists.FDefaultLanguage = "English";
  lists.FCodePage = "65001";
  return lists;
}

TTempFolder::TTempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/interp_XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  FPath = pattern + "/";
}

TTempFolder::~TTempFolder() {
  std::error_code error;
  fs::remove_all(FPath, error);
}

std::string TTempFolder::Write(const std::string& name, const std::string& content) const {
  const std::string path = FPath + name;
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

void TRecordingHostWindow::ShowBalloon(const std::string& title, const std::string& text,
                                       TBalloonIcon icon, int milliseconds) {
  Events.push_back("balloon: " + title + " / " + text + " / icon " +
                   std::to_string(static_cast<int>(icon)) + " / " + std::to_string(milliseconds));
}

void TRecordingHostWindow::SetTaskbarState(TTaskbarState state) {
  static const char* names[] = {"normal", "indeterminate", "error", "paused"};
  Events.push_back(std::string("taskbar ") + names[static_cast<int>(state)]);
}

void TRecordingHostWindow::SetTaskbarProgress(std::int64_t position, std::int64_t maximum) {
  Events.push_back("taskbar progress " + std::to_string(position) + "/" + std::to_string(maximum));
}

void TRecordingHostWindow::SetTaskbarOverlay(bool on, const std::string& description) {
  Events.push_back(on ? "overlay on: " + description : "overlay off");
}

void TRecordingHostWindow::StartBalloonTimer(int milliseconds, std::function<void()> expired) {
  Events.push_back("balloon timer " + std::to_string(milliseconds));
  BalloonExpired = std::move(expired);
}

void TFakeCache::DefineBootstrapVariables(const std::string&) {
  FVariables.DefineVariable("PRODUCTCODE", "{1234ABCD-0000-0000-0000-000000000001}", "Bootstrap");
  FVariables.DefineVariable("REVISIONCODE", "{REV00000-0000-0000-0000-000000000001}", "Bootstrap");
  FVariables.DefineVariable("MAINTENANCE", Maintenance, "Bootstrap");
  FVariables.DefineVariable("NEEDSUPGRADE", "FALSE", "Bootstrap");
  FVariables.DefineVariable("ENGINECACHE", Root + "{REV00000-0000-0000-0000-000000000001}/", "Bootstrap");
}

std::string TFakeCache::CacheRoot(bool allUsers) {
  ++CacheRootCalls;
  const std::string override = FVariables.GetValue("OVERRIDECACHE");
  if (!override.empty()) return override;
  return Root + (allUsers ? "all/" : "user/");
}

TInterpreterHarness::TInterpreterHarness() {
  State.ExecutablePath = Temp.Path() + "engine/setup";
  State.EngineFolder = Temp.Path() + "engine/";
  State.BaseName = "setup";
  State.TempFolder = Temp.Path();
  State.SupportFolder = Temp.Path() + "support/";
  State.RevisionCode = "{REV00000-0000-0000-0000-000000000001}";
  State.ProductCode = "{1234ABCD-0000-0000-0000-000000000001}";
  Cache.Root = Temp.Path() + "cache/";
  DatabasePath = Temp.Write("support/setup.msi", "database");
  TRegistryStoreOptions options;
  options.Folder = Temp.Path() + "registry";
  options.Administrator = true;
  Registry = OpenRegistryStore(options);
  SetSystemFacts(std::make_unique<TFakeFacts>());
  LoadDialogs = [](IDialogRuntime& dialogs, const TScriptLists& lists) {
    for (std::size_t i = 0; i < lists.FCommandNames.size(); ++i) {
      if (lists.FCommandNames[i] != "Display Dialog" || lists.FFlags[i] == "C") continue;
      const std::string name = GetParameter(lists.FParameterBlock, lists.FCommandIds[i], 1);
      dialogs.LoadDialog(std::to_string(i), "/support/" + name + ".dfm");
    }
  };
}

TInterpreterHarness::~TInterpreterHarness() {
  SetSystemFacts(nullptr);
  SetSetupLogFile(std::string());
}

TRunResult TInterpreterHarness::Run(const std::vector<TCommandSpec>& commands,
                                    const std::vector<std::string>& answers) {
  return RunLists(BuildScriptLists(commands), answers);
}

TRunResult TInterpreterHarness::RunLists(TScriptLists lists, const std::vector<std::string>& answers) {
  THeadlessUserInterface userInterface(answers, FOutput);
  THeadlessDialogRuntime dialogs(userInterface, Variables, State);
  if (LoadDialogs) LoadDialogs(dialogs, lists);
  Script = std::make_unique<TSetupScript>(std::move(lists));
  const TInterpreterServices services{Variables, State,  Facts,     userInterface, dialogs,
                                      Host,      Taskbar, Pump,     Cache,         *Registry,
                                      Restart,   PersistentNames, DeferredProperties, RunPlugin};
  return ScriptInterpreter::Run(*Script, DatabasePath, services, Continue);
}

void TInterpreterHarness::RunHandlers(const std::vector<TCommandSpec>& commands,
                                      const std::function<void(TInterpreterContext&)>& inspect) {
  THeadlessUserInterface userInterface({}, FOutput);
  THeadlessDialogRuntime dialogs(userInterface, Variables, State);
  Script = std::make_unique<TSetupScript>(BuildScriptLists(commands));
  const TInterpreterServices services{Variables, State,  Facts,     userInterface, dialogs,
                                      Host,      Taskbar, Pump,     Cache,         *Registry,
                                      Restart,   PersistentNames, DeferredProperties};
  TInterpreterContext context(*Script, services);
  for (int index = 0; index < Script->CommandCount(); ++index) RunBuiltInCommand(context, index);
  inspect(context);
}

}  // namespace setup::testing
