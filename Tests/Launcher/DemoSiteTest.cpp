// The demo site as a real program on the loopback addresses: the login and
// its session cookie, the signed info server (signs made with OpenSSL, not
// with the site's own digest code), the game pages' parameters, and the
// loader module with its faults switched by option and at run time.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <map>
#include <string>

#include "Common/Compression.h"
#include "Common/Digest.h"
#include "Common/MemoryBuffer.h"
#include "DemoMd5.h"
#include "DemoProcess.h"

namespace NivraTest {
namespace {

const std::string kSecret = "5f1d3c9a7e2b4d6081a3c5e7092b4d6f";  // the demo configuration's sign secret

// The digest text the launcher computes of a downloaded module and compares
// with "libmd5". The module below ends on a 64-byte block boundary, where it
// differs from the usual MD5.
std::string EngineDigestText(const std::string& bytes) {
  Nivra::String text = Nivra::FormatDigest(Nivra::DigestStart(bytes.data(), bytes.size()));
  return std::string(text.Buffer(), text.Buffer() + text.Length());
}

class DemoSiteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::mt19937 random(7);
    sModule.resize(300 * 1024);
    for (char& c : sModule) c = char(random() % 7);  // compressible, like code
    sModulePath = "/tmp/nivra-demo-site-module-" + std::to_string(getpid()) + ".so";
    std::ofstream(sModulePath, std::ios::binary) << sModule;
  }
  static void TearDownTestSuite() { std::remove(sModulePath.c_str()); }

  // Starts the site with extra options and reads its port.
  void Start(const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv = {NIVRA_DEMO_SITE_PATH, "--module", sModulePath};
    argv.insert(argv.end(), options.begin(), options.end());
    mSite = std::make_unique<DemoProcess>(argv, std::vector<std::string>{});
    mPort = std::atoi(mSite->FirstLine().c_str());
    ASSERT_GT(mPort, 0) << mSite->output();
    ASSERT_TRUE(mSite->WaitFor("faults:")) << mSite->output();
  }

  httplib::Client Client(const std::string& address = "127.0.0.1") {
    httplib::Client client(address, mPort);
    client.set_read_timeout(20, 0);
    return client;
  }

  // Logs in and returns the session cookie ("session=...").
  std::string LogIn() {
    auto response = Client().Post("/login", "user=demo&password=vurn-demo", "application/x-www-form-urlencoded");
    EXPECT_TRUE(response);
    if (!response) return "";
    std::string cookie = response->get_header_value("Set-Cookie");
    return cookie.substr(0, cookie.find(';'));
  }

  std::string Info(const std::string& cookie, const std::string& pageKey, const std::string& sign,
                   const std::string& gameKey = "vurn") {
    httplib::Headers headers;
    if (!cookie.empty()) headers.emplace("Cookie", cookie);
    auto response = Client().Get(("/geturl?gkey=" + gameKey + "&skey=" + pageKey + "&type=im&sign=" + sign +
                                  "&version=14051401").c_str(),
                                 headers);
    return response ? response->body : "no answer";
  }

  std::string Module(const std::string& address, int* status = nullptr) {
    auto response = Client(address).Get("/lod/nivra3d.lod",
                                        httplib::Headers{{"Host", "localhost:" + std::to_string(mPort)}});
    if (status) *status = response ? response->status : -1;
    return response ? response->body : "";
  }

  static std::string sModule, sModulePath;
  std::unique_ptr<DemoProcess> mSite;
  int mPort = 0;
};

std::string DemoSiteTest::sModule, DemoSiteTest::sModulePath;

TEST_F(DemoSiteTest, LoginSetsAnHttpOnlySessionThatTheServerListAndGameLoginNeed) {
  Start();
  httplib::Client client = Client();
  auto list = client.Get("/zonelist_m.html?src=");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, 302);
  EXPECT_NE(list->get_header_value("Location").find("/gamelogin_m.html"), std::string::npos);

  auto wrong = client.Post("/login", "user=demo&password=nope", "application/x-www-form-urlencoded");
  ASSERT_TRUE(wrong);
  EXPECT_FALSE(wrong->has_header("Set-Cookie"));
  EXPECT_NE(wrong->body.find("Wrong account or password"), std::string::npos);

  auto right = client.Post("/login", "user=demo&password=vurn-demo", "application/x-www-form-urlencoded");
  ASSERT_TRUE(right);
  EXPECT_EQ(right->status, 302);
  EXPECT_NE(right->get_header_value("Set-Cookie").find("HttpOnly"), std::string::npos);
  std::string cookie = LogIn();
  httplib::Headers session{{"Cookie", cookie}};
  list = client.Get("/zonelist_m.html?src=", session);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, 200);
  for (const char* sid : {"1001", "1002", "1003"})
    EXPECT_NE(list->body.find(std::string("/game_login.php?sid=") + sid), std::string::npos) << sid;

  auto game = client.Get("/game_login.php?sid=1002", session);
  ASSERT_TRUE(game);
  EXPECT_EQ(game->get_header_value("Location"),
            "http://localhost:" + std::to_string(mPort) + "/framed.html?sid=1002&skey=S1002");

  // The login site's root is the logout address: the session ends there.
  ASSERT_TRUE(client.Get("/", session));
  list = client.Get("/zonelist_m.html?src=", session);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, 302);
}

TEST_F(DemoSiteTest, InfoServerChecksTheSignAndTheSession) {
  Start();
  std::string cookie = LogIn();
  std::string good = Md5Hex("vurnS1001im" + kSecret);
  const struct {
    const char* what;
    std::string cookie, pageKey, sign, gameKey, answer;
  } cases[] = {
      {"signed, logged in", cookie, "S1001", good, "vurn", "{\"errno\":0,"},
      {"sign of another key", cookie, "S1002", good, "vurn", "{\"errno\":1,"},
      {"no session", "", "S1001", good, "vurn", "{\"errno\":2,"},
      {"stale session", "session=0123", "S1001", good, "vurn", "{\"errno\":2,"},
      {"other game", cookie, "S1001", good, "other", "{\"errno\":3,"},
      {"empty key signed as S", cookie, "S", Md5Hex("vurnSim" + kSecret), "vurn", "{\"errno\":0,"},
  };
  for (const auto& c : cases) {
    std::string answer = Info(c.cookie, c.pageKey, c.sign, c.gameKey);
    EXPECT_EQ(answer.substr(0, c.answer.size()), c.answer) << c.what << ": " << answer;
  }
  // The answer read as the launcher reads it: "data" first and flat (the
  // short reading takes the first object), then the server list.
  std::string answer = Info(cookie, "S1001", good);
  std::string port = std::to_string(mPort);
  EXPECT_EQ(answer.substr(0, answer.find('}') + 1),
            "{\"errno\":0,\"data\":{\"url\":\"http://127.0.0.1:" + port +
                "/im.html?skey=S1001\",\"nick\":\"demo\",\"server\":\"Server 1\",\"logindone\":\"http://127.0.0.1:" +
                port + "/zonelist_m.html?src=\"}");
  EXPECT_NE(answer.find("\"servers\":[{\"name\":\"Server 1\",\"url\":\"http://localhost:" + port +
                        "/game.html?sid=1001&skey=S1001\"},{\"name\":\"Server 2 (framed)\""),
            std::string::npos)
      << answer;
}

TEST_F(DemoSiteTest, GamePagesOfferTheParametersDirectlyInAFrameOrIncomplete) {
  Start();
  std::string port = std::to_string(mPort);
  auto params = [](const std::string& html) {
    std::map<std::string, std::string> found;
    const std::string open = "<param name=\"", middle = "\" value=\"";
    for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
      size_t name = at + open.size(), split = html.find(middle, name);
      size_t value = split + middle.size(), end = html.find('"', value);
      if (split == std::string::npos || end == std::string::npos) break;
      found[html.substr(name, split - name)] = html.substr(value, end - value);
    }
    return found;
  };
  auto page = Client().Get("/game.html?sid=1001&skey=S1001");
  ASSERT_TRUE(page);
  auto game = params(page->body);
  EXPECT_EQ(game["libmd5"], EngineDigestText(sModule));
  EXPECT_EQ(game["liburl"], "http://localhost:" + port + "/lod/nivra3d.lod");
  EXPECT_EQ(game["size"], "64");
  EXPECT_EQ(game["param1"], "server=1001");
  EXPECT_EQ(game["param3"], "cdnip=127.0.0.2:" + port + "|127.0.0.3:" + port);

  auto framed = Client().Get("/framed.html?sid=1002&skey=S1002");
  ASSERT_TRUE(framed);
  EXPECT_TRUE(params(framed->body).empty());
  std::string frame = "http://127.0.0.2:" + port + "/gameframe.html?sid=1002";
  EXPECT_NE(framed->body.find("<iframe width=\"400\" height=\"80\" src=\"" + frame + "\">"), std::string::npos);
  auto inner = Client("127.0.0.2").Get("/gameframe.html?sid=1002");
  ASSERT_TRUE(inner);
  EXPECT_EQ(params(inner->body)["param1"], "server=1002");
  EXPECT_EQ(params(inner->body)["libmd5"], EngineDigestText(sModule));

  auto partial = Client().Get("/game_partial.html?sid=1003&skey=S1003");
  ASSERT_TRUE(partial);
  EXPECT_EQ(params(partial->body).size(), 1u);  // only "liburl": the launcher waits and reloads

  auto landing = Client().Get("/dl?s=%3Cscript%3E");
  ASSERT_TRUE(landing);
  EXPECT_EQ(landing->body.find("<script>"), std::string::npos);
  EXPECT_NE(landing->body.find("&lt;script&gt;"), std::string::npos);
}

TEST_F(DemoSiteTest, ModuleIsServedPackedOnEveryHostWithItsFaults) {
  Start({"--pack", "--wrong-digest", "127.0.0.2", "--drop", "127.0.0.3"});
  std::string packed = Module("127.0.0.1");
  ASSERT_TRUE(Nivra::IsCompressedData(packed.data(), int64_t(packed.size())));
  EXPECT_LT(packed.size(), sModule.size());
  Nivra::MemoryBuffer buffer;
  buffer.Assign(packed.data(), int32_t(packed.size()), 1);
  ASSERT_TRUE(Nivra::DecompressBuffer(buffer));
  EXPECT_EQ(Md5Hex(std::string(reinterpret_cast<char*>(buffer.Data()), size_t(buffer.Size()))), Md5Hex(sModule));

  std::string wrong = Module("127.0.0.2");
  buffer.Assign(wrong.data(), int32_t(wrong.size()), 1);
  ASSERT_TRUE(Nivra::DecompressBuffer(buffer));  // a sound file with other contents
  EXPECT_NE(Md5Hex(std::string(reinterpret_cast<char*>(buffer.Data()), size_t(buffer.Size()))), Md5Hex(sModule));

  std::string dropped = Module("127.0.0.3");
  EXPECT_LT(dropped.size(), packed.size());  // the connection closed half way

  // At run time: 127.0.0.1 stalls (headers, then nothing), 127.0.0.3 recovers.
  auto control = Client().Get("/control?stall=127.0.0.1&drop=");
  ASSERT_TRUE(control);
  EXPECT_EQ(control->body, "stall 127.0.0.1\ndrop -\nwrongdigest 127.0.0.2\n");
  EXPECT_EQ(Module("127.0.0.3"), packed);
  httplib::Client stalled("127.0.0.1", mPort);
  stalled.set_read_timeout(1, 0);
  size_t received = 0;
  auto response = stalled.Get("/lod/nivra3d.lod", [&](const char*, size_t length) {
    received += length;
    return true;
  });
  EXPECT_FALSE(response);
  EXPECT_EQ(received, 0u);
  ASSERT_TRUE(Client().Get("/control?stall="));
  EXPECT_EQ(Module("127.0.0.1"), packed);
}

TEST_F(DemoSiteTest, ModuleIsServedRawByDefaultAndTheSiteStopsOnTerm) {
  Start();
  int status = 0;
  EXPECT_EQ(Module("127.0.0.2", &status), sModule);
  EXPECT_EQ(status, 200);
  EXPECT_NE(mSite->output().find("login: user demo, password vurn-demo"), std::string::npos);
  kill(mSite->pid(), SIGTERM);
  EXPECT_EQ(mSite->Wait(), 0);
  EXPECT_NE(mSite->output().find("request 127.0.0.2 GET /lod/nivra3d.lod -> 200 host localhost:" +
                                 std::to_string(mPort)),
            std::string::npos)
      << mSite->output();
}

}  // namespace
}  // namespace NivraTest
