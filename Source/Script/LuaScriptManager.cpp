#include "Script/LuaScriptManager.h"

#include <cstdlib>
#include <cstring>

#include "Common/Log.h"
#include "Script/LuaBindingKeys.h"
#include "Script/LuaConfigTree.h"
#include "Script/LuaHeaders.h"
#include "Script/LuaText.h"

namespace Nivra {

namespace {

// The engine's allocator for script states. Allocation tracking counts every
// new block and every size change while a script runs.
void* ScriptAllocate(void* userData, void* pointer, size_t oldSize, size_t newSize) {
  if (newSize == 0) {
    std::free(pointer);
    return nullptr;
  }
  void* result = std::realloc(pointer, newSize);
  auto* manager = static_cast<LuaScriptManager*>(userData);
  if (result != nullptr && manager != nullptr)
    manager->CountAllocation(pointer ? int64_t(newSize) - int64_t(oldSize) : int64_t(newSize));
  return result;
}

int ScriptPanic(lua_State* L) {
  // Only reached by an error outside every protected call; the engine ends
  // the process after this returns.
  const char* message = lua_tostring(L, -1);
  WideText text(message ? message : "", message ? std::strlen(message) : 0);
  LogError(u"[LS] Unprotected script error: %ls", text.Get());
  return 0;
}

// Finalizer of the tag userdata: the object map's release hook.
int TagFinalizer(lua_State* L) {
  auto* tag = static_cast<BindingTag*>(lua_touserdata(L, 1));
  auto* manager = static_cast<LuaScriptManager*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (tag != nullptr && tag->object != nullptr && manager != nullptr) manager->ReleaseObject(L, tag, 1);
  return 0;
}

void OpenLibrary(lua_State* L, lua_CFunction open, const char* name) {
  lua_pushcfunction(L, open);
  lua_pushstring(L, name);
  lua_call(L, 1, 0);
}

// Opens exactly base, table, string, math, bit, debug and jit, then switches
// the compiler off; scripts run interpreted.
int OpenStandardLibraries(lua_State* L) {
  OpenLibrary(L, luaopen_base, "");
  OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
  OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
  OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
  OpenLibrary(L, luaopen_bit, LUA_BITLIBNAME);
  OpenLibrary(L, luaopen_debug, LUA_DBLIBNAME);
  OpenLibrary(L, luaopen_jit, LUA_JITLIBNAME);
  int top = lua_gettop(L);
  lua_getglobal(L, "jit");
  lua_getfield(L, -1, "off");
  lua_call(L, 0, LUA_MULTRET);
  lua_settop(L, top);
  return 0;
}

}  // namespace

LuaScriptManager::LuaScriptManager() {
  CreateState(nullptr);
  SwitchState(0);
  gEngineCore->scriptManager = this;
}

LuaScriptManager::~LuaScriptManager() {
  if (mProfiling) DumpProfile();
  if (mAllocThreshold > 0) mAllocThreshold = -1;

  // The states close first: their finalizers may still call native functions,
  // which take argument buffers from the pool and convert results in the
  // scratch buffer.
  mClosing = 1;
  for (ScriptState& state : mStates) {
    if (!state.createdHere || state.state == nullptr) continue;
    lua_sethook(state.state, nullptr, 0, 0);
    mLuaState = state.state;
    lua_close(state.state);
    state.state = nullptr;
  }
  mLuaState = nullptr;
  FreeConfigs();
  for (TempString& entry : mTempStrings) delete[] entry.buffer;
  mTempStrings.Clear();
  while (!mStringPool.IsEmpty()) {
    delete[] mStringPool.Front();
    mStringPool.Pop();
  }
  delete[] mScratch;
  mScratch = nullptr;
  if (gEngineCore->scriptManager == this) gEngineCore->scriptManager = nullptr;

  for (auto& entry : mProfile) delete entry.value;
  for (auto& entry : mAllocStats) delete entry.value;
  delete[] mClassName;
}

void LuaScriptManager::SetErrorCallback(ScriptErrorCallback callback) { mErrorCallback = callback; }

int LuaScriptManager::RaiseErrorCallback(Text error) { return mErrorCallback ? mErrorCallback(error) : 0; }

int32_t LuaScriptManager::CreateState(lua_State* existing) {
  ScriptState state;
  state.state = existing;
  if (existing == nullptr) {
    state.state = lua_newstate(ScriptAllocate, this);
    if (state.state == nullptr) {
      LogError(u"[LS] Can't open new lua state");
      return -1;
    }
    lua_atpanic(state.state, ScriptPanic);
    lua_pushcfunction(state.state, OpenStandardLibraries);
    if (lua_pcall(state.state, 0, 0, 0) != 0) lua_pop(state.state, 1);
    state.createdHere = 1;
  }
  CreateBindingTables(state);
  return mStates.Append(state);
}

void LuaScriptManager::CreateBindingTables(ScriptState& state) {
  lua_State* L = state.state;
  // Object map: weak values; its release hook is the tag userdata's finalizer.
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  state.objectMapRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_newtable(L);
  state.pinMapRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_newtable(L);
  state.keepMapRef = luaL_ref(L, LUA_REGISTRYINDEX);
  // Class template: {__index = {}, __newindex = class-table assignment}.
  lua_newtable(L);
  lua_newtable(L);
  lua_pushcclosure(L, ClassTableIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, ClassTableAssign);
  lua_setfield(L, -2, "__newindex");
  state.templateRef = luaL_ref(L, LUA_REGISTRYINDEX);
  if (PushDispatcherFactory(L)) state.dispatcherFactoryRef = luaL_ref(L, LUA_REGISTRYINDEX);
  // Metatable of the tag userdata.
  PushTagMetatableKey(L);
  lua_newtable(L);
  lua_pushlightuserdata(L, this);
  lua_pushcclosure(L, TagFinalizer, 1);
  lua_setfield(L, -2, "__gc");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_rawset(L, LUA_REGISTRYINDEX);
}

void LuaScriptManager::UseState(const ScriptState& state) {
  mLuaState = state.state;
  mObjectMapRef = state.objectMapRef;
  mPinMapRef = state.pinMapRef;
  mTemplateRef = state.templateRef;
  mKeepMapRef = state.keepMapRef;
  mDispatcherFactoryRef = state.dispatcherFactoryRef;
}

int LuaScriptManager::SwitchState(int32_t index) {
  if (index < 0 || index >= mStates.Length()) {
    LogError(u"[LS] Failed to switch script state to invalid index %d", index);
    return 0;
  }
  UseState(mStates[index]);
  return 1;
}

void LuaScriptManager::CollectGarbage() {
  if (mLuaState) lua_gc(mLuaState, LUA_GCCOLLECT, 0);
}

}  // namespace Nivra
