// The default non-client area: frame thickness, caption, caption buttons and
// menu bar; hit testing over them and their plain drawing.
#include <algorithm>

#include "Platform/Ui/Screen.h"
#include "Platform/Ui/WindowSystem.h"

namespace Nivra {

namespace {
constexpr int32_t kCaptionHeight = 23;
constexpr int32_t kToolCaptionHeight = 17;
constexpr int32_t kSizingFrame = 4;
constexpr int32_t kFixedFrame = 3;
constexpr int32_t kMenuHeight = 20;
constexpr int32_t kEdge = 2;
constexpr int32_t kCornerZone = 16;
constexpr uint32_t kActiveFrameColor = 0x2B579A;
constexpr uint32_t kInactiveFrameColor = 0x9AA5B1;
constexpr uint32_t kMenuBarColor = 0xF0F0F0;
}  // namespace

int32_t GetSystemMetrics(int32_t index) {
  switch (index) {
    case SM_CXSCREEN: return GetScreenSize().cx;
    case SM_CYSCREEN: return GetScreenSize().cy;
    case SM_CYCAPTION: return kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kFixedFrame;
    case SM_CYMENU: return kMenuHeight;
    case SM_CXFRAME:
    case SM_CYFRAME: return kSizingFrame;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return kEdge;
    case SM_CXSMICON: return 16;
    case SM_CXMAXIMIZED: return GetWorkArea().Width() + 2 * kSizingFrame;
    case SM_CYMAXIMIZED: return GetWorkArea().Height() + 2 * kSizingFrame;
  }
  return 0;
}

FrameMetrics FrameMetricsFor(uint32_t style, uint32_t exStyle, bool hasMenu) {
  FrameMetrics frame;
  int32_t thickness = 0;
  if (style & WS_THICKFRAME) thickness = kSizingFrame;
  else if (style & WS_DLGFRAME) thickness = kFixedFrame;
  else if (style & WS_BORDER) thickness = 1;
  if (exStyle & WS_EX_CLIENTEDGE) thickness += kEdge;
  frame.left = frame.top = frame.right = frame.bottom = thickness;
  if ((style & WS_CAPTION) == WS_CAPTION)
    frame.caption = (exStyle & WS_EX_TOOLWINDOW) ? kToolCaptionHeight : kCaptionHeight;
  if (hasMenu && !(style & WS_CHILD)) frame.menu = kMenuHeight;
  return frame;
}

static FrameMetrics MetricsOf(const WindowObject& window) {
  return FrameMetricsFor(window.style, window.exStyle, window.menu != nullptr);
}

Rect CaptionButtonRect(const WindowObject& window, LResult hit) {
  FrameMetrics frame = MetricsOf(window);
  if (frame.caption == 0 || !(window.style & WS_SYSMENU)) return {};
  int32_t size = frame.caption - 2;
  int32_t top = frame.top + 1;
  int32_t right = window.rect.Width() - frame.right - 2;
  Rect close{right - size, top, right, top + size};
  if (hit == HTCLOSE) return close;
  if (!(window.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) || (window.exStyle & WS_EX_TOOLWINDOW)) return {};
  Rect maximize = close.Offset(-size - 2, 0);
  if (hit == HTMAXBUTTON) return maximize;
  if (hit == HTMINBUTTON) return maximize.Offset(-size, 0);
  return {};
}

Rect MenuBarRect(const WindowObject& window) {
  FrameMetrics frame = MetricsOf(window);
  if (frame.menu == 0) return {};
  int32_t top = frame.top + frame.caption;
  return {frame.left, top, window.rect.Width() - frame.right, top + frame.menu};
}

std::vector<Rect> MenuItemRects(const WindowObject& window) {
  std::vector<Rect> rects;
  if (!window.menu) return rects;
  Rect bar = MenuBarRect(window);
  const auto& items = window.menu->items;
  std::vector<int32_t> widths;
  for (const MenuItem& item : items) {
    int32_t width = 0;
    if ((item.type & MFT_BITMAP) && item.bitmap) width = item.bitmap->Width() + 8;
    else width = Font::Default().MeasureText(item.text.c_str()).cx + 16;
    widths.push_back(width);
  }
  size_t split = items.size();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].type & MFT_RIGHTJUSTIFY) {
      split = i;
      break;
    }
  rects.resize(items.size());
  int32_t x = bar.left;
  for (size_t i = 0; i < split; ++i) {
    rects[i] = {x, bar.top, x + widths[i], bar.bottom};
    x += widths[i];
  }
  int32_t right = bar.right;
  for (size_t i = items.size(); i-- > split;) {
    rects[i] = {right - widths[i], bar.top, right, bar.bottom};
    right -= widths[i];
  }
  return rects;
}

LResult DefaultHitTest(WindowObject& window, Point screenPoint) {
  Rect screen = ScreenRectOf(window);
  if (!screen.Contains(screenPoint)) return HTNOWHERE;
  Point p{screenPoint.x - screen.left, screenPoint.y - screen.top};
  if (window.region && !window.region->Contains(p)) return HTNOWHERE;
  if (window.client.Contains(p)) return HTCLIENT;
  FrameMetrics frame = MetricsOf(window);
  int32_t width = window.rect.Width();
  int32_t height = window.rect.Height();
  if ((window.style & WS_THICKFRAME) && !(window.style & (WS_MAXIMIZE | WS_MINIMIZE))) {
    bool left = p.x < frame.left, right = p.x >= width - frame.right;
    bool top = p.y < frame.top, bottom = p.y >= height - frame.bottom;
    if (left || right || top || bottom) {
      bool nearTop = p.y < kCornerZone, nearBottom = p.y >= height - kCornerZone;
      bool nearLeft = p.x < kCornerZone, nearRight = p.x >= width - kCornerZone;
      if ((left && nearTop) || (top && nearLeft)) return HTTOPLEFT;
      if ((right && nearTop) || (top && nearRight)) return HTTOPRIGHT;
      if ((left && nearBottom) || (bottom && nearLeft)) return HTBOTTOMLEFT;
      if ((right && nearBottom) || (bottom && nearRight)) return HTBOTTOMRIGHT;
      if (left) return HTLEFT;
      if (right) return HTRIGHT;
      if (top) return HTTOP;
      return HTBOTTOM;
    }
  }
  if (frame.caption && p.y >= frame.top && p.y < frame.top + frame.caption) {
    for (LResult button : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON})
      if (CaptionButtonRect(window, button).Contains(p)) return button;
    if ((window.style & WS_SYSMENU) && p.x < frame.left + frame.caption) return HTSYSMENU;
    return HTCAPTION;
  }
  if (MenuBarRect(window).Contains(p)) return HTMENU;
  return HTBORDER;
}

static void DrawCaptionButton(DeviceContext* dc, const Rect& r, LResult which, bool maximized) {
  if (r.IsEmpty()) return;
  FillRectangle(dc, r, which == HTCLOSE ? OpaqueColor(0xC42B1C) : OpaqueColor(0x3C6EB4));
  int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  Color white = OpaqueColor(0xFFFFFF);
  if (which == HTCLOSE) {
    for (int32_t i = -4; i <= 4; ++i) {
      FillRectangle(dc, {cx + i, cy + i, cx + i + 1, cy + i + 1}, white);
      FillRectangle(dc, {cx + i, cy - i, cx + i + 1, cy - i + 1}, white);
    }
  } else if (which == HTMAXBUTTON) {
    Rect box{cx - 4, cy - 4, cx + 5, cy + 5};
    if (maximized) box = box.Offset(1, 1);
    FillRectangle(dc, {box.left, box.top, box.right, box.top + 2}, white);
    FillRectangle(dc, {box.left, box.bottom - 1, box.right, box.bottom}, white);
    FillRectangle(dc, {box.left, box.top, box.left + 1, box.bottom}, white);
    FillRectangle(dc, {box.right - 1, box.top, box.right, box.bottom}, white);
  } else {
    FillRectangle(dc, {cx - 4, cy + 3, cx + 5, cy + 5}, white);
  }
}

void DefaultPaintFrame(WindowObject& window) {
  FrameMetrics frame = MetricsOf(window);
  if (frame.left == 0 && frame.top == 0 && frame.caption == 0 && frame.menu == 0) return;
  DeviceContext* dc = GetWindowDC(window.handle);
  if (!dc) return;
  int32_t width = window.rect.Width(), height = window.rect.Height();
  bool active = (CurrentQueue().active == TopLevelOf(&window)->handle) != window.captionInverted;
  Color frameColor = OpaqueColor(active ? kActiveFrameColor : kInactiveFrameColor);
  if (frame.left) {
    FillRectangle(dc, {0, 0, width, frame.top}, frameColor);
    FillRectangle(dc, {0, 0, frame.left, height}, frameColor);
    FillRectangle(dc, {width - frame.right, 0, width, height}, frameColor);
    FillRectangle(dc, {0, height - frame.bottom, width, height}, frameColor);
  }
  if (frame.caption) {
    Rect caption{frame.left, frame.top, width - frame.right, frame.top + frame.caption};
    FillRectangle(dc, caption, frameColor);
    Rect textRect{caption.left + 6, caption.top, caption.right - 3 * frame.caption, caption.bottom};
    DrawTextIn(dc, window.text.c_str(), textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE, Font::Default(),
               OpaqueColor(0xFFFFFF));
    for (LResult button : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON})
      DrawCaptionButton(dc, CaptionButtonRect(window, button), button, (window.style & WS_MAXIMIZE) != 0);
  }
  if (window.menu) {
    FillRectangle(dc, MenuBarRect(window), OpaqueColor(kMenuBarColor));
    std::vector<Rect> rects = MenuItemRects(window);
    for (size_t i = 0; i < rects.size(); ++i) {
      const MenuItem& item = window.menu->items[i];
      if ((item.type & MFT_BITMAP) && item.bitmap) {
        Rect r = rects[i];
        int32_t y = r.top + (r.Height() - item.bitmap->Height()) / 2;
        DrawImage(dc, item.bitmap, {r.left + 4, y, r.left + 4 + item.bitmap->Width(), y + item.bitmap->Height()});
      } else {
        DrawTextIn(dc, item.text.c_str(), rects[i], DT_CENTER | DT_VCENTER | DT_SINGLELINE, Font::Default(),
                   OpaqueColor(0x000000));
      }
    }
  }
  ReleaseDC(window.handle, dc);
}

}  // namespace Nivra
