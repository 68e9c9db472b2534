#include "SiteHall.h"

#include <httplib.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace DemoSite {

void InstallHallPages(httplib::Server& server) {
  auto installer = std::make_shared<std::string>();
  std::ifstream in(NIVRA_DEMO_HALL_INSTALLER, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  *installer = bytes.str();
  server.Get("/hall/hall.exe", [installer](const httplib::Request&, httplib::Response& response) {
    if (installer->empty()) {
      response.status = 404;
      return;
    }
    response.set_content(*installer, "application/octet-stream");
  });
}

}  // namespace DemoSite
