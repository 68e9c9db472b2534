#include "Launcher/Game/GameLoaderRecord.h"

#include "Platform/Clock.h"

namespace Nivra {

GameLoader& GetGameLoader() {
  static GameLoader* loader = [] {
    auto* made = new GameLoader;  // lives for the process: its address is published
    ResetGameLoader(*made);
    return made;
  }();
  return *loader;
}

void ResetGameLoader(GameLoader& loader) {
  loader.shared = NivraGameRecord{};
  loader.shared.magic = NIVRA_GAME_RECORD_MAGIC;
  loader.shared.version = NIVRA_GAME_RECORD_VERSION;
  loader.shared.size = sizeof(NivraGameRecord);
  loader.source = String();
  loader.expectedDigest = String();
  loader.loaderPath = String();
  loader.deleteOnUnload = false;
  loader.module = nullptr;
  loader.exports = ModuleExports();
  loader.createCalled = false;
  loader.created = false;
  loader.picture = nullptr;
  loader.smallFont = nullptr;
  loader.largeFont = nullptr;
  loader.frameIndex = 0;
  loader.frameTime = 0;
  loader.downloadTask = nullptr;
  loader.httpContext = nullptr;
  loader.downloadBuffer.Clear();
  loader.stallStart = 0;
  loader.hostIndex = 0;
  loader.roundStart = 0;
  loader.alternateHosts.Clear();
  loader.setupNames.Clear();
  loader.setupValues.Clear();
  loader.lastTick = loader.clock ? loader.clock() : GetTickMilliseconds();
}

}  // namespace Nivra
