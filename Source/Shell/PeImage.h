#pragma once
// The parts of a Windows executable (PE) file that its Authenticode signature
// covers: the certificate table that holds the signature, and the file's
// Authenticode digest (the whole file except the header checksum, the
// certificate table's directory entry and the table itself).
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Nivra {

struct PeImageLayout {
  size_t checksumOffset = 0;        // the optional header's CheckSum field (4 bytes)
  size_t certDirectoryOffset = 0;   // the certificate table's data directory entry (8 bytes)
  size_t certTableOffset = 0;       // file offset of the certificate table; 0 when none
  size_t certTableSize = 0;
};

// Reads the headers; false when the data is not a PE file.
bool ParsePeImage(const uint8_t* data, size_t size, PeImageLayout& layout);

// The PKCS #7 bytes of the first entry of the certificate table (revision 2.0,
// type PKCS_SIGNED_DATA). False when the file has no such entry, or when the
// table is not the last thing in the file (bytes after it would be unsigned).
bool FindEmbeddedSignature(const uint8_t* data, size_t size, const PeImageLayout& layout, const uint8_t** der,
                           size_t* derSize);

// The Authenticode digest of a signed file with the given algorithm.
bool ComputeAuthenticodeDigest(const uint8_t* data, size_t size, const PeImageLayout& layout, const EVP_MD* md,
                               std::vector<uint8_t>& digest);

}  // namespace Nivra
