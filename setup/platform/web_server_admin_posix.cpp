/*
 * Gives POSIX systems a web-server administrator whose every operation fails with one NotSupported
 * status, so callers get an error result instead of a null object. None of the methods reads its
 * arguments or fills its output parameters.
 */
#include "setup/platform/web_server_admin.h"

namespace setup {

namespace {

// The single status every method returns, so callers always see the same message whatever they
// called.
TStatus NoWebServer() {
  return TStatus::Error(TStatusCode::NotSupported, "this system has no web server whose sites setup can configure");
}

class TNoWebServerAdmin : public IWebServerAdmin {
public:
  TStatus SiteList(const std::string&, std::vector<std::string>&) override { return NoWebServer(); }
  TStatus SiteIndex(const std::string&, const std::string&, std::string&) override { return NoWebServer(); }
  TStatus Property(const std::string&, const std::string&, bool, const std::string&, const std::string&,
                   std::string&) override {
    return NoWebServer();
  }
  TStatus SetProperty(const std::string&, const std::string&, bool, const std::string&, const std::string&,
                      const std::string&) override {
    return NoWebServer();
  }
  TStatus CreateSite(const std::string&, const TWebSiteSettings&) override { return NoWebServer(); }
  TStatus CreateVirtualFolder(const std::string&, const TVirtualFolderSettings&) override { return NoWebServer(); }
  TStatus DeleteSite(const std::string&, const std::string&) override { return NoWebServer(); }
  TStatus DeleteVirtualFolder(const std::string&, const std::string&, const std::string&) override {
    return NoWebServer();
  }
  TStatus ControlSite(const std::string&, const std::string&, TSiteAction) override { return NoWebServer(); }
  TStatus AnonymousUser(const std::string&, std::string&) override { return NoWebServer(); }
};

}  // namespace

// Never null: callers may call any method and must rely on the returned status.
std::unique_ptr<IWebServerAdmin> CreateSystemWebServerAdmin() { return std::make_unique<TNoWebServerAdmin>(); }

}  // namespace setup
