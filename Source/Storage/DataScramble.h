#pragma once
// Data scrambling of hash archive resources under a password.
//
// Sixteen key bytes come from the password: byte i is
// T[ch & 0x7F] ^ (ch & 0xFF), ch being character i modulo the length. The
// scramble key is the MD5 digest of those bytes as four words w0..w3. Data is
// split into 8-byte units counted from the start of the resource data; in
// unit k the first 4 bytes are XOR-ed with w(k mod 4) (least significant byte
// first) and the last 4 are left alone. The operation is its own inverse and
// works on any sub-range given its offset from the data start.
#include <cstdint>

#include "Common/Types.h"

namespace Nivra {

struct ScrambleKey {
  uint32_t words[4] = {0, 0, 0, 0};
  int active = 0;  // 0 for the empty password: nothing is scrambled
};

// The fixed table T of the key derivation (see DataScramble.cpp).
extern const uint8_t kScrambleTable[128];

ScrambleKey MakeScrambleKey(Text password);

// Scrambles (or unscrambles) bytes that lie at offset inside the resource data.
void ScrambleData(const ScrambleKey& key, uint8_t* data, uint32_t bytes, uint32_t offset);

}  // namespace Nivra
