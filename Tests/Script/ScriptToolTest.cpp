// nivra-tool script FILE [ARGS...], run as a real process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct ToolRun {
  int exitCode;
  std::string output;  // stdout and stderr together
};

ToolRun RunTool(const std::string& arguments) {
  std::string command = std::string(NIVRA_TOOL_PATH) + " script " + arguments + " 2>&1";
  ToolRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t read;
  while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, read);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string WriteScript(const std::string& name, const std::string& code) {
  std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << code;
  return path;
}

TEST(ScriptTool, RunsAConfigurationScriptWithTheCommandLineAsCmd) {
  std::string path = WriteScript("tool_ok.lua",
                                 "_launcher.title = 'Demo'\n"
                                 "print('cmd=' .. _launcher.cmd, _launcher.title, _launcher.typeid)\n"
                                 "_info('width', _launcher.width)\n");
  ToolRun run = RunTool(path + " /copy 'c:\\my games'");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("[KL] Lua ScriptManager Created"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("cmd=/copy \"c:\\my games\", Demo, 29"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("width, 1200"), std::string::npos) << run.output;
}

TEST(ScriptTool, FailuresExitNonZeroWithTheErrorAndTraceback) {
  const struct {
    const char* name;
    const char* code;
    const char* expected;
  } cases[] = {
      {"tool_runtime.lua", "local function f() error('boom') end\nf()\n", "stack traceback"},
      {"tool_syntax.lua", "_launcher.width = = 3\n", "tool_syntax.lua:1:"},
      {"tool_native.lua", "local b = _LauncherButton.new()\nb.onClick = 1\nb:nosuch()\n", "nosuch"},
  };
  for (const auto& c : cases) {
    ToolRun run = RunTool(WriteScript(c.name, c.code));
    EXPECT_NE(run.exitCode, 0) << c.name;
    EXPECT_NE(run.output.find("nivra-tool: script"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
  }
  ToolRun missing = RunTool(::testing::TempDir() + "no_such_script.lua");
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.output.find("nivra-tool: cannot read script"), std::string::npos) << missing.output;
  EXPECT_NE(RunTool("").exitCode, 0);
}

}  // namespace
