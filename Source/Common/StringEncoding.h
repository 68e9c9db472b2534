#pragma once
// StringEncoding: UTF-16 to and from UTF-8 and the system ANSI code page.
//
// Each function takes an optional output buffer with its size; with a null
// buffer it allocates one of exactly the needed size (release with delete[])
// and the size limit does not apply. count -1 reads up to the NUL.
//
// The system ANSI code page is a setting on this platform (see AnsiCodePage.h):
// by default the character set of the user's locale.
#include <cstdint>

#include "Common/Types.h"

namespace Nivra {

// outLength: bytes written without the NUL; outTruncated: 1 when the buffer was too small.
char* UnicodeToUtf8(char* buffer, int32_t size, Text text, int32_t count = -1,
                    int32_t* outLength = nullptr, int32_t* outTruncated = nullptr);
// size and outLength in characters.
char16_t* Utf8ToUnicode(char16_t* buffer, int32_t size, const char* text, int32_t count = -1,
                        int32_t* outLength = nullptr, int32_t* outTruncated = nullptr);
char* UnicodeToAnsi(char* buffer, int32_t size, Text text, int32_t count = -1,
                    int32_t* outLength = nullptr);
char16_t* AnsiToUnicode(char16_t* buffer, int32_t size, const char* text, int32_t count = -1,
                        int32_t* outLength = nullptr);

}  // namespace Nivra
