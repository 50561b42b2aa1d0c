#pragma once

// The versions the installer service recorded for the files it installed: the first source of
// "Get File Version" and "Check File Version".

#include <optional>
#include <string>

#include "setup/platform/file_version.h"

namespace setup {

class IEnvironment;

// Reads the manifests of the products recorded for this user and for the machine (the installer
// service's product records and manifest folder) at each question. `environment` must outlive the
// object.
class TInstalledFileVersions : public IFileVersionRecords {
public:
  explicit TInstalledFileVersions(IEnvironment& environment) : FEnvironment(environment) {}
  // The version recorded for the file installed at `path`; nothing when no product installed it
  // or its record holds no version.
  std::optional<std::string> RecordedVersion(const std::string& path) override;

private:
  IEnvironment& FEnvironment;
};

}  // namespace setup
