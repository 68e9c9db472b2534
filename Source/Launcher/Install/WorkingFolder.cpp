// Start-up: the Run value, the working folder and the log switch of "mc.cfg".
#include "Common/EngineCore.h"
#include "Common/Log.h"
#include "Common/StringFormatter.h"
#include "Common/TextReader.h"
#include "Launcher/Install/InstallFolders.h"
#include "Launcher/Install/InstallPaths.h"
#include "Launcher/LauncherState.h"
#include "Platform/Directories.h"
#include "Platform/Environment.h"
#include "Platform/FileAttributes.h"
#include "Platform/FileFunctions.h"
#include "Platform/LogFiles.h"
#include "Platform/ProcessInfo.h"
#include "Shell/RunAtLogon.h"

namespace Nivra {

namespace {

constexpr char16_t kDataFolder[] = u"data";

// A start folder inside the system's or the programs' folders never becomes
// the install folder.
bool MayHoldInstallFolder(const String& folder) {
  return folder.SearchString(u"windows", 0) < 0 && folder.SearchString(u"program", 0) < 0;
}

}  // namespace

void applyAutoStart() {
  LauncherState& state = GetLauncherState();
  if (state.appAutoStart) setRunAtLogon(GetModulePath(), state.title);
}

void chooseWorkingFolder() {
  LauncherState& state = GetLauncherState();
  if (state.useCurrentPath) {
    MakeDirectories(kDataFolder);
    SetHiddenAttribute(kDataFolder, 1);
    SetCurrentDirectory(kDataFolder);
    return;
  }
  String folder = installFolder();
  String current = GetCurrentDirectory();
  if (!IsFile(installMarkerPath(state.appName)) && IsDirectory(kDataFolder) && !current.IsEmpty() &&
      MayHoldInstallFolder(current)) {
    String data = current;
    data += u"/";
    data += kDataFolder;
    writeInstallMarker(state.appName, data);  // takes effect at the next start
  }
  SetCurrentDirectory(folder);
}

String readMcConfigLine() {
  TextReader reader;
  String line;
  if (LoadTextFile(reader, u"mc.cfg")) reader.ReadLine(line);
  return line;
}

void applyLogSwitch(Text mcConfigLine) {
  if (String(mcConfigLine).SearchString(u"mclog") < 0 || IsDebuggerPresent()) return;
  if (GetEnvironmentText(u"[NIVRA-DEBUG]") == u"YES") {
    gEngineCore->messageSink = ConsoleSink;
    gEngineCore->errorSink = ConsoleSink;
    gEngineCore->messageSinkData = nullptr;
    gEngineCore->errorSinkData = nullptr;
    return;
  }
  OpenLogFiles(Format(u"mc%d", int32_t(CurrentProcessId())));
}

}  // namespace Nivra
