/*
 * TScriptHost owns the loaded setup script and shares a pointer to it with the engine dialog
 * services, clearing that pointer on release and on destruction. Once LoadScript has run, it lists
 * the enabled DisplayDialog commands for preloading. It prepares and preloads dialogs through the
 * run's dialog runtime. It runs the script through the interpreter with an engine cache built from
 * the script's lists.
 */
#include "setup/app/script_host.h"

#include "setup/dialogs/engine_dialog_services.h"
#include "setup/interpreter/dialog_runtime.h"
#include "setup/interpreter/script_interpreter.h"
#include "setup/platform/environment.h"
#include "setup/runtime/engine_cache.h"
#include "setup/runtime/installed_products.h"
#include "setup/runtime/run_context.h"
#include "setup/runtime/setup_error.h"
#include "setup/runtime/setup_state.h"

namespace setup {

TScriptHost::TScriptHost(const TRunContext& run, TEngineDialogServices& dialogServices)
    : FRun(run), FDialogServices(dialogServices) {}

TScriptHost::~TScriptHost() { FDialogServices.SetScript(nullptr); }

void TScriptHost::LoadScript(const std::string& payloadFile) {
  std::string bytes;
  // A read failure becomes an ESetupError that names the payload file.
  if (!FRun.Environment.ReadFile(payloadFile, bytes).Ok()) {
    throw ESetupError("Cannot read the setup script " + payloadFile);
  }
  FScript = std::make_unique<TSetupScript>(LoadPayload(bytes));
  FDialogServices.SetScript(FScript.get());
}

std::vector<std::pair<int, std::string>> TScriptHost::DialogsToPreload() const {
  std::vector<std::pair<int, std::string>> dialogs;
  if (!FScript) return dialogs;
  for (const TScriptCommand& command : FScript->Commands()) {
    // Keeps only enabled DisplayDialog commands; each pair holds the command index and its
    // parameter 1.
    if (command.FId != TCommandId::DisplayDialog || command.FDisabled) continue;
    dialogs.emplace_back(command.FIndex, FScript->GetParameter(command.FIndex, 1));
  }
  return dialogs;
}

void TScriptHost::PrepareDialogHost(const std::string& supportFolder) {
  // The dialog files are written in the author's code page, the payload's.
  FRun.Dialogs.PrepareDialogHost(supportFolder, FScript ? FScript->Lists().FCodePage : std::string());
}

void TScriptHost::PreloadDialog(const std::string& key, const std::string& formFilePath) {
  FRun.Dialogs.LoadDialog(key, formFilePath);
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

  TRegistryInstalledProducts products(FRun.Environment.Registry());
  TEngineCache cache(FRun, products, product);
  TRunResult result = ScriptInterpreter::Run(FRun, *FScript, cache, databasePath);
  // The interpreter's exit code is stored even when validation failed, in which case the cache
  // rules are not applied.
  FRun.State.ExitCode = result.ExitCode;
  if (result.Outcome == TRunOutcome::ValidationFailed) return TScriptOutcome::ValidationFailed;
  cache.ApplyRulesAfterScript(databasePath);
  return TScriptOutcome::Finished;
}

void TScriptHost::ReleaseScript() {
  // The services' pointer is cleared before the script it points to is destroyed.
  FDialogServices.SetScript(nullptr);
  FScript.reset();
}

}  // namespace setup
