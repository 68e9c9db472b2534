#pragma once
// Small window steps the launcher's message handlers share: the main and game
// windows' handles, showing a skinned window in front with the keyboard,
// centring one window over another, and where a menu-row item is on screen.
#include <cstdint>

#include "Common/String.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

class FrameWindow;

// The texts the handlers show.
inline constexpr char16_t kQuitQuestionText[] = u"是否确定退出微端？";
inline constexpr char16_t kSameServerText[] = u"当前服与要切换的服一致，继续将导致游戏界面刷新，请确认是否继续？";
inline constexpr char16_t kBossKeyTooSimpleText[] = u"设置的老板键太简单，请至少使用Ctrl，Alt或Shift中的一个键";
inline constexpr char16_t kImCaption[] = u"VIP专线";

// Menu-row items the handlers change.
constexpr int32_t kImItem = 1012;
constexpr int32_t kServerNameItem = 1013;
constexpr int32_t kDropDownItem = 1014;
constexpr int32_t kUserItem = 1015;
constexpr uint8_t kItemShown = 255;
constexpr uint8_t kItemHidden = 0;

// The main window's native window; null before it is made.
WindowHandle MainHandle();
// The game window; null while there is none.
WindowHandle GameHandle();
bool IsShown(WindowHandle window);
// The skinned window in a slot, when it exists.
FrameWindow* FrameInSlot(uint32_t slot);
void HideFrameSlot(uint32_t slot);
// Hides the window when it shows; true when it did (a second click closes).
bool HideIfShown(WindowHandle window);
// Shows the window, paints it now and gives it the keyboard.
void ShowPaintFocus(WindowHandle window);
// Moves the window so that its centre is the centre of the main window (of
// the launcher window while the main window is hidden, of the screen when
// neither shows).
void CentreOverMainWindow(WindowHandle window);
// The screen rectangle of the first menu-row item with the id; false when
// there is none or it is not laid out.
bool MenuItemOnScreen(int32_t id, Rect* rect);
// Closes the floating video window, when there is one.
void DestroyVideoWindow();
// The title the question boxes carry.
Text BoxTitle();

}  // namespace Nivra
