#include "SigningKeys.h"

#include <cstdlib>
#include <memory>

#include "DemoSigning.h"
#include "Shell/ElfSignature.h"
#include "ShellTestSupport.h"

namespace ShellTest {

namespace {

class KeyMaker {
 public:
  explicit KeyMaker(NivraTest::TempFolder& folder) : mFolder(folder) {}

  std::string Path(const std::string& name) const { return mFolder.Sys(name); }

  void Run(const std::vector<std::string>& arguments) {
    int status = RunTool(arguments, Path("openssl.log"));
    EXPECT_EQ(status, 0) << arguments[1] << "\n" << NivraTest::ReadBytes(Path("openssl.log"));
  }

  void Authority(const std::string& name, const std::string& subject) {
    Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
         Path(name + ".key"), "-out", Path(name + ".pem"), "-days", "30", "-subj", subject, "-addext",
         "basicConstraints=critical,CA:true", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
  }

  // A certificate for a new key, issued by the authority's certificate and key.
  SigningKey Issue(const std::string& name, const std::string& subject, const std::string& authorityCert,
                   const std::string& authorityKey, const std::string& extensions) {
    Run({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
         Path(name + ".key"), "-out", Path(name + ".csr"), "-subj", subject});
    Run({"openssl", "x509", "-req", "-in", Path(name + ".csr"), "-CA", authorityCert, "-CAkey", authorityKey,
         "-set_serial", std::to_string(++mSerial), "-days", "30", "-extfile", Path(extensions), "-out",
         Path(name + ".pem")});
    return SigningKey{Path(name + ".pem"), Path(name + ".key"), ""};
  }

  // A certificate valid in January 2020 only (openssl x509 has no start date).
  SigningKey Expired(const std::string& subject) {
    NivraTest::WriteBytes(Path("ca.cnf"),
                          "[ca]\ndefault_ca = issuer\n[issuer]\ndatabase = " + Path("index.txt") +
                              "\nnew_certs_dir = " + mFolder.Path() + "\nserial = " + Path("serial.txt") +
                              "\ndefault_md = sha256\npolicy = anything\nunique_subject = no\n"
                              "[anything]\ncommonName = supplied\n");
    NivraTest::WriteBytes(Path("index.txt"), "");
    NivraTest::WriteBytes(Path("serial.txt"), "64\n");
    Run({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
         Path("expired.key"), "-out", Path("expired.csr"), "-subj", subject});
    Run({"openssl", "ca", "-batch", "-notext", "-config", Path("ca.cnf"), "-cert", NIVRA_DEMO_ROOT_CERT, "-keyfile",
         NIVRA_DEMO_ROOT_KEY, "-in", Path("expired.csr"), "-out", Path("expired.pem"), "-startdate",
         "20200101000000Z", "-enddate", "20200201000000Z", "-extfile", Path("code.cnf")});
    return SigningKey{Path("expired.pem"), Path("expired.key"), ""};
  }

 private:
  NivraTest::TempFolder& mFolder;
  int mSerial = 100;
};

struct Made {
  NivraTest::TempFolder folder;
  SigningKeys keys;

  Made() {
    ::setenv("NIVRA_SIGNATURE_TRUST_FILE", NIVRA_DEMO_TRUST_FILE, 1);
    ::setenv("NIVRA_PUBLISHER_NAME_1", NIVRA_DEMO_PUBLISHER, 1);
    KeyMaker make(folder);
    NivraTest::WriteBytes(make.Path("code.cnf"),
                          "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                          "extendedKeyUsage=codeSigning\n");
    NivraTest::WriteBytes(make.Path("mail.cnf"),
                          "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                          "extendedKeyUsage=emailProtection\n");
    NivraTest::WriteBytes(make.Path("ca.ext"),
                          "basicConstraints=critical,CA:true\nkeyUsage=critical,keyCertSign,cRLSign\n");
    const std::string publisher = std::string("/CN=") + NIVRA_DEMO_PUBLISHER;
    keys.publisher = SigningKey{NIVRA_DEMO_SIGNING_CERT, NIVRA_DEMO_SIGNING_KEY, ""};
    keys.otherPublisher =
        make.Issue("other", "/CN=Someone Else Ltd.", NIVRA_DEMO_ROOT_CERT, NIVRA_DEMO_ROOT_KEY, "code.cnf");
    keys.noCodeSigning = make.Issue("mail", publisher, NIVRA_DEMO_ROOT_CERT, NIVRA_DEMO_ROOT_KEY, "mail.cnf");
    make.Authority("stranger-root", "/CN=Stranger Root");
    keys.wrongChain = make.Issue("stranger", publisher, make.Path("stranger-root.pem"),
                                 make.Path("stranger-root.key"), "code.cnf");
    keys.expired = make.Expired(publisher);
    SigningKey ca = make.Issue("intermediate-ca", "/CN=Vurn Demo Intermediate", NIVRA_DEMO_ROOT_CERT,
                               NIVRA_DEMO_ROOT_KEY, "ca.ext");
    keys.intermediate = make.Issue("intermediate", publisher, ca.certificate, ca.key, "code.cnf");
    keys.intermediate.chain = ca.certificate;
  }
};

}  // namespace

const SigningKeys& Keys() {
  static std::unique_ptr<Made> made(new Made());
  return made->keys;
}

std::string SignWith(const std::string& file, const SigningKey& key) {
  Nivra::ElfSignOptions options{key.certificate, key.key, key.chain};
  return Nivra::SignElfFile(file, options, nullptr);
}

void FlipByte(const std::string& file, long offset) {
  std::string bytes = NivraTest::ReadBytes(file);
  size_t at = offset < 0 ? bytes.size() - size_t(-offset) : size_t(offset);
  bytes[at] = char(bytes[at] ^ 0x01);
  NivraTest::WriteBytes(file, bytes);
}

}  // namespace ShellTest
