#include <bit>

#include "Common/StringEncoding.h"
#include "Common/TextHelpers.h"
#include "Platform/File.h"

namespace Nivra {

static_assert(std::endian::native == std::endian::little,
              "UTF-16 text is written as it lies in memory, which must be little-endian");

int TextFile::WriteText(Text text) {
  int32_t length = TextLength(text);
  if (length == 0) return 1;
  if (mEncoding == kTextEncodingUtf16) return Write(text, uint32_t(length) * 2);

  int32_t bytes = 0;
  char* narrow = mEncoding == kTextEncodingUtf8 ? UnicodeToUtf8(nullptr, 0, text, length, &bytes)
                                                 : UnicodeToAnsi(nullptr, 0, text, length, &bytes);
  if (narrow == nullptr) return 0;
  int result = Write(narrow, uint32_t(bytes));
  delete[] narrow;
  return result;
}

}  // namespace Nivra
