#pragma once
// Numbers shared through the process environment with the game module, the
// browser plugins and child processes: written as lowercase hexadecimal with
// at least eight digits ("%.8x": 1 is "00000001"). An address above 32 bits
// keeps all its digits, so a reader always gets the whole value back.
#include <cstdint>

#include "Common/String.h"

namespace Nivra {

int setEnvironmentNumber(uint64_t value, Text name);
// Found when the variable is set, not empty and at most 1023 characters; the
// value is its leading hexadecimal digits (after blanks and an optional "0x").
bool getEnvironmentNumber(Text name, uint64_t& value);
bool getEnvironmentText(Text name, String& text);

}  // namespace Nivra
