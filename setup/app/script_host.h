// The program's side of the bootstrap: the compiled script, the engine cache and the interpreter,
// behind the bootstrap's script interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "setup/runtime/bootstrap.h"
#include "setup/runtime/run_context.h"
#include "setup/script/script_model.h"

namespace setup {

class TEngineDialogServices;

class TScriptHost : public IBootstrapScript {
public:
  // `run` and `dialogServices` must outlive the host; the host tells the dialog services which
  // script's translations the dialogs show.
  TScriptHost(const TRunContext& run, TEngineDialogServices& dialogServices);
  ~TScriptHost() override;

  void LoadScript(const std::string& payloadFile) override;
  std::vector<std::pair<int, std::string>> DialogsToPreload() const override;
  void PrepareDialogHost(const std::string& supportFolder) override;
  void PreloadDialog(const std::string& key, const std::string& formFilePath) override;
  TScriptOutcome RunScript(const std::string& databasePath) override;
  void ReleaseScript() override;

private:
  const TRunContext& FRun;
  TEngineDialogServices& FDialogServices;
  std::unique_ptr<TSetupScript> FScript;
};

}  // namespace setup
