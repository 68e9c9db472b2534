#pragma once
// MD5 made by OpenSSL, not by the engine's digest code: what the demo tests
// compare the site's and the launcher's digests and signs with.
#include <openssl/evp.h>

#include <cstdio>
#include <string>

namespace NivraTest {

// The usual MD5 text (as md5sum prints it).
inline std::string Md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  std::string text;
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    text += pair;
  }
  return text;
}

}  // namespace NivraTest
