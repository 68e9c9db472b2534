#pragma once
// The tray icons of the gtk backend: each icon record (Tray.h) of the display
// thread's windows is shown by the desktop, in one of two kinds of tray:
// - a StatusNotifierItem (GtkStatusNotifier.h) when a watcher runs on the
//   session bus with a host registered, which is what most panels show today;
// - otherwise an icon in the XEmbed system tray (GtkStatusIcon).
// The icons follow the watcher: when it comes, goes, or gains or loses its
// host, they move to the other kind, and a new watcher is told of them.
//
// A left click posts the icon's callback message with WM_LBUTTONDOWN and then
// WM_LBUTTONUP, a right click the same with the right button, as a click on
// the record would (ClickTrayIcon); a notifier host's Activate is the left
// click, its ContextMenu the right one and its SecondaryActivate the middle
// one. The picture is the window's shown icon (WindowIcon.h); a window
// without one gets the desktop's generic program icon.
//
// Display thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Platform/Ui/Gtk/GtkStatusNotifier.h"
#include "Platform/Ui/Image.h"
#include "Platform/Ui/UiTypes.h"

typedef struct _GtkStatusIcon GtkStatusIcon;

namespace Nivra {

class GtkTrayIcons {
 public:
  GtkTrayIcons();
  GtkTrayIcons(const GtkTrayIcons&) = delete;
  GtkTrayIcons& operator=(const GtkTrayIcons&) = delete;
  ~GtkTrayIcons();

  // Brings the shown icons in line with the records: new ones appear, removed
  // ones go, tips and pictures follow.
  void Sync();
  // Where the desktop shows the icon, in screen coordinates; false when it is
  // not shown or its place is unknown. An XEmbed tray tells the icon's
  // rectangle. A notifier host never tells where the item is, only where it
  // was clicked: there the place is the 1 x 1 rectangle of the last click the
  // host reported, and unknown before the first.
  bool Place(WindowHandle window, uint32_t id, Rect* rect) const;
  // Whether the desktop shows tray icons: a watcher with a host registered on
  // the session bus, or an XEmbed tray on the X display.
  bool HostExists();

 private:
  struct Shown {
    GtkStatusIcon* icon = nullptr;              // in the XEmbed tray, or
    std::unique_ptr<StatusNotifierItem> item;   // registered with the watcher
    std::shared_ptr<const Image> picture;       // as last given to either
  };
  using Key = std::pair<WindowHandle, uint32_t>;

  std::map<Key, Shown> mShown;
  StatusNotifierWatch mWatch;
  bool mAsItems = false;         // the icons are notifier items
  std::string mRegisteredWith;   // the watcher they registered with
};

}  // namespace Nivra
