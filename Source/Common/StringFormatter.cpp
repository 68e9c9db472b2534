// The engine's printf-style formatter over UTF-16.
#include "Common/StringFormatter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Common/StringEncoding.h"
#include "Common/TextHelpers.h"

namespace Nivra {

namespace {

enum class LengthModifier { None, Char, Short, Long, LongLong, Size, Max, PtrDiff, LongDouble, Wide };

// One parsed conversion directive.
struct Directive {
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  int width = 0;
  bool widthFromArgument = false;
  int precision = -1;
  bool precisionFromArgument = false;
  LengthModifier length = LengthModifier::None;
  char16_t conversion = 0;
};

// Widths and precisions above this are clamped: the output is cut at the buffer
// anyway, and this keeps padding loops short.
constexpr int kMaxWidth = 1 << 16;

int ParseNumber(Text& p) {
  long value = 0;
  while (*p >= u'0' && *p <= u'9') {
    value = value * 10 + (*p++ - u'0');
    if (value > kMaxWidth) value = kMaxWidth;
  }
  return int(value);
}

// Parses the directive after a '%'. Returns false for an unknown or
// unterminated one; p is left after the characters examined.
bool ParseDirective(Text& p, Directive& directive) {
  for (;; ++p) {
    if (*p == u'-') directive.left = true;
    else if (*p == u'+') directive.plus = true;
    else if (*p == u' ') directive.space = true;
    else if (*p == u'#') directive.alternate = true;
    else if (*p == u'0') directive.zero = true;
    else break;
  }
  if (*p == u'*') {
    directive.widthFromArgument = true;
    ++p;
  } else {
    directive.width = ParseNumber(p);
  }
  if (*p == u'.') {
    ++p;
    if (*p == u'*') {
      directive.precisionFromArgument = true;
      ++p;
    } else {
      directive.precision = ParseNumber(p);
    }
  }
  switch (*p) {
    case u'h':
      ++p;
      directive.length = LengthModifier::Short;
      if (*p == u'h') ++p, directive.length = LengthModifier::Char;
      break;
    case u'l':
      ++p;
      directive.length = LengthModifier::Long;
      if (*p == u'l') ++p, directive.length = LengthModifier::LongLong;
      break;
    case u'L': ++p, directive.length = LengthModifier::LongDouble; break;
    case u'z': ++p, directive.length = LengthModifier::Size; break;
    case u'j': ++p, directive.length = LengthModifier::Max; break;
    case u't': ++p, directive.length = LengthModifier::PtrDiff; break;
    case u'w': ++p, directive.length = LengthModifier::Wide; break;
    case u'I':
      if (p[1] == u'6' && p[2] == u'4') p += 3, directive.length = LengthModifier::LongLong;
      else if (p[1] == u'3' && p[2] == u'2') p += 3, directive.length = LengthModifier::None;
      else ++p, directive.length = LengthModifier::Size;
      break;
    default: break;
  }
  directive.conversion = *p;
  switch (*p) {
    case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
    case u'c': case u'C': case u's': case u'S': case u'p':
    case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A':
      ++p;
      return true;
    default:
      return false;
  }
}

bool IsIntegerConversion(char16_t c) { return c == u'd' || c == u'i' || c == u'u' || c == u'x' || c == u'X' || c == u'o'; }
bool IsRealConversion(char16_t c) {
  return c == u'f' || c == u'F' || c == u'e' || c == u'E' || c == u'g' || c == u'G' || c == u'a' || c == u'A';
}
// "%S" and "%hs" are 8-bit text; "%s", "%ls" and "%ws" are UTF-16.
bool IsNarrowText(const Directive& directive) {
  return (directive.conversion == u's' && directive.length == LengthModifier::Short) ||
         (directive.conversion == u'S' && directive.length != LengthModifier::Long && directive.length != LengthModifier::Wide);
}

// Output cut at the buffer: at most capacity characters are stored.
class Output {
 public:
  Output(char16_t* buffer, int32_t capacity) : mBuffer(buffer), mCapacity(capacity) {}
  bool Full() const { return mPosition >= mCapacity; }
  void Put(char16_t ch) {
    if (mPosition < mCapacity) mBuffer[mPosition++] = ch;
  }
  void Repeat(char16_t ch, int count) {
    while (count-- > 0 && !Full()) Put(ch);
  }
  void PutAscii(const char* text, int count) {
    for (int i = 0; i < count && !Full(); ++i) Put(char16_t(static_cast<unsigned char>(text[i])));
  }
  int32_t Position() const { return mPosition; }

 private:
  char16_t* mBuffer;
  int32_t mCapacity;
  int32_t mPosition = 0;
};

// Reads the arguments in order; a missing one is reported as absent.
class ArgumentReader {
 public:
  explicit ArgumentReader(FormatArguments arguments) : mArguments(arguments) {}
  const FormatArgument* Next() { return mIndex < mArguments.count ? &mArguments.items[mIndex++] : nullptr; }

 private:
  FormatArguments mArguments;
  int32_t mIndex = 0;
};

int64_t AsInteger(const FormatArgument* argument) {
  if (argument == nullptr) return 0;
  switch (argument->GetKind()) {
    case FormatArgument::Kind::Signed:
    case FormatArgument::Kind::Unsigned: return argument->Integer();
    case FormatArgument::Kind::Double: {
      double v = argument->Real();
      if (!(v == v)) return 0;
      if (v >= 9.2e18) return INT64_MAX;
      if (v <= -9.2e18) return INT64_MIN;
      return int64_t(v);
    }
    case FormatArgument::Kind::Pointer: return int64_t(reinterpret_cast<uintptr_t>(argument->Pointer()));
    default: return 0;
  }
}

double AsReal(const FormatArgument* argument) {
  if (argument == nullptr) return 0.0;
  switch (argument->GetKind()) {
    case FormatArgument::Kind::Double: return argument->Real();
    case FormatArgument::Kind::Signed: return double(argument->Integer());
    case FormatArgument::Kind::Unsigned: return double(uint64_t(argument->Integer()));
    default: return 0.0;
  }
}

// The value as the length modifier reads it, like printf does.
uint64_t NarrowUnsigned(uint64_t value, LengthModifier length) {
  switch (length) {
    case LengthModifier::Char: return uint8_t(value);
    case LengthModifier::Short: return uint16_t(value);
    case LengthModifier::None: case LengthModifier::Wide: return uint32_t(value);
    default: return value;
  }
}
int64_t NarrowSigned(int64_t value, LengthModifier length) {
  switch (length) {
    case LengthModifier::Char: return int8_t(value);
    case LengthModifier::Short: return int16_t(value);
    case LengthModifier::None: case LengthModifier::Wide: return int32_t(value);
    default: return value;
  }
}

// Writes body with the prefix (sign or 0x) and the padding the directive asks for.
void Pad(Output& out, const Directive& directive, const char* prefix, int prefixLength, const char16_t* body, int bodyLength,
         bool zeroAllowed) {
  int total = prefixLength + bodyLength;
  int padding = directive.width > total ? directive.width - total : 0;
  if (directive.left) {
    out.PutAscii(prefix, prefixLength);
    for (int i = 0; i < bodyLength && !out.Full(); ++i) out.Put(body[i]);
    out.Repeat(u' ', padding);
  } else if (directive.zero && zeroAllowed) {
    out.PutAscii(prefix, prefixLength);
    out.Repeat(u'0', padding);
    for (int i = 0; i < bodyLength && !out.Full(); ++i) out.Put(body[i]);
  } else {
    out.Repeat(u' ', padding);
    out.PutAscii(prefix, prefixLength);
    for (int i = 0; i < bodyLength && !out.Full(); ++i) out.Put(body[i]);
  }
}

void FormatInteger(Output& out, const Directive& directive, const FormatArgument* argument) {
  bool isSigned = directive.conversion == u'd' || directive.conversion == u'i';
  bool negative = false;
  uint64_t magnitude;
  if (isSigned) {
    int64_t value = NarrowSigned(AsInteger(argument), directive.length);
    negative = value < 0;
    magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  } else {
    magnitude = NarrowUnsigned(uint64_t(AsInteger(argument)), directive.length);
  }
  unsigned base = 10;
  const char* digits = "0123456789abcdef";
  if (directive.conversion == u'x') base = 16;
  if (directive.conversion == u'X') base = 16, digits = "0123456789ABCDEF";
  if (directive.conversion == u'o') base = 8;

  char16_t body[96];
  char16_t reversed[64];
  int count = 0;
  for (uint64_t v = magnitude; v != 0; v /= base) reversed[count++] = char16_t(digits[v % base]);
  int precision = directive.precision < 0 ? 1 : (directive.precision > 80 ? 80 : directive.precision);
  int length = 0;
  for (int i = count; i < precision; ++i) body[length++] = u'0';
  while (count > 0) body[length++] = reversed[--count];
  if (directive.alternate && base == 8 && (length == 0 || body[0] != u'0')) {
    for (int i = length; i > 0; --i) body[i] = body[i - 1];
    body[0] = u'0';
    ++length;
  }

  char prefix[3];
  int prefixLength = 0;
  if (negative) prefix[prefixLength++] = '-';
  else if (isSigned && directive.plus) prefix[prefixLength++] = '+';
  else if (isSigned && directive.space) prefix[prefixLength++] = ' ';
  if (directive.alternate && base == 16 && magnitude != 0) {
    prefix[prefixLength++] = '0';
    prefix[prefixLength++] = char(directive.conversion);
  }
  Pad(out, directive, prefix, prefixLength, body, length, directive.precision < 0);
}

void FormatReal(Output& out, const Directive& directive, const FormatArgument* argument) {
  double value = AsReal(argument);
  char format[16];
  int f = 0;
  format[f++] = '%';
  if (directive.plus) format[f++] = '+';
  if (directive.space) format[f++] = ' ';
  if (directive.alternate) format[f++] = '#';
  format[f++] = '.';
  format[f++] = '*';
  format[f++] = char(directive.conversion);
  format[f] = 0;
  int precision = directive.precision < 0 ? 6 : (directive.precision > 100 ? 100 : directive.precision);
  char text[512];
  int length = std::snprintf(text, sizeof text, format, precision, value);
  if (length < 0) length = 0;
  if (length >= int(sizeof text)) length = int(sizeof text) - 1;
  // Split a sign off so zero padding goes between it and the digits.
  int signLength = (text[0] == '-' || text[0] == '+' || text[0] == ' ') ? 1 : 0;
  char16_t body[512];
  for (int i = signLength; i < length; ++i) body[i - signLength] = char16_t(static_cast<unsigned char>(text[i]));
  Pad(out, directive, text, signLength, body, length - signLength, std::isfinite(value));
}

void FormatText(Output& out, const Directive& directive, const FormatArgument* argument) {
  static const char16_t kNull[] = u"(null)";
  int limit = directive.precision < 0 ? INT32_MAX : directive.precision;
  const char16_t* text = nullptr;
  const char* narrow = nullptr;
  if (argument != nullptr) {
    switch (argument->GetKind()) {
      case FormatArgument::Kind::Text16: text = argument->Text16() ? argument->Text16() : kNull; break;
      case FormatArgument::Kind::Text8: narrow = argument->Text8() ? argument->Text8() : "(null)"; break;
      case FormatArgument::Kind::Pointer:
        if (argument->Pointer() == nullptr) text = kNull;
        break;
      default: break;  // a number given for a text prints nothing
    }
  }
  if (narrow != nullptr) {
    // 8-bit text is read as UTF-8 (ASCII passes through unchanged).
    char16_t decoded[kFormatBufferLength];
    int32_t length = 0;
    Utf8ToUnicode(decoded, kFormatBufferLength, narrow, -1, &length);
    Pad(out, directive, "", 0, decoded, length < limit ? length : limit, false);
    return;
  }
  int length = 0;
  if (text != nullptr)
    while (length < limit && text[length]) ++length;
  Pad(out, directive, "", 0, text ? text : u"", length, false);
}

void FormatChar(Output& out, const Directive& directive, const FormatArgument* argument) {
  // A text given to a character conversion has no character to print (a
  // number read from it would put a NUL into the result): it prints nothing.
  if (argument == nullptr || argument->GetKind() == FormatArgument::Kind::Text16 ||
      argument->GetKind() == FormatArgument::Kind::Text8)
    return;
  char16_t ch = char16_t(AsInteger(argument));
  Pad(out, directive, "", 0, &ch, 1, false);
}

void FormatPointer(Output& out, const Directive& directive, const FormatArgument* argument) {
  uint64_t value = uint64_t(AsInteger(argument));
  char16_t body[16];
  for (int i = 15; i >= 0; --i, value >>= 4) body[i] = char16_t("0123456789ABCDEF"[value & 15]);
  Pad(out, directive, "", 0, body, 16, false);
}

int32_t FormatInto(char16_t* buffer, int32_t length, Text format, FormatArguments arguments) {
  Output out(buffer, length - 1);
  ArgumentReader reader(arguments);
  Text p = format;
  while (*p && !out.Full()) {
    if (*p != u'%') {
      out.Put(*p++);
      continue;
    }
    if (p[1] == u'%') {
      out.Put(u'%');
      p += 2;
      continue;
    }
    Text start = p++;
    Directive directive;
    if (!ParseDirective(p, directive)) {
      // Unknown conversion: copied as it stands.
      if (*p) ++p;
      while (start < p && !out.Full()) out.Put(*start++);
      continue;
    }
    if (directive.widthFromArgument) {
      int64_t width = AsInteger(reader.Next());
      if (width < 0) directive.left = true, width = -width;
      directive.width = width > kMaxWidth ? kMaxWidth : int(width);
    }
    if (directive.precisionFromArgument) {
      int64_t precision = AsInteger(reader.Next());
      directive.precision = precision < 0 ? -1 : (precision > kMaxWidth ? kMaxWidth : int(precision));
    }
    const FormatArgument* argument = reader.Next();
    if (argument == nullptr) continue;  // a conversion without its argument prints nothing
    if (IsIntegerConversion(directive.conversion)) FormatInteger(out, directive, argument);
    else if (IsRealConversion(directive.conversion)) FormatReal(out, directive, argument);
    else if (directive.conversion == u's' || directive.conversion == u'S') {
      // The argument's own type decides between UTF-16 and 8-bit text.
      FormatText(out, directive, argument);
    } else if (directive.conversion == u'c' || directive.conversion == u'C') FormatChar(out, directive, argument);
    else if (directive.conversion == u'p') FormatPointer(out, directive, argument);
  }
  int32_t written = out.Position();
  buffer[written] = 0;
  return written;
}

// Pulls the arguments a format names out of a va_list, typed by their conversions.
constexpr int kMaxVaArguments = 128;

int32_t CollectVaArguments(Text format, va_list arguments, FormatArgument* items) {
  int32_t count = 0;
  auto add = [&](const FormatArgument& item) {
    if (count < kMaxVaArguments) items[count++] = item;
  };
  for (Text p = format; *p;) {
    if (*p++ != u'%') continue;
    if (*p == u'%') {
      ++p;
      continue;
    }
    Directive directive;
    if (!ParseDirective(p, directive)) {
      if (*p) ++p;
      continue;
    }
    if (count >= kMaxVaArguments) break;
    if (directive.widthFromArgument) add(FormatArgument(va_arg(arguments, int)));
    if (directive.precisionFromArgument) add(FormatArgument(va_arg(arguments, int)));
    char16_t c = directive.conversion;
    LengthModifier l = directive.length;
    if (IsIntegerConversion(c)) {
      bool isSigned = c == u'd' || c == u'i';
      int64_t value;
      if (l == LengthModifier::LongLong || l == LengthModifier::Max) value = va_arg(arguments, long long);
      else if (l == LengthModifier::Long || l == LengthModifier::Size || l == LengthModifier::PtrDiff) value = va_arg(arguments, long);
      else value = isSigned ? int64_t(va_arg(arguments, int)) : int64_t(va_arg(arguments, unsigned));
      add(isSigned ? FormatArgument(value) : FormatArgument(uint64_t(value)));
    } else if (IsRealConversion(c)) {
      add(l == LengthModifier::LongDouble ? FormatArgument(double(va_arg(arguments, long double)))
                                          : FormatArgument(va_arg(arguments, double)));
    } else if (c == u's' || c == u'S') {
      if (IsNarrowText(directive)) add(FormatArgument(va_arg(arguments, const char*)));
      else add(FormatArgument(va_arg(arguments, const char16_t*)));
    } else if (c == u'c' || c == u'C') {
      add(FormatArgument(va_arg(arguments, int)));
    } else if (c == u'p') {
      add(FormatArgument(va_arg(arguments, const void*)));
    }
  }
  return count;
}

}  // namespace

int32_t FormatBufferArgs(char16_t* buffer, int32_t length, Text format, FormatArguments arguments) {
  if (!NIVRA_CHECK(buffer != nullptr && length != 0 && format != nullptr,
                   "buffer != _null && length != 0 && format != _null"))
    return 0;
  if (length < 0) return 0;
  return FormatInto(buffer, length, format, arguments);
}

String FormatArgs(Text format, FormatArguments arguments) {
  if (!NIVRA_CHECK(format != nullptr, "format != _null")) return String();
  char16_t buffer[kFormatBufferLength];
  int32_t length = FormatInto(buffer, kFormatBufferLength, format, arguments);
  return String(buffer, length);
}

int32_t FormatBufferV(char16_t* buffer, int32_t length, Text format, va_list arguments) {
  if (!NIVRA_CHECK(buffer != nullptr && length != 0 && format != nullptr && arguments != nullptr,
                   "buffer != _null && length != 0 && format != _null && arguments != _null"))
    return 0;
  if (length < 0) return 0;
  FormatArgument items[kMaxVaArguments + 1];
  va_list copy;
  va_copy(copy, arguments);
  int32_t count = CollectVaArguments(format, copy, items);
  va_end(copy);
  return FormatInto(buffer, length, format, FormatArguments{items, count});
}

String FormatV(Text format, va_list arguments) {
  if (!NIVRA_CHECK(format != nullptr, "format != _null")) return String();
  char16_t buffer[kFormatBufferLength];
  int32_t length = FormatBufferV(buffer, kFormatBufferLength, format, arguments);
  return String(buffer, length);
}

String FormatHex32(uint32_t value) { return Format(u"%.8x", value); }

}  // namespace Nivra
