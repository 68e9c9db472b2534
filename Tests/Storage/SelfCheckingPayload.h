#pragma once
// Resource contents that prove themselves: "<name>:<generation>:" followed by
// bytes generated from both, so a reader can tell whether the bytes it got
// are exactly the ones some writer wrote for that name.
#include <cstdint>
#include <string>

namespace StorageTest {

inline std::string MakePayload(const std::string& name, uint32_t generation, size_t length) {
  std::string out = name + ":" + std::to_string(generation) + ":";
  uint32_t state = generation * 2654435761u ^ uint32_t(name.size() * 40503u) ^ uint32_t(length);
  for (char ch : name) state = state * 31 + uint8_t(ch);
  while (out.size() < length) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    out += char(state);
  }
  return out;
}

// True when bytes are a payload written for name.
inline bool IsPayloadOf(const std::string& bytes, const std::string& name) {
  const std::string prefix = name + ":";
  if (bytes.compare(0, prefix.size(), prefix) != 0) return false;
  size_t end = bytes.find(':', prefix.size());
  if (end == std::string::npos || end == prefix.size()) return false;
  uint32_t generation = uint32_t(std::stoul(bytes.substr(prefix.size(), end - prefix.size())));
  return bytes == MakePayload(name, generation, bytes.size());
}

}  // namespace StorageTest
