#pragma once
// The main window: the large resizable window ("Nivra Main Window") that holds
// the operator's pages and the game. Once the script gives it a title strip it
// draws its own chrome in the non-client area: a coloured border, the strip of
// three pictures with icon and title, the system buttons at the top right and
// one row lower the items of its own menu row. Title-bar buttons and menu-row
// items are TitleBarItems; a press on one calls the command hook, which decides
// what it does.
#include <cstdint>

#include "Common/Array.h"
#include "Common/String.h"
#include "Platform/Ui/Image.h"
#include "Platform/Ui/Message.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

class DeviceContext;
class Menu;

inline const char16_t kMainWindowClass[] = u"Nivra Main Window";

// visibleIn bits and masks.
constexpr uint8_t kShownMaximised = 1;
constexpr uint8_t kShownNormal = 2;
constexpr uint8_t kVisibleAlways = 255;
constexpr uint8_t kVisibleNormalOnly = 254;
constexpr uint8_t kVisibleMaximisedOnly = 253;
constexpr uint8_t kVisibleNever = 0;
// The rectangle of an item that is not laid out.
constexpr int32_t kHiddenItemEdge = -100;

// Command ids of the title-bar buttons and menu entries.
enum MenuCommand : int32_t {
  kCommandGame = 1000,
  kCommandRefresh = 1001,
  kCommandShortcut = 1002,
  kCommandCleanCache = 1003,
  kCommandClose = 1007,
  kCommandMaximise = 1008,
  kCommandRestore = 1009,
  kCommandMinimise = 1010,
  kCommandTray = 1011,
  kCommandIm = 1012,
  kCommandDropDown = 1014,
  kCommandUser = 1015,
  kCommandBossKey = 1017,
};

struct TitleBarItem {
  TitleBarItem() = default;
  ~TitleBarItem();
  TitleBarItem(const TitleBarItem&) = delete;
  TitleBarItem& operator=(const TitleBarItem&) = delete;

  int32_t id = 0;
  uint16_t order = 0;
  uint8_t state = 0;  // 0 normal, 1 hover
  Image* imageUp = nullptr;
  Image* imageHover = nullptr;
  Image* imageDown = nullptr;  // kept, never shown
  uint8_t visibleIn = kVisibleAlways;
  String param;
  String label;
  int32_t labelOffsetY = 0;
  Image* labelBackground = nullptr;
  Image* labelHoverBackground = nullptr;
  int32_t left = kHiddenItemEdge, top = kHiddenItemEdge, right = kHiddenItemEdge, bottom = kHiddenItemEdge;
};

// A command of the classic menu.
struct ClassicMenuCommand {
  int32_t id = 0;
  String text;
  String url;
  bool operator==(const ClassicMenuCommand& other) const { return id == other.id; }
};

// The record handed to the main window's message filter.
struct MainWindowMessage {
  uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
};
using MainWindowMessageFilter = int32_t (*)(const MainWindowMessage& message);
using MainWindowIdleHook = void (*)();
using MainWindowCommandHook = void (*)(int32_t id, Text text, Text param);
// The clock of the highlight blink, in milliseconds (tests inject their own).
using TickSource = uint32_t (*)();

class MainWindow {
 public:
  MainWindow() = default;
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  WindowHandle hwnd = nullptr;
  MainWindowMessageFilter messageFilter = nullptr;
  MainWindowIdleHook idleHook = nullptr;
  MainWindowCommandHook commandHook = nullptr;
  String menuFontName = u"\u9ED1\u4F53";  // "黑体"
  uint32_t menuTextColor = 0xC6AA66;
  uint32_t menuHoverTextColor = 0xE8B978;
  int32_t menuFontSize = 13;
  int32_t minWidth = 0, minHeight = 0;
  String titleFont;
  uint32_t titleColor = 0;
  int32_t borderWidth = 0;
  uint32_t borderColor = 0xFFFFFF;
  int32_t menuMarginTop = 0, menuMarginLeft = 0, menuMarginRight = 0, itemSpacing = 0;
  int32_t extraTitleHeight = 0;
  Image* logo = nullptr;
  bool showLogo = false;
  Image* titleLeft = nullptr;
  Image* titleMiddle = nullptr;
  Image* titleRight = nullptr;
  bool resizable = true;
  int32_t flashId = 0;
  uint32_t flashPhase = 0;
  uint32_t flashStamp = 0;
  Menu* menu = nullptr;
  Image* titleIcon = nullptr;
  Array<ClassicMenuCommand> classicCommands;
  Array<TitleBarItem*> leftItems;
  Array<TitleBarItem*> rightItems;
  Array<TitleBarItem*> systemButtons;
  Array<Image*> menuBitmaps;  // pictures of the classic menu's bitmap entries
  TickSource tickSource = nullptr;  // null: the engine clock

  bool CustomChrome() const { return titleLeft != nullptr; }
  // Frees the classic menu, every item and the chrome pictures (at close).
  void FreeChrome();
};

// The registered main window ("registered with the core"); null before creation.
MainWindow* RegisteredMainWindow();
void RegisterMainWindow(MainWindow* window);

// Creation flags.
enum MainWindowFlag : uint32_t {
  kMainCaption = 0x001,
  kMainChild = 0x002,
  kMainAppToolWindow = 0x004,
  kMainTopmost = 0x008,
  kMainSystemMenu = 0x010,
  kMainMaximiseBox = 0x020,
  kMainMinimiseBox = 0x040,
  kMainNotResizable = 0x080,
  kMainSkipMove = 0x100,
};
bool CreateMainWindow(MainWindow* window, int32_t x, int32_t y, int32_t w, int32_t h, Text title, uint32_t flags);
// The window's big icon from the program's icon resource "#101" (ICO or PNG);
// false when there is none.
bool SetMainWindowIcon(MainWindow* window);

// Setters (a name that finds no picture stores null, as each says).
void SetMainMinSize(MainWindow* window, int32_t w, int32_t h);
// All three pictures or none: false when one name finds nothing.
bool SetTitleBarBackground(MainWindow* window, Text left, Text middle, Text right);
bool SetTitleBarIcon(MainWindow* window, Text image);
bool SetMainBackgroundLogo(MainWindow* window, Text image);
void SetMenuBarMargins(MainWindow* window, int32_t top, int32_t left, int32_t right, int32_t spacing);
// A title-bar button (close, maximise, restore, minimise, tray); false and
// nothing added when one of the three pictures finds nothing.
bool AddSystemButton(MainWindow* window, int32_t id, uint8_t visibleIn, uint16_t order, Text up, Text hover,
                     Text down, Text label);
// A menu-row item; pictures may be missing. Returns the item.
TitleBarItem* AddMenuItem(MainWindow* window, bool right, uint16_t order, int32_t id, uint8_t visibleIn, Text up,
                          Text hover, Text down, Text param, Text label, int32_t labelOffsetY, Text labelBackground,
                          Text labelHoverBackground);

// Geometry and painting of the chrome (exposed for tests and benchmarks).
bool IsMainMaximised(const MainWindow* window);
void PaintChrome(MainWindow* window);
// Lays out and paints a list left-to-right from x, or right-to-left from x as
// the right edge; mode is kShownMaximised or kShownNormal.
void LayoutItemsLeftToRight(MainWindow* window, DeviceContext* context, Array<TitleBarItem*>& items, int32_t y,
                            int32_t x, int32_t spacing, uint8_t mode);
void LayoutItemsRightToLeft(MainWindow* window, DeviceContext* context, Array<TitleBarItem*>& items, int32_t y,
                            int32_t x, int32_t spacing, uint8_t mode);
// Mouse tracking over the three lists; true when a button-down was handled.
bool TrackItems(MainWindow* window, uint32_t message, Point windowPoint);

// Menu row at run time.
void UpdateMenuItem(MainWindow* window, int32_t id, Text param, Text label, uint8_t visibleIn);
bool GetMenuItemRectangle(const MainWindow* window, int32_t id, Rect* rect);
void StartFlash(MainWindow* window, int32_t id);
void FlashTick(MainWindow* window);
// Paints the flashing item in phase 0 (its label background over the whole
// item) or 1 (its normal look).
void PaintFlashPhase(MainWindow* window, TitleBarItem* item, uint32_t phase);

// The pending menu entries the script declares before the main window exists.
struct MenuDefinition {
  int32_t id = 0;
  String text;
  String url;
  int32_t bitmap = 0;
  bool rightJustify = false;
  bool custom = false;
};
// Appends every classic entry, in order, to the main window's menu and empties
// the pending array.
void BuildClassicMenu(MainWindow* window, Array<MenuDefinition*>& pending);

}  // namespace Nivra
