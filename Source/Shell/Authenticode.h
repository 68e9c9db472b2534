#pragma once
// Authenticode verification with OpenSSL: the PKCS #7 SignedData embedded in
// a PE file carries an SpcIndirectDataContent with the file's digest; the
// signature over that content must verify, the digest must be the file's own
// Authenticode digest, and the signer's certificate must chain to a trusted
// root (the system's trust store, or a trust file) and allow code signing.
// Revocation is not checked; the certificate must be valid now.
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Shell/PeImage.h"

namespace Nivra {

struct Pkcs7Free {
  void operator()(PKCS7* p7) const { PKCS7_free(p7); }
};
using Pkcs7Pointer = std::unique_ptr<PKCS7, Pkcs7Free>;

// The SignedData of a file's first certificate table entry; null on any failure.
Pkcs7Pointer ParseEmbeddedSignature(const uint8_t* data, size_t size, const PeImageLayout& layout);

// The number of signers of the message.
int SignerCount(PKCS7* p7);
// The certificate of signer index among the message's certificates (matched by
// issuer and serial number); null when absent. The message owns it.
X509* FindSignerCertificate(PKCS7* p7, int index);

// The whole check of a signed file. trustFile: a PEM file of trusted
// certificates (a system path), or empty for the system's trust store.
bool VerifyAuthenticode(const uint8_t* data, size_t size, const PeImageLayout& layout, PKCS7* p7,
                        const std::string& trustFile);

}  // namespace Nivra
