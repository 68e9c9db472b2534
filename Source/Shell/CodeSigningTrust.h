#pragma once
// The certificate rules every code signature of a program file meets, whatever
// carries it (a PE file's Authenticode signature, an ELF file's signature
// entry): the signer's certificate allows code signing and chains to a
// trusted root, valid now. The trusted roots are the system's trust store, or
// the certificates of a trust file. Revocation is not checked.
#include <openssl/x509.h>

#include <string>

#include "Common/String.h"

namespace Nivra {

// The certificate may sign code: an extended key usage, when present, names
// code signing, and a key usage, when present, allows digital signatures.
bool AllowsCodeSigning(X509* certificate);

// The certificate chains to a trusted root, through the untrusted
// certificates the signature carries (may be null), every certificate valid
// now. trustFile: a PEM file of trusted certificates (a system path), or
// empty for the system's trust store.
bool ChainVerifies(X509* signer, STACK_OF(X509)* untrusted, const std::string& trustFile);

// The certificate's simple display name: the subject's common name, else its
// organisational unit, organisation or e-mail address; at most 1023 characters.
String CertificateDisplayName(X509* certificate);

}  // namespace Nivra
