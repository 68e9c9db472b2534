#include "Platform/Ui/DisplayBackend.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "Common/Settings.h"
#include "Platform/Ui/Gtk/GtkDisplay.h"

namespace Nivra {

namespace {

class HeadlessBackend : public IDisplayBackend {
 public:
  void WindowChanged(WindowHandle, uint32_t) override {}
  void PumpEvents() override {}
};

HeadlessBackend gHeadless;
std::atomic<IDisplayBackend*> gBackend{&gHeadless};

}  // namespace

void SetDisplayBackend(IDisplayBackend* backend) { gBackend = backend ? backend : &gHeadless; }
IDisplayBackend* GetDisplayBackend() { return gBackend; }

const char* StartDisplayBackend() {
  const char* display = std::getenv("DISPLAY");
  std::string choice = GetSetting("DISPLAY", display && *display ? "gtk" : "headless");
  if (choice == "gtk" && StartGtkDisplay()) return "gtk";
  SetDisplayBackend(nullptr);
  return "headless";
}

}  // namespace Nivra
