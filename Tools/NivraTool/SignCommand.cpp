// nivra-tool sign / verify: the code signature of a program or module file
// (see docs/signatures.md).
#include <cstdio>
#include <string>

#include "Common/Utf8Text.h"
#include "NivraTool/ToolCommand.h"
#include "Shell/ElfSignature.h"
#include "Shell/PublisherSignature.h"
#include "Shell/ShellSettings.h"

namespace NivraTool {

namespace {

int Sign(const Arguments& args) {
  if (args.empty()) return UsageError("sign");
  Nivra::ElfSignOptions options;
  for (size_t i = 1; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return UsageError("sign");
    const std::string& value = args[i + 1];
    if (args[i] == "--cert") options.certificateFile = value;
    else if (args[i] == "--key") options.keyFile = value;
    else if (args[i] == "--chain") options.chainFile = value;
    else return UsageError("sign");
  }
  if (options.certificateFile.empty() || options.keyFile.empty()) return UsageError("sign");
  std::string warning;
  std::string problem = Nivra::SignElfFile(args[0], options, &warning);
  if (!warning.empty()) std::fprintf(stderr, "nivra-tool: warning: %s\n", warning.c_str());
  return problem.empty() ? 0 : Fail(problem);
}

// Prints the signer and the verdict; 0 only for a valid signature of one of
// the publisher names.
int Verify(const Arguments& args) {
  if (args.size() != 1) return UsageError("verify");
  Nivra::String path = Nivra::FromUtf8(args[0]);
  Nivra::FileSignature signature = Nivra::InspectFileSignature(path.Buffer(), true);
  if (signature.error == Nivra::kSignatureFileError) return Fail("cannot read \"" + args[0] + "\"");
  std::string signer = Nivra::ToUtf8(signature.signer);
  std::printf("signer: %s\n", signature.error == 0 ? signer.c_str() : "(none)");
  if (!signature.verifies) {
    std::printf("verdict: refused: %s\n", signature.problem.c_str());
    return 1;
  }
  if (!Nivra::IsPublisherName(Nivra::GetShellSettings(), signature.signer.Buffer())) {
    std::printf("verdict: refused: a valid signature, but \"%s\" is not a publisher name\n", signer.c_str());
    return 1;
  }
  std::printf("verdict: valid signature of a publisher\n");
  return 0;
}

ToolCommandRegistrar signRegistrar({
    "sign",
    "  sign FILE --cert C --key K [--chain F]\n"
    "                                  sign a program or module (ELF) in place with the PEM certificate C\n"
    "                                  and key K, carrying the certificates of F too",
    Sign,
});

ToolCommandRegistrar verifyRegistrar({
    "verify",
    "  verify FILE                     print the signer and the verdict; exit 0 only for a valid signature\n"
    "                                  of a publisher (NIVRA_SIGNATURE_TRUST_FILE, NIVRA_PUBLISHER_NAME_1/2)",
    Verify,
});

}  // namespace

}  // namespace NivraTool
