#include "SiteUpdate.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Common/Digest.h"
#include "DemoSite.h"

namespace DemoSite {

namespace {

bool ReadBuild(const std::string& path, std::string* bytes) {
  bool ok = false;
  *bytes = ReadFile(path, &ok);
  return ok && !bytes->empty();
}

// The engine digest text, as the launcher computes it of its own file.
std::string Md5Text(const std::string& bytes) {
  Nivra::String text = Nivra::FormatDigest(Nivra::DigestStart(bytes.data(), bytes.size()));
  return std::string(text.Buffer(), text.Buffer() + text.Length());
}

}  // namespace

void InstallUpdateRoutes(httplib::Server& server) {
  const char* configured = std::getenv("NIVRA_DEMO_NEWER_BUILD");
  if (configured == nullptr || *configured == 0) return;
  auto build = std::make_shared<const std::string>(configured);
  server.Get(R"(/client/(.+)\.md5)", [build](const httplib::Request&, httplib::Response& response) {
    std::string bytes;
    if (!ReadBuild(*build, &bytes)) {
      response.status = 404;
      return;
    }
    response.set_content(Md5Text(bytes), "text/plain");
  });
  server.Get(R"(/client/(.+))", [build](const httplib::Request&, httplib::Response& response) {
    std::string bytes;
    if (!ReadBuild(*build, &bytes)) {
      response.status = 404;
      return;
    }
    response.set_content(std::move(bytes), "application/octet-stream");
  });
}

}  // namespace DemoSite
