// The info server query: key values, host and cookies, the signed request
// against a real server, and both readings of the answer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "Common/AnsiCodePage.h"
#include "LogCapture.h"
#include "Net/CookieStore.h"
#include "Net/InfoServer.h"
#include "Net/WebTransfer.h"
#include "TestServer.h"

using namespace Nivra;
using namespace NetTest;

namespace {

std::u16string U(const String& text) { return std::u16string(text.Buffer(), size_t(text.Length())); }
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

TEST(InfoServerKeys, KeyValueHostAndSign) {
  struct KeyCase {
    const char16_t* address;
    const char16_t* expected;
  };
  const KeyCase keys[] = {
      {u"http://g/p?sid=S12_a&uid=7", u"S12_a"},
      {u"http://g/p?uid=7&x=1", u"7"},            // only the second name
      {u"http://g/p?uid=7&sid=9", u"9"},          // the first name wins wherever it is
      {u"http://g/p?x=1", u""},
      {u"http://g/p?sid=&uid=5", u"5"},           // "sid=" without word characters does not match
      {u"http://g/p?sid=ab-cd", u"ab"},
  };
  for (const KeyCase& c : keys) EXPECT_EQ(U(keyValue(c.address, u"sid", u"uid")), c.expected);

  struct HostCase {
    const char16_t* address;
    const char16_t* expected;
  };
  const HostCase hosts[] = {
      {u"http://www.example.com/info?a=1", u"www.example.com"},
      {u"https://h:8080/x", u"h:8080"},
      {u"example.org/a/b", u"example.org"},
      {u" http:// / host /x", u"host"},
      {u"", u""},
  };
  for (const HostCase& c : hosts) EXPECT_EQ(U(hostOf(c.address)), c.expected);

  std::string a56(56, 'a'), a64(64, 'a');
  EXPECT_EQ(U(md5Text("", 0)), u"d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(U(md5Text("abc", 3)), u"900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(U(md5Text(a56.data(), 56)), u"3b0c8ac703f828b04c6c197006d17218");
  EXPECT_EQ(U(md5Text(a64.data(), 64)), u"014842d480b571495a4a0363793f7367");
}

class CookieFileTest : public testing::Test {
 protected:
  void SetUp() override {
    mFolder = std::filesystem::temp_directory_path() / ("nivra-net-cookies-" + std::to_string(::getpid()));
    std::filesystem::create_directories(mFolder);
    mFile = (mFolder / "cookies.txt").string();
    ::setenv("NIVRA_COOKIE_FILE", mFile.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("NIVRA_COOKIE_FILE");
    std::filesystem::remove_all(mFolder);
  }
  void Write(const std::string& text) { std::ofstream(mFile, std::ios::binary) << text; }

  std::filesystem::path mFolder;
  std::string mFile;
};

TEST_F(CookieFileTest, CookieForReadsMatchingCookiesWithoutLoggingValues) {
  std::string future = std::to_string(std::time(nullptr) + 3600);
  Write("# Netscape HTTP Cookie File\n"
        "info.example.com\tFALSE\t/\tFALSE\t0\tsid\tsecret1\n"
        "#HttpOnly_.example.com\tTRUE\t/\tFALSE\t" + future + "\ttoken\tsecret2\r\n"
        "other.com\tFALSE\t/\tFALSE\t0\tforeign\tx\n"
        "info.example.com\tFALSE\t/\tTRUE\t0\tsecureOnly\tx\n"
        "info.example.com\tFALSE\t/\tFALSE\t1000\texpired\tx\n"
        "info.example.com\tFALSE\t/deep\tFALSE\t0\tdeepPath\tx\n"
        "info.example.com\tFALSE\t/\tFALSE\t0\tinjected\ta\rSet: b\n"
        "notexample.com\tTRUE\t/\tFALSE\t0\tsuffix\tx\n"
        "malformed line\n");
  LogCapture log;
  String cookie = cookieFor(u"http://info.example.com:81/query?a={sign}");
  EXPECT_EQ(U(cookie), u"sid=secret1; token=secret2");
  EXPECT_TRUE(LogCapture::Contains(u"[MC] Got cookie of http://info.example.com:81/query?a={sign}: sid; token"));
  for (const std::u16string& line : LogCapture::All()) EXPECT_EQ(line.find(u"secret"), std::u16string::npos);
  EXPECT_EQ(cookieFor(u"http://nowhere.net/").Length(), 0);
}

// The page engine's mirror writes the file; other writers add an eighth
// (SameSite) field, which the reader takes and ignores.
TEST_F(CookieFileTest, WrittenFileIsPrivateAndReadsBack) {
  std::vector<StoredCookie> cookies(3);
  cookies[0] = {"127.0.0.1", false, "/", false, 0, "sid", "s1", false};
  cookies[1] = {".example.com", true, "/", false, 1893456000, "tok", "t2", true};
  cookies[2] = {"127.0.0.1", false, "/", false, 0, "bad", "a\nb", false};  // left out
  std::string nested = (mFolder / "deeper" / "cookies.txt").string();
  ASSERT_TRUE(writeCookieFile(nested, cookies));
  struct stat info{};
  ASSERT_EQ(::stat(nested.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::vector<StoredCookie> read = readCookieFile(nested);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, "sid");
  EXPECT_EQ(read[0].expires, 0);
  EXPECT_TRUE(read[1].httpOnly);
  EXPECT_EQ(read[1].domain, ".example.com");
  EXPECT_TRUE(read[1].includeSubdomains);

  Write("127.0.0.1\tFALSE\t/\tFALSE\t0\tsame\tsite\tLax\n"
        "127.0.0.1\tFALSE\t/\tFALSE\t0\ttoo\tmany\tfields\there\n");
  EXPECT_EQ(U(cookieFor(u"http://127.0.0.1:8080/")), u"same=site");
}

TEST_F(CookieFileTest, MissingFileGivesNoCookie) { EXPECT_EQ(cookieFor(u"http://info.example.com/").Length(), 0); }

TEST_F(CookieFileTest, SignedQueryCarriesKeySignAndCookie) {
  TestServer server;
  std::string query;
  server.Http().Get("/info", [&](const httplib::Request& req, httplib::Response& res) {
    query = req.get_param_value("key") + "|" + req.get_param_value("sign");
    res.set_content("{\"code\":0}", "application/json");
  });
  Write("127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc\n");
  NetState state;
  LogCapture log;
  struct QueryCase {
    const char16_t* page;
    const char* expected;
  };
  const QueryCase cases[] = {
      {u"http://game/play?key=123&x=1", "S123|3d8e1438c33ab45030ccb387b60402c2"},
      {u"http://game/play?key=S123", "S123|3d8e1438c33ab45030ccb387b60402c2"},  // no second S
      {u"http://game/play?none=1", "S|40b116eff4ff625099a886e3d55ee371"},       // no key: just S
  };
  for (const QueryCase& c : cases) {
    std::u16string templ = Widen(server.Url("/info?key={key}&sign={sign}"));
    startServerInfoQuery(state, templ.c_str(), u"key", u"alt", c.page, u"k={key}&secret");
    EXPECT_EQ(state.main.kind, _NET_KIND_SERVER_INFO);
    ASSERT_TRUE(WaitFor([&] { return pollNetState(state.main); }, 8000));
    EXPECT_EQ(query, c.expected);
    EXPECT_EQ(server.Seen().back().cookie, "sid=abc");
    std::string body(reinterpret_cast<const char*>(state.main.buffer.Data()), size_t(state.main.buffer.Size()));
    EXPECT_EQ(body, "{\"code\":0}");
  }
  EXPECT_TRUE(LogCapture::Contains(u"[MC] Start download server info from " +
                                   Widen(server.Url("/info?key=S&sign=40b116eff4ff625099a886e3d55ee371"))));
  startServerInfoQuery(state, u"", u"key", u"alt", u"", u"");  // an empty template does nothing
  EXPECT_EQ(state.main.task, nullptr);
}

// The answer readers, fed the way pollServerInfo hands them over.
class AnswerTest : public testing::Test {
 protected:
  void SetUp() override { SetAnsiCharset("65001"); }
  void Answer(const std::string& text) { state.main.buffer.Assign(text.data(), int32_t(text.size()), 1); }
  void ParseFull(const char16_t* page = u"http://g/play?sid=2") {
    parseServerInfo(state, u"code", u"0", u"im", u"", u"user", u"current", u"done", page, u"sid", u"uid",
                    u"name", u"url");
  }
  std::vector<std::u16string> Names() {
    std::vector<std::u16string> names;
    for (const String& name : state.serverNames) names.push_back(U(name));
    return names;
  }

  NetState state;
  LogCapture log;
};

TEST_F(AnswerTest, FullFormReadsTheDataMemberAndTheServerList) {
  Answer("{\"code\":0,\"data\":{\"im\":\"http:\\/\\/im\\/x\",\"user\":\"\\u73a9\\/\\u5bb6\",\"current\":\"S9\","
         "\"done\":\"http://d\"},\"list\":[{\"name\":\"One\",\"url\":\"http://g/play?sid=1\"},"
         "{\"name\":\"Two\",\"url\":\"http://g/play?sid=2\"},{\"name\":\"Nested\",\"url\":\"u\",\"x\":[1,{\"a\":1}]},"
         "{\"url\":\"http://g/play?sid=4\"}]}");
  ParseFull();
  EXPECT_EQ(U(state.resultCode), u"0");  // a number member compared by its text
  EXPECT_EQ(U(state.imSwitch), u"1");
  EXPECT_EQ(U(state.imAddress), u"http://im/x");
  EXPECT_EQ(U(state.userCaption), u"\u73a9\u5bb6");
  EXPECT_EQ(U(state.currentServerName), u"Two");  // "current" was read first, then the list's match wins
  EXPECT_EQ(U(state.loginDoneAddress), u"http://d");
  // The nested ",{" cuts "Nested" apart (skipped); the entry without a name is skipped.
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"One", u"Two"}));
  EXPECT_EQ(state.serverAddresses.Length(), 2);
  EXPECT_GT(state.main.buffer.Size(), 0);  // the buffer keeps a successful answer

  // A second answer with another list only re-selects the current server.
  Answer("{\"code\":0,\"list\":[{\"name\":\"Other\",\"url\":\"http://g/play?sid=9\"}]}");
  ParseFull(u"http://g/play?sid=1");
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"One", u"Two"}));
  EXPECT_EQ(U(state.currentServerName), u"One");
  EXPECT_TRUE(LogCapture::Contains(u"[MC] Server data: {\"code\":0,\"list\""));
}

TEST_F(AnswerTest, CurrentServerMissingFromTheListIsAppended) {
  Answer("{\"code\":\"0\",\"current\":\"Mine\",\"list\":[{\"name\":\"A\",\"url\":\"http://g/?sid=1\"}]}");
  ParseFull(u"http://g/?sid=7");
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"A", u"Mine"}));
  EXPECT_EQ(U(state.serverAddresses[1]), u"http://g/?sid=7");
}

TEST_F(AnswerTest, TopLevelFieldsAndImSwitchKey) {
  Answer("{\"code\":0,\"sw\":\"0\",\"im\":\"top\",\"data\":{\"im\":\"inner\"}}");
  parseServerInfo(state, u"code", u"0", u"im", u"sw", u"user", u"current", u"done", u"", u"sid", u"uid", u"name",
                  u"url");
  EXPECT_EQ(U(state.imSwitch), u"0");
  EXPECT_EQ(U(state.imAddress), u"top");  // with an IM switch key the top level is read

  NetState fresh;
  std::string top = "{\"code\":0,\"im\":\"top\"}";
  fresh.main.buffer.Assign(top.data(), int32_t(top.size()), 1);
  parseServerInfo(fresh, u"code", u"0", u"im", u"", u"", u"", u"", u"", u"", u"", u"", u"");
  EXPECT_EQ(U(fresh.imAddress), u"top");  // no "data": top level
}

TEST_F(AnswerTest, FailedAnswersChangeOnlyTheResultCode) {
  state.imAddress = u"kept";
  const char* answers[] = {"not json {", "{\"code\":1,\"im\":\"new\"}", "{\"code\":0,}", ""};
  for (const char* answer : answers) {
    Answer(answer);
    ParseFull();
    EXPECT_EQ(U(state.imAddress), u"kept") << answer;
    EXPECT_EQ(state.main.buffer.Size(), 0) << answer;
    EXPECT_EQ(state.serverNames.Length(), 0);
  }
  EXPECT_EQ(U(state.resultCode), u"");  // the invalid one left the empty object behind
}

TEST_F(AnswerTest, ShortFormReadsTheFirstInnerObject) {
  Answer("{\"code\":0,\"data\":{\"im\":\"http:\\/\\/im\"},\"more\":{\"im\":\"no\"}}");
  parseServerInfoShort(state, u"code", u"0", u"im");
  EXPECT_EQ(U(state.imAddress), u"http://im");

  state.imAddress = u"kept";
  Answer("{\"code\":0,\"data\":{\"im\":\"" + std::string(2000, 'x') + "\"}}");  // inner object too long
  parseServerInfoShort(state, u"code", u"0", u"im");
  EXPECT_EQ(U(state.imAddress), u"kept");
}

}  // namespace
