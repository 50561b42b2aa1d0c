// Fixtures for the installer service's tests: packages built with TPackageWriter in a test
// environment, and snapshots of folders and of the registry store to compare byte for byte.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "setup/installer/installer_service.h"
#include "setup/installer/package_schema.h"
#include "setup/testing/test_environment.h"

namespace setup::installer::testing {

inline constexpr const char* kFixtureProduct = "{6F0D3E2A-5B1C-4D7E-8F90-A1B2C3D4E5F6}";
inline constexpr const char* kFixturePackageCode = "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}";

// A package under construction: properties, actions and the files of its data folder.
struct TPackageFixture {
  std::string ProductCode = kFixtureProduct;
  std::string PackageCode = kFixturePackageCode;
  std::string ProductName = "Fixture Product";
  std::string Version = "1.0.0";
  std::vector<std::pair<std::string, std::string>> Properties;
  std::vector<TActionRow> Actions;
  struct TFile {
    std::string Action, Component, Target, Bytes, Version;
    bool Executable = false;
  };
  std::vector<TFile> Files;

  // An "Install Files" action into `targetFolder` (property references allowed).
  void AddInstallFiles(const std::string& header, const std::string& component,
                       const std::string& targetFolder = "$TARGETDIR$");
  void AddAction(const std::string& header, const std::string& command, const std::string& component,
                 std::vector<std::string> parameters);
  void AddFile(const std::string& header, const std::string& component, const std::string& target,
               const std::string& bytes);

  // Writes the data files below `dataFolder` (at "<header>/<target>") and the database at `path`.
  void Write(const std::string& path, const std::string& dataFolder) const;
};

// Every entry below `folder` by relative path: "file <mode> <bytes>", "folder <mode>" or
// "link <target>".
std::map<std::string, std::string> FolderSnapshot(const std::string& folder);

// Every key and value of both hives of the store, as text lines.
std::vector<std::string> RegistrySnapshot(IRegistry& registry);

// The messages a handler received, and what it answers.
struct TMessageLog {
  std::vector<std::pair<TMessageKind, std::string>> Messages;
  // Answer to the n-th message of a kind (counting from 1); else kAnswerOk.
  std::map<std::pair<TMessageKind, int>, int> Answers;
  std::map<TMessageKind, int> Counts;

  TMessageHandler Handler();
  std::vector<std::string> TextsOf(TMessageKind kind) const;
};

}  // namespace setup::installer::testing
