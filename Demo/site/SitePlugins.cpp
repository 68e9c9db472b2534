#include "SitePlugins.h"

#include <fstream>
#include <sstream>
#include <string>

namespace DemoSite {

void InstallPluginPages(httplib::Server& server) {
  server.Get("/plugin/nivrasetup.exe", [](const httplib::Request&, httplib::Response& response) {
    std::ifstream file(NIVRA_DEMO_PLUGIN_SETUP, std::ios::binary);
    std::ostringstream bytes;
    if (!file || !(bytes << file.rdbuf())) {
      response.status = 404;
      response.set_content("the demo plugin setup program is not built", "text/plain");
      return;
    }
    response.set_content(bytes.str(), "application/octet-stream");
  });
}

}  // namespace DemoSite
