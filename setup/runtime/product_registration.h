// What a successful "Apply Changes" leaves besides the installed product: the engine cache with
// the engine, its package and the product state; the uninstall registration in the registry store;
// and, on removal, the cache and the registration taken away again. Also where the installed copy
// of the engine is and whether a folder holds the setup's sources.
//
// File and registry failures here are ignored (each step does what it can).
#pragma once

#include <string>
#include <vector>

#include "setup/runtime/state_file.h"

namespace setup {

class IEnvironment;
class IEngineCache;
class TVariableManager;
struct TSetupState;

// The registration texts of the product (payload section 8).
struct TRegistrationTexts {
  std::string Publisher, Contact, HelpLink, UpdateInfo, Comments, DisplayVersion;
};

inline constexpr const char* kUninstallKey = "\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

class TProductRegistration {
public:
  // Every reference must outlive the object.
  TProductRegistration(IEngineCache& cache, TVariableManager& variables, TSetupState& state,
                       IEnvironment& environment);

  // The engine cache folder of this product for ALLUSERS, with a trailing "/".
  std::string CacheFolder() const;

  // The folder of the installed engine copy, from the UninstallString of the product's uninstall
  // registration (the data path override when given); empty when none is registered.
  std::string InstalledCopyFolder() const;
  // The folder holding the marker file of the revision: `folder` itself or its "data/"; empty when
  // neither does.
  std::string SourcesIn(const std::string& folder) const;

  // "__ad" in the cache folder: made for an advertisement, else removed when empty.
  void MarkAdvertised(bool advertised);
  // Fills the cache folder: the engine, the database (`preparedDatabase` when a new instance's was
  // prepared in this run, else the engine folder's), the resources, the archive library and the
  // splash picture; the state file (with the data folder, in full), the deferred-property list
  // (".par"), the new pin list (".lnk") and the language (".lan", removed without a language).
  void PopulateCache(const std::string& preparedDatabase, const TStringList& deferredProperties,
                     const TStringList& pinList, const std::string& language);
  // Deletes the cache folder unless SAVEDATA is exactly "TRUE"; the state is not saved afterwards.
  void RemoveCache();
  // The uninstall registration, the cache registration and the cache's "instance.dat".
  void Register(const TRegistrationTexts& texts);
  // Deletes the uninstall registrations and the cache registration in both hives.
  void Unregister();

private:
  IEngineCache& FCache;
  TVariableManager& FVariables;
  TSetupState& FState;
  IEnvironment& FEnvironment;
};

// "2.15.3" gives 2 and 15; missing or non-numeric parts count 0.
void VersionNumbers(const std::string& version, unsigned& major, unsigned& minor);

}  // namespace setup
