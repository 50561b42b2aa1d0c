// The program's side of the bootstrap: the compiled script, the engine cache and the interpreter
// with its services, behind the bootstrap's script interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "setup/interpreter/cache_root_provider.h"
#include "setup/interpreter/script_model.h"
#include "setup/runtime/bootstrap.h"
#include "setup/runtime/engine_cache.h"

namespace setup {

class IDialogRuntime;
class IEnvironment;
class IHostWindow;
class IMessagePump;
class IUserInterface;
class TSetupLog;
class TVariableManager;
struct TSetupState;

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

private:
  TEngineCache& FCache;
};

// Every service the run uses. All must outlive the host.
struct TScriptHostServices {
  TVariableManager& Variables;
  TSetupState& State;
  IEnvironment& Environment;  // the system: files, registry, facts, folders, restart
  TSetupLog& Log;
  IUserInterface& UserInterface;
  IDialogRuntime& Dialogs;
  IHostWindow& HostWindow;
  IMessagePump& Pump;
};

class TScriptHost : public IBootstrapScript {
public:
  explicit TScriptHost(const TScriptHostServices& services);
  ~TScriptHost() override;

  void LoadScript(const std::string& payloadFile) override;
  std::vector<std::pair<int, std::string>> DialogsToPreload() const override;
  void PrepareDialogHost(const std::string& supportFolder) override;
  void PreloadDialog(const std::string& key, const std::string& formFilePath) override;
  TScriptOutcome RunScript(const std::string& databasePath) override;
  void ReleaseScript() override;

private:
  TScriptHostServices FServices;
  std::unique_ptr<TSetupScript> FScript;
  TComponentLists FComponents;
  TStringList FPersistentNames;
  TStringList FDeferredProperties;
};

}  // namespace setup
