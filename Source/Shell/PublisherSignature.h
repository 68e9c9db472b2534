#pragma once
// The publisher signature check of a program file (the game's loader module):
// whether its embedded Authenticode signature verifies, and who signed it.
// Files without an embedded signature, every ELF file among them, are not
// signed. The trust anchors are the system's trust store, or the certificates
// of the setting NIVRA_SIGNATURE_TRUST_FILE when it is set.
#include <cstdint>

#include "Common/String.h"

namespace Nivra {

// The error codes written into the "[NV]" log lines, the values the system's
// cryptography interface reports for the same failures.
constexpr uint32_t kSignatureFileError = 0x80092003;     // the file cannot be read
constexpr uint32_t kSignatureNoMatch = 0x80092009;       // no embedded signature
constexpr uint32_t kSignatureBadEncoding = 0x8009310B;   // the signature does not decode
constexpr uint32_t kSignatureNoSigner = 0x80091008;      // the message has no signer 0
constexpr uint32_t kSignatureCertNotFound = 0x80092004;  // the signer's certificate is missing

// True when the file's embedded signature verifies. Does not log.
bool verifyFileSignature(Text path);
// The simple display name of the certificate of the file's first signer;
// empty, after one "[NV]" trace line, when there is no readable signature.
String signerName(Text path);

}  // namespace Nivra
