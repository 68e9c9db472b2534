#pragma once
// Internal to the browser host: the one page-engine context of the process,
// shared by every view. It is made on first use with the sandbox on (before
// any web process starts), keeps the engine's storage and cache under the
// user's data folder, and mirrors the engine's cookies into the cookie file
// that the info server query reads (docs/cookies.md).
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

namespace Nivra {

// The shared context (created on the first call).
WebKitWebContext* BrowserContext();

// The engine's folders: "<data>/nivra/engine" and "<data>/nivra/engine-cache".
std::string BrowserDataFolder();
std::string BrowserCacheFolder();

// The number of times the mirror has written the cookie file; tests wait on it.
int BrowserCookieMirrorWrites();

}  // namespace Nivra
