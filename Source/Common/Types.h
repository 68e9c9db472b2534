#pragma once
// Basic types shared by the whole engine.
#include <cstddef>
#include <cstdint>

namespace Nivra {

// UTF-16 text, NUL-terminated; a null pointer reads as the empty text.
using Text = const char16_t*;

// Size of the fixed formatting buffers (characters, terminator included).
constexpr int kFormatBufferLength = 8192;

}  // namespace Nivra
