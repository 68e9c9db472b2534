// Params of every frame, cross-origin ones included, as the frames report
// them; the cookies the pages set reach the info server query.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "BrowserTestSupport.h"
#include "Common/Utf8Text.h"
#include "Net/CookieStore.h"
#include "Net/InfoServer.h"
#include "Net/NetState.h"

namespace {

using namespace BrowserTest;
using ParamsTest = PageTest;

std::string Joined(const std::vector<TagParam>& pairs) {
  std::string text;
  for (const TagParam& pair : pairs) text += ToUtf8(pair.first) + "=" + ToUtf8(pair.second) + " ";
  return text;
}

std::string Leaf(const std::string& name) { return "<param name='" + name + "' value='v'>"; }

TEST_F(ParamsTest, FramesDepthFirstAcrossOriginsAtMostFiveALevel) {
  PageServer other("127.0.0.2");
  other.Page("/child", "<param name='child' value='c'><iframe src='/grand'></iframe>");
  other.Page("/grand", "<param name='grand' value='g'>");
  server.Page("/leaf1", Leaf("leaf1"));
  server.Page("/leaf5", Leaf("leaf5"));
  server.Page("/mixed",
              "<param name='top' value='1'><param name='novalue'>"
              "<iframe src='" + other.Url("/child") + "'></iframe><iframe id='written'></iframe>"
              "<script>var d = document.getElementById('written').contentDocument;"
              "d.open(); d.write(\"<param name='written' value='w'>\"); d.close();"
              "addEventListener('load', function () {"
              "  document.querySelector('param').setAttribute('value', '1b');"
              "  var late = document.createElement('iframe'); late.src = '/leaf1'; document.body.appendChild(late);"
              "});</script>");
  std::string six;
  for (int i = 0; i < 6; ++i) six += "<iframe src='/leaf" + std::string(i == 5 ? "5" : "1") + "'></iframe>";
  server.Page("/six", "<param name='top' value='6'>" + six);
  server.Page("/none", "<p>no params</p>");

  const std::string expected = "top=1b child=c grand=g written=w leaf1=v ";
  Load(server.Url("/mixed"));
  EXPECT_TRUE(RunUntil([&] { return Joined(readTagParams(page, u"param")) == expected; }))
      << Joined(readTagParams(page, u"param"));
  EXPECT_TRUE(readTagParams(page, u"embed").empty());  // frames report param elements only

  Load(server.Url("/six"));  // the sixth frame (leaf5) does not count
  EXPECT_TRUE(RunUntil([&] { return Joined(readTagParams(page, u"PARAM")) == "top=6 leaf1=v leaf1=v leaf1=v leaf1=v leaf1=v "; }))
      << Joined(readTagParams(page, u"param"));
  RunFor(300);
  EXPECT_EQ(Joined(readTagParams(page, u"param")).find("leaf5"), std::string::npos);

  Load(server.Url("/none"));  // the old page's params go with it
  EXPECT_EQ(Joined(readTagParams(page, u"param")), "");
}

TEST_F(ParamsTest, AttributeAndBufferLimits) {
  std::string page1;
  std::string longValue(1500, 'x');
  for (int i = 0; i < 10; ++i) page1 += "<param name='p" + std::to_string(i) + "' value='" + longValue + "'>";
  server.Page("/long", page1);
  Load(server.Url("/long"));
  // Each pair takes "pN " + 1024 + " " = 1028 characters: 7 fit in 8191, the 8th does not.
  ASSERT_TRUE(RunUntil([&] { return !readTagParams(page, u"param").empty(); }));
  std::vector<TagParam> pairs = readTagParams(page, u"param");
  ASSERT_EQ(pairs.size(), 7u);
  EXPECT_EQ(pairs[0].second.Length(), kTagAttributeLength);
  String buffer;
  collectTagParams(page->host, u"param", buffer);
  EXPECT_LE(buffer.Length(), kTagParamsLength - 1);
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(ParamsTest, CookiesOfThePagesReachTheInfoQuery) {
  std::string seenCookie;
  server.Http().Get("/login", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "sid=s1; Path=/");
    response.set_header("Set-Cookie", "tok=t2; Path=/; HttpOnly; Max-Age=3600");
    response.set_content("<script>document.cookie = 'js=j3; path=/';</script>", "text/html");
  });
  server.Http().Get("/info", [&](const httplib::Request& request, httplib::Response& response) {
    seenCookie = request.get_header_value("Cookie");
    response.set_content("{\"code\":0}", "application/json");
  });
  Load(server.Url("/login"));
  std::string path = cookieFilePath();
  ASSERT_TRUE(RunUntil([&] {
    std::string text = FileText(path);
    return text.find("\tjs\tj3") != std::string::npos && text.find("#HttpOnly_127.0.0.1") != std::string::npos &&
           text.find("\tsid\ts1") != std::string::npos;
  })) << FileText(path);
  struct stat info{};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  NetState state;
  String query = FromUtf8(server.Url("/info?key={key}"));
  startServerInfoQuery(state, query, u"key", u"alt", FromUtf8(server.Url("/play?key=1")), u"");
  ASSERT_TRUE(RunUntil([&] { return pollNetState(state.main); }));
  EXPECT_NE(seenCookie.find("sid=s1"), std::string::npos) << seenCookie;
  EXPECT_NE(seenCookie.find("tok=t2"), std::string::npos) << seenCookie;
  EXPECT_NE(seenCookie.find("js=j3"), std::string::npos) << seenCookie;
}

}  // namespace
