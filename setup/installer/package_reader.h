// Reads a package database (package_schema.h) into memory.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "setup/installer/package_schema.h"
#include "setup/platform/status.h"

namespace setup::installer {

struct TPackage {
  std::string Path;
  // The Property table in key order.
  std::vector<std::pair<std::string, std::string>> Properties;
  std::map<int, std::string> Summary;
  std::vector<TComponentRow> Components;
  // Sorted by Sequence, then by Header.
  std::vector<TActionRow> Actions;
  std::vector<TFileRow> Files;

  std::string Property(const std::string& name) const;
  std::string SummaryValue(int propertyId) const;
};

// NotFound when `environment` sees no file at `path` or it cannot be read; InvalidArgument when
// the file is not a package (not an SQLite database, or no Property table).
TStatus ReadPackage(IEnvironment& environment, const std::string& path, TPackage& package);

}  // namespace setup::installer
