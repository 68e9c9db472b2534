#include "Window/SkinWindowClass.h"

#include "Common/MemoryBuffer.h"
#include "Platform/Ui/Window.h"
#include "Platform/Ui/WindowIcon.h"
#include "Window/SkinPicture.h"

namespace Nivra {

namespace {
constexpr int32_t kProgramIconId = 101;
}  // namespace

void RegisterSkinWindowClass(const char16_t* name, WindowProcedure procedure) {
  WindowClass windowClass;
  windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  windowClass.procedure = procedure;
  windowClass.name = name;
  windowClass.cursor = IDC_ARROW;
  if (RegisterClass(windowClass) != 0) SetClassIcon(name, ProgramIcon());
}

std::shared_ptr<const Image> ProgramIcon() {
  MemoryBuffer bytes;
  if (!LoadSkinBytes(NumberedResourceName(kProgramIconId), bytes)) return nullptr;
  std::shared_ptr<const Image> icon(DecodeIcon(bytes.Data(), size_t(bytes.Size())));
  return icon->IsEmpty() ? nullptr : icon;
}

}  // namespace Nivra
