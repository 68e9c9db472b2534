// The info server's answer on the main window: the IM entry and window, the
// user entry, the current server's name, and the server drop-down
// (skinned-window slot 1: combo box 0 lists the servers, label 0 names the
// current one), with the change of server it offers.
#include "Common/Log.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/Flow/MessageHandlers.h"
#include "Launcher/Flow/MessageSupport.h"
#include "Launcher/LauncherState.h"
#include "Launcher/Plugins/PluginSetup.h"
#include "Net/InfoServer.h"
#include "Net/NetState.h"
#include "Platform/Ui/Controls.h"
#include "Platform/Ui/MessageBox.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Window/FrameWindow.h"
#include "Window/MainWindow.h"

namespace Nivra {

namespace {

void UpdateItem(int32_t id, Text param, Text label, uint8_t state) {
  if (MainWindow* main = GetLauncherState().mainWindow) UpdateMenuItem(main, id, param, label, state);
}

void RepaintChrome() {
  if (WindowHandle main = MainHandle()) SendMessage(main, WM_NCACTIVATE, 1, 0);
}

void SetServerLabel(uint32_t slot, Text name) {
  FrameWindow* window = FrameInSlot(slot);
  if (window == nullptr) return;
  SetFrameLabelText(slot, 0, name);
  InvalidateRect(window->hwnd, nullptr, false);
}

// The IM address of the answer on item 1012, and the IM window opened afresh on it.
void OpenAnsweredIm(Text address) {
  UpdateItem(kImItem, address, u"", kItemHidden);
  openImWindow(address, kImCaption, true);
}

void FillServerList(const NetState& net) {
  FrameComboBox* box = FindFrameComboBox(kServerDropDownSlot, 0);
  if (box == nullptr || box->control == nullptr) return;
  SendMessage(box->control, CB_RESETCONTENT, 0, 0);
  int32_t selected = 0;
  for (int32_t i = 0; i < net.serverNames.Length(); ++i) {
    SendMessage(box->control, CB_ADDSTRING, 0, LParam(net.serverNames[i].Buffer()));
    if (net.serverNames[i] == net.currentServerName) selected = i;
  }
  SendMessage(box->control, CB_SETCURSEL, WParam(selected), 0);
}

}  // namespace

void applyServerInfo() {
  NetState& net = GetLauncherNetState();
  if (net.imSwitch == u"1" && !net.imAddress.IsEmpty()) OpenAnsweredIm(net.imAddress.Buffer());
  UpdateItem(kUserItem, u"", net.userCaption.Buffer(), kItemShown);
  SetServerLabel(kServerDropDownSlot, net.currentServerName.Buffer());
  UpdateItem(kDropDownItem, u"", u"", kItemShown);
  if (!net.currentServerName.IsEmpty()) UpdateItem(kServerNameItem, u"", net.currentServerName.Buffer(), kItemShown);
  FillServerList(net);
}

void pollServerInfo() {
  NetState& net = GetLauncherNetState();
  if (!pollNetState(net.main)) return;
  // The same slot carries the plugin setup program, which the poll has saved.
  if (net.main.kind != _NET_KIND_SERVER_INFO) return;
  PrintMessage(u"[MC] Server data done");
  const LauncherState& state = GetLauncherState();
  const InfoServerSettings& info = state.infoServer;
  bool repaint = true;
  if (!info.signTemplate.IsEmpty() && info.userCaptionKey.IsEmpty()) {
    parseServerInfoShort(net, info.resultKey.Buffer(), info.successValue.Buffer(), info.imAddressKey.Buffer());
    if (!net.imAddress.IsEmpty()) OpenAnsweredIm(net.imAddress.Buffer());
  } else {
    parseServerInfo(net, info.resultKey.Buffer(), info.successValue.Buffer(), info.imAddressKey.Buffer(),
                    info.imSwitchKey.Buffer(), info.userCaptionKey.Buffer(), info.currentServerKey.Buffer(),
                    info.loginDoneKey.Buffer(), GetLauncherGlobals().lastPageAddress.Buffer(),
                    info.keyName1.Buffer(), info.keyName2.Buffer(), info.serverNameKey.Buffer(),
                    info.serverAddressKey.Buffer());
    if (net.resultCode == info.successValue) {
      applyServerInfo();
    } else if (net.serverNames.Length() > 0) {
      UpdateItem(kUserItem, u"", u"", kItemShown);
      UpdateItem(kDropDownItem, u"", u"", kItemShown);
      repaint = false;
    }
  }
  net.main.kind = _NET_KIND_NONE;
  if (repaint) RepaintChrome();
  // The plugin setup program follows every answer into the same slot.
  downloadSetupProgram(state.pluginSetupUrl.Buffer());
}

void changeServer(uint32_t slot, int32_t comboId) {
  FrameComboBox* box = FindFrameComboBox(slot, comboId);
  if (box == nullptr || box->control == nullptr) return;
  NetState& net = GetLauncherNetState();
  LResult selected = SendMessage(box->control, CB_GETCURSEL, 0, 0);
  if (selected < 0 || selected >= net.serverNames.Length()) return;
  String name = net.serverNames[int32_t(selected)];
  String address = net.serverAddresses[int32_t(selected)];
  PrintMessage(u"[MC] Change server to %ls", name);
  if (name == net.currentServerName) {
    // The same server again only reloads the game: the player says whether.
    if (FrameInSlot(kConfirmSlot) != nullptr) {
      showConfirm(kSameServerText, kConfirmRefresh);
      return;
    }
    if (MessageBox(MainHandle(), kSameServerText, BoxTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  }
  switchLocation(true, address.Buffer());
  net.currentServerName = name;
  SetServerLabel(slot, name.Buffer());
  PostQuitMessage(0);
}

void toggleServerDropDown() {
  FrameWindow* drop = FrameInSlot(kServerDropDownSlot);
  if (drop == nullptr) return;
  if (HideIfShown(drop->hwnd)) return;
  // Both entries open it under the drop-down item: right edges aligned, just below.
  Rect item;
  if (MenuItemOnScreen(kDropDownItem, &item)) {
    Rect rect;
    GetWindowRect(drop->hwnd, &rect);
    SetWindowPos(drop->hwnd, nullptr, item.right - rect.Width(), item.bottom, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    CentreOverMainWindow(drop->hwnd);
  }
  ShowPaintFocus(drop->hwnd);
}

}  // namespace Nivra
