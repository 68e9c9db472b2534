#include "Shell/Authenticode.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/objects.h>

#include <climits>
#include <cstring>
#include <vector>

#include "Shell/CodeSigningTrust.h"

namespace Nivra {

namespace {

constexpr const char* kSpcIndirectDataOid = "1.3.6.1.4.1.311.2.1.4";
constexpr const char* kSpcPeImageDataOid = "1.3.6.1.4.1.311.2.1.15";

// One DER element: its tag and its contents, and the whole encoding.
struct DerElement {
  int tag = -1;
  bool constructed = false;
  const uint8_t* contents = nullptr;
  long contentLength = 0;
  const uint8_t* whole = nullptr;
  long wholeLength = 0;
};

// Reads the next element of [cursor, end); definite lengths only.
bool ReadElement(const uint8_t*& cursor, const uint8_t* end, DerElement& element) {
  if (cursor >= end) return false;
  const uint8_t* p = cursor;
  long length = 0;
  int tag = 0, xclass = 0;
  int result = ASN1_get_object(&p, &length, &tag, &xclass, end - cursor);
  if ((result & 0x80) || (result & 0x01) || xclass != V_ASN1_UNIVERSAL || length > end - p) return false;
  element.tag = tag;
  element.constructed = (result & V_ASN1_CONSTRUCTED) != 0;
  element.contents = p;
  element.contentLength = length;
  element.whole = cursor;
  element.wholeLength = (p - cursor) + length;
  cursor = p + length;
  return true;
}

bool ReadSequence(const uint8_t*& cursor, const uint8_t* end, DerElement& element) {
  return ReadElement(cursor, end, element) && element.tag == V_ASN1_SEQUENCE && element.constructed;
}

bool ObjectIs(const DerElement& element, const char* oid) {
  if (element.tag != V_ASN1_OBJECT) return false;
  const unsigned char* p = element.whole;
  ASN1_OBJECT* object = d2i_ASN1_OBJECT(nullptr, &p, element.wholeLength);
  if (object == nullptr) return false;
  char text[128];
  bool same = OBJ_obj2txt(text, sizeof text, object, 1) > 0 && std::strcmp(text, oid) == 0;
  ASN1_OBJECT_free(object);
  return same;
}

const EVP_MD* DigestOf(const DerElement& element) {
  if (element.tag != V_ASN1_OBJECT) return nullptr;
  const unsigned char* p = element.whole;
  ASN1_OBJECT* object = d2i_ASN1_OBJECT(nullptr, &p, element.wholeLength);
  if (object == nullptr) return nullptr;
  const EVP_MD* md = EVP_get_digestbyobj(object);
  ASN1_OBJECT_free(object);
  return md;
}

// SpcIndirectDataContent ::= SEQUENCE {
//   data SEQUENCE { type OBJECT IDENTIFIER (SPC_PE_IMAGE_DATA), value ANY OPTIONAL },
//   messageDigest SEQUENCE { SEQUENCE { algorithm OBJECT IDENTIFIER, parameters ANY OPTIONAL },
//                            digest OCTET STRING } }
struct IndirectData {
  const uint8_t* signedBytes = nullptr;  // what the signature covers: the outer sequence's contents
  long signedLength = 0;
  const EVP_MD* md = nullptr;
  const uint8_t* digest = nullptr;
  long digestLength = 0;
};

bool ParseIndirectData(PKCS7* p7, IndirectData& out) {
  PKCS7* contents = p7->d.sign->contents;
  if (contents == nullptr || contents->type == nullptr) return false;
  char type[64];
  if (OBJ_obj2txt(type, sizeof type, contents->type, 1) <= 0 || std::strcmp(type, kSpcIndirectDataOid) != 0)
    return false;
  ASN1_TYPE* other = contents->d.other;
  if (other == nullptr || other->type != V_ASN1_SEQUENCE || other->value.sequence == nullptr) return false;
  const uint8_t* cursor = other->value.sequence->data;
  const uint8_t* end = cursor + other->value.sequence->length;
  DerElement outer, data, dataType, digestInfo, algorithm, algorithmOid, digest;
  if (!ReadSequence(cursor, end, outer)) return false;
  out.signedBytes = outer.contents;
  out.signedLength = outer.contentLength;
  cursor = outer.contents;
  end = outer.contents + outer.contentLength;
  if (!ReadSequence(cursor, end, data) || !ReadSequence(cursor, end, digestInfo)) return false;
  const uint8_t* inner = data.contents;
  if (!ReadElement(inner, data.contents + data.contentLength, dataType) || !ObjectIs(dataType, kSpcPeImageDataOid))
    return false;
  inner = digestInfo.contents;
  const uint8_t* innerEnd = digestInfo.contents + digestInfo.contentLength;
  if (!ReadSequence(inner, innerEnd, algorithm) || !ReadElement(inner, innerEnd, digest) ||
      digest.tag != V_ASN1_OCTET_STRING)
    return false;
  const uint8_t* algorithmCursor = algorithm.contents;
  if (!ReadElement(algorithmCursor, algorithm.contents + algorithm.contentLength, algorithmOid)) return false;
  out.md = DigestOf(algorithmOid);
  out.digest = digest.contents;
  out.digestLength = digest.contentLength;
  return out.md != nullptr;
}

bool DigestMatches(const uint8_t* data, size_t size, const PeImageLayout& layout, const IndirectData& indirect) {
  std::vector<uint8_t> digest;
  return ComputeAuthenticodeDigest(data, size, layout, indirect.md, digest) &&
         digest.size() == size_t(indirect.digestLength) &&
         std::memcmp(digest.data(), indirect.digest, digest.size()) == 0;
}

// The signature of every signer over the content; no certificate checks here.
bool SignatureVerifies(PKCS7* p7, const IndirectData& indirect) {
  BIO* content = BIO_new_mem_buf(indirect.signedBytes, int(indirect.signedLength));
  if (content == nullptr) return false;
  int result = PKCS7_verify(p7, nullptr, nullptr, content, nullptr, PKCS7_NOVERIFY | PKCS7_BINARY);
  BIO_free(content);
  return result == 1;
}

}  // namespace

Pkcs7Pointer ParseEmbeddedSignature(const uint8_t* data, size_t size, const PeImageLayout& layout) {
  const uint8_t* der = nullptr;
  size_t derSize = 0;
  if (!FindEmbeddedSignature(data, size, layout, &der, &derSize) || derSize > size_t(LONG_MAX)) return nullptr;
  Pkcs7Pointer p7(d2i_PKCS7(nullptr, &der, long(derSize)));
  if (p7 && (!PKCS7_type_is_signed(p7.get()) || p7->d.sign == nullptr)) p7.reset();
  ERR_clear_error();
  return p7;
}

int SignerCount(PKCS7* p7) {
  STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7);
  return signers ? sk_PKCS7_SIGNER_INFO_num(signers) : 0;
}

X509* FindSignerCertificate(PKCS7* p7, int index) {
  STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7);
  if (signers == nullptr || index >= sk_PKCS7_SIGNER_INFO_num(signers)) return nullptr;
  PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(signers, index);
  if (signer == nullptr || signer->issuer_and_serial == nullptr || p7->d.sign->cert == nullptr) return nullptr;
  return X509_find_by_issuer_and_serial(p7->d.sign->cert, signer->issuer_and_serial->issuer,
                                        signer->issuer_and_serial->serial);
}

bool VerifyAuthenticode(const uint8_t* data, size_t size, const PeImageLayout& layout, PKCS7* p7,
                        const std::string& trustFile) {
  IndirectData indirect;
  X509* signer = FindSignerCertificate(p7, 0);
  bool ok = signer != nullptr && ParseIndirectData(p7, indirect) && DigestMatches(data, size, layout, indirect) &&
            SignatureVerifies(p7, indirect) && AllowsCodeSigning(signer) &&
            ChainVerifies(signer, p7->d.sign->cert, trustFile);
  ERR_clear_error();
  return ok;
}

}  // namespace Nivra
