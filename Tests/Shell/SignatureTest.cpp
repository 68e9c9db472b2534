#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../Common/TestText.h"
#include "Common/Log.h"
#include "Common/Utf8Text.h"
#include "Shell/PeImage.h"
#include "Shell/PublisherSignature.h"
#include "ShellTestSupport.h"

using namespace Nivra;

namespace {

void Put16(std::string& bytes, size_t offset, uint16_t value) {
  bytes[offset] = char(value & 0xFF);
  bytes[offset + 1] = char(value >> 8);
}

void Put32(std::string& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// A minimal 32-bit Windows executable: headers and one code section.
std::string MakePeFile() {
  std::string bytes(0x400, '\0');
  bytes[0] = 'M', bytes[1] = 'Z';
  Put32(bytes, 0x3C, 0x40);
  std::memcpy(&bytes[0x40], "PE\0\0", 4);
  const size_t coff = 0x44, optional = 0x58;
  Put16(bytes, coff, 0x14C);         // i386
  Put16(bytes, coff + 2, 1);         // one section
  Put16(bytes, coff + 16, 0xE0);     // optional header size
  Put16(bytes, coff + 18, 0x0102);   // executable, 32-bit
  Put16(bytes, optional, 0x10B);     // PE32
  Put32(bytes, optional + 4, 0x200);
  Put32(bytes, optional + 16, 0x1000);
  Put32(bytes, optional + 20, 0x1000);
  Put32(bytes, optional + 28, 0x400000);
  Put32(bytes, optional + 32, 0x1000);
  Put32(bytes, optional + 36, 0x200);
  Put16(bytes, optional + 40, 4);
  Put16(bytes, optional + 48, 4);
  Put32(bytes, optional + 56, 0x2000);
  Put32(bytes, optional + 60, 0x200);
  Put16(bytes, optional + 68, 2);    // GUI
  Put32(bytes, optional + 72, 0x100000);
  Put32(bytes, optional + 76, 0x1000);
  Put32(bytes, optional + 80, 0x100000);
  Put32(bytes, optional + 84, 0x1000);
  Put32(bytes, optional + 92, 16);
  const size_t section = optional + 0xE0;
  std::memcpy(&bytes[section], ".text", 5);
  Put32(bytes, section + 8, 0x200);
  Put32(bytes, section + 12, 0x1000);
  Put32(bytes, section + 16, 0x200);
  Put32(bytes, section + 20, 0x200);
  Put32(bytes, section + 36, 0x60000020);
  for (size_t i = 0x200; i < 0x400; ++i) bytes[i] = char(0xC3 ^ (i & 0x7F));
  return bytes;
}

// The certificate authorities and signed files, made once for the suite with
// the openssl command-line tool and osslsigncode.
class SignatureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sFolder = new NivraTest::TempFolder();
    sTrust = new ShellTest::ScopedVariable("NIVRA_SIGNATURE_TRUST_FILE", Path("trusted-ca.pem").c_str());
    NivraTest::WriteBytes(Path("code.cnf"), "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=codeSigning\n");
    NivraTest::WriteBytes(Path("mail.cnf"), "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=emailProtection\n");
    MakeAuthority("trusted-ca", "/CN=Nivra Test Root");
    MakeAuthority("other-ca", "/CN=Somebody Else Root");
    MakeSigner("publisher", "trusted-ca", "/O=Nivra Games/CN=Nivra Games Co., Ltd.", "code.cnf");
    MakeSigner("stranger", "other-ca", "/CN=Stranger Software", "code.cnf");
    MakeSigner("mailer", "trusted-ca", "/O=Mail Only Ltd.", "mail.cnf");
    NivraTest::WriteBytes(Path("unsigned.exe"), MakePeFile());
    Sign("publisher", "sha256", "unsigned.exe", "signed.exe");
    Sign("publisher", "sha1", "unsigned.exe", "signed-sha1.exe");
    Sign("stranger", "sha256", "unsigned.exe", "untrusted.exe");
    Sign("mailer", "sha256", "unsigned.exe", "wrong-usage.exe");
    Run({"osslsigncode", "sign", "-nest", "-certs", Path("stranger.pem"), "-key", Path("stranger.key"), "-h",
         "sha256", "-in", Path("signed.exe"), "-out", Path("two-signatures.exe")});
  }

  static void TearDownTestSuite() {
    delete sTrust;
    delete sFolder;
  }

  ShellTest::LogRecorder mLog;

  static std::string Path(const std::string& name) { return sFolder->Sys(name); }
  static String File(const std::string& name) { return FromUtf8(Path(name)); }

  static void Run(const std::vector<std::string>& arguments) {
    ASSERT_EQ(ShellTest::RunTool(arguments, Path("tools.log")), 0)
        << arguments[0] << " " << arguments[1] << "\n" << NivraTest::ReadBytes(Path("tools.log"));
  }
  static void MakeAuthority(const std::string& name, const std::string& subject) {
    Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", Path(name + ".key"), "-out",
         Path(name + ".pem"), "-days", "30", "-subj", subject, "-addext", "basicConstraints=critical,CA:true",
         "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
  }
  static void MakeSigner(const std::string& name, const std::string& authority, const std::string& subject,
                         const std::string& extensions) {
    Run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", Path(name + ".key"), "-out",
         Path(name + ".csr"), "-subj", subject});
    Run({"openssl", "x509", "-req", "-in", Path(name + ".csr"), "-CA", Path(authority + ".pem"), "-CAkey",
         Path(authority + ".key"), "-CAcreateserial", "-out", Path(name + ".pem"), "-days", "30", "-extfile",
         Path(extensions)});
  }
  static void Sign(const std::string& signer, const std::string& digest, const std::string& in,
                   const std::string& out) {
    Run({"osslsigncode", "sign", "-certs", Path(signer + ".pem"), "-key", Path(signer + ".key"), "-h", digest, "-in",
         Path(in), "-out", Path(out)});
  }

  // A copy of a signed file with one byte changed.
  static String Changed(const std::string& name, size_t offset, const std::string& copy) {
    std::string bytes = NivraTest::ReadBytes(Path(name));
    bytes[offset] = char(bytes[offset] ^ 0x01);
    NivraTest::WriteBytes(Path(copy), bytes);
    return File(copy);
  }

  static NivraTest::TempFolder* sFolder;
  static ShellTest::ScopedVariable* sTrust;
};

NivraTest::TempFolder* SignatureTest::sFolder = nullptr;
ShellTest::ScopedVariable* SignatureTest::sTrust = nullptr;

TEST_F(SignatureTest, ValidSignaturesVerifyAndNameTheSigner) {
  for (const char* name : {"signed.exe", "signed-sha1.exe", "two-signatures.exe"}) {
    EXPECT_TRUE(verifyFileSignature(File(name))) << name;
    // With a nested second signature, signer 0 is still the one named.
    EXPECT_TEXT(signerName(File(name)), u"Nivra Games Co., Ltd.");
  }
  // The header checksum is outside the signed digest.
  std::string bytes = NivraTest::ReadBytes(Path("signed.exe"));
  PeImageLayout layout;
  ASSERT_TRUE(ParsePeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), layout));
  EXPECT_GT(layout.certTableOffset, 0u);
  EXPECT_TRUE(verifyFileSignature(Changed("signed.exe", layout.checksumOffset, "checksum.exe")));
  EXPECT_TRUE(mLog.Empty());
}

TEST_F(SignatureTest, TamperedFilesDoNotVerify) {
  std::string bytes = NivraTest::ReadBytes(Path("signed.exe"));
  PeImageLayout layout;
  ASSERT_TRUE(ParsePeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), layout));
  struct Case {
    const char* what;
    size_t offset;
  } cases[] = {
      {"code byte", 0x300},
      {"section table", 0x138 + 8},
      {"subsystem", 0x58 + 68},
      {"signature bytes", bytes.size() - 300},
  };
  for (const Case& test : cases) {
    String file = Changed("signed.exe", test.offset, "tampered.exe");
    EXPECT_FALSE(verifyFileSignature(file)) << test.what;
  }
  // The signer is still named for a changed code byte, as the check never asks then.
  EXPECT_TEXT(signerName(Changed("signed.exe", 0x300, "tampered.exe")), u"Nivra Games Co., Ltd.");

  // Bytes after the signature are not covered by it.
  NivraTest::WriteBytes(Path("appended.exe"), bytes + std::string(8, '\0'));
  EXPECT_FALSE(verifyFileSignature(File("appended.exe")));
  EXPECT_TRUE(mLog.Empty());
}

TEST_F(SignatureTest, ChainsOutsideTheTrustFileOrWithoutCodeSigningFail) {
  EXPECT_FALSE(verifyFileSignature(File("untrusted.exe")));
  EXPECT_TEXT(signerName(File("untrusted.exe")), u"Stranger Software");
  EXPECT_FALSE(verifyFileSignature(File("wrong-usage.exe")));
  // Without a common name the organisation is the display name.
  EXPECT_TEXT(signerName(File("wrong-usage.exe")), u"Mail Only Ltd.");
}

TEST_F(SignatureTest, UnsignedFilesAreNotSignedAndLogWhy) {
  struct Case {
    String file;
    const char16_t* line;
  } cases[] = {
      {File("unsigned.exe"), u"[NV] CryptQueryObject fail 80092009"},
      {FromUtf8(ShellTest::HelperPath()), u"[NV] CryptQueryObject fail 80092009"},  // an ELF program
      {File("tools.log"), u"[NV] CryptQueryObject fail 80092009"},
      {File("missing.exe"), u"[NV] CryptQueryObject fail 80092003"},
  };
  for (const Case& test : cases) {
    mLog.Clear();
    EXPECT_FALSE(verifyFileSignature(test.file));
    EXPECT_TRUE(mLog.Empty());
    EXPECT_TRUE(signerName(test.file).IsEmpty());
    EXPECT_TRUE(mLog.Has(test.line)) << NivraTest::Show(test.line);
  }
  // A certificate table that does not hold a decodable message.
  std::string bytes = NivraTest::ReadBytes(Path("signed.exe"));
  PeImageLayout layout;
  ASSERT_TRUE(ParsePeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), layout));
  for (size_t i = layout.certTableOffset + 8; i < bytes.size(); ++i) bytes[i] = 'x';
  NivraTest::WriteBytes(Path("garbage.exe"), bytes);
  mLog.Clear();
  EXPECT_FALSE(verifyFileSignature(File("garbage.exe")));
  EXPECT_TRUE(signerName(File("garbage.exe")).IsEmpty());
  EXPECT_TRUE(mLog.Has(u"[NV] CryptQueryObject fail 8009310b"));
}

TEST(PeImageTest, RejectsDamagedHeaders) {
  std::string good = MakePeFile();
  PeImageLayout layout;
  ASSERT_TRUE(ParsePeImage(reinterpret_cast<const uint8_t*>(good.data()), good.size(), layout));
  EXPECT_EQ(layout.checksumOffset, 0x58u + 64);
  EXPECT_EQ(layout.certDirectoryOffset, 0x58u + 96 + 32);
  EXPECT_EQ(layout.certTableOffset, 0u);
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
    int width;
  } cases[] = {
      {"PE offset beyond the file", 0x3C, 0x7FFFFFF0, 4},
      {"PE signature", 0x40, 0x00004551, 4},
      {"optional header magic", 0x58, 0x1234, 2},
      {"too few data directories", 0x58 + 92, 4, 4},
      {"optional header too small", 0x44 + 16, 0x60, 2},
  };
  for (const Case& test : cases) {
    std::string bytes = good;
    if (test.width == 4) Put32(bytes, test.offset, test.value);
    else Put16(bytes, test.offset, uint16_t(test.value));
    EXPECT_FALSE(ParsePeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), layout)) << test.what;
  }
  EXPECT_FALSE(ParsePeImage(reinterpret_cast<const uint8_t*>(good.data()), 0x50, layout));
}

}  // namespace
