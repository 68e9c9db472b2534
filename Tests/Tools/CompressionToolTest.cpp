// nivra-tool pack, unpack, digest and md5, run as a separate process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "Common/Compression.h"
#include "CompressionTestSupport.h"

namespace {

using NivraTest::Bytes;

struct Result {
  int exitCode;
  std::string out;
  std::string err;
};

std::string Slurp(const std::string& path) {
  const Bytes bytes = [&] {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }();
  return std::string(bytes.begin(), bytes.end());
}

Result RunCommand(const NivraTest::ScratchFolder& folder, const std::string& commandLine) {
  const std::string out = folder.Native("stdout.txt"), err = folder.Native("stderr.txt");
  const std::string command = commandLine + " >" + out + " 2>" + err;
  const int status = std::system(command.c_str());
  Result result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out), Slurp(err)};
  std::remove(out.c_str());
  std::remove(err.c_str());
  return result;
}

Result RunTool(const NivraTest::ScratchFolder& folder, const std::string& arguments) {
  return RunCommand(folder, std::string(NIVRA_TOOL_PATH) + " " + arguments);
}

class CompressionTool : public ::testing::Test {
 protected:
  std::string P(const std::string& name) const { return folder.Native(name); }
  NivraTest::ScratchFolder folder;
};

TEST_F(CompressionTool, PackAndUnpackRoundTripWithBothMethods) {
  const Bytes plain = NivraTest::TextBytes(300000, 1);
  folder.Write("in.dat", plain);
  for (const std::string method : {"", "--7z "}) {
    SCOPED_TRACE(method);
    Result pack = RunTool(folder, "pack " + method + P("in.dat") + " " + P("packed.dat"));
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    const Bytes packed = folder.Read("packed.dat");
    ASSERT_TRUE(Nivra::IsCompressedData(packed.data(), int64_t(packed.size())));
    EXPECT_EQ(packed[15] == 0, !method.empty());

    // Packing again copies the compressed file unchanged.
    ASSERT_EQ(RunTool(folder, "pack " + P("packed.dat") + " " + P("again.dat")).exitCode, 0);
    EXPECT_TRUE(folder.Read("again.dat") == packed);

    Result unpack = RunTool(folder, "unpack " + P("packed.dat") + " " + P("out.dat"));
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
    EXPECT_TRUE(folder.Read("out.dat") == plain);
  }
  // A plain file unpacks to a copy of itself.
  ASSERT_EQ(RunTool(folder, "unpack " + P("in.dat") + " " + P("copy.dat")).exitCode, 0);
  EXPECT_TRUE(folder.Read("copy.dat") == plain);
}

TEST_F(CompressionTool, UnpackOfDamagedDataFailsAndLeavesNoOutput) {
  folder.Write("in.dat", NivraTest::TextBytes(300000, 2));
  for (const std::string method : {"", "--7z "}) {
    ASSERT_EQ(RunTool(folder, "pack " + method + P("in.dat") + " " + P("packed.dat")).exitCode, 0);
    Bytes damaged = folder.Read("packed.dat");
    damaged.resize(damaged.size() / 2);
    folder.Write("damaged.dat", damaged);
    Result result = RunTool(folder, "unpack " + P("damaged.dat") + " " + P("out.dat"));
    EXPECT_NE(result.exitCode, 0);
    const std::string expected = method.empty() ? "[NV] Decompress(Zip) Error Code : -3\n"
                                                : "[NV] Decompress(7z) Error Code : 6\n";
    EXPECT_EQ(result.err, expected);
    EXPECT_FALSE(folder.Exists("out.dat"));
  }
  EXPECT_EQ(folder.Names().size(), 3u);  // in, packed, damaged: no temporary file left
}

TEST_F(CompressionTool, DigestAndMd5) {
  folder.Write("abc.txt", Bytes{'a', 'b', 'c'});
  Result digest = RunTool(folder, "digest " + P("abc.txt"));
  EXPECT_EQ(digest.exitCode, 0);
  EXPECT_EQ(digest.out, "727fe1287d3f96d6b04fd23c98500190\n");
  Result md5 = RunTool(folder, "md5 " + P("abc.txt"));
  EXPECT_EQ(md5.exitCode, 0);
  EXPECT_EQ(md5.out, "900150983cd24fb0d6963f7d28e17f72\n");

  // 64 bytes: the engine digest appends nothing, md5 is md5sum's.
  folder.Write("block.bin", Bytes(64, 'x'));
  Result sum = RunTool(folder, "md5 " + P("block.bin"));
  Result reference = RunCommand(folder, "md5sum " + P("block.bin") + " | cut -c1-32");
  EXPECT_EQ(sum.out, reference.out);
  EXPECT_NE(RunTool(folder, "digest " + P("block.bin")).out, sum.out);
}

TEST_F(CompressionTool, ErrorsAreOneLineWithNonZeroExit) {
  const struct {
    std::string arguments;
    int exitCode;
  } kCases[] = {
      {"pack", 2},
      {"pack --7z onlyone", 2},
      {"unpack a b c", 2},
      {"digest", 2},
      {"md5 " + P("missing"), 1},
      {"digest " + P("missing"), 1},
      {"pack " + P("missing") + " " + P("out"), 1},
      {"unpack " + P("missing") + " " + P("out"), 1},
  };
  for (const auto& entry : kCases) {
    SCOPED_TRACE(entry.arguments);
    Result result = RunTool(folder, entry.arguments);
    EXPECT_EQ(result.exitCode, entry.exitCode);
    if (entry.exitCode == 1) {
      EXPECT_EQ(result.err.rfind("nivra-tool: ", 0), 0u) << result.err;
    }
  }
  EXPECT_FALSE(folder.Exists("out"));
}

}  // namespace
