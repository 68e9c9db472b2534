// Message 1086, a named call into the launcher from the game module (or any
// sender): the kick function logs the player off, "refresh" reloads the game
// at an address, "logindone" marks the login as complete, "openvideo" opens
// the floating video window. Other names belong to the game module.
#include "Common/Log.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/Flow/MessageHandlers.h"
#include "Launcher/LauncherState.h"
#include "Net/NetState.h"
#include "Platform/Ui/MessageQueue.h"

namespace Nivra {

namespace {

constexpr int32_t kVideoArguments = 6;

int32_t IntegerArgument(const Variable& value) {
  int32_t kind = value.Kind();
  bool number = kind >= kVariableInt8 && kind <= kVariableDouble;
  return number ? int32_t(value.AsInteger()) : 0;
}

Text TextArgument(const InvokeArguments* arguments, int32_t index) {
  if (arguments == nullptr || index >= arguments->values.Length()) return u"";
  return arguments->values[index].AsText();
}

// Logs the player off to the exit address, or to the answer's login-done address.
void Kick() {
  const LauncherState& state = GetLauncherState();
  const String& target = state.exitAddress.IsEmpty() ? GetLauncherNetState().loginDoneAddress : state.exitAddress;
  if (target.IsEmpty()) return;
  PrintMessage(u"[MC] Logoff to %ls", target);
  switchLocation(false, target.Buffer());
  PostQuitMessage(0);
}

void OpenVideo(InvokeArguments* arguments) {
  int32_t count = arguments == nullptr ? 0 : arguments->values.Length();
  if (count < kVideoArguments) {
    PrintMessage(u"[MC] Open video param count error %d", count);
    return;
  }
  const Array<Variable>& values = arguments->values;
  bool opened = openVideoWindow(IntegerArgument(values[0]), IntegerArgument(values[1]), IntegerArgument(values[2]),
                                IntegerArgument(values[3]), values[4].AsText(), values[5].AsText());
  arguments->result.Reset(nullptr, kVariableBoolean);
  arguments->result.SetInteger(opened ? 1 : 0);
}

}  // namespace

int32_t handleInvoke(WParam wParam, LParam lParam) {
  auto name = reinterpret_cast<Text>(wParam);
  String function(name != nullptr ? name : u"");
  auto* arguments = reinterpret_cast<InvokeArguments*>(lParam);
  PrintMessage(u"[MC] _WM_INVOKE called, %ls", function);
  const String& kick = GetLauncherState().kickFunction;
  // An unset kick function matches no call, not one without a name.
  if (!kick.IsEmpty() && function == kick) {
    Kick();
  } else if (function == u"refresh") {
    if (arguments == nullptr) return 1;
    switchLocation(false, TextArgument(arguments, 0));
    PostQuitMessage(0);
  } else if (function == u"logindone") {
    GetLauncherGlobals().loginDone = 1;
  } else if (function == u"openvideo") {
    OpenVideo(arguments);
  } else {
    return forwardMessage(WM_LAUNCHER_INVOKE, wParam, lParam);
  }
  return 1;
}

}  // namespace Nivra
