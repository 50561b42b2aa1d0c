// The installer service driver: a worker that prepares the installation database, hands the
// engine's variables to the package through the property file, calls the installer service to
// install, modify, repair, advertise, remove or patch, turns the service's messages into message
// boxes and into the progress channel, waits while another installation runs, and records the
// outcome. The apply commands start it and wait for it on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "setup/installer/installer_service.h"
#include "setup/installer/progress_message.h"
#include "setup/platform/status.h"

namespace setup {

class IEngineCache;
class TPackagePreparation;
struct TRunContext;

// What the apply command asks for; set on the user-interface thread before the worker starts.
struct TApplyRequest {
  bool Patch = false;
  std::string Database;             // the ".msi" or ".msp"
  std::string ProductCode;          // also names the property file
  bool Install = true;              // false: remove
  bool Advertise = false;           // forces Install
  std::string InstallLocation;      // ARPINSTALLLOCATION
  std::string Variables;            // comma text of name, value, ... (the whole variable store)
  std::string DirectoryProperties;  // comma text of name, value, ...
  // Names of variables and directory properties whose values are secrets (bound to a password
  // edit, a service's password), besides the names holding PASSWORD, PASSWD, PWD, SECRET or TOKEN.
  std::vector<std::string> SecretNames;
  std::string DataFolder;
  std::string PatchSource;   // the data folder of a patch
  std::uintptr_t Owner = 0;  // the progress dialog's window, or 0
};

// ApplyChanges' outcome: 0 cancelled with an error, 255 error, 1 success, 2 success with a
// reboot request.
struct TApplyOutcome {
  int Code = 1;
  std::string ErrorText;
};

// What the apply command adds to the run for one driver: the window layer's taskbar, shortcut pins
// and progress display, and the pause of the busy retry.
struct TInstallerDriverHooks {
  // The taskbar's error (error true) or paused state while a box is open; (false, false) restores.
  std::function<void(bool override, bool error)> SetTaskbarMode;
  // Pins of the shortcuts: `newPins` false re-applies the old pin list (removing them before the
  // call), true applies the new list. Runs on the user-interface thread.
  std::function<void(bool newPins)> PinStep;
  // Called on the user-interface thread at every turn of the wait (the progress display, which
  // publishes a cancel request in DRAV_thCancelled).
  std::function<void()> EachTurn;
  // How long the busy retry waits between calls, 3,141 ms.
  std::uint64_t BusyRetryMilliseconds = 3141;
};

// The 202 names (199 ignoring letter case) that are never written to the property file.
bool IsReservedPropertyName(const std::string& name);

class TInstallerDriver {
public:
  // The driver works on the run's environment, state (its temporary folder), variables, setup log,
  // user interface, message pump and installer service, and on the engine cache's product,
  // platform and cache root. `run`, `cache` and `preparation` must outlive the driver. The worker
  // writes the variable store while the user-interface thread reads it: the store must lock its
  // reads. The worker reads the engine cache while the user-interface thread waits and leaves it
  // alone.
  TInstallerDriver(const TRunContext& run, IEngineCache& cache, TPackagePreparation& preparation,
                   TInstallerDriverHooks hooks = {});

  // Runs the driver's worker and waits for it on the user-interface thread. `dialogFile` is the
  // progress dialog's file. The current folder is not changed to its folder: the process's current
  // folder is shared by every thread, and nothing here reads a path relative to it.
  TApplyOutcome ApplyChanges(const TApplyRequest& request, const std::string& dialogFile);

  // The command line of the installer service call for `request`, given the folders.
  std::string CommandLine(const TApplyRequest& request, const std::string& dataFolder,
                          const std::string& databaseFolder, const std::string& mediaFolder) const;

  // The external message handler: kind and box flags in `type`, as the service sends them.
  int HandleMessage(std::uint32_t type, const std::string& text);

private:
  void Run(const TApplyRequest& request);
  // Writes the property file at `path`, created exclusively with mode 0600.
  TStatus WritePropertyFile(const TApplyRequest& request, const std::string& dataFolder,
                            const std::string& mediaFolder, const std::string& path);
  void WriteLogBlock(const TApplyRequest& request, const std::string& dataFolder,
                     const std::string& mediaFolder, const std::string& databaseFolder);
  void UpdateSourceList(const TApplyRequest& request, const std::string& databaseFolder,
                        const std::string& dataFolder, const std::string& mediaFolder);
  int ShowBox(const std::string& text, int icon, std::uint32_t flags, int fallback);
  std::string Masked(const std::string& text) const;
  bool Cancelled() const;

  const TRunContext& FRun;
  IEngineCache& FCache;
  TPackagePreparation& FPreparation;
  TInstallerDriverHooks FHooks;
  // State of one ApplyChanges; written by the worker, read by the user-interface thread after the
  // worker finished.
  bool FSilent = false;
  std::string FCaption;
  std::uintptr_t FOwner = 0;
  bool FError = false;
  bool FReboot = false;
  std::string FErrorText;
  std::string FLastError;
  std::string FStatus;
  installer::TProgressState FProgress;
  std::vector<std::string> FSecrets;
};

}  // namespace setup
