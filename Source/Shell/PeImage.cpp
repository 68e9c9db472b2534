#include "Shell/PeImage.h"

#include <memory>

namespace Nivra {

namespace {

constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint32_t kCertificateDirectory = 4;
constexpr uint16_t kWinCertRevision2 = 0x0200;
constexpr uint16_t kWinCertTypePkcsSignedData = 0x0002;
constexpr size_t kWinCertHeader = 8;

uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

bool ParsePeImage(const uint8_t* data, size_t size, PeImageLayout& layout) {
  layout = PeImageLayout();
  if (data == nullptr || size < 64 || data[0] != 'M' || data[1] != 'Z') return false;
  size_t pe = Read32(data + 0x3C);
  if (pe > size || size - pe < 24 || Read32(data + pe) != 0x00004550) return false;  // "PE\0\0"
  size_t optionalSize = Read16(data + pe + 20);
  size_t optional = pe + 24;
  if (size - optional < optionalSize || optionalSize < 2) return false;
  uint16_t magic = Read16(data + optional);
  size_t countOffset, directories;
  if (magic == kPe32Magic) {
    countOffset = 92, directories = 96;
  } else if (magic == kPe32PlusMagic) {
    countOffset = 108, directories = 112;
  } else {
    return false;
  }
  if (optionalSize < directories) return false;
  uint32_t count = Read32(data + optional + countOffset);
  size_t entry = directories + kCertificateDirectory * 8;
  if (count <= kCertificateDirectory || optionalSize < entry + 8) return false;
  layout.checksumOffset = optional + 64;
  layout.certDirectoryOffset = optional + entry;
  layout.certTableOffset = Read32(data + layout.certDirectoryOffset);
  layout.certTableSize = Read32(data + layout.certDirectoryOffset + 4);
  if (layout.certTableOffset == 0 || layout.certTableSize == 0) layout.certTableOffset = layout.certTableSize = 0;
  return true;
}

bool FindEmbeddedSignature(const uint8_t* data, size_t size, const PeImageLayout& layout, const uint8_t** der,
                           size_t* derSize) {
  size_t offset = layout.certTableOffset, tableSize = layout.certTableSize;
  if (offset == 0 || offset < layout.certDirectoryOffset + 8 || offset > size || size - offset != tableSize)
    return false;
  if (tableSize < kWinCertHeader) return false;
  const uint8_t* entry = data + offset;
  size_t length = Read32(entry);
  if (length < kWinCertHeader || length > tableSize) return false;
  if (Read16(entry + 4) != kWinCertRevision2 || Read16(entry + 6) != kWinCertTypePkcsSignedData) return false;
  *der = entry + kWinCertHeader;
  *derSize = length - kWinCertHeader;
  return true;
}

bool ComputeAuthenticodeDigest(const uint8_t* data, size_t size, const PeImageLayout& layout, const EVP_MD* md,
                               std::vector<uint8_t>& digest) {
  size_t end = layout.certTableOffset ? layout.certTableOffset : size;
  if (md == nullptr || end > size || end < layout.certDirectoryOffset + 8) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned int length = 0;
  digest.assign(EVP_MAX_MD_SIZE, 0);
  bool ok = context && EVP_DigestInit_ex(context.get(), md, nullptr) == 1 &&
            EVP_DigestUpdate(context.get(), data, layout.checksumOffset) == 1 &&
            EVP_DigestUpdate(context.get(), data + layout.checksumOffset + 4,
                             layout.certDirectoryOffset - (layout.checksumOffset + 4)) == 1 &&
            EVP_DigestUpdate(context.get(), data + layout.certDirectoryOffset + 8,
                             end - (layout.certDirectoryOffset + 8)) == 1 &&
            EVP_DigestFinal_ex(context.get(), digest.data(), &length) == 1;
  digest.resize(ok ? length : 0);
  return ok;
}

}  // namespace Nivra
