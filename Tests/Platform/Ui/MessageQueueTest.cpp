#include <atomic>
#include <thread>

#include "Platform/AlertableSleep.h"
#include "UiTestSupport.h"

namespace Nivra::UiTest {
namespace {

class MessageQueueTest : public UiFixture {};

TEST_F(MessageQueueTest, SendRunsAtOnceWhilePostWaitsForRetrieval) {
  WindowHandle window = Make(WS_POPUP, {0, 0, 10, 10});
  gLog.clear();
  PostMessage(window, WM_USER + 1, 0, 0);
  SendMessage(window, WM_USER + 2, 0, 0);
  PostMessage(window, WM_USER + 3, 0, 0);
  EXPECT_EQ(MessagesOf(window), (std::vector<uint32_t>{WM_USER + 2}));
  Drain();
  EXPECT_EQ(MessagesOf(window, {WM_USER + 1, WM_USER + 2, WM_USER + 3}),
            (std::vector<uint32_t>{WM_USER + 2, WM_USER + 1, WM_USER + 3}));
}

TEST_F(MessageQueueTest, NestedSendsReturnInnerResultsInOrder) {
  WindowHandle outer = Make(WS_POPUP, {0, 0, 10, 10});
  WindowHandle inner = Make(WS_POPUP, {0, 0, 10, 10});
  gHooks[outer] = [&](WindowHandle, uint32_t message, WParam wParam, LParam) -> std::optional<LResult> {
    if (message != WM_USER) return std::nullopt;
    return SendMessage(inner, WM_USER + 1, wParam + 1, 0) * 10;
  };
  gHooks[inner] = [](WindowHandle, uint32_t message, WParam wParam, LParam) -> std::optional<LResult> {
    if (message != WM_USER + 1) return std::nullopt;
    return LResult(wParam + 1);
  };
  gLog.clear();
  EXPECT_EQ(SendMessage(outer, WM_USER, 1, 0), 30);
  ASSERT_EQ(gLog.size(), 2u);
  EXPECT_EQ(gLog[0].window, outer);
  EXPECT_EQ(gLog[1].window, inner);
}

TEST_F(MessageQueueTest, QuitComesAfterPostedMessagesWithItsExitCode) {
  WindowHandle window = Make(WS_POPUP, {0, 0, 10, 10});
  PostQuitMessage(7);
  PostMessage(window, WM_USER, 0, 0);
  Message message;
  ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.message, WM_USER);
  EXPECT_EQ(GetMessage(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, PeekWithoutRemovalLeavesTheMessage) {
  WindowHandle window = Make(WS_POPUP, {0, 0, 10, 10});
  Drain();
  PostMessage(window, WM_USER + 5, 1, 2);
  Message message;
  struct Case {
    uint32_t flags;
    bool expected;
  } cases[] = {{PM_NOREMOVE, true}, {PM_NOREMOVE, true}, {PM_REMOVE, true}, {PM_REMOVE, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(PeekMessage(&message, nullptr, 0, 0, c.flags), c.expected);
    if (c.expected) {
      EXPECT_EQ(message.message, WM_USER + 5);
    }
  }
}

TEST_F(MessageQueueTest, FiltersSelectByWindowAndRange) {
  WindowHandle a = Make(WS_POPUP, {0, 0, 10, 10});
  WindowHandle b = Make(WS_POPUP, {0, 0, 10, 10});
  Drain();
  PostMessage(a, WM_USER + 1, 0, 0);
  PostMessage(b, WM_USER + 2, 0, 0);
  PostMessage(a, WM_USER + 3, 0, 0);
  Message message;
  ASSERT_TRUE(PeekMessage(&message, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 2);
  ASSERT_TRUE(PeekMessage(&message, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 3);
  ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 1);
}

TEST_F(MessageQueueTest, TimersPostTimerMessagesUntilKilled) {
  WindowHandle window = Make(WS_POPUP, {0, 0, 10, 10});
  Drain();
  ASSERT_NE(SetTimer(window, 42, 15), 0u);
  Message message;
  ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.message, WM_TIMER);
  EXPECT_EQ(message.window, window);
  EXPECT_EQ(message.wParam, 42u);
  EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));  // not due again at once
  EXPECT_TRUE(KillTimer(window, 42));
  EXPECT_FALSE(KillTimer(window, 42));
  EXPECT_FALSE(WaitForMessages(40));
}

TEST_F(MessageQueueTest, DestroyingAWindowStopsItsTimers) {
  WindowHandle window = Make(WS_POPUP, {0, 0, 10, 10});
  SetTimer(window, 1, 10);
  DestroyWindow(window);
  EXPECT_FALSE(WaitForMessages(40));
}

TEST_F(MessageQueueTest, HotkeysDeliverHotkeyMessagesInsteadOfKeys) {
  WindowHandle window = Make(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
  WindowHandle other = Make(WS_POPUP, {0, 0, 10, 10});
  Drain();
  ASSERT_TRUE(RegisterHotKey(window, 0, MOD_CONTROL, 'A'));
  EXPECT_FALSE(RegisterHotKey(other, 5, MOD_CONTROL, 'A'));  // the combination is taken
  gLog.clear();
  PressKey(VK_CONTROL);
  TypeKey('A');
  ReleaseKey(VK_CONTROL);
  TypeKey('A');  // without Control: an ordinary key
  Drain();
  std::vector<Recorded> hotkeys;
  for (const Recorded& r : gLog)
    if (r.message == WM_HOTKEY) hotkeys.push_back(r);
  ASSERT_EQ(hotkeys.size(), 1u);
  EXPECT_EQ(hotkeys[0].window, window);
  EXPECT_EQ(hotkeys[0].wParam, 0u);
  EXPECT_EQ(hotkeys[0].lParam, MakeLParam(MOD_CONTROL, 'A'));
  EXPECT_EQ(CountOf(window, WM_KEYDOWN), 2);  // Control itself and the plain A
  EXPECT_TRUE(UnregisterHotKey(window, 0));
  EXPECT_FALSE(UnregisterHotKey(window, 0));
  EXPECT_TRUE(RegisterHotKey(other, 5, MOD_CONTROL, 'A'));
  UnregisterHotKey(other, 5);
}

TEST_F(MessageQueueTest, PostFromAnotherThreadWakesAWaitingGetMessage) {
  WindowHandle window = Make(WS_POPUP, {0, 0, 10, 10});
  Drain();
  std::thread poster([window] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostMessage(window, WM_USER + 9, 3, 4);
  });
  Message message;
  ASSERT_EQ(GetMessage(&message, nullptr, 0, 0), 1);
  poster.join();
  EXPECT_EQ(message.message, WM_USER + 9);
  EXPECT_EQ(message.lParam, 4);
}

TEST_F(MessageQueueTest, WaitForMessagesWakesForAPostedMessage) {
  Drain();
  UiThreadId self = CurrentUiThreadId();
  std::thread poster([self] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostThreadMessage(self, WM_USER, 0, 0);
  });
  EXPECT_TRUE(WaitForMessages(5000));
  poster.join();
  Message message;
  ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.window, nullptr);
}

TEST_F(MessageQueueTest, PostingWakesTheReceiversAlertableSleep) {
  WindowHandle window = Make(WS_POPUP, {0, 0, 10, 10});
  AlertableSleep(0);  // forget an alert left by an earlier post
  std::thread poster([window] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessage(window, WM_USER, 0, 0);
  });
  EXPECT_EQ(AlertableSleep(60000), 1);
  poster.join();
  Message message;
  EXPECT_TRUE(PeekMessage(&message, window, WM_USER, WM_USER, PM_REMOVE));
}

TEST_F(MessageQueueTest, SendFromAnotherThreadRunsOnTheOwningThread) {
  WindowHandle window = Make(WS_POPUP, {0, 0, 10, 10});
  UiThreadId owner = CurrentUiThreadId();
  std::atomic<UiThreadId> ranOn{0};
  gHooks[window] = [&](WindowHandle, uint32_t message, WParam wParam, LParam) -> std::optional<LResult> {
    if (message != WM_USER) return std::nullopt;
    ranOn = CurrentUiThreadId();
    return LResult(wParam * 2);
  };
  std::atomic<LResult> result{0};
  std::thread sender([&] { result = SendMessage(window, WM_USER, 21, 0); });
  while (result == 0) WaitForMessages(10);
  sender.join();
  EXPECT_EQ(result, 42);
  EXPECT_EQ(ranOn, owner);
}

TEST_F(MessageQueueTest, TranslateMakesCharactersFromKeys) {
  WindowHandle window = Make(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
  Drain();
  gLog.clear();
  TypeKey('B');
  PressKey(VK_SHIFT);
  TypeKey('C');
  ReleaseKey(VK_SHIFT);
  Drain();
  std::u16string typed;
  for (const Recorded& r : gLog)
    if (r.window == window && r.message == WM_CHAR) typed += char16_t(r.wParam);
  EXPECT_EQ(typed, u"bC");
}

}  // namespace
}  // namespace Nivra::UiTest
