// Per-thread message queues: send, post, retrieval order, timers and hotkeys.
#include "Platform/Ui/MessageQueue.h"

#include <algorithm>
#include <chrono>

#include "Platform/AlertableSleep.h"
#include "Platform/Clock.h"
#include "Platform/Thread.h"
#include "Platform/Ui/DisplayBackend.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Screenshot.h"
#include "Platform/Ui/ThreadAlert.h"
#include "Platform/Ui/WindowSystem.h"

namespace Nivra {

namespace {

constexpr uint32_t kMinimumTimerInterval = 10;

// Removes the thread's queue from the process table when the thread ends.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (!queue) return;
    WindowSystem& system = System();
    std::lock_guard<std::recursive_mutex> guard(system.lock);
    system.queues.erase(queue->thread);
  }
};

thread_local QueueHolder tQueue;

bool MatchesFilter(const Message& message, WindowHandle filter, uint32_t filterMin, uint32_t filterMax) {
  if (filter && message.window != filter && !IsChild(filter, message.window)) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return message.message >= filterMin && message.message <= filterMax;
}

// Signed difference of two wrapping tick counts.
int32_t TicksUntil(uint32_t due, uint32_t now) { return int32_t(due - now); }

}  // namespace

UiThreadId CurrentUiThreadId() { return CurrentThreadId(); }

uint32_t GetTickMillisecondsUi() { return GetTickMilliseconds(); }

ThreadQueue& CurrentQueue() {
  if (!tQueue.queue) {
    auto queue = std::make_shared<ThreadQueue>();
    queue->thread = CurrentUiThreadId();
    WindowSystem& system = System();
    std::lock_guard<std::recursive_mutex> guard(system.lock);
    system.queues[queue->thread] = queue;
    tQueue.queue = queue;
  }
  return *tQueue.queue;
}

std::shared_ptr<ThreadQueue> QueueOf(UiThreadId thread) {
  WindowSystem& system = System();
  std::lock_guard<std::recursive_mutex> guard(system.lock);
  auto found = system.queues.find(thread);
  return found == system.queues.end() ? nullptr : found->second;
}

void WakeQueue(ThreadQueue& queue) {
  queue.wake.notify_all();
  AlertUiThread(queue.thread);
}

UiThreadId GetWindowThreadId(WindowHandle window) {
  auto w = FindWindow(window);
  return w ? w->thread : 0;
}

static LResult CallProcedure(const std::shared_ptr<WindowObject>& window, uint32_t message, WParam wParam,
                             LParam lParam) {
  WindowProcedure procedure = window->procedure;
  return procedure ? procedure(window->handle, message, wParam, lParam) : 0;
}

static void ProcessSentMessages(ThreadQueue& queue) {
  for (;;) {
    SentMessage* sent = nullptr;
    {
      std::lock_guard<std::mutex> guard(queue.mutex);
      if (queue.sent.empty()) return;
      sent = queue.sent.front();
      queue.sent.pop_front();
    }
    LResult result = 0;
    if (auto window = FindWindow(sent->window)) result = CallProcedure(window, sent->message, sent->wParam, sent->lParam);
    ThreadQueue* sender = sent->sender;
    {
      std::lock_guard<std::mutex> guard(sender->mutex);
      sent->result = result;
      sent->done = true;
    }
    sender->wake.notify_all();
  }
}

static LResult SendAcrossThreads(WindowHandle handle, UiThreadId thread, uint32_t message, WParam wParam,
                                 LParam lParam) {
  auto target = QueueOf(thread);
  if (!target) return 0;
  ThreadQueue& self = CurrentQueue();
  SentMessage sent{handle, message, wParam, lParam};
  sent.sender = &self;
  {
    std::lock_guard<std::mutex> guard(target->mutex);
    target->sent.push_back(&sent);
  }
  WakeQueue(*target);
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(self.mutex);
      self.wake.wait_for(lock, std::chrono::milliseconds(50), [&] { return sent.done || !self.sent.empty(); });
      if (sent.done) return sent.result;
    }
    ProcessSentMessages(self);
    if (!IsWindow(handle)) {
      // The window went away: take the message back unless its thread is handling it now.
      std::lock_guard<std::mutex> guard(target->mutex);
      auto at = std::find(target->sent.begin(), target->sent.end(), &sent);
      if (at != target->sent.end()) {
        target->sent.erase(at);
        return 0;
      }
    }
  }
}

LResult SendMessage(WindowHandle handle, uint32_t message, WParam wParam, LParam lParam) {
  auto window = FindWindow(handle);
  if (!window) return 0;
  if (window->thread == CurrentUiThreadId()) return CallProcedure(window, message, wParam, lParam);
  return SendAcrossThreads(handle, window->thread, message, wParam, lParam);
}

static bool PostToQueue(const std::shared_ptr<ThreadQueue>& queue, const Message& message) {
  if (!queue) return false;
  {
    std::lock_guard<std::mutex> guard(queue->mutex);
    queue->posted.push_back(message);
  }
  WakeQueue(*queue);
  return true;
}

static Message MakeMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  Message m{window, message, wParam, lParam, GetTickMillisecondsUi(), {}};
  GetCursorPos(&m.point);
  return m;
}

bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  if (!window) return PostThreadMessage(CurrentUiThreadId(), message, wParam, lParam);
  auto w = FindWindow(window);
  if (!w) return false;
  return PostToQueue(QueueOf(w->thread), MakeMessage(window, message, wParam, lParam));
}

bool PostThreadMessage(UiThreadId thread, uint32_t message, WParam wParam, LParam lParam) {
  auto queue = thread == CurrentUiThreadId() ? tQueue.queue : QueueOf(thread);
  if (thread == CurrentUiThreadId() && !queue) {
    CurrentQueue();
    queue = tQueue.queue;
  }
  return PostToQueue(queue, MakeMessage(nullptr, message, wParam, lParam));
}

void PostQuitMessage(int32_t exitCode) {
  ThreadQueue& queue = CurrentQueue();
  {
    std::lock_guard<std::mutex> guard(queue.mutex);
    queue.quitPosted = true;
    queue.quitCode = exitCode;
  }
  WakeQueue(queue);
}

// A window of this thread that waits for painting, frame first.
static WindowObject* FindPaintable(const std::vector<WindowObject*>& windows, UiThreadId thread, WindowHandle filter) {
  for (WindowObject* w : windows) {
    if (!(w->style & WS_VISIBLE)) continue;
    if (w->thread == thread && (w->hasUpdate || w->frameNeeded) &&
        (!filter || w->handle == filter || IsChild(filter, w->handle)))
      return w;
    if (WindowObject* child = FindPaintable(w->children, thread, filter)) return child;
  }
  return nullptr;
}

static bool NextTimer(ThreadQueue& queue, WindowHandle filter, uint32_t now, TimerRecord** due) {
  for (TimerRecord& timer : queue.timers) {
    if (filter && timer.window != filter && !IsChild(filter, timer.window)) continue;
    if (TicksUntil(timer.due, now) <= 0) {
      *due = &timer;
      return true;
    }
  }
  return false;
}

// The milliseconds until the next timer is due, or -1 without timers.
static int32_t TimeToNextTimer(const ThreadQueue& queue, uint32_t now) {
  int32_t best = -1;
  for (const TimerRecord& timer : queue.timers) {
    int32_t left = std::max(0, TicksUntil(timer.due, now));
    if (best < 0 || left < best) best = left;
  }
  return best;
}

static bool TakeQueued(ThreadQueue& queue, Message* out, WindowHandle filter, uint32_t filterMin, uint32_t filterMax,
                       bool remove, InputEvent* rawInput, bool* haveInput) {
  std::lock_guard<std::mutex> guard(queue.mutex);
  for (auto at = queue.posted.begin(); at != queue.posted.end(); ++at) {
    if (!MatchesFilter(*at, filter, filterMin, filterMax)) continue;
    *out = *at;
    if (remove) queue.posted.erase(at);
    return true;
  }
  if (queue.quitPosted) {
    *out = Message{nullptr, WM_QUIT, WParam(queue.quitCode), 0, GetTickMillisecondsUi(), {}};
    if (remove) queue.quitPosted = false;
    return true;
  }
  if (!queue.input.empty()) {
    *rawInput = queue.input.front();
    queue.input.pop_front();
    *haveInput = true;
  }
  return false;
}

static bool Retrieve(Message* out, WindowHandle filter, uint32_t filterMin, uint32_t filterMax, bool remove,
                     bool wait) {
  ThreadQueue& queue = CurrentQueue();
  for (;;) {
    ProcessSentMessages(queue);
    GetDisplayBackend()->PumpEvents();
    InputEvent raw;
    bool haveInput = false;
    if (TakeQueued(queue, out, filter, filterMin, filterMax, remove, &raw, &haveInput)) {
      if (out->message == WM_QUIT && remove) NoteScreenshotMoment("quit");
      if (remove) queue.last = *out;
      return true;
    }
    if (haveInput) {
      Message cooked;
      if (CookInput(queue, raw, &cooked)) {
        // Cooked input waits at the front of the posted messages until taken.
        std::lock_guard<std::mutex> guard(queue.mutex);
        queue.posted.push_front(cooked);
      }
      continue;
    }
    if (WindowObject* paint = FindPaintable(System().topLevel, queue.thread, filter)) {
      if (!paint->hasUpdate) {
        PaintNow(*paint);  // only the frame is due
        continue;
      }
      if (filterMin == 0 && filterMax == 0 ? true : (WM_PAINT >= filterMin && WM_PAINT <= filterMax)) {
        *out = Message{paint->handle, WM_PAINT, 0, 0, GetTickMillisecondsUi(), {}};
        if (remove) queue.last = *out;
        return true;
      }
    }
    uint32_t now = GetTickMillisecondsUi();
    TimerRecord* timer = nullptr;
    if (NextTimer(queue, filter, now, &timer)) {
      *out = Message{timer->window, WM_TIMER, WParam(timer->id), 0, now, {}};
      if (remove) {
        timer->due = now + timer->interval;
        queue.last = *out;
      }
      return true;
    }
    NoteScreenshotMoment("interval");
    TakeDueShowScreenshots();
    if (!wait) return false;
    std::unique_lock<std::mutex> lock(queue.mutex);
    if (!queue.posted.empty() || queue.quitPosted || !queue.input.empty() || !queue.sent.empty()) continue;
    int32_t left = TimeToNextTimer(queue, now);
    auto ready = [&] { return !queue.posted.empty() || queue.quitPosted || !queue.input.empty() || !queue.sent.empty(); };
    if (HasAlertWaiter()) {
      lock.unlock();
      AlertableSleep(left < 0 ? kInfiniteWait : uint32_t(left));
    } else if (left < 0) {
      queue.wake.wait(lock, ready);
    } else {
      queue.wake.wait_for(lock, std::chrono::milliseconds(left), ready);
    }
  }
}

int32_t GetMessage(Message* message, WindowHandle filter, uint32_t filterMin, uint32_t filterMax) {
  if (!message) return -1;
  Retrieve(message, filter, filterMin, filterMax, true, true);
  return message->message == WM_QUIT ? 0 : 1;
}

bool PeekMessage(Message* message, WindowHandle filter, uint32_t filterMin, uint32_t filterMax, uint32_t flags) {
  Message scratch;
  return Retrieve(message ? message : &scratch, filter, filterMin, filterMax, (flags & PM_REMOVE) != 0, false);
}

bool WaitForMessages(uint32_t milliseconds) {
  ThreadQueue& queue = CurrentQueue();
  uint32_t start = GetTickMillisecondsUi();
  for (;;) {
    ProcessSentMessages(queue);
    GetDisplayBackend()->PumpEvents();
    uint32_t now = GetTickMillisecondsUi();
    TimerRecord* timer = nullptr;
    if (FindPaintable(System().topLevel, queue.thread, nullptr) || NextTimer(queue, nullptr, now, &timer)) return true;
    std::unique_lock<std::mutex> lock(queue.mutex);
    auto ready = [&] { return !queue.posted.empty() || queue.quitPosted || !queue.input.empty() || !queue.sent.empty(); };
    if (ready()) return true;
    int32_t left = int32_t(milliseconds) - int32_t(now - start);
    if (left <= 0) return false;
    int32_t timerLeft = TimeToNextTimer(queue, now);
    if (timerLeft >= 0 && timerLeft < left) left = timerLeft;
    if (HasAlertWaiter()) {
      lock.unlock();
      AlertableSleep(uint32_t(left));
    } else {
      queue.wake.wait_for(lock, std::chrono::milliseconds(left), ready);
    }
  }
}

bool TranslateMessage(const Message* message) {
  if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)) return false;
  uint32_t key = uint32_t(message->wParam);
  bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
  char16_t ch = 0;
  if (key >= 'A' && key <= 'Z') ch = control ? char16_t(key & 0x1F) : shift ? char16_t(key) : char16_t(key + 32);
  else if (key >= '0' && key <= '9') ch = char16_t(key);
  else if (key == VK_SPACE || key == VK_RETURN || key == VK_BACK || key == VK_TAB || key == VK_ESCAPE) ch = char16_t(key);
  if (!ch) return false;
  uint32_t charMessage = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  return PostMessage(message->window, charMessage, ch, message->lParam);
}

LResult DispatchMessage(const Message* message) {
  if (!message || !message->window) return 0;
  auto window = FindWindow(message->window);
  if (!window || window->thread != CurrentUiThreadId()) return 0;
  return CallProcedure(window, message->message, message->wParam, message->lParam);
}

bool DispatchPendingMessages() {
  Message message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(int32_t(message.wParam));
      return false;
    }
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
  return true;
}

uintptr_t SetTimer(WindowHandle window, uintptr_t id, uint32_t milliseconds) {
  ThreadQueue& queue = CurrentQueue();
  if (window) {
    auto w = FindWindow(window);
    if (!w || w->thread != queue.thread) return 0;
  } else {
    id = ++queue.nextThreadTimer;
  }
  uint32_t interval = std::max(milliseconds, kMinimumTimerInterval);
  uint32_t due = GetTickMillisecondsUi() + interval;
  for (TimerRecord& timer : queue.timers)
    if (timer.window == window && timer.id == id) {
      timer.interval = interval;
      timer.due = due;
      return window ? 1 : id;
    }
  queue.timers.push_back({window, id, interval, due});
  return window ? (id ? id : 1) : id;
}

bool KillTimer(WindowHandle window, uintptr_t id) {
  ThreadQueue& queue = CurrentQueue();
  auto at = std::find_if(queue.timers.begin(), queue.timers.end(),
                         [&](const TimerRecord& t) { return t.window == window && t.id == id; });
  if (at == queue.timers.end()) return false;
  queue.timers.erase(at);
  return true;
}

bool RegisterHotKey(WindowHandle window, int32_t id, uint32_t modifiers, uint32_t virtualKey) {
  if (window && !IsWindow(window)) return false;
  modifiers &= MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
  WindowSystem& system = System();
  std::lock_guard<std::recursive_mutex> guard(system.lock);
  for (const HotkeyRecord& hotkey : system.hotkeys)
    if ((hotkey.modifiers == modifiers && hotkey.key == virtualKey) || (hotkey.window == window && hotkey.id == id))
      return false;
  system.hotkeys.push_back({window, id, modifiers, virtualKey});
  return true;
}

bool UnregisterHotKey(WindowHandle window, int32_t id) {
  WindowSystem& system = System();
  std::lock_guard<std::recursive_mutex> guard(system.lock);
  auto at = std::find_if(system.hotkeys.begin(), system.hotkeys.end(),
                         [&](const HotkeyRecord& h) { return h.window == window && h.id == id; });
  if (at == system.hotkeys.end()) return false;
  system.hotkeys.erase(at);
  return true;
}

uint32_t GetMessageTime() { return CurrentQueue().last.time; }
Point GetMessagePos() { return CurrentQueue().last.point; }

}  // namespace Nivra
