// The manifest of an installed product: every file, folder and registry key the installer made for
// it, where it came from, and what removal must do. One text file per product in the installer
// folder, one record per line (record_text.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup::installer {

enum class TManifestKind {
  File,             // a file the product installed: Source, Size, Sha256, Version
  Folder,           // a folder the product created; removed at removal when empty
  RegistryKey,      // a registry key the product wrote ("HKEY_...\key"); Source names its origin
  DeleteAtRemoval,  // a path or mask whose matching files removal deletes
  Moved,            // a file moved by the product from Source to Path; moved back at removal
};

struct TManifestItem {
  TManifestKind Kind = TManifestKind::File;
  std::string Path;
  std::string Component;
  std::string Action;  // the header of the action that made it
  std::string Source;
  std::uint64_t Size = 0;
  std::string Sha256;
  std::string Version;
};

struct TManifest {
  std::string ProductCode;
  std::string PackageCode;
  std::string ProductName;
  std::string ProductVersion;
  bool AllUsers = false;
  std::vector<std::string> Patches;  // patch codes in the order they were applied
  std::vector<TManifestItem> Items;  // in the order they were made

  // The item of that kind and path; null when there is none.
  const TManifestItem* Find(TManifestKind kind, const std::string& path) const;
};

std::string ManifestText(const TManifest& manifest);
// False when `text` is not a manifest.
bool ParseManifest(const std::string& text, TManifest& manifest);

}  // namespace setup::installer
