// The properties of `_launcher`. They hold no state of their own: each reads
// and writes a field of LauncherState or of the main window record.
#include "Launcher/LauncherState.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Launcher/LauncherWindows.h"
#include "Platform/Clock.h"
#include "Platform/Ui/Screen.h"
#include "Script/ScriptTrampolines.h"
#include "Window/MainWindow.h"

namespace Nivra {

namespace {

using Self = NivraLauncher;

LauncherState& State() { return GetLauncherState(); }
MainWindow& Frame() { return GetLauncherMainWindow(); }

bool FlagSet(uint32_t flag) { return (State().windowFlags & flag) != 0; }

Text GetExeName(Self*) { return State().exeName.Buffer(); }
Text GetCmd(Self*) { return State().cmd.Buffer(); }
int32_t GetScreenWidth(Self*) { return GetSystemMetrics(SM_CXSCREEN); }
int32_t GetScreenHeight(Self*) { return GetSystemMetrics(SM_CYSCREEN); }
double GetTick(Self*) { return double(GetTickMilliseconds()); }

Text GetAppName(Self*) { return State().appName.Buffer(); }
void SetAppName(Self*, Text value) { State().appName = value; }
Text GetTitle(Self*) { return State().title.Buffer(); }
void SetTitle(Self*, Text value) { State().title = value; }
Text GetTitleFont(Self*) { return Frame().titleFont.Buffer(); }
void SetTitleFont(Self*, Text value) { Frame().titleFont = value; }
uint32_t GetTitleColor(Self*) { return Frame().titleColor; }
void SetTitleColor(Self*, uint32_t value) { Frame().titleColor = value; }
int32_t GetBorderWidth(Self*) { return Frame().borderWidth; }
void SetBorderWidth(Self*, int32_t value) { Frame().borderWidth = value; }
int32_t GetBorderColor(Self*) { return int32_t(Frame().borderColor); }
void SetBorderColor(Self*, int32_t value) { Frame().borderColor = uint32_t(value) & 0xFFFFFF; }
bool GetResizable(Self*) { return !FlagSet(kWindowNotResizable); }
void SetResizable(Self*, bool value) { State().SetWindowFlag(kWindowNotResizable, !value); }
int32_t GetWidth(Self*) { return State().width; }
void SetWidth(Self*, int32_t value) { State().width = value; }
int32_t GetHeight(Self*) { return State().height; }
void SetHeight(Self*, int32_t value) { State().height = value; }
bool GetMaximAtStart(Self*) { return FlagSet(kWindowMaximiseAtStart); }
void SetMaximAtStart(Self*, bool value) { State().SetWindowFlag(kWindowMaximiseAtStart, value); }
bool GetUseCurrentPath(Self*) { return State().useCurrentPath != 0; }
void SetUseCurrentPath(Self*, bool value) { State().useCurrentPath = value ? 1 : 0; }
int32_t GetAppSize(Self*) { return State().appSize; }
void SetAppSize(Self*, int32_t value) { State().appSize = value; }
int32_t GetAppTimeout(Self*) { return State().appTimeout; }
void SetAppTimeout(Self*, int32_t value) { State().appTimeout = value; }
bool GetAppAutoStart(Self*) { return State().appAutoStart != 0; }
void SetAppAutoStart(Self*, bool value) { State().appAutoStart = value ? 1 : 0; }
Text GetPassArgs(Self*) { return State().passArgs.Buffer(); }
void SetPassArgs(Self*, Text value) { State().passArgs = value; }

}  // namespace

void RegisterLauncherProperties(IScriptManager* manager) {
  BindReadOnlyProperty(manager, "exeName", &GetExeName);
  BindReadOnlyProperty(manager, "cmd", &GetCmd);
  BindReadOnlyProperty(manager, "screenWidth", &GetScreenWidth);
  BindReadOnlyProperty(manager, "screenHeight", &GetScreenHeight);
  BindReadOnlyProperty(manager, "tick", &GetTick);
  BindProperty(manager, "appName", &GetAppName, &SetAppName);
  BindProperty(manager, "title", &GetTitle, &SetTitle);
  BindProperty(manager, "titleFont", &GetTitleFont, &SetTitleFont);
  BindProperty(manager, "titleColor", &GetTitleColor, &SetTitleColor);
  BindProperty(manager, "borderWidth", &GetBorderWidth, &SetBorderWidth);
  BindProperty(manager, "borderColor", &GetBorderColor, &SetBorderColor);
  BindProperty(manager, "resizable", &GetResizable, &SetResizable);
  BindProperty(manager, "width", &GetWidth, &SetWidth);
  BindProperty(manager, "height", &GetHeight, &SetHeight);
  BindProperty(manager, "maximAtStart", &GetMaximAtStart, &SetMaximAtStart);
  BindProperty(manager, "useCurrentPath", &GetUseCurrentPath, &SetUseCurrentPath);
  BindProperty(manager, "appSize", &GetAppSize, &SetAppSize);
  BindProperty(manager, "appTimeout", &GetAppTimeout, &SetAppTimeout);
  BindProperty(manager, "appAutoStart", &GetAppAutoStart, &SetAppAutoStart);
  BindProperty(manager, "passArgs", &GetPassArgs, &SetPassArgs);
}

}  // namespace Nivra
