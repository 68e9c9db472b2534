// nivra-tool sign and verify, run as separate processes on a program made by
// someone else (the system's /bin/true), with the demo key and the test
// certificates of the shell tests.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../Shell/ShellTestSupport.h"
#include "../Shell/SigningKeys.h"
#include "DemoSigning.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ShellTest::Keys;
using ShellTest::SigningKey;

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class SignTool : public ::testing::Test {
 protected:
  void SetUp() override { Keys(); }

  std::string Path(const std::string& name) const { return mFolder.Sys(name); }

  Result Run(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{NIVRA_TOOL_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, Path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, Path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    Result result;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = NivraTest::ReadBytes(Path("stdout"));
    result.err = NivraTest::ReadBytes(Path("stderr"));
    return result;
  }

  // A copy of the system's /bin/true with one resource.
  std::string Program(const std::string& name) {
    fs::copy_file("/bin/true", Path(name), fs::copy_options::overwrite_existing);
    NivraTest::WriteBytes(Path("script.lua"), "print('carried-script')\n");
    EXPECT_EQ(Run({"resources", "add", Path(name), "launcher.lua", Path("script.lua")}).exitCode, 0);
    return Path(name);
  }

  Result Sign(const std::string& file, const SigningKey& key) {
    std::vector<std::string> arguments{"sign", file, "--cert", key.certificate, "--key", key.key};
    if (!key.chain.empty()) arguments.insert(arguments.end(), {"--chain", key.chain});
    return Run(arguments);
  }

  NivraTest::TempFolder mFolder;
};

TEST_F(SignTool, SignedProgramsVerifyRunAndKeepTheirResources) {
  std::string program = Program("program");
  fs::permissions(program, fs::perms(0751));
  Result signing = Sign(program, Keys().publisher);
  ASSERT_EQ(signing.exitCode, 0) << signing.err;
  EXPECT_EQ(signing.out + signing.err, "");
  Result verify = Run({"verify", program});
  EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
  EXPECT_EQ(verify.out, std::string("signer: ") + NIVRA_DEMO_PUBLISHER + "\nverdict: valid signature of a publisher\n");
  EXPECT_EQ(fs::status(program).permissions(), fs::perms(0751));

  Result list = Run({"resources", "list", program});
  EXPECT_NE(list.out.find("launcher.lua"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("nivra-signature.p7s"), std::string::npos) << list.out;
  ASSERT_EQ(Run({"resources", "extract", program, "launcher.lua", Path("extracted.lua")}).exitCode, 0);
  EXPECT_EQ(NivraTest::ReadBytes(Path("extracted.lua")), "print('carried-script')\n");
  EXPECT_EQ(ShellTest::RunTool({program}, Path("run.log")), 0);  // the program runs as before

  // Signing again, now through an intermediate certificate the signature carries.
  ASSERT_EQ(Sign(program, Keys().intermediate).exitCode, 0);
  EXPECT_EQ(Run({"verify", program}).exitCode, 0);
  Result again = Run({"resources", "list", program});
  EXPECT_EQ(std::count(again.out.begin(), again.out.end(), '\n'), 2) << again.out;
  EXPECT_NE(again.out.find("nivra-signature.p7s"), std::string::npos) << again.out;
}

TEST_F(SignTool, VerifyRefusesAndSaysWhy) {
  auto signedWith = [this](const SigningKey& key, std::function<void(const std::string&)> change) {
    return [this, key, change](const std::string& file) {
      ASSERT_EQ(Sign(file, key).exitCode, 0);
      if (change) change(file);
    };
  };
  auto flipAt = [](std::function<long(const std::string&)> where) {
    return [where](const std::string& file) { ShellTest::FlipByte(file, where(NivraTest::ReadBytes(file))); };
  };
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* verdict;
  } cases[] = {
      {"not signed", [](const std::string&) {}, "verdict: refused: not signed\n"},
      {"a program byte changed", signedWith(Keys().publisher, flipAt([](const std::string&) { return 0x300L; })),
       "verdict: refused: the file was changed after signing\n"},
      {"a byte of another entry changed",
       signedWith(Keys().publisher, flipAt([](const std::string& bytes) { return long(bytes.find("carried-script")); })),
       "verdict: refused: the file was changed after signing\n"},
      {"a byte of the signature changed", signedWith(Keys().publisher, flipAt([](const std::string& bytes) {
                                                       return long(bytes.size()) - 300;
                                                     })),
       nullptr},
      {"a wrong chain", signedWith(Keys().wrongChain, nullptr),
       "verdict: refused: the signer's certificate does not chain to a trusted root (or is not valid now)\n"},
      {"no code-signing use", signedWith(Keys().noCodeSigning, nullptr),
       "verdict: refused: the signer's certificate does not allow code signing\n"},
      {"another publisher", signedWith(Keys().otherPublisher, nullptr),
       "signer: Someone Else Ltd.\nverdict: refused: a valid signature, but \"Someone Else Ltd.\" is not a publisher "
       "name\n"},
  };
  for (const Case& test : cases) {
    std::string program = Program("program");
    test.make(program);
    Result verify = Run({"verify", program});
    EXPECT_EQ(verify.exitCode, 1) << test.what;
    EXPECT_NE(verify.out.find("verdict: refused: "), std::string::npos) << test.what << "\n" << verify.out;
    if (test.verdict) {
      EXPECT_NE(verify.out.find(test.verdict), std::string::npos) << test.what << "\n" << verify.out;
    }
  }

  // Only the trust file makes the demo key trusted: the system's store does not.
  std::string program = Program("program");
  ASSERT_EQ(Sign(program, Keys().publisher).exitCode, 0);
  {
    ShellTest::ScopedVariable systemStore("NIVRA_SIGNATURE_TRUST_FILE", nullptr);
    EXPECT_EQ(Run({"verify", program}).exitCode, 1);
  }
  {
    ShellTest::ScopedVariable otherNames("NIVRA_PUBLISHER_NAME_1", "Nivra Games Co., Ltd.");
    EXPECT_EQ(Run({"verify", program}).exitCode, 1);
  }
  Result missing = Run({"verify", Path("missing")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("nivra-tool: cannot read"), std::string::npos) << missing.err;
}

TEST_F(SignTool, BadCommandLinesAndFailedSigningsLeaveTheFileAsItWas) {
  std::string program = Program("program");
  const std::string before = NivraTest::ReadBytes(program);
  const std::string cert = NIVRA_DEMO_SIGNING_CERT, key = NIVRA_DEMO_SIGNING_KEY;
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  } cases[] = {
      {{"sign", program}, 2},
      {{"sign", program, "--cert", cert}, 2},
      {{"sign", program, "--cert", cert, "--key"}, 2},
      {{"sign", program, "--cert", cert, "--key", key, "--digest", "sha1"}, 2},
      {{"verify"}, 2},
      {{"verify", program, program}, 2},
      {{"sign", program, "--cert", cert, "--key", NIVRA_DEMO_ROOT_KEY}, 1},
      {{"sign", program, "--cert", Path("script.lua"), "--key", key}, 1},
      {{"sign", Path("script.lua"), "--cert", cert, "--key", key}, 1},
  };
  for (const Case& test : cases) {
    Result result = Run(test.arguments);
    EXPECT_EQ(result.exitCode, test.exitCode) << test.arguments.size() << " arguments\n" << result.err;
    EXPECT_FALSE(result.err.empty());
  }
  EXPECT_EQ(NivraTest::ReadBytes(program), before);

  // A certificate without code-signing use signs, with a warning.
  Result warned = Sign(program, Keys().noCodeSigning);
  EXPECT_EQ(warned.exitCode, 0);
  EXPECT_NE(warned.err.find("warning: the certificate does not allow code signing"), std::string::npos) << warned.err;
}

}  // namespace
