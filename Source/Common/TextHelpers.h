#pragma once
// Plain-pointer text helpers (they never allocate) and the number parsers.
#include <cstdint>

#include "Common/Types.h"

namespace Nivra {

int32_t TextLength(Text text);
// With count -1 copy up to the NUL; otherwise copy count characters and terminate.
char16_t* CopyText(char16_t* dst, Text src, int32_t count = -1);
char16_t* AppendText(char16_t* dst, Text src, int32_t count = -1);
// Lower-cases A-Z in place; a null text gives the empty constant.
char16_t* LowercaseText(char16_t* text);
// Compare two texts: case-sensitive gives -1/0/1 on unsigned units; otherwise
// A-Z fold to lower case and the result is negative, zero or positive.
int CompareText(Text a, Text b, int caseSensitive = 1);
bool TextEquals(Text a, Text b);

int32_t AnsiLength(const char* text);
char* CopyAnsi(char* dst, const char* src, int32_t count = -1);
int CompareAnsi(const char* a, const char* b, int caseSensitive = 1);

inline char16_t FoldLower(char16_t ch) { return (ch >= u'A' && ch <= u'Z') ? char16_t(ch + 32) : ch; }
inline char16_t FoldUpper(char16_t ch) { return (ch >= u'a' && ch <= u'z') ? char16_t(ch - 32) : ch; }

uint32_t ParseHex32(Text text);
int32_t ParseDecimal32(Text text);

// The string hashes; each folds a-z to upper case first.
uint32_t StringHash(Text text);
uint32_t StringHash31(Text text);
uint32_t StringChecksum(Text text);

}  // namespace Nivra
