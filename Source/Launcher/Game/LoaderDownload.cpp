// The module's download: one asynchronous fetch at a time, a stall clock that
// moves to the next host when the progress stands still at 0 or 0.5 for more
// than 5 seconds, and the same move when the bytes have the wrong digest. The
// hosts are the address's own and the alternates of the setup parameter
// "cdnip", in turn; every request names the address's own host in "Host:".
//
// The stall clock starts afresh with each attempt: a restarted download gets
// its full 5 seconds before the next move. When the turn comes back to the
// address's own host after wrong bytes, the next round waits those 5 seconds
// too: hosts that serve a wrong module would otherwise be asked for it again
// at once, whole, as fast as they answer.
#include <cstdio>

#include "Common/Compression.h"
#include "Common/Digest.h"
#include "Common/Log.h"
#include "Common/StringFormatter.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/Game/GameLoaderRecord.h"
#include "Platform/ReplacementFile.h"
#include "Net/InfoServer.h"
#include "Net/NetState.h"
#include "Net/WebTransfer.h"
#include "Platform/Clock.h"
#include "Platform/Directories.h"
#include "Platform/FileAttributes.h"
#include "Platform/Thread.h"

namespace Nivra {

namespace {

// The module is replaced whole (a temporary file in its folder, flushed,
// renamed over it), so a module that is mapped keeps its old bytes and a
// reader never sees half a file.
bool WriteModuleFile(const GameLoader& loader) {
  const MemoryBuffer& bytes = loader.downloadBuffer;
  return ReplaceFileBytes(loader.loaderPath, bytes.Data(), uint32_t(bytes.Size()), kProgramFileMode) == 1;
}

void StopDownloadTask(GameLoader& loader) {
  freeTaskThread(loader.downloadTask);
  loader.downloadTask = nullptr;
}

void MoveToNextHost(GameLoader& loader, bool wrongBytes) {
  loader.hostIndex = (loader.hostIndex + 1) % uint32_t(loader.alternateHosts.Length() + 1);
  if (wrongBytes && loader.hostIndex == 0) {
    uint32_t start = GameLoaderNow() + _NET_STALL_MS;
    loader.roundStart = start == 0 ? 1 : start;
    return;
  }
  startDownload();
}

}  // namespace

uint32_t GameLoaderNow() {
  GameLoader& loader = GetGameLoader();
  return loader.clock ? loader.clock() : GetTickMilliseconds();
}

void startDownload() {
  GameLoader& loader = GetGameLoader();
  if (loader.source.IsEmpty()) return;
  String host = hostOf(loader.source);
  if (loader.httpContext == nullptr) {
    loader.httpContext = createTransferHandle();
    if (!host.IsEmpty()) addTransferHeader(loader.httpContext, Format(u"Host: %ls", host));
  }
  StopDownloadTask(loader);
  loader.roundStart = 0;
  publishProgress(&loader.progress(), 0.0f);
  loader.downloadBuffer.Clear();
  // Each attempt gets its full time, counted from its start: a host that never
  // answers is left after 5 s however seldom the tick looks.
  uint32_t now = GameLoaderNow();
  loader.stallStart = now == 0 ? 1 : now;
  String address = loader.source;
  uint32_t index = loader.hostIndex;
  if (index >= 1 && index <= uint32_t(loader.alternateHosts.Length()) && !host.IsEmpty() &&
      !loader.alternateHosts[int32_t(index - 1)].IsEmpty())
    address.Replace(host, loader.alternateHosts[int32_t(index - 1)]);
  loader.downloadTask =
      downloadToBuffer(address, &loader.downloadBuffer, 0, 0, -1, loader.httpContext, nullptr, &loader.progress());
}

bool pollDownload() {
  GameLoader& loader = GetGameLoader();
  if (loader.loaderPath.IsEmpty()) return false;
  if (loader.downloadTask == nullptr) {
    if (loader.roundStart != 0 && int32_t(GameLoaderNow() - loader.roundStart) >= 0) startDownload();
    return false;
  }
  float progress = readProgress(&loader.progress());
  if (progress == 0.0f || progress == 0.5f) {
    uint32_t now = GameLoaderNow();
    if (loader.stallStart == 0) loader.stallStart = now == 0 ? 1 : now;
    if (now - loader.stallStart > _NET_STALL_MS) {
      PrintMessage(u"[MC] Loader download stalled, host %d", int32_t(loader.hostIndex));
      MoveToNextHost(loader, false);
    }
    return false;
  }
  loader.stallStart = 0;
  if (progress != 1.0f) return false;
  // The worker has finished; its bytes are read only once it is stopped.
  StopDownloadTask(loader);
  DecompressBuffer(loader.downloadBuffer);
  String digest = FormatDigest(DigestStart(loader.downloadBuffer.Data(), size_t(loader.downloadBuffer.Size())));
  if (!digest.EqualsIgnoreCase(loader.expectedDigest)) {
    PrintMessage(u"[MC] Loader digest %ls mismatch %ls, host %d", digest, loader.expectedDigest,
                 int32_t(loader.hostIndex));
    MoveToNextHost(loader, true);
    return false;
  }
  bool written = WriteModuleFile(loader);
  if (!written && (IsFile(loader.loaderPath) || IsDirectory(loader.loaderPath))) {
    // The file cannot be replaced: a copy of its own, deleted at unload.
    loader.loaderPath = GetNameWithoutExtension(loader.loaderPath) + Format(u"-%.8x.lod", CurrentThreadId());
    loader.deleteOnUnload = true;
    written = WriteModuleFile(loader);
  }
  loader.downloadBuffer.Clear();
  if (!written) {
    LogError(u"[MC] Failed to write loader file %ls", loader.loaderPath);
    return false;
  }
  return true;
}

}  // namespace Nivra
