#include "Common/TextHelpers.h"

namespace Nivra {

namespace {
const char16_t kEmptyText[1] = {0};
}

int32_t TextLength(Text text) {
  if (text == nullptr) return 0;
  Text p = text;
  while (*p) ++p;
  return int32_t(p - text);
}

char16_t* CopyText(char16_t* dst, Text src, int32_t count) {
  if (src == nullptr) src = kEmptyText;
  if (count < 0) {
    char16_t* d = dst;
    while ((*d++ = *src++) != 0) {
    }
    return dst;
  }
  for (int32_t i = 0; i < count; ++i) dst[i] = src[i];
  dst[count] = 0;
  return dst;
}

char16_t* AppendText(char16_t* dst, Text src, int32_t count) {
  CopyText(dst + TextLength(dst), src, count);
  return dst;
}

char16_t* LowercaseText(char16_t* text) {
  if (text == nullptr) return const_cast<char16_t*>(kEmptyText);
  for (char16_t* p = text; *p; ++p) *p = FoldLower(*p);
  return text;
}

int CompareText(Text a, Text b, int caseSensitive) {
  if (a == nullptr) a = kEmptyText;
  if (b == nullptr) b = kEmptyText;
  if (caseSensitive) {
    for (;; ++a, ++b) {
      if (*a != *b) return *a < *b ? -1 : 1;
      if (*a == 0) return 0;
    }
  }
  for (;; ++a, ++b) {
    int ca = FoldLower(*a), cb = FoldLower(*b);
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
}

bool TextEquals(Text a, Text b) { return CompareText(a, b, 1) == 0; }

int32_t AnsiLength(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p) ++p;
  return int32_t(p - text);
}

char* CopyAnsi(char* dst, const char* src, int32_t count) {
  if (src == nullptr) src = "";
  if (count < 0) {
    char* d = dst;
    while ((*d++ = *src++) != 0) {
    }
    return dst;
  }
  for (int32_t i = 0; i < count; ++i) dst[i] = src[i];
  dst[count] = 0;
  return dst;
}

int CompareAnsi(const char* a, const char* b, int caseSensitive) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b ? b : "");
  for (;; ++x, ++y) {
    int cx = *x, cy = *y;
    if (!caseSensitive) {
      if (cx >= 'A' && cx <= 'Z') cx += 32;
      if (cy >= 'A' && cy <= 'Z') cy += 32;
      if (cx != cy) return cx - cy;
    } else if (cx != cy) {
      return cx < cy ? -1 : 1;
    }
    if (cx == 0) return 0;
  }
}

namespace {
bool IsSpace(char16_t ch) { return ch == u' ' || (ch >= 9 && ch <= 13); }

Text SkipSpace(Text text) {
  while (IsSpace(*text)) ++text;
  return text;
}
}  // namespace

uint32_t ParseHex32(Text text) {
  if (text == nullptr) return 0;
  Text p = SkipSpace(text);
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = (*p++ == u'-');
  if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
    char16_t d = p[2];
    if ((d >= u'0' && d <= u'9') || (d >= u'a' && d <= u'f') || (d >= u'A' && d <= u'F')) p += 2;
  }
  uint64_t value = 0;
  bool overflow = false;
  for (;; ++p) {
    int digit;
    if (*p >= u'0' && *p <= u'9') digit = *p - u'0';
    else if (*p >= u'a' && *p <= u'f') digit = *p - u'a' + 10;
    else if (*p >= u'A' && *p <= u'F') digit = *p - u'A' + 10;
    else break;
    value = value * 16 + uint64_t(digit);
    if (value > 0xFFFFFFFFull) overflow = true, value = 0xFFFFFFFFull;
  }
  uint32_t result = overflow ? 0xFFFFFFFFu : uint32_t(value);
  return negative ? uint32_t(0u - result) : result;
}

int32_t ParseDecimal32(Text text) {
  if (text == nullptr) return 0;
  Text p = SkipSpace(text);
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = (*p++ == u'-');
  int64_t value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    value = value * 10 + (*p - u'0');
    if (value > 0x80000000ll) value = 0x80000000ll;  // saturate, sign applied below
  }
  if (negative) return value >= 0x80000000ll ? INT32_MIN : int32_t(-value);
  return value > 0x7FFFFFFFll ? INT32_MAX : int32_t(value);
}

uint32_t StringHash(Text text) {
  uint32_t r = 0x7FED7FED, h = 0xEEEEEEEE;
  if (text == nullptr) return r;
  for (; *text; ++text) {
    uint32_t ch = FoldUpper(*text);
    r = ch ^ (r + h);
    h = ch + r + 33 * h + 3;
  }
  return r;
}

uint32_t StringHash31(Text text) {
  uint32_t h = 0;
  if (text == nullptr) return h;
  for (; *text; ++text) h = 31 * h + FoldUpper(*text);
  return h;
}

uint32_t StringChecksum(Text text) {
  uint32_t sums[4] = {0, 0, 0, 0};
  if (text != nullptr)
    for (uint32_t i = 0; text[i]; ++i) sums[i % 4] += FoldUpper(text[i]) & 0xFF;
  return sums[0] | (sums[1] << 8) | (sums[2] << 16) | (sums[3] << 24);
}

}  // namespace Nivra
