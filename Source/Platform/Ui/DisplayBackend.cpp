#include "Platform/Ui/DisplayBackend.h"

#include <atomic>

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

}  // namespace Nivra
