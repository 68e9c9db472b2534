#include "Platform/Ui/Gtk/GtkTray.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "Common/Utf8Text.h"
#include "Platform/Ui/Message.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Tray.h"
#include "Platform/Ui/Window.h"
#include "Platform/Ui/WindowIcon.h"

// GtkStatusIcon is the toolkit's XEmbed tray icon. It is deprecated in favour
// of desktop-specific notifiers, but it is the one that reports plain left and
// right clicks, which the tray's callback message carries.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace Nivra {

namespace {

struct ClickTarget {
  WindowHandle window;
  uint32_t id;
};

void PostClick(const ClickTarget* target, uint32_t down, uint32_t up) {
  ClickTrayIcon(target->window, target->id, down, up);
}

void SetPicture(GtkStatusIcon* icon, const Surface* frame) {
  GdkPixbuf* pixbuf = frame ? gdk_pixbuf_get_from_surface(frame->Native(), 0, 0, frame->Width(), frame->Height()) : nullptr;
  if (pixbuf) {
    gtk_status_icon_set_from_pixbuf(icon, pixbuf);
    g_object_unref(pixbuf);
  } else {
    gtk_status_icon_set_from_icon_name(icon, kGenericProgramIconName);
  }
}

GtkStatusIcon* NewIcon(const TrayIcon& record) {
  GtkStatusIcon* icon = gtk_status_icon_new();
  auto* target = new ClickTarget{record.window, record.id};
  g_object_set_data_full(G_OBJECT(icon), "nivra-click-target", target,
                         [](gpointer data) { delete static_cast<ClickTarget*>(data); });
  g_signal_connect(icon, "activate", G_CALLBACK(+[](GtkStatusIcon*, gpointer data) {
                     PostClick(static_cast<ClickTarget*>(data), WM_LBUTTONDOWN, WM_LBUTTONUP);
                   }), target);
  g_signal_connect(icon, "popup-menu", G_CALLBACK(+[](GtkStatusIcon*, guint, guint, gpointer data) {
                     PostClick(static_cast<ClickTarget*>(data), WM_RBUTTONDOWN, WM_RBUTTONUP);
                   }), target);
  return icon;
}

void DropIcon(GtkStatusIcon*& icon) {
  if (!icon) return;
  // The tray drops an icon whose status icon goes.
  gtk_status_icon_set_visible(icon, FALSE);
  g_object_unref(icon);
  icon = nullptr;
}

std::unique_ptr<StatusNotifierItem> NewItem(const TrayIcon& record) {
  // The host may keep per-item settings (shown, hidden) under the Id, so it
  // stays the same from run to run: the program's name, and the icon's id
  // when it is not the first.
  const char* program = g_get_prgname();
  std::string id = program && *program ? program : "nivra";
  if (record.id != 0) id += "-" + std::to_string(record.id);
  ClickTarget target{record.window, record.id};
  return StatusNotifierItem::Create(SessionBusAddress(), id, [target](uint32_t down, uint32_t up) {
    PostClick(&target, down, up);
  });
}

// An XEmbed tray owns the system tray selection of the default screen.
bool XEmbedTrayRuns() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x = gdk_x11_display_get_xdisplay(display);
  std::string tray = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
  return XGetSelectionOwner(x, XInternAtom(x, tray.c_str(), False)) != 0;
}

}  // namespace

GtkTrayIcons::GtkTrayIcons() : mWatch([this] { Sync(); }) {}

GtkTrayIcons::~GtkTrayIcons() {
  for (auto& [key, shown] : mShown) DropIcon(shown.icon);
}

void GtkTrayIcons::Sync() {
  std::vector<TrayIcon> records = GetTrayIcons();
  if (records.empty() && mShown.empty()) return;  // a program without tray icons never meets the bus
  mAsItems = mWatch.Connect() && mWatch.HostPresent();
  // A watcher that was not there when the items registered has not heard of them.
  bool newWatcher = mAsItems && mWatch.Owner() != mRegisteredWith;
  mRegisteredWith = mAsItems ? mWatch.Owner() : "";
  std::map<Key, Shown> kept;
  for (const TrayIcon& record : records) {
    if (!IsWindow(record.window)) continue;  // its window is gone: so is the icon
    Key key{record.window, record.id};
    Shown shown;
    if (auto found = mShown.find(key); found != mShown.end()) {
      shown = std::move(found->second);
      mShown.erase(found);
    }
    // Into the kind of tray the desktop has now; an item the bus refuses
    // goes to the XEmbed tray instead.
    bool fresh = false;
    if (!mAsItems) shown.item.reset();
    if (mAsItems && !shown.item) {
      shown.item = NewItem(record);
      fresh = shown.item != nullptr;
    }
    if (shown.item) {
      DropIcon(shown.icon);
    } else if (!shown.icon) {
      shown.icon = NewIcon(record);
      fresh = true;
    }
    std::shared_ptr<const Image> picture = GetShownIcon(record.window);
    if (fresh || picture != shown.picture) {
      const Surface* frame = picture ? picture->Frame() : nullptr;
      if (shown.item) shown.item->SetPicture(frame);
      else SetPicture(shown.icon, frame);
      shown.picture = picture;
    }
    std::string tip = ToUtf8(record.tip.c_str());
    if (shown.item) {
      shown.item->SetTip(tip);
      if (fresh || newWatcher) shown.item->Register();
    } else {
      gchar* current = gtk_status_icon_get_tooltip_text(shown.icon);
      if (!current || tip != current) gtk_status_icon_set_tooltip_text(shown.icon, tip.c_str());
      g_free(current);
      gtk_status_icon_set_visible(shown.icon, TRUE);
    }
    kept.emplace(key, std::move(shown));
  }
  // What is left was deleted: an item leaves with its connection.
  for (auto& [key, shown] : mShown) DropIcon(shown.icon);
  mShown.swap(kept);
}

bool GtkTrayIcons::Place(WindowHandle window, uint32_t id, Rect* rect) const {
  auto found = mShown.find(Key{window, id});
  if (found == mShown.end()) return false;
  const Shown& shown = found->second;
  if (shown.item) {
    Point click;
    if (!shown.item->LastClick(&click)) return false;
    *rect = {click.x, click.y, click.x + 1, click.y + 1};
    return true;
  }
  if (!gtk_status_icon_is_embedded(shown.icon)) return false;
  GdkRectangle area;
  if (!gtk_status_icon_get_geometry(shown.icon, nullptr, &area, nullptr)) return false;
  *rect = {area.x, area.y, area.x + area.width, area.y + area.height};
  return true;
}

bool GtkTrayIcons::HostExists() {
  bool notifierHost = mWatch.Connect() && mWatch.HostPresent();
  // The first look at the bus may come from here: the icons follow it.
  if (notifierHost != mAsItems && !mShown.empty()) Sync();
  return notifierHost || XEmbedTrayRuns();
}

}  // namespace Nivra

G_GNUC_END_IGNORE_DEPRECATIONS
