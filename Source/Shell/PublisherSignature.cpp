#include "Shell/PublisherSignature.h"

#include "Common/Log.h"
#include "Common/MemoryBuffer.h"
#include "Platform/File.h"
#include "Common/Utf8Text.h"
#include "Shell/Authenticode.h"
#include "Shell/PeImage.h"
#include "Shell/ShellSettings.h"

namespace Nivra {

namespace {

bool ReadWholeFile(Text path, MemoryBuffer& buffer) {
  File file;
  return file.OpenRead(path) && file.ReadAll(buffer);
}

// The file's bytes, layout and signed message; error says why there is none.
struct SignedFile {
  MemoryBuffer bytes;
  PeImageLayout layout;
  Pkcs7Pointer message;
  uint32_t error = 0;

  explicit SignedFile(Text path) {
    if (!ReadWholeFile(path, bytes)) {
      error = kSignatureFileError;
      return;
    }
    const uint8_t* data = bytes.Data();
    size_t size = size_t(bytes.Size());
    const uint8_t* der = nullptr;
    size_t derSize = 0;
    if (!ParsePeImage(data, size, layout) || !FindEmbeddedSignature(data, size, layout, &der, &derSize)) {
      error = kSignatureNoMatch;
      return;
    }
    message = ParseEmbeddedSignature(data, size, layout);
    if (!message) error = kSignatureBadEncoding;
  }
};

}  // namespace

bool verifyFileSignature(Text path) {
  SignedFile file(path);
  if (!file.message) return false;
  std::string trustFile = ToUtf8(GetShellSettings().signatureTrustFile);
  return VerifyAuthenticode(file.bytes.Data(), size_t(file.bytes.Size()), file.layout, file.message.get(), trustFile);
}

String signerName(Text path) {
  SignedFile file(path);
  if (!file.message) {
    PrintMessage(u"[NV] CryptQueryObject fail %x", file.error);
    return String();
  }
  if (SignerCount(file.message.get()) < 1) {
    PrintMessage(u"[NV] CryptMsgGetParam size fail %x", kSignatureNoSigner);
    return String();
  }
  X509* certificate = FindSignerCertificate(file.message.get(), 0);
  if (certificate == nullptr) {
    PrintMessage(u"[NV] CertFindCertificateInStore fail %x", kSignatureCertNotFound);
    return String();
  }
  return CertificateDisplayName(certificate);
}

}  // namespace Nivra
