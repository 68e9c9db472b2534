#include "Net/NetState.h"

#include "Common/Compression.h"
#include "Common/Log.h"
#include "Net/WebTransfer.h"
#include "Platform/Clock.h"
#include "Platform/ReplacementFile.h"

namespace Nivra {

namespace {

// Every file saved here is a program (the plugin setup program, a new
// launcher build, the hall installer): it is written beside the old one,
// flushed, made executable and renamed over it, so a failure at any write
// leaves the old program or the new one whole, never a torn file that a
// later start would run.
void SaveBuffer(const MemoryBuffer& buffer, String& fileName) {
  int saved = ReplaceFileBytes(fileName, buffer.Data(), uint32_t(buffer.Size()), kProgramFileMode);
  PrintMessage(u"[MC] Save file to %ls, %d", fileName.Buffer(), saved);
  fileName = String();
}

template <typename Slot>
void ReleaseTask(Slot& slot) {
  freeTaskThread(slot.task);
  slot.task = nullptr;
  publishProgress(&slot.progress, 0.0f);
}

}  // namespace

bool pollNetState(DownloadSlot& slot) {
  if (slot.task == nullptr) return false;
  float progress = readProgress(&slot.progress);
  if (progress == 0.0f || progress == 0.5f) {
    uint32_t now = GetTickMilliseconds();
    if (slot.stallSince == 0) slot.stallSince = now;
    else if (now - slot.stallSince > _NET_STALL_MS) return slot.kind == _NET_KIND_NEW_LAUNCHER;
  } else {
    slot.stallSince = 0;
  }
  if (progress < 1.0f) return false;

  ReleaseTask(slot);
  slot.stallSince = 0;
  if (slot.kind != _NET_KIND_PLUGIN_SETUP && slot.kind != _NET_KIND_NEW_LAUNCHER) return true;
  if (!slot.saveAs.IsEmpty()) {
    if (IsCompressedData(slot.buffer.Data(), slot.buffer.Size())) DecompressBuffer(slot.buffer);
    SaveBuffer(slot.buffer, slot.saveAs);
  }
  return slot.kind == _NET_KIND_NEW_LAUNCHER;
}

void resetDownloadSlot(DownloadSlot& slot, int32_t kind) {
  ReleaseTask(slot);
  slot.stallSince = 0;
  slot.buffer.Clear();
  slot.kind = kind;
}

template <typename Slot>
void StartWholeFile(Slot& slot, Text url) {
  slot.task = downloadToBuffer(url, &slot.buffer, 0, 0, -1, nullptr, u"", &slot.progress);
}

void startSlotDownload(DownloadSlot& slot, Text url, Text saveAs, int32_t kind) {
  resetDownloadSlot(slot, kind);
  slot.saveAs = saveAs;
  StartWholeFile(slot, url);
}

void startSlotDownload(HallDownloadSlot& slot, Text url, Text fileName) {
  ReleaseTask(slot);
  slot.buffer.Clear();
  slot.fileName = fileName;
  StartWholeFile(slot, url);
}

bool pollHallDownload(HallDownloadSlot& slot) {
  if (slot.task == nullptr || readProgress(&slot.progress) < 1.0f) return false;
  ReleaseTask(slot);
  if (!slot.fileName.IsEmpty()) SaveBuffer(slot.buffer, slot.fileName);
  return true;
}

}  // namespace Nivra
