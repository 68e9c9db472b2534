// The demo configuration scripts run through the real script manager with
// `_launcher` registered: what they decide from the command line, the
// program's name and the screen size, and that every picture they name is in
// the demo skin.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <set>
#include <sstream>

#include "LauncherMethodsTestSupport.h"
#include "Platform/Ui/Screen.h"

namespace NivraTest {
namespace {

using namespace Nivra;

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string U8(const String& text) { return Utf8(text.Buffer()); }

std::vector<std::string> List(const Array<String>& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.Length(); ++i) out.push_back(U8(list[i]));
  return out;
}

const std::string kPlatform = "http://127.0.0.1:@PORT@";
const std::string kEntry = kPlatform + "/gamelogin_m.html?src=";
const std::string kServers = kPlatform + "/zonelist_m.html?src=";

class DemoScriptTest : public LauncherMethodsTest {
 protected:
  void SetUp() override {
    LauncherMethodsTest::SetUp();
    // The script makes a desktop shortcut: the desktop is the test's folder.
    const std::string folder = mFolder.Path().string();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DESKTOP_DIR"}) {
      const char* value = std::getenv(name);
      mSavedEnvironment.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      setenv(name, folder.c_str(), 1);
    }
    Reset();
  }
  void TearDown() override {
    for (const auto& [name, value] : mSavedEnvironment)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    unsetenv("NIVRA_SCREEN_WIDTH");
    unsetenv("NIVRA_SCREEN_HEIGHT");
    ReloadScreenSettings();
    Reset();
    LauncherMethodsTest::TearDown();
  }

  // The state the scripts write, back to its start values.
  void Reset() {
    LauncherState& state = GetLauncherState();
    state.pageList.destroyPages();
    for (uint32_t id = 0; id < 7; ++id) DestroyFrameWindow(id);
    state.frameUrls.Clear();
    state.quietUrls.Clear();
    state.updateRole = kUpdateNormal;
    state.updatePath = u"";
    state.abortRequested = 0;
    state.mainPageAddress = u"";
    state.gameAddress = u"";
    state.mcType = kMcGameAddress;
    state.reportUrl = u"";
    state.mcUrl = u"";
    state.exitAddress = u"";
    state.width = 1200;
    state.height = 900;
  }

  // Runs a demo script as the launcher does: window 0 exists first.
  void RunScript(const std::string& cmd, const std::string& exeName = "nivra",
                 const std::string& script = "launcher.lua") {
    Reset();
    LauncherState& state = GetLauncherState();
    state.cmd = Wide(cmd).c_str();
    state.exeName = Wide(exeName).c_str();
    NewFrameWin(0, u"", 0, 0, 800, 600, 0);
    std::u16string path = Wide(std::string(NIVRA_DEMO_SCRIPT_DIR) + "/" + script);
    manager->RunFile(path.c_str(), 0);
    EXPECT_EQ(LastError(), "") << cmd << " / " << exeName;
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> mSavedEnvironment;
};

TEST_F(DemoScriptTest, RegserverInAnyCaseAbortsBeforeAnythingElse) {
  for (const char* cmd : {"/regserver", "/RegServer -s", "x /REGSERVER"}) {
    RunScript(cmd);
    EXPECT_EQ(GetLauncherState().abortRequested, 1) << cmd;
    EXPECT_EQ(GetLauncherState().frameUrls.Length(), 0) << cmd;  // the script ended at once
    EXPECT_EQ(FindFrameWindow(2), nullptr) << cmd;
  }
}

TEST_F(DemoScriptTest, CopyAndDeleteTakeTheirPathAndTheStartPageIsChosenAsWithoutArguments) {
  const struct {
    const char* cmd;
    int32_t role;
    const char* path;
  } cases[] = {
      {"/copy /home/p/vurn/nivra", kUpdateCopy, "/home/p/vurn/nivra"},
      {"/copy   /tmp/new copy/nivra  ", kUpdateCopy, "/tmp/new copy/nivra"},  // trimmed by copyTo
      {"/delete /tmp/nivra[1]", kUpdateDelete, "/tmp/nivra[1]"},
  };
  for (const auto& c : cases) {
    RunScript(c.cmd);
    LauncherState& state = GetLauncherState();
    EXPECT_EQ(state.updateRole, c.role) << c.cmd;
    EXPECT_EQ(U8(state.updatePath), c.path) << c.cmd;
    EXPECT_EQ(U8(state.mainPageAddress), kEntry) << c.cmd;
    EXPECT_EQ(state.mcType, kMcLauncherPages) << c.cmd;
    EXPECT_EQ(U8(state.mcUrl), kPlatform + "/client/nivra") << c.cmd;
  }
}

TEST_F(DemoScriptTest, PassedAddressOpensTheLauncherPagesOrStartsTheGame) {
  const std::string game = "http://localhost:@PORT@/game.html?sid=1001&skey=S1001&user=u";
  const struct {
    std::string cmd;
    bool frame;
    std::string address;
  } cases[] = {
      {"-url \"" + kServers + "\"", true, kServers},
      {kEntry + "?eno=12", true, kEntry + "?eno=12"},
      {"\"" + kPlatform + "/idreg\" -u", true, kPlatform + "/idreg"},  // the login site's host
      // Only the option is removed: the letters u of the address stay.
      {"-url " + game, false, game},
      {"\"" + game + "\" -u", false, game},
  };
  for (const auto& c : cases) {
    RunScript(c.cmd);
    LauncherState& state = GetLauncherState();
    if (c.frame) {
      EXPECT_EQ(state.mcType, kMcLauncherPages) << c.cmd;
      EXPECT_EQ(U8(state.mainPageAddress), c.address) << c.cmd;
      EXPECT_EQ(List(state.frameUrls),
                (std::vector<std::string>{kEntry, kServers, kPlatform, kPlatform + "/idreg"}))
          << c.cmd;
      EXPECT_EQ(U8(state.exitAddress), kServers) << c.cmd;
    } else {
      EXPECT_EQ(state.mcType, kMcGameAddress) << c.cmd;
      EXPECT_EQ(U8(state.gameAddress), c.address) << c.cmd;
      EXPECT_EQ(state.frameUrls.Length(), 0) << c.cmd;
    }
    EXPECT_EQ(U8(state.mcUrl), "") << c.cmd;  // no update check with an address
  }
}

TEST_F(DemoScriptTest, ProgramNameRulesWithAndWithoutExe) {
  const std::string landing = kPlatform + "/dl?s=";
  const struct {
    const char* name;
    std::string page;
    std::string report;  // the channel report's address before "&mac="
    bool checksUpdate;
  } cases[] = {
      {"nivra", kEntry, "", true},
      {"nivra.exe", kEntry, "", true},
      {"vurn-summer2026", landing + "summer2026", "", false},
      {"vurn-summer2026.exe", landing + "summer2026", "", false},
      {"vurn-a-b[3]", landing + "a-b", "", false},                // the first hyphen; the bracket dropped
      {"vurn-summer[2].exe", landing + "summer", "", false},
      {"vurn_0123456789abcdef", kEntry + "?eno=0123456789&mac=", "0123456789", true},
      {"vurn_77_88.exe", kEntry + "?eno=77_88&mac=", "77_88", true},  // after the first underscore
      {"vurn_42[1]", kEntry + "?eno=42&mac=", "42", true},
      {"vurn_4[12]", kEntry + "?eno=4[12]&mac=", "4[12]", true},  // only a single digit is a bracketed copy number
  };
  for (const auto& c : cases) {
    RunScript("", c.name);
    LauncherState& state = GetLauncherState();
    std::string page = U8(state.mainPageAddress);
    EXPECT_EQ(page.substr(0, c.page.size()), c.page) << c.name;
    EXPECT_EQ(List(state.frameUrls), (std::vector<std::string>{kEntry, kServers, kPlatform, landing})) << c.name;
    std::string report = U8(state.reportUrl);
    if (c.report.empty()) {
      EXPECT_EQ(report, "") << c.name;
    } else {
      std::string expected = kPlatform + "/channel?app=vurn&term=2&install=2&eno=" + c.report + "&mac=";
      EXPECT_EQ(report.substr(0, expected.size()), expected) << c.name;
      // The adapter address is the same in the report and on the login page.
      EXPECT_EQ(report.substr(expected.size()), page.substr(c.page.size())) << c.name;
    }
    EXPECT_EQ(U8(state.mcUrl), c.checksUpdate ? kPlatform + "/client/" + c.name : "") << c.name;
  }
}

TEST_F(DemoScriptTest, MainWindowSizeFollowsTheScreenArea) {
  const struct {
    int width, height, mainWidth, mainHeight;
  } cases[] = {
      {1920, 1080, 1350, 850}, {1366, 768, 1350, 850}, {1600, 900, 1350, 850}, {1280, 720, 1150, 650},
      {800, 600, 800, 500},    {1024, 768, 1000, 700}, {1154, 864, 1000, 800}, {1280, 960, 1100, 900},
      {1280, 1024, 1100, 900}, {1280, 800, 1150, 650}, {1440, 900, 1350, 850}, {2560, 1440, 1000, 700},
      {1000, 1000, 1000, 700},
  };
  for (const auto& c : cases) {
    setenv("NIVRA_SCREEN_WIDTH", std::to_string(c.width).c_str(), 1);
    setenv("NIVRA_SCREEN_HEIGHT", std::to_string(c.height).c_str(), 1);
    ReloadScreenSettings();
    RunScript("");
    EXPECT_EQ(GetLauncherState().width, c.mainWidth) << c.width << "x" << c.height;
    EXPECT_EQ(GetLauncherState().height, c.mainHeight) << c.width << "x" << c.height;
    // The launcher window is centred on the same screen.
    Rect rect;
    GetWindowRect(FindFrameWindow(0)->hwnd, &rect);
    EXPECT_EQ(rect.left, int32_t(std::lround(c.width / 2.0 - 511))) << c.width;
  }
}

TEST_F(DemoScriptTest, SecondScriptBuildsTheConfirmWindowAndTheServerDropDown) {
  RunScript("", "nivra", "launcher-dropdown.lua");
  FrameWindow* confirm = FindFrameWindow(3);
  FrameWindow* servers = FindFrameWindow(1);
  ASSERT_NE(confirm, nullptr);
  ASSERT_NE(servers, nullptr);
  auto labelIds = [](FrameWindow* window) {
    std::set<int32_t> ids;
    for (int32_t i = 0; i < window->labels.Length(); ++i) ids.insert(window->labels[i]->id);
    return ids;
  };
  EXPECT_EQ(labelIds(confirm), (std::set<int32_t>{0, 1}));
  EXPECT_EQ(labelIds(servers), (std::set<int32_t>{0}));
  EXPECT_NE(FindFrameComboBox(1, 0), nullptr);
  LauncherState& state = GetLauncherState();
  EXPECT_EQ(U8(state.infoServer.userCaptionKey), "nick");
  EXPECT_EQ(U8(state.infoServer.currentServerKey), "server");
  EXPECT_EQ(U8(state.infoServer.serverNameKey), "name");
  EXPECT_EQ(U8(state.infoServer.serverAddressKey), "url");
  EXPECT_EQ(U8(state.infoServer.imAddressKey), "url");
  // The reference part ran as well.
  EXPECT_NE(FindFrameWindow(2), nullptr);
  EXPECT_EQ(U8(state.mainPageAddress), kEntry);
}

std::vector<FrameMessage>& SentMessages() {
  static std::vector<FrameMessage> messages;
  return messages;
}

TEST_F(DemoScriptTest, DialogButtonsSendTheirLauncherMessages) {
  RunScript("", "nivra", "launcher-dropdown.lua");
  GetFrameWindowHooks().messageFilter = [](const FrameMessage& message) {
    if (message.message > 1024) SentMessages().push_back(message);
    return int32_t(0);
  };
  const struct {
    uint32_t window, message;
    WParam wParam;
  } cases[] = {
      {1, 1124, 1},  // server drop-down OK: MSG_CS for combo box 0 of window 1
      {2, 1126, 2},  // boss key OK: MSG_SETBOSS for window 2
      {3, 1127, 3},  // confirm OK: MSG_CONFIRM with window 3
      {4, 1129, 4},  // plugin offer: MSG_SETUPPLUGIN for window 4
  };
  for (const auto& c : cases) {
    FrameWindow* window = FindFrameWindow(c.window);
    ASSERT_NE(window, nullptr) << c.window;
    std::vector<FrameButton*> users;
    for (int32_t i = 0; i < window->buttons.Length(); ++i)
      if (window->buttons[i]->kind == kUserButton) users.push_back(window->buttons[i]);
    ASSERT_EQ(users.size(), 1u) << c.window;
    SentMessages().clear();
    CallButtonClickHandler(manager.get(), static_cast<NivraLauncherButton*>(users[0]->scriptObject));
    ASSERT_EQ(SentMessages().size(), 1u) << c.window;
    EXPECT_EQ(SentMessages()[0].message, c.message) << c.window;
    EXPECT_EQ(SentMessages()[0].wParam, c.wParam) << c.window;
    EXPECT_EQ(SentMessages()[0].lParam, LParam(0)) << c.window;
  }
}

TEST(DemoSkin, EveryPictureTheScriptsNameIsPainted) {
  std::set<std::string> names;
  for (const char* script : {"launcher.lua", "launcher-dropdown.lua"}) {
    std::string text = ReadText(std::string(NIVRA_DEMO_SCRIPT_DIR) + "/" + script);
    ASSERT_FALSE(text.empty()) << script;
    // Every quoted name ending in ".png" that starts with a letter.
    for (size_t end = text.find(".png\""); end != std::string::npos; end = text.find(".png\"", end + 1)) {
      size_t start = text.rfind('"', end);
      std::string name = text.substr(start + 1, end + 4 - start - 1);
      if (start != std::string::npos && std::isalpha(static_cast<unsigned char>(name[0]))) names.insert(name);
    }
    // Names put together in a loop: "web" .. "1.png" and so on.
    for (const char* stem : {"web", "charge", "bbs", "faq", "intro"})
      for (int s = 1; s <= 3; ++s) names.insert(std::string(stem) + std::to_string(s) + ".png");
  }
  EXPECT_GT(names.size(), 60u);
  for (const std::string& name : names)
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(NIVRA_DEMO_SKIN_DIR) + "/" + name)) << name;
}

TEST(DemoScript, ReferenceScriptIsUtf8WithAByteOrderMark) {
  std::string text = ReadText(std::string(NIVRA_DEMO_SCRIPT_DIR) + "/launcher.lua");
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(text.find("\"VIP\xE4\xB8\x93\xE7\xBA\xBF\""), std::string::npos);  // "VIP专线" in UTF-8
  EXPECT_NE(text.find("local port = \"@PORT@\""), std::string::npos);  // the one line scripts/run.sh stamps
}

}  // namespace
}  // namespace NivraTest
