#include "Platform/Ui/Gtk/GtkTray.h"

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

void SetPicture(GtkStatusIcon* icon, const std::shared_ptr<const Image>& picture) {
  const Surface* frame = picture ? picture->Frame() : nullptr;
  GdkPixbuf* pixbuf = frame ? gdk_pixbuf_get_from_surface(frame->Native(), 0, 0, frame->Width(), frame->Height()) : nullptr;
  if (pixbuf) {
    gtk_status_icon_set_from_pixbuf(icon, pixbuf);
    g_object_unref(pixbuf);
  } else {
    gtk_status_icon_set_from_icon_name(icon, "application-x-executable");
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

}  // namespace

GtkTrayIcons::~GtkTrayIcons() {
  for (auto& [key, shown] : mShown) g_object_unref(shown.icon);
}

void GtkTrayIcons::Sync() {
  std::vector<TrayIcon> records = GetTrayIcons();
  std::map<Key, Shown> kept;
  for (const TrayIcon& record : records) {
    if (!IsWindow(record.window)) continue;  // its window is gone: so is the icon
    Key key{record.window, record.id};
    auto found = mShown.find(key);
    Shown shown;
    if (found != mShown.end()) {
      shown = found->second;
      mShown.erase(found);
    } else {
      shown.icon = NewIcon(record);
      SetPicture(shown.icon, nullptr);
    }
    std::shared_ptr<const Image> picture = GetShownIcon(record.window);
    if (picture != shown.picture) {
      SetPicture(shown.icon, picture);
      shown.picture = picture;
    }
    std::string tip = ToUtf8(record.tip.c_str());
    gchar* current = gtk_status_icon_get_tooltip_text(shown.icon);
    if (!current || tip != current) gtk_status_icon_set_tooltip_text(shown.icon, tip.c_str());
    g_free(current);
    gtk_status_icon_set_visible(shown.icon, TRUE);
    kept.emplace(key, shown);
  }
  // What is left was deleted: the tray drops an icon whose status icon goes.
  for (auto& [key, shown] : mShown) {
    gtk_status_icon_set_visible(shown.icon, FALSE);
    g_object_unref(shown.icon);
  }
  mShown.swap(kept);
}

bool GtkTrayIcons::Place(WindowHandle window, uint32_t id, Rect* rect) const {
  auto found = mShown.find(Key{window, id});
  if (found == mShown.end() || !gtk_status_icon_is_embedded(found->second.icon)) return false;
  GdkRectangle area;
  if (!gtk_status_icon_get_geometry(found->second.icon, nullptr, &area, nullptr)) return false;
  *rect = {area.x, area.y, area.x + area.width, area.y + area.height};
  return true;
}

}  // namespace Nivra

G_GNUC_END_IGNORE_DEPRECATIONS
