#pragma once
// The hall packet that message 1281 becomes (byte layout in NivraHallLink.h).
// It is built in a buffer of 4 + 65540 bytes that starts out zero, and the
// size handed to the library's send is 2 x (len + n + 12) + 8: the zero bytes
// after the text up to that size go with it.
#include <cstdint>
#include <vector>

#include "Common/String.h"

namespace Nivra {

constexpr int32_t kHallNameBytes = 63;
constexpr int32_t kHallTextBytes = 2047;
constexpr size_t kHallPacketBuffer = 4 + 65540;

struct HallPacket {
  std::vector<uint8_t> buffer;  // kHallPacketBuffer bytes
  uint32_t sendSize = 0;        // what send is given
};

// Builds the packet of message 1281: name and text are converted to the ANSI
// code page and cut at 63 and 2047 bytes; null texts count as empty.
HallPacket buildHallPacket(int32_t first, int32_t second, Text name, Text text);

}  // namespace Nivra
