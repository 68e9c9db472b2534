#pragma once
// The message queue of a user-interface thread. Every thread that creates a
// window or calls these functions gets one. Retrieval order is the system's:
// sent messages from other threads (handled inside the call), posted messages,
// the quit message, input, WM_PAINT for invalid windows, then WM_TIMER.
//
// Posting to a thread also wakes a thread that sleeps in WaitForMessages or in
// the platform's alertable sleep.
#include <cstdint>

#include "Platform/Ui/Message.h"

namespace Nivra {

using UiThreadId = uint32_t;
UiThreadId CurrentUiThreadId();  // the platform's CurrentThreadId
UiThreadId GetWindowThreadId(WindowHandle window);

// A direct call of the procedure on the owning thread; from another thread the
// message waits in the owner's queue until the owner retrieves messages, and the
// caller waits for the result (handling messages sent to its own thread meanwhile).
LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
bool PostThreadMessage(UiThreadId thread, uint32_t message, WParam wParam, LParam lParam);
// Posts WM_QUIT with the exit code in wParam; it is retrieved after the posted messages.
void PostQuitMessage(int32_t exitCode);

// Blocks until a message is there; 0 for WM_QUIT, 1 otherwise. filter: null
// for every window of the thread; filterMin/filterMax 0 for every message.
int32_t GetMessage(Message* message, WindowHandle filter, uint32_t filterMin, uint32_t filterMax);
constexpr uint32_t PM_NOREMOVE = 0;
constexpr uint32_t PM_REMOVE = 1;
bool PeekMessage(Message* message, WindowHandle filter, uint32_t filterMin, uint32_t filterMax,
                 uint32_t flags);
// Posts WM_CHAR (WM_SYSCHAR with Alt) for key-down messages of character keys.
bool TranslateMessage(const Message* message);
LResult DispatchMessage(const Message* message);
// Waits up to milliseconds until the thread has something to retrieve; true when it has.
bool WaitForMessages(uint32_t milliseconds);
// Retrieves, translates and dispatches everything waiting now (painting and due
// timers included) without blocking; false when WM_QUIT was retrieved (the quit
// message is then posted again so an outer loop sees it).
bool DispatchPendingMessages();

// Timers post WM_TIMER (wParam = id) to the window every interval milliseconds.
// A null window makes a thread timer whose id is chosen and returned.
uintptr_t SetTimer(WindowHandle window, uintptr_t id, uint32_t milliseconds);
bool KillTimer(WindowHandle window, uintptr_t id);

// System-wide hotkeys: a key press matching modifiers + key posts WM_HOTKEY
// (wParam = id, lParam = modifiers | key << 16) to the window instead of a key message.
constexpr uint32_t MOD_ALT = 0x0001;
constexpr uint32_t MOD_CONTROL = 0x0002;
constexpr uint32_t MOD_SHIFT = 0x0004;
constexpr uint32_t MOD_WIN = 0x0008;
// False when another window already holds the combination.
bool RegisterHotKey(WindowHandle window, int32_t id, uint32_t modifiers, uint32_t virtualKey);
bool UnregisterHotKey(WindowHandle window, int32_t id);

uint32_t GetMessageTime();  // time of the last retrieved message
Point GetMessagePos();
uint32_t GetTickMillisecondsUi();  // the platform's GetTickMilliseconds, stamped on messages

}  // namespace Nivra
