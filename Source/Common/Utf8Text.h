#pragma once
// Engine text to and from the UTF-8 std::string the system calls take.
#include <string>

#include "Common/String.h"
#include "Common/Types.h"

namespace Nivra {

std::string ToUtf8(Text text);
String FromUtf8(const char* text);
String FromUtf8(const std::string& text);

}  // namespace Nivra
