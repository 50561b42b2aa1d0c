// Network shares of this computer's folders and printers.
#pragma once

#include <memory>
#include <string>

#include "setup/platform/status.h"

namespace setup {

class IProcessRunner;

class IShareManager {
public:
  virtual ~IShareManager() = default;
  // Shares the folder under `name` for any number of users. NotSupported when the system has no
  // file sharing service.
  virtual TStatus ShareFolder(const std::string& folder, const std::string& name, const std::string& remark) = 0;
  // Shares the printer (a print queue) on the network. NotSupported without a print service.
  virtual TStatus SharePrinter(const std::string& printer, const std::string& name) = 0;
  // Removes the share of that name.
  virtual TStatus DeleteShare(const std::string& name) = 0;
};

// Linux: folders become Samba user shares ("net usershare add NAME FOLDER REMARK Everyone:R
// guest_ok=n", Samba's default read access, no guests), printers are shared by CUPS ("lpadmin -p
// PRINTER -o printer-is-shared=true"; CUPS shares a queue under its own name, so a different
// share name is not kept). Deleting runs "net usershare delete NAME". NotSupported when `net` or
// `lpadmin` is not installed; Failed with the program's message when it refuses. Programs run
// through `runner` (at most 30 seconds each), which must outlive the object.
std::unique_ptr<IShareManager> CreateSystemShareManager(IProcessRunner& runner);

}  // namespace setup
