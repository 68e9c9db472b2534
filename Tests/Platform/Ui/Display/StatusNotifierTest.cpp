// Tray icons on a desktop whose tray is a notifier host: the xfce panel on a
// private session bus runs the watcher and shows the items in its systray.
// The icon reaches the watcher and the panel's pixels, the host's calls and
// real clicks on the panel come back as the icon's callback messages, a new
// picture is shown, a deleted icon leaves, and when the watcher goes the icon
// moves to an XEmbed tray (or, with none, there is no tray at all) and comes
// back to the next watcher; a watcher that takes the name over from another
// (one of the test's own) hears of the icons too.
#include <gio/gio.h>

#include <algorithm>
#include <cstring>

#include "DisplayTestSupport.h"
#include "NotifierDesktop.h"
#include "Platform/Ui/Surface.h"
#include "Platform/Ui/Tray.h"
#include "Platform/Ui/WindowIcon.h"

namespace Nivra::UiTest {
namespace {

constexpr uint32_t kCallback = 1090;
constexpr uint32_t kFirstColor = 0xC03070;
constexpr uint32_t kSecondColor = 0x30A050;
constexpr int kPanelHeight = 40;  // the panel runs along the top, 32 pixels high

// A 24 x 24 picture of one colour whose top-left pixel is half transparent.
std::shared_ptr<const Image> Picture(uint32_t rgb) {
  Surface surface(24, 24);
  surface.Fill(OpaqueColor(rgb));
  Surface corner(1, 1);
  corner.Fill(0x80204060);
  surface.CopyFrom(corner, 0, 0);
  return std::shared_ptr<const Image>(Image::FromSurface(surface));
}

bool PanelShows(uint32_t rgb, Point* at = nullptr) {
  int x = 0, y = 0;
  if (!FindScreenColor(rgb, 0, 0, 1280, kPanelHeight, &x, &y)) return false;
  if (at) *at = {x, y};
  return true;
}

class StatusNotifierTest : public DisplayFixture {
 protected:
  static void SetUpTestSuite() {
    desktop = new NotifierDesktop();
    ASSERT_TRUE(desktop->StartBus()) << desktop->error();
    ASSERT_TRUE(desktop->StartPanel()) << desktop->error();
  }
  static void TearDownTestSuite() {
    delete desktop;
    desktop = nullptr;
  }

  void TearDown() override {
    if (mWindow) ShellNotifyIcon(NIM_DELETE, &mData);
    DisplayFixture::TearDown();
  }

  // A window with the picture and an icon with the tip.
  WindowHandle AddIcon(uint32_t rgb, const std::u16string& tip) {
    mWindow = Solid(0x3366AA, WS_POPUP | WS_VISIBLE, {100, 100, 300, 200});
    SetWindowIcon(mWindow, ICON_BIG, Picture(rgb));
    mData.window = mWindow;
    mData.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    mData.callbackMessage = kCallback;
    mData.icon = 101;
    std::copy(tip.begin(), tip.end(), mData.tip);
    EXPECT_TRUE(ShellNotifyIcon(NIM_ADD, &mData));
    return mWindow;
  }

  // The bus name of our item once the watcher has it ("" when it never does).
  static std::string RegisteredItem() {
    std::string name;
    PumpUntil([&] {
      std::vector<std::string> items = desktop->RegisteredItems();
      if (items.empty()) return false;
      name = items.front().substr(0, items.front().find('/'));  // a watcher may add the object path
      return true;
    });
    return name;
  }

  // The title of the item's ToolTip, where hosts take the tip from.
  static std::string ItemTip(const std::string& item) {
    GVariant* tooltip = desktop->ItemProperty(item, "ToolTip");
    if (!tooltip) return "(no ToolTip)";
    const gchar* title = nullptr;
    g_variant_get_child(tooltip, 2, "&s", &title);
    std::string text = title;
    g_variant_unref(tooltip);
    return text;
  }

  bool ClickCame(LParam mouseMessage) const {
    for (const Recorded& r : gLog)
      if (r.window == mWindow && r.message == kCallback && r.wParam == 0 && r.lParam == mouseMessage) return true;
    return false;
  }
  // The callback's mouse messages, in order.
  std::vector<LParam> Clicks() const {
    std::vector<LParam> clicks;
    for (const Recorded& r : gLog)
      if (r.window == mWindow && r.message == kCallback) clicks.push_back(r.lParam);
    return clicks;
  }

  static inline NotifierDesktop* desktop = nullptr;
  WindowHandle mWindow = nullptr;
  NotifyIconData mData;
};

TEST_F(StatusNotifierTest, TheItemReachesTheWatcherAndThePanelShowsIt) {
  EXPECT_TRUE(TrayHostExists());
  AddIcon(kFirstColor, u"Nivra \u6E38\u620F");
  std::string item = RegisteredItem();
  ASSERT_FALSE(item.empty()) << "the watcher never listed the item";
  EXPECT_TRUE(PumpUntil([] { return PanelShows(kFirstColor); })) << "the panel never showed the item's picture";

  // The picture in the protocol's form: A R G B bytes, not premultiplied.
  GVariant* pixmaps = desktop->ItemProperty(item, "IconPixmap");
  ASSERT_TRUE(pixmaps);
  ASSERT_EQ(g_variant_n_children(pixmaps), 1u);
  gint32 width = 0, height = 0;
  GVariant* bytes = nullptr;
  g_variant_get_child(pixmaps, 0, "(ii@ay)", &width, &height, &bytes);
  gsize size = 0;
  const auto* data = static_cast<const uint8_t*>(g_variant_get_fixed_array(bytes, &size, 1));
  EXPECT_EQ(width, 24);
  EXPECT_EQ(height, 24);
  ASSERT_EQ(size, 24u * 24u * 4u);
  EXPECT_EQ(std::vector<uint8_t>(data, data + 8), (std::vector<uint8_t>{0x80, 0x20, 0x40, 0x60, 0xFF, 0xC0, 0x30, 0x70}));
  g_variant_unref(bytes);
  g_variant_unref(pixmaps);

  EXPECT_EQ(ItemTip(item), "Nivra \u6E38\u620F");
  GVariant* isMenu = desktop->ItemProperty(item, "ItemIsMenu");
  ASSERT_TRUE(isMenu);
  EXPECT_FALSE(g_variant_get_boolean(isMenu));  // so the host calls Activate on a left click
  g_variant_unref(isMenu);
}

TEST_F(StatusNotifierTest, HostCallsAndARealClickComeBackAsTheIconsClicks) {
  AddIcon(kFirstColor, u"Nivra");
  std::string item = RegisteredItem();
  ASSERT_FALSE(item.empty());
  Rect place;
  EXPECT_FALSE(ShellNotifyIconGetRect(mWindow, 0, &place)) << "a host tells no place before a click";

  // As a host calls them, each with where the click was.
  struct Call {
    const char* method;
    int x, y;
    LParam down, up;
  };
  for (const Call& call : {Call{"Activate", 700, 12, WM_LBUTTONDOWN, WM_LBUTTONUP},
                           Call{"SecondaryActivate", 705, 13, WM_MBUTTONDOWN, WM_MBUTTONUP},
                           Call{"ContextMenu", 710, 14, WM_RBUTTONDOWN, WM_RBUTTONUP}}) {
    SCOPED_TRACE(call.method);
    gLog.clear();
    ASSERT_TRUE(desktop->CallItem(item, call.method, call.x, call.y));
    EXPECT_TRUE(PumpUntil([&] { return Clicks().size() == 2; }));
    EXPECT_EQ(Clicks(), (std::vector<LParam>{call.down, call.up}));
    ASSERT_TRUE(ShellNotifyIconGetRect(mWindow, 0, &place));
    EXPECT_EQ(place, (Rect{call.x, call.y, call.x + 1, call.y + 1}));
  }

  // A real left click on the panel's icon. (This panel's host never calls
  // ContextMenu: a right click on an item without a D-Bus menu opens the
  // panel's own menu.)
  gLog.clear();
  Point at;
  ASSERT_TRUE(PumpUntil([&] { return PanelShows(kFirstColor, &at); }));
  FakeMotion(at.x, at.y);
  FakeButton(1, true);
  FakeButton(1, false);
  EXPECT_TRUE(PumpUntil([&] { return Clicks().size() == 2; })) << "a left click on the panel never came";
  EXPECT_EQ(Clicks(), (std::vector<LParam>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  ASSERT_TRUE(ShellNotifyIconGetRect(mWindow, 0, &place));
  EXPECT_EQ(place, (Rect{at.x, at.y, at.x + 1, at.y + 1}));
}

TEST_F(StatusNotifierTest, ANewPictureAndTipReachTheHostAndADeletedIconLeaves) {
  AddIcon(kFirstColor, u"Nivra");
  std::string item = RegisteredItem();
  ASSERT_FALSE(item.empty());
  ASSERT_TRUE(PumpUntil([] { return PanelShows(kFirstColor); }));
  SetWindowIcon(mWindow, ICON_BIG, Picture(kSecondColor));
  EXPECT_TRUE(PumpUntil([] { return PanelShows(kSecondColor) && !PanelShows(kFirstColor); }));

  // A host rereads the tip when told to.
  auto told = [](const char* signal) {
    const auto& seen = desktop->ItemSignals();
    return std::find(seen.begin(), seen.end(), signal) != seen.end();
  };
  std::u16string tip = u"Nivra 2";
  std::copy(tip.begin(), tip.end(), mData.tip);
  mData.flags = NIF_TIP;
  ASSERT_TRUE(ShellNotifyIcon(NIM_MODIFY, &mData));
  EXPECT_TRUE(PumpUntil([&] { return told("NewToolTip") && told("NewTitle"); }));
  EXPECT_EQ(ItemTip(item), "Nivra 2");

  ASSERT_TRUE(ShellNotifyIcon(NIM_DELETE, &mData));
  mWindow = nullptr;
  EXPECT_TRUE(PumpUntil([] { return desktop->RegisteredItems().empty(); }));
  EXPECT_TRUE(PumpUntil([] { return !PanelShows(kSecondColor); }));
}

TEST_F(StatusNotifierTest, TheIconFollowsTheWatcherToAnXEmbedTrayAndBack) {
  AddIcon(kFirstColor, u"Nivra");
  ASSERT_FALSE(RegisteredItem().empty());

  // No watcher and no XEmbed tray: nothing would show a hidden window's icon.
  desktop->StopPanel();
  EXPECT_TRUE(PumpUntil([] { return !TrayHostExists(); }));
  Rect place;
  EXPECT_FALSE(ShellNotifyIconGetRect(mWindow, 0, &place));

  // An XEmbed tray takes the icon, and its clicks come back.
  ASSERT_TRUE(desktop->StartXEmbedTray()) << desktop->error();
  EXPECT_TRUE(TrayHostExists());
  ASSERT_TRUE(PumpUntil([&] { return ShellNotifyIconGetRect(mWindow, 0, &place) && place.Width() > 1; }))
      << "the XEmbed tray never took the icon";
  FakeMotion((place.left + place.right) / 2, (place.top + place.bottom) / 2);
  FakeButton(1, true);
  FakeButton(1, false);
  EXPECT_TRUE(PumpUntil([&] { return ClickCame(WM_LBUTTONUP); }));
  desktop->StopXEmbedTray();

  // A new watcher hears of the icon.
  ASSERT_TRUE(desktop->StartPanel()) << desktop->error();
  EXPECT_FALSE(RegisteredItem().empty()) << "the icon never came back to the new watcher";
  EXPECT_TRUE(PumpUntil([] { return PanelShows(kFirstColor); }));
  EXPECT_TRUE(TrayHostExists());
}

TEST_F(StatusNotifierTest, AWatcherThatReplacesAnotherHearsOfTheIcons) {
  desktop->StopPanel();
  {
    TestWatcher first(desktop->BusAddress());
    ASSERT_TRUE(first.OwnsName());
    EXPECT_TRUE(PumpUntil([] { return TrayHostExists(); }));
    AddIcon(kFirstColor, u"Nivra");
    ASSERT_TRUE(PumpUntil([&] { return first.Items().size() == 1; }));
    // The name passes straight from one watcher to the next.
    TestWatcher second(desktop->BusAddress());
    ASSERT_TRUE(second.OwnsName());
    EXPECT_TRUE(PumpUntil([&] { return second.Items() == first.Items(); }))
        << "the replacing watcher never heard of the icon";
  }
  ASSERT_TRUE(desktop->StartPanel()) << desktop->error();
}

}  // namespace
}  // namespace Nivra::UiTest
