#include "setup/app/script_host.h"

#include "setup/interpreter/dialog_runtime.h"
#include "setup/interpreter/script_interpreter.h"
#include "setup/interpreter/taskbar_progress.h"
#include "setup/platform/environment.h"
#include "setup/runtime/installed_products.h"
#include "setup/runtime/run_context.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/setup_state.h"

namespace setup {

TScriptHost::TScriptHost(const TRunContext& run, IDialogRuntime& dialogs) : FRun(run), FDialogs(dialogs) {}

TScriptHost::~TScriptHost() = default;

void TScriptHost::LoadScript(const std::string& payloadFile) {
  std::string bytes;
  if (!FRun.Environment.ReadFile(payloadFile, bytes).Ok()) {
    throw ESetupError("Cannot read the setup script " + payloadFile);
  }
  FScript = std::make_unique<TSetupScript>(LoadPayload(bytes));
}

std::vector<std::pair<int, std::string>> TScriptHost::DialogsToPreload() const {
  std::vector<std::pair<int, std::string>> dialogs;
  if (!FScript) return dialogs;
  for (const TScriptCommand& command : FScript->Commands()) {
    if (command.FId != TCommandId::DisplayDialog || command.FDisabled) continue;
    dialogs.emplace_back(command.FIndex, FScript->GetParameter(command.FIndex, 1));
  }
  return dialogs;
}

void TScriptHost::PrepareDialogHost(const std::string&) {
  // The dialog runtime reads the support folder from the setup state; it needs no preparation.
}

void TScriptHost::PreloadDialog(const std::string& key, const std::string& formFilePath) {
  FDialogs.LoadDialog(key, formFilePath);
}

TScriptOutcome TScriptHost::RunScript(const std::string& databasePath) {
  if (!FScript) throw ESetupError("No setup script is loaded");
  const TScriptLists& lists = FScript->Lists();
  TCachedProduct product;
  product.ProductCode = lists.FProductCode;
  product.RevisionCode = lists.FRevisionCode;
  product.Title = lists.FTitle;
  product.CacheMode = lists.CacheModeValue();
  product.ComponentTable = lists.FComponentTable;
  product.LoadOldData = FScript->ExpandCompilerVariables("#LOADOLDDATA#");
  product.CacheSources = FScript->ExpandCompilerVariables("#CACHESOURCES#");

  IEnvironment& environment = FRun.Environment;
  TRegistryInstalledProducts products(environment.Registry());
  TEngineCacheServices cacheServices{FRun.Variables, FRun.State,  environment,      FRun.Log,
                                     products,       FComponents, FPersistentNames, FDeferredProperties};
  TEngineCache cache(cacheServices, product);
  TEngineCacheRoots roots(cache);
  TTaskbarProgress taskbar(FRun.HostWindow, FRun.Variables);
  // The interpreter still takes its services one by one; the system's come from the environment.
  TInterpreterServices services{FRun.Variables,        FRun.State,            environment.Facts(),
                                FRun.UserInterface,    FDialogs,              FRun.HostWindow,
                                taskbar,               FRun.Pump,             roots,
                                environment.Registry(), environment.Restart(), FPersistentNames,
                                FDeferredProperties};
  services.Environment = &environment;
  TRunResult result = ScriptInterpreter::Run(*FScript, databasePath, services);
  FRun.State.ExitCode = result.ExitCode;
  if (result.Outcome == TRunOutcome::ValidationFailed) return TScriptOutcome::ValidationFailed;
  cache.ApplyRulesAfterScript(databasePath);
  return TScriptOutcome::Finished;
}

void TScriptHost::ReleaseScript() { FScript.reset(); }

}  // namespace setup
