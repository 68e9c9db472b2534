#include "Shell/ElfSignature.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/AtomicFileWriter.h"
#include "Platform/ResourceSection.h"
#include "Shell/CodeSigningTrust.h"

namespace Nivra {

namespace {

// A signature is a few kilobytes; anything far larger is not one.
constexpr uint32_t kMaxSignatureSize = 4u << 20;
// Pieces of the digest pass: large enough to keep system calls rare, small
// enough to stay in the processor's cache between the read and the digest.
constexpr size_t kPieceSize = 128 * 1024;
constexpr uint8_t kElfMagic[4] = {0x7F, 'E', 'L', 'F'};

struct CmsFree {
  void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};
struct CertificatesFree {
  void operator()(STACK_OF(X509)* certificates) const { sk_X509_pop_free(certificates, X509_free); }
};
struct X509Free {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free_all(bio); }
};
struct DigestFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using CmsPointer = std::unique_ptr<CMS_ContentInfo, CmsFree>;
using CertificatesPointer = std::unique_ptr<STACK_OF(X509), CertificatesFree>;
using X509Pointer = std::unique_ptr<X509, X509Free>;
using KeyPointer = std::unique_ptr<EVP_PKEY, KeyFree>;
using BioPointer = std::unique_ptr<BIO, BioFree>;
using DigestPointer = std::unique_ptr<EVP_MD_CTX, DigestFree>;

// Where the bytes of a piece go: false stops the copy.
using PieceSink = std::function<bool(const uint8_t* data, size_t size)>;

// Feeds size bytes of the file from offset to sink, one piece at a time.
bool StreamRange(int fd, uint64_t offset, uint64_t size, std::vector<uint8_t>& piece, const PieceSink& sink) {
  piece.resize(kPieceSize);
  while (size > 0) {
    size_t part = size_t(std::min<uint64_t>(size, kPieceSize));
    if (!ReadFileRange(fd, offset, piece.data(), part) || !sink(piece.data(), part)) return false;
    offset += part;
    size -= part;
  }
  return true;
}

uint64_t FileSize(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 ? uint64_t(info.st_size) : 0;
}

// The signed bytes of a file: its first fileBytes bytes, then tail.
struct SignedBytes {
  uint64_t fileBytes = 0;
  std::vector<uint8_t> tail;
};

// The signed bytes when the entries are laid out as the editor writes them
// and the signature is the last one; empty problem then.
std::string PlanSignedBytes(int fd, const ResourceSection& section, SignedBytes& plan) {
  const std::vector<ResourceEntry>& entries = section.entries;
  const ResourceEntry& signature = entries.back();
  if (!SameResourceName(signature.name, kElfSignatureEntryName))
    return "the signature is not the last resource entry (an entry was added after signing)";
  uint32_t dataSize = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i + 1 < entries.size() && SameResourceName(entries[i].name, kElfSignatureEntryName))
      return "the file carries two signature entries";
    if (entries[i].offset != dataSize) return "the resource entries do not follow one another";
    dataSize += entries[i].size;
  }
  std::vector<uint8_t> expected;
  AppendResourceIndex(entries, dataSize, expected);
  uint64_t indexStart = section.programSize + dataSize;
  if (FileSize(fd) != indexStart + expected.size()) return "the resource index was changed after signing";
  std::vector<uint8_t> actual(expected.size());
  if (!ReadFileRange(fd, indexStart, actual.data(), actual.size()) || actual != expected)
    return "the resource index was changed after signing";

  plan.fileBytes = section.programSize + signature.offset;
  plan.tail.clear();
  std::vector<ResourceEntry> kept(entries.begin(), entries.end() - 1);
  if (!kept.empty()) AppendResourceIndex(kept, signature.offset, plan.tail);
  return std::string();
}

const EVP_MD* AcceptedDigest(const X509_ALGOR* algorithm) {
  switch (algorithm ? OBJ_obj2nid(algorithm->algorithm) : NID_undef) {
    case NID_sha256:
      return EVP_sha256();
    case NID_sha384:
      return EVP_sha384();
    case NID_sha512:
      return EVP_sha512();
    default:
      return nullptr;
  }
}

// One signer of the message, with what its check needs.
struct Signer {
  CMS_SignerInfo* info = nullptr;
  X509* certificate = nullptr;  // owned by the certificate stack
  const EVP_MD* md = nullptr;
  const ASN1_OCTET_STRING* messageDigest = nullptr;
};

// The decoded signature entry of a file.
struct ElfSignatureMessage {
  CmsPointer cms;
  CertificatesPointer certificates;
  std::vector<Signer> signers;
};

uint32_t ReadMessage(int fd, const ResourceSection& section, const ResourceEntry& entry,
                     ElfSignatureMessage& message) {
  if (entry.size == 0 || entry.size > kMaxSignatureSize) return kSignatureBadEncoding;
  std::vector<uint8_t> der(entry.size);
  if (!ReadFileRange(fd, section.programSize + entry.offset, der.data(), der.size())) return kSignatureFileError;
  if (ResourceChecksum(0, der.data(), der.size()) != entry.checksum) return kSignatureBadEncoding;
  const unsigned char* cursor = der.data();
  message.cms.reset(d2i_CMS_ContentInfo(nullptr, &cursor, long(der.size())));
  if (!message.cms || cursor != der.data() + der.size() || OBJ_obj2nid(CMS_get0_type(message.cms.get())) != NID_pkcs7_signed)
    return kSignatureBadEncoding;
  STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(message.cms.get());
  int count = infos ? sk_CMS_SignerInfo_num(infos) : 0;
  if (count < 1) return kSignatureNoSigner;
  message.certificates.reset(CMS_get1_certs(message.cms.get()));
  for (int i = 0; i < count; ++i) {
    Signer signer;
    signer.info = sk_CMS_SignerInfo_value(infos, i);
    for (int c = 0; message.certificates && c < sk_X509_num(message.certificates.get()); ++c) {
      X509* certificate = sk_X509_value(message.certificates.get(), c);
      if (CMS_SignerInfo_cert_cmp(signer.info, certificate) == 0) {
        signer.certificate = certificate;
        break;
      }
    }
    message.signers.push_back(signer);
  }
  return message.signers[0].certificate ? 0 : kSignatureCertNotFound;
}

// Every check that needs no digest of the file; empty when all pass.
std::string CheckMessage(ElfSignatureMessage& message, const std::string& trustFile) {
  CMS_ContentInfo* cms = message.cms.get();
  if (CMS_is_detached(cms) != 1 || OBJ_obj2nid(CMS_get0_eContentType(cms)) != NID_pkcs7_data)
    return "the signature is not a detached signature of data";
  for (Signer& signer : message.signers) {
    if (signer.certificate == nullptr) return "a signer's certificate is missing from the signature";
    X509_ALGOR* digestAlgorithm = nullptr;
    CMS_SignerInfo_get0_algs(signer.info, nullptr, nullptr, &digestAlgorithm, nullptr);
    signer.md = AcceptedDigest(digestAlgorithm);
    if (signer.md == nullptr) return "the digest algorithm is not SHA-256, SHA-384 or SHA-512";
    if (CMS_signed_get_attr_count(signer.info) <= 0) return "the signature has no signed attributes";
    const ASN1_OBJECT* contentType = static_cast<const ASN1_OBJECT*>(
        CMS_signed_get0_data_by_OBJ(signer.info, OBJ_nid2obj(NID_pkcs9_contentType), -3, V_ASN1_OBJECT));
    signer.messageDigest = static_cast<const ASN1_OCTET_STRING*>(
        CMS_signed_get0_data_by_OBJ(signer.info, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
    if (contentType == nullptr || OBJ_obj2nid(contentType) != NID_pkcs7_data || signer.messageDigest == nullptr)
      return "the signed attributes lack the content type or the message digest";
    CMS_SignerInfo_set1_signer_cert(signer.info, signer.certificate);
    if (CMS_SignerInfo_verify(signer.info) != 1) return "the signature does not verify";
  }
  X509* first = message.signers[0].certificate;
  if (!AllowsCodeSigning(first)) return "the signer's certificate does not allow code signing";
  if (!ChainVerifies(first, message.certificates.get(), trustFile))
    return "the signer's certificate does not chain to a trusted root (or is not valid now)";
  return std::string();
}

// The digest pass: every signer's message digest against the signed bytes.
std::string CheckDigests(int fd, const SignedBytes& plan, const std::vector<Signer>& signers) {
  std::vector<DigestPointer> contexts;
  for (const Signer& signer : signers) {
    contexts.emplace_back(EVP_MD_CTX_new());
    if (!contexts.back() || EVP_DigestInit_ex(contexts.back().get(), signer.md, nullptr) != 1)
      return "the digest cannot be computed";
  }
  auto update = [&contexts](const uint8_t* data, size_t size) {
    for (DigestPointer& context : contexts)
      if (EVP_DigestUpdate(context.get(), data, size) != 1) return false;
    return true;
  };
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  std::vector<uint8_t> piece;
  if (!StreamRange(fd, 0, plan.fileBytes, piece, update) || !update(plan.tail.data(), plan.tail.size()))
    return "the file cannot be read";
  for (size_t i = 0; i < signers.size(); ++i) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(contexts[i].get(), digest, &length) != 1) return "the digest cannot be computed";
    const ASN1_OCTET_STRING* expected = signers[i].messageDigest;
    if (ASN1_STRING_length(expected) != int(length) || std::memcmp(ASN1_STRING_get0_data(expected), digest, length) != 0)
      return "the file was changed after signing";
  }
  return std::string();
}

// Loads every certificate of a PEM file into certificates; false when it holds none.
bool LoadCertificates(const std::string& file, STACK_OF(X509)* certificates) {
  BioPointer bio(BIO_new_file(file.c_str(), "r"));
  if (!bio) return false;
  int loaded = 0;
  while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    sk_X509_push(certificates, certificate);
    ++loaded;
  }
  ERR_clear_error();
  return loaded > 0;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string OpenSslProblem(const std::string& what) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return what;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return what + " (" + text + ")";
}

// The signing half: the message made over the signed bytes as they stream
// to the new file.
class Signing {
 public:
  std::string Prepare(const ElfSignOptions& options, std::string* warning) {
    CertificatesPointer certificates(sk_X509_new_null());
    if (!certificates || !LoadCertificates(options.certificateFile, certificates.get()))
      return "no certificate in " + Quoted(options.certificateFile);
    X509Pointer certificate(sk_X509_shift(certificates.get()));
    BioPointer keyBio(BIO_new_file(options.keyFile.c_str(), "r"));
    KeyPointer key(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key) return OpenSslProblem("no private key in " + Quoted(options.keyFile));
    if (X509_check_private_key(certificate.get(), key.get()) != 1)
      return OpenSslProblem("the key in " + Quoted(options.keyFile) + " does not belong to the certificate");
    if (!options.chainFile.empty() && !LoadCertificates(options.chainFile, certificates.get()))
      return "no certificate in " + Quoted(options.chainFile);
    if (warning && !AllowsCodeSigning(certificate.get()))
      *warning = "the certificate does not allow code signing: the signature will not verify";

    mCms.reset(CMS_sign(nullptr, nullptr, nullptr, nullptr, CMS_PARTIAL | CMS_DETACHED | CMS_BINARY));
    if (!mCms || CMS_add1_signer(mCms.get(), certificate.get(), key.get(), EVP_sha256(), CMS_BINARY | CMS_NOSMIMECAP) == nullptr)
      return OpenSslProblem("cannot make the signature");
    for (int i = 0; i < sk_X509_num(certificates.get()); ++i)
      if (CMS_add1_cert(mCms.get(), sk_X509_value(certificates.get(), i)) != 1)
        return OpenSslProblem("cannot add the chain to the signature");
    mContent.reset(CMS_dataInit(mCms.get(), nullptr));
    if (!mContent) return OpenSslProblem("cannot make the signature");
    return std::string();
  }

  bool Add(const uint8_t* data, size_t size) { return size == 0 || BIO_write(mContent.get(), data, int(size)) == int(size); }

  // The DER of the finished message; empty on failure.
  std::vector<uint8_t> Finish() {
    std::vector<uint8_t> der;
    if (BIO_flush(mContent.get()) != 1 || CMS_dataFinal(mCms.get(), mContent.get()) != 1) return der;
    unsigned char* bytes = nullptr;
    int length = i2d_CMS_ContentInfo(mCms.get(), &bytes);
    if (length > 0) der.assign(bytes, bytes + length);
    OPENSSL_free(bytes);
    return der;
  }

 private:
  CmsPointer mCms;
  BioPointer mContent;
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : mFd(fd) {}
  ~FileDescriptor() {
    if (mFd >= 0) ::close(mFd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return mFd; }

 private:
  int mFd;
};

}  // namespace

bool IsElfFile(int fd) {
  uint8_t magic[4];
  return ReadFileRange(fd, 0, magic, sizeof magic) && std::memcmp(magic, kElfMagic, sizeof magic) == 0;
}

FileSignature CheckElfSignature(int fd, bool verify, const std::string& trustFile) {
  FileSignature check;
  ResourceSection section = ReadResourceSection(fd);
  const ResourceEntry* entry = section.Find(kElfSignatureEntryName);
  if (section.state == ResourceSectionState::kUnreadable) {
    check.error = kSignatureFileError;
    check.problem = "the file cannot be read";
  } else if (section.state == ResourceSectionState::kDamaged) {
    check.error = kSignatureBadEncoding;
    check.problem = "damaged resource section: " + section.problem;
  } else if (entry == nullptr) {
    check.error = kSignatureNoMatch;
    check.problem = "not signed";
  }
  if (check.error != 0) return check;

  ElfSignatureMessage message;
  check.error = ReadMessage(fd, section, *entry, message);
  if (check.error == 0) check.signer = CertificateDisplayName(message.signers[0].certificate);
  else check.problem = "the signature entry does not hold a readable signature";
  if (check.error == 0 && verify) {
    SignedBytes plan;
    check.problem = PlanSignedBytes(fd, section, plan);
    if (check.problem.empty()) check.problem = CheckMessage(message, trustFile);
    if (check.problem.empty()) check.problem = CheckDigests(fd, plan, message.signers);
    check.verifies = check.problem.empty();
  }
  ERR_clear_error();
  return check;
}

std::string SignElfFile(const std::string& path, const ElfSignOptions& options, std::string* warning) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info;
  if (file.Get() < 0) return "cannot open " + Quoted(path) + ": " + std::strerror(errno);
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return Quoted(path) + " is not a regular file";
  if (!IsElfFile(file.Get())) return Quoted(path) + " is not an ELF file";
  ResourceSection section = ReadResourceSection(file.Get());
  if (section.state == ResourceSectionState::kDamaged)
    return "damaged resource section in " + Quoted(path) + ": " + section.problem;
  if (section.state == ResourceSectionState::kUnreadable) return "cannot read " + Quoted(path);

  Signing signing;
  std::string problem = signing.Prepare(options, warning);
  if (!problem.empty()) return problem;

  AtomicFileWriter writer;
  std::string writeFailed = "cannot write " + Quoted(path);
  if (!writer.Open(path, info.st_mode)) return writeFailed + ": " + std::strerror(errno);
  bool written = true;
  auto both = [&](const uint8_t* data, size_t size) {
    written = writer.Write(data, size);
    return written && signing.Add(data, size);
  };
  std::vector<uint8_t> piece;
  auto failed = [&] {
    return written ? OpenSslProblem("cannot make the signature") : writeFailed + ": " + std::strerror(errno);
  };
  if (!StreamRange(file.Get(), 0, section.programSize, piece, both)) return failed();

  // The other entries in index order, each checked against its checksum on the way.
  std::vector<ResourceEntry> entries;
  uint64_t dataSize = 0;
  for (const ResourceEntry& entry : section.entries) {
    if (SameResourceName(entry.name, kElfSignatureEntryName)) continue;
    if (dataSize + entry.size > kResourceMaxSectionLength) return "resources of " + Quoted(path) + " would reach 2 GiB";
    uint32_t crc = 0;
    auto copy = [&](const uint8_t* data, size_t size) {
      crc = ResourceChecksum(crc, data, size);
      return both(data, size);
    };
    if (!StreamRange(file.Get(), section.programSize + entry.offset, entry.size, piece, copy)) return failed();
    if (crc != entry.checksum) return "damaged resource section in " + Quoted(path) + ": " + ChecksumProblem(entry);
    entries.push_back(ResourceEntry{entry.name, uint32_t(dataSize), entry.size, entry.checksum});
    dataSize += entry.size;
  }
  std::vector<uint8_t> tail;
  if (!entries.empty()) AppendResourceIndex(entries, uint32_t(dataSize), tail);
  if (!signing.Add(tail.data(), tail.size())) return failed();
  std::vector<uint8_t> der = signing.Finish();
  if (der.empty()) return OpenSslProblem("cannot make the signature");

  entries.push_back(ResourceEntry{kElfSignatureEntryName, uint32_t(dataSize), uint32_t(der.size()),
                                  ResourceChecksum(0, der.data(), der.size())});
  tail.clear();
  AppendResourceIndex(entries, uint32_t(dataSize + der.size()), tail);
  if (dataSize + der.size() + tail.size() > kResourceMaxSectionLength)
    return "resources of " + Quoted(path) + " would reach 2 GiB";
  if (!writer.Write(der.data(), der.size()) || !writer.Write(tail.data(), tail.size()) || !writer.Commit())
    return writeFailed + ": " + std::strerror(errno);
  return std::string();
}

}  // namespace Nivra
