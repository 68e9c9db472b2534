#pragma once
// Skinned launcher windows: up to seven borderless top-level windows addressed
// by ids 0 to 6, each a FrameWindow record that owns its native window, its
// background picture and its controls (image buttons, labels, progress bars
// drawn here, and combo boxes, check boxes and hotkey boxes that are real
// child controls). Window 0 is the launcher window; the script builds the
// others as small dialogs. A click on a button is reported to the click hook,
// which decides what it does.
#include <cstdint>
#include <memory>

#include "Common/Array.h"
#include "Common/String.h"
#include "Platform/Ui/Font.h"
#include "Platform/Ui/Image.h"
#include "Platform/Ui/Message.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

class ScriptObject;
class DeviceContext;

constexpr int32_t kFrameWindowCount = 7;
inline const char16_t kFrameWindowClass[] = u"Nivra Frame Window";
// The face used when a label or progress bar names none ("黑体").
inline const char16_t kDefaultSkinFont[] = u"\u9ED1\u4F53";

// Paint modes chosen at creation.
enum FramePaintMode : int32_t { kFrameLayered = 0, kFrameOrdinary = 1, kFrameTool = 2 };

enum FrameButtonKind : int32_t { kCloseButton = 0, kMinimizeButton = 1, kUserButton = 2 };
enum FrameButtonState : int32_t { kButtonNormal = 0, kButtonHover = 1, kButtonPressed = 2 };
enum FrameCursor : uint32_t { kArrowCursor = 0, kHandCursor = 1 };

struct FrameButton {
  int32_t id = 0;
  int32_t kind = kUserButton;
  ScriptObject* scriptObject = nullptr;  // user buttons; the window keeps it alive
  int32_t state = kButtonNormal;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  Image* imageUp = nullptr;
  Image* imageHover = nullptr;
  Image* imageDown = nullptr;
  uint32_t cursor = kArrowCursor;
};

struct FrameLabel {
  int32_t id = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  String text;
  String fontName;
  uint32_t color = 0;  // 0xRRGGBB
  int32_t fontHeight = 0;
  uint32_t align = 0;  // 0 left, 1 centre, 2 right
};

struct FrameProgressBar {
  int32_t id = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  String fontName;
  uint32_t textColor = 0;  // 0xRRGGBB
  uint32_t fontSize = 0;   // pixels
  uint32_t align = 0;      // 0 near, 1 centre, 2 far
  Image* imageDone = nullptr;
  Image* imageRest = nullptr;
  float progress = 0.0f;
};

// Combo boxes and hotkey boxes share this layout; the two values the script
// gives are kept and not used for drawing.
struct FrameBoxControl {
  int32_t id = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  String fontName;
  uint32_t valueA = 0;
  int32_t fontHeight = 0;
  uint32_t valueB = 0;
  WindowHandle parent = nullptr;
  WindowHandle control = nullptr;
  std::unique_ptr<Font> font;  // the control's font, alive as long as the control
};
using FrameComboBox = FrameBoxControl;
using FrameHotkeyBox = FrameBoxControl;

struct FrameCheckBox {
  int32_t id = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool initialChecked = false;
  WindowHandle parent = nullptr;
  WindowHandle control = nullptr;
};

class FrameWindow {
 public:
  FrameWindow() = default;
  ~FrameWindow();
  FrameWindow(const FrameWindow&) = delete;
  FrameWindow& operator=(const FrameWindow&) = delete;

  WindowHandle hwnd = nullptr;
  int32_t type = kFrameOrdinary;
  int32_t width = 0, height = 0;
  uint32_t id = 0;
  bool followEnabled = true;
  Image* background = nullptr;
  WindowHandle attachedWindow = nullptr;
  int32_t attachedOffsetX = 0, attachedOffsetY = 0, attachedWidth = 0, attachedHeight = 0;
  Array<FrameButton*> buttons;
  Array<FrameComboBox*> comboBoxes;
  Array<FrameLabel*> labels;
  Array<FrameCheckBox*> checkBoxes;
  Array<FrameHotkeyBox*> hotkeyBoxes;
  Array<FrameProgressBar*> progressBars;
};

// The record handed to the message filter.
struct FrameMessage {
  uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  FrameWindow* window = nullptr;
};
using FrameMessageFilter = int32_t (*)(const FrameMessage& message);
using FrameClickHandler = void (*)(int32_t kind, ScriptObject* scriptObject, FrameWindow* window);

struct FrameWindowHooks {
  FrameMessageFilter messageFilter = nullptr;
  FrameClickHandler clickHandler = nullptr;
};
FrameWindowHooks& GetFrameWindowHooks();

// The table of the seven windows and the boss-key values that seed new check
// boxes and hotkey boxes live in the launcher's state record; the launcher
// binds them here at start. Until then a table of this library is used.
void BindFrameWindowTable(FrameWindow** slots, const int32_t* bossHotkey, const int32_t* bossKeyEnabled);
// The window with that id; null for an id above 6 or an empty slot.
FrameWindow* FindFrameWindow(uint32_t id);

// Operations on the table (an id above 6 or an empty slot: nothing happens).
bool NewFrameWin(uint32_t id, Text title, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t type);
void ResizeFrameWindow(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t id);
void SetFrameBackground(Text image, uint32_t id);
void SetupFrameRegion(Text region, uint32_t id);
// Appends a button with freshly loaded pictures; false when there is no such window.
bool AddFrameButton(uint32_t id, int32_t kind, ScriptObject* scriptObject, int32_t x, int32_t y, int32_t w, int32_t h,
                    Text imageUp, Text imageHover, Text imageDown, uint32_t cursor);
void AddFrameLabel(uint32_t window, int32_t labelId, int32_t x, int32_t y, int32_t w, int32_t h, Text text,
                   Text fontName, uint32_t color, int32_t fontHeight, uint32_t align);
void AddFrameComboBox(uint32_t window, int32_t boxId, int32_t x, int32_t y, int32_t w, int32_t h, Text fontName,
                      uint32_t valueA, int32_t fontHeight, uint32_t valueB);
void AddFrameCheckBox(uint32_t window, int32_t boxId, int32_t x, int32_t y, int32_t w, int32_t h);
void AddFrameHotkeyBox(uint32_t window, int32_t boxId, int32_t x, int32_t y, int32_t w, int32_t h, Text fontName,
                       uint32_t colorA, int32_t fontHeight, uint32_t colorB);
void AddFrameProgressBar(uint32_t window, int32_t barId, int32_t x, int32_t y, int32_t w, int32_t h, Text fontName,
                         uint32_t textColor, uint32_t fontSize, uint32_t align, Text imageDone, Text imageRest);
void SetFrameLabelText(uint32_t window, int32_t labelId, Text text);
bool SetFrameProgress(uint32_t window, float value);
bool SetFrameCheckState(uint32_t window, bool on);
bool IsFrameChecked(uint32_t window, int32_t boxId);
bool SetFrameHotkey(uint32_t window, uint32_t value);
uint32_t GetFrameHotkey(uint32_t window, int32_t boxId);
FrameComboBox* FindFrameComboBox(uint32_t window, int32_t boxId);
void DestroyFrameWindow(uint32_t id);

// Drawing, shared by both paint modes.
void DrawFrameButton(DeviceContext* context, const FrameButton& button);
void DrawFrameLabel(DeviceContext* context, const FrameLabel& label);
void DrawFrameProgressBar(DeviceContext* context, const FrameProgressBar& bar);
// The whole window composed off-screen and given to the layered window.
void UpdateLayeredFrame(FrameWindow* window);
// Moves the attached window to its place beside this one (when following).
void FollowAttachedWindow(FrameWindow* window);

}  // namespace Nivra
