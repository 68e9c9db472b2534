#pragma once
// Engine text to and from the UTF-8 std::string the system calls take.
#include <string>

#include "Common/String.h"
#include "Common/Types.h"

namespace Nivra {

std::string ToUtf8(Text text);
// The first count characters of text; count -1 takes it up to its end.
std::string ToUtf8(Text text, int32_t count);
String FromUtf8(const char* text);
String FromUtf8(const std::string& text);

}  // namespace Nivra
