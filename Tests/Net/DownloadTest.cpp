// The download service against real HTTP servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "LogCapture.h"
#include "Net/WebTransfer.h"
#include "TestServer.h"

using namespace Nivra;
using namespace NetTest;

namespace {

std::string Pattern(size_t size) {
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i) body[i] = char('a' + (i * 7 + i / 26) % 26);
  return body;
}

std::string Contents(const MemoryBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.Data()), size_t(buffer.Size()));
}

// What a sink received, following its offsets: a piece at 0 starts it over.
struct SinkCopy {
  std::string bytes;
  bool offsetsMatch = true;
  std::atomic<int64_t> held{0};  // readable while the download runs

  static void Receive(const void* data, size_t n, int64_t before, void* arg1, void*) {
    SinkCopy* copy = static_cast<SinkCopy*>(arg1);
    if (before == 0) copy->bytes.clear();
    copy->offsetsMatch = copy->offsetsMatch && before == int64_t(copy->bytes.size());
    copy->bytes.append(static_cast<const char*>(data), n);
    copy->held = int64_t(copy->bytes.size());
  }
};

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Waits for an asynchronous download to publish 1.0, then stops its thread.
bool Finish(TaskThread* task, const float& progress, int limitMs = 8000) {
  bool done = WaitFor([&] { return readProgress(&progress) >= 1.0f; }, limitMs);
  freeTaskThread(task);
  return done;
}

class DownloadTest : public testing::Test {
 protected:
  TestServer server;
  MemoryBuffer buffer;
  float progress = -1.0f;
  LogCapture log;
};

TEST_F(DownloadTest, DownloadsTheWholeBodyWithTheServiceHeaders) {
  const std::string body = Pattern(1000);
  server.Http().Get("/file", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/octet-stream");
  });
  TaskThread* task = downloadToBuffer(server.Url16("/file").c_str(), &buffer, 0, 0, -1, nullptr, u"sid=42; u=me",
                                      &progress);
  ASSERT_NE(task, nullptr);
  ASSERT_TRUE(Finish(task, progress));
  EXPECT_EQ(Contents(buffer), body);
  ASSERT_EQ(server.Seen().size(), 1u);
  SeenRequest seen = server.Seen()[0];
  EXPECT_EQ(seen.userAgent, "libcurl-agent/1.0");
  EXPECT_EQ(seen.accept, "*/*");
  EXPECT_EQ(seen.connection, "Keep-Alive");
  EXPECT_EQ(seen.cookie, "sid=42; u=me");
  EXPECT_EQ(seen.range, "");  // range 0 to the end sets neither range nor resume offset
  EXPECT_TRUE(LogCapture::Contains(u"[WS] Web download finish : 127.0.0.1:"));
  EXPECT_TRUE(LogCapture::Contains(u" <-> 127.0.0.1:" + std::u16string(server.Url16("").substr(17)) + u" (200)"));
}

TEST_F(DownloadTest, ResumesADroppedConnectionAfterTheBytesReceived) {
  const std::string body = Pattern(1000);
  std::atomic<int> calls{0};
  server.Http().Get("/drop", [&](const httplib::Request& req, httplib::Response& res) {
    if (calls++ == 0 && req.get_header_value("Range").empty()) {
      res.set_content_provider(body.size(), "application/octet-stream",
                               [&](size_t, size_t, httplib::DataSink& sink) {
                                 sink.write(body.data(), 300);
                                 return false;  // drop the connection after 300 bytes
                               });
      return;
    }
    res.set_content(body, "application/octet-stream");  // answers the range itself
  });
  TaskThread* task = downloadToBuffer(server.Url16("/drop").c_str(), &buffer, 0, 0, -1, nullptr, nullptr, &progress);
  ASSERT_TRUE(Finish(task, progress));
  EXPECT_EQ(Contents(buffer), body);
  std::vector<SeenRequest> seen = server.Seen();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.back().range, "bytes=300-");
}

TEST_F(DownloadTest, HttpErrorsGiveZeroProgressAndRetryEverySecond) {
  for (int status : {404, 500}) {
    std::string path = "/status" + std::to_string(status);
    server.Http().Get(path, [status](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content("error page", "text/plain");
    });
  }
  float progress404 = -1, progress500 = -1;
  MemoryBuffer buffer500;
  TaskThread* task404 =
      downloadToBuffer(server.Url16("/status404").c_str(), &buffer, 0, 0, -1, nullptr, nullptr, &progress404);
  TaskThread* task500 =
      downloadToBuffer(server.Url16("/status500").c_str(), &buffer500, 0, 0, -1, nullptr, nullptr, &progress500);
  EXPECT_TRUE(WaitFor([&] { return server.CountOf("/status404") >= 2 && server.CountOf("/status500") >= 2; }, 4000));
  EXPECT_EQ(readProgress(&progress404), 0.0f);
  EXPECT_EQ(readProgress(&progress500), 0.0f);
  freeTaskThread(task404);
  freeTaskThread(task500);
  EXPECT_EQ(buffer.Size(), 0);  // error pages are not part of the download
  size_t after = server.CountOf("/status404");
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  EXPECT_EQ(server.CountOf("/status404"), after);  // stopped means no more retries
}

TEST_F(DownloadTest, FollowsRedirectChainsUpToEightTargets) {
  server.Http().Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    int hop = std::stoi(req.matches[1]);
    static const int kCodes[] = {301, 302, 303};
    res.status = kCodes[hop % 3];
    res.set_header("Location", hop == 3 ? "/end3" : "/hop/" + std::to_string(hop + 1));
    res.set_content("redirect " + std::to_string(hop), "text/plain");
  });
  server.Http().Get(R"(/end(\d+))", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("the end", "text/plain");
  });
  // A short chain of 301, 302 and 303 ends at its target.
  downloadToBuffer(server.Url16("/hop/1").c_str(), &buffer, -1, 0, -1, nullptr, nullptr, &progress);
  EXPECT_EQ(Contents(buffer), "the end");
  EXPECT_EQ(progress, 1.0f);

  // Nine hops from /hop/4: eight targets are followed, the ninth answer is the result.
  downloadToBuffer(server.Url16("/hop/4").c_str(), &buffer, -1, 0, -1, nullptr, nullptr, &progress);
  EXPECT_EQ(Contents(buffer), "redirect 12");
  EXPECT_EQ(server.CountOf("/hop/13"), 0u);
  EXPECT_EQ(progress, 1.0f);
}

TEST_F(DownloadTest, RemembersARedirectPerHandle) {
  server.Http().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/target", 302);
  });
  server.Http().Get("/target", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("target body", "text/plain");
  });
  TransferHandle* handle = createTransferHandle();
  ASSERT_NE(handle, nullptr);
  addTransferHeader(handle, u"X-Extra: 1");
  for (int i = 0; i < 2; ++i) {
    downloadToBuffer(server.Url16("/moved").c_str(), &buffer, -1, 0, -1, handle, nullptr, &progress);
    EXPECT_EQ(Contents(buffer), "target body");
  }
  EXPECT_EQ(server.CountOf("/moved"), 1u);  // the second download went straight to the target
  EXPECT_EQ(server.CountOf("/target"), 2u);
  freeTransferHandle(handle);
}

TEST_F(DownloadTest, RequestsTheRangeAndDeliversToASink) {
  const std::string body = Pattern(1000);
  server.Http().Get("/file", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/octet-stream");
  });
  downloadToBuffer(server.Url16("/file").c_str(), &buffer, -1, 100, 200, nullptr, nullptr, &progress);
  EXPECT_EQ(Contents(buffer), body.substr(100, 100));
  EXPECT_EQ(server.Seen().back().range, "bytes=100-199");

  SinkCopy copy;
  downloadToSink(server.Url16("/file").c_str(), SinkCopy::Receive, &copy, nullptr, -1, 0, -1, nullptr, nullptr,
                 &progress);
  EXPECT_EQ(copy.bytes, body);
  EXPECT_TRUE(copy.offsetsMatch);
}

// Serves body at path; every answer stops (drops the connection) once byte
// dropAt has been sent.
void ServeDroppingAt(TestServer& server, const std::string& path, const std::string& body, size_t dropAt) {
  server.Http().Get(path, [&body, dropAt](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(body.size(), "application/octet-stream",
                             [&body, dropAt](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset < dropAt) sink.write(body.data() + offset, dropAt - offset);
                               return false;
                             });
  });
}

// A resume whose request is redirected to a mirror: the mirror sends the file
// from its first byte, so the file or sink must start over rather than put
// those bytes after the ones already held.
TEST_F(DownloadTest, AResumeAnsweredByARedirectStartsOver) {
  const std::string body = Pattern(1000);
  server.Http().Get("/moving", [&](const httplib::Request& req, httplib::Response& res) {
    if (!req.get_header_value("Range").empty()) return res.set_redirect("/mirror", 302);
    res.set_content_provider(body.size(), "application/octet-stream", [&](size_t, size_t, httplib::DataSink& sink) {
      sink.write(body.data(), 300);
      return false;
    });
  });
  server.Http().Get("/mirror", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/octet-stream");
  });

  SinkCopy copy;
  TaskThread* task = downloadToSink(server.Url16("/moving").c_str(), SinkCopy::Receive, &copy, nullptr, 0, 0, -1,
                                    nullptr, nullptr, &progress);
  ASSERT_TRUE(Finish(task, progress));
  EXPECT_EQ(copy.bytes.size(), body.size());
  EXPECT_EQ(copy.bytes, body);
  EXPECT_TRUE(copy.offsetsMatch);

  std::string path = testing::TempDir() + "redirected-resume.bin";
  TransferPosition position;
  float fileProgress = 0;
  task = downloadToFile(server.Url16("/moving").c_str(), std::fopen(path.c_str(), "w+b"), &position, 0, nullptr,
                        nullptr, &fileProgress);
  ASSERT_TRUE(Finish(task, fileProgress));
  EXPECT_EQ(ReadWhole(path), body);
  EXPECT_EQ(position.received, int64_t(body.size()));
  std::filesystem::remove(path);
}

// cpp-httplib answers a range request whose body it streams in chunks with 206
// and the whole file, naming no range: the bytes are taken from the first one.
TEST_F(DownloadTest, A206ThatNamesNoRangeIsTakenFromTheFirstByte) {
  const std::string body = Pattern(1000);
  server.Http().Get("/chunked", [&](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("Range").empty()) {
      res.set_content_provider(body.size(), "application/octet-stream", [&](size_t, size_t, httplib::DataSink& sink) {
        sink.write(body.data(), 300);
        return false;
      });
      return;
    }
    res.set_chunked_content_provider("application/octet-stream", [&](size_t offset, httplib::DataSink& sink) {
      if (offset == 0) sink.write(body.data(), body.size());
      else sink.done();
      return true;
    });
  });
  SinkCopy copy;
  TaskThread* task = downloadToSink(server.Url16("/chunked").c_str(), SinkCopy::Receive, &copy, nullptr, 0, 0, -1,
                                    nullptr, nullptr, &progress);
  ASSERT_TRUE(Finish(task, progress));
  EXPECT_EQ(server.Seen().back().range, "bytes=300-");
  EXPECT_EQ(copy.bytes, body);
  EXPECT_TRUE(copy.offsetsMatch);
}

// After a dropped connection the retry reaches python's http.server, which
// ignores Range and sends the whole file with 200: the download starts over
// and completes instead of refusing that answer on every retry.
TEST_F(DownloadTest, AServerIgnoringRangeAfterADropMakesTheDownloadStartOver) {
  const std::string body = Pattern(300000);
  std::filesystem::path site = std::filesystem::path(testing::TempDir()) / ("ignores-range-" + std::to_string(::getpid()));
  std::filesystem::create_directories(site);
  std::ofstream(site / "file.bin", std::ios::binary) << body;

  auto first = std::make_unique<TestServer>();
  ServeDroppingAt(*first, "/file.bin", body, 100000);
  int port = first->Port();
  std::u16string url = first->Url16("/file.bin");
  SinkCopy copy;
  TaskThread* task = downloadToSink(url.c_str(), SinkCopy::Receive, &copy, nullptr, 0, 0, -1, nullptr, nullptr,
                                    &progress);
  ASSERT_TRUE(WaitFor([&] { return copy.held.load() == 100000; }, 4000));
  first.reset();
  PythonHttpServer python(site.string(), port);
  ASSERT_EQ(python.Port(), port);
  ASSERT_TRUE(Finish(task, progress, 15000));
  EXPECT_EQ(copy.bytes, body);
  EXPECT_TRUE(copy.offsetsMatch);
  std::filesystem::remove_all(site);
}

// A server that sends the first bytes of a long body and then one byte every
// 200 ms (or nothing at all) until it is shut down.
void ServeTrickle(TestServer& server, const std::string& path, bool stall) {
  server.Http().Get(path, [&server, stall](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(100000, "application/octet-stream",
                             [&server, stall](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset == 0) return sink.write(std::string(100, 'x').data(), 100);
                               for (int i = 0; i < 10 && server.Running(); ++i)
                                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
                               if (!server.Running()) return false;
                               return stall ? true : sink.write("y", 1);
                             });
  });
}

TEST_F(DownloadTest, StopEndsARunningTransfer) {
  ServeTrickle(server, "/trickle", false);
  TaskThread* task = downloadToBuffer(server.Url16("/trickle").c_str(), &buffer, 0, 0, -1, nullptr, nullptr, &progress);
  ASSERT_TRUE(WaitFor([&] { return readProgress(&progress) > 0.0f; }, 4000));
  auto before = std::chrono::steady_clock::now();
  freeTaskThread(task);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  EXPECT_TRUE(LogCapture::Contains(u"[WS] Web download aborted at thread "));
  EXPECT_LT(readProgress(&progress), 1.0f);
}

TEST_F(DownloadTest, SynchronousCallRunsOneLimitedAttempt) {
  ServeTrickle(server, "/trickle", false);
  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(downloadToBuffer(server.Url16("/trickle").c_str(), &buffer, 3000, 0, -1, nullptr, nullptr, &progress),
            nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(8));
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2500));
  EXPECT_EQ(server.CountOf("/trickle"), 1u);
  EXPECT_LT(progress, 1.0f);
  EXPECT_GE(buffer.Size(), 100);  // what arrived is kept for a later resume
}

TEST_F(DownloadTest, SlowStallingServerIsAbortedForLowSpeed) {
  ServeTrickle(server, "/stall", true);
  auto before = std::chrono::steady_clock::now();
  downloadToBuffer(server.Url16("/stall").c_str(), &buffer, -1, 0, -1, nullptr, nullptr, &progress);
  auto took = std::chrono::steady_clock::now() - before;
  EXPECT_GE(took, std::chrono::seconds(9));
  EXPECT_LT(took, std::chrono::seconds(30));
  EXPECT_LT(progress, 1.0f);
  EXPECT_EQ(buffer.Size(), 100);
}

TEST(TaskThreadTest, RunsQueuedStepsUntilTheyFinish) {
  struct Counter {
    std::atomic<int> runs{0};
  } repeated, once;
  auto step = [](TaskThread*, void* data, int32_t value) -> int32_t {
    return static_cast<Counter*>(data)->runs.fetch_add(1) + 1 < value ? 1 : 0;
  };
  TaskThread* thread = new TaskThread;
  thread->useLock = true;
  queueTask(thread, step, &repeated, 5);  // requeued until it ran 5 times
  for (int i = 0; i < 40; ++i) queueTask(thread, step, &once, 0);  // grows the ring past 16
  ASSERT_EQ(startThread(thread, 10, false), 1);
  EXPECT_EQ(startThread(thread, 10, false), 0);  // already running
  EXPECT_TRUE(WaitFor([&] { return repeated.runs.load() >= 5 && thread->idle.load() == 1; }, 8000));
  EXPECT_EQ(repeated.runs.load(), 5);
  EXPECT_EQ(once.runs.load(), 40);
  EXPECT_FALSE(isStopping(thread));
  stopTaskThread(thread);
  EXPECT_TRUE(isStopping(thread));
  queueTask(thread, step, &once, 100);  // ignored after the stop
  EXPECT_EQ(thread->queueLength, 0);
  delete thread;
}

}  // namespace
