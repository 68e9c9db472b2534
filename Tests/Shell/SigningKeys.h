#pragma once
// The certificates of the signature tests. The publisher is the demo key
// (Demo/signing), trusted through its trust file; the others are made once
// per process with the openssl tool, each failing one rule that a valid
// signature of a publisher must meet.
#include <string>

#include "../Platform/TempFolder.h"

namespace ShellTest {

struct SigningKey {
  std::string certificate;
  std::string key;
  std::string chain;  // intermediates to carry, or empty
};

struct SigningKeys {
  SigningKey publisher;       // the demo key: valid, and its name is a publisher name
  SigningKey otherPublisher;  // valid chain and use, another name
  SigningKey noCodeSigning;   // the publisher's name, trusted root, e-mail protection only
  SigningKey wrongChain;      // the publisher's name, code signing, an untrusted root
  SigningKey expired;         // the publisher's name, valid in January 2020 only
  SigningKey intermediate;    // the publisher's name, under an intermediate it carries
};

// Makes the keys on first use (a failure is a test failure) and trusts the
// demo key: NIVRA_SIGNATURE_TRUST_FILE and NIVRA_PUBLISHER_NAME_1 are set
// for the rest of the process, before the shell settings are first read.
const SigningKeys& Keys();

// Signs an ELF file in place with the key; an empty text on success.
std::string SignWith(const std::string& file, const SigningKey& key);

// Flips one bit of the byte at offset (from the end when negative) of a file.
void FlipByte(const std::string& file, long offset);

}  // namespace ShellTest
