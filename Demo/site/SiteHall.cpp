#include "SiteHall.h"

#include <httplib.h>

#include <memory>

#include "DemoSite.h"

namespace DemoSite {

void InstallHallPages(httplib::Server& server) {
  bool ok = false;  // an installer that cannot be read is empty: 404
  auto installer = std::make_shared<const std::string>(ReadFile(NIVRA_DEMO_HALL_INSTALLER, &ok));
  server.Get("/hall/hall.exe", [installer](const httplib::Request&, httplib::Response& response) {
    if (installer->empty()) {
      response.status = 404;
      return;
    }
    response.set_content(*installer, "application/octet-stream");
  });
}

}  // namespace DemoSite
