#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Common/AnsiCodePage.h"
#include "Common/EngineCore.h"
#include "Launcher/LauncherState.h"
#include "Launcher/Startup.h"

using namespace Nivra;

namespace {
std::u16string U(const String& s) { return std::u16string(s.Buffer(), size_t(s.Length())); }

std::string RunProgram(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  *status = pclose(pipe);
  return output;
}
}  // namespace

TEST(Startup, CommandLineIsQuotedAndCut) {
  EXPECT_EQ(U(BuildCommandLine({"/copy", "c:\\a dir\\x.exe"})), u"/copy \"c:\\a dir\\x.exe\"");
  EXPECT_EQ(U(BuildCommandLine({})), u"");
  std::string longArgument(2000, 'x');
  EXPECT_EQ(BuildCommandLine({longArgument}).Length(), 1023);

  SetAnsiCharset("936");
  EXPECT_EQ(U(BuildCommandLine({"\xD6\xD0"})), u"\u4E2D");
  SetAnsiCharset("");
}

TEST(Startup, StateStartsWithItsInitialValues) {
  LauncherState& state = GetLauncherState();
  EXPECT_EQ(state.windowFlags, 0x71u);
  EXPECT_EQ(state.width, 1200);
  EXPECT_EQ(state.height, 900);
  EXPECT_EQ(state.appSize, 900);
  EXPECT_EQ(state.appTimeout, 3000);
  EXPECT_EQ(U(state.cleanPromptCaption), u"\u63D0\u793A");
  EXPECT_EQ(state.mcType, 0);
  EXPECT_TRUE(state.pageList.Pages().empty());
  EXPECT_EQ(GetLauncherGlobals().quitState, 0);
}

TEST(Startup, SecondStateIsReportedAndDoesNotReplaceTheFirst) {
  std::u16string errors;
  gEngineCore->errorSink = [](Text text, void* data, int) {
    *static_cast<std::u16string*>(data) += text;
    return 1;
  };
  gEngineCore->errorSinkData = &errors;
  LauncherState* first = &GetLauncherState();
  {
    LauncherState second;
    EXPECT_EQ(LauncherState::Instance(), first);
  }
  EXPECT_EQ(LauncherState::Instance(), first);
  gEngineCore->errorSink = nullptr;
  gEngineCore->errorSinkData = nullptr;
  EXPECT_NE(errors.find(u"Assertion Failed : sSingleton == _null"), std::u16string::npos);
  EXPECT_NE(errors.find(u"Common/Singleton"), std::u16string::npos);
}

TEST(Startup, LauncherStartsAndShutsDownWithItsLog) {
  int status = 0;
  std::string log = RunProgram(std::string(NIVRA_LAUNCHER_PATH) + " /regserver \"a b\" 2>&1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(log.find("[MC] Start nivra in"), std::string::npos) << log;
  EXPECT_NE(log.find("cmd : /regserver \"a b\""), std::string::npos) << log;
  EXPECT_NE(log.find("[KL] Lua ScriptManager Created"), std::string::npos) << log;
  EXPECT_NE(log.find("[MC] Shutdown complete"), std::string::npos) << log;
}

TEST(Startup, ConfigurationScriptFromTheCurrentFolderRuns) {
  char folder[] = "/tmp/nivra-startup-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string script = std::string(folder) + "/launcher.lua";
  FILE* file = fopen(script.c_str(), "w");
  fputs("print('script sees', _launcher.cmd, _launcher.exeName)\n", file);
  fclose(file);
  int status = 0;
  std::string log = RunProgram("cd " + std::string(folder) + " && " + NIVRA_LAUNCHER_PATH + " /copy 2>&1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(log.find("script sees, /copy, nivra\n"), std::string::npos) << log;
  std::remove(script.c_str());
  rmdir(folder);
}

TEST(Startup, BuiltInScriptResourceComesBeforeTheFile) {
  char folder[] = "/tmp/nivra-builtin-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string dir = folder;
  int status = 0;
  RunProgram("cp " + std::string(NIVRA_LAUNCHER_PATH) + " " + dir + "/launcher", &status);
  ASSERT_EQ(status, 0);
  FILE* file = fopen((dir + "/builtin.lua").c_str(), "w");
  fputs("print('built-in script', _launcher.cmd)\n", file);
  fclose(file);
  file = fopen((dir + "/launcher.lua").c_str(), "w");
  fputs("print('file script')\n", file);
  fclose(file);
  RunProgram(std::string(NIVRA_TOOL_PATH) + " resources add " + dir + "/launcher LAUNCHER.LUA " + dir + "/builtin.lua", &status);
  ASSERT_EQ(status, 0);
  std::string log = RunProgram("cd " + dir + " && ./launcher go 2>&1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(log.find("built-in script, go"), std::string::npos) << log;
  EXPECT_EQ(log.find("file script"), std::string::npos) << log;
  RunProgram("rm -rf " + dir, &status);
}
