// UTF-8 to UTF-16 and back with random inputs and buffer sizes, with caller
// buffers (exactly sized, so an overrun is caught) and without them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Common/StringEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;  // options and at least one byte of text
  int32_t outSize = data[0] | data[1] << 8;  // caller buffer size, 0 to 65535
  bool nulTerminated = data[2] & 1;
  data += 3;
  size -= 3;

  // UTF-8 input: either counted bytes or a NUL-terminated copy.
  std::vector<char> utf8(data, data + size);
  int32_t count = int32_t(size);
  if (nulTerminated) {
    utf8.push_back(0);
    count = -1;
  }
  int32_t length = 0, truncated = 0;
  char16_t* allocated = Nivra::Utf8ToUnicode(nullptr, 0, utf8.data(), count, &length, &truncated);
  if (truncated != 0 || allocated[length] != 0) __builtin_trap();

  std::vector<char16_t> wide(size_t(outSize) + (outSize == 0));
  Nivra::Utf8ToUnicode(wide.data(), outSize, utf8.data(), count, &length, &truncated);
  if (outSize > 0 && (length > outSize - 1 || wide[size_t(length)] != 0)) __builtin_trap();

  // The decoded text back to UTF-8, and the raw bytes read as UTF-16 units.
  char* back = Nivra::UnicodeToUtf8(nullptr, 0, allocated, -1, &length, &truncated);
  if (truncated != 0) __builtin_trap();
  delete[] back;
  std::vector<char> narrow(size_t(outSize) + (outSize == 0));
  Nivra::UnicodeToUtf8(narrow.data(), outSize, allocated, -1, &length, &truncated);
  if (outSize > 0 && length > outSize - 1) __builtin_trap();

  std::vector<char16_t> units(size / 2 + 1);  // never empty, so never a null text
  std::memcpy(units.data(), data, (size / 2) * 2);
  int32_t unitCount = int32_t(size / 2);
  Nivra::UnicodeToUtf8(narrow.data(), outSize, units.data(), unitCount, &length, &truncated);
  back = Nivra::UnicodeToUtf8(nullptr, 0, units.data(), unitCount, &length, &truncated);
  delete[] back;

  delete[] allocated;
  return 0;
}
