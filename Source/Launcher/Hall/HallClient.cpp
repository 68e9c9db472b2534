#include "Launcher/Hall/HallClient.h"

#include <dlfcn.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "Common/Log.h"
#include "Common/Settings.h"
#include "Common/StringEncoding.h"
#include "Launcher/Hall/HallPacket.h"
#include "Launcher/Hall/NivraHallLink.h"
#include "Launcher/LauncherState.h"
#include "Platform/ProcessInfo.h"
#include "Platform/SystemPath.h"

namespace Nivra {

namespace {

constexpr int32_t kStartNameBytes = 2047;

// The launcher's event handler: it holds nothing but its table, and all four
// operations return at once, so nothing the library reports touches launcher
// state (whatever thread the library calls them from).
void IgnoreState(NivraHallEventHandler*, uint32_t) {}
void IgnoreMessage(NivraHallEventHandler*, uint32_t, uint32_t) {}
void IgnoreError(NivraHallEventHandler*, uint32_t) {}
void IgnoreNotice(NivraHallEventHandler*, uint32_t, uint32_t, uint32_t) {}

const NivraHallEventHandlerApi kHandlerApi = {
    sizeof(NivraHallEventHandlerApi), NIVRA_HALL_LINK_VERSION, IgnoreState, IgnoreMessage, IgnoreError, IgnoreNotice,
};

// What the run made through the library; kept until the library goes, since
// a client may use its handler until it is released.
struct HallLink {
  void* library = nullptr;
  std::vector<NivraHallClient*> clients;
  std::vector<std::unique_ptr<NivraHallEventHandler>> handlers;

  ~HallLink() { Unload(); }

  void Unload() {
    for (NivraHallClient* client : clients) {
      const NivraHallClientApi* api = client->api;
      // release is optional: a table may end before it.
      if (api->size >= offsetof(NivraHallClientApi, release) + sizeof api->release && api->release != nullptr)
        api->release(client);
    }
    clients.clear();
    handlers.clear();
    if (library != nullptr) dlclose(library);
    library = nullptr;
  }
};

HallLink& Link() {
  static HallLink link;
  return link;
}

// A client is usable when its table is version 1's or a later minor growth of
// it, with every required operation.
bool UsableClient(const NivraHallClient* client) {
  if (client == nullptr || client->api == nullptr) return false;
  const NivraHallClientApi* api = client->api;
  if (api->version != NIVRA_HALL_LINK_VERSION || api->size < offsetof(NivraHallClientApi, release)) return false;
  return api->init && api->start && api->isReady && api->send && api->setEventHandler;
}

NivraHallClient* Client() { return static_cast<NivraHallClient*>(GetLauncherState().hallClient); }

bool LoadLibrary(HallLink& link) {
  if (link.library != nullptr) return true;
  std::string path = hallLibraryPath();
  // RTLD_LOCAL keeps the library's symbols out of everything loaded later.
  if (!path.empty()) link.library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  GetLauncherState().hallLibrary = link.library;
  return link.library != nullptr;
}

}  // namespace

std::string hallLibraryPath() {
  std::string name = GetSetting("HALL_LIBRARY", kDefaultHallLibrary);
  // A plain file name: a folder part could point the load anywhere.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::string();
  std::string program;
  if (!ToSystemPath(GetModulePath().Buffer(), program)) return std::string();
  size_t slash = program.rfind('/');
  if (slash == std::string::npos) return std::string();
  return program.substr(0, slash + 1) + name;
}

bool createMorvelClient(Text name) {
  HallLink& link = Link();
  if (!LoadLibrary(link)) {
    PrintMessage(u"[MC] Load ParloProcMsgHelper library failed!");
    return false;
  }
  auto factory = reinterpret_cast<NivraHallFactory>(dlsym(link.library, NIVRA_HALL_FACTORY_NAME));
  if (factory == nullptr) {
    PrintMessage(u"[MC] Load ParloProcMsgHelper function failed!");
    return false;
  }
  NivraHallClient* client = factory();
  // A client without a usable table cannot be called, so it counts as none.
  GetLauncherState().hallClient = UsableClient(client) ? client : nullptr;
  if (Client() == nullptr) {
    PrintMessage(u"[MC] Create morvel client object failed!");
    return false;
  }
  link.clients.push_back(client);
  PrintMessage(u"[MC] Create morvel client object Success!");

  client->api->init(client);
  link.handlers.push_back(std::make_unique<NivraHallEventHandler>(NivraHallEventHandler{&kHandlerApi}));
  client->api->setEventHandler(client, link.handlers.back().get());
  char ansiName[kStartNameBytes + 1] = {};
  if (name != nullptr) UnicodeToAnsi(ansiName, sizeof ansiName, name);
  client->api->start(client, ansiName);
  return true;
}

bool sendHallMessage(int32_t first, int32_t second, Text name, Text text) {
  NivraHallClient* client = Client();
  if (client == nullptr) return false;
  if (client->api->isReady(client) == 0) return false;
  HallPacket packet = buildHallPacket(first, second, name, text);
  uint32_t result = client->api->send(client, packet.sendSize, packet.buffer.data());
  if (result != 0) {
    PrintMessage(u"[MC] Send msg to morvel client failed! Error Code:%u", result);
    return false;
  }
  PrintMessage(u"[MC] Send msg to morvel client success!");
  return true;
}

void unloadHallLibrary() {
  Link().Unload();
  GetLauncherState().hallLibrary = nullptr;
  GetLauncherState().hallClient = nullptr;
}

}  // namespace Nivra
