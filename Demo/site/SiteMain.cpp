// nivra-demo-site: the demo operator's web site (DemoSite.h lists what it
// serves and where).
//
// usage: nivra-demo-site --module FILE [--address A] [--port N] [--pack | --pack-7z]
//          [--stall ADDR] [--drop ADDR] [--wrong-digest ADDR]
//          [--game-key K] [--sign-secret S] [--user U] [--password P]
#include <cstdio>
#include <string>

#include "DemoSite.h"

int main(int argc, char** argv) {
  DemoSite::SiteOptions options;
  std::string error;
  if (!DemoSite::ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr,
                 "nivra-demo-site: %s\nusage: nivra-demo-site --module FILE [--address A] [--port N] "
                 "[--pack | --pack-7z] [--stall ADDR] [--drop ADDR] [--wrong-digest ADDR] [--game-key K] "
                 "[--sign-secret S] [--user U] [--password P]\n",
                 error.c_str());
    return 2;
  }
  return DemoSite::RunSite(options);
}
