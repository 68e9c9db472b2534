#pragma once
// The demo operator's newer launcher build, for the self-update.
//
//   GET /client/NAME.md5   the newer build's MD5 text as the launcher computes
//                          it of a file (the engine digest, 32 lowercase
//                          hexadecimal digits, no line end)
//   GET /client/NAME       the newer build's bytes
//
// NAME is whatever program name the configuration asks for. The newer build
// is the file that the environment variable NIVRA_DEMO_NEWER_BUILD names when the
// site starts; it is read at each request, so it may be made after the site
// is listening (the demo's script is stamped with the site's port). Without
// the variable, or while the file cannot be read, /client/ answers 404 and
// the launcher keeps the build it has.
#include <httplib.h>

namespace DemoSite {

void InstallUpdateRoutes(httplib::Server& server);

}  // namespace DemoSite
