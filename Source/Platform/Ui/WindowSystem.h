#pragma once
// Internal to the window system (not for code above this folder): the window
// records, the class table, the per-thread queues and the process-wide state.
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Ui/Graphics.h"
#include "Platform/Ui/Input.h"
#include "Platform/Ui/Menu.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Region.h"
#include "Platform/Ui/Surface.h"
#include "Platform/Ui/Window.h"

typedef struct _cairo cairo_t;

namespace Nivra {

struct ClassRecord {
  std::u16string name;
  uint32_t style = 0;
  WindowProcedure procedure = nullptr;
  CursorHandle cursor = IDC_ARROW;
  uint32_t background = kNoBackground;
};

// State of a built-in control, kept with its window.
struct ControlState {
  virtual ~ControlState() = default;
};

struct WindowObject;

// A window's record is made of the records below, one for each concern, so
// that code can say which part of a window it works on (a function that only
// places windows takes a WindowGeometry). WindowObject joins them; its fields
// are reached directly (window->rect, window->surface).

// Who the window is: its handle, class and procedure, the thread that owns
// it, and the values the program keeps on it (GWLP_ID, GWLP_USERDATA).
struct WindowIdentity {
  WindowHandle handle = nullptr;
  std::shared_ptr<ClassRecord> windowClass;
  WindowProcedure procedure = nullptr;
  UiThreadId thread = 0;
  intptr_t id = 0;
  intptr_t userData = 0;
};

// Where it stands among the other windows.
struct WindowTree {
  WindowObject* parent = nullptr;  // null for top-level windows
  WindowHandle owner = nullptr;
  std::vector<WindowObject*> children;  // z-order, topmost first
};

// Its place and the size states it can return to.
struct WindowGeometry {
  Rect rect;    // window rectangle in the parent's client coordinates (screen for top-level)
  Rect client;  // client rectangle relative to the window's top-left corner
  Rect normalRect;  // restore position while minimised or maximised
  bool restoreToMaximized = false;
};

// Its pixels and what is left to paint.
struct WindowPaint {
  std::shared_ptr<Surface> surface;  // the whole window's pixels (contexts share it)
  std::unique_ptr<Region> region;    // window coordinates
  bool layeredContent = false;       // the surface came from UpdateLayeredWindow
  bool hasUpdate = false;
  Rect update;  // invalid area, client coordinates
  bool eraseNeeded = false;
  bool frameNeeded = false;
  bool pendingShowShot = false;
};

// The default non-client frame: caption text and look, flashing, the frame
// button held down, the menu bar, and the mouse-leave tracking asked for.
struct WindowFrameState {
  std::u16string text;
  bool captionInverted = false;
  int32_t flashCount = 0;
  LResult pressedHit = HTNOWHERE;  // non-client button pressed and not yet released
  Menu* menu = nullptr;
  uint32_t trackLeave = 0;  // TME_* flags asked for
};

struct WindowObject : WindowIdentity, WindowTree, WindowGeometry, WindowPaint, WindowFrameState {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  bool created = false;     // WM_CREATE has been answered
  bool destroying = false;  // DestroyWindow has begun
  std::unique_ptr<ControlState> control;  // a built-in control's state
};

struct TimerRecord {
  WindowHandle window = nullptr;
  uintptr_t id = 0;
  uint32_t interval = 0;
  uint32_t due = 0;
};

struct InputEvent {
  enum Kind { Move, Down, Up, KeyDown, KeyUp, Wheel, ViewPress, FocusGained, FocusLost } kind = Move;
  MouseButton button = MouseButton::Left;
  bool doubleClick = false;
  bool fromDisplay = false;  // the cursor moves to point when the input is taken
  int32_t delta = 0;         // Wheel
  Point point;
  uint32_t key = 0;
  WindowHandle target = nullptr;
  uint32_t time = 0;
};

struct SentMessage {
  WindowHandle window;
  uint32_t message;
  WParam wParam;
  LParam lParam;
  LResult result = 0;
  bool done = false;
  struct ThreadQueue* sender = nullptr;
};

struct ThreadQueue {
  UiThreadId thread = 0;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Message> posted;
  std::deque<InputEvent> input;
  std::deque<SentMessage*> sent;
  bool quitPosted = false;
  int32_t quitCode = 0;
  std::vector<TimerRecord> timers;  // only the owning thread touches timers
  uintptr_t nextThreadTimer = 0x7FFF0000;
  Message last;  // the last retrieved message (time and position)
  WindowHandle active = nullptr;
  WindowHandle focus = nullptr;
  uint8_t keyState[256] = {};
};

struct HotkeyRecord {
  WindowHandle window;
  int32_t id;
  uint32_t modifiers;
  uint32_t key;
};

struct DragState {
  WindowHandle window = nullptr;
  LResult hit = HTNOWHERE;  // HTCAPTION for a move, a border code for a size
  Point start;
  Rect startRect;  // parent coordinates
};

// The process-wide state. lock guards the handle table, the queues map and the
// hotkeys; everything else belongs to the windows' threads.
struct WindowSystem {
  std::recursive_mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<WindowObject>> windows;
  std::map<std::u16string, std::shared_ptr<ClassRecord>> classes;
  std::unordered_map<UiThreadId, std::shared_ptr<ThreadQueue>> queues;
  std::vector<WindowObject*> topLevel;  // z-order, topmost first
  std::vector<HotkeyRecord> hotkeys;
  uintptr_t nextHandle = 0x10010;
  WindowHandle foreground = nullptr;
  WindowHandle capture = nullptr;
  WindowHandle hover = nullptr;  // the window under the mouse at the last move
  bool hoverNonClient = false;
  DragState drag;
  Point cursor;
  CursorHandle cursorShape = IDC_ARROW;
  uint8_t asyncKeyState[256] = {};
};

WindowSystem& System();
// The record of a window, shared: it stays valid while held, on any thread
// (other threads read only what the owner does not change).
std::shared_ptr<WindowObject> FindWindow(WindowHandle window);
// The record borrowed by the window's own thread: valid until that thread
// destroys the window (the table holds the only lasting reference). A caller
// that may destroy it meanwhile (a message sent, a procedure called) holds
// FindWindow's pointer instead. Other threads never use this.
WindowObject* FindWindowRaw(WindowHandle window);
ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> QueueOf(UiThreadId thread);  // null when the thread has none
void WakeQueue(ThreadQueue& queue);  // call with queue.mutex not held

// Geometry helpers.
Point ClientOriginOnScreen(const WindowObject& window);  // the client area's (0, 0)
Rect ScreenRectOf(const WindowObject& window);
WindowObject* TopLevelOf(WindowObject* window);
bool IsVisibleChain(const WindowObject& window);
std::vector<WindowObject*>& SiblingsOf(WindowObject& window);
void EnsureSurface(WindowObject& window);

// Frame metrics of the default non-client area.
struct FrameMetrics {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // frame thickness
  int32_t caption = 0;  // caption height inside the top frame
  int32_t menu = 0;     // menu bar height under the caption
};
FrameMetrics FrameMetricsFor(uint32_t style, uint32_t exStyle, bool hasMenu);
LResult DefaultHitTest(WindowObject& window, Point screenPoint);
void DefaultPaintFrame(WindowObject& window);
Rect CaptionButtonRect(const WindowObject& window, LResult hit);  // window coordinates
Rect MenuBarRect(const WindowObject& window);                       // window coordinates
std::vector<Rect> MenuItemRects(const WindowObject& window);        // window coordinates
void RecalculateClient(WindowObject& window);  // sends WM_NCCALCSIZE for the current rectangle

// Position changes used by ShowWindow and the drag code.
bool ChangeWindowPos(WindowObject& window, WindowHandle insertAfter, int32_t x, int32_t y, int32_t cx,
                     int32_t cy, uint32_t flags);
// `byDisplay`: the display gave the window the keyboard itself (its notice
// carries ActivatedByDisplay).
void ActivateWindow(WindowObject* window, uint32_t how, bool byDisplay = false);
void HideWindowState(WindowObject& window);
void InvalidateAll(WindowObject& window, bool erase, bool frame);
void PaintNow(WindowObject& window);  // WM_NCPAINT / WM_PAINT when due

// Input cooking at retrieval time; returns true with a message to deliver.
bool CookInput(ThreadQueue& queue, const InputEvent& event, Message* out);
void StartDrag(WindowObject& window, LResult hit, Point start);
bool DragInProgress();

// Built-in control classes.
void RegisterBuiltInClasses();
void BeginMenuClick(WindowObject& window, Point screenPoint);

// Draws the window at (x, y) with its visible children over it, bottom to top,
// clipped to its region (screenshots and the display backend).
void ComposeWindow(cairo_t* cr, const WindowObject& window, int32_t x, int32_t y);

// Moments for automatic screenshots.
void NoteWindowShown(WindowObject& window);
void TakeDueShowScreenshots();

}  // namespace Nivra
