#include "Common/Digest.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <string>

#include "CompressionTestSupport.h"
#include "Platform/FileDigest.h"
#include "TestText.h"

namespace {

using namespace Nivra;
using NivraTest::Bytes;

// OpenSSL's MD5 as the reference, in the engine's word form.
Digest ReferenceMd5(const Bytes& data) {
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), sum, &length, EVP_md5(), nullptr);
  Digest digest;
  std::memcpy(&digest, sum, 16);
  return digest;
}

Digest BlocksFromStart(const uint8_t* block, size_t blocks) {
  Digest start = DigestInitialState();
  uint32_t state[4] = {start.w0, start.w1, start.w2, start.w3};
  DigestBlocks(state, block, blocks);
  Digest digest;
  std::memcpy(&digest, state, 16);
  return digest;
}

void PutBitCount(uint8_t* at, uint64_t bytes) {
  for (int i = 0; i < 8; ++i) at[i] = uint8_t((bytes * 8) >> (8 * i));
}

TEST(Digest, RfcTestSuite) {
  const struct {
    const char* text;
    const char16_t* md5;
  } kCases[] = {
      {"", u"d41d8cd98f00b204e9800998ecf8427e"},
      {"a", u"0cc175b9c0f1b6a831c399e269772661"},
      {"abc", u"900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", u"f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", u"c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", u"d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       u"57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& entry : kCases) {
    EXPECT_TEXT(FormatDigestBytes(DigestOnce(entry.text, std::strlen(entry.text))), entry.md5);
  }
  // The engine text is the state words, last word first.
  const Digest abc = DigestOnce("abc", 3);
  EXPECT_EQ(abc.w0, 0x98500190u);
  EXPECT_EQ(abc.w3, 0x727fe128u);
  EXPECT_TEXT(FormatDigest(abc), u"727fe1287d3f96d6b04fd23c98500190");
}

TEST(Digest, OnceIsMd5ForEveryLengthAndStartDiffersOnlyAtBlockEndsAnd56) {
  const Bytes data = NivraTest::RandomBytes(1000, 1);
  for (size_t length = 0; length <= 1000; ++length) {
    const Bytes part(data.begin(), data.begin() + length);
    const Digest once = DigestOnce(part.data(), length);
    ASSERT_EQ(once, ReferenceMd5(part)) << length;
    const bool differs = length > 0 && (length % 64 == 0 || length % 64 == 56);
    ASSERT_EQ(DigestStart(part.data(), length) != once, differs) << length;
  }
}

TEST(Digest, StartFinishingRules) {
  const Bytes data = NivraTest::RandomBytes(128, 2);
  // Whole blocks: the state after the last block, nothing appended.
  EXPECT_EQ(DigestStart(data.data(), 64), BlocksFromStart(data.data(), 1));
  EXPECT_EQ(DigestStart(data.data(), 128), BlocksFromStart(data.data(), 2));

  // 56 bytes: the bit count takes the place of the 0x80.
  uint8_t block[128] = {};
  std::memcpy(block, data.data(), 56);
  PutBitCount(block + 56, 56);
  EXPECT_EQ(DigestStart(data.data(), 56), BlocksFromStart(block, 1));

  // totalLength decides the bit count, for both finishing rules.
  std::memset(block, 0, sizeof block);
  std::memcpy(block, data.data(), 20);
  block[20] = 0x80;
  PutBitCount(block + 56, 1000);
  EXPECT_EQ(DigestStart(data.data(), 20, 1000), BlocksFromStart(block, 1));
  EXPECT_EQ(DigestOnce(data.data(), 20, 1000), BlocksFromStart(block, 1));
  EXPECT_NE(DigestOnce(data.data(), 20, 1000), DigestOnce(data.data(), 20));
}

TEST(Digest, ContinueCarriesTheStateAcrossWholeBlocks) {
  const Bytes data = NivraTest::RandomBytes(1000, 3);
  for (size_t split : {64, 128, 640}) {
    const Digest first = DigestStart(data.data(), split, 1000);
    EXPECT_EQ(DigestContinue(first, data.data() + split, 1000 - split, 1000), DigestStart(data.data(), 1000))
        << split;
    EXPECT_EQ(DigestFinish(first, data.data() + split, 1000 - split, 1000), DigestOnce(data.data(), 1000))
        << split;
  }
}

TEST(Digest, ParseIsTheInverseOfFormat) {
  const Digest digest = DigestOnce("abc", 3);
  EXPECT_EQ(ParseDigest(FormatDigest(digest).Buffer()), digest);
  const Digest shortText = ParseDigest(u"1f");
  EXPECT_EQ(shortText.w0, 0x1Fu);
  EXPECT_EQ(shortText.w1 | shortText.w2 | shortText.w3, 0u);
  const Digest twelve = ParseDigest(u"abc00000002");
  EXPECT_EQ(twelve.w0, 0x00000002u);
  EXPECT_EQ(twelve.w1, 0xabcu);
  EXPECT_TRUE(ParseDigest(nullptr).IsZero());
}

TEST(DigestFile, EqualsDigestStartOfTheContentWithTheFileSize) {
  NivraTest::ScratchFolder folder;
  for (size_t size : {0, 100, 128, 65536, 65536 + 56, 200000}) {
    SCOPED_TRACE(size);
    const Bytes content = NivraTest::RandomBytes(size, uint32_t(size));
    folder.Write("file.bin", content);
    const Digest digest = DigestFile(folder.Path("file.bin"));
    EXPECT_EQ(digest, DigestStart(content.data(), size));
    if (size == 100) {
      EXPECT_EQ(digest, DigestOnce(content.data(), size));
    }
    Digest md5;
    ASSERT_EQ(ComputeFileDigest(folder.Path("file.bin"), FileDigestKind::kPlainMd5, &md5), 1);
    EXPECT_EQ(md5, ReferenceMd5(content));
  }
  EXPECT_TRUE(DigestFile(folder.Path("missing.bin")).IsZero());
  Digest unused;
  EXPECT_EQ(ComputeFileDigest(folder.Path("missing.bin"), FileDigestKind::kPlainMd5, &unused), 0);
}

}  // namespace
