// The `_launcher` methods that dress the main window: title strip, icon,
// title-bar buttons, the own menu row, the classic menu entries and the IM
// window's look. They record settings and pictures; the main window builds
// and draws everything when it is created and painted.
#include "Launcher/LauncherState.h"
#include "Launcher/LauncherWindows.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Script/ScriptTrampolines.h"
#include "Window/MainWindow.h"

namespace Nivra {

namespace {

using Self = NivraLauncher;

// Ids above this given to the classic address entry are refused.
constexpr uint32_t kLastAddressId = 1000;

LauncherState& State() { return GetLauncherState(); }
MainWindow* Main() { return &GetLauncherMainWindow(); }
InfoServerSettings& Info() { return State().infoServer; }

void AddPending(int32_t id, Text text, Text url, int32_t bitmap, bool rightJustify, bool custom) {
  auto* entry = new MenuDefinition();
  entry->id = id;
  entry->text = text;
  entry->url = url;
  entry->bitmap = bitmap;
  entry->rightJustify = rightJustify;
  entry->custom = custom;
  State().menuDefinitions.Append(entry);
}

void SetTitleBarBackgroundMethod(Self*, Text left, Text middle, Text right) {
  SetTitleBarBackground(Main(), left, middle, right);
}
void SetTitleBarIconMethod(Self*, Text image) { SetTitleBarIcon(Main(), image); }
void SetMarginsMethod(Self*, int32_t top, int32_t left, int32_t right, int32_t spacing) {
  SetMenuBarMargins(Main(), top, left, right, spacing);
}

void AddTitleButton(int32_t id, uint8_t visibleIn, uint16_t order, Text up, Text hover, Text down, Text label) {
  if (AddSystemButton(Main(), id, visibleIn, order, up, hover, down, label))
    AddPending(id, u"", u"", -1, true, true);
}

void AddCloseButton(Self*, uint16_t order, Text up, Text hover, Text down, Text label) {
  AddTitleButton(kCommandClose, kVisibleAlways, order, up, hover, down, label);
}
void AddMaxButton(Self*, uint16_t order, Text up, Text hover, Text down, Text label) {
  AddTitleButton(kCommandMaximise, kVisibleNormalOnly, order, up, hover, down, label);
}
void AddRestoreButton(Self*, uint16_t order, Text up, Text hover, Text down, Text label) {
  AddTitleButton(kCommandRestore, kVisibleMaximisedOnly, order, up, hover, down, label);
}
void AddMinButton(Self*, uint16_t order, Text up, Text hover, Text down, Text label) {
  AddTitleButton(kCommandMinimise, kVisibleAlways, order, up, hover, down, label);
}
void AddTrayButton(Self*, uint16_t order, Text up, Text hover, Text down, Text label) {
  AddTitleButton(kCommandTray, kVisibleAlways, order, up, hover, down, label);
}

struct RowItem {
  bool right = false;
  uint16_t order = 0;
  int32_t id = 0;
  uint8_t visibleIn = kVisibleAlways;
  Text up = nullptr, hover = nullptr, down = nullptr;
  Text param = u"";
  Text label = u"";
  int32_t labelOffsetY = 0;
  Text background = u"";
  Text hoverBackground = u"";
};

void AddRowItem(const RowItem& item) {
  AddMenuItem(Main(), item.right, item.order, item.id, item.visibleIn, item.up, item.hover, item.down, item.param,
              item.label, item.labelOffsetY, item.background, item.hoverBackground);
  AddPending(item.id, u"", item.param, -1, item.right, true);
}

void AddCustomURLMenu(Self*, bool right, uint16_t order, uint32_t id, Text url, Text up, Text hover, Text down,
                      Text label, uint32_t labelOffsetY, Text background) {
  AddRowItem({right, order, int32_t(id), kVisibleAlways, up, hover, down, url, label, int32_t(labelOffsetY), background});
}

void AddCustomGameMenu(Self*, bool right, uint16_t order, Text up, Text hover, Text down, Text label,
                       uint32_t labelOffsetY) {
  AddRowItem({right, order, kCommandGame, kVisibleAlways, up, hover, down, u"", label, int32_t(labelOffsetY)});
}

void AddCustomRefreshMenu(Self*, bool right, uint16_t order, Text up, Text hover, Text down, Text label,
                          uint32_t labelOffsetY, Text background) {
  AddRowItem({right, order, kCommandRefresh, kVisibleAlways, up, hover, down, u"", label, int32_t(labelOffsetY),
              background});
}

void AddCustomCleanMenu(Self*, bool right, uint16_t order, Text up, Text hover, Text down, Text label) {
  AddRowItem({right, order, kCommandCleanCache, kVisibleAlways, up, hover, down, u"", label});
}

void AddCustomBossMenu(Self*, bool right, uint16_t order, Text up, Text hover, Text down, Text label,
                       uint32_t labelOffsetY, Text background) {
  AddRowItem({right, order, kCommandBossKey, kVisibleAlways, up, hover, down, u"", label, int32_t(labelOffsetY),
              background});
}

void AddCustomUserMenu(Self*, bool right, uint16_t order, Text up, Text hover, Text down, Text label,
                       Text userCaptionKey, Text loginDoneKey, uint32_t labelOffsetY, Text background) {
  Info().userCaptionKey = userCaptionKey;
  Info().loginDoneKey = loginDoneKey;
  AddRowItem({right, order, kCommandUser, kVisibleNever, up, hover, down, u"", label, int32_t(labelOffsetY),
              background});
}

void AddCustomDropDownMenu(Self*, bool right, uint16_t order, Text up, Text hover, Text down, Text currentServerKey,
                           Text serverNameKey, Text serverAddressKey) {
  Info().currentServerKey = currentServerKey;
  Info().serverNameKey = serverNameKey;
  Info().serverAddressKey = serverAddressKey;
  AddRowItem({right, order, kCommandDropDown, kVisibleNever, up, hover, down});
}

void AddCustomIMMenu(Self*, bool right, uint16_t order, Text up, Text hover, Text down, Text label,
                     Text imAddressKey, Text imSwitchKey, uint32_t labelOffsetY, Text background,
                     Text hoverBackground) {
  Info().imAddressKey = imAddressKey;
  Info().imSwitchKey = imSwitchKey;
  AddRowItem({right, order, kCommandIm, kVisibleNever, up, hover, down, u"", label, int32_t(labelOffsetY), background,
              hoverBackground});
}

void AddGameMenu(Self*, Text text, uint32_t bitmap, bool rightJustify) {
  AddPending(kCommandGame, text, u"", int32_t(bitmap), rightJustify, false);
}
void AddRefreshMenu(Self*, Text text, uint32_t bitmap, bool rightJustify) {
  AddPending(kCommandRefresh, text, u"", int32_t(bitmap), rightJustify, false);
}
void AddClearMenu(Self*, Text text, uint32_t bitmap, bool rightJustify) {
  AddPending(kCommandCleanCache, text, u"", int32_t(bitmap), rightJustify, false);
}
void AddShortcutMenu(Self*, Text text, Text url, uint32_t bitmap, bool rightJustify) {
  AddPending(kCommandShortcut, text, url, int32_t(bitmap), rightJustify, false);
}
void AddURLMenu(Self*, uint32_t id, Text text, Text url, uint32_t bitmap, bool rightJustify) {
  if (id > kLastAddressId) return;
  AddPending(int32_t(id), text, url, int32_t(bitmap), rightJustify, false);
}

void SetIMParams(Self*, uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t borderColor,
                 uint32_t titleColor, Text titleFont, Text titleSuffix) {
  ImWindowSettings& im = State().imWindow;
  im.x = int32_t(x);
  im.y = int32_t(y);
  im.width = int32_t(width);
  im.height = int32_t(height);
  im.borderColor = borderColor;
  im.titleColor = titleColor;
  im.titleFont = titleFont;
  im.titleSuffix = titleSuffix;
}

void SetIMTitleBg(Self*, Text image) { State().imWindow.titleBackground = image; }

void SetIMCloseButton(Self*, Text image, Text hoverImage, uint32_t top, uint32_t right) {
  ImWindowSettings& im = State().imWindow;
  im.closeImage = image;
  im.closeHoverImage = hoverImage;
  im.closeTop = int32_t(top);
  im.closeRight = int32_t(right);
}

}  // namespace

void RegisterLauncherChromeMethods(IScriptManager* manager) {
  BindMethod(manager, "setCustomTitleBarBackground", &SetTitleBarBackgroundMethod);
  BindMethod(manager, "setCustomTitleBarIcon", &SetTitleBarIconMethod);
  BindMethod(manager, "setCustomMenuBarMargins", &SetMarginsMethod);
  BindMethod(manager, "addCustomCloseButton", &AddCloseButton);
  BindMethod(manager, "addCustomMaxButton", &AddMaxButton);
  BindMethod(manager, "addCustomRestoreButton", &AddRestoreButton);
  BindMethod(manager, "addCustomMinButton", &AddMinButton);
  BindMethod(manager, "addCustomTrayButton", &AddTrayButton);
  BindMethod(manager, "addCustomURLMenu", &AddCustomURLMenu);
  BindMethod(manager, "addCustomGameMenu", &AddCustomGameMenu);
  BindMethod(manager, "addCustomRefreshMenu", &AddCustomRefreshMenu);
  BindMethod(manager, "addCustomCleanMenu", &AddCustomCleanMenu);
  BindMethod(manager, "addCustomBossMenu", &AddCustomBossMenu);
  BindMethod(manager, "addCustomUserMenu", &AddCustomUserMenu);
  BindMethod(manager, "addCustomDropDownMenu", &AddCustomDropDownMenu);
  BindMethod(manager, "addCustomIMMenu", &AddCustomIMMenu);
  BindMethod(manager, "addGameMenu", &AddGameMenu);
  BindMethod(manager, "addRefreshMenu", &AddRefreshMenu);
  BindMethod(manager, "addClearMenu", &AddClearMenu);
  BindMethod(manager, "addShortcutMenu", &AddShortcutMenu);
  BindMethod(manager, "addURLMenu", &AddURLMenu);
  BindMethod(manager, "setIMParams", &SetIMParams);
  BindMethod(manager, "setIMTitleBg", &SetIMTitleBg);
  BindMethod(manager, "setIMCloseButton", &SetIMCloseButton);
}

}  // namespace Nivra
