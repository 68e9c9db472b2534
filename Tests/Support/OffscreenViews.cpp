#include "OffscreenViews.h"

#include <gtk/gtk.h>

#include <map>

#include "Platform/Ui/DisplayBackend.h"

namespace Nivra::TestSupport {

namespace {

class OffscreenViews : public IDisplayBackend {
 public:
  void WindowChanged(WindowHandle, uint32_t) override {}
  void PumpEvents() override {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  bool HasNativeViews() const override { return true; }
  bool AttachNativeView(WindowHandle window, void* view) override {
    DetachNativeView(window);
    GtkWidget* holder = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(holder), GTK_WIDGET(view));
    gtk_widget_show_all(holder);
    mHolders[window] = holder;
    return true;
  }
  void DetachNativeView(WindowHandle window) override {
    auto it = mHolders.find(window);
    if (it == mHolders.end()) return;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(it->second));
    if (child) gtk_container_remove(GTK_CONTAINER(it->second), child);
    gtk_widget_destroy(it->second);
    mHolders.erase(it);
  }

 private:
  std::map<WindowHandle, GtkWidget*> mHolders;
};

OffscreenViews gViews;

}  // namespace

void UseOffscreenViews() { SetDisplayBackend(&gViews); }
void UseHeadlessDisplay() { SetDisplayBackend(nullptr); }

}  // namespace Nivra::TestSupport
