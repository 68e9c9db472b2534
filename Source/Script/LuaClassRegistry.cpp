// Class registration: class tables, class metatables, methods, properties,
// constants and global objects.
#include <cstring>

#include "Common/Assert.h"
#include "Common/Log.h"
#include "Common/StringFormatter.h"
#include "Script/LuaBindingKeys.h"
#include "Script/LuaHeaders.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaText.h"

namespace Nivra {

namespace {

bool TopIsTable(lua_State* L) {
  return NIVRA_CHECK(lua_type(L, -1) == LUA_TTABLE, "lua_type( mLuaState, -1 ) == LUA_TTABLE");
}

void PushNativeClosure(lua_State* L, NativeFunction function, Trampoline trampoline) {
  lua_pushlightuserdata(L, reinterpret_cast<void*>(function));
  lua_pushcclosure(L, trampoline, 1);
}

}  // namespace

void LuaScriptManager::BeginClass(const char* name, Trampoline constructor) {
  if (!NIVRA_CHECK(mClassName == nullptr, "mClassName == _null")) return;
  lua_State* L = mLuaState;
  if (name == nullptr) name = "";
  mClassName = new char[std::strlen(name) + 1];
  std::strcpy(mClassName, name);

  lua_newtable(L);  // class table
  int classTable = lua_gettop(L);
  lua_pushcfunction(L, constructor);
  lua_setfield(L, classTable, "new");
  lua_pushstring(L, name);
  lua_pushvalue(L, classTable);
  lua_rawset(L, LUA_GLOBALSINDEX);

  lua_newtable(L);  // class metatable
  int metatable = lua_gettop(L);
  lua_pushvalue(L, metatable);
  lua_setfield(L, LUA_REGISTRYINDEX, name);
  PushGettersKey(L);
  lua_newtable(L);
  lua_rawset(L, metatable);
  PushSettersKey(L);
  lua_newtable(L);
  lua_rawset(L, metatable);
  lua_rawgeti(L, LUA_REGISTRYINDEX, mDispatcherFactoryRef);
  lua_pushvalue(L, metatable);
  PushGettersKey(L);
  lua_rawget(L, metatable);
  PushSettersKey(L);
  lua_rawget(L, metatable);
  lua_call(L, 3, 4);  // the factory raises nothing: missing, assign, indexWithPeers, assignWithPeers
  lua_setfield(L, metatable, "__newindex");  // raw: the metatable has no metatable of its own
  lua_setfield(L, metatable, "__index");
  PushObjectAssignKey(L);
  lua_insert(L, -2);
  lua_rawset(L, metatable);
  PushMissMetatableKey(L);
  lua_createtable(L, 0, 1);  // the shared metatable of the method tables
  lua_pushvalue(L, -3);
  lua_setfield(L, -2, "__index");
  lua_rawset(L, metatable);
  lua_pop(L, 1);
  PushMethodTablesKey(L);
  lua_newtable(L);  // the class's method tables, held weakly
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_rawset(L, metatable);
  lua_pushcfunction(L, TextDispatcher);
  lua_setfield(L, metatable, "__tostring");

  lua_rawgeti(L, LUA_REGISTRYINDEX, mTemplateRef);
  lua_setmetatable(L, classTable);
  lua_newtable(L);  // extension table: the class table's peer
  PushPeerKey(L);
  lua_pushvalue(L, -2);
  lua_rawset(L, classTable);
  lua_pushlightuserdata(L, reinterpret_cast<void*>(uintptr_t(1)));
  lua_pushvalue(L, metatable);
  lua_rawset(L, -3);
  lua_pop(L, 1);

  lua_pushvalue(L, classTable);
  lua_setfield(L, metatable, "__metatable");
  lua_remove(L, classTable);  // the metatable stays on the stack until EndClass

  if (mProfiling) {
    WideText className(name, std::strlen(name));
    CreateNativeEntry(reinterpret_cast<NativeFunction>(constructor), Format(u"%ls.new", className.Get()).Buffer());
  }
}

void LuaScriptManager::EndClass() {
  if (!NIVRA_CHECK(mClassName != nullptr, "mClassName != _null")) return;
  delete[] mClassName;
  mClassName = nullptr;
  if (TopIsTable(mLuaState)) lua_pop(mLuaState, 1);
}

void LuaScriptManager::RegisterEntry(const char* name, NativeFunction function, Trampoline, Text kind) {
  if (!mProfiling || function == nullptr) return;
  WideText member(name, std::strlen(name));
  if (mClassName == nullptr) {
    CreateNativeEntry(function, member.Get());
    return;
  }
  WideText className(mClassName, std::strlen(mClassName));
  if (kind == nullptr)
    CreateNativeEntry(function, Format(u"%ls.%ls", className.Get(), member.Get()).Buffer());
  else
    CreateNativeEntry(function, Format(u"%ls.%ls(%ls)", className.Get(), member.Get(), kind).Buffer());
}

void LuaScriptManager::RegisterFunction(const char* name, NativeFunction function, Trampoline trampoline,
                                        int toClassTable) {
  lua_State* L = mLuaState;
  if (name == nullptr) name = "";
  if (toClassTable) {
    if (!NIVRA_CHECK(mClassName != nullptr, "mClassName != _null") || !TopIsTable(L)) return;
    lua_getfield(L, -1, "__metatable");  // the class table
    if (!TopIsTable(L)) {
      lua_pop(L, 1);
      return;
    }
    lua_pushstring(L, name);
    PushNativeClosure(L, function, trampoline);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  } else if (mClassName != nullptr) {
    if (!TopIsTable(L)) return;
    lua_pushstring(L, name);
    PushNativeClosure(L, function, trampoline);
    StoreInClass(L, -3);
  } else {
    lua_pushstring(L, name);
    PushNativeClosure(L, function, trampoline);
    lua_rawset(L, LUA_GLOBALSINDEX);
  }
  RegisterEntry(name, function, trampoline, nullptr);
}

void LuaScriptManager::RegisterProperty(const char* name, NativeFunction getter, Trampoline getterTrampoline,
                                        NativeFunction setter, Trampoline setterTrampoline) {
  lua_State* L = mLuaState;
  if (!NIVRA_CHECK(mClassName != nullptr, "mClassName != _null") || !TopIsTable(L)) return;
  if (name == nullptr) name = "";
  // Accessors live in the class's getter and setter tables: under the name,
  // or, for the fallback property (empty name), under the table itself.
  int metatable = lua_gettop(L);
  const bool fallback = *name == '\0';
  if (getterTrampoline != nullptr) {
    PushGettersKey(L);
    lua_rawget(L, metatable);
    if (fallback) lua_pushvalue(L, -1); else lua_pushstring(L, name);
    PushNativeClosure(L, getter, getterTrampoline);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    RegisterEntry(name, getter, getterTrampoline, u"get");
  }
  if (setterTrampoline != nullptr) {
    PushSettersKey(L);
    lua_rawget(L, metatable);
    if (fallback) lua_pushvalue(L, -1); else lua_pushstring(L, name);
    PushNativeClosure(L, setter, setterTrampoline);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    RegisterEntry(name, setter, setterTrampoline, u"set");
  }
}

void LuaScriptManager::RegisterReadOnlyProperty(const char* name, NativeFunction getter,
                                                Trampoline getterTrampoline) {
  RegisterProperty(name, getter, getterTrampoline, nullptr, nullptr);
}

void LuaScriptManager::SetConstant(const char* name, const Variable& value, int toClassTable) {
  lua_State* L = mLuaState;
  if (!NIVRA_CHECK(mClassName != nullptr, "mClassName != _null") || !TopIsTable(L)) return;
  if (toClassTable) {
    lua_getfield(L, -1, "__metatable");
    if (!TopIsTable(L)) {
      lua_pop(L, 1);
      return;
    }
    lua_pushstring(L, name ? name : "");
    PushVariable(value);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return;
  }
  lua_pushstring(L, name ? name : "");
  PushVariable(value);
  StoreInClass(L, -3);
}

void LuaScriptManager::CreateGlobalObject(const char* globalName, const char* className) {
  lua_State* L = mLuaState;
  lua_getglobal(L, className ? className : "");
  if (!NIVRA_CHECK(lua_type(mLuaState, -1) == LUA_TTABLE, "lua_type( mLuaState, -1 ) == LUA_TTABLE")) {
    lua_pop(L, 1);
    return;
  }
  lua_getfield(L, -1, "new");
  if (!NIVRA_CHECK(lua_type(mLuaState, -1) == LUA_TFUNCTION, "lua_type( mLuaState, -1 ) == LUA_TFUNCTION")) {
    lua_pop(L, 2);
    return;
  }
  // Protected: a failing constructor is reported instead of ending the process.
  if (ProtectedCall(0) != 0) {
    RecordError(1);
    LogLastError();
  } else {
    lua_setglobal(L, globalName ? globalName : "");
  }
  lua_pop(L, 1);
}

}  // namespace Nivra
