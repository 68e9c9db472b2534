#pragma once
// The demo site's plugin setup program: GET /plugin/nivrasetup.exe serves the
// demo setup program built beside the site (Demo/plugins), read afresh at
// each request; 404 when it is not built.
#include <httplib.h>

namespace DemoSite {

void InstallPluginPages(httplib::Server& server);

}  // namespace DemoSite
