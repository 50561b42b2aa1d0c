#pragma once

// The dialogs' files on the local file system.

#include "setup/dialogs/dialog_services.h"

namespace setup {

class TDiskDialogFiles : public IDialogFiles {
public:
  std::optional<std::string> FindFile(const std::string& folder, const std::string& name) const override;
  std::optional<std::string> ReadFile(const std::string& path) const override;
  bool IsFile(const std::string& path) const override;
  bool IsFolder(const std::string& path) const override;
  // The mount points listed in /proc/self/mounts (pseudo file systems left out), "/" first.
  std::vector<std::string> MountPoints() const override;
};

}  // namespace setup
