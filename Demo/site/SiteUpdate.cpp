#include "SiteUpdate.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Common/Digest.h"

namespace DemoSite {

namespace {

bool ReadBuild(const std::string& path, std::string* bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  *bytes = content.str();
  return !bytes->empty();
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
