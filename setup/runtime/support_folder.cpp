#include "setup/runtime/support_folder.h"

#include "setup/platform/environment.h"
#include "setup/runtime/setup_error.h"

namespace setup {

std::string CreateSupportFolder(IEnvironment& environment, const std::string& temporaryFolder) {
  std::string folder;
  TStatus status = CreateUniqueFolder(environment, temporaryFolder, "wdm", folder);
  if (!status.Ok()) throw ESetupError("Cannot create the support folder: " + status.Message());
  return folder;
}

bool DeleteFolderTree(IEnvironment& environment, const std::string& folder) {
  if (folder.empty()) return false;
  for (int pass = 0; pass < 3; ++pass) {
    if (environment.RemoveTree(folder).Ok()) return true;
  }
  return !PathExists(environment, folder);
}

TInterruptCleanup::TInterruptCleanup(IEnvironment& environment) : FEnvironment(environment) {
  FEnvironment.CatchInterrupts();
}

TInterruptCleanup::~TInterruptCleanup() { FEnvironment.ReleaseInterrupts(); }

}  // namespace setup
