#include "Common/Compression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "Common/DeflateBuffer.h"
#include "Common/MemoryBuffer.h"
#include "CompressionTestSupport.h"
#include "TestText.h"
#include "Platform/FileCompression.h"

namespace {

using namespace Nivra;
using NivraTest::Bytes;
using NivraTest::LogCapture;

struct Method {
  const char* name;
  int use7z;
  const char16_t* errorPrefix;
};
void PrintTo(const Method& method, std::ostream* out) { *out << method.name; }

const Method kZip{"Zip", 0, u"[NV] Decompress(Zip) Error Code : "};
const Method k7z{"7z", 1, u"[NV] Decompress(7z) Error Code : "};

Bytes Compressed(const Bytes& plain, const Method& method) {
  MemoryBuffer buffer;
  NivraTest::Fill(buffer, plain);
  EXPECT_EQ(CompressBuffer(buffer, method.use7z), 1);
  return NivraTest::BufferBytes(buffer);
}

uint32_t DeclaredSize(const Bytes& data) {
  uint32_t size;
  std::memcpy(&size, data.data() + 16, 4);
  return size;
}

void SetDeclaredSize(Bytes& data, uint32_t size) { std::memcpy(data.data() + 16, &size, 4); }

class CompressionRoundTrip : public ::testing::TestWithParam<Method> {};

TEST_P(CompressionRoundTrip, HeaderAndContentSurviveForEveryKindOfData) {
  const Method& method = GetParam();
  const Bytes samples[] = {Bytes(), Bytes{'a', 'b', 'c'}, NivraTest::TextBytes(300000, 1),
                           NivraTest::RandomBytes(200000, 2), Bytes(3 << 20, 0)};
  for (const Bytes& plain : samples) {
    SCOPED_TRACE(plain.size());
    Bytes packed = Compressed(plain, method);
    ASSERT_GE(packed.size(), 20u);
    EXPECT_EQ(IsCompressedData(packed.data(), int64_t(packed.size())), 1);
    EXPECT_EQ(std::memcmp(packed.data(), kCompressionMagic, 8), 0);
    EXPECT_EQ(DeclaredSize(packed), plain.size());
    if (method.use7z) {
      // lc 3, lp 0, pb 2 and a 16 MiB dictionary, then three zero bytes.
      const uint8_t field[8] = {0x5D, 0x00, 0x00, 0x00, 0x01, 0, 0, 0};
      EXPECT_EQ(std::memcmp(packed.data() + 8, field, 8), 0);
    } else {
      EXPECT_EQ(std::memcmp(packed.data() + 8, kCompressionMagic + 8, 8), 0);
      EXPECT_EQ(packed[20], 0x78);  // a zlib stream header
    }

    MemoryBuffer buffer;
    NivraTest::Fill(buffer, packed);
    ASSERT_EQ(DecompressBuffer(buffer), 1);
    EXPECT_TRUE(NivraTest::BufferBytes(buffer) == plain);
    EXPECT_TRUE(buffer.Owned());
  }
}

TEST_P(CompressionRoundTrip, CompressedBufferIsLeftAloneByCompress) {
  Bytes packed = Compressed(NivraTest::TextBytes(5000, 3), GetParam());
  MemoryBuffer buffer;
  NivraTest::Fill(buffer, packed);
  const uint8_t* before = buffer.Data();
  EXPECT_EQ(CompressBuffer(buffer, 1 - GetParam().use7z), 1);
  EXPECT_EQ(buffer.Data(), before);
  EXPECT_TRUE(NivraTest::BufferBytes(buffer) == packed);
}

INSTANTIATE_TEST_SUITE_P(Methods, CompressionRoundTrip, ::testing::Values(kZip, k7z),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompressionHeader, NeedsTwentyBytesAndTheSignature) {
  Bytes data(kCompressionMagic, kCompressionMagic + 16);
  data.resize(19, 0);
  EXPECT_EQ(IsCompressedData(data.data(), 19), 0);
  data.push_back(0);
  EXPECT_EQ(IsCompressedData(data.data(), 20), 1);
  data[3] ^= 1;
  EXPECT_EQ(IsCompressedData(data.data(), 20), 0);
  EXPECT_EQ(IsCompressedData(nullptr, 20), 0);
  EXPECT_NE(kCompressionMagic[15], 0);

  // Plain data (including 19 bytes that begin with the signature) passes through.
  MemoryBuffer buffer;
  NivraTest::Fill(buffer, Bytes(data.begin(), data.begin() + 19));
  EXPECT_EQ(DecompressBuffer(buffer), 1);
  EXPECT_EQ(buffer.Size(), 19);
}

TEST(CompressionHeader, EmptyZipIsHeaderPlusZlibStream) {
  Bytes packed = Compressed(Bytes(), kZip);
  EXPECT_EQ(DeclaredSize(packed), 0u);
  Bytes plain(16);
  uLongf length = plain.size();
  EXPECT_EQ(uncompress(plain.data(), &length, packed.data() + 20, uLong(packed.size() - 20)), Z_OK);
  EXPECT_EQ(length, 0u);
}

// Zip buffers are written and read whole by a faster coder than zlib's own;
// both sides must stay plain zlib: what zlib wrote before still reads, and
// what is written now reads with zlib.
TEST(CompressionZlibFormat, OldZlibOutputReadsAndNewOutputIsZlib) {
  const Bytes samples[] = {Bytes{'x'}, NivraTest::TextBytes(300000, 6), NivraTest::RandomBytes(70000, 7)};
  for (const Bytes& plain : samples) {
    SCOPED_TRACE(plain.size());
    for (int level : {Z_DEFAULT_COMPRESSION, 0, 1, 9}) {
      Bytes old(kCompressionMagic, kCompressionMagic + 16);
      old.resize(20 + compressBound(uLong(plain.size())));
      uint32_t size = uint32_t(plain.size());
      std::memcpy(old.data() + 16, &size, 4);
      uLongf length = old.size() - 20;
      ASSERT_EQ(compress2(old.data() + 20, &length, plain.data(), uLong(plain.size()), level), Z_OK);
      old.resize(20 + length);
      MemoryBuffer buffer;
      NivraTest::Fill(buffer, old);
      ASSERT_EQ(DecompressBuffer(buffer), 1) << level;
      EXPECT_TRUE(NivraTest::BufferBytes(buffer) == plain) << level;
    }
    Bytes packed = Compressed(plain, kZip);
    Bytes unpacked(plain.size());
    uLongf length = uLongf(unpacked.size());
    ASSERT_EQ(uncompress(unpacked.data(), &length, packed.data() + 20, uLong(packed.size() - 20)), Z_OK);
    EXPECT_EQ(length, plain.size());
    EXPECT_TRUE(unpacked == plain);
  }
}

// The buffer-level coder in both framings, against zlib's own encoder and
// decoder, and its answers for streams that do not fit the size asked for.
TEST(CompressionZlibFormat, WholeBufferCoderAgreesWithZlib) {
  const Bytes plain = NivraTest::TextBytes(200000, 8);
  for (DeflateFraming framing : {DeflateFraming::kZlib, DeflateFraming::kRaw}) {
    const int windowBits = framing == DeflateFraming::kZlib ? 15 : -15;
    SCOPED_TRACE(windowBits);
    // Encoded here, decoded by zlib.
    Bytes packed(DeflateEncodeBound(framing, plain.size()));
    size_t packedLength = DeflateEncode(framing, 6, plain.data(), plain.size(), packed.data(), packed.size());
    ASSERT_GT(packedLength, 0u);
    packed.resize(packedLength);
    z_stream inflater{};
    ASSERT_EQ(inflateInit2(&inflater, windowBits), Z_OK);
    Bytes unpacked(plain.size());
    inflater.next_in = packed.data();
    inflater.avail_in = uInt(packed.size());
    inflater.next_out = unpacked.data();
    inflater.avail_out = uInt(unpacked.size());
    EXPECT_EQ(inflate(&inflater, Z_FINISH), Z_STREAM_END);
    inflateEnd(&inflater);
    EXPECT_TRUE(unpacked == plain);

    // Encoded by zlib, decoded here; bytes after the stream are left alone.
    z_stream deflater{};
    ASSERT_EQ(deflateInit2(&deflater, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes zlibPacked(deflateBound(&deflater, uLong(plain.size())) + 5);
    deflater.next_in = const_cast<uint8_t*>(plain.data());
    deflater.avail_in = uInt(plain.size());
    deflater.next_out = zlibPacked.data();
    deflater.avail_out = uInt(zlibPacked.size());
    ASSERT_EQ(deflate(&deflater, Z_FINISH), Z_STREAM_END);
    const size_t streamLength = deflater.total_out;
    deflateEnd(&deflater);
    zlibPacked.resize(streamLength);
    zlibPacked.insert(zlibPacked.end(), {'t', 'a', 'i', 'l'});
    Bytes out(plain.size());
    size_t consumed = 0;
    EXPECT_EQ(DeflateDecode(framing, zlibPacked.data(), zlibPacked.size(), out.data(), out.size(), &consumed),
              DeflateResult::kOk);
    EXPECT_EQ(consumed, streamLength);
    EXPECT_TRUE(out == plain);

    // Sizes that do not fit, and damage.
    EXPECT_EQ(DeflateDecode(framing, packed.data(), packed.size(), out.data(), out.size() - 1),
              DeflateResult::kOutputFull);
    Bytes larger(plain.size() + 1);
    EXPECT_EQ(DeflateDecode(framing, packed.data(), packed.size(), larger.data(), larger.size()),
              DeflateResult::kShortOutput);
    EXPECT_EQ(DeflateDecode(framing, packed.data(), packed.size() / 2, out.data(), out.size()),
              DeflateResult::kBadData);
  }
}

// Damaged inputs: each must fail with its method's line and leave the buffer as
// it was, and DecompressStream must fail the same way.
struct Damage {
  const char* name;
  void (*apply)(Bytes& packed, const Bytes& otherMethod);
};

const Damage kDamages[] = {
    {"declares one byte more", [](Bytes& p, const Bytes&) { SetDeclaredSize(p, DeclaredSize(p) + 1); }},
    {"declares one byte less", [](Bytes& p, const Bytes&) { SetDeclaredSize(p, DeclaredSize(p) - 1); }},
    {"declares 2 GiB", [](Bytes& p, const Bytes&) { SetDeclaredSize(p, 0x7FFFFFF0); }},
    {"declares 4 GiB", [](Bytes& p, const Bytes&) { SetDeclaredSize(p, 0xFFFFFFFF); }},
    {"truncated payload", [](Bytes& p, const Bytes&) { p.resize(20 + (p.size() - 20) / 2); }},
    {"payload cut at its last byte", [](Bytes& p, const Bytes&) { p.pop_back(); }},
    {"payload of the other method",
     [](Bytes& p, const Bytes& other) { p.assign(p.begin(), p.begin() + 20), p.insert(p.end(), other.begin() + 20, other.end()); }},
    {"random bytes after the header",
     [](Bytes& p, const Bytes&) {
       Bytes noise = NivraTest::RandomBytes(p.size() - 20, 99);
       std::copy(noise.begin(), noise.end(), p.begin() + 20);
     }},
    {"flipped byte mid-payload", [](Bytes& p, const Bytes&) { p[20 + (p.size() - 20) / 2] ^= 0x55; }},
};

struct StreamEnds {
  explicit StreamEnds(const Bytes* data) : input(data) {}
  const Bytes* input;
  size_t position = 0;
  size_t readSize = 65536;
  Bytes output;
  bool failWrite = false;
  bool failRead = false;
};

int ReadInput(void* data, void* buffer, uint32_t* length) {
  auto* ends = static_cast<StreamEnds*>(data);
  if (ends->failRead) return 0;
  size_t count = std::min<size_t>({*length, ends->readSize, ends->input->size() - ends->position});
  if (count) std::memcpy(buffer, ends->input->data() + ends->position, count);
  ends->position += count;
  *length = uint32_t(count);
  return 1;
}

int WriteOutput(void* data, void* buffer, uint32_t* length) {
  auto* ends = static_cast<StreamEnds*>(data);
  if (ends->failWrite) return 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  ends->output.insert(ends->output.end(), bytes, bytes + *length);
  return 1;
}

int Stream(StreamEnds& ends) { return DecompressStream(ReadInput, &ends, WriteOutput, &ends); }

class CompressionDamage : public ::testing::TestWithParam<Method> {};

TEST_P(CompressionDamage, EveryDamageFailsWithItsLineAndKeepsTheBuffer) {
  const Method& method = GetParam();
  const Method& other = method.use7z ? kZip : k7z;
  const Bytes plain = NivraTest::TextBytes(150000, 4);
  const Bytes otherPacked = Compressed(plain, other);
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    Bytes packed = Compressed(plain, method);
    damage.apply(packed, otherPacked);

    LogCapture log;
    MemoryBuffer buffer;
    NivraTest::Fill(buffer, packed);
    EXPECT_EQ(DecompressBuffer(buffer), 0);
    EXPECT_TRUE(NivraTest::BufferBytes(buffer) == packed);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind(method.errorPrefix, 0), 0u) << NivraTest::Show(log.lines[0]);

    StreamEnds ends(&packed);
    ends.readSize = 7000;  // pieces that never line up with the 64 KiB steps
    EXPECT_EQ(Stream(ends), 0);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[1].rfind(method.errorPrefix, 0), 0u) << NivraTest::Show(log.lines[1]);
  }
}

TEST_P(CompressionDamage, ErrorCodesAreTheLibrarysOwn) {
  const Method& method = GetParam();
  Bytes truncated = Compressed(NivraTest::TextBytes(100000, 5), method);
  truncated.resize(truncated.size() - 40);
  LogCapture log;
  MemoryBuffer buffer;
  NivraTest::Fill(buffer, truncated);
  EXPECT_EQ(DecompressBuffer(buffer), 0);
  // Z_DATA_ERROR as zlib's uncompress() reports an input that ends early; the
  // LZMA SDK's SZ_ERROR_INPUT_EOF.
  const std::u16string expected = method.use7z ? u"[NV] Decompress(7z) Error Code : 6"
                                                : u"[NV] Decompress(Zip) Error Code : -3";
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], expected);
}

INSTANTIATE_TEST_SUITE_P(Methods, CompressionDamage, ::testing::Values(kZip, k7z),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompressionStream, DecodesAnyReadSizeAndCopiesPlainData) {
  const Bytes plain = NivraTest::TextBytes(700000, 6);
  for (const Method& method : {kZip, k7z}) {
    const Bytes packed = Compressed(plain, method);
    for (size_t readSize : {size_t(1), size_t(333), size_t(65536)}) {
      SCOPED_TRACE(std::string(method.name) + " " + std::to_string(readSize));
      StreamEnds ends(&packed);
      ends.readSize = readSize == 1 ? 19 : readSize;  // 19: the header itself arrives in two reads
      EXPECT_EQ(Stream(ends), 1);
      EXPECT_TRUE(ends.output == plain);
    }
  }
  for (size_t size : {size_t(0), size_t(5), size_t(19), size_t(100000)}) {
    const Bytes raw = NivraTest::RandomBytes(size, 7);
    StreamEnds ends(&raw);
    EXPECT_EQ(Stream(ends), 1);
    EXPECT_TRUE(ends.output == raw) << size;
  }
}

TEST(CompressionStream, FailingReaderOrWriterFails) {
  const Bytes packed = Compressed(NivraTest::TextBytes(100000, 8), kZip);
  StreamEnds failingWrite(&packed);
  failingWrite.failWrite = true;
  EXPECT_EQ(Stream(failingWrite), 0);
  StreamEnds failingRead(&packed);
  failingRead.failRead = true;
  EXPECT_EQ(Stream(failingRead), 0);
}

TEST(CompressionStream, MissingArgumentsAreReportedAndFail) {
  LogCapture log;
  const Bytes packed = Compressed(Bytes{1, 2, 3}, kZip);
  StreamEnds ends(&packed);
  EXPECT_EQ(DecompressStream(nullptr, &ends, WriteOutput, nullptr), 0);
  std::u16string all;
  for (const auto& line : log.lines) all += line + u"\n";
  EXPECT_NE(all.find(u"readfunc != _null"), std::u16string::npos);
  EXPECT_NE(all.find(u"writedata != _null"), std::u16string::npos);
  EXPECT_TRUE(ends.output.empty());
}

TEST(CompressionFile, DecompressFileReplacesOnlyCompressedFiles) {
  NivraTest::ScratchFolder folder;
  const Bytes plain = NivraTest::TextBytes(400000, 9);
  folder.Write("plain.dat", plain);
  folder.Write("zip.dat", Compressed(plain, kZip));
  folder.Write("lzma.dat", Compressed(plain, k7z));
  Bytes damaged = Compressed(plain, k7z);
  damaged.resize(damaged.size() - 100);
  folder.Write("damaged.dat", damaged);

  EXPECT_EQ(IsCompressedFile(folder.Path("plain.dat")), 0);
  EXPECT_EQ(IsCompressedFile(folder.Path("zip.dat")), 1);
  EXPECT_EQ(IsCompressedFile(folder.Path("missing.dat")), 0);

  EXPECT_EQ(DecompressFile(folder.Path("plain.dat")), 1);
  EXPECT_TRUE(folder.Read("plain.dat") == plain);
  for (const char* name : {"zip.dat", "lzma.dat"}) {
    EXPECT_EQ(DecompressFile(folder.Path(name)), 1) << name;
    EXPECT_TRUE(folder.Read(name) == plain) << name;
  }
  LogCapture log;
  EXPECT_EQ(DecompressFile(folder.Path("damaged.dat")), 0);
  EXPECT_TRUE(folder.Read("damaged.dat") == damaged);
  EXPECT_EQ(log.lines.size(), 1u);

  auto names = folder.Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"damaged.dat", "lzma.dat", "plain.dat", "zip.dat"}));
}

}  // namespace
