#pragma once
// The demo game hall's pages on the platform's site: its installer, which the
// reference configuration downloads as "hall.exe" while the hall is missing.
namespace httplib {
class Server;
}

namespace DemoSite {

// GET /hall/hall.exe: the demo hall installer built with the site.
void InstallHallPages(httplib::Server& server);

}  // namespace DemoSite
