#pragma once
// The launcher's own window classes ("Nivra Frame Window", "Nivra Main
// Window"): double clicks, full redraw on resize, the arrow cursor, and the
// program's icon (resource "#101") as the class icon.
#include <memory>

#include "Platform/Ui/Image.h"
#include "Platform/Ui/Message.h"

namespace Nivra {

// Registers the class once; later calls change nothing.
void RegisterSkinWindowClass(const char16_t* name, WindowProcedure procedure);
// The program's icon from resource "#101" (an icon file or a PNG); null when absent.
std::shared_ptr<const Image> ProgramIcon();

}  // namespace Nivra
