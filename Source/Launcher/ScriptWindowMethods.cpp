// The `_launcher` methods that build the skinned windows and their controls,
// shape the main window and send launcher messages.
#include "Common/Log.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/LauncherState.h"
#include "Launcher/LauncherWindows.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Script/ScriptTrampolines.h"
#include "Window/BrowserHost.h"
#include "Window/FrameWindow.h"
#include "Window/MainWindow.h"
#include "Window/WebWindow.h"

namespace Nivra {

namespace {

using Self = NivraLauncher;

LauncherState& State() { return GetLauncherState(); }

void Abort(Self*) { State().abortRequested = 1; }

void NewFrameWinMethod(Self*, uint32_t window, Text title, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t type) {
  NewFrameWin(window, title, x, y, w, h, type);
}

void Resize(Self*, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t window) { ResizeFrameWindow(x, y, w, h, window); }
void SetBackground(Self*, Text image, uint32_t window) { SetFrameBackground(image, window); }
void SetupRegion(Self*, Text region, uint32_t window) { SetupFrameRegion(region, window); }
void SetBackgroundLogo(Self*, Text image) { SetMainBackgroundLogo(&GetLauncherMainWindow(), image); }
void SetMinSize(Self*, int32_t w, int32_t h) { SetMainMinSize(&GetLauncherMainWindow(), w, h); }
void EnableSystemButton(Self*, bool on) { State().SetWindowFlag(kWindowSystemButtons, on); }
void EnableMaxButton(Self*, bool on) { State().SetWindowFlag(kWindowMaximiseButton, on); }
void EnableMinButton(Self*, bool on) { State().SetWindowFlag(kWindowMinimiseButton, on); }

void AddCloseButton(Self*, int32_t x, int32_t y, int32_t w, int32_t h, Text up, Text hover, Text down, uint32_t window) {
  AddFrameButton(window, kCloseButton, nullptr, x, y, w, h, up, hover, down, kArrowCursor);
}

void AddMinimizeButton(Self*, int32_t x, int32_t y, int32_t w, int32_t h, Text up, Text hover, Text down,
                       uint32_t window) {
  AddFrameButton(window, kMinimizeButton, nullptr, x, y, w, h, up, hover, down, kArrowCursor);
}

// The window keeps the button object alive while the button exists, so a
// script that drops its reference still gets its clicks.
NivraLauncherButton* AddUserButton(Self*, int32_t x, int32_t y, int32_t w, int32_t h, Text up, Text hover, Text down,
                                   uint32_t cursor, uint32_t window) {
  if (FindFrameWindow(window) == nullptr) return nullptr;
  LuaScriptManager* manager = ScriptHost();
  auto* button = new NivraLauncherButton();
  manager->BindObject(NivraLauncherButton::kScriptClassName, button, 0);
  manager->AddKeep(button);
  AddFrameButton(window, kUserButton, button, x, y, w, h, up, hover, down, cursor);
  return button;
}

void AddLabel(Self*, uint32_t id, int32_t x, int32_t y, int32_t w, int32_t h, Text text, Text fontName, uint32_t color,
              uint32_t fontHeight, uint32_t align, uint32_t window) {
  AddFrameLabel(window, int32_t(id), x, y, w, h, text, fontName, color, int32_t(fontHeight), align);
}

void AddComboBox(Self*, uint32_t id, int32_t x, int32_t y, int32_t w, int32_t h, Text fontName, uint32_t valueA,
                 uint32_t fontHeight, uint32_t valueB, uint32_t window) {
  AddFrameComboBox(window, int32_t(id), x, y, w, h, fontName, valueA, int32_t(fontHeight), valueB);
}

void AddCheckBox(Self*, uint32_t id, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t window) {
  AddFrameCheckBox(window, int32_t(id), x, y, w, h);
}

void AddHotkeyBox(Self*, uint32_t id, int32_t x, int32_t y, int32_t w, int32_t h, Text fontName, uint32_t colorA,
                  uint32_t fontHeight, uint32_t colorB, uint32_t window) {
  AddFrameHotkeyBox(window, int32_t(id), x, y, w, h, fontName, colorA, int32_t(fontHeight), colorB);
}

void AddProgressBar(Self*, uint32_t id, int32_t x, int32_t y, int32_t w, int32_t h, Text fontName, uint32_t textColor,
                    uint32_t fontSize, uint32_t align, Text imageDone, Text imageRest, uint32_t window) {
  AddFrameProgressBar(window, int32_t(id), x, y, w, h, fontName, textColor, fontSize, align, imageDone, imageRest);
}

// The launcher page on a skinned window (mode 2 moves with it), loading url.
void AddWebWindow(Self*, int32_t x, int32_t y, int32_t w, int32_t h, Text url, uint32_t mode, bool show,
                  uint32_t window) {
  FrameWindow* frame = FindFrameWindow(window);
  if (frame == nullptr) return;
  LauncherState& state = State();
  state.mcType = kMcLauncherPages;
  WebWindow* page = createWebWindow(frame->hwnd, x, y, w, h, int32_t(mode));
  frame->attachedWindow = mode == uint32_t(kWebWindowLauncher) ? page->hwnd : nullptr;
  if (x != 0 || y != 0) frame->attachedOffsetX = x, frame->attachedOffsetY = y;
  if (w != 0 || h != 0) frame->attachedWidth = w, frame->attachedHeight = h;
  page->onNavigateStart = navigationStarted;
  page->onNavigateComplete = navigationCompleted;
  page->onDocumentReady = documentCompleted;
  for (char16_t letter : {u's', u'a', u'm', u'c'}) clearHostFlag(page->host, letter);
  PrintMessage(u"[MC] Add page at: %ls", url);
  PrintMessage(u"[MC] %ls page 0x%x in window 0x%x, pagedone %d, ready %d, force %d", u"Hide",
               uint32_t(reinterpret_cast<uintptr_t>(page->host)), HandleNumber(page->hwnd), int32_t(page->pageDone),
               int32_t(page->ready), 0);
  if (page->hwnd != nullptr) ShowWindow(page->hwnd, SW_HIDE);
  frame->followEnabled = false;
  page->wantShown = show;  // a page not to be shown stays hidden when it has loaded
  state.mainPageAddress = url;
  // The launcher page has id -1; the same window again only has its id reset.
  state.pageList.addLauncherPage(page);
  navigate(page->host, url);
}

void SendMsg(Self*, uint32_t message, uint16_t wParam, uint32_t lParam) {
  MainWindow* main = State().mainWindow;
  WindowHandle target = nullptr;
  if (main != nullptr && main->hwnd != nullptr && IsWindowVisible(main->hwnd)) target = main->hwnd;
  else if (FrameWindow* launcher = FindFrameWindow(0)) target = launcher->hwnd;
  if (target != nullptr) SendMessage(target, message, WParam(wParam), LParam(lParam));
}

}  // namespace

void RegisterLauncherWindowMethods(IScriptManager* manager) {
  BindLauncherWindows();
  BindMethod(manager, "abort", &Abort);
  BindMethod(manager, "newFrameWin", &NewFrameWinMethod);
  BindMethod(manager, "resize", &Resize);
  BindMethod(manager, "setBackground", &SetBackground);
  BindMethod(manager, "setupRegion", &SetupRegion);
  BindMethod(manager, "setBackgroundLogo", &SetBackgroundLogo);
  BindMethod(manager, "setMinSize", &SetMinSize);
  BindMethod(manager, "enableSystemButton", &EnableSystemButton);
  BindMethod(manager, "enableMaxButton", &EnableMaxButton);
  BindMethod(manager, "enableMinButton", &EnableMinButton);
  BindMethod(manager, "addCloseButton", &AddCloseButton);
  BindMethod(manager, "addMinimizeButton", &AddMinimizeButton);
  BindMethod(manager, "addUserButton", &AddUserButton);
  BindMethod(manager, "addLabel", &AddLabel);
  BindMethod(manager, "addComboBox", &AddComboBox);
  BindMethod(manager, "addCheckBox", &AddCheckBox);
  BindMethod(manager, "addHotkeyBox", &AddHotkeyBox);
  BindMethod(manager, "addProgressBar", &AddProgressBar);
  BindMethod(manager, "addWebWindow", &AddWebWindow);
  BindMethod(manager, "sendMsg", &SendMsg);
}

}  // namespace Nivra
