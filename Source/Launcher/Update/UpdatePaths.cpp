// Names and command lines of the self-update, and the helpers its steps share.
#include "Common/CommandLine.h"
#include "Common/StringFormatter.h"
#include "Launcher/Update/SelfUpdate.h"
#include "Launcher/Update/UpdateSupport.h"
#include "Platform/AlertableSleep.h"
#include "Platform/Clock.h"
#include "Platform/Directories.h"
#include "Platform/Ui/Message.h"
#include "Platform/Ui/MessageQueue.h"
#include "Window/FrameWindow.h"

namespace Nivra {

namespace {

// The pause between two attempts to replace or delete a file.
constexpr uint32_t kRetryPauseMs = 10;

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

String ApplicationFolder(Text profile, Text appName) { return Format(u"%ls/nivra/%ls", profile, appName); }

}  // namespace

String downloadedProgramPath(Text profile, Text appName, Text md5) {
  return Format(u"%ls/%ls[%ls]", ApplicationFolder(profile, appName), appName, md5);
}

bool isMd5Text(const String& text) {
  if (text.Length() != 32) return false;
  for (int32_t i = 0; i < text.Length(); ++i)
    if (!IsHexDigit(*text.CharAt(i))) return false;
  return true;
}

bool isDownloadedProgram(Text path, Text profile, Text appName) {
  if (GetParentFolder(path) != ApplicationFolder(profile, appName)) return false;
  String name = GetFileName(path);
  String prefix = String(appName) + u"[";
  // "<appName>[" + 32 hexadecimal digits + "]"
  if (name.Length() != prefix.Length() + 33 || !name.StartsWith(prefix.Buffer()) || *name.CharAt(name.Length() - 1) != u']')
    return false;
  return isMd5Text(name.SubString(prefix.Length(), 32));
}

String unquotedPath(Text path) {
  String text(path);
  text.Trim(u" ");
  if (text.Length() >= 2 && text.StartsWithChar(u'"') && *text.CharAt(text.Length() - 1) == u'"') {
    std::vector<String> parts = ParseCommandLine(text.Buffer());
    if (parts.size() == 1) return parts[0];
  }
  return text;
}

String deleteCommandLine(Text path, Text passArgs, Text downloaded) {
  return Format(u"%ls %ls /delete %ls", QuoteArgument(path), passArgs, QuoteArgument(downloaded));
}

void setUpdateProgress(float value) {
  SetFrameProgress(kProgressWindow, value);  // nothing without the window
}

void dispatchOneMessageAndWait() {
  Message message;
  bool took = PeekMessage(&message, nullptr, 0, 0, PM_REMOVE);
  if (took && message.message != WM_QUIT) {
    TranslateMessage(&message);
    DispatchMessage(&message);
  } else if (took) {
    // A quit belongs to the loop that runs after start-up.
    PostQuitMessage(int32_t(message.wParam));
  }
  AlertableSleep(kRetryPauseMs);
}

}  // namespace Nivra
