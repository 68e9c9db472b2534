#pragma once
// The frames outside senders write to the launcher's local socket
// (OutsideSenders.h). A frame is a 12-byte header and a payload; integers are
// little-endian:
//
//   offset  size  field
//   0       4     magic "NVHS"
//   4       2     version: 1
//   6       2     message: 1092 (close notice) or 1281 (hall message)
//   8       4     payload bytes: 0 for 1092; 12 to 4096 for 1281
//   12      ...   payload
//
// The payload of 1281, which must be used up exactly:
//
//   0       4     first (int32)
//   4       4     second (int32)
//   8       2     name bytes (at most 1024), then the name in UTF-8
//   ...     2     text bytes (at most 3000), then the text in UTF-8
//
// The launcher answers every frame with one byte (OutsideFrameStatus). After
// any answer but kFrameAccepted and kFrameBusy it closes the connection: the rest of the
// stream cannot be trusted to start on a frame.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Nivra {

constexpr size_t kOutsideHeaderBytes = 12;
constexpr uint32_t kOutsidePayloadLimit = 4096;
constexpr uint16_t kOutsideFrameVersion = 1;
constexpr uint32_t kOutsideNameLimit = 1024;
constexpr uint32_t kOutsideTextLimit = 3000;

enum OutsideFrameStatus : uint8_t {
  kFrameAccepted = 0,
  kFrameMalformed = 1,    // bad magic, unknown message, payload not as laid out, text not UTF-8
  kFrameBadVersion = 2,   // a version this launcher does not speak
  kFrameTooLarge = 3,     // payload above its limit
  kFrameBusy = 4,         // too many messages wait for the launcher; this one is dropped
};

struct OutsideHeader {
  uint16_t message = 0;
  uint32_t payloadBytes = 0;
};

// One message taken from a frame: 1092, or 1281 with its record (UTF-8).
struct OutsideMessage {
  uint32_t message = 0;
  int32_t first = 0;
  int32_t second = 0;
  std::string name;
  std::string text;
};

// Checks the 12 header bytes.
OutsideFrameStatus decodeOutsideHeader(const uint8_t* bytes, OutsideHeader* header);
// Reads the payload of a header that decodeOutsideHeader accepted.
OutsideFrameStatus decodeOutsidePayload(const OutsideHeader& header, const uint8_t* payload, OutsideMessage* message);

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates, at
// most U+10FFFF).
bool isWellFormedUtf8(const uint8_t* bytes, size_t length);

}  // namespace Nivra
