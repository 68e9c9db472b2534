// nivra-tool fetch against real servers (cpp-httplib, python's http.server): a
// download resumed within a run and across runs, the stall limit, and the
// progress bar on a terminal.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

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

std::string Pattern(size_t size) {
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i) body[i] = char(i * 31 % 251);
  return body;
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
  std::string body = Pattern(200000);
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
  // stderr is a pipe here: the log lines as they are, no progress bar.
  EXPECT_NE(run.errors.find("[WS] Web download finish : "), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find('\r'), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find('%'), std::string::npos) << run.errors;
  EXPECT_FALSE(std::filesystem::exists(out.string() + ".part"));
}

// --timeout limits a stall, not the transfer: a body that arrives slowly but
// steadily completes; a server that sends nothing fails after that long.
TEST_F(FetchCommandTest, TimeoutIsTheLongestStall) {
  server.Http().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(8, "application/octet-stream", [](size_t, size_t, httplib::DataSink& sink) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      return sink.write("s", 1);
    });
  });
  server.Http().Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  std::filesystem::path out = folder / "slow.bin";
  ToolRun slow = RunTool("fetch --timeout 1 " + server.Url("/slow") + " " + out.string());
  EXPECT_EQ(slow.exitCode, 0) << slow.errors;  // 2 s in all, never 1 s without a byte
  EXPECT_EQ(ReadFile(out), "ssssssss");

  out = folder / "missing.bin";
  ToolRun missing = RunTool("fetch --timeout 2 " + server.Url("/missing") + " " + out.string());
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.errors.find("nivra-tool: fetch " + server.Url("/missing") + ": no data for 2 s"), std::string::npos)
      << missing.errors;
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_FALSE(std::filesystem::exists(out.string() + ".part"));  // nothing arrived, nothing kept
  EXPECT_EQ(RunTool("fetch --timeout x a b").exitCode, 2);
}

// Serves body at /big.bin with an ETag. An answer from the first byte sends
// 70000 bytes and then stalls; a range request is answered with the range.
void ServeStallingFirstAnswer(TestServer& server, const std::string& body) {
  server.Http().Get("/big.bin", [&server, &body](const httplib::Request& req, httplib::Response& res) {
    res.set_header("ETag", "\"v1\"");
    if (!req.get_header_value("Range").empty()) return res.set_content(body, "application/octet-stream");
    res.set_content_provider(body.size(), "application/octet-stream",
                             [&server, &body](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset == 0) return sink.write(body.data(), 70000);
                               while (server.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                               return false;
                             });
  });
}

// The first fetch stalls after 70000 bytes and gives up after 1 s, keeping them.
void FetchUntilTheStall(const std::string& url, const std::filesystem::path& out) {
  ToolRun run = RunTool("fetch --timeout 1 " + url + " " + out.string());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find(": no data for 1 s; 70000 bytes kept in \"" + out.string() + ".part\""), std::string::npos)
      << run.errors;
  EXPECT_EQ(std::filesystem::file_size(out.string() + ".part"), 70000u);
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(FetchCommandTest, AnInterruptedFetchResumesWithIfRange) {
  std::string body = Pattern(200000);
  ServeStallingFirstAnswer(server, body);
  std::filesystem::path out = folder / "big.bin";
  FetchUntilTheStall(server.Url("/big.bin"), out);

  ToolRun run = RunTool("fetch " + server.Url("/big.bin") + " " + out.string());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(ReadFile(out), body);
  EXPECT_EQ(server.Seen().back().range, "bytes=70000-");
  EXPECT_EQ(server.Seen().back().ifRange, "\"v1\"");
  EXPECT_FALSE(std::filesystem::exists(out.string() + ".part"));
  EXPECT_FALSE(std::filesystem::exists(out.string() + ".part.meta"));
}

// Between the two runs the address comes to be served by python's http.server
// with a shorter, different file; it answers the If-Range request with the
// whole new file, and the kept bytes must not survive in the result.
TEST_F(FetchCommandTest, AnInterruptedFetchStartsOverWhenTheFileChanged) {
  std::string body = Pattern(200000);
  auto first = std::make_unique<TestServer>();
  ServeStallingFirstAnswer(*first, body);
  int port = first->Port();
  std::string url = first->Url("/big.bin");
  std::filesystem::path out = folder / "big.bin";
  FetchUntilTheStall(url, out);
  first.reset();

  std::filesystem::path site = folder / "site";
  std::filesystem::create_directories(site);
  std::string changed = Pattern(50000).substr(7) + "changed";
  std::ofstream(site / "big.bin", std::ios::binary) << changed;
  PythonHttpServer python(site.string(), port);
  ASSERT_EQ(python.Port(), port);
  ToolRun run = RunTool("fetch " + url + " " + out.string());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("resuming"), std::string::npos) << run.errors;
  EXPECT_EQ(ReadFile(out), changed);
}

TEST_F(FetchCommandTest, DrawsAProgressBarOnATerminal) {
  std::string body = Pattern(100000);
  server.Http().Get("/file", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/octet-stream");
  });
  std::filesystem::path out = folder / "file.bin";
  int terminal = -1;
  pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string url = server.Url("/file");
    ::execl(NIVRA_TOOL_PATH, NIVRA_TOOL_PATH, "fetch", url.c_str(), out.c_str(), nullptr);
    ::_exit(127);
  }
  std::string screen;
  char chunk[4096];
  for (ssize_t n; (n = ::read(terminal, chunk, sizeof chunk)) > 0;) screen.append(chunk, size_t(n));
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(terminal);
  EXPECT_EQ(WEXITSTATUS(status), 0) << screen;
  EXPECT_NE(screen.find("\r["), std::string::npos) << screen;
  EXPECT_NE(screen.find("100.0%"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[WS] Web download finish : "), std::string::npos) << screen;
  EXPECT_EQ(ReadFile(out), body);
}

}  // namespace
