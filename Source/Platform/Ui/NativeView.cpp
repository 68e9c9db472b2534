#include "Platform/Ui/NativeView.h"

#include <mutex>
#include <unordered_map>

#include "Platform/Ui/DisplayBackend.h"
#include "Platform/Ui/Window.h"

namespace Nivra {

namespace {

std::mutex gViewsLock;
std::unordered_map<WindowHandle, void*> gViews;

}  // namespace

bool NativeViewsExist() { return GetDisplayBackend()->HasNativeViews(); }

bool AttachNativeView(WindowHandle window, void* view) {
  if (!view || !IsWindow(window) || !NativeViewsExist()) return false;
  if (!GetDisplayBackend()->AttachNativeView(window, view)) return false;
  std::lock_guard<std::mutex> hold(gViewsLock);
  gViews[window] = view;
  return true;
}

void DetachNativeView(WindowHandle window) {
  {
    std::lock_guard<std::mutex> hold(gViewsLock);
    if (gViews.erase(window) == 0) return;
  }
  GetDisplayBackend()->DetachNativeView(window);
}

void* GetNativeView(WindowHandle window) {
  std::lock_guard<std::mutex> hold(gViewsLock);
  auto it = gViews.find(window);
  return it == gViews.end() ? nullptr : it->second;
}

}  // namespace Nivra
