#include "Common/StringEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "Common/AnsiCodePage.h"
#include "Common/Assert.h"
#include "Common/TextHelpers.h"

namespace Nivra {

namespace {

int UnitBytes(char16_t ch) { return ch < 0x80 ? 1 : (ch < 0x800 ? 2 : 3); }

char* EncodeUtf8(char* out, char16_t ch) {
  if (ch < 0x80) {
    *out++ = char(ch);
  } else if (ch < 0x800) {
    *out++ = char(0xC0 | (ch >> 6));
    *out++ = char(0x80 | (ch & 0x3F));
  } else {
    *out++ = char(0xE0 | (ch >> 12));
    *out++ = char(0x80 | ((ch >> 6) & 0x3F));
    *out++ = char(0x80 | (ch & 0x3F));
  }
  return out;
}

// Walks UTF-8 input by the engine's rules: 1-, 2- and 3-byte forms, other
// bytes skipped, continuation bytes taken as they are, a sequence running past
// the end dropped. Calls emit(ch) for each character; stops when emit says so.
template <typename Emit>
void DecodeUtf8(const unsigned char* p, int32_t count, Emit emit) {
  const unsigned char* end = nullptr;
  if (count >= 0) end = p + count;
  auto available = [&](const unsigned char* q, int n) {
    for (int i = 0; i < n; ++i)
      if ((end && q + i >= end) || q[i] == 0) return false;
    return true;
  };
  while ((end == nullptr || p < end) && *p) {
    unsigned c = *p;
    char16_t ch;
    if (c < 0x80) {
      ch = char16_t(c);
      p += 1;
    } else if ((c & 0xE0) == 0xC0) {
      if (!available(p, 2)) return;
      ch = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    } else if ((c & 0xF0) == 0xE0) {
      if (!available(p, 3)) return;
      ch = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
      p += 3;
    } else {
      ++p;
      continue;
    }
    if (!emit(ch)) return;
  }
}

int32_t UnitsOf(Text text, int32_t count) {
  int32_t length = 0;
  while ((count < 0 || length < count) && text[length]) ++length;
  return length;
}

// Converts between UTF-16LE and the ANSI character set with iconv. Characters
// the target cannot hold become replacement (as the system conversion does).
// At most limit bytes are produced, always whole characters: iconv stops
// before a character that does not fit.
std::string Iconv(const char* to, const char* from, const char* input, size_t bytes, size_t inputUnit,
                  const char* replacement, size_t replacementBytes, size_t limit = SIZE_MAX) {
  std::string result;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return result;
  char* in = const_cast<char*>(input);
  size_t inLeft = bytes;
  char chunk[4096];
  while (inLeft > 0 && result.size() < limit) {
    char* out = chunk;
    size_t room = limit - result.size();
    size_t outLeft = room < sizeof chunk ? room : sizeof chunk;
    size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
    result.append(chunk, size_t(out - chunk));
    if (r == size_t(-1)) {
      if (errno == E2BIG) {
        if (out == chunk) break;  // the next character does not fit in what is left of the limit
        continue;
      }
      // EILSEQ or EINVAL: replace one unit and go on.
      if (result.size() + replacementBytes > limit) break;
      result.append(replacement, replacementBytes);
      size_t skip = inputUnit < inLeft ? inputUnit : inLeft;
      in += skip;
      inLeft -= skip;
    }
  }
  char* out = chunk;
  size_t outLeft = sizeof chunk;
  iconv(cd, nullptr, nullptr, &out, &outLeft);
  result.append(chunk, size_t(out - chunk));
  iconv_close(cd);
  return result;
}

}  // namespace

char* UnicodeToUtf8(char* buffer, int32_t size, Text text, int32_t count, int32_t* outLength, int32_t* outTruncated) {
  if (outLength) *outLength = 0;
  if (outTruncated) *outTruncated = 0;
  if (!NIVRA_CHECK(text != nullptr, "str != _null")) {
    if (buffer && size > 0) buffer[0] = 0;
    return buffer;
  }
  int32_t units = UnitsOf(text, count);
  if (buffer == nullptr) {
    int64_t total = 0;
    for (int32_t i = 0; i < units; ++i) total += UnitBytes(text[i]);
    buffer = new char[size_t(total) + 1];
    size = int32_t(total + 1);
  }
  char* out = buffer;
  int32_t written = 0;
  for (int32_t i = 0; i < units; ++i) {
    int bytes = UnitBytes(text[i]);
    if (written + bytes >= size) {
      if (outTruncated) *outTruncated = 1;
      break;
    }
    out = EncodeUtf8(out, text[i]);
    written += bytes;
  }
  if (size > 0) buffer[written] = 0;
  if (outLength) *outLength = written;
  return buffer;
}

char16_t* Utf8ToUnicode(char16_t* buffer, int32_t size, const char* text, int32_t count, int32_t* outLength,
                        int32_t* outTruncated) {
  if (outLength) *outLength = 0;
  if (outTruncated) *outTruncated = 0;
  if (!NIVRA_CHECK(text != nullptr, "str != _null")) {
    if (buffer && size > 0) buffer[0] = 0;
    return buffer;
  }
  const unsigned char* input = reinterpret_cast<const unsigned char*>(text);
  if (buffer == nullptr) {
    int32_t needed = 0;
    DecodeUtf8(input, count, [&](char16_t) { return ++needed, true; });
    buffer = new char16_t[size_t(needed) + 1];
    size = needed + 1;
  }
  int32_t written = 0;
  DecodeUtf8(input, count, [&](char16_t ch) {
    if (written >= size - 1) {
      if (outTruncated) *outTruncated = 1;
      return false;
    }
    buffer[written++] = ch;
    return true;
  });
  if (size > 0) buffer[written] = 0;
  if (outLength) *outLength = written;
  return buffer;
}

char* UnicodeToAnsi(char* buffer, int32_t size, Text text, int32_t count, int32_t* outLength) {
  if (outLength) *outLength = 0;
  if (!NIVRA_CHECK(text != nullptr, "str != _null")) {
    if (buffer && size > 0) buffer[0] = 0;
    return buffer;
  }
  if (buffer != nullptr && size <= 0) return buffer;
  int32_t units = UnitsOf(text, count);
  // A caller's buffer takes what fits in whole characters (never half of a
  // double-byte one) and the NUL.
  size_t limit = buffer == nullptr ? SIZE_MAX : size_t(size - 1);
  std::string converted = Iconv(AnsiCharset().c_str(), "UTF-16LE", reinterpret_cast<const char*>(text),
                                size_t(units) * 2, 2, "?", 1, limit);
  size_t length = converted.size();
  if (buffer == nullptr) buffer = new char[length + 1];
  std::memcpy(buffer, converted.data(), length);
  buffer[length] = 0;
  if (outLength) *outLength = int32_t(length);
  return buffer;
}

char16_t* AnsiToUnicode(char16_t* buffer, int32_t size, const char* text, int32_t count, int32_t* outLength) {
  if (outLength) *outLength = 0;
  if (!NIVRA_CHECK(text != nullptr, "str != _null")) {
    if (buffer && size > 0) buffer[0] = 0;
    return buffer;
  }
  size_t bytes = 0;
  while ((count < 0 || bytes < size_t(count)) && text[bytes]) ++bytes;
  static const char kReplacement[2] = {char(0xFD), char(0xFF)};  // U+FFFD, little-endian
  std::string converted = Iconv("UTF-16LE", AnsiCharset().c_str(), text, bytes, 1, kReplacement, 2);
  size_t length = converted.size() / 2;
  if (buffer == nullptr) {
    buffer = new char16_t[length + 1];
  } else {
    if (size <= 0) return buffer;
    if (length > size_t(size - 1)) length = size_t(size - 1);
  }
  std::memcpy(buffer, converted.data(), length * 2);
  buffer[length] = 0;
  if (outLength) *outLength = int32_t(length);
  return buffer;
}

}  // namespace Nivra
