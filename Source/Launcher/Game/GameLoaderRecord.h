#pragma once
// The game loader's one process-wide record. It begins with the C record that
// "[NIVRA-3D]" publishes (NivraGameHost.h), so outside code sees a versioned C
// layout and never this one. User-interface thread only, except `progress`,
// which the download worker writes with atomic stores.
#include <cstdint>

#include "Common/Array.h"
#include "Common/MemoryBuffer.h"
#include "Common/String.h"
#include "Launcher/Game/NivraGameHost.h"
#include "Net/TaskThread.h"
#include "Net/TransferHandle.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

class Font;
class Image;

// The seven exports, as the launcher calls them.
using ModuleCreate = int32_t (*)(NivraWindow, const char16_t*, const char16_t*, const char16_t*, int32_t);
using ModuleSetup = int32_t (*)(const char16_t*, const char16_t*);
using ModuleUpdate = int32_t (*)(NivraWindow, uint32_t);
using ModuleRender = int32_t (*)(NivraWindow);
using ModuleMessage = int32_t (*)(NivraWindow, uint32_t, uintptr_t, intptr_t);
using ModuleDelete = int32_t (*)(NivraWindow);
using ModuleProgress = void (*)();

struct ModuleExports {
  ModuleCreate create = nullptr;
  ModuleDelete destroy = nullptr;
  ModuleSetup setup = nullptr;
  ModuleUpdate update = nullptr;
  ModuleRender render = nullptr;
  ModuleMessage message = nullptr;
  ModuleProgress progress = nullptr;
};

struct GameLoader {
  NivraGameRecord shared;  // first: its address is the one published

  WindowHandle gameWindow() const { return reinterpret_cast<WindowHandle>(shared.gameWindow); }
  WindowHandle topWindow() const { return reinterpret_cast<WindowHandle>(shared.topWindow); }

  String source;          // an address, or "local:\\" / "local://" and a path
  String expectedDigest;  // engine digest text of the module file; empty for local sources
  String loaderPath;      // where the module file is or will be
  bool deleteOnUnload = false;

  void* module = nullptr;  // dlopen handle
  ModuleExports exports;
  bool createCalled = false;  // _NivraCreate was called: _NivraDelete comes before unloading
  bool created = false;       // ... and answered success: the module is updated and rendered

  // The loading screen.
  Image* picture = nullptr;
  Font* smallFont = nullptr;
  Font* largeFont = nullptr;
  uint32_t frameIndex = 0;
  uint32_t frameTime = 0;
  uint32_t lastTick = 0;

  // The download.
  TaskThread* downloadTask = nullptr;
  TransferHandle* httpContext = nullptr;
  MemoryBuffer downloadBuffer;
  uint32_t stallStart = 0;  // tick when the progress was first seen standing still, 0 when moving
  uint32_t hostIndex = 0;   // 0 the address's own host, i >= 1 the i-th alternate
  uint32_t roundStart = 0;  // when the next round over the hosts starts after one of wrong bytes; 0 none
  Array<String> alternateHosts;

  Array<String> setupNames, setupValues;  // kept in step

  // The clock of the stall detection and of the ticks (tests set their own);
  // null is the engine clock. Kept by ResetGameLoader.
  uint32_t (*clock)() = nullptr;

  float& progress() { return shared.progress; }
  bool started() const { return shared.started != 0; }
};

// The record (made on first use, lives for the process).
GameLoader& GetGameLoader();

// Every field back to zero or empty (lists emptied), the C record's header
// filled in, lastTick = now. Frees nothing: the caller has released what the
// record held.
void ResetGameLoader(GameLoader& loader);

}  // namespace Nivra
