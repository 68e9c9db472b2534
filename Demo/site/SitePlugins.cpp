#include "SitePlugins.h"

#include <string>

#include "DemoSite.h"

namespace DemoSite {

void InstallPluginPages(httplib::Server& server) {
  server.Get("/plugin/nivrasetup.exe", [](const httplib::Request&, httplib::Response& response) {
    bool ok = false;
    std::string bytes = ReadFile(NIVRA_DEMO_PLUGIN_SETUP, &ok);
    if (!ok) {
      response.status = 404;
      response.set_content("the demo plugin setup program is not built", "text/plain");
      return;
    }
    response.set_content(bytes, "application/octet-stream");
  });
}

}  // namespace DemoSite
