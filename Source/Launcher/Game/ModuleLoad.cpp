// The module's life once its file is ready: check and load, create and set
// up, the tick that updates and renders it (or draws the loading screen), the
// forwarded messages, and the unload.
#include <dlfcn.h>

#include "Common/Log.h"
#include "Common/StringFormatter.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/Game/GameLoaderRecord.h"
#include "Launcher/Game/GameWindow.h"
#include "Launcher/Game/LoadingScreen.h"
#include "Launcher/Game/ModuleCheck.h"
#include "Net/WebTransfer.h"
#include "Platform/AlertableSleep.h"
#include "Platform/FileAttributes.h"
#include "Platform/FileFunctions.h"
#include "Platform/Ui/Message.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Shell/EnvironmentNumbers.h"

namespace Nivra {

namespace {

constexpr char16_t kRecordVariable[] = u"[NIVRA-3D]";
constexpr uintptr_t kLoadingTimer = 1;

template <typename F>
F Export(void* module, const char* name) {
  return reinterpret_cast<F>(::dlsym(module, name));
}

NivraWindow GameWindowOf(const GameLoader& loader) { return loader.shared.gameWindow; }

bool RecordPublished(const GameLoader& loader) {
  uint64_t value = 0;
  return getEnvironmentNumber(kRecordVariable, value) && value == uint64_t(uintptr_t(&loader.shared));
}

}  // namespace

bool isModuleLoaded() { return GetGameLoader().module != nullptr; }

bool loadModule() {
  GameLoader& loader = GetGameLoader();
  CheckedModuleFile file;
  if (!file.OpenAndCheck(loader.loaderPath)) return false;
  uint64_t published = 0;
  if (getEnvironmentNumber(kRecordVariable, published) && published != 0) {
    PrintMessage(u"[MC] A loader module is already running in this process, %ls refused", loader.loaderPath);
    return false;
  }
  setEnvironmentNumber(uint64_t(uintptr_t(&loader.shared)), kRecordVariable);
  void* module = file.Load();
  if (module == nullptr) return false;
  loader.module = module;
  ModuleExports& e = loader.exports;
  e.create = Export<ModuleCreate>(module, "_NivraCreate");
  e.destroy = Export<ModuleDelete>(module, "_NivraDelete");
  e.setup = Export<ModuleSetup>(module, "_NivraSetup");
  e.update = Export<ModuleUpdate>(module, "_NivraUpdate");
  e.render = Export<ModuleRender>(module, "_NivraRender");
  e.message = Export<ModuleMessage>(module, "_NivraMessage");
  e.progress = Export<ModuleProgress>(module, "_NivraProgress");
  if (!e.create || !e.destroy || !e.setup || !e.update || !e.render || !e.message) {
    PrintMessage(u"[MC] Loader module %ls lacks an export, refused", loader.loaderPath);
    unloadModule();
    return false;
  }
  loader.lastTick = GameLoaderNow();
  loader.createCalled = true;
  if (e.create(GameWindowOf(loader), u"", u"", u"", 1) == 0) {
    PrintMessage(u"[MC] Loader module create failed");
    return false;  // stays loaded, never updated
  }
  loader.created = true;
  for (int32_t i = 0; i < loader.setupNames.Length() && !loader.setupNames[i].IsEmpty(); ++i)
    e.setup(loader.setupNames[i], loader.setupValues[i]);
  if (loader.shared.ocxContainer != 0)
    e.setup(u"_ocx_container", Format(u"%.8x", uint32_t(loader.shared.ocxContainer)));
  if (loader.shared.nprContainer != 0)
    e.setup(u"_npr_container", Format(u"%.8x", uint32_t(loader.shared.nprContainer)));
  return true;
}

void unloadModule() {
  GameLoader& loader = GetGameLoader();
  if (loader.module == nullptr) return;
  // A module whose create was never called is not told to delete.
  if (loader.createCalled && loader.exports.destroy) loader.exports.destroy(GameWindowOf(loader));
  ::dlclose(loader.module);
  loader.module = nullptr;
  loader.exports = ModuleExports();
  loader.createCalled = false;
  loader.created = false;
}

void unloadAll() {
  GameLoader& loader = GetGameLoader();
  unloadModule();
  if (RecordPublished(loader)) setEnvironmentNumber(0, kRecordVariable);
  CloseLoadingScreen(loader);
  // The worker stops before the connection settings it uses are freed.
  freeTaskThread(loader.downloadTask);
  loader.downloadTask = nullptr;
  if (loader.httpContext) freeTransferHandle(loader.httpContext);
  loader.httpContext = nullptr;
  if (loader.deleteOnUnload) {
    SetNormalAttributes(loader.loaderPath);
    DeleteFile(loader.loaderPath);
  }
  ResetGameLoader(loader);
}

void tickGameLoader() {
  GameLoader& loader = GetGameLoader();
  uint32_t now = GameLoaderNow();
  uint32_t elapsed = now - loader.lastTick;
  loader.lastTick = now;
  WindowHandle window = loader.gameWindow();
  if (loader.created) {
    if (GetFocus() != window) {
      if (loader.started()) loader.exports.message(GameWindowOf(loader), WM_ACTIVATE, 0, 0);
      AlertableSleep(IsIconic(loader.topWindow()) ? 100 : 10);
    }
    if (loader.exports.update(GameWindowOf(loader), elapsed) != 0) {
      if (!loader.started()) {
        KillTimer(window, kLoadingTimer);
        loader.shared.started = 1;
        ForgetGameFrame(window);
      }
      loader.exports.render(GameWindowOf(loader));
    }
  }
  if (loader.started()) return;
  DrawLoadingScreen(loader, elapsed);
}

int32_t forwardMessage(uint32_t message, WParam wParam, LParam lParam) {
  GameLoader& loader = GetGameLoader();
  if (!loader.started() || !loader.created || loader.exports.message == nullptr) return 0;
  return loader.exports.message(GameWindowOf(loader), message, wParam, lParam);
}

}  // namespace Nivra
