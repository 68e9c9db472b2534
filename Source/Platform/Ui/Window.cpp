// Window records: classes, creation and destruction, the tree, long values,
// text, rectangles and coordinates.
#include <algorithm>

#include "Platform/Ui/DisplayBackend.h"
#include "Platform/Ui/NativeView.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/WindowSystem.h"

namespace Nivra {

Rect IntersectRects(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  return r.IsEmpty() ? Rect{} : r;
}

Rect UnionRects(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

WindowSystem& System() {
  static WindowSystem* system = new WindowSystem();  // lives for the whole process
  return *system;
}

std::shared_ptr<WindowObject> FindWindow(WindowHandle window) {
  WindowSystem& system = System();
  std::lock_guard<std::recursive_mutex> guard(system.lock);
  auto found = system.windows.find(NumberFromHandle(window));
  return found == system.windows.end() ? nullptr : found->second;
}

WindowObject* FindWindowRaw(WindowHandle window) { return FindWindow(window).get(); }

static std::u16string LowerAscii(const char16_t* text) {
  std::u16string result = text ? text : u"";
  for (char16_t& c : result)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return result;
}

uint16_t RegisterClass(const WindowClass& windowClass) {
  if (windowClass.name == nullptr || windowClass.name[0] == 0 || windowClass.procedure == nullptr) return 0;
  WindowSystem& system = System();
  std::lock_guard<std::recursive_mutex> guard(system.lock);
  std::u16string key = LowerAscii(windowClass.name);
  if (system.classes.count(key)) return 0;
  auto record = std::make_shared<ClassRecord>();
  record->name = windowClass.name;
  record->style = windowClass.style;
  record->procedure = windowClass.procedure;
  record->cursor = windowClass.cursor;
  record->background = windowClass.background;
  system.classes[key] = record;
  return uint16_t(0xC000 + system.classes.size());
}

bool UnregisterClass(const char16_t* name) {
  WindowSystem& system = System();
  std::lock_guard<std::recursive_mutex> guard(system.lock);
  return system.classes.erase(LowerAscii(name)) > 0;
}

static std::shared_ptr<ClassRecord> LookupClass(const char16_t* name) {
  RegisterBuiltInClasses();
  WindowSystem& system = System();
  std::lock_guard<std::recursive_mutex> guard(system.lock);
  auto found = system.classes.find(LowerAscii(name));
  return found == system.classes.end() ? nullptr : found->second;
}

bool GetClassInfo(const char16_t* name, WindowClass* out) {
  auto record = LookupClass(name);
  if (!record || !out) return false;
  out->style = record->style;
  out->procedure = record->procedure;
  out->name = record->name.c_str();
  out->cursor = record->cursor;
  out->background = record->background;
  return true;
}

int32_t GetClassName(WindowHandle window, char16_t* buffer, int32_t size) {
  WindowObject* w = FindWindowRaw(window);
  if (!w || !buffer || size <= 0) return 0;
  int32_t count = std::min<int32_t>(size - 1, int32_t(w->windowClass->name.size()));
  std::copy_n(w->windowClass->name.data(), count, buffer);
  buffer[count] = 0;
  return count;
}

bool IsWindow(WindowHandle window) { return window != nullptr && FindWindow(window) != nullptr; }

WindowObject* TopLevelOf(WindowObject* window) {
  while (window && window->parent) window = window->parent;
  return window;
}

std::vector<WindowObject*>& SiblingsOf(WindowObject& window) {
  return window.parent ? window.parent->children : System().topLevel;
}

bool IsVisibleChain(const WindowObject& window) {
  for (const WindowObject* w = &window; w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

Point ClientOriginOnScreen(const WindowObject& window) {
  Point p{window.rect.left + window.client.left, window.rect.top + window.client.top};
  for (const WindowObject* w = window.parent; w; w = w->parent) {
    p.x += w->rect.left + w->client.left;
    p.y += w->rect.top + w->client.top;
  }
  return p;
}

Rect ScreenRectOf(const WindowObject& window) {
  Point origin{0, 0};
  if (window.parent) origin = ClientOriginOnScreen(*window.parent);
  return window.rect.Offset(origin.x, origin.y);
}

void EnsureSurface(WindowObject& window) {
  int32_t width = std::max(1, window.rect.Width());
  int32_t height = std::max(1, window.rect.Height());
  if (window.surface && window.surface->Width() == width && window.surface->Height() == height) return;
  auto surface = std::make_shared<Surface>(width, height);
  // An ordinary window is opaque: what it has not drawn yet shows white.
  if (!(window.exStyle & WS_EX_LAYERED)) surface->Fill(OpaqueColor(0xFFFFFF));
  if (window.surface) surface->CopyFrom(*window.surface, 0, 0);
  window.surface = std::move(surface);
}

void RecalculateClient(WindowObject& window) {
  NonClientSizeParameters parameters;
  parameters.rects[0] = window.rect;
  SendMessage(window.handle, WM_NCCALCSIZE, 1, LParam(&parameters));
  Rect client = parameters.rects[0];
  client.right = std::max(client.left, client.right);
  client.bottom = std::max(client.top, client.bottom);
  window.client = client.Offset(-window.rect.left, -window.rect.top);
}

static void NormalisePlacement(int32_t& x, int32_t& y, int32_t& width, int32_t& height, bool child) {
  if (x == CW_USEDEFAULT) {
    x = child ? 0 : 100;
    y = child ? 0 : 100;
  }
  if (width == CW_USEDEFAULT) {
    width = 640;
    height = 480;
  }
  width = std::max(0, width);
  height = std::max(0, height);
}

WindowHandle CreateWindowEx(uint32_t exStyle, const char16_t* className, const char16_t* title,
                            uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                            WindowHandle parent, uintptr_t menuOrId, void* createParam) {
  auto windowClass = LookupClass(className);
  if (!windowClass) return nullptr;
  bool child = (style & WS_CHILD) != 0;
  auto parentObject = FindWindow(parent);
  if (child && !parentObject) return nullptr;
  if (!child && parent && !parentObject) return nullptr;
  NormalisePlacement(x, y, width, height, child);

  WindowSystem& system = System();
  auto window = std::make_shared<WindowObject>();
  {
    std::lock_guard<std::recursive_mutex> guard(system.lock);
    window->handle = HandleFromNumber(system.nextHandle);
    system.nextHandle += 2;
    system.windows[NumberFromHandle(window->handle)] = window;
  }
  CurrentQueue();
  window->windowClass = windowClass;
  window->procedure = windowClass->procedure;
  window->style = style & ~WS_VISIBLE;
  // Popups and overlapped windows always carry the caption bit pair as given;
  // an overlapped window (neither child nor popup) always has a caption.
  if (!child && !(style & WS_POPUP)) window->style |= WS_CAPTION;
  window->exStyle = exStyle;
  window->thread = CurrentUiThreadId();
  if (child) {
    window->parent = parentObject.get();
    window->id = intptr_t(menuOrId);
    window->parent->children.push_back(window.get());  // bottom of the z-order, as the system does
  } else {
    window->owner = parent ? TopLevelOf(parentObject.get())->handle : nullptr;
    if (menuOrId) window->menu = reinterpret_cast<Menu*>(menuOrId);
    auto& list = system.topLevel;
    auto position = list.begin();
    if (!(exStyle & WS_EX_TOPMOST))
      position = std::find_if(list.begin(), list.end(), [](WindowObject* w) { return !(w->exStyle & WS_EX_TOPMOST); });
    list.insert(position, window.get());
  }
  window->rect = {x, y, x + width, y + height};
  window->normalRect = window->rect;

  CreateParameters parameters;
  parameters.createParam = createParam;
  parameters.parent = parent;
  parameters.x = x;
  parameters.y = y;
  parameters.cx = width;
  parameters.cy = height;
  parameters.style = style;
  parameters.name = title;
  parameters.className = className;
  parameters.exStyle = exStyle;

  WindowHandle handle = window->handle;
  MinMaxInfo minMax;
  SendMessage(handle, WM_GETMINMAXINFO, 0, LParam(&minMax));
  if (!SendMessage(handle, WM_NCCREATE, 0, LParam(&parameters))) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (!IsWindow(handle)) return nullptr;
  RecalculateClient(*window);
  EnsureSurface(*window);
  if (SendMessage(handle, WM_CREATE, 0, LParam(&parameters)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (!IsWindow(handle)) return nullptr;
  window->created = true;
  SendMessage(handle, WM_SIZE, SIZE_RESTORED, MakeLParam(window->client.Width(), window->client.Height()));
  SendMessage(handle, WM_MOVE, 0, MakeLParam(window->rect.left + window->client.left, window->rect.top + window->client.top));
  GetDisplayBackend()->WindowChanged(handle, IDisplayBackend::Created);
  if (style & WS_MAXIMIZE) ShowWindow(handle, SW_SHOWMAXIMIZED);
  else if (style & WS_MINIMIZE) ShowWindow(handle, SW_SHOWMINNOACTIVE);
  else if (style & WS_VISIBLE) ShowWindow(handle, child ? SW_SHOWNA : SW_SHOW);
  return IsWindow(handle) ? handle : nullptr;
}

static void SendDestroy(WindowObject& window) {
  SendMessage(window.handle, WM_DESTROY, 0, 0);
  std::vector<WindowObject*> children = window.children;
  for (WindowObject* child : children) {
    child->destroying = true;
    SendDestroy(*child);
  }
}

static void Unlink(WindowObject& window) {
  std::vector<WindowObject*> children = window.children;
  for (WindowObject* child : children) Unlink(*child);
  SendMessage(window.handle, WM_NCDESTROY, 0, 0);
  WindowSystem& system = System();
  auto& siblings = SiblingsOf(window);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), &window), siblings.end());
  ThreadQueue& queue = CurrentQueue();
  queue.timers.erase(std::remove_if(queue.timers.begin(), queue.timers.end(),
                                    [&](const TimerRecord& t) { return t.window == window.handle; }),
                     queue.timers.end());
  if (queue.focus == window.handle) queue.focus = nullptr;
  if (queue.active == window.handle) queue.active = nullptr;
  std::lock_guard<std::recursive_mutex> guard(system.lock);
  auto ownHotkeys = std::remove_if(system.hotkeys.begin(), system.hotkeys.end(),
                                   [&](const HotkeyRecord& h) { return h.window == window.handle; });
  for (auto at = ownHotkeys; at != system.hotkeys.end(); ++at) GetDisplayBackend()->UngrabHotKey(at->modifiers, at->key);
  system.hotkeys.erase(ownHotkeys, system.hotkeys.end());
  if (system.foreground == window.handle) system.foreground = nullptr;
  if (system.capture == window.handle) system.capture = nullptr;
  if (system.hover == window.handle) system.hover = nullptr;
  if (system.drag.window == window.handle) system.drag = DragState{};
  DetachNativeView(window.handle);
  window.parent = nullptr;
  window.children.clear();
  system.windows.erase(NumberFromHandle(window.handle));
}

bool DestroyWindow(WindowHandle handle) {
  auto window = FindWindow(handle);
  if (!window) return false;
  if (window->destroying) return true;
  window->destroying = true;
  // Owned windows go first.
  std::vector<WindowHandle> owned;
  for (WindowObject* w : System().topLevel)
    if (w->owner == handle) owned.push_back(w->handle);
  for (WindowHandle w : owned) DestroyWindow(w);
  if (window->style & WS_VISIBLE) {
    if (window->parent) window->style &= ~WS_VISIBLE;
    else ShowWindow(handle, SW_HIDE);
  }
  WindowHandle parent = window->parent ? window->parent->handle : nullptr;
  SendDestroy(*window);
  Unlink(*window);
  GetDisplayBackend()->WindowChanged(handle, IDisplayBackend::Destroyed);
  if (parent) GetDisplayBackend()->WindowChanged(parent, IDisplayBackend::Pixels);  // what it covered shows again
  return true;
}

LResult CallWindowProc(WindowProcedure procedure, WindowHandle window, uint32_t message, WParam wParam,
                       LParam lParam) {
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

WindowHandle GetParent(WindowHandle handle) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent ? w->parent->handle : nullptr;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

WindowHandle GetAncestor(WindowHandle handle, uint32_t kind) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w) return nullptr;
  if (kind == GA_PARENT) return w->parent ? w->parent->handle : GetDesktopWindow();
  WindowObject* root = TopLevelOf(w);
  if (kind == GA_ROOTOWNER) {
    while (root->owner) {
      WindowObject* owner = FindWindowRaw(root->owner);
      if (!owner) break;
      root = TopLevelOf(owner);
    }
  }
  return root->handle;
}

WindowHandle GetDesktopWindow() { return HandleFromNumber(0x10010 - 2); }

WindowHandle SetParent(WindowHandle handle, WindowHandle newParent) {
  auto window = FindWindow(handle);
  if (!window) return nullptr;
  auto parent = FindWindow(newParent);
  if (newParent && newParent != GetDesktopWindow() && !parent) return nullptr;
  for (WindowObject* p = parent.get(); p; p = p->parent)
    if (p == window.get()) return nullptr;  // no cycles
  WindowHandle old = window->parent ? window->parent->handle : GetDesktopWindow();
  if (window->parent) GetDisplayBackend()->WindowChanged(old, IDisplayBackend::Pixels);
  auto& siblings = SiblingsOf(*window);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), window.get()), siblings.end());
  window->parent = parent.get();
  SiblingsOf(*window).insert(SiblingsOf(*window).begin(), window.get());
  if (parent) {
    // A window that gets a parent becomes a child; its position numbers now count
    // from the parent's client area, as the system keeps them.
    window->owner = nullptr;
  }
  InvalidateAll(*window, true, true);
  GetDisplayBackend()->WindowChanged(handle, IDisplayBackend::Reparented);
  return old;
}

WindowHandle GetTopWindow(WindowHandle parent) {
  if (!parent || parent == GetDesktopWindow())
    return System().topLevel.empty() ? nullptr : System().topLevel.front()->handle;
  WindowObject* w = FindWindowRaw(parent);
  return (w && !w->children.empty()) ? w->children.front()->handle : nullptr;
}

WindowHandle GetWindow(WindowHandle handle, uint32_t relation) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->handle;
  if (relation == GW_OWNER) return w->owner;
  auto& siblings = SiblingsOf(*w);
  auto at = std::find(siblings.begin(), siblings.end(), w);
  switch (relation) {
    case GW_HWNDFIRST: return siblings.front()->handle;
    case GW_HWNDLAST: return siblings.back()->handle;
    case GW_HWNDNEXT: return (at + 1 != siblings.end()) ? (*(at + 1))->handle : nullptr;
    case GW_HWNDPREV: return at != siblings.begin() ? (*(at - 1))->handle : nullptr;
  }
  return nullptr;
}

bool IsChild(WindowHandle parent, WindowHandle handle) {
  WindowObject* w = FindWindowRaw(handle);
  for (WindowObject* p = w ? w->parent : nullptr; p; p = p->parent)
    if (p->handle == parent) return true;
  return false;
}

intptr_t GetWindowLongPtr(WindowHandle handle, int32_t index) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return intptr_t(w->style);
    case GWL_EXSTYLE: return intptr_t(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    case GWLP_ID: return w->id;
    case GWLP_WNDPROC: return reinterpret_cast<intptr_t>(w->procedure);
    case GWLP_HWNDPARENT: return intptr_t(NumberFromHandle(w->parent ? w->parent->handle : w->owner));
  }
  return 0;
}

intptr_t SetWindowLongPtr(WindowHandle handle, int32_t index, intptr_t value) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w) return 0;
  intptr_t old = GetWindowLongPtr(handle, index);
  switch (index) {
    case GWL_STYLE:
      // WS_VISIBLE changes through this call take effect without any message, as in the system.
      w->style = uint32_t(value);
      break;
    case GWL_EXSTYLE: w->exStyle = uint32_t(value); break;
    case GWLP_USERDATA: w->userData = value; break;
    case GWLP_ID: w->id = value; break;
    case GWLP_WNDPROC: w->procedure = reinterpret_cast<WindowProcedure>(value); break;
    case GWLP_HWNDPARENT:
      if (!w->parent) w->owner = HandleFromNumber(uintptr_t(value));
      break;
    default: return 0;
  }
  if (index == GWL_STYLE || index == GWL_EXSTYLE || index == GWLP_HWNDPARENT)
    GetDisplayBackend()->WindowChanged(handle, IDisplayBackend::Styled);
  return old;
}

bool IsIconic(WindowHandle handle) {
  WindowObject* w = FindWindowRaw(handle);
  return w && (w->style & WS_MINIMIZE);
}

bool IsZoomed(WindowHandle handle) {
  WindowObject* w = FindWindowRaw(handle);
  return w && (w->style & WS_MAXIMIZE);
}

bool IsWindowVisible(WindowHandle handle) {
  WindowObject* w = FindWindowRaw(handle);
  return w && IsVisibleChain(*w);
}

bool GetWindowPlacement(WindowHandle handle, WindowPlacement* placement) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w || !placement) return false;
  placement->flags = w->restoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
  placement->showCommand = (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                           : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  placement->normalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normalRect : w->rect;
  placement->minPosition = {-1, -1};
  placement->maxPosition = {-1, -1};
  return true;
}

bool GetWindowRect(WindowHandle handle, Rect* rect) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w || !rect) return false;
  *rect = ScreenRectOf(*w);
  return true;
}

bool GetClientRect(WindowHandle handle, Rect* rect) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w || !rect) return false;
  *rect = {0, 0, w->client.Width(), w->client.Height()};
  return true;
}

bool ClientToScreen(WindowHandle handle, Point* point) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w || !point) return false;
  Point origin = ClientOriginOnScreen(*w);
  point->x += origin.x;
  point->y += origin.y;
  return true;
}

bool ScreenToClient(WindowHandle handle, Point* point) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w || !point) return false;
  Point origin = ClientOriginOnScreen(*w);
  point->x -= origin.x;
  point->y -= origin.y;
  return true;
}

int32_t MapWindowPoints(WindowHandle from, WindowHandle to, Point* points, uint32_t count) {
  Point origin{0, 0};
  if (from && from != GetDesktopWindow()) {
    WindowObject* w = FindWindowRaw(from);
    if (!w) return 0;
    Point o = ClientOriginOnScreen(*w);
    origin.x += o.x;
    origin.y += o.y;
  }
  if (to && to != GetDesktopWindow()) {
    WindowObject* w = FindWindowRaw(to);
    if (!w) return 0;
    Point o = ClientOriginOnScreen(*w);
    origin.x -= o.x;
    origin.y -= o.y;
  }
  for (uint32_t i = 0; i < count; ++i) {
    points[i].x += origin.x;
    points[i].y += origin.y;
  }
  return MakeLParam(origin.x, origin.y);
}

bool AdjustWindowRectEx(Rect* rect, uint32_t style, bool hasMenu, uint32_t exStyle) {
  if (!rect) return false;
  FrameMetrics frame = FrameMetricsFor(style, exStyle, hasMenu);
  rect->left -= frame.left;
  rect->top -= frame.top + frame.caption + frame.menu;
  rect->right += frame.right;
  rect->bottom += frame.bottom;
  return true;
}

// A layered window lets the mouse through where its pixels are fully transparent.
static bool HitsPixels(const WindowObject& window, Point windowPoint) {
  if (window.region && !window.region->Contains(windowPoint)) return false;
  if ((window.exStyle & WS_EX_LAYERED) && window.layeredContent && window.surface)
    return (window.surface->GetPixel(windowPoint.x, windowPoint.y) >> 24) != 0;
  return true;
}

static WindowObject* DeepestAt(WindowObject* window, Point screenPoint) {
  for (WindowObject* child : window->children) {
    if (!(child->style & WS_VISIBLE)) continue;
    Rect r = ScreenRectOf(*child);
    if (!r.Contains(screenPoint)) continue;
    if (!HitsPixels(*child, {screenPoint.x - r.left, screenPoint.y - r.top})) continue;
    return DeepestAt(child, screenPoint);
  }
  return window;
}

WindowHandle WindowFromPoint(Point screenPoint) {
  for (WindowObject* w : System().topLevel) {
    if (!(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE)) continue;
    if (!w->rect.Contains(screenPoint)) continue;
    if (!HitsPixels(*w, {screenPoint.x - w->rect.left, screenPoint.y - w->rect.top})) continue;
    return DeepestAt(w, screenPoint)->handle;
  }
  return nullptr;
}

WindowHandle ChildWindowFromPoint(WindowHandle parent, Point clientPoint) {
  WindowObject* w = FindWindowRaw(parent);
  if (!w) return nullptr;
  Rect client{0, 0, w->client.Width(), w->client.Height()};
  if (!client.Contains(clientPoint)) return nullptr;
  for (WindowObject* child : w->children)
    if (child->rect.Contains(clientPoint)) return child->handle;
  return parent;
}

bool SetWindowText(WindowHandle window, const char16_t* text) {
  return IsWindow(window) && SendMessage(window, WM_SETTEXT, 0, LParam(text ? text : u"")) != 0;
}

int32_t GetWindowText(WindowHandle window, char16_t* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  return int32_t(SendMessage(window, WM_GETTEXT, WParam(size), LParam(buffer)));
}

int32_t GetWindowTextLength(WindowHandle window) { return int32_t(SendMessage(window, WM_GETTEXTLENGTH, 0, 0)); }

bool SetWindowRgn(WindowHandle handle, Region* region, bool redraw) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w) {
    delete region;
    return false;
  }
  w->region.reset(region);
  if (redraw) InvalidateAll(*w, true, true);
  GetDisplayBackend()->WindowChanged(handle, IDisplayBackend::Styled);
  return true;
}

const Region* GetWindowRegion(WindowHandle handle) {
  WindowObject* w = FindWindowRaw(handle);
  return w ? w->region.get() : nullptr;
}

bool FlashWindow(WindowHandle handle, bool invert) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w) return false;
  bool wasActive = CurrentQueue().active == handle;
  w->flashCount++;
  w->captionInverted = invert ? !w->captionInverted : false;
  GetDisplayBackend()->WindowChanged(handle, IDisplayBackend::Flashed);
  SendMessage(handle, WM_NCACTIVATE, (wasActive != w->captionInverted) ? 1 : 0, 0);
  return wasActive;
}

int32_t GetFlashCount(WindowHandle handle) {
  WindowObject* w = FindWindowRaw(handle);
  return w ? w->flashCount : 0;
}

bool GetTitleBarInfo(WindowHandle handle, TitleBarInfo* info) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w || !info) return false;
  FrameMetrics frame = FrameMetricsFor(w->style, w->exStyle, w->menu != nullptr);
  Rect screen = ScreenRectOf(*w);
  if (frame.caption == 0) {
    info->titleBar = {};
    return true;
  }
  info->titleBar = {screen.left + frame.left, screen.top + frame.top, screen.right - frame.right,
                    screen.top + frame.top + frame.caption};
  return true;
}

}  // namespace Nivra
