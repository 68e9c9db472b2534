// script: runs a configuration script the way the launcher does (the same
// script manager, the same classes and globals, the command-line text of ARGS
// as `cmd`) without starting any window. The log goes to the console.
#include <cstdio>
#include <string>
#include <vector>

#include "Common/EngineCore.h"
#include "Common/Log.h"
#include "Common/MemoryBuffer.h"
#include "Common/StringEncoding.h"
#include "Common/StringFormatter.h"
#include "Launcher/LauncherState.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Common/Utf8Text.h"
#include "Launcher/Startup.h"
#include "NivraTool/ToolCommand.h"
#include "Platform/File.h"
#include "Platform/ProcessInfo.h"
#include "Script/LuaScriptManager.h"

namespace NivraTool {

namespace {

using namespace Nivra;

int RunScript(const Arguments& arguments) {
  if (arguments.empty()) return UsageError("script");
  String path = FromUtf8(arguments[0]);
  MemoryBuffer buffer;
  File file;
  if (!file.OpenRead(path) || !file.ReadAll(buffer)) return Fail("cannot read script \"" + arguments[0] + "\"");
  file.Close();

  gEngineCore->messageSink = ConsoleSink;
  gEngineCore->messageSinkData = nullptr;
  gEngineCore->errorSink = ConsoleSink;
  gEngineCore->errorSinkData = nullptr;

  LauncherState& state = GetLauncherState();
  state.cmd = BuildCommandLine(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  state.exeName = GetFileName(GetModulePath(), 1, 0);

  String error;
  {
    LuaScriptManager manager;
    PrintMessage(u"[KL] Lua ScriptManager Created");
    RegisterLauncherScripting(&manager);
    manager.Startup();
    manager.RunBuffer(buffer, kRunDiscardResult, path.Buffer());
    error = manager.GetLastScriptError();
    manager.Shutdown();
  }
  if (!error.IsEmpty()) return Fail("script \"" + arguments[0] + "\" failed: " + ToUtf8(error.Buffer()));
  return 0;
}

ToolCommandRegistrar sScriptCommand({"script",
                                     "  nivra-tool script FILE [ARGS...]   run a configuration script without "
                                     "windows; ARGS become `cmd`",
                                     RunScript});

}  // namespace

}  // namespace NivraTool
