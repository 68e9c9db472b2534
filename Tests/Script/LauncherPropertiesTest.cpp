// The `_launcher` and `_LauncherButton` classes, their properties and the
// global functions print and _info, against the real script manager.

#include "Launcher/LauncherState.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Launcher/LauncherWindows.h"
#include "Window/MainWindow.h"
#include "Platform/Ui/Screen.h"
#include "ScriptTestSupport.h"

namespace NivraTest {
namespace {
// True when text has the shape: each "#" stands for one lowercase hex digit.
bool MatchesShape(const std::string& text, const std::string& shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    bool hex = (text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f');
    if (shape[i] == '#' ? !hex : text[i] != shape[i]) return false;
  }
  return true;
}
}  // namespace

namespace {

using namespace Nivra;

class LauncherScriptTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    LauncherState& state = GetLauncherState();
    state.title = u"";
    state.appName = u"";
    state.passArgs = u"";
    state.windowFlags = 0x71;
    state.width = 1200;
    state.height = 900;
    state.useCurrentPath = 0;
    state.appSize = 900;
    state.appTimeout = 3000;
    state.appAutoStart = 0;
    state.cmd = u"/copy c:\\games";
    state.exeName = u"launcher.exe";
    MainWindow& main = GetLauncherMainWindow();
    main.titleFont = u"";
    main.titleColor = 0;
    main.borderWidth = 0;
    main.borderColor = 0xFFFFFF;
    RegisterLauncherScripting(manager.get());
    manager->Startup();
  }
};

TEST_F(LauncherScriptTest, ClassesConstantsAndTheGlobalObject) {
  EXPECT_TRUE(Bool("return getmetatable(_launcher) == _Launcher"));
  EXPECT_FALSE(Bool("return (pcall(setmetatable, _launcher, {}))"));
  EXPECT_EQ(Number("return _launcher.typeid"), 29);
  EXPECT_EQ(Str("return _launcher.typestr"), "_Launcher");
  EXPECT_EQ(Number("return _Launcher.typeid"), 29);
  EXPECT_EQ(Number("return _LauncherButton.new().typeid"), 30);
  EXPECT_EQ(Str("return _LauncherButton.typestr"), "_LauncherButton");
  EXPECT_TRUE(MatchesShape(Str("return tostring(_launcher)"), "table: 0x########"));
  Run("_Launcher.tostring = function() return 'the launcher' end");
  EXPECT_EQ(Str("return tostring(_launcher)"), "the launcher");
}

TEST_F(LauncherScriptTest, DefaultsBeforeAnyAssignment) {
  const struct {
    const char* code;
    double expected;
  } cases[] = {
      {"return _launcher.width", 1200},      {"return _launcher.height", 900},
      {"return _launcher.appTimeout", 3000}, {"return _launcher.appSize", 900},
      {"return _launcher.borderColor", 0xFFFFFF}, {"return _launcher.borderWidth", 0},
      {"return _launcher.titleColor", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Number(c.code), c.expected) << c.code;
  EXPECT_TRUE(Bool("return _launcher.resizable == true and _launcher.maximAtStart == false and "
                   "_launcher.useCurrentPath == false and _launcher.appAutoStart == false"));
  EXPECT_TRUE(Bool("return _launcher.title == '' and _launcher.appName == '' and _launcher.titleFont == '' "
                   "and _launcher.passArgs == ''"));
  EXPECT_EQ(Str("return _launcher.cmd"), "/copy c:\\games");
  EXPECT_EQ(Str("return _launcher.exeName"), "launcher.exe");
  EXPECT_EQ(Number("return _launcher.screenWidth"), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(Number("return _launcher.screenHeight"), GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(LauncherScriptTest, AssignmentsConvertAndLandInTheLauncherState) {
  const struct {
    const char* code;
    double expected;
  } cases[] = {
      {"_launcher.borderColor = 0x12345678 return _launcher.borderColor", 0x345678},
      {"_launcher.titleColor = 0xFFFFFFFF return _launcher.titleColor", -1},
      {"_launcher.width = 999.6 return _launcher.width", 1000},
      {"_launcher.height = 2.5 return _launcher.height", 2},
      {"_launcher.borderWidth = 3 return _launcher.borderWidth", 3},
      {"_launcher.appSize = 100 return _launcher.appSize", 100},
      {"_launcher.appTimeout = 5000 return _launcher.appTimeout", 5000},
  };
  for (const auto& c : cases) EXPECT_EQ(Number(c.code), c.expected) << c.code;
  LauncherState& state = GetLauncherState();
  EXPECT_EQ(GetLauncherMainWindow().titleColor, 0xFFFFFFFFu);
  EXPECT_EQ(GetLauncherMainWindow().borderColor, 0x345678u);
  EXPECT_EQ(state.width, 1000);

  Run("_launcher.title = nil _launcher.appName = 'Game' _launcher.titleFont = '\xE5\xAE\x8B\xE4\xBD\x93' "
      "_launcher.passArgs = '-x'");
  EXPECT_EQ(Utf8(state.title.Buffer()), "nil");
  EXPECT_EQ(Utf8(state.appName.Buffer()), "Game");
  EXPECT_EQ(Utf8(GetLauncherMainWindow().titleFont.Buffer()), "\xE5\xAE\x8B\xE4\xBD\x93");
  EXPECT_EQ(Utf8(state.passArgs.Buffer()), "-x");

  Run("_launcher.resizable = 0");  // 0 is true in the script language
  EXPECT_EQ(state.windowFlags & 0x80, 0u);
  Run("_launcher.resizable = false _launcher.maximAtStart = 1 _launcher.useCurrentPath = true "
      "_launcher.appAutoStart = 'yes'");
  EXPECT_EQ(state.windowFlags, 0x71u | 0x80u | 0x100u);
  EXPECT_TRUE(Bool("return _launcher.resizable == false and _launcher.maximAtStart == true"));
  EXPECT_EQ(state.useCurrentPath, 1);
  EXPECT_EQ(state.appAutoStart, 1);
}

TEST_F(LauncherScriptTest, ReadOnlyAndUnknownNamesAreStoredRaw) {
  EXPECT_EQ(Number("_launcher.screenWidth = 1 return _launcher.screenWidth"), 1);
  EXPECT_EQ(Number("_launcher.widht = 7 return rawget(_launcher, 'widht')"), 7);
  EXPECT_EQ(GetLauncherState().width, 1200);
}

TEST_F(LauncherScriptTest, TickCountsMilliseconds) {
  // Busy-waits on the clock itself: ends only if tick advances in milliseconds.
  EXPECT_TRUE(Bool("local a = _launcher.tick repeat until _launcher.tick - a >= 5 "
                   "return _launcher.tick > a and _launcher.tick % 1 == 0"));
}

TEST_F(LauncherScriptTest, ButtonClickHandlers) {
  Run("b = _LauncherButton.new() clicks = '' b.onClick = 5");
  auto* button = static_cast<NivraLauncherButton*>(static_cast<ScriptObject*>(
      manager->GetField(nullptr, "b").AsPointer()));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->mClickHandler, 0);
  CallButtonClickHandler(manager.get(), button);  // nothing to call
  Run("b.onClick = function(self) clicks = clicks .. 'first' end");
  EXPECT_EQ(button->mClickHandler, 16);
  EXPECT_EQ(Number("return b.onClick"), 0);
  EXPECT_TRUE(Bool("return rawget(b, 'onClick') == nil"));
  Run("b.onClick = function(...) clicks = clicks .. 'second' .. select('#', ...) end");  // called without arguments
  EXPECT_EQ(button->mClickHandler, 16);
  CallButtonClickHandler(manager.get(), button);
  EXPECT_EQ(Str("return clicks"), "second0");
  Run("b.onClick = nil");
  EXPECT_EQ(button->mClickHandler, 0);
  CallButtonClickHandler(manager.get(), button);
  EXPECT_EQ(Str("return clicks"), "second0");
}

TEST_F(LauncherScriptTest, PrintAndInfoWriteOneTraceLine) {
  const struct {
    const char* code;
    const char* line;
  } cases[] = {
      {"print(1, 'a', nil, true)", "1, a, nil, true"},
      {"_info(1.5, false)", "1.5, false"},
      {"print()", ""},
      {"print(setmetatable({}, {__tostring = function() return 'custom' end}))", "custom"},
  };
  for (const auto& c : cases) {
    TraceLines().clear();
    Run(c.code);
    ASSERT_EQ(TraceLines().size(), 1u) << c.code;
    EXPECT_EQ(TraceLines()[0], c.line) << c.code;
  }
  TraceLines().clear();
  Run("print({}, print)");
  ASSERT_EQ(TraceLines().size(), 1u);
  EXPECT_TRUE(MatchesShape(TraceLines()[0], "table: 0x########, function: 0x########"))
      << TraceLines()[0];
  EXPECT_TRUE(Bool("return select('#', print('x')) == 0"));
}

}  // namespace
}  // namespace NivraTest
