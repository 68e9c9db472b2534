#include "Common/String.h"

#include <cstring>
#include <utility>

#include "Common/Memory.h"
#include "Common/TextHelpers.h"

namespace Nivra {

namespace {
const char16_t kEmptyString[1] = {0};

char16_t* EmptyBuffer() { return const_cast<char16_t*>(kEmptyString); }

char16_t* AllocChars(int32_t count) { return static_cast<char16_t*>(Alloc(size_t(count) * sizeof(char16_t))); }

bool CharEquals(char16_t a, char16_t b, int caseSensitive) {
  return caseSensitive ? a == b : FoldLower(a) == FoldLower(b);
}

bool InSet(char16_t ch, Text set, int caseSensitive) {
  if (set == nullptr) return false;
  for (; *set; ++set)
    if (CharEquals(ch, *set, caseSensitive)) return true;
  return false;
}
}  // namespace

Text String::Empty() { return kEmptyString; }

String::String() : mBuffer(EmptyBuffer()), mLength(0), mCapacity(0) {}

String::String(Text text, int32_t count) : String() { Assign(text, count); }

String::String(const String& other) : String() { Assign(other.mBuffer, other.mLength); }

String::String(String&& other) noexcept : mBuffer(other.mBuffer), mLength(other.mLength), mCapacity(other.mCapacity) {
  other.mBuffer = EmptyBuffer();
  other.mLength = other.mCapacity = 0;
}

String::~String() { Release(); }

void String::Release() {
  if (mCapacity != 0) Free(mBuffer);
  mBuffer = EmptyBuffer();
  mLength = mCapacity = 0;
}

String& String::operator=(const String& other) {
  if (this != &other) Assign(other.mBuffer, other.mLength);
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    Release();
    mBuffer = other.mBuffer;
    mLength = other.mLength;
    mCapacity = other.mCapacity;
    other.mBuffer = EmptyBuffer();
    other.mLength = other.mCapacity = 0;
  }
  return *this;
}

String& String::operator=(Text text) {
  Assign(text, -1);
  return *this;
}

void String::Assign(Text text, int32_t count) {
  if (count < 0) count = TextLength(text);
  if (count == 0 || text == nullptr) {
    Release();
    return;
  }
  if (text >= mBuffer && text < mBuffer + mCapacity) {
    // Assigning a part of ourselves: copy through a temporary.
    String copy(text, count);
    *this = std::move(copy);
    return;
  }
  if (mCapacity < count + 1) {
    char16_t* buffer = AllocChars(count + 1);
    if (buffer == nullptr) return;  // out of memory was reported; keep the old text
    if (mCapacity != 0) Free(mBuffer);
    mBuffer = buffer;
    mCapacity = count + 1;
  }
  std::memcpy(mBuffer, text, size_t(count) * sizeof(char16_t));
  mBuffer[count] = 0;
  mLength = TextLength(mBuffer);
}

char16_t* String::Allocate(int32_t count) {
  Release();
  if (count <= 0) return nullptr;
  char16_t* buffer = AllocChars(count + 1);
  if (buffer == nullptr) return nullptr;
  std::memset(buffer, 0, size_t(count + 1) * sizeof(char16_t));
  mBuffer = buffer;
  mLength = count;
  mCapacity = count + 1;
  return buffer;
}

void String::Insert(int32_t index, Text text, int32_t count) {
  if (index < 0 || index > mLength) return;
  if (count < 0) count = TextLength(text);
  if (count == 0 || text == nullptr) return;
  if (text >= mBuffer && text < mBuffer + mCapacity) {
    String copy(text, count);
    Insert(index, copy.mBuffer, copy.mLength);
    return;
  }
  int32_t newLength = mLength + count;
  if (mCapacity < newLength + 1) {
    char16_t* buffer = AllocChars(newLength + 1);
    if (buffer == nullptr) return;
    std::memcpy(buffer, mBuffer, size_t(index) * sizeof(char16_t));
    std::memcpy(buffer + index + count, mBuffer + index, size_t(mLength - index) * sizeof(char16_t));
    if (mCapacity != 0) Free(mBuffer);
    mBuffer = buffer;
    mCapacity = newLength + 1;
  } else {
    std::memmove(mBuffer + index + count, mBuffer + index, size_t(mLength - index) * sizeof(char16_t));
  }
  std::memcpy(mBuffer + index, text, size_t(count) * sizeof(char16_t));
  mLength = newLength;
  mBuffer[mLength] = 0;
}

void String::InsertChar(int32_t index, char16_t ch) {
  char16_t text[2] = {ch, 0};
  if (ch == 0) return;
  Insert(index, text, 1);
}

String& String::operator+=(Text text) {
  Append(text);
  return *this;
}

String& String::operator+=(const String& other) {
  Append(other.mBuffer, other.mLength);
  return *this;
}

void String::Remove(int32_t index, int32_t count) {
  if (index < 0 || index >= mLength || count == 0) return;
  if (count < 0 || count > mLength - index) count = mLength - index;
  std::memmove(mBuffer + index, mBuffer + index + count, size_t(mLength - index - count + 1) * sizeof(char16_t));
  mLength -= count;
}

String String::SubString(int32_t start, int32_t count) const {
  if (start < 0) start = 0;
  if (start >= mLength) return String();
  if (count < 0 || count > mLength - start) count = mLength - start;
  return String(mBuffer + start, count);
}

int String::Compare(Text text, int caseSensitive) const { return CompareText(mBuffer, text, caseSensitive); }

int32_t String::SearchChar(char16_t ch, int caseSensitive) const {
  if (ch == 0) return -1;
  for (int32_t i = 0; i < mLength; ++i)
    if (CharEquals(mBuffer[i], ch, caseSensitive)) return i;
  return -1;
}

int32_t String::SearchCharReverse(char16_t ch, int caseSensitive) const {
  if (ch == 0) return -1;
  for (int32_t i = mLength - 1; i >= 0; --i)
    if (CharEquals(mBuffer[i], ch, caseSensitive)) return i;
  return -1;
}

namespace {
int32_t SearchFrom(Text haystack, int32_t length, int32_t from, Text pattern, int caseSensitive) {
  int32_t patternLength = TextLength(pattern);
  if (patternLength == 0) return -1;
  for (int32_t i = from; i + patternLength <= length; ++i) {
    int32_t j = 0;
    while (j < patternLength && CharEquals(haystack[i + j], pattern[j], caseSensitive)) ++j;
    if (j == patternLength) return i;
  }
  return -1;
}
}  // namespace

int32_t String::SearchString(Text pattern, int caseSensitive) const {
  return SearchFrom(mBuffer, mLength, 0, pattern, caseSensitive);
}

int String::StartsWith(Text prefix, int caseSensitive) const {
  int32_t length = TextLength(prefix);
  if (length == 0 || length > mLength) return 0;
  for (int32_t i = 0; i < length; ++i)
    if (!CharEquals(mBuffer[i], prefix[i], caseSensitive)) return 0;
  return 1;
}

int String::StartsWithChar(char16_t ch, int caseSensitive) const {
  return ch != 0 && mLength > 0 && CharEquals(mBuffer[0], ch, caseSensitive);
}

void String::TrimLeft(Text set, int caseSensitive) {
  int32_t n = 0;
  while (n < mLength && InSet(mBuffer[n], set, caseSensitive)) ++n;
  if (n > 0) Remove(0, n);
}

void String::TrimRight(Text set, int caseSensitive) {
  int32_t end = mLength;
  while (end > 0 && InSet(mBuffer[end - 1], set, caseSensitive)) --end;
  if (end < mLength) Remove(end, -1);
}

void String::Trim(Text set) {
  TrimLeft(set, 1);
  TrimRight(set, 1);
}

void String::TrimLeftChar(char16_t ch, int caseSensitive) {
  char16_t set[2] = {ch, 0};
  TrimLeft(set, caseSensitive);
}

void String::TrimRightChar(char16_t ch, int caseSensitive) {
  char16_t set[2] = {ch, 0};
  TrimRight(set, caseSensitive);
}

void String::ReplaceChar(char16_t oldCh, char16_t newCh, int caseSensitive) {
  if (oldCh == 0 || newCh == 0) return;  // a NUL would cut the string behind our back
  for (int32_t i = 0; i < mLength; ++i)
    if (CharEquals(mBuffer[i], oldCh, caseSensitive)) mBuffer[i] = newCh;
}

void String::Replace(Text pattern, Text replacement, int caseSensitive) {
  int32_t patternLength = TextLength(pattern);
  int32_t replacementLength = TextLength(replacement);
  if (patternLength == 0) return;
  String pat(pattern), rep(replacement);  // either may point into this string
  int32_t position = 0;
  for (;;) {
    int32_t found = SearchFrom(mBuffer, mLength, position, pat.mBuffer, caseSensitive);
    if (found < 0) return;
    Remove(found, patternLength);
    Insert(found, rep.mBuffer, replacementLength);
    position = found + replacementLength;
  }
}

void String::Lowercase() {
  for (int32_t i = 0; i < mLength; ++i) mBuffer[i] = FoldLower(mBuffer[i]);
}

String operator+(const String& left, Text right) {
  String result(left);
  result += right;
  return result;
}

String operator+(Text left, const String& right) {
  String result(left);
  result += right;
  return result;
}

String operator+(const String& left, const String& right) {
  String result(left);
  result += right;
  return result;
}

}  // namespace Nivra
