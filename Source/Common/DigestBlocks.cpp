// The MD5 compression function (RFC 1321), unrolled. Reads the message words
// with memcpy, which compiles to plain loads on little-endian machines.
#include <cstring>

#include "Common/Digest.h"

namespace Nivra {

namespace {

inline uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t LoadWord(const uint8_t* p) {
  uint32_t word;
  std::memcpy(&word, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap32(word);
#endif
  return word;
}

// The four round functions in forms that need the fewest operations.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return y ^ (z & (x ^ y)); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

#define NIVRA_MD5_STEP(f, a, b, c, d, k, s, t) \
  a += f(b, c, d) + w[k] + t;                  \
  a = b + Rotate(a, s)

}  // namespace

void DigestBlocks(uint32_t state[4], const uint8_t* data, size_t blockCount) {
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (; blockCount > 0; --blockCount, data += 64) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = LoadWord(data + 4 * i);
    const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

    NIVRA_MD5_STEP(F, a, b, c, d, 0, 7, 0xd76aa478);
    NIVRA_MD5_STEP(F, d, a, b, c, 1, 12, 0xe8c7b756);
    NIVRA_MD5_STEP(F, c, d, a, b, 2, 17, 0x242070db);
    NIVRA_MD5_STEP(F, b, c, d, a, 3, 22, 0xc1bdceee);
    NIVRA_MD5_STEP(F, a, b, c, d, 4, 7, 0xf57c0faf);
    NIVRA_MD5_STEP(F, d, a, b, c, 5, 12, 0x4787c62a);
    NIVRA_MD5_STEP(F, c, d, a, b, 6, 17, 0xa8304613);
    NIVRA_MD5_STEP(F, b, c, d, a, 7, 22, 0xfd469501);
    NIVRA_MD5_STEP(F, a, b, c, d, 8, 7, 0x698098d8);
    NIVRA_MD5_STEP(F, d, a, b, c, 9, 12, 0x8b44f7af);
    NIVRA_MD5_STEP(F, c, d, a, b, 10, 17, 0xffff5bb1);
    NIVRA_MD5_STEP(F, b, c, d, a, 11, 22, 0x895cd7be);
    NIVRA_MD5_STEP(F, a, b, c, d, 12, 7, 0x6b901122);
    NIVRA_MD5_STEP(F, d, a, b, c, 13, 12, 0xfd987193);
    NIVRA_MD5_STEP(F, c, d, a, b, 14, 17, 0xa679438e);
    NIVRA_MD5_STEP(F, b, c, d, a, 15, 22, 0x49b40821);

    NIVRA_MD5_STEP(G, a, b, c, d, 1, 5, 0xf61e2562);
    NIVRA_MD5_STEP(G, d, a, b, c, 6, 9, 0xc040b340);
    NIVRA_MD5_STEP(G, c, d, a, b, 11, 14, 0x265e5a51);
    NIVRA_MD5_STEP(G, b, c, d, a, 0, 20, 0xe9b6c7aa);
    NIVRA_MD5_STEP(G, a, b, c, d, 5, 5, 0xd62f105d);
    NIVRA_MD5_STEP(G, d, a, b, c, 10, 9, 0x02441453);
    NIVRA_MD5_STEP(G, c, d, a, b, 15, 14, 0xd8a1e681);
    NIVRA_MD5_STEP(G, b, c, d, a, 4, 20, 0xe7d3fbc8);
    NIVRA_MD5_STEP(G, a, b, c, d, 9, 5, 0x21e1cde6);
    NIVRA_MD5_STEP(G, d, a, b, c, 14, 9, 0xc33707d6);
    NIVRA_MD5_STEP(G, c, d, a, b, 3, 14, 0xf4d50d87);
    NIVRA_MD5_STEP(G, b, c, d, a, 8, 20, 0x455a14ed);
    NIVRA_MD5_STEP(G, a, b, c, d, 13, 5, 0xa9e3e905);
    NIVRA_MD5_STEP(G, d, a, b, c, 2, 9, 0xfcefa3f8);
    NIVRA_MD5_STEP(G, c, d, a, b, 7, 14, 0x676f02d9);
    NIVRA_MD5_STEP(G, b, c, d, a, 12, 20, 0x8d2a4c8a);

    NIVRA_MD5_STEP(H, a, b, c, d, 5, 4, 0xfffa3942);
    NIVRA_MD5_STEP(H, d, a, b, c, 8, 11, 0x8771f681);
    NIVRA_MD5_STEP(H, c, d, a, b, 11, 16, 0x6d9d6122);
    NIVRA_MD5_STEP(H, b, c, d, a, 14, 23, 0xfde5380c);
    NIVRA_MD5_STEP(H, a, b, c, d, 1, 4, 0xa4beea44);
    NIVRA_MD5_STEP(H, d, a, b, c, 4, 11, 0x4bdecfa9);
    NIVRA_MD5_STEP(H, c, d, a, b, 7, 16, 0xf6bb4b60);
    NIVRA_MD5_STEP(H, b, c, d, a, 10, 23, 0xbebfbc70);
    NIVRA_MD5_STEP(H, a, b, c, d, 13, 4, 0x289b7ec6);
    NIVRA_MD5_STEP(H, d, a, b, c, 0, 11, 0xeaa127fa);
    NIVRA_MD5_STEP(H, c, d, a, b, 3, 16, 0xd4ef3085);
    NIVRA_MD5_STEP(H, b, c, d, a, 6, 23, 0x04881d05);
    NIVRA_MD5_STEP(H, a, b, c, d, 9, 4, 0xd9d4d039);
    NIVRA_MD5_STEP(H, d, a, b, c, 12, 11, 0xe6db99e5);
    NIVRA_MD5_STEP(H, c, d, a, b, 15, 16, 0x1fa27cf8);
    NIVRA_MD5_STEP(H, b, c, d, a, 2, 23, 0xc4ac5665);

    NIVRA_MD5_STEP(I, a, b, c, d, 0, 6, 0xf4292244);
    NIVRA_MD5_STEP(I, d, a, b, c, 7, 10, 0x432aff97);
    NIVRA_MD5_STEP(I, c, d, a, b, 14, 15, 0xab9423a7);
    NIVRA_MD5_STEP(I, b, c, d, a, 5, 21, 0xfc93a039);
    NIVRA_MD5_STEP(I, a, b, c, d, 12, 6, 0x655b59c3);
    NIVRA_MD5_STEP(I, d, a, b, c, 3, 10, 0x8f0ccc92);
    NIVRA_MD5_STEP(I, c, d, a, b, 10, 15, 0xffeff47d);
    NIVRA_MD5_STEP(I, b, c, d, a, 1, 21, 0x85845dd1);
    NIVRA_MD5_STEP(I, a, b, c, d, 8, 6, 0x6fa87e4f);
    NIVRA_MD5_STEP(I, d, a, b, c, 15, 10, 0xfe2ce6e0);
    NIVRA_MD5_STEP(I, c, d, a, b, 6, 15, 0xa3014314);
    NIVRA_MD5_STEP(I, b, c, d, a, 13, 21, 0x4e0811a1);
    NIVRA_MD5_STEP(I, a, b, c, d, 4, 6, 0xf7537e82);
    NIVRA_MD5_STEP(I, d, a, b, c, 11, 10, 0xbd3af235);
    NIVRA_MD5_STEP(I, c, d, a, b, 2, 15, 0x2ad7d2bb);
    NIVRA_MD5_STEP(I, b, c, d, a, 9, 21, 0xeb86d391);

    a += a0;
    b += b0;
    c += c0;
    d += d0;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

#undef NIVRA_MD5_STEP

}  // namespace Nivra
