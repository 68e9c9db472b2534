#include "Launcher/Startup.h"

#include "Common/CommandLine.h"
#include "Common/Log.h"
#include "Common/StringEncoding.h"
#include "Common/StringFormatter.h"
#include "Launcher/FrameButtonClicks.h"
#include "Launcher/LauncherState.h"
#include "Launcher/ScriptConfiguration.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Platform/Directories.h"
#include "Platform/ProcessInfo.h"
#include "Script/LuaScriptManager.h"
#include "Window/FrameWindow.h"
#include "Window/WebWindow.h"

namespace Nivra {

namespace {

// Step 1: the command line, converted through the ANSI code page into 1024 characters.
void TakeCommandLine(LauncherState& state, const std::vector<std::string>& arguments) {
  state.cmd = BuildCommandLine(arguments);
}

// Step 2: the file name (with extension) of the program's own path.
void TakeExeName(LauncherState& state) { state.exeName = GetFileName(GetModulePath(), 1, 0); }

// Step 3: the current directory at start; empty when it cannot be read.
void TakeStartDirectory(LauncherGlobals& globals) { globals.startDirectory = GetCurrentDirectory(); }

// Step 6: the script manager, unless the core already has one.
LuaScriptManager* CreateScriptManager() {
  if (gEngineCore->scriptManager != nullptr) return gEngineCore->scriptManager;
  LuaScriptManager* manager = new LuaScriptManager();
  PrintMessage(u"[KL] Lua ScriptManager Created");
  return manager;
}

// Shuts the script manager down and destroys it (shutdown step 7, or step 12
// after an abort).
void DestroyScriptManager() {
  LuaScriptManager* manager = gEngineCore->scriptManager;
  if (manager == nullptr) return;
  manager->Shutdown();
  delete manager;
}

// Pages and skinned windows go before the script manager: their buttons and
// callbacks hold script objects. Shared by the normal shutdown and the
// script's abort, so neither leaves a window behind.
void DestroyWindowsAndScript(LauncherState& state, LauncherGlobals& globals) {
  // The other windows join this order as they land.
  state.pageList.destroyPages();
  for (uint32_t id = 0; id < uint32_t(kFrameWindowSlots); ++id) DestroyFrameWindow(id);
  globals.gamePage = nullptr;
  DestroyScriptManager();
}

void Shutdown(LauncherState& state, LauncherGlobals& globals) {
  DestroyWindowsAndScript(state, globals);
  PrintMessage(u"[MC] Shutdown complete");
}

}  // namespace

String BuildCommandLine(const std::vector<std::string>& arguments) {
  std::vector<String> wide;
  wide.reserve(arguments.size());
  for (const std::string& argument : arguments) {
    // Each argument is converted alone so that quoting is judged on characters.
    char16_t* text = AnsiToUnicode(nullptr, 0, argument.c_str(), -1, nullptr);
    wide.emplace_back(text);
    delete[] text;
  }
  String line = JoinCommandLine(wide);
  if (line.Length() > kCommandLineLength) line.Remove(kCommandLineLength);
  return line;
}

int RunLauncher(const std::vector<std::string>& arguments) {
  LauncherState& state = GetLauncherState();
  LauncherGlobals& globals = GetLauncherGlobals();
  TakeCommandLine(state, arguments);
  TakeExeName(state);
  TakeStartDirectory(globals);
  PrintMessage(u"[MC] Start %ls in %ls, cmd : %ls", state.exeName, globals.startDirectory, state.cmd);

  LuaScriptManager* manager = CreateScriptManager();
  RegisterLauncherScripting(manager);
  manager->Startup();
  // The launcher window exists before the script runs; the script moves, sizes and dresses it.
  InstallFrameButtonHandler();
  NewFrameWin(0, state.title, 0, 0, 800, 600, kFrameLayered);

  RunConfigurationScript(manager);
  if (state.abortRequested) {
    // Step 12: nothing else is shown, cleaned or written.
    PrintMessage(u"[MC] Start-up aborted by the script");
    DestroyWindowsAndScript(state, globals);
    return 1;
  }

  Shutdown(state, globals);
  return 0;
}

}  // namespace Nivra
