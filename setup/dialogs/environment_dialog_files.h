#pragma once

// The dialogs' files through the engine's environment.

#include "setup/dialogs/dialog_services.h"

namespace setup {

class IEnvironment;

class TEnvironmentDialogFiles : public IDialogFiles {
public:
  // `environment` must outlive the object.
  explicit TEnvironmentDialogFiles(IEnvironment& environment) : FEnvironment(environment) {}

  std::optional<std::string> FindFile(const std::string& folder, const std::string& name) const override;
  std::optional<std::string> ReadFile(const std::string& path) const override;
  bool IsFile(const std::string& path) const override;
  bool IsFolder(const std::string& path) const override;
  // The mount points of the mount table (/proc/self/mounts), pseudo file systems left out, "/"
  // first; just "/" when the table cannot be read.
  std::vector<std::string> MountPoints() const override;

private:
  IEnvironment& FEnvironment;
};

// The mount points in the text of a mount table ("device mount type options ..." lines, "\040"
// for a blank), each ending with "/", "/" first, pseudo file systems left out.
std::vector<std::string> MountPointsOfTable(const std::string& table);

}  // namespace setup
