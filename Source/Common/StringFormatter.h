#pragma once
// StringFormatter: printf-style formatting over UTF-16, path and resource-name
// normalisation, and splitting.
//
// Conversions: %d %i %u %x %X %o %c %s %ls %hs %p %f %F %e %E %g %G %%, with the
// flags - + space # 0, width and precision (numbers or *), and the length
// modifiers hh h l ll z j t L and I64. In these formats "%s" and "%ls" both take
// UTF-16 text (const char16_t*), "%hs" takes 8-bit text, "%c"/"%lc" a UTF-16
// unit. A null text prints as "(null)". Unknown conversions are copied as they
// stand. Output is cut at the buffer; the last character is always NUL.
#include <cstdarg>
#include <cstdint>

#include "Common/Array.h"
#include "Common/FormatArgument.h"
#include "Common/String.h"
#include "Common/Types.h"

namespace Nivra {

// The typed forms below take any number of arguments (numbers, texts, String,
// pointers); the va_list forms serve C-style callers.
String FormatArgs(Text format, FormatArguments arguments);
// Writes at most length - 1 characters and the NUL; returns the characters written.
int32_t FormatBufferArgs(char16_t* buffer, int32_t length, Text format, FormatArguments arguments);
String FormatV(Text format, va_list arguments);
int32_t FormatBufferV(char16_t* buffer, int32_t length, Text format, va_list arguments);

// Formats into an 8192-character stack buffer; the result keeps at most 8191.
template <typename... A>
String Format(Text format, const A&... arguments) {
  const FormatArgument items[] = {FormatArgument(arguments)..., FormatArgument(nullptr)};
  return FormatArgs(format, FormatArguments{items, int32_t(sizeof...(A))});
}

template <typename... A>
int32_t FormatBuffer(char16_t* buffer, int32_t length, Text format, const A&... arguments) {
  const FormatArgument items[] = {FormatArgument(arguments)..., FormatArgument(nullptr)};
  return FormatBufferArgs(buffer, length, format, FormatArguments{items, int32_t(sizeof...(A))});
}

// "%.8x" of the value.
String FormatHex32(uint32_t value);

// Buffers of the name functions below hold at most size characters with the
// NUL (kPathBufferLength unless given); longer results are cut.
constexpr int32_t kPathBufferLength = 1024;

// In place: "/" becomes "\", trailing "\" are cut, a leading ".\" is skipped
// (the result points past it).
char16_t* NormalizePath(char16_t* text);
// Copy, lower-case, NormalizePath; returns the normalised start inside buffer.
char16_t* FormatPath(char16_t* buffer, Text text, int32_t size = kPathBufferLength);
int IsFullPath(Text text);
// Copy, lower-case and canonicalise a resource name into buffer.
char16_t* CanonicalName(char16_t* buffer, Text text, int32_t size = kPathBufferLength);
// directory + "\" + name (unless name is a full path or directory is "" or "."),
// lower-cased and canonicalised.
char16_t* CombineName(char16_t* buffer, Text directory, Text name, int32_t size = kPathBufferLength);
// The canonicalisation step alone, in place on lower-cased text.
char16_t* CanonicalizeInPlace(char16_t* text);

String GetNameWithoutExtension(Text path);
String GetExtension(Text path);
String GetDirectory(Text path, int fromEnd = 1);
String GetFileName(Text path, int keepExtension = 1, int keepDirectory = 0);

void SplitCommandLine(Text text, Array<String>& list);
void Split(Text text, Array<String>& list, Text division, Text trim);

}  // namespace Nivra
