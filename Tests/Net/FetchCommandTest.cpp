// nivra-tool fetch against a real server: a complete download, a resumed one,
// and the timeout.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestServer.h"

using namespace NetTest;

namespace {

struct ToolRun {
  int exitCode;
  std::string errors;
};

ToolRun RunTool(const std::string& arguments) {
  std::string command = std::string(NIVRA_TOOL_PATH) + " " + arguments + " 2>&1 >/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
  int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class FetchCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("nivra-fetch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  TestServer server;
  std::filesystem::path folder;
};

TEST_F(FetchCommandTest, WritesTheWholeFileAfterADroppedConnection) {
  std::string body(200000, 'z');
  for (size_t i = 0; i < body.size(); ++i) body[i] = char(i * 31 % 251);
  std::atomic<int> calls{0};
  server.Http().Get("/big.bin", [&](const httplib::Request&, httplib::Response& res) {
    if (calls++ == 0) {
      res.set_content_provider(body.size(), "application/octet-stream", [&](size_t, size_t, httplib::DataSink& sink) {
        sink.write(body.data(), 70000);
        return false;
      });
      return;
    }
    res.set_content(body, "application/octet-stream");
  });
  std::filesystem::path out = folder / "big.bin";
  ToolRun run = RunTool("fetch " + server.Url("/big.bin") + " " + out.string());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(ReadFile(out), body);
  EXPECT_EQ(server.Seen().back().range, "bytes=70000-");
  EXPECT_NE(run.errors.find("100.0%"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out.string() + ".part"));
}

TEST_F(FetchCommandTest, FailsClearlyWhenTheTimeoutPasses) {
  server.Http().Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  std::filesystem::path out = folder / "missing.bin";
  ToolRun run = RunTool("fetch --timeout 2 " + server.Url("/missing") + " " + out.string());
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.errors.find("nivra-tool: fetch " + server.Url("/missing") + ": timed out after 2 s"), std::string::npos)
      << run.errors;
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_FALSE(std::filesystem::exists(out.string() + ".part"));
  EXPECT_EQ(RunTool("fetch --timeout x a b").exitCode, 2);
}

}  // namespace
