// The skinned windows' table, creation, window procedure and operations.
#include "Window/FrameWindow.h"

#include "Common/MemoryBuffer.h"
#include "Platform/Ui/Controls.h"
#include "Platform/Ui/Graphics.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Region.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Window.h"
#include "Script/LuaScriptManager.h"
#include "Window/SkinPicture.h"
#include "Window/SkinWindowClass.h"

namespace Nivra {

namespace {

struct FrameTable {
  FrameWindow* ownSlots[kFrameWindowCount] = {};
  int32_t ownHotkey = 0, ownEnabled = 0;
  FrameWindow** slots = ownSlots;
  const int32_t* bossHotkey = &ownHotkey;
  const int32_t* bossKeyEnabled = &ownEnabled;
};

FrameTable& Table() {
  static FrameTable sTable;
  return sTable;
}

FrameWindow* FindByHandle(WindowHandle hwnd) {
  FrameTable& table = Table();
  for (int32_t i = 0; i < kFrameWindowCount; ++i)
    if (table.slots[i] != nullptr && table.slots[i]->hwnd == hwnd) return table.slots[i];
  return nullptr;
}

bool StrictlyInside(const FrameButton& button, Point point) {
  return button.left < point.x && point.x < button.right && button.top < point.y && point.y < button.bottom;
}

// Redraws one button after its state changed: layered windows compose again,
// ordinary ones draw the button on the client area.
void RedrawButton(FrameWindow* window, const FrameButton& button) {
  if (window->type == kFrameLayered) {
    UpdateLayeredFrame(window);
    return;
  }
  DeviceContext* context = GetDC(window->hwnd);
  DrawFrameButton(context, button);
  ReleaseDC(window->hwnd, context);
}

void DrawControls(DeviceContext* context, FrameWindow* window) {
  for (int32_t i = 0; i < window->buttons.Length(); ++i) DrawFrameButton(context, *window->buttons[i]);
  for (int32_t i = 0; i < window->labels.Length(); ++i) DrawFrameLabel(context, *window->labels[i]);
  for (int32_t i = 0; i < window->progressBars.Length(); ++i) DrawFrameProgressBar(context, *window->progressBars[i]);
}

void PaintOrdinary(FrameWindow* window) {
  PaintInfo paint;
  DeviceContext* context = BeginPaint(window->hwnd, &paint);
  Rect rect;
  GetWindowRect(window->hwnd, &rect);
  DrawImage(context, window->background, {0, 0, rect.Width(), rect.Height()});
  DrawControls(context, window);
  EndPaint(window->hwnd, &paint);
}

// Every button containing the point changes; each change is redrawn.
void PressOrRelease(FrameWindow* window, Point point, bool down) {
  for (int32_t i = 0; i < window->buttons.Length(); ++i) {
    FrameButton* button = window->buttons[i];
    if (!StrictlyInside(*button, point)) continue;
    int32_t previous = button->state;
    button->state = down ? kButtonPressed : kButtonHover;
    if (!down && GetFrameWindowHooks().clickHandler != nullptr)
      GetFrameWindowHooks().clickHandler(button->kind, button->scriptObject, window);
    // The click may have destroyed the window.
    if (FindByHandle(window->hwnd) != window) return;
    if (button->state != previous) RedrawButton(window, *button);
  }
}

LResult HitTest(FrameWindow* window, Point point) {
  bool anyInside = false;
  for (int32_t i = 0; i < window->buttons.Length(); ++i) {
    FrameButton* button = window->buttons[i];
    bool inside = StrictlyInside(*button, point);
    anyInside |= inside;
    int32_t state = inside ? kButtonHover : kButtonNormal;
    // A pressed button stays pressed while the mouse is over it.
    if (inside && button->state == kButtonPressed) continue;
    if (button->state == state) continue;
    button->state = state;
    RedrawButton(window, *button);
  }
  return anyInside ? HTCLIENT : HTCAPTION;
}

bool SetButtonCursor(FrameWindow* window, Point point) {
  for (int32_t i = 0; i < window->buttons.Length(); ++i) {
    const FrameButton* button = window->buttons[i];
    if (!StrictlyInside(*button, point)) continue;
    SetCursor(LoadCursor(button->cursor == kHandCursor ? IDC_HAND : IDC_ARROW));
    return true;
  }
  return false;
}

LResult FrameWindowProcedure(WindowHandle hwnd, uint32_t message, WParam wParam, LParam lParam) {
  FrameWindow* window = FindByHandle(hwnd);
  if (window == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
  Point point;
  GetCursorPos(&point);
  ScreenToClient(hwnd, &point);
  if (FrameMessageFilter filter = GetFrameWindowHooks().messageFilter) {
    if (filter(FrameMessage{message, wParam, lParam, window}) != 0) return 0;
    if (FindByHandle(hwnd) != window) return DefWindowProc(hwnd, message, wParam, lParam);
  }
  switch (message) {
    case WM_CLOSE:
      PostQuitMessage(0);
      break;
    case WM_NCPAINT:
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      if (window->type == kFrameLayered) {
        UpdateLayeredFrame(window);
        break;
      }
      PaintOrdinary(window);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      PressOrRelease(window, point, message == WM_LBUTTONDOWN);
      return 0;
    case WM_NCHITTEST:
      return HitTest(window, point);
    case WM_MOVE:
    case WM_MOUSEACTIVATE:
      FollowAttachedWindow(window);
      break;
    case WM_ACTIVATE:
      if (wParam != 0) FollowAttachedWindow(window);
      break;
    case WM_SETCURSOR:
      if (SetButtonCursor(window, point)) return 1;
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void FreeImage(Image*& image) {
  delete image;
  image = nullptr;
}

template <typename T>
void DeleteEntries(Array<T*>& entries) {
  for (int32_t i = 0; i < entries.Length(); ++i) delete entries[i];
  entries.Clear();
}

// A new control entry with its id and its rectangle from x, y, w, h.
template <typename T>
T* NewEntry(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto* entry = new T();
  entry->id = id;
  entry->left = x, entry->top = y, entry->right = x + w, entry->bottom = y + h;
  return entry;
}

// A combo box or hotkey box entry with its child control, which draws in the entry's font.
FrameBoxControl* MakeBoxControl(FrameWindow* window, int32_t boxId, int32_t x, int32_t y, int32_t w, int32_t h,
                                Text fontName, uint32_t valueA, int32_t fontHeight, uint32_t valueB,
                                const char16_t* className, const char16_t* text, uint32_t style, uint32_t exStyle) {
  auto* box = NewEntry<FrameBoxControl>(boxId, x, y, w, h);
  box->fontName = fontName;
  box->valueA = valueA;
  box->fontHeight = fontHeight;
  box->valueB = valueB;
  box->parent = window->hwnd;
  box->font = std::make_unique<Font>(box->fontName.Buffer(), fontHeight);
  box->control = CreateWindowEx(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, window->hwnd, 0,
                                nullptr);
  SendMessage(box->control, WM_SETFONT, WParam(box->font.get()), 0);
  return box;
}

const FrameProgressBar* FirstBarWithIdZero(const FrameWindow* window, int32_t* index) {
  for (int32_t i = 0; i < window->progressBars.Length(); ++i)
    if (window->progressBars[i]->id == 0) {
      *index = i;
      return window->progressBars[i];
    }
  return nullptr;
}

template <typename T>
T* FirstWithId(const Array<T*>& entries, int32_t id) {
  for (int32_t i = 0; i < entries.Length(); ++i)
    if (entries[i]->id == id) return entries[i];
  return nullptr;
}

}  // namespace

FrameWindow::~FrameWindow() {
  FreeImage(background);
  LuaScriptManager* manager = ScriptHost();
  for (int32_t i = 0; i < buttons.Length(); ++i) {
    FrameButton* button = buttons[i];
    FreeImage(button->imageUp);
    FreeImage(button->imageHover);
    FreeImage(button->imageDown);
    if (button->scriptObject != nullptr && manager != nullptr) manager->ReleaseKeep(button->scriptObject);
  }
  for (int32_t i = 0; i < progressBars.Length(); ++i) {
    FreeImage(progressBars[i]->imageDone);
    FreeImage(progressBars[i]->imageRest);
  }
  DeleteEntries(buttons);
  DeleteEntries(comboBoxes);
  DeleteEntries(labels);
  DeleteEntries(checkBoxes);
  DeleteEntries(hotkeyBoxes);
  DeleteEntries(progressBars);
}

FrameWindowHooks& GetFrameWindowHooks() {
  static FrameWindowHooks sHooks;
  return sHooks;
}

void BindFrameWindowTable(FrameWindow** slots, const int32_t* bossHotkey, const int32_t* bossKeyEnabled) {
  FrameTable& table = Table();
  table.slots = slots ? slots : table.ownSlots;
  table.bossHotkey = bossHotkey ? bossHotkey : &table.ownHotkey;
  table.bossKeyEnabled = bossKeyEnabled ? bossKeyEnabled : &table.ownEnabled;
}

FrameWindow* FindFrameWindow(uint32_t id) {
  if (id >= uint32_t(kFrameWindowCount)) return nullptr;
  return Table().slots[id];
}

bool NewFrameWin(uint32_t id, Text title, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t type) {
  if (id >= uint32_t(kFrameWindowCount) || Table().slots[id] != nullptr) return false;
  RegisterSkinWindowClass(kFrameWindowClass, FrameWindowProcedure);
  uint32_t style = 0, exStyle = 0;
  switch (type) {
    case kFrameLayered:
    case kFrameOrdinary: style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX; break;
    case kFrameTool: style = WS_POPUP, exStyle = WS_EX_TOOLWINDOW; break;
    default: break;
  }
  auto* window = new FrameWindow();
  window->type = int32_t(type);
  window->width = w;
  window->height = h;
  window->id = id;
  // The slot is taken before creation so that the creation messages find the record.
  Table().slots[id] = window;
  window->hwnd = CreateWindowEx(exStyle, kFrameWindowClass, title, style, x, y, w, h, nullptr, 0, nullptr);
  if (window->hwnd == nullptr) {
    Table().slots[id] = nullptr;
    delete window;
    return false;
  }
  return true;
}

void ResizeFrameWindow(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t id) {
  if (FrameWindow* window = FindFrameWindow(id)) MoveWindow(window->hwnd, x, y, w, h, true);
}

void SetFrameBackground(Text image, uint32_t id) {
  FrameWindow* window = FindFrameWindow(id);
  if (window == nullptr) return;
  Image* picture = LoadSkinPictureOrNull(image);
  if (picture == nullptr) return;
  delete window->background;
  window->background = picture;
  InvalidateRect(window->hwnd, nullptr, true);
  UpdateWindow(window->hwnd);
}

void SetupFrameRegion(Text region, uint32_t id) {
  FrameWindow* window = FindFrameWindow(id);
  if (window == nullptr) return;
  MemoryBuffer bytes;
  if (!LoadSkinBytes(region, bytes)) return;
  Region* shape = Region::FromRegionData(bytes.Data(), size_t(bytes.Size()));
  if (shape == nullptr) return;
  SetWindowRgn(window->hwnd, shape, true);
  window->type = kFrameOrdinary;
}

bool AddFrameButton(uint32_t id, int32_t kind, ScriptObject* scriptObject, int32_t x, int32_t y, int32_t w, int32_t h,
                    Text imageUp, Text imageHover, Text imageDown, uint32_t cursor) {
  FrameWindow* window = FindFrameWindow(id);
  if (window == nullptr) return false;
  auto* button = NewEntry<FrameButton>(0, x, y, w, h);
  button->kind = kind;
  button->scriptObject = scriptObject;
  button->imageUp = LoadSkinPicture(imageUp);
  button->imageHover = LoadSkinPicture(imageHover);
  button->imageDown = LoadSkinPicture(imageDown);
  button->cursor = kind == kUserButton ? cursor : kArrowCursor;
  window->buttons.Append(button);
  return true;
}

void AddFrameLabel(uint32_t id, int32_t labelId, int32_t x, int32_t y, int32_t w, int32_t h, Text text,
                   Text fontName, uint32_t color, int32_t fontHeight, uint32_t align) {
  FrameWindow* window = FindFrameWindow(id);
  if (window == nullptr) return;
  auto* label = NewEntry<FrameLabel>(labelId, x, y, w, h);
  label->text = text;
  label->fontName = fontName;
  label->color = color;
  label->fontHeight = fontHeight;
  label->align = align;
  window->labels.Append(label);
}

void AddFrameComboBox(uint32_t id, int32_t boxId, int32_t x, int32_t y, int32_t w, int32_t h, Text fontName,
                      uint32_t valueA, int32_t fontHeight, uint32_t valueB) {
  FrameWindow* window = FindFrameWindow(id);
  if (window == nullptr) return;
  FrameComboBox* box = MakeBoxControl(window, boxId, x, y, w, h, fontName, valueA, fontHeight, valueB, u"ComboBox",
                                      u"NIVRACOMBOBOX", WS_VSCROLL | CBS_DROPDOWNLIST, 0);
  SendMessage(box->control, CB_SETITEMHEIGHT, WParam(-1), LParam(fontHeight));
  SendMessage(box->control, CB_SETITEMHEIGHT, 0, LParam(fontHeight));
  window->comboBoxes.Append(box);
}

void AddFrameCheckBox(uint32_t id, int32_t boxId, int32_t x, int32_t y, int32_t w, int32_t h) {
  FrameWindow* window = FindFrameWindow(id);
  if (window == nullptr) return;
  auto* box = NewEntry<FrameCheckBox>(boxId, x, y, w, h);
  box->initialChecked = *Table().bossKeyEnabled != 0;
  box->parent = window->hwnd;
  box->control = CreateWindowEx(0, u"Button", u"NIVRACHECKBOX", WS_CHILD | WS_VISIBLE | BS_FLAT | BS_AUTOCHECKBOX, x,
                                y, w, h, window->hwnd, 0, nullptr);
  SendMessage(box->control, BM_SETCHECK, box->initialChecked ? BST_CHECKED : BST_UNCHECKED, 0);
  window->checkBoxes.Append(box);
}

void AddFrameHotkeyBox(uint32_t id, int32_t boxId, int32_t x, int32_t y, int32_t w, int32_t h, Text fontName,
                       uint32_t colorA, int32_t fontHeight, uint32_t colorB) {
  FrameWindow* window = FindFrameWindow(id);
  if (window == nullptr) return;
  FrameHotkeyBox* box = MakeBoxControl(window, boxId, x, y, w, h, fontName, colorA, fontHeight, colorB,
                                       u"msctls_hotkey32", u"NIVRAHOTKEYBOX", 0, WS_EX_CLIENTEDGE);
  SendMessage(box->control, HKM_SETHOTKEY, WParam(uint32_t(*Table().bossHotkey)), 0);
  window->hotkeyBoxes.Append(box);
}

void AddFrameProgressBar(uint32_t id, int32_t barId, int32_t x, int32_t y, int32_t w, int32_t h, Text fontName,
                         uint32_t textColor, uint32_t fontSize, uint32_t align, Text imageDone, Text imageRest) {
  FrameWindow* window = FindFrameWindow(id);
  if (window == nullptr) return;
  auto* bar = NewEntry<FrameProgressBar>(barId, x, y, w, h);
  bar->fontName = fontName;
  bar->textColor = textColor;
  bar->fontSize = fontSize;
  bar->align = align;
  bar->imageDone = LoadSkinPicture(imageDone);
  bar->imageRest = LoadSkinPicture(imageRest);
  window->progressBars.Append(bar);
}

void SetFrameLabelText(uint32_t id, int32_t labelId, Text text) {
  FrameWindow* window = FindFrameWindow(id);
  if (window == nullptr) return;
  if (FrameLabel* label = FirstWithId(window->labels, labelId)) label->text = text;
}

bool SetFrameProgress(uint32_t id, float value) {
  FrameWindow* window = FindFrameWindow(id);
  if (window == nullptr) return false;
  int32_t index = -1;
  if (FirstBarWithIdZero(window, &index) == nullptr) return false;
  FrameProgressBar* bar = window->progressBars[index];
  bar->progress = value;
  if (window->type == kFrameLayered) {
    // A layered window shows only what it is given: compose it whole.
    UpdateLayeredFrame(window);
    return true;
  }
  DeviceContext* context = GetDC(window->hwnd);
  DrawFrameProgressBar(context, *bar);
  ReleaseDC(window->hwnd, context);
  return true;
}

bool SetFrameCheckState(uint32_t id, bool on) {
  FrameWindow* window = FindFrameWindow(id);
  FrameCheckBox* box = window ? FirstWithId(window->checkBoxes, 0) : nullptr;
  if (box == nullptr) return false;
  SendMessage(box->control, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  return true;
}

bool IsFrameChecked(uint32_t id, int32_t boxId) {
  FrameWindow* window = FindFrameWindow(id);
  FrameCheckBox* box = window ? FirstWithId(window->checkBoxes, boxId) : nullptr;
  return box != nullptr && SendMessage(box->control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool SetFrameHotkey(uint32_t id, uint32_t value) {
  FrameWindow* window = FindFrameWindow(id);
  FrameHotkeyBox* box = window ? FirstWithId(window->hotkeyBoxes, 0) : nullptr;
  if (box == nullptr) return false;
  SendMessage(box->control, HKM_SETHOTKEY, WParam(value), 0);
  return true;
}

uint32_t GetFrameHotkey(uint32_t id, int32_t boxId) {
  FrameWindow* window = FindFrameWindow(id);
  FrameHotkeyBox* box = window ? FirstWithId(window->hotkeyBoxes, boxId) : nullptr;
  return box == nullptr ? 0 : uint32_t(SendMessage(box->control, HKM_GETHOTKEY, 0, 0));
}

FrameComboBox* FindFrameComboBox(uint32_t id, int32_t boxId) {
  FrameWindow* window = FindFrameWindow(id);
  return window ? FirstWithId(window->comboBoxes, boxId) : nullptr;
}

void DestroyFrameWindow(uint32_t id) {
  FrameWindow* window = FindFrameWindow(id);
  if (window == nullptr) return;
  Table().slots[id] = nullptr;
  WindowHandle hwnd = window->hwnd;
  delete window;
  if (hwnd != nullptr) DestroyWindow(hwnd);
}

void FollowAttachedWindow(FrameWindow* window) {
  if (window->attachedWindow == nullptr || !window->followEnabled) return;
  Rect rect;
  GetWindowRect(window->hwnd, &rect);
  // Following never activates: this runs when the window itself is
  // activated, and activating the attached window would deactivate it again.
  SetWindowPos(window->attachedWindow, HWND_TOP, rect.left + window->attachedOffsetX, rect.top + window->attachedOffsetY,
               window->attachedWidth, window->attachedHeight, SWP_NOSENDCHANGING | SWP_NOACTIVATE);
}

void UpdateLayeredFrame(FrameWindow* window) {
  Rect rect;
  if (!GetWindowRect(window->hwnd, &rect)) return;
  int32_t w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0) return;
  DeviceContext* windowContext = GetWindowDC(window->hwnd);
  DeviceContext* memory = CreateCompatibleDC(windowContext);
  Bitmap* bitmap = CreateCompatibleBitmap(windowContext, w, h);
  Bitmap* previous = SelectBitmap(memory, bitmap);
  DrawImage(memory, window->background, {0, 0, w, h});
  DrawControls(memory, window);
  uint32_t exStyle = uint32_t(GetWindowLongPtr(window->hwnd, GWL_EXSTYLE));
  if ((exStyle & WS_EX_LAYERED) == 0) SetWindowLongPtr(window->hwnd, GWL_EXSTYLE, intptr_t(exStyle | WS_EX_LAYERED));
  Point destination{rect.left, rect.top}, source{0, 0};
  Size size{w, h};
  BlendFunction blend;
  blend.operation = AC_SRC_OVER;
  blend.sourceConstantAlpha = 255;
  blend.alphaFormat = AC_SRC_ALPHA;
  UpdateLayeredWindow(window->hwnd, windowContext, &destination, &size, memory, &source, 0, &blend, ULW_ALPHA);
  SelectBitmap(memory, previous);
  DeleteBitmap(bitmap);
  DeleteDC(memory);
  ReleaseDC(window->hwnd, windowContext);
}

}  // namespace Nivra
