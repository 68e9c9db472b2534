// Random bytes into a TextReader: every read operation, chosen by the input,
// until the reader is at its end. The bytes are an exact heap copy, so any
// read past them is caught by the address sanitizer.
#include <cstddef>
#include <cstdint>

#include "Common/String.h"
#include "Common/TextReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte picks the options, the second the starting cursor.
  uint8_t options = data[0];
  int32_t start = data[1] % 8;
  data += 2;
  size -= 2;

  Nivra::TextReader reader;
  reader.Buffer().Assign(data, int32_t(size), 1);
  reader.Buffer().SetCursorOffset(start);
  reader.SetStopAtLineEnd(options & 1);
  if (options & 2) reader.SetSeparators(u"=\r");
  if (options & 4) reader.SetSeparators(u"");

  Nivra::String out;
  uint32_t choice = options;
  for (int step = 0; step < 4096 && !reader.AtEnd(); ++step) {
    choice = choice * 1103515245u + 12345u;
    switch ((choice >> 16) % 6) {
      case 0: reader.SkipSeparators(); break;
      case 1: reader.SkipBlanks(); break;
      case 2: reader.ReadToken(out); break;
      case 3: reader.ReadNextToken(out); break;
      case 4: reader.ReadLine(out); break;
      default: reader.ReadRest(out); break;
    }
    if (reader.Buffer().CursorOffset() > reader.Buffer().Size()) __builtin_trap();
  }
  return 0;
}
