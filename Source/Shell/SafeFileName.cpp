#include "Shell/SafeFileName.h"

#include "Common/Utf8Text.h"

namespace Nivra {

namespace {

constexpr size_t kMaxFileNameBytes = 255;

bool NeedsEscape(unsigned char byte, bool first) {
  if (byte < 0x20 || byte == 0x7F) return true;
  if (byte == '/' || byte == '\\' || byte == '%') return true;
  return first && byte == '.';
}

}  // namespace

std::string SafeFileName(Text name, bool foldCase) {
  std::string utf8 = ToUtf8(name);
  std::string out;
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(utf8[i]);
    if (foldCase && byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte + 32);
    if (NeedsEscape(byte, i == 0)) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += static_cast<char>(byte);
    }
  }
  if (out.size() > kMaxFileNameBytes) return std::string();
  return out;
}

}  // namespace Nivra
