#pragma once
// The publisher signature check of a program file (the game's loader module,
// a downloaded program): whether its embedded signature verifies, and who
// signed it. Two kinds of file carry a signature: a Windows executable (PE)
// its Authenticode signature (Shell/Authenticode.h), and this platform's ELF
// programs and modules a signature entry in their resource section
// (Shell/ElfSignature.h). Any other file is not signed. The trust anchors are
// the system's trust store, or the certificates of the setting
// NIVRA_SIGNATURE_TRUST_FILE when it is set.
#include <cstdint>
#include <string>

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

// Both answers at once, without logging, for callers that report them in
// their own words (the operator tool, the program check).
struct FileSignature {
  uint32_t error = 0;     // 0, or the "[NV]" code of why signer 0 is not known
  String signer;          // signer 0's display name when error is 0
  bool verifies = false;  // only when asked to verify
  std::string problem;    // why it does not verify, in an operator's words
};
FileSignature InspectFileSignature(Text path, bool verify);

}  // namespace Nivra
