#pragma once
// The demo operator's web site: one set of pages served on four loopback
// addresses with the same port, so that the reference configuration sees
// distinct hosts.
//
//   127.0.0.1  the platform: login (session cookie), server list, registration,
//              download landing page, service pages, IM and video pages, the
//              channel report, the info server (/geturl), the plugin setup
//              program, the game login handler, logout (/) and a page that
//              calls window.external
//   localhost  the game-admin host: the game pages with their `param`
//              elements (bound on ::1 too when the system has it) and the
//              loader module (/lod/nivra3d.lod)
//   127.0.0.2  the second game-admin host: the frame that carries the
//              parameters of the framed game page; alternate download host
//   127.0.0.3  alternate download host
//
// The loader module can misbehave on chosen addresses (faults): stall (send
// nothing), drop (close the connection half way) or wrong digest (one byte
// changed). Faults are set by options and at run time with
// GET /control?stall=A,B&drop=&wrongdigest= from the machine itself.
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

namespace DemoSite {

// An address set of one fault: bound addresses ("127.0.0.2"), or "all".
using AddressSet = std::set<std::string>;

struct Faults {
  AddressSet stall, drop, wrongDigest;
};

struct SiteOptions {
  std::string address = "127.0.0.1";  // the platform's address
  int port = 0;                       // 0: any free port
  std::string modulePath;             // the loader module to serve
  int packMethod = -1;                // -1 raw, 0 packed with Zip, 1 with 7z
  std::string gameKey = "vurn";
  std::string signSecret = "5f1d3c9a7e2b4d6081a3c5e7092b4d6f";
  std::string user = "demo";
  std::string password = "vurn-demo";
  Faults faults;
};

// Parses the command line; false with a message in *error on a bad argument.
bool ParseOptions(int argc, char** argv, SiteOptions* options, std::string* error);

// Runs the site until SIGINT or SIGTERM. Prints the port as the first line of
// stdout, then the credentials and addresses, then one line per request.
// Returns the process exit code.
int RunSite(const SiteOptions& options);

// The sign of an info query: the MD5 text of game key, page key, "im" and
// the secret, as the launcher computes it.
std::string InfoSign(const std::string& gameKey, const std::string& pageKey, const std::string& secret);

// The whole file; *ok is false when it cannot be read.
std::string ReadFile(const std::string& path, bool* ok);

// Text with &, <, >, " and ' replaced by their character references.
std::string EscapeHtml(const std::string& text);

}  // namespace DemoSite
