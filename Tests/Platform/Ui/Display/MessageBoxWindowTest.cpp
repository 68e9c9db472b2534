// A message box on a real X server: a modal window transient for its owner,
// answered by a real click on one of its buttons, while the owner is disabled
// and our messages keep flowing.
#include <gtk/gtk.h>

#include "DisplayTestSupport.h"
#include "Platform/Ui/MessageBox.h"

#include <gdk/gdkx.h>  // after our headers: Xlib's macros

namespace Nivra::UiTest {
namespace {

using MessageBoxWindowTest = DisplayFixture;

// The shown button with this label in the open dialog, or null.
GtkWidget* ShownButton(GtkWidget* widget, const char* label) {
  if (GTK_IS_BUTTON(widget) && gtk_widget_get_mapped(widget)) {
    const char* text = gtk_button_get_label(GTK_BUTTON(widget));
    if (text && std::string(text) == label) return widget;
  }
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* item = children; item && !found; item = item->next) found = ShownButton(GTK_WIDGET(item->data), label);
  g_list_free(children);
  return found;
}

GtkWidget* OpenDialog() {
  GtkWidget* dialog = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next)
    if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) dialog = GTK_WIDGET(item->data);
  g_list_free(windows);
  return dialog;
}

struct Seen {
  unsigned long transientFor = 0;
  bool modal = false, ownerEnabled = true, clicked = false;
  int timerTicks = 0;
};

TEST_F(MessageBoxWindowTest, ModalBoxOfItsOwnerAnsweredByAClick) {
  WindowHandle owner = Solid(0x336699, WS_POPUP | WS_VISIBLE, {100, 100, 500, 400});
  ASSERT_EQ(PixelAfterPumping(150, 150, 0x336699), 0x336699u);
  unsigned long ownerX = GtkXWindowOf(owner);
  struct Case {
    uint32_t type;
    const char* button;
    int32_t answer;
  };
  for (Case c : {Case{MB_YESNOCANCEL | MB_ICONQUESTION, "No", IDNO}, Case{MB_OK, "OK", IDOK}}) {
    static Seen seen;
    seen = Seen{};
    static std::string button;
    button = c.button;
    // Our timers run while the box is open.
    SetTimer(owner, 7, 20);
    gHooks[owner] = [](WindowHandle, uint32_t message, WParam, LParam) -> std::optional<LResult> {
      if (message == WM_TIMER) ++seen.timerTicks;
      return std::nullopt;
    };
    // Looks at the box once it is on the screen, then clicks its button with real input.
    static WindowHandle sOwner;
    sOwner = owner;
    g_timeout_add(50, +[](gpointer) -> gboolean {
      GtkWidget* dialog = OpenDialog();
      GtkWidget* target = dialog ? ShownButton(dialog, button.c_str()) : nullptr;
      if (!target || seen.timerTicks < 2) return G_SOURCE_CONTINUE;
      unsigned long x = gdk_x11_window_get_xid(gtk_widget_get_window(dialog));
      seen.transientFor = TransientFor(x);
      seen.modal = HasNetWmState(x, "_NET_WM_STATE_MODAL");
      seen.ownerEnabled = IsWindowEnabled(sOwner);
      GtkAllocation place;
      gtk_widget_get_allocation(target, &place);
      int left = 0, top = 0;
      gdk_window_get_origin(gtk_widget_get_window(target), &left, &top);
      FakeMotion(left + place.x + place.width / 2, top + place.y + place.height / 2);
      FakeButton(1, true);
      FakeButton(1, false);
      seen.clicked = true;
      return G_SOURCE_REMOVE;
    }, nullptr);
    int32_t answer = MessageBox(owner, u"Leave the game?", u"Question", c.type);
    KillTimer(owner, 7);
    EXPECT_EQ(answer, c.answer) << c.button;
    EXPECT_TRUE(seen.clicked) << c.button;
    EXPECT_EQ(seen.transientFor, ownerX) << c.button;
    EXPECT_TRUE(seen.modal) << c.button;
    EXPECT_FALSE(seen.ownerEnabled) << c.button;
    EXPECT_TRUE(IsWindowEnabled(owner)) << c.button;
    EXPECT_EQ(OpenDialog(), nullptr) << c.button;
  }
}

// A quit message posted while the box is open ends it without an answer and
// is left for the outer loop.
TEST_F(MessageBoxWindowTest, QuitMessageEndsTheBox) {
  WindowHandle owner = Solid(0x336699, WS_POPUP | WS_VISIBLE, {100, 100, 500, 400});
  g_timeout_add(20, +[](gpointer) -> gboolean {
    if (!OpenDialog()) return G_SOURCE_CONTINUE;
    PostQuitMessage(3);
    return G_SOURCE_REMOVE;
  }, nullptr);
  EXPECT_EQ(MessageBox(owner, u"text", u"caption", MB_OKCANCEL), 0);
  EXPECT_EQ(OpenDialog(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner));
  Message message;
  ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 3u);
}

}  // namespace
}  // namespace Nivra::UiTest
