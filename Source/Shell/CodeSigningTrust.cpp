#include "Shell/CodeSigningTrust.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include <cstdint>

#include "Common/Utf8Text.h"

namespace Nivra {

namespace {
constexpr int32_t kMaxDisplayName = 1023;
}  // namespace

bool AllowsCodeSigning(X509* certificate) {
  uint32_t flags = X509_get_extension_flags(certificate);
  if ((flags & EXFLAG_XKUSAGE) && !(X509_get_extended_key_usage(certificate) & XKU_CODE_SIGN)) return false;
  if ((flags & EXFLAG_KUSAGE) && !(X509_get_key_usage(certificate) & KU_DIGITAL_SIGNATURE)) return false;
  return true;
}

bool ChainVerifies(X509* signer, STACK_OF(X509)* untrusted, const std::string& trustFile) {
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr) return false;
  bool loaded = trustFile.empty() ? X509_STORE_set_default_paths(store) == 1
                                  : X509_STORE_load_file(store, trustFile.c_str()) == 1;
  X509_STORE_CTX* context = loaded ? X509_STORE_CTX_new() : nullptr;
  bool ok = false;
  if (context != nullptr && X509_STORE_CTX_init(context, store, signer, untrusted) == 1) {
    X509_STORE_CTX_set_purpose(context, X509_PURPOSE_ANY);
    ok = X509_verify_cert(context) == 1;
  }
  X509_STORE_CTX_free(context);
  X509_STORE_free(store);
  return ok;
}

String CertificateDisplayName(X509* certificate) {
  X509_NAME* subject = certificate ? X509_get_subject_name(certificate) : nullptr;
  if (subject == nullptr) return String();
  for (int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress}) {
    int index = X509_NAME_get_index_by_NID(subject, nid, -1);
    if (index < 0) continue;
    unsigned char* utf8 = nullptr;
    int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
    if (length < 0) continue;
    String name = FromUtf8(std::string(reinterpret_cast<char*>(utf8), size_t(length)));
    OPENSSL_free(utf8);
    return name.Length() > kMaxDisplayName ? name.SubString(0, kMaxDisplayName) : name;
  }
  return String();
}

}  // namespace Nivra
