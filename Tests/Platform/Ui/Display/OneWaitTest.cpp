// The display thread's one wait: GetMessage, WaitForMessages and the
// alertable sleep dispatch the GLib main context (where the page engine's IPC
// runs) and wake for messages posted from other threads.
#include <glib.h>

#include <atomic>
#include <thread>

#include "DisplayTestSupport.h"
#include "Platform/AlertableSleep.h"

namespace Nivra::UiTest {
namespace {

using OneWaitTest = DisplayFixture;

constexpr uint32_t kPing = WM_USER + 7;

TEST_F(OneWaitTest, GetMessageDispatchesGlibSourcesAndWakesForOtherThreads) {
  UiThreadId self = CurrentUiThreadId();
  // A GLib source that posts, as a page engine's signal handler would.
  g_timeout_add(20, +[](gpointer data) -> gboolean {
    PostThreadMessage(UiThreadId(GPOINTER_TO_UINT(data)), kPing, 1, 0);
    return G_SOURCE_REMOVE;
  }, GUINT_TO_POINTER(self));
  Message message;
  ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.message, kPing);
  EXPECT_EQ(message.wParam, 1u);

  std::thread poster([self] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostThreadMessage(self, kPing, 2, 0);
  });
  ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.wParam, 2u);
  poster.join();

  std::thread waker([self] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostThreadMessage(self, kPing, 3, 0);
  });
  EXPECT_TRUE(WaitForMessages(60000));
  waker.join();
  DispatchPendingMessages();
}

TEST_F(OneWaitTest, AlertableSleepDispatchesGlibAndEndsOnAnAlert) {
  // An alert left by earlier work (a message posted to this thread) ends the
  // first sleep at once: take those first.
  while (AlertableSleep(0) == 1) {
  }
  std::atomic<bool> dispatched{false};
  g_idle_add(+[](gpointer data) -> gboolean {
    static_cast<std::atomic<bool>*>(data)->store(true);
    return G_SOURCE_REMOVE;
  }, &dispatched);
  EXPECT_EQ(AlertableSleep(30), 0);  // the time ran out...
  EXPECT_TRUE(dispatched);           // ...and GLib ran meanwhile

  UiThreadId self = CurrentUiThreadId();
  std::thread alerter([self] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    AlertThread(self);
  });
  EXPECT_EQ(AlertableSleep(kInfiniteWait), 1);
  alerter.join();
}

}  // namespace
}  // namespace Nivra::UiTest
