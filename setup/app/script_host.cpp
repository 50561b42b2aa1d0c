#include "setup/app/script_host.h"

#include <fstream>
#include <sstream>

#include "setup/interpreter/dialog_runtime.h"
#include "setup/interpreter/script_interpreter.h"
#include "setup/interpreter/taskbar_progress.h"
#include "setup/runtime/installed_products.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/setup_state.h"
#include "setup/platform/shell_folders.h"

namespace setup {

namespace {

// Clears the process-wide pointer to the cache when the run ends, also on an exception.
class TCurrentCacheScope {
public:
  explicit TCurrentCacheScope(TEngineCache& cache) { SetCurrentEngineCache(&cache); }
  ~TCurrentCacheScope() { SetCurrentEngineCache(nullptr); }
  TCurrentCacheScope(const TCurrentCacheScope&) = delete;
  TCurrentCacheScope& operator=(const TCurrentCacheScope&) = delete;
};

}  // namespace

TScriptHost::TScriptHost(const TScriptHostServices& services) : FServices(services) {}

TScriptHost::~TScriptHost() = default;

void TScriptHost::LoadScript(const std::string& payloadFile) {
  std::ifstream file(payloadFile, std::ios::binary);
  if (!file) throw ESetupError("Cannot read the setup script " + payloadFile);
  std::stringstream bytes;
  bytes << file.rdbuf();
  FScript = std::make_unique<TSetupScript>(LoadPayload(bytes.str()));
}

std::vector<std::pair<int, std::string>> TScriptHost::DialogsToPreload() const {
  std::vector<std::pair<int, std::string>> dialogs;
  if (!FScript) return dialogs;
  for (const TScriptCommand& command : FScript->Commands()) {
    if (command.FName != "Display Dialog" || command.FDisabled) continue;
    dialogs.emplace_back(command.FIndex, FScript->GetParameter(command.FIndex, 1));
  }
  return dialogs;
}

void TScriptHost::PrepareDialogHost(const std::string&) {
  // The dialog runtime reads the support folder from the setup state; it needs no preparation.
}

void TScriptHost::PreloadDialog(const std::string& key, const std::string& formFilePath) {
  FServices.Dialogs.LoadDialog(key, formFilePath);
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

  TRegistryInstalledProducts products(FServices.Registry);
  TEngineCacheServices cacheServices{FServices.Variables, FServices.State,     FServices.Facts,
                                     FServices.Registry,  SpecialFolders(),    products,
                                     FComponents,         FPersistentNames,    FDeferredProperties};
  TEngineCache cache(cacheServices, product);
  TCurrentCacheScope current(cache);
  TEngineCacheRoots roots(cache);
  TTaskbarProgress taskbar(FServices.HostWindow, FServices.Variables);
  const TInterpreterServices services{FServices.Variables, FServices.State,      FServices.Facts,
                                      FServices.UserInterface, FServices.Dialogs, FServices.HostWindow,
                                      taskbar,             FServices.Pump,       roots,
                                      FServices.Registry,  FServices.Restart,    FPersistentNames,
                                      FDeferredProperties};
  TRunResult result = ScriptInterpreter::Run(*FScript, databasePath, services);
  FServices.State.ExitCode = result.ExitCode;
  if (result.Outcome == TRunOutcome::ValidationFailed) return TScriptOutcome::ValidationFailed;
  cache.ApplyRulesAfterScript(databasePath);
  return TScriptOutcome::Finished;
}

void TScriptHost::ReleaseScript() { FScript.reset(); }

}  // namespace setup
