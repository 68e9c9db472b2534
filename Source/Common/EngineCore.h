#pragma once
// The one process-wide core record: random seed, log sinks and the pointers to
// the long-lived managers. Managers set their pointer when constructed and clear
// it when destroyed; nothing else writes them.
#include <cstdint>

#include "Common/Types.h"

namespace Nivra {

class ResourceManager;
class ResourceManifest;
class ResourceDownloader;
class LuaScriptManager;

// A log sink: text, its user data, newline non-zero when the text ends a line.
using LogSink = int (*)(Text text, void* userData, int newline);

struct EngineCore {
  uint32_t randomSeed;
  int32_t warnMainThreadLoads;
  LogSink messageSink;
  void* messageSinkData;
  LogSink errorSink;
  void* errorSinkData;
  void (*closeLogs)();
  void* activeWindow;
  ResourceManager* resourceManager;
  ResourceManifest* resourceManifest;
  ResourceDownloader* resourceDownloader;
  LuaScriptManager* scriptManager;
};

// Set at load time, never changes.
extern EngineCore* const gEngineCore;

}  // namespace Nivra
