// The host interface the launcher offers its loader module (NivraGameHost.h):
// one exported function answering a table of plain C functions. Every entry
// checks its arguments and does one thing on the user-interface thread.
#include "Launcher/Game/GameWindow.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Game/NivraGameHost.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"

namespace Nivra {

namespace {

WindowHandle HandleOf(NivraWindow game) { return reinterpret_cast<WindowHandle>(game); }

InvokeArguments* ArgumentsOf(NivraArgs* args) { return reinterpret_cast<InvokeArguments*>(args); }
const InvokeArguments* ArgumentsOf(const NivraArgs* args) { return reinterpret_cast<const InvokeArguments*>(args); }

// The main window: the top-level window of a game window; null for any other window.
WindowHandle MainWindowOf(NivraWindow game) {
  return IsGameWindow(HandleOf(game)) ? GetAncestor(HandleOf(game), GA_ROOT) : nullptr;
}

int32_t HostGetSurface(NivraWindow game, NivraSurface* surface) {
  return DescribeGameSurface(HandleOf(game), surface) ? 1 : 0;
}

int32_t HostPresent(NivraWindow game, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) {
  return PresentGamePixels(HandleOf(game), pixels, width, height, stride) ? 1 : 0;
}

intptr_t HostSendMessage(NivraWindow game, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowHandle main = MainWindowOf(game);
  return main ? SendMessage(main, message, wParam, lParam) : 0;
}

int32_t HostPostMessage(NivraWindow game, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowHandle main = MainWindowOf(game);
  return main && PostMessage(main, message, wParam, lParam) ? 1 : 0;
}

NivraArgs* HostArgsNew() { return reinterpret_cast<NivraArgs*>(new InvokeArguments); }

void HostArgsAddNumber(NivraArgs* args, double value) {
  if (!args) return;
  Variable number(nullptr, kVariableDouble);
  number.SetNumber(value);
  ArgumentsOf(args)->values.Append(number);
}

void HostArgsAddText(NivraArgs* args, const char16_t* text) {
  if (!args) return;
  Variable string(nullptr, kVariableString);
  string.SetString(text);
  ArgumentsOf(args)->values.Append(string);
}

void HostArgsAddBoolean(NivraArgs* args, int32_t value) {
  if (!args) return;
  Variable boolean(nullptr, kVariableBoolean);
  boolean.SetInteger(value != 0);
  ArgumentsOf(args)->values.Append(boolean);
}

int32_t HostArgsResult(const NivraArgs* args, double* value) {
  if (!args) return 0;
  const Variable& result = ArgumentsOf(args)->result;
  int32_t kind = result.Kind();
  if (kind < kVariableBoolean || kind > kVariableDouble || kind == kVariableChar) return 0;
  if (value) *value = result.AsNumber();
  return 1;
}

void HostArgsFree(NivraArgs* args) { delete ArgumentsOf(args); }

const NivraHostApi kHostApi = {
    sizeof(NivraHostApi), NIVRA_HOST_API_VERSION, HostGetSurface, HostPresent,    HostSendMessage,
    HostPostMessage,      HostArgsNew,            HostArgsAddNumber, HostArgsAddText, HostArgsAddBoolean,
    HostArgsResult,       HostArgsFree,
};

}  // namespace

}  // namespace Nivra

extern "C" __attribute__((visibility("default"))) const NivraHostApi* NivraHostGetApi(uint32_t version) {
  return version >= 1 && version <= NIVRA_HOST_API_VERSION ? &Nivra::kHostApi : nullptr;
}
