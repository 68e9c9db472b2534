#pragma once
// TextReader: walks a text held in a MemoryBuffer token by token or line by
// line. The buffer's cursor is the reading position. The encoding (ANSI code
// page, UTF-16 little-endian or UTF-8) is detected at the first read; taken
// text is converted to UTF-16.
//
// Carriage returns, line feeds and separators are tested on 16-bit units for
// UTF-16 and on single bytes otherwise. In UTF-16 a last odd byte is not a
// character and is never read.
#include <cstdint>

#include "Common/MemoryBuffer.h"
#include "Common/String.h"
#include "Common/Types.h"

namespace Nivra {

constexpr int32_t kTextEncodingUnknown = -1;
constexpr int32_t kTextEncodingAnsi = 0;
constexpr int32_t kTextEncodingUtf16 = 1;
constexpr int32_t kTextEncodingUtf8 = 2;

// Comma, semicolon, vertical bar, tab and space.
constexpr char16_t kDefaultSeparators[] = u",;|\t ";

class TextReader {
 public:
  TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // The text's bytes; fill it (or Assign to it) before the first read.
  MemoryBuffer& Buffer() { return mBuffer; }
  const MemoryBuffer& Buffer() const { return mBuffer; }

  const String& FileName() const { return mFileName; }
  void SetFileName(Text name) { mFileName = name; }

  int32_t Encoding() const { return mEncoding; }
  int32_t BomSize() const { return mBomSize; }
  // Forgets the detected encoding, for a buffer that now holds another text.
  void ResetEncoding();

  int StopAtLineEnd() const { return mStopAtLineEnd; }
  void SetStopAtLineEnd(int stop) { mStopAtLineEnd = stop ? 1 : 0; }
  const String& Separators() const { return mSeparators; }
  void SetSeparators(Text separators) { mSeparators = separators; }

  // 1 when nothing but carriage returns, line feeds and separators remains.
  int AtEnd();
  // Advances over separators, stopping at a carriage return or line feed.
  void SkipSeparators();
  // Advances over carriage returns, line feeds and separators; with
  // StopAtLineEnd set, stops right after the first line feed passed.
  void SkipBlanks();
  // SkipSeparators, then the characters up to a line end, a separator or the
  // end. 0 with an empty out when nothing is taken; bytes that convert to no
  // character (broken UTF-8) still count as taken, so a read loop advances.
  int ReadToken(String& out);
  // SkipBlanks, then as ReadToken.
  int ReadNextToken(String& out);
  // SkipBlanks, then the characters up to a line end or the end (separators
  // belong to the line). 0 with an empty out when nothing is taken.
  int ReadLine(String& out);
  // Everything from the cursor to the end. 0 with an empty out when nothing remains.
  int ReadRest(String& out);

 private:
  // Detects the encoding when still unknown and moves a cursor inside the
  // byte order mark past it.
  void Prepare();
  void Detect();
  int32_t UnitSize() const { return mEncoding == kTextEncodingUtf16 ? 2 : 1; }
  int32_t CursorOffset() const;
  void SetCursorOffset(int32_t offset) { mBuffer.SetCursorOffset(offset); }
  // True when a whole unit starts at offset.
  bool HasUnit(int32_t offset) const { return offset + UnitSize() <= mBuffer.Size(); }
  uint32_t UnitAt(int32_t offset) const;
  bool IsSeparator(uint32_t unit) const;
  static bool IsLineEnd(uint32_t unit) { return unit == 13 || unit == 10; }
  // The offset after the separators (and line ends, when asked) at offset.
  int32_t SkipFrom(int32_t offset, bool lineEnds, bool stopAfterLineFeed) const;
  // Takes units from the cursor up to a line end (or a separator too).
  int Take(String& out, bool stopAtSeparator);
  void Convert(int32_t start, int32_t end, String& out) const;

  MemoryBuffer mBuffer;
  String mFileName;
  int32_t mEncoding = kTextEncodingUnknown;
  int32_t mBomSize = 0;
  int32_t mStopAtLineEnd = 0;
  String mSeparators;
};

}  // namespace Nivra
