#pragma once
// The code signature of this platform's programs and modules (ELF files).
//
// The signature is a CMS (PKCS #7) SignedData in DER, carried as the entry
// "nivra-signature.p7s" of the file's resource section (Platform/
// ResourceSection.h). It is detached: its encapsulated content type is
// id-data and holds no content; the content it signs is the file's signed
// bytes.
//
// Signed bytes: the file as it would be with the signature entry removed,
// that is, what `nivra-tool resources remove FILE nivra-signature.p7s`
// leaves:
//   - the program bytes (everything before the resource section), then
//   - when other entries remain: their bytes in index order, then the index
//     of those entries (offsets counted again from the section start) and a
//     trailer for them;
//   - when the signature was the only entry: nothing more.
//
// A signed file is laid out exactly as the resource editor writes it, with
// the signature as the last entry: every entry's bytes follow one another in
// index order from the section start, the signature entry is the last index
// record and its bytes the last data, and the index and trailer are byte for
// byte what the editor would write for those entries. So the signed bytes are
// the file up to the signature's data, followed by the index without its last
// record and the trailer for one entry less; every other byte of the file is
// either the signature itself or follows from the signed bytes. A file laid
// out any other way does not verify, so no byte can be added or changed after
// signing without breaking the signature.
//
// Verification: the message decodes as above; every signer has signed
// attributes (content type id-data, the message digest) whose signature
// verifies with its certificate from the message; the digest algorithm is
// SHA-256, SHA-384 or SHA-512 and the message digest is that of the signed
// bytes; signer 0's certificate allows code signing and chains to a trusted
// root, valid now (Shell/CodeSigningTrust.h). The file is read once, in
// pieces, after every cheaper check has passed.
#include <cstdint>
#include <string>

#include "Shell/PublisherSignature.h"

namespace Nivra {

constexpr char kElfSignatureEntryName[] = "nivra-signature.p7s";

// True when the file open on fd begins with the ELF magic.
bool IsElfFile(int fd);

// Reads the signature of the ELF file open on fd and, with verify, checks it
// against the trust file (a system path; empty: the system's trust store).
FileSignature CheckElfSignature(int fd, bool verify, const std::string& trustFile);

struct ElfSignOptions {
  std::string certificateFile;  // PEM: the signer's certificate
  std::string keyFile;          // PEM: its private key
  std::string chainFile;        // PEM: further certificates to carry (may be empty)
};

// Signs the ELF file at path (a system path) in place: the signature entry is
// added, or replaces the one there. The new file is written beside the old
// one, flushed, given the old one's permission bits and renamed over it; on
// any failure the file stays as it was. Empty on success, else one line for
// the operator. warning receives a line when the certificate does not allow
// code signing (the file is signed anyway; verification will refuse it).
std::string SignElfFile(const std::string& path, const ElfSignOptions& options, std::string* warning);

}  // namespace Nivra
