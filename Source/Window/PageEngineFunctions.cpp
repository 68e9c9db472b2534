#include "Window/PageEngineFunctions.h"

#include <dlfcn.h>

#include "Common/Log.h"

namespace Nivra {

PageEngineFunctions gPageEngine;

namespace {

// Each name is looked up in the engine's library and the libraries under it
// (its script engine and its network library), never in the program.
bool FillTable(void* library, const char** missing) {
  PageEngineFunctions table;
#define NIVRA_PAGE_ENGINE_LOOKUP(name)                                                \
  table.name = reinterpret_cast<decltype(table.name)>(::dlsym(library, #name));     \
  if (table.name == nullptr) {                                                        \
    *missing = #name;                                                                 \
    return false;                                                                     \
  }
  NIVRA_PAGE_ENGINE_FUNCTIONS(NIVRA_PAGE_ENGINE_LOOKUP)
#undef NIVRA_PAGE_ENGINE_LOOKUP
  gPageEngine = table;
  return true;
}

}  // namespace

bool LoadPageEngine() {
  static const bool loaded = [] {
    void* library = ::dlopen(kPageEngineLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      LogError(u"[MC] The page engine cannot be loaded: %hs", ::dlerror());
      return false;
    }
    const char* missing = nullptr;
    if (!FillTable(library, &missing)) {
      LogError(u"[MC] The page engine %hs has no function %hs", kPageEngineLibrary, missing);
      ::dlclose(library);
      return false;
    }
    return true;
  }();
  return loaded;
}

}  // namespace Nivra
