#pragma once
// The main window's frame settings that the script sets through `_launcher`
// (titleFont, titleColor, borderWidth, borderColor). They live in this plain
// record until the main window record takes them over; the window reads them
// whenever it draws its frame.
#include <cstdint>

#include "Common/String.h"

namespace Nivra {

struct MainWindowSettings {
  String titleFont;                 // empty: the title text is not drawn
  uint32_t titleColor = 0;          // 0xRRGGBB
  int32_t borderWidth = 0;          // pixels
  uint32_t borderColor = 0xFFFFFF;  // 0xRRGGBB
};

MainWindowSettings& GetMainWindowSettings();

}  // namespace Nivra
