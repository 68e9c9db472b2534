#include "Launcher/Hall/HallPacket.h"

#include "Common/StringEncoding.h"

namespace Nivra {

namespace {

void PutU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

void PutU16(uint8_t* at, uint16_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

// Converts text to the ANSI code page at the place of its 16-bit length, cut
// at limit bytes; returns the byte length written after the length field.
uint16_t PutText(uint8_t* at, Text text, int32_t limit) {
  int32_t length = 0;
  if (text != nullptr && text[0] != 0) {
    // The converter keeps room for a NUL, which the next field overwrites.
    UnicodeToAnsi(reinterpret_cast<char*>(at + 2), limit + 1, text, -1, &length);
    if (length > limit) length = limit;
    if (length < 0) length = 0;
  }
  PutU16(at, uint16_t(length));
  return uint16_t(length);
}

}  // namespace

HallPacket buildHallPacket(int32_t first, int32_t second, Text name, Text text) {
  HallPacket packet;
  packet.buffer.assign(kHallPacketBuffer, 0);
  uint8_t* data = packet.buffer.data();
  PutU32(data, 3);
  PutU32(data + 8, uint32_t(second));
  PutU32(data + 12, uint32_t(first));
  uint16_t nameLength = PutText(data + 16, name, kHallNameBytes);
  uint8_t* textField = data + 18 + nameLength;
  uint16_t textLength = PutText(textField, text, kHallTextBytes);
  // The NUL the converter wrote after the text is not part of the packet.
  textField[2 + textLength] = 0;
  uint32_t body = uint32_t(nameLength) + textLength + 12;
  PutU32(data + 4, body);
  packet.sendSize = 2 * body + 8;
  return packet;
}

}  // namespace Nivra
