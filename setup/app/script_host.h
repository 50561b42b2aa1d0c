// The program's side of the bootstrap: the compiled script, the engine cache and the interpreter
// with its services, behind the bootstrap's script interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "setup/interpreter/cache_root_provider.h"
#include "setup/script/script_model.h"
#include "setup/runtime/bootstrap.h"
#include "setup/runtime/engine_cache.h"
#include "setup/runtime/run_context.h"

namespace setup {

class IDialogRuntime;

// The interpreter's view of the engine cache.
class TEngineCacheRoots : public ICacheRoots {
public:
  explicit TEngineCacheRoots(TEngineCache& cache) : FCache(cache) {}
  void DefineBootstrapVariables(const std::string& databasePath) override {
    FCache.DefineBootstrapVariables(databasePath);
  }
  void LoadInstalledState(const std::string& databasePath) override { FCache.LoadInstalledState(databasePath); }
  bool ApplyOverrideCache(const std::string& folder) override { return FCache.ApplyOverrideCache(folder); }
  std::string CacheRoot(bool allUsers) override { return FCache.CacheRoot(allUsers); }
  std::string PlatformSetting() override { return FCache.PlatformSetting; }
  void SetPlatformSetting(const std::string& platform) override { FCache.PlatformSetting = platform; }

private:
  TEngineCache& FCache;
};

class TScriptHost : public IBootstrapScript {
public:
  // `run` and `dialogs` must outlive the host.
  TScriptHost(const TRunContext& run, IDialogRuntime& dialogs);
  ~TScriptHost() override;

  void LoadScript(const std::string& payloadFile) override;
  std::vector<std::pair<int, std::string>> DialogsToPreload() const override;
  void PrepareDialogHost(const std::string& supportFolder) override;
  void PreloadDialog(const std::string& key, const std::string& formFilePath) override;
  TScriptOutcome RunScript(const std::string& databasePath) override;
  void ReleaseScript() override;

private:
  TRunContext FRun;
  IDialogRuntime& FDialogs;
  std::unique_ptr<TSetupScript> FScript;
  TComponentLists FComponents;
  TStringList FPersistentNames;
  TStringList FDeferredProperties;
};

}  // namespace setup
