#pragma once
// NetState: the launcher's download slots and the last info server answer.
// The launcher owns one record, created at start and freed at shutdown; the
// user-interface thread polls the slots from its idle work.
#include <cstdint>

#include "Common/Array.h"
#include "Common/MemoryBuffer.h"
#include "Common/String.h"
#include "Net/TaskThread.h"

namespace Nivra {

// Kinds of the main slot's download.
constexpr int32_t _NET_KIND_NONE = -1;
constexpr int32_t _NET_KIND_PLUGIN_SETUP = 2;
constexpr int32_t _NET_KIND_SERVER_INFO = 3;
constexpr int32_t _NET_KIND_NEW_LAUNCHER = 5;

// A progress that stays at exactly 0.0 or 0.5 for longer than this is a stall.
constexpr uint32_t _NET_STALL_MS = 5000;

struct DownloadSlot {
  TaskThread* task = nullptr;
  float progress = 0.0f;  // written by the worker with atomic stores
  MemoryBuffer buffer;
  String saveAs;
  int32_t kind = _NET_KIND_NONE;
  uint32_t stallSince = 0;  // tick count, 0 when no stall timer runs

  DownloadSlot() = default;
  DownloadSlot(const DownloadSlot&) = delete;
  DownloadSlot& operator=(const DownloadSlot&) = delete;
  ~DownloadSlot() { freeTaskThread(task); }
};

struct HallDownloadSlot {
  TaskThread* task = nullptr;
  float progress = 0.0f;
  MemoryBuffer buffer;
  String fileName;

  HallDownloadSlot() = default;
  HallDownloadSlot(const HallDownloadSlot&) = delete;
  HallDownloadSlot& operator=(const HallDownloadSlot&) = delete;
  ~HallDownloadSlot() { freeTaskThread(task); }
};

struct NetState {
  DownloadSlot main;
  HallDownloadSlot hall;

  // The last server information answer; values persist until overwritten.
  String resultCode;
  String userCaption;
  String imSwitch;
  String imAddress;
  String currentServerName;
  String loginDoneAddress;
  Array<String> serverNames;  // kept in step with serverAddresses
  Array<String> serverAddresses;
};

// Stops and frees the slot's task and clears everything of its download
// (progress, stall timer, buffer), ready for a new download of kind.
void resetDownloadSlot(DownloadSlot& slot, int32_t kind);

// Starts a whole-file download of url (no time limit, no cookie) into the
// slot's buffer with its progress published to the slot, after a reset; once
// complete the poll saves it as saveAs (fileName for the hall slot).
void startSlotDownload(DownloadSlot& slot, Text url, Text saveAs, int32_t kind);
void startSlotDownload(HallDownloadSlot& slot, Text url, Text fileName);

// Polls the main slot. False while nothing runs or the download is not complete.
// A progress stuck at 0.0 or 0.5 for more than 5 s returns (kind is 5) at once and
// leaves the task running. When complete: stops and frees the task, then for kinds
// 2 and 5 saves the buffer to saveAs (decompressed when it carries the compression
// header) as an executable program that replaces the old file whole, and returns
// (kind is 5); other kinds return true. A download that never completes is never
// saved.
bool pollNetState(DownloadSlot& slot);

// Polls the game-hall slot: once complete, frees the task, writes the buffer
// unchanged to the slot's file name (when set) the same way and returns true.
bool pollHallDownload(HallDownloadSlot& slot);

}  // namespace Nivra
