// Role 0 of the self-update: the channel report, the comparison of the
// operator's MD5 text with the program's own, the download of the newer build
// and its start with "/copy". Every way out leaves the progress bar at 0.9.
#include "Common/CommandLine.h"
#include "Common/Digest.h"
#include "Common/Log.h"
#include "Common/StringEncoding.h"
#include "Common/StringFormatter.h"
#include "Launcher/Install/InstallFolders.h"
#include "Launcher/LauncherState.h"
#include "Launcher/Update/SelfUpdate.h"
#include "Launcher/Update/UpdateSupport.h"
#include "Net/NetState.h"
#include "Net/WebTransfer.h"
#include "Platform/FileDigest.h"
#include "Platform/FileFunctions.h"
#include "Platform/ProcessInfo.h"
#include "Shell/ProgramCheck.h"
#include "Shell/UserFolders.h"
#include "Window/FrameWindow.h"
#include "Window/MessagePump.h"

namespace Nivra {

namespace {

// One attempt of at most this long for the report and the MD5 text.
constexpr int32_t kFetchLimitMs = 3000;
// The MD5 text is read as at most this many characters.
constexpr int32_t kMd5TextChars = 1023;
constexpr float kCheckEnds = 0.9f;
constexpr float kDownloadStarts = 0.1f;
// The download fills the bar up to the check's end.
constexpr float kDownloadShare = 0.9f;

void ClearSlot(DownloadSlot& slot) {
  publishProgress(&slot.progress, 0.0f);
  slot.buffer.Clear();
}

// A synchronous fetch into the main slot's buffer; the answer, whatever it
// is, is what the buffer holds afterwards.
void FetchIntoSlot(DownloadSlot& slot, const String& url) {
  ClearSlot(slot);
  downloadToBuffer(url.Buffer(), &slot.buffer, kFetchLimitMs, 0, -1, nullptr, u"", &slot.progress);
}

// The channel report: the operator counts the request, the answer is dropped.
void SendReport(DownloadSlot& slot, const String& url) {
  if (url.IsEmpty()) return;
  PrintMessage(u"[MC] Report to url %ls", url);
  FetchIntoSlot(slot, url);
  ClearSlot(slot);
}

// The operator's MD5 text of the newer build, read in the ANSI code page up
// to its first zero byte; empty without an address.
String FetchRemoteMd5(DownloadSlot& slot, const String& url) {
  if (url.IsEmpty()) return String();
  PrintMessage(u"[MC] Start download mc md5 from %ls", url);
  FetchIntoSlot(slot, url);
  const char zero = 0;
  slot.buffer.AppendData(&zero, 1);
  char16_t text[kMd5TextChars + 1];
  AnsiToUnicode(text, kMd5TextChars + 1, reinterpret_cast<const char*>(slot.buffer.Data()));
  ClearSlot(slot);
  return String(text);
}

String FileMd5Text(Text path) { return FormatDigest(DigestFile(path)); }

void StartDownload(DownloadSlot& slot, const String& url, const String& target) {
  if (url.IsEmpty()) return;
  PrintMessage(u"[MC] Start download mc from %ls", url);
  startSlotDownload(slot, url.Buffer(), target.Buffer(), _NET_KIND_NEW_LAUNCHER);
}

// Idle work while the download runs: the bar follows it, and the pump ends
// once the slot has finished (saved, or stalled).
int32_t WatchDownload(uint32_t) {
  DownloadSlot& slot = GetLauncherNetState().main;
  if (slot.task == nullptr) return 0;
  setUpdateProgress(kDownloadShare * readProgress(&slot.progress));
  return pollNetState(slot) ? 0 : 1;
}

// A stalled download, or one the player walked away from, is stopped here:
// nothing of it may be saved later.
void StopDownload(DownloadSlot& slot) {
  resetDownloadSlot(slot, slot.kind);
  slot.saveAs = String();
}

void WaitForDownload(DownloadSlot& slot) {
  FrameWindow* progress = FindFrameWindow(kProgressWindow);
  if (progress == nullptr || slot.task == nullptr) return;
  const bool busy = true;
  pumpMessages(progress->hwnd, WatchDownload, &busy);
  StopDownload(slot);
}

// Steps 7 to 12: download, verify and start the newer build.
void InstallNewerBuild(const LauncherState& state, DownloadSlot& slot, const String& remote) {
  setUpdateProgress(kDownloadStarts);
  String target = downloadedProgramPath(userProfileFolder(), state.appName, remote);
  StartDownload(slot, state.mcUrl, target);
  WaitForDownload(slot);
  if (GetLauncherGlobals().quitState == kQuitForRestart) {
    DeleteFile(target);
    return;
  }
  String downloaded = FileMd5Text(target);
  if (downloaded != remote) {
    PrintMessage(u"[MC] MC download fail, md5 %ls mismatch %ls", downloaded, remote);
    DeleteFile(target);
    return;
  }
  String parameters = state.passArgs.IsEmpty() ? String() : state.passArgs + u" ";
  parameters += u"/copy ";
  parameters += QuoteArgument(GetModulePath());
  // The new build runs only once it passes the publisher check; a refused
  // file is logged and deleted there.
  if (startCheckedProgram(target, parameters, u"")) {
    GetLauncherGlobals().quitState = kQuitForRestart;
    return;
  }
  PrintMessage(u"[MC] New mc %ls did not start, keeping %ls", target, GetModulePath());
  DeleteFile(target);
}

void CheckForNewerBuild(const LauncherState& state, DownloadSlot& slot) {
  if (readMcConfigLine().SearchString(u"noautoupgrade") >= 0) {
    PrintMessage(u"[MC] Upgrade disabled by local config");
    return;
  }
  String remote = FetchRemoteMd5(slot, state.mcMd5Url);
  // The text names the downloaded file: anything but 32 hexadecimal digits
  // is refused before it can reach a path.
  if (!isMd5Text(remote)) {
    PrintMessage(u"[MC] Get mc md5 fail %ls", remote);
    return;
  }
  String local = FileMd5Text(GetModulePath());
  PrintMessage(u"[MC] Local mc md5 %ls, remote mc md5 %ls", local, remote);
  if (local == remote) return;
  InstallNewerBuild(state, slot, remote);
}

}  // namespace

void updateCheck() {
  if (FindFrameWindow(kProgressWindow) == nullptr) return;
  const LauncherState& state = GetLauncherState();
  DownloadSlot& slot = GetLauncherNetState().main;
  SendReport(slot, state.reportUrl);
  CheckForNewerBuild(state, slot);
  setUpdateProgress(kCheckEnds);
}

}  // namespace Nivra
