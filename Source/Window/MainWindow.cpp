// The main window: creation, window procedure, frame geometry and the chrome.
#include "Window/MainWindow.h"

#include "Common/Log.h"
#include "Common/MemoryBuffer.h"
#include "Platform/Ui/Graphics.h"
#include "Platform/Ui/Input.h"
#include "Platform/Ui/Menu.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Window.h"
#include "Platform/Ui/WindowIcon.h"
#include "Window/SkinPicture.h"
#include "Window/SkinWindowClass.h"

namespace Nivra {

namespace {

MainWindow* gRegistered = nullptr;

constexpr int32_t kTitleTextLength = 1024;

void Replace(Image*& slot, Image* picture) {
  delete slot;
  slot = picture;
}

void Repaint(MainWindow* window) {
  if (window->hwnd == nullptr) return;
  RedrawWindow(window->hwnd, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
}

int32_t FrameX(const MainWindow* window) { return GetSystemMetrics(window->resizable ? SM_CXFRAME : SM_CXDLGFRAME); }
int32_t FrameY(const MainWindow* window) { return GetSystemMetrics(window->resizable ? SM_CYFRAME : SM_CYDLGFRAME); }

void CalculateNonClient(MainWindow* window, NonClientSizeParameters* parameters) {
  int32_t cyF = FrameY(window), cxF = FrameX(window);
  int32_t b = window->borderWidth;
  int32_t lh = window->titleLeft->Height();
  TitleBarInfo info;
  GetTitleBarInfo(window->hwnd, &info);
  int32_t extra;
  if (info.titleBar.IsEmpty()) {
    extra = window->extraTitleHeight;
  } else {
    extra = b + lh - info.titleBar.Height() - cyF;
    window->extraTitleHeight = extra;
  }
  Rect& client = parameters->rects[0];
  if (IsMainMaximised(window)) {
    client.top += (cyF - b) + extra;
  } else {
    client.top += extra;
    client.left -= cxF - b;
    client.right += cxF - b;
    client.bottom += cxF - b;
  }
}

void PlaceMaximised(MainWindow* window) {
  Rect work = GetWorkArea();
  MonitorInfo info;
  if (GetMonitorInfo(MonitorFromWindow(window->hwnd, MONITOR_DEFAULTTOPRIMARY), &info)) work = info.work;
  int32_t cxF = GetSystemMetrics(SM_CXFRAME), cyF = GetSystemMetrics(SM_CYFRAME);
  SetWindowPos(window->hwnd, HWND_TOP, work.left - cxF, work.top - cyF, work.Width() + 2 * cxF, work.Height() + 2 * cyF,
               SWP_NOSENDCHANGING);
}

void PaintLogo(MainWindow* window) {
  PaintInfo paint;
  DeviceContext* context = BeginPaint(window->hwnd, &paint);
  Rect client, outer;
  GetClientRect(window->hwnd, &client);
  GetWindowRect(window->hwnd, &outer);
  FillSolidRect(context, client, 0xFFFFFF);
  int32_t x = outer.Width() / 2 - window->logo->Width() / 2;
  int32_t y = outer.Height() / 2 - window->logo->Height() / 2;
  DrawImage(context, window->logo, {x, y, x + window->logo->Width(), y + window->logo->Height()});
  EndPaint(window->hwnd, &paint);
}

void DrawNatural(DeviceContext* context, const Image* image, int32_t x, int32_t y) {
  if (image == nullptr) return;
  DrawImage(context, image, {x, y, x + image->Width(), y + image->Height()});
}

Point WindowPointFromLParam(WindowHandle hwnd, LParam lParam) {
  Rect rect;
  GetWindowRect(hwnd, &rect);
  uintptr_t value = uintptr_t(lParam);
  return {int32_t(int16_t(value & 0xFFFF)) - rect.left, int32_t(int16_t((value >> 16) & 0xFFFF)) - rect.top};
}

int32_t ChromeOffset(MainWindow* window) {
  if (!IsMainMaximised(window)) return window->borderWidth;
  Rect rect;
  TitleBarInfo info;
  GetWindowRect(window->hwnd, &rect);
  GetTitleBarInfo(window->hwnd, &info);
  return info.titleBar.top - rect.top;
}

const ClassicMenuCommand* FindClassicCommand(const MainWindow* window, int32_t id) {
  for (int32_t i = 0; i < window->classicCommands.Length(); ++i)
    if (window->classicCommands[i].id == id) return &window->classicCommands[i];
  return nullptr;
}

LResult CommonTail(MainWindow* window, WindowHandle hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (window->messageFilter == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
  bool offered = true;
  if (message == WM_SETCURSOR) offered = HandleFromNumber(wParam) == hwnd && int16_t(uintptr_t(lParam) & 0xFFFF) == HTCLIENT;
  if (offered && window->messageFilter(MainWindowMessage{message, wParam, lParam}) != 0) return 0;
  if (message == WM_CLOSE) {
    window->FreeChrome();
    PostQuitMessage(0);
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LResult MainWindowProcedure(WindowHandle hwnd, uint32_t message, WParam wParam, LParam lParam) {
  MainWindow* window = gRegistered;
  if (window == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
  if (window->hwnd == nullptr) window->hwnd = hwnd;  // messages of the creation itself
  if (window->hwnd != hwnd) return DefWindowProc(hwnd, message, wParam, lParam);
  bool chrome = window->CustomChrome();
  switch (message) {
    case WM_NCHITTEST: {
      LResult hit = DefWindowProc(hwnd, message, wParam, lParam);
      if (chrome && (hit == HTMINBUTTON || hit == HTMAXBUTTON || hit == HTCLOSE)) hit = HTCAPTION;
      return hit;
    }
    case WM_SIZE:
      if (wParam == SIZE_MAXIMIZED && chrome && window->resizable && IsWindowVisible(hwnd)) PlaceMaximised(window);
      break;
    case WM_PAINT:
      if (window->logo != nullptr && window->showLogo) PaintLogo(window);
      break;
    case WM_ERASEBKGND:
      return 0;
    case WM_GETMINMAXINFO:
      if (window->minWidth != 0 && window->minHeight != 0) {
        auto* info = reinterpret_cast<MinMaxInfo*>(lParam);
        info->minTrackSize = {window->minWidth, window->minHeight};
      }
      break;
    case WM_NCCALCSIZE:
      if (wParam != 0 && chrome) {
        CalculateNonClient(window, reinterpret_cast<NonClientSizeParameters*>(lParam));
        return DefWindowProc(hwnd, message, wParam, lParam);
      }
      break;
    case WM_NCPAINT:
      if (chrome) {
        PaintChrome(window);
        return 0;
      }
      break;
    case WM_NCACTIVATE:
      if (chrome) {
        if (wParam == 0) return 1;
        PaintChrome(window);
        return 0;
      }
      break;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCMOUSELEAVE:
      if (chrome) {
        if (message == WM_NCMOUSEMOVE) TrackMouseLeave(hwnd, TME_LEAVE | TME_NONCLIENT);
        Point point = message == WM_NCMOUSELEAVE ? Point{-200, -200} : WindowPointFromLParam(hwnd, lParam);
        if (TrackItems(window, message, point)) return 0;
      }
      break;
    case WM_NCLBUTTONDBLCLK:
      if (chrome) {
        Rect rect;
        GetWindowRect(hwnd, &rect);
        int32_t y = int16_t((uintptr_t(lParam) >> 16) & 0xFFFF);
        if (y > rect.top + ChromeOffset(window) + window->menuMarginTop) return 0;
        if (IsMainMaximised(window)) return DefWindowProc(hwnd, message, wParam, lParam);
        ShowWindow(hwnd, SW_MAXIMIZE);
        return 0;
      }
      break;
    case WM_CONTEXTMENU:
    case WM_NCRBUTTONDOWN:
      if (chrome) {
        SendMessage(hwnd, WM_CANCELMODE, 0, 0);
        return 1;
      }
      break;
    case WM_COMMAND:
      if (window->commandHook != nullptr) {
        if (const ClassicMenuCommand* command = FindClassicCommand(window, int32_t(wParam & 0xFFFF))) {
          ClassicMenuCommand copy = *command;  // the hook may rebuild the menu
          window->commandHook(copy.id, copy.text.Buffer(), copy.url.Buffer());
        }
      }
      break;
    default:
      break;
  }
  return CommonTail(window, hwnd, message, wParam, lParam);
}

template <typename T>
void DeleteAll(Array<T*>& entries) {
  for (int32_t i = 0; i < entries.Length(); ++i) delete entries[i];
  entries.Clear();
}

}  // namespace

TitleBarItem::~TitleBarItem() {
  delete imageUp;
  delete imageHover;
  delete imageDown;
  delete labelBackground;
  delete labelHoverBackground;
}

MainWindow::~MainWindow() {
  FreeChrome();
  Replace(logo, nullptr);
  if (gRegistered == this) gRegistered = nullptr;
}

void MainWindow::FreeChrome() {
  if (menu != nullptr) {
    DestroyMenu(menu);
    menu = nullptr;
  }
  DeleteAll(menuBitmaps);
  classicCommands.Clear();
  DeleteAll(leftItems);
  DeleteAll(rightItems);
  DeleteAll(systemButtons);
  Replace(titleLeft, nullptr);
  Replace(titleMiddle, nullptr);
  Replace(titleRight, nullptr);
  Replace(titleIcon, nullptr);
  flashId = 0;
}

MainWindow* RegisteredMainWindow() { return gRegistered; }
void RegisterMainWindow(MainWindow* window) { gRegistered = window; }

bool CreateMainWindow(MainWindow* window, int32_t x, int32_t y, int32_t w, int32_t h, Text title, uint32_t flags) {
  RegisterSkinWindowClass(kMainWindowClass, MainWindowProcedure);
  uint32_t style = 0, exStyle = 0;
  if (flags & kMainChild) {
    style = WS_CHILD | WS_VISIBLE;
  } else {
    style = (flags & kMainCaption) ? WS_CAPTION : WS_POPUP;
    if (!window->CustomChrome()) {
      if (flags & kMainSystemMenu) style |= WS_SYSMENU;
      if (flags & kMainMaximiseBox) style |= WS_MAXIMIZEBOX;
      if (flags & kMainMinimiseBox) style |= WS_MINIMIZEBOX;
    }
    if (flags & kMainNotResizable) window->resizable = false;
    else style |= WS_THICKFRAME;
    if (flags & kMainAppToolWindow) exStyle |= WS_EX_APPWINDOW | WS_EX_TOOLWINDOW;
    if (flags & kMainTopmost) exStyle |= WS_EX_TOPMOST;
  }
  Rect rect{0, 0, w, h};
  if (!(flags & kMainChild) && !AdjustWindowRectEx(&rect, style, false, exStyle)) return false;
  RegisterMainWindow(window);
  window->hwnd = nullptr;
  WindowHandle hwnd =
      CreateWindowEx(exStyle, kMainWindowClass, title, style, x, y, rect.Width(), rect.Height(), nullptr, 0, nullptr);
  if (hwnd == nullptr) {
    window->hwnd = nullptr;
    return false;
  }
  window->hwnd = hwnd;
  if (!(flags & kMainSkipMove)) {
    PrintMessage(u"[MC] Move main window 0x%x at creation to %d, %d, %d, %d", HandleNumber(hwnd), x, y, w, h);
    MoveWindow(hwnd, x, y, w, h, true);
    PrintMessage(u"[MC] Move main window 0x%x at creation to %d, %d, %d, %d done", HandleNumber(hwnd), x, y, w, h);
  }
  return true;
}

bool SetMainWindowIcon(MainWindow* window) {
  std::shared_ptr<const Image> icon = ProgramIcon();
  if (icon == nullptr || window->hwnd == nullptr) return false;
  SetWindowIcon(window->hwnd, ICON_BIG, icon);
  return true;
}

void SetMainMinSize(MainWindow* window, int32_t w, int32_t h) {
  window->minWidth = w;
  window->minHeight = h;
}

bool SetTitleBarBackground(MainWindow* window, Text left, Text middle, Text right) {
  Image* l = LoadSkinPictureOrNull(left);
  Image* m = LoadSkinPictureOrNull(middle);
  Image* r = LoadSkinPictureOrNull(right);
  if (l == nullptr || m == nullptr || r == nullptr) {
    delete l, delete m, delete r;
    return false;
  }
  Replace(window->titleLeft, l);
  Replace(window->titleMiddle, m);
  Replace(window->titleRight, r);
  if (window->hwnd != nullptr) SetWindowPos(window->hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  Repaint(window);
  return true;
}

bool SetTitleBarIcon(MainWindow* window, Text image) {
  Image* picture = LoadSkinPictureOrNull(image);
  if (picture == nullptr) return false;
  Replace(window->titleIcon, picture);
  Repaint(window);
  return true;
}

bool SetMainBackgroundLogo(MainWindow* window, Text image) {
  Image* picture = LoadSkinPictureOrNull(image);
  if (picture == nullptr) return false;
  Replace(window->logo, picture);
  Repaint(window);
  return true;
}

void SetMenuBarMargins(MainWindow* window, int32_t top, int32_t left, int32_t right, int32_t spacing) {
  window->menuMarginTop = top;
  window->menuMarginLeft = left;
  window->menuMarginRight = right;
  window->itemSpacing = spacing;
}

bool IsMainMaximised(const MainWindow* window) {
  WindowPlacement placement;
  if (window->hwnd == nullptr || !GetWindowPlacement(window->hwnd, &placement)) return false;
  return placement.showCommand == uint32_t(SW_SHOWMAXIMIZED);
}

void PaintChrome(MainWindow* window) {
  if (!window->CustomChrome() || window->hwnd == nullptr) return;
  Rect rect;
  GetWindowRect(window->hwnd, &rect);
  int32_t W = rect.Width(), H = rect.Height();
  int32_t b = window->borderWidth;
  bool maximised = IsMainMaximised(window);
  int32_t offset = ChromeOffset(window);
  uint8_t mode = maximised ? kShownMaximised : kShownNormal;
  DeviceContext* windowContext = GetWindowDC(window->hwnd);
  if (!maximised && b > 0) {
    uint32_t color = window->borderColor & 0xFFFFFF;
    FillSolidRect(windowContext, {0, 0, W, b}, color);
    FillSolidRect(windowContext, {0, 0, b, H}, color);
    FillSolidRect(windowContext, {W - b, 0, W, H}, color);
    FillSolidRect(windowContext, {0, H - b, W, H}, color);
  }
  int32_t lw = window->titleLeft->Width(), lh = window->titleLeft->Height();
  int32_t stripHeight = lh + offset;
  if (W > 0 && stripHeight > 0) {
    DeviceContext* memory = CreateCompatibleDC(windowContext);
    Bitmap* bitmap = CreateCompatibleBitmap(windowContext, W, stripHeight);
    Bitmap* previous = SelectBitmap(memory, bitmap);
    DrawNatural(memory, window->titleLeft, offset, offset);
    int32_t mw = window->titleMiddle ? window->titleMiddle->Width() : 0;
    int32_t rw = window->titleRight ? window->titleRight->Width() : 0;
    if (mw > 0) {
      int32_t n = (W - 2 * offset - rw - lw) / mw + 1;
      for (int32_t i = 0; i < n; ++i) DrawNatural(memory, window->titleMiddle, offset + lw + i * mw, offset);
    }
    DrawNatural(memory, window->titleRight, W - rw - offset, offset);
    DrawNatural(memory, window->titleIcon, offset + 4, offset + 4);
    if (!window->titleFont.IsEmpty()) {
      char16_t title[kTitleTextLength + 1] = {};
      GetWindowText(window->hwnd, title, kTitleTextLength + 1);
      Font font(window->titleFont.Buffer(), 0);
      const Font* previousFont = SelectFont(memory, &font);
      SetBkMode(memory, TRANSPARENT);
      SetTextColor(memory, window->titleColor & 0xFFFFFF);
      int32_t iconWidth = window->titleIcon ? window->titleIcon->Width() : 0;
      Rect textRect{iconWidth + offset + 8, offset + 4, W - 2 * offset, offset + window->menuMarginTop};
      DrawText(memory, title, -1, &textRect, DT_LEFT | DT_TOP | DT_SINGLELINE);
      SelectFont(memory, previousFont);
    }
    int32_t spacing = window->itemSpacing;
    LayoutItemsRightToLeft(window, memory, window->systemButtons, offset, W - offset, spacing, mode);
    LayoutItemsLeftToRight(window, memory, window->leftItems, offset + window->menuMarginTop,
                           offset + window->menuMarginLeft, spacing, mode);
    LayoutItemsRightToLeft(window, memory, window->rightItems, offset + window->menuMarginTop,
                           W - window->menuMarginRight - offset, spacing, mode);
    int32_t f = maximised ? 0 : b;
    BitBlt(windowContext, f, f, W - 2 * f, stripHeight - f, memory, f, f);
    SelectBitmap(memory, previous);
    DeleteBitmap(bitmap);
    DeleteDC(memory);
  }
  ReleaseDC(window->hwnd, windowContext);
}

}  // namespace Nivra
