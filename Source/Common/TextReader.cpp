#include "Common/TextReader.h"

#include <cstring>

#include "Common/StringEncoding.h"

namespace Nivra {

TextReader::TextReader() : mSeparators(kDefaultSeparators) {}

void TextReader::ResetEncoding() {
  mEncoding = kTextEncodingUnknown;
  mBomSize = 0;
}

int TextReader::AtEnd() {
  Prepare();
  return HasUnit(SkipFrom(CursorOffset(), true, false)) ? 0 : 1;
}

void TextReader::SkipSeparators() {
  Prepare();
  SetCursorOffset(SkipFrom(CursorOffset(), false, false));
}

void TextReader::SkipBlanks() {
  Prepare();
  SetCursorOffset(SkipFrom(CursorOffset(), true, mStopAtLineEnd != 0));
}

int TextReader::ReadToken(String& out) {
  SkipSeparators();
  return Take(out, true);
}

int TextReader::ReadNextToken(String& out) {
  SkipBlanks();
  return Take(out, true);
}

int TextReader::ReadLine(String& out) {
  SkipBlanks();
  return Take(out, false);
}

int TextReader::ReadRest(String& out) {
  Prepare();
  int32_t start = CursorOffset();
  int32_t end = start + (mBuffer.Size() - start) / UnitSize() * UnitSize();
  Convert(start, end, out);
  SetCursorOffset(end);
  return end > start ? 1 : 0;
}

void TextReader::Prepare() {
  if (mEncoding == kTextEncodingUnknown) Detect();
  int32_t bom = mBomSize < mBuffer.Size() ? mBomSize : mBuffer.Size();
  if (CursorOffset() < bom) SetCursorOffset(bom);
}

void TextReader::Detect() {
  const uint8_t* data = mBuffer.Data();
  int32_t size = mBuffer.Size();
  mBomSize = 0;
  if (size < 2) {
    mEncoding = kTextEncodingAnsi;
  } else if (data[0] == 0xFF && data[1] == 0xFE) {
    mEncoding = kTextEncodingUtf16;
    mBomSize = 2;
  } else if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    mEncoding = kTextEncodingUtf8;
    mBomSize = 3;
  } else if (data[0] != 0 && data[1] == 0) {
    mEncoding = kTextEncodingUtf16;  // no byte order mark, ASCII first character
  } else {
    mEncoding = kTextEncodingAnsi;
  }
}

int32_t TextReader::CursorOffset() const {
  int32_t offset = mBuffer.CursorOffset();
  if (offset < 0) return 0;
  return offset > mBuffer.Size() ? mBuffer.Size() : offset;
}

uint32_t TextReader::UnitAt(int32_t offset) const {
  const uint8_t* data = mBuffer.Data();
  if (mEncoding == kTextEncodingUtf16) return uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8;
  return data[offset];
}

bool TextReader::IsSeparator(uint32_t unit) const {
  for (int32_t i = 0; i < mSeparators.Length(); ++i)
    if (uint32_t(*mSeparators.CharAt(i)) == unit) return true;
  return false;
}

int32_t TextReader::SkipFrom(int32_t offset, bool lineEnds, bool stopAfterLineFeed) const {
  while (HasUnit(offset)) {
    uint32_t unit = UnitAt(offset);
    if (IsLineEnd(unit)) {
      if (!lineEnds) break;
      offset += UnitSize();
      if (stopAfterLineFeed && unit == 10) break;
    } else if (IsSeparator(unit)) {
      offset += UnitSize();
    } else {
      break;
    }
  }
  return offset;
}

int TextReader::Take(String& out, bool stopAtSeparator) {
  int32_t start = CursorOffset();
  int32_t end = start;
  while (HasUnit(end)) {
    uint32_t unit = UnitAt(end);
    if (IsLineEnd(unit) || (stopAtSeparator && IsSeparator(unit))) break;
    end += UnitSize();
  }
  Convert(start, end, out);
  SetCursorOffset(end);
  return end > start ? 1 : 0;
}

void TextReader::Convert(int32_t start, int32_t end, String& out) const {
  int32_t bytes = end - start;
  if (bytes <= 0) {
    out = u"";
    return;
  }
  const uint8_t* source = mBuffer.Data() + start;
  int32_t length = 0;
  char16_t* converted = nullptr;
  if (mEncoding == kTextEncodingUtf16) {
    // The data need not be aligned for char16_t: copy it out first.
    length = bytes / 2;
    converted = new char16_t[size_t(length) + 1];
    std::memcpy(converted, source, size_t(length) * 2);
    converted[length] = 0;
  } else if (mEncoding == kTextEncodingUtf8) {
    converted = Utf8ToUnicode(nullptr, 0, reinterpret_cast<const char*>(source), bytes, &length);
  } else {
    converted = AnsiToUnicode(nullptr, 0, reinterpret_cast<const char*>(source), bytes, &length);
  }
  if (converted) out.Assign(converted, length);
  else out = u"";
  delete[] converted;
}

}  // namespace Nivra
