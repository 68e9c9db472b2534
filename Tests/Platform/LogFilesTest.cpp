#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "Common/EngineCore.h"
#include "Common/Log.h"
#include "Platform/Directories.h"
#include "Platform/LogFiles.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Thread.h"
#include "Common/Utf8Text.h"
#include "TempFolder.h"

using namespace Nivra;
using namespace NivraTest;

namespace {

// Strips the leading "yyyy/mm/dd-hh:mm:ss " of every CR LF line; "?" marks a line without one.
std::string WithoutTimestamps(const std::string& text) {
  const std::string pattern = "0000/00/00-00:00:00 ";
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    bool stamped = line.size() >= pattern.size();
    for (size_t i = 0; stamped && i < pattern.size(); ++i)
      stamped = pattern[i] == '0' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == pattern[i];
    out += stamped ? line.substr(pattern.size()) : "?" + line;
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return out;
}

// Runs each test in a fresh current directory with the core's sinks restored afterwards.
class LogFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = *gEngineCore;
    previousDirectory = GetCurrentDirectory();
    ASSERT_TRUE(SetCurrentDirectory(Engine(folder.Path())));
    program = ToUtf8(GetProgramName());
  }
  void TearDown() override {
    if (gEngineCore->closeLogs) gEngineCore->closeLogs();
    *gEngineCore = saved;
    SetCurrentDirectory(previousDirectory);
  }

  // The file's UTF-16 content after its byte order mark, as UTF-8; fails when the mark is missing.
  std::string TextOf(const std::string& name) {
    std::string bytes = ReadBytes(folder.Sys(name));
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << name;
    EXPECT_EQ(bytes.size() % 2, 0u);
    std::u16string text((bytes.size() - 2) / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
    return ToUtf8(text.c_str());
  }

  TempFolder folder;
  EngineCore saved;
  String previousDirectory;
  std::string program;
};

TEST_F(LogFilesTest, NamesCarryProgramAndTagAndLinesAreUtf16WithCrLf) {
  OpenLogFiles(u"mc1234");
  ASSERT_EQ(gEngineCore->messageSink, FileSink);
  ASSERT_EQ(gEngineCore->errorSink, FileSink);
  ASSERT_NE(gEngineCore->closeLogs, nullptr);
  PrintMessage(u"[MC] \u542f\u52a8 %d", 7);
  LogError(u"[MC] failed");

  std::string trace = TextOf(program + "-mc1234-[Trace].log");
  std::string error = TextOf(program + "-mc1234-[Error].log");
  EXPECT_EQ(WithoutTimestamps(trace), "[MC] \xe5\x90\xaf\xe5\x8a\xa8 7\r\n[MC] failed\r\n");
  EXPECT_EQ(WithoutTimestamps(error), "[MC] failed\r\n");
}

TEST_F(LogFilesTest, EmptyTagLeavesOutTheSecondSeparator) {
  OpenLogFiles(u"");
  EXPECT_TRUE(Exists(folder.Sys(program + "-[Trace].log")));
  EXPECT_TRUE(Exists(folder.Sys(program + "-[Error].log")));
  OpenLogFiles(nullptr);  // reopening replaces (and closes) the files held before
  EXPECT_EQ(TextOf(program + "-[Trace].log"), "");
}

TEST_F(LogFilesTest, UncreatableFilesLeaveTheChannelsAsTheyWere) {
  WriteBytes(folder.Sys(program + "-x-[Trace].log"), "");
  ::mkdir(folder.Sys(program + "-x-[Error].log").c_str(), 0755);  // a folder in the way
  gEngineCore->errorSink = nullptr;
  OpenLogFiles(u"x");
  EXPECT_EQ(gEngineCore->messageSink, FileSink);
  EXPECT_EQ(gEngineCore->errorSink, nullptr);
}

TEST_F(LogFilesTest, CloseLogsClosesBothFilesAndDetachesTheSinks) {
  OpenLogFiles(u"c");
  gEngineCore->closeLogs();
  EXPECT_EQ(gEngineCore->messageSink, nullptr);
  EXPECT_EQ(gEngineCore->errorSink, nullptr);
  EXPECT_EQ(gEngineCore->messageSinkData, nullptr);
}

TEST_F(LogFilesTest, FileSinkIgnoresNullAndInvalidHandles) {
  EXPECT_EQ(FileSink(u"x", nullptr, 1), 0);
  EXPECT_EQ(FileSink(u"x", reinterpret_cast<void*>(intptr_t(-1)), 1), 0);
}

struct SinkWriters {
  void* handle;
};

TEST_F(LogFilesTest, LinesFromManyThreadsNeverTear) {
  OpenLogFiles(u"threads");
  SinkWriters writers{gEngineCore->messageSinkData};
  constexpr int kThreads = 6;
  constexpr int kLines = 300;
  std::vector<std::unique_ptr<Thread>> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.push_back(std::make_unique<Thread>());
    ASSERT_TRUE(threads.back()->Start(
        [](void* data) {
          auto* writers = static_cast<SinkWriters*>(data);
          std::u16string line = u"[MC] thread " + std::u16string(200, u'\u6587') + u" end";
          for (int i = 0; i < kLines; ++i) FileSink(line.c_str(), writers->handle, 1);
        },
        &writers));
  }
  for (auto& thread : threads) thread->Join();
  std::string text = TextOf(program + "-threads-[Trace].log");
  std::string line = "[MC] thread ";
  for (int i = 0; i < 200; ++i) line += "\xe6\x96\x87";
  line += " end\r\n";
  ASSERT_EQ(text.size(), line.size() * kThreads * kLines);
  for (size_t at = 0; at < text.size(); at += line.size()) ASSERT_EQ(text.compare(at, line.size(), line), 0) << at;
}

}  // namespace
