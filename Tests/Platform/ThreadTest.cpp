#include <gtest/gtest.h>

#include <atomic>
#include <ctime>

#include "Platform/AlertableSleep.h"
#include "Platform/Clock.h"
#include "Platform/Event.h"
#include "Platform/Lock.h"
#include "Platform/PeriodicTimer.h"
#include "Platform/Thread.h"

using namespace Nivra;

namespace {

// Generous limit for waits that must end early; never reached when the code works.
constexpr uint32_t kLongWait = 30000;

struct SleepProbe {
  Event started{1};
  std::atomic<int> result{-1};
};

TEST(AlertableSleepTest, AlertThreadWakesTheSleepingThread) {
  SleepProbe probe;
  Thread sleeper;
  ASSERT_TRUE(sleeper.Start(
      [](void* data) {
        auto* probe = static_cast<SleepProbe*>(data);
        probe->started.Set();
        probe->result = AlertableSleep(kInfiniteWait);
      },
      &probe));
  ASSERT_TRUE(probe.started.Wait(kLongWait));
  ASSERT_TRUE(AlertThread(sleeper.Id()));
  sleeper.Join();
  EXPECT_EQ(probe.result, 1);
}

TEST(AlertableSleepTest, AnAlertSentBeforeTheSleepIsKeptOnceAndTimeoutsReturnZero) {
  ASSERT_TRUE(AlertThread(CurrentThreadId()));
  EXPECT_EQ(AlertableSleep(kLongWait), 1);
  EXPECT_EQ(AlertableSleep(1), 0);  // the alert was consumed
  EXPECT_EQ(AlertableSleep(0), 0);
  EXPECT_FALSE(AlertThread(0));
  EXPECT_FALSE(AlertThread(0x7FFFFFF0));  // no such thread
}

struct LockProbe {
  Lock lock;
  Event firstInside{1};
  Event secondInside{1};
  std::atomic<int> inside{0};
};

TEST(LockTest, DisabledLockLetsTwoThreadsIn) {
  LockProbe probe;
  probe.lock.SetEnabled(0);
  probe.lock.Enter();
  Thread other;
  ASSERT_TRUE(other.Start(
      [](void* data) {
        auto* probe = static_cast<LockProbe*>(data);
        probe->lock.Enter();
        probe->secondInside.Set();
        probe->lock.Leave();
      },
      &probe));
  EXPECT_TRUE(probe.secondInside.Wait(kLongWait));  // entered while we are inside
  probe.lock.Leave();
  other.Join();
}

TEST(LockTest, EnabledLockIsReentrantAndExcludesOtherThreads) {
  LockProbe probe;
  probe.lock.Enter();
  probe.lock.Enter();  // the same thread enters again
  probe.lock.Leave();
  Thread other;
  ASSERT_TRUE(other.Start(
      [](void* data) {
        auto* probe = static_cast<LockProbe*>(data);
        probe->firstInside.Set();
        LockGuard guard(probe->lock);
        probe->inside = 1;
      },
      &probe));
  ASSERT_TRUE(probe.firstInside.Wait(kLongWait));
  Sleep(20);
  EXPECT_EQ(probe.inside, 0);  // still held once by this thread
  probe.lock.Leave();
  other.Join();
  EXPECT_EQ(probe.inside, 1);
}

TEST(EventTest, AutoResetReleasesOneWaitManualResetStaysSet) {
  Event autoReset(0, 1);
  EXPECT_TRUE(autoReset.Wait(0));
  EXPECT_FALSE(autoReset.Wait(0));
  autoReset.Set();
  EXPECT_TRUE(autoReset.IsSet());
  EXPECT_TRUE(autoReset.Wait(kInfiniteWait));
  EXPECT_FALSE(autoReset.IsSet());

  Event manual(1, 0);
  EXPECT_FALSE(manual.Wait(1));
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.Wait(0));
}

struct MainThreadProbe {
  std::atomic<int> seen{-1};
};

TEST(ThreadTest, MainThreadIsOnlyTheRecordedOneAndIdsDiffer) {
  auto probeOther = [](int expectedMain) {
    MainThreadProbe probe;
    Thread other;
    EXPECT_TRUE(other.Start([](void* data) { static_cast<MainThreadProbe*>(data)->seen = IsMainThread(); }, &probe));
    EXPECT_NE(other.Id(), 0u);
    EXPECT_NE(other.Id(), CurrentThreadId());
    EXPECT_FALSE(other.Start([](void*) {}, nullptr));  // one at a time
    EXPECT_TRUE(other.Join());
    EXPECT_FALSE(other.Join());
    EXPECT_EQ(probe.seen, expectedMain);
  };
  probeOther(0);
  SetMainThread();
  EXPECT_TRUE(IsMainThread());
  probeOther(0);
}

TEST(ClockTest, ElapsedMillisecondsFollowTheCounterFrequency) {
  EXPECT_EQ(GetElapsedMilliseconds(12345, 12345), 0.0);
  int64_t frequency = GetPerformanceFrequency();
  ASSERT_GT(frequency, 0);
  EXPECT_DOUBLE_EQ(GetElapsedMilliseconds(100, 100 + frequency), 1000.0);
  EXPECT_DOUBLE_EQ(GetElapsedMilliseconds(0, frequency / 4), 250.0);
  int64_t start = GetPerformanceCounter();
  uint32_t tick = GetTickMilliseconds();
  Sleep(5);
  EXPECT_GT(GetPerformanceCounter(), start);
  EXPECT_GE(uint32_t(GetTickMilliseconds() - tick), 5u);
}

TEST(ClockTest, LocalTimeMatchesTheCalendar) {
  time_t now = time(nullptr);
  tm expected{};
  localtime_r(&now, &expected);
  LocalTime local = GetLocalTime();
  EXPECT_EQ(local.year, expected.tm_year + 1900);
  EXPECT_EQ(local.month, expected.tm_mon + 1);
  EXPECT_GE(local.day, 1);
  EXPECT_LE(local.day, 31);
  EXPECT_LT(local.milliseconds, 1000);
  EXPECT_LT(local.hour, 24);
}

struct TimerProbe {
  std::atomic<int> ticks{0};
  Event thirdTick{1};
};

TEST(PeriodicTimerTest, CallsUntilStopped) {
  TimerProbe probe;
  PeriodicTimer timer;
  ASSERT_TRUE(timer.Start(
      2,
      [](void* data) {
        auto* probe = static_cast<TimerProbe*>(data);
        if (++probe->ticks == 3) probe->thirdTick.Set();
      },
      &probe));
  EXPECT_TRUE(timer.IsRunning());
  EXPECT_FALSE(timer.Start(2, [](void*) {}, nullptr));
  EXPECT_TRUE(probe.thirdTick.Wait(kLongWait));
  timer.Stop();
  EXPECT_FALSE(timer.IsRunning());
  int stopped = probe.ticks;
  Sleep(10);
  EXPECT_EQ(probe.ticks, stopped);
}

}  // namespace
