#pragma once
// Skin pictures: the launcher's pictures by name. A name is first looked up as
// a program resource of type "ZIREZERI" (without regard to case); when there is
// no such entry, a file of that name in the current folder is read. A name
// found in neither place is logged and gives an empty picture, so the window
// still draws everything else.
//
// Numbered resources (the window icon 101, classic-menu bitmaps) are named
// "#" followed by the decimal number, for example "#101".
#include <cstdint>

#include "Common/MemoryBuffer.h"
#include "Common/String.h"
#include "Platform/Ui/Image.h"

namespace Nivra {

// The bytes of the named picture; false (nothing logged) when the name is empty
// or found nowhere.
bool LoadSkinBytes(Text name, MemoryBuffer& buffer);

// The decoded picture; never null (an empty picture when the name finds no
// bytes, which is logged unless the name is empty).
Image* LoadSkinPicture(Text name);
// The decoded picture, or null when the name finds no bytes (logged as above).
Image* LoadSkinPictureOrNull(Text name);

// "#<id>": the name under which numbered resources are stored.
String NumberedResourceName(int32_t id);

}  // namespace Nivra
