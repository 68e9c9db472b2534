#include "Net/JsonTokens.h"

#include <cstdlib>

namespace Nivra {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
}  // namespace

JsonTokenReader::~JsonTokenReader() { std::free(mText); }

bool JsonTokenReader::StartText() {
  mLength = 0;
  if (mText == nullptr) {
    mText = static_cast<char*>(std::malloc(8));
    if (mText == nullptr) return false;
    mCapacity = 8;
  }
  mText[0] = '\0';
  return true;
}

// Appends one byte and keeps the text terminated. The buffer grows by half its
// size so that long strings stay linear to read.
bool JsonTokenReader::Keep(char byte) {
  if (mLength + 1 >= mCapacity) {
    size_t capacity = mCapacity + mCapacity / 2 + 5;
    char* grown = static_cast<char*>(std::realloc(mText, capacity));
    if (grown == nullptr) return false;
    mText = grown;
    mCapacity = capacity;
  }
  mText[mLength++] = byte;
  mText[mLength] = '\0';
  return true;
}

JsonToken JsonTokenReader::Next() {
  for (;;) {
    char c = *mCursor;
    switch (c) {
      case '\0':
        return JsonToken::End;
      case ' ':
      case '\t':
        ++mCursor;
        continue;
      case '\n':
      case '\r':
        ++mLine;
        ++mCursor;
        continue;
      case '{': ++mCursor; return JsonToken::OpenObject;
      case '}': ++mCursor; return JsonToken::CloseObject;
      case '[': ++mCursor; return JsonToken::OpenArray;
      case ']': ++mCursor; return JsonToken::CloseArray;
      case ':': ++mCursor; return JsonToken::Colon;
      case ',': ++mCursor; return JsonToken::Comma;
      case '"': ++mCursor; return ReadString();
      case 't': return ReadLiteral("true", JsonToken::True);
      case 'f': return ReadLiteral("false", JsonToken::False);
      case 'n': return ReadLiteral("null", JsonToken::Null);
      default:
        if (c == '-' || IsDigit(c)) return ReadNumber();
        return JsonToken::Invalid;
    }
  }
}

JsonToken JsonTokenReader::ReadLiteral(const char* word, JsonToken token) {
  for (const char* w = word; *w != '\0'; ++w, ++mCursor) {
    if (*mCursor == '\0') return JsonToken::End;
    if (*mCursor != *w) return JsonToken::Invalid;
  }
  return token;
}

JsonToken JsonTokenReader::ReadString() {
  if (!StartText()) return JsonToken::OutOfMemory;
  for (;;) {
    char c = *mCursor;
    if (c == '\0') return JsonToken::End;
    if (static_cast<unsigned char>(c) < 0x20) return JsonToken::Invalid;
    ++mCursor;
    if (c == '"') return JsonToken::String;
    if (!Keep(c)) return JsonToken::OutOfMemory;
    if (c != '\\') continue;
    char e = *mCursor;
    if (e == '\0') return JsonToken::End;
    switch (e) {
      case '"': case '/': case '\\': case 'b': case 'f': case 'n': case 'r': case 't': case 'u':
        break;
      default:
        return JsonToken::Invalid;
    }
    ++mCursor;
    if (!Keep(e)) return JsonToken::OutOfMemory;
    if (e != 'u') continue;
    for (int i = 0; i < 4; ++i) {
      char h = *mCursor;
      if (h == '\0') return JsonToken::End;
      if (!IsHexDigit(h)) return JsonToken::Invalid;
      ++mCursor;
      if (!Keep(h)) return JsonToken::OutOfMemory;
    }
  }
}

// The JSON number grammar. The number ends at white space (consumed with it) or
// before ",", "]" or "}"; any other byte after it is invalid.
JsonToken JsonTokenReader::ReadNumber() {
  if (!StartText()) return JsonToken::OutOfMemory;
  auto take = [this]() { return Keep(*mCursor++); };
  auto digits = [&](bool atLeastOne) -> JsonToken {
    if (*mCursor == '\0') return JsonToken::End;
    if (atLeastOne && !IsDigit(*mCursor)) return JsonToken::Invalid;
    while (IsDigit(*mCursor))
      if (!take()) return JsonToken::OutOfMemory;
    return JsonToken::Number;
  };

  if (*mCursor == '-' && !take()) return JsonToken::OutOfMemory;
  if (*mCursor == '\0') return JsonToken::End;
  if (*mCursor == '0') {
    if (!take()) return JsonToken::OutOfMemory;
  } else {
    JsonToken t = digits(true);
    if (t != JsonToken::Number) return t;
  }
  if (*mCursor == '.') {
    if (!take()) return JsonToken::OutOfMemory;
    JsonToken t = digits(true);
    if (t != JsonToken::Number) return t;
  }
  if (*mCursor == 'e' || *mCursor == 'E') {
    if (!take()) return JsonToken::OutOfMemory;
    if ((*mCursor == '+' || *mCursor == '-') && !take()) return JsonToken::OutOfMemory;
    JsonToken t = digits(true);
    if (t != JsonToken::Number) return t;
  }
  switch (*mCursor) {
    case '\0':
      return JsonToken::End;
    case '\n':
    case '\r':
      ++mLine;
      ++mCursor;
      return JsonToken::Number;
    case '\t':
    case ' ':
      ++mCursor;
      return JsonToken::Number;
    case ',':
    case ']':
    case '}':
      return JsonToken::Number;
    default:
      return JsonToken::Invalid;
  }
}

}  // namespace Nivra
