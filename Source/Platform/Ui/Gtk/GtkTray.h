#pragma once
// The tray icons of the gtk backend: each icon record (Tray.h) of the display
// thread's windows is shown as an icon in the desktop's XEmbed system tray.
// A left click posts the icon's callback message with WM_LBUTTONDOWN and then
// WM_LBUTTONUP, a right click the same with the right button, as a click on
// the record would (ClickTrayIcon). The picture is the window's shown icon
// (WindowIcon.h); a window without one gets the desktop's generic program icon.
//
// Display thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "Platform/Ui/Image.h"
#include "Platform/Ui/UiTypes.h"

typedef struct _GtkStatusIcon GtkStatusIcon;

namespace Nivra {

class GtkTrayIcons {
 public:
  GtkTrayIcons() = default;
  GtkTrayIcons(const GtkTrayIcons&) = delete;
  GtkTrayIcons& operator=(const GtkTrayIcons&) = delete;
  ~GtkTrayIcons();

  // Brings the shown icons in line with the records: new ones appear, removed
  // ones go, tips and pictures follow.
  void Sync();
  // Where the tray shows the icon, in screen coordinates; false when it is
  // not shown (no such icon, or no tray has taken it yet).
  bool Place(WindowHandle window, uint32_t id, Rect* rect) const;

 private:
  struct Shown {
    GtkStatusIcon* icon = nullptr;
    std::shared_ptr<const Image> picture;  // as last given to the tray
  };
  using Key = std::pair<WindowHandle, uint32_t>;
  std::map<Key, Shown> mShown;
};

}  // namespace Nivra
