// The configuration of a web server's sites and virtual folders, addressed by host name.
//
// Linux has no web server whose sites the engine could configure this way: the system's
// administration (CreateSystemWebServerAdmin) answers every call with NotSupported, and the
// commands that use it write that into the setup log and give their failure values.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "setup/platform/status.h"

namespace setup {

struct TWebSiteSettings {
  std::string Description;
  std::string Number;  // a site number; a text that is not a number asks for a free one
  std::string Address;
  std::string HostHeader;
  std::string Port;
  std::string SecurePort;
  int ConnectionTimeout = 0;
  bool KeepConnectionsAlive = false;
  bool Logging = false;
  bool EnableAsp = false;
  bool EnableExecutables = false;
  bool UnlimitedConnections = false;
  bool LibraryRouteFlag = false;
  int MaximumConnections = 0;  // -1 when unlimited
  int ServerSize = 0;
};

struct TVirtualFolderSettings {
  int Site = 0;
  std::string Path;  // below the site's root; empty: the root
  std::string PhysicalFolder;
  bool AccessSource = false;
  bool AccessRead = false;
  bool AccessWrite = false;
  bool FolderBrowsing = false;
  bool LogVisits = false;
  bool ContentIndexed = false;
  int Application = 0;  // 0 none, 1 in-process, 2 pooled, 3 isolated
  std::string ApplicationPool;
  int ExecuteRights = 0;    // 0 none, 1 scripts, 2 scripts and executables
  int AspNetVersion = 0;    // 0 none, 1, 2, 3: the framework whose registration runs
  bool DefaultDocument = false;
  std::string DefaultDocuments;
  std::string DocumentFooter;
  bool AuthAnonymous = false;
  bool AuthIntegrated = false;
  bool AuthBasic = false;
  std::vector<std::pair<std::string, std::string>> MimeMap;  // extension, content type
};

enum class TSiteAction { Start, Stop, Pause, Continue };

class IWebServerAdmin {
public:
  virtual ~IWebServerAdmin() = default;
  virtual TStatus SiteList(const std::string& host, std::vector<std::string>& descriptions) = 0;
  virtual TStatus SiteIndex(const std::string& host, const std::string& description, std::string& number) = 0;
  // The property of the site (`site` true) or of the virtual folder `path` below its root.
  virtual TStatus Property(const std::string& host, const std::string& siteNumber, bool site, const std::string& path,
                           const std::string& name, std::string& value) = 0;
  virtual TStatus SetProperty(const std::string& host, const std::string& siteNumber, bool site,
                              const std::string& path, const std::string& name, const std::string& value) = 0;
  virtual TStatus CreateSite(const std::string& host, const TWebSiteSettings& settings) = 0;
  virtual TStatus CreateVirtualFolder(const std::string& host, const TVirtualFolderSettings& settings) = 0;
  virtual TStatus DeleteSite(const std::string& host, const std::string& siteNumber) = 0;
  virtual TStatus DeleteVirtualFolder(const std::string& host, const std::string& siteNumber,
                                      const std::string& path) = 0;
  virtual TStatus ControlSite(const std::string& host, const std::string& siteNumber, TSiteAction action) = 0;
  virtual TStatus AnonymousUser(const std::string& host, std::string& name) = 0;
};

std::unique_ptr<IWebServerAdmin> CreateSystemWebServerAdmin();

}  // namespace setup
