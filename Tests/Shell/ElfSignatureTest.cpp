// The signature of ELF programs and modules: made by the library and by the
// openssl tool, checked by the library and by the openssl tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../Common/TestText.h"
#include "Common/Log.h"
#include "Common/Utf8Text.h"
#include "DemoSigning.h"
#include "Platform/ResourceEditor.h"
#include "Shell/ElfSignature.h"
#include "Shell/ProgramCheck.h"
#include "Shell/PublisherSignature.h"
#include "ShellTestSupport.h"
#include "SigningKeys.h"

using namespace Nivra;
using ShellTest::Keys;
using ShellTest::SigningKey;

namespace {

class ElfSignatureTest : public ::testing::Test {
 protected:
  void SetUp() override { Keys(); }

  std::string Path(const std::string& name) const { return mFolder.Sys(name); }
  static String Engine(const std::string& path) { return FromUtf8(path); }

  // A copy of the test helper program (an ELF executable).
  std::string Program(const std::string& name) {
    std::filesystem::copy_file(ShellTest::HelperPath(), Path(name), std::filesystem::copy_options::overwrite_existing);
    return Path(name);
  }

  // A program with two resources, as a dressed launcher has.
  std::string ProgramWithResources(const std::string& name) {
    std::string program = Program(name);
    const std::string script = "print('resource-script-text')";
    EXPECT_TRUE(AddExecutableResource(program, "launcher.lua", script.data(), script.size()).Ok());
    EXPECT_TRUE(AddExecutableResource(program, "images/bg.png", "\x89PNG-ish", 8).Ok());
    return program;
  }

  void Sign(const std::string& file, const SigningKey& key) { ASSERT_EQ(ShellTest::SignWith(file, key), ""); }

  std::string Copy(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, Path(to), std::filesystem::copy_options::overwrite_existing);
    return Path(to);
  }

  int OpenSsl(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "openssl");
    return ShellTest::RunTool(arguments, Path("openssl.log"));
  }

  std::vector<std::string> EntryNames(const std::string& file) {
    std::vector<ResourceEntry> entries;
    EXPECT_TRUE(ListExecutableResources(file, entries).Ok());
    std::vector<std::string> names;
    for (const ResourceEntry& entry : entries) names.push_back(entry.name);
    return names;
  }

  // A signature made by the openssl tool over the file as it is, added as
  // the signature entry.
  void AddOutsideSignature(const std::string& file, const std::vector<std::string>& options) {
    std::vector<std::string> arguments{"cms", "-sign", "-binary", "-in", file, "-signer", NIVRA_DEMO_SIGNING_CERT,
                                       "-inkey", NIVRA_DEMO_SIGNING_KEY, "-outform", "DER", "-out", Path("outside.p7s")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    ASSERT_EQ(OpenSsl(arguments), 0) << NivraTest::ReadBytes(Path("openssl.log"));
    AddSignatureEntry(file, NivraTest::ReadBytes(Path("outside.p7s")));
  }
  static void AddSignatureEntry(const std::string& file, const std::string& bytes) {
    ASSERT_TRUE(AddExecutableResource(file, kElfSignatureEntryName, bytes.data(), bytes.size()).Ok());
  }

  NivraTest::TempFolder mFolder;
  ShellTest::LogRecorder mLog;
};

TEST_F(ElfSignatureTest, SignedProgramsVerifyAndTheSignedBytesAreTheFileWithoutTheSignatureEntry) {
  // Without other resources: the signed bytes are the program itself.
  std::string program = Program("plain");
  Sign(program, Keys().publisher);
  EXPECT_TRUE(verifyFileSignature(Engine(program)));
  EXPECT_TEXT(signerName(Engine(program)), NivraTest::U(FromUtf8(NIVRA_DEMO_PUBLISHER)));
  EXPECT_EQ(EntryNames(program), std::vector<std::string>{kElfSignatureEntryName});
  std::vector<uint8_t> signature;
  ASSERT_TRUE(ReadExecutableResource(program, kElfSignatureEntryName, signature).Ok());
  NivraTest::WriteBytes(Path("plain.p7s"), std::string(signature.begin(), signature.end()));
  std::string unsigned_ = Copy(program, "plain-unsigned");
  ASSERT_TRUE(RemoveExecutableResource(unsigned_, kElfSignatureEntryName).Ok());
  EXPECT_EQ(NivraTest::ReadBytes(unsigned_), NivraTest::ReadBytes(ShellTest::HelperPath()));
  // The openssl tool agrees about what was signed.
  EXPECT_EQ(OpenSsl({"cms", "-verify", "-binary", "-inform", "DER", "-in", Path("plain.p7s"), "-content", unsigned_,
                     "-CAfile", NIVRA_DEMO_TRUST_FILE, "-purpose", "any", "-out", Path("content.out")}),
            0)
      << NivraTest::ReadBytes(Path("openssl.log"));

  // With resources: they stay readable, and signing again replaces the signature.
  std::string dressed = ProgramWithResources("dressed");
  std::string before = NivraTest::ReadBytes(dressed);
  Sign(dressed, Keys().publisher);
  Sign(dressed, Keys().publisher);
  EXPECT_TRUE(verifyFileSignature(Engine(dressed)));
  EXPECT_EQ(EntryNames(dressed), (std::vector<std::string>{"launcher.lua", "images/bg.png", kElfSignatureEntryName}));
  std::vector<uint8_t> script;
  ASSERT_TRUE(ReadExecutableResource(dressed, "LAUNCHER.LUA", script).Ok());
  EXPECT_EQ(std::string(script.begin(), script.end()), "print('resource-script-text')");
  ASSERT_TRUE(RemoveExecutableResource(dressed, kElfSignatureEntryName).Ok());
  EXPECT_EQ(NivraTest::ReadBytes(dressed), before);

  // A signature made by the openssl tool over the file, added as the entry.
  std::string outside = ProgramWithResources("outside");
  AddOutsideSignature(outside, {"-md", "sha256"});
  EXPECT_TRUE(verifyFileSignature(Engine(outside)));

  // An intermediate certificate verifies when the signature carries it.
  std::string chained = Program("chained");
  Sign(chained, Keys().intermediate);
  EXPECT_TRUE(verifyFileSignature(Engine(chained)));
  SigningKey withoutChain = Keys().intermediate;
  withoutChain.chain.clear();
  Sign(chained, withoutChain);
  EXPECT_FALSE(verifyFileSignature(Engine(chained)));
  EXPECT_TRUE(mLog.Empty());
}

TEST_F(ElfSignatureTest, EveryChangeAfterSigningBreaksTheSignature) {
  std::string signedFile = ProgramWithResources("signed");
  Sign(signedFile, Keys().publisher);
  ASSERT_TRUE(verifyFileSignature(Engine(signedFile)));
  const std::string bytes = NivraTest::ReadBytes(signedFile);
  auto flipAt = [](size_t offset) { return [offset](const std::string& file) { ShellTest::FlipByte(file, long(offset)); }; };
  // The signature with one byte of its signature value changed, its checksum made right again.
  auto forgeSignature = [](const std::string& file) {
    std::vector<uint8_t> signature;
    ASSERT_TRUE(ReadExecutableResource(file, kElfSignatureEntryName, signature).Ok());
    signature[signature.size() - 4] ^= 0x01;
    ASSERT_TRUE(AddExecutableResource(file, kElfSignatureEntryName, signature.data(), signature.size()).Ok());
  };
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
  } cases[] = {
      {"a program byte", flipAt(0x200)},
      {"an ELF header byte", flipAt(0x20)},
      {"a byte of another entry", flipAt(bytes.find("resource-script-text"))},
      {"an entry's name in the index", flipAt(bytes.rfind("images/bg.png"))},
      {"a byte of the signature", flipAt(bytes.size() - 400)},
      {"the signature value", forgeSignature},
      {"the trailer's reserved field", [](const std::string& file) { ShellTest::FlipByte(file, -12); }},
      {"bytes appended", [](const std::string& file) { NivraTest::WriteBytes(file, NivraTest::ReadBytes(file) + "x"); }},
      {"an entry added", [](const std::string& file) {
         ASSERT_TRUE(AddExecutableResource(file, "extra.txt", "extra", 5).Ok());
       }},
      {"an entry replaced", [](const std::string& file) {
         ASSERT_TRUE(AddExecutableResource(file, "launcher.lua", "print('x')", 10).Ok());
       }},
      {"an entry removed", [](const std::string& file) {
         ASSERT_TRUE(RemoveExecutableResource(file, "images/bg.png").Ok());
       }},
  };
  for (const Case& test : cases) {
    std::string copy = Copy(signedFile, "changed");
    test.change(copy);
    EXPECT_FALSE(verifyFileSignature(Engine(copy))) << test.what;
    EXPECT_FALSE(CheckProgramFile(Engine(copy)).genuine) << test.what;
  }
}

TEST_F(ElfSignatureTest, TheSignersCertificateMustBeTrustedForCodeSigningAndValidNow) {
  struct Case {
    const char* what;
    SigningKey key;
    bool verifies;
    const char16_t* signer;
  } cases[] = {
      {"another publisher", Keys().otherPublisher, true, u"Someone Else Ltd."},
      {"no code-signing use", Keys().noCodeSigning, false, nullptr},
      {"an untrusted root", Keys().wrongChain, false, nullptr},
      {"an expired certificate", Keys().expired, false, nullptr},
  };
  const String publisher = FromUtf8(NIVRA_DEMO_PUBLISHER);
  for (const Case& test : cases) {
    std::string program = Program("program");
    Sign(program, test.key);
    EXPECT_EQ(verifyFileSignature(Engine(program)), test.verifies) << test.what;
    // The name is read whether the signature verifies or not.
    EXPECT_TEXT(signerName(Engine(program)), test.signer ? String(test.signer) : publisher);
    EXPECT_FALSE(CheckProgramFile(Engine(program)).genuine) << test.what;
  }
  std::string other = Program("other");
  Sign(other, Keys().otherPublisher);
  EXPECT_TEXT(CheckProgramFile(Engine(other)).reason, u"signed by Someone Else Ltd., not a publisher");

  // A digest algorithm this format does not accept.
  std::string sha1 = Program("sha1");
  AddOutsideSignature(sha1, {"-md", "sha1"});
  EXPECT_FALSE(verifyFileSignature(Engine(sha1)));

  std::string genuine = Program("genuine");
  Sign(genuine, Keys().publisher);
  EXPECT_TRUE(CheckProgramFile(Engine(genuine)).genuine);
}

TEST_F(ElfSignatureTest, FilesWithoutAReadableSignatureAreNotSignedAndLogWhy) {
  std::string withEntry = Program("no-signature");
  ASSERT_TRUE(AddExecutableResource(withEntry, "launcher.lua", "--", 2).Ok());
  std::string garbage = Program("garbage");
  AddSignatureEntry(garbage, "not a signature");
  std::string damaged = Program("damaged");
  AddSignatureEntry(damaged, "x");
  ShellTest::FlipByte(damaged, -32);  // the section's version
  // A message that names its signer but does not carry the certificate.
  std::string noCertificate = Program("no-certificate");
  AddOutsideSignature(noCertificate, {"-nocerts"});
  // A signed-data message with certificates and no signer at all.
  std::string noSigner = Program("no-signer");
  ASSERT_EQ(OpenSsl({"crl2pkcs7", "-nocrl", "-certfile", NIVRA_DEMO_SIGNING_CERT, "-outform", "DER", "-out",
                     Path("nosigner.p7s")}),
            0);
  AddSignatureEntry(noSigner, NivraTest::ReadBytes(Path("nosigner.p7s")));

  struct Case {
    std::string file;
    const char16_t* line;
  } cases[] = {
      {ShellTest::HelperPath(), u"[NV] CryptQueryObject fail 80092009"},
      {withEntry, u"[NV] CryptQueryObject fail 80092009"},
      {garbage, u"[NV] CryptQueryObject fail 8009310b"},
      {damaged, u"[NV] CryptQueryObject fail 8009310b"},
      {Path("missing"), u"[NV] CryptQueryObject fail 80092003"},
      {noCertificate, u"[NV] CertFindCertificateInStore fail 80092004"},
      {noSigner, u"[NV] CryptMsgGetParam size fail 80091008"},
  };
  for (const Case& test : cases) {
    mLog.Clear();
    EXPECT_FALSE(verifyFileSignature(Engine(test.file))) << test.file;
    EXPECT_TRUE(mLog.Empty());
    EXPECT_TRUE(signerName(Engine(test.file)).IsEmpty()) << test.file;
    EXPECT_TRUE(mLog.Has(test.line)) << test.file << ": " << NivraTest::Show(test.line);
  }
}

TEST_F(ElfSignatureTest, SigningRefusesWhatItCannotSignAndLeavesTheFileAsItWas) {
  std::string program = Program("program");
  const std::string before = NivraTest::ReadBytes(program);
  NivraTest::WriteBytes(Path("text"), "not a program\n");
  struct Case {
    const char* what;
    std::string file;
    ElfSignOptions options;
  } cases[] = {
      {"a file that is not ELF", Path("text"), {NIVRA_DEMO_SIGNING_CERT, NIVRA_DEMO_SIGNING_KEY, ""}},
      {"a missing file", Path("missing"), {NIVRA_DEMO_SIGNING_CERT, NIVRA_DEMO_SIGNING_KEY, ""}},
      {"a key of another certificate", program, {NIVRA_DEMO_SIGNING_CERT, NIVRA_DEMO_ROOT_KEY, ""}},
      {"no certificate", program, {Path("text"), NIVRA_DEMO_SIGNING_KEY, ""}},
      {"no key", program, {NIVRA_DEMO_SIGNING_CERT, Path("text"), ""}},
      {"an empty chain file", program, {NIVRA_DEMO_SIGNING_CERT, NIVRA_DEMO_SIGNING_KEY, Path("text")}},
  };
  for (const Case& test : cases) EXPECT_NE(SignElfFile(test.file, test.options, nullptr), "") << test.what;
  EXPECT_EQ(NivraTest::ReadBytes(program), before);
  EXPECT_EQ(std::filesystem::status(program).permissions(), std::filesystem::status(ShellTest::HelperPath()).permissions());
  // A damaged resource section is never signed over.
  std::string damaged = ProgramWithResources("damaged");
  ShellTest::FlipByte(damaged, long(NivraTest::ReadBytes(damaged).find("resource-script-text")));
  const std::string damagedBytes = NivraTest::ReadBytes(damaged);
  EXPECT_NE(SignElfFile(damaged, {NIVRA_DEMO_SIGNING_CERT, NIVRA_DEMO_SIGNING_KEY, ""}, nullptr), "");
  EXPECT_EQ(NivraTest::ReadBytes(damaged), damagedBytes);
  // Signing keeps the permission bits and leaves no temporary file.
  std::filesystem::permissions(program, std::filesystem::perms(0750));
  Sign(program, Keys().publisher);
  EXPECT_EQ(std::filesystem::status(program).permissions(), std::filesystem::perms(0750));
  for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

}  // namespace
