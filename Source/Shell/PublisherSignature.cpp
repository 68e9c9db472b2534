#include "Shell/PublisherSignature.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/Log.h"
#include "Common/MemoryBuffer.h"
#include "Common/Utf8Text.h"
#include "Platform/File.h"
#include "Platform/SystemPath.h"
#include "Shell/Authenticode.h"
#include "Shell/CodeSigningTrust.h"
#include "Shell/ElfSignature.h"
#include "Shell/PeImage.h"
#include "Shell/ShellSettings.h"

namespace Nivra {

namespace {

// A Windows executable's Authenticode signature; the file is read whole, as
// its digest skips parts in the middle of the file.
FileSignature InspectPeFile(Text path, bool verify) {
  FileSignature result;
  MemoryBuffer bytes;
  File file;
  if (!file.OpenRead(path) || !file.ReadAll(bytes)) {
    result.error = kSignatureFileError;
    result.problem = "the file cannot be read";
    return result;
  }
  const uint8_t* data = bytes.Data();
  size_t size = size_t(bytes.Size());
  PeImageLayout layout;
  const uint8_t* der = nullptr;
  size_t derSize = 0;
  if (!ParsePeImage(data, size, layout) || !FindEmbeddedSignature(data, size, layout, &der, &derSize)) {
    result.error = kSignatureNoMatch;
    result.problem = "not signed";
    return result;
  }
  Pkcs7Pointer message = ParseEmbeddedSignature(data, size, layout);
  X509* certificate = nullptr;
  if (!message) result.error = kSignatureBadEncoding;
  else if (SignerCount(message.get()) < 1) result.error = kSignatureNoSigner;
  else if ((certificate = FindSignerCertificate(message.get(), 0)) == nullptr) result.error = kSignatureCertNotFound;
  if (result.error != 0) {
    result.problem = "the file does not hold a readable signature";
    return result;
  }
  result.signer = CertificateDisplayName(certificate);
  if (verify) {
    std::string trustFile = ToUtf8(GetShellSettings().signatureTrustFile);
    result.verifies = VerifyAuthenticode(data, size, layout, message.get(), trustFile);
    if (!result.verifies) result.problem = "the Authenticode signature does not verify";
  }
  return result;
}

// Which kind of file: ELF files are read in pieces by their own check.
int OpenElfFile(Text path, bool& unreadable) {
  std::string system;
  int fd = ToSystemPath(path, system) ? ::open(system.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
  struct stat info;
  unreadable = fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode);
  if (!unreadable && IsElfFile(fd)) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

}  // namespace

FileSignature InspectFileSignature(Text path, bool verify) {
  bool unreadable = false;
  int fd = OpenElfFile(path, unreadable);
  if (unreadable) {
    FileSignature result;
    result.error = kSignatureFileError;
    result.problem = "the file cannot be read";
    return result;
  }
  if (fd < 0) return InspectPeFile(path, verify);
  FileSignature result = CheckElfSignature(fd, verify, ToUtf8(GetShellSettings().signatureTrustFile));
  ::close(fd);
  return result;
}

bool verifyFileSignature(Text path) { return InspectFileSignature(path, true).verifies; }

String signerName(Text path) {
  FileSignature signature = InspectFileSignature(path, false);
  switch (signature.error) {
    case 0:
      break;
    case kSignatureNoSigner:
      PrintMessage(u"[NV] CryptMsgGetParam size fail %x", signature.error);
      break;
    case kSignatureCertNotFound:
      PrintMessage(u"[NV] CertFindCertificateInStore fail %x", signature.error);
      break;
    default:
      PrintMessage(u"[NV] CryptQueryObject fail %x", signature.error);
      break;
  }
  return signature.signer;
}

}  // namespace Nivra
