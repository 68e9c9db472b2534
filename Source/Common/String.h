#pragma once
// String: the engine's UTF-16 string value.
//
// capacity 0 means the buffer is the shared read-only empty constant; otherwise
// the string owns its buffer (from Alloc). Growth is exact: a new buffer holds
// exactly length + 1 characters. Case-insensitive operations fold only A-Z.
#include <cstdint>

#include "Common/Types.h"

namespace Nivra {

class String {
 public:
  String();
  String(Text text, int32_t count = -1);
  String(const String& other);
  String(String&& other) noexcept;
  ~String();

  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  String& operator=(Text text);

  int32_t Length() const { return mLength; }
  int32_t Capacity() const { return mCapacity; }
  Text Buffer() const { return mBuffer; }
  operator Text() const { return mBuffer; }
  char16_t* CharAt(int32_t index) { return mBuffer + index; }
  Text CharAt(int32_t index) const { return mBuffer + index; }
  bool IsEmpty() const { return mLength == 0; }

  void Assign(Text text, int32_t count = -1);
  // Replaces the text by count characters that the caller writes into the
  // returned buffer: one allocation of exactly count + 1, zero-filled and
  // terminated. For texts whose length is known before their characters. Null,
  // with the text left empty, for a count of 0 or when out of memory.
  char16_t* Allocate(int32_t count);
  void Insert(int32_t index, Text text, int32_t count = -1);
  void InsertChar(int32_t index, char16_t ch);
  void Append(Text text, int32_t count = -1) { Insert(mLength, text, count); }
  void AppendChar(char16_t ch) { InsertChar(mLength, ch); }
  String& operator+=(Text text);
  String& operator+=(const String& other);
  void Remove(int32_t index, int32_t count = -1);
  String SubString(int32_t start, int32_t count = -1) const;

  int Compare(Text text, int caseSensitive = 1) const;
  bool Equals(Text text) const { return Compare(text, 1) == 0; }
  bool NotEquals(Text text) const { return Compare(text, 1) != 0; }
  bool EqualsIgnoreCase(Text text) const { return Compare(text, 0) == 0; }
  bool operator==(Text text) const { return Equals(text); }
  bool operator==(const String& other) const { return Equals(other.mBuffer); }
  bool operator!=(Text text) const { return NotEquals(text); }
  bool operator!=(const String& other) const { return NotEquals(other.mBuffer); }
  bool operator<(const String& other) const { return Compare(other.mBuffer, 1) < 0; }

  int32_t SearchChar(char16_t ch, int caseSensitive = 1) const;
  int32_t SearchCharReverse(char16_t ch, int caseSensitive = 1) const;
  int32_t SearchString(Text pattern, int caseSensitive = 1) const;
  int StartsWith(Text prefix, int caseSensitive = 1) const;
  int StartsWithChar(char16_t ch, int caseSensitive = 1) const;

  void TrimLeft(Text set, int caseSensitive = 1);
  void TrimRight(Text set, int caseSensitive = 1);
  void Trim(Text set);
  void TrimLeftChar(char16_t ch, int caseSensitive = 1);
  void TrimRightChar(char16_t ch, int caseSensitive = 1);
  void ReplaceChar(char16_t oldCh, char16_t newCh, int caseSensitive = 1);
  void Replace(Text pattern, Text replacement, int caseSensitive = 1);
  void Lowercase();

  // The shared empty constant (a single NUL, never written or freed).
  static Text Empty();

 private:
  void Release();

  char16_t* mBuffer;
  int32_t mLength;
  int32_t mCapacity;
};

String operator+(const String& left, Text right);
String operator+(Text left, const String& right);
String operator+(const String& left, const String& right);

}  // namespace Nivra
