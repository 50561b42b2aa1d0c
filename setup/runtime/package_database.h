// Preparation of the installation database before the installer service runs: the properties the
// script queued, localized shortcut and program-identifier texts, fresh component identities for a
// new product instance, and the package's platform.
//
// Every operation works on the database file in one transaction with bound parameters and reports
// nothing: a statement that fails leaves the database as the service will then find it.
//
// Threads: the queue and the localization run on the user-interface thread before the installer
// worker starts; PreparePackage and SetPackagePlatform run on the worker. The queue is not locked:
// it is filled only while no worker runs.
#pragma once

#include <string>
#include <tuple>
#include <vector>

namespace setup {

// (first, second, third) texts: (folder key, name, description) for shortcuts, (identifier, new
// identifier, description) for program identifiers.
using TTextTriple = std::tuple<std::string, std::string, std::string>;

class TPackagePreparation {
public:
  // Queues a property for the next PreparePackage; line breaks in `value` are kept as "$NEWLINE$".
  void AddPackageProperty(const std::string& name, const std::string& value);
  bool HasQueue() const { return FHasQueue; }
  const std::vector<std::pair<std::string, std::string>>& Queue() const { return FQueue; }

  // Set by "Transform Instance": the next preparation renews the component identities and writes
  // the new product and revision codes.
  void StartNewInstance() {
    FNewInstance = true;
    FRenewed = false;
  }
  bool NewInstance() const { return FNewInstance; }
  bool Renewed() const { return FRenewed; }

  static void LocalizeShortcuts(const std::string& database, const std::vector<TTextTriple>& shortcuts);
  static void LocalizeProgIds(const std::string& database, const std::vector<TTextTriple>& progIds);

  // Fresh component identities (new instance, once), then the queued properties ("$NEWLINE$" back to
  // line breaks, every "'" as "$QUOTE$"); for a new instance the revision code becomes summary
  // property 9 and the product code the property ProductCode before the last queued property.
  // The queue is discarded.
  void PreparePackage(const std::string& database, const std::string& productCode,
                      const std::string& revisionCode);

  // Makes the template's platform (summary property 7) agree with the platform setting ("Win32",
  // "ia64", "x64"), sets or flips bit 256 of every component's attributes when it did not, and
  // sets the word count (summary property 15) to 8.
  static void SetPackagePlatform(const std::string& database, const std::string& platformSetting);

private:
  std::vector<std::pair<std::string, std::string>> FQueue;
  bool FHasQueue = false;
  bool FNewInstance = false;
  bool FRenewed = false;
};

}  // namespace setup
