#include "Launcher/Hall/OutsideSenderFrame.h"

#include <cstring>

#include "Launcher/Flow/LauncherMessages.h"

namespace Nivra {

namespace {

uint16_t U16At(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }
uint32_t U32At(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24; }

// A length-prefixed UTF-8 text at *offset of payload; advances *offset.
bool TakeText(const uint8_t* payload, uint32_t size, uint32_t* offset, uint32_t limit, std::string* text) {
  if (size - *offset < 2) return false;
  uint32_t length = U16At(payload + *offset);
  *offset += 2;
  if (length > limit || size - *offset < length || !isWellFormedUtf8(payload + *offset, length)) return false;
  text->assign(reinterpret_cast<const char*>(payload + *offset), length);
  *offset += length;
  return true;
}

}  // namespace

bool isWellFormedUtf8(const uint8_t* bytes, size_t length) {
  size_t i = 0;
  while (i < length) {
    uint8_t lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t extra;
    uint32_t point, lowest;
    if ((lead & 0xE0) == 0xC0) extra = 1, point = lead & 0x1F, lowest = 0x80;
    else if ((lead & 0xF0) == 0xE0) extra = 2, point = lead & 0x0F, lowest = 0x800;
    else if ((lead & 0xF8) == 0xF0) extra = 3, point = lead & 0x07, lowest = 0x10000;
    else return false;
    if (length - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      point = point << 6 | (bytes[i + k] & 0x3F);
    }
    if (point < lowest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

OutsideFrameStatus decodeOutsideHeader(const uint8_t* bytes, OutsideHeader* header) {
  if (std::memcmp(bytes, "NVHS", 4) != 0) return kFrameMalformed;
  if (U16At(bytes + 4) != kOutsideFrameVersion) return kFrameBadVersion;
  header->message = U16At(bytes + 6);
  header->payloadBytes = U32At(bytes + 8);
  if (header->message != WM_CLOSE_NOTICE && header->message != WM_HALL_MESSAGE) return kFrameMalformed;
  if (header->payloadBytes > kOutsidePayloadLimit) return kFrameTooLarge;
  return kFrameAccepted;
}

OutsideFrameStatus decodeOutsidePayload(const OutsideHeader& header, const uint8_t* payload, OutsideMessage* message) {
  message->message = header.message;
  uint32_t size = header.payloadBytes;
  if (header.message == WM_CLOSE_NOTICE) return size == 0 ? kFrameAccepted : kFrameMalformed;
  if (size < 12) return kFrameMalformed;
  message->first = int32_t(U32At(payload));
  message->second = int32_t(U32At(payload + 4));
  uint32_t offset = 8;
  if (!TakeText(payload, size, &offset, kOutsideNameLimit, &message->name) ||
      !TakeText(payload, size, &offset, kOutsideTextLimit, &message->text) || offset != size)
    return kFrameMalformed;
  return kFrameAccepted;
}

}  // namespace Nivra
