#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/Assert.h"
#include "Common/EngineCore.h"
#include "Common/Log.h"
#include "Common/Memory.h"
#include "TestText.h"

using namespace Nivra;

namespace {

struct Capture {
  std::vector<std::u16string> calls;
  std::vector<int> newlines;
};

int CaptureSink(Text text, void* data, int newline) {
  auto* capture = static_cast<Capture*>(data);
  capture->calls.push_back(text);
  capture->newlines.push_back(newline);
  return 1;
}

std::vector<std::u16string>* sDebugCalls = nullptr;
void CaptureDebug(Text text) { sDebugCalls->push_back(text); }

class LogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    gEngineCore->messageSink = gEngineCore->errorSink = nullptr;
    gEngineCore->messageSinkData = gEngineCore->errorSinkData = nullptr;
    SetDebugOutput(nullptr);
    gLogEnabled = 1;
  }
};

bool IsTimestamp(const std::u16string& text) {
  // "2014/10/30-09:05:07 "
  if (text.size() != 20 || text[4] != u'/' || text[7] != u'/' || text[10] != u'-' || text[19] != u' ') return false;
  return text[13] == u':' && text[16] == u':';
}

}  // namespace

TEST_F(LogTest, WithoutSinkThreeDebugOutputCalls) {
  std::vector<std::u16string> calls;
  sDebugCalls = &calls;
  SetDebugOutput(CaptureDebug);
  PrintMessage(u"x");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_TRUE(IsTimestamp(calls[0])) << NivraTest::Show(calls[0]);
  EXPECT_EQ(calls[1], u"x");
  EXPECT_EQ(calls[2], u"\r\n");
}

TEST_F(LogTest, SinkGetsTimestampThenLine) {
  Capture trace;
  gEngineCore->messageSink = CaptureSink;
  gEngineCore->messageSinkData = &trace;
  PrintMessage(u"[MC] value %d of %ls", 3, u"x");
  ASSERT_EQ(trace.calls.size(), 2u);
  EXPECT_TRUE(IsTimestamp(trace.calls[0]));
  EXPECT_EQ(trace.newlines[0], 0);
  EXPECT_EQ(trace.calls[1], u"[MC] value 3 of x");
  EXPECT_EQ(trace.newlines[1], 1);

  gLogEnabled = 0;
  PrintMessage(u"dropped");
  EXPECT_EQ(trace.calls.size(), 2u);
}

TEST_F(LogTest, LogErrorWritesOncePerDistinctSink) {
  Capture same;
  gEngineCore->messageSink = gEngineCore->errorSink = CaptureSink;
  gEngineCore->messageSinkData = gEngineCore->errorSinkData = &same;
  LogError(u"[NV] failure");
  EXPECT_EQ(same.calls.size(), 2u);  // one timestamp, one line

  Capture trace, errors;
  gEngineCore->messageSinkData = &trace;
  gEngineCore->errorSinkData = &errors;
  EXPECT_EQ(SinksAreSame(), 0);
  LogError(u"[NV] failure %d", 7);
  ASSERT_EQ(trace.calls.size(), 2u);
  ASSERT_EQ(errors.calls.size(), 2u);
  EXPECT_EQ(trace.calls[1], u"[NV] failure 7");
  EXPECT_EQ(errors.calls[1], u"[NV] failure 7");
}

TEST_F(LogTest, FailedAssertionReportsAndContinues) {
  Capture errors;
  gEngineCore->errorSink = CaptureSink;
  gEngineCore->errorSinkData = &errors;
  bool result = NIVRA_CHECK(1 + 1 == 3, "node != _null");
  EXPECT_FALSE(result);
  ASSERT_EQ(errors.calls.size(), 2u);
  std::u16string report = errors.calls[1];
  std::u16string expectedStart = u"Build Date : ";
  expectedStart += BuildDate();
  expectedStart += u"\r\nAssertion Failed : node != _null\r\nTests/Common/LogTest.cpp:";
  EXPECT_EQ(report.substr(0, expectedStart.size()), expectedStart) << NivraTest::Show(report);
  // "Oct 30 2014": three-letter month, day, four-digit year.
  std::u16string date = BuildDate();
  EXPECT_EQ(date.size(), 11u);
}

TEST_F(LogTest, AllocatorLimits) {
  std::vector<std::u16string> calls;
  sDebugCalls = &calls;
  SetDebugOutput(CaptureDebug);
  EXPECT_EQ(Alloc(0), nullptr);
  EXPECT_EQ(Alloc(0x7FFFFFFF), nullptr);
  EXPECT_TRUE(calls.empty());  // refused sizes are not reported
  void* p = Alloc(16);
  EXPECT_NE(p, nullptr);
  Free(p);
  Free(nullptr);
}

TEST_F(LogTest, ReferenceCountedBlocks) {
  const char data[] = "payload";
  void* block = CreateBlockCopy(data, sizeof data);
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(static_cast<char*>(block), "payload");
  EXPECT_EQ(static_cast<uint32_t*>(block)[-2], 0x4642544Eu);
  EXPECT_EQ(AddRefBlock(block), block);
  EXPECT_EQ(ReleaseBlock(block), 0);
  EXPECT_EQ(ReleaseBlock(block), 1);
  EXPECT_EQ(ReleaseBlock(nullptr), 1);
  EXPECT_EQ(AddRefBlock(nullptr), nullptr);
  EXPECT_EQ(CreateBlock(0), nullptr);

  // A damaged header is reported and the block left alone.
  Capture errors;
  gEngineCore->errorSink = CaptureSink;
  gEngineCore->errorSinkData = &errors;
  uint32_t fake[4] = {0x12345678, 1, 0, 0};
  EXPECT_EQ(ReleaseBlock(fake + 2), 0);
  ASSERT_GE(errors.calls.size(), 2u);
  EXPECT_NE(errors.calls[1].find(u"( (_dword*) realbuffer )[0] == 0x4642544E"), std::u16string::npos);
}

TEST_F(LogTest, RandomGenerator) {
  gEngineCore->randomSeed = 0;
  EXPECT_EQ(Random(), (2531011u >> 16) & 0x7FFF);
  EXPECT_EQ(RandomRange(5, 5), 5u);
  for (int i = 0; i < 100; ++i) {
    uint32_t v = RandomRange(9, 3);
    EXPECT_GE(v, 3u);
    EXPECT_LE(v, 9u);
  }
  // The whole 32-bit range: every value is in it, and draws reach its top.
  uint32_t highest = 0;
  for (int i = 0; i < 100; ++i) highest = std::max(highest, RandomRange(0, 0xFFFFFFFFu));
  EXPECT_GT(highest, 0x80000000u);
}
