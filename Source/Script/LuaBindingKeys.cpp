#include "Script/LuaBindingKeys.h"

#include <cstdio>

namespace Nivra {

namespace {
const char kTagKey = 0;
const char kPeerKey = 0;
const char kTagMetatableKey = 0;
const char kGettersKey = 0;
const char kSettersKey = 0;
const char kOwnerKey = 0;
const char kMethodTablesKey = 0;
const char kMissMetatableKey = 0;
const char kObjectAssignKey = 0;

// (rawget, rawset, peer key, owner key) -> function (metatable, getters,
// setters) -> the dispatchers of one class:
//   missing(methods, key): __index of the method tables' shared metatable,
//     reached when neither the object nor its method table holds the key;
//   assign(object, key, value): __newindex of the method tables;
//   indexWithPeers, assignWithPeers: __index and __newindex of the class
//     metatable, the metatable of objects with a peer of their own.
// The class metatable and the getter and setter tables have no metatable of
// their own, so indexing them is raw.
const char kDispatcherFactory[] = R"lua(
local rawget, rawset, PEER, OWNER = ...
return function(mt, getters, setters)
  local function getProperty(object, key)
    local get = getters[key]
    if get ~= nil then return (get(object)) end
    get = getters[getters]
    if get ~= nil then return (get(object, key)) end
  end
  local function setProperty(object, key, value)
    local set = setters[key]
    if set ~= nil then return set(object, value) ~= nil end
    set = setters[setters]
    return set ~= nil and set(object, key, value) ~= nil
  end
  -- Raw stores fail as the engine's own assignment does, at the script's line.
  local function store(target, key, value)
    if key == nil then error("table index is nil", 3) end
    if key ~= key then error("table index is NaN", 3) end
    rawset(target, key, value)
  end
  local function missing(methods, key)
    return getProperty(methods[OWNER], key)
  end
  local function assign(object, key, value)
    if not setProperty(object, key, value) then store(object, key, value) end
  end
  local function indexWithPeers(object, key)
    local peer = rawget(object, PEER)
    if peer == nil then peer = mt end
    local value = rawget(peer, key)
    if value ~= nil then return value end
    local second = rawget(peer, PEER)
    if second ~= nil then
      value = rawget(second, key)
      if value ~= nil then return value end
    end
    return getProperty(object, key)
  end
  local function assignWithPeers(object, key, value)
    if setProperty(object, key, value) then return end
    store(rawget(object, PEER) or object, key, value)
  end
  return missing, assign, indexWithPeers, assignWithPeers
end
)lua";

int NativeRawGet(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  lua_rawget(L, 1);
  return 1;
}

int NativeRawSet(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 3);
  lua_rawset(L, 1);
  return 0;
}

// The engine's own rawget/rawset when the state has them (fast functions of
// the interpreter), else equivalents.
void PushRawAccess(lua_State* L, const char* name, lua_CFunction fallback) {
  lua_getglobal(L, name);
  if (lua_iscfunction(L, -1)) return;
  lua_pop(L, 1);
  lua_pushcfunction(L, fallback);
}

void* KeyOf(const char& key) { return const_cast<char*>(&key); }

// Pushes the value of key (at the top, popped) read raw from the table at
// index; returns 1 when it is not nil, else pops it and returns 0.
int RawLookup(lua_State* L, int table, int key) {
  lua_pushvalue(L, key);
  lua_rawget(L, table);
  if (!lua_isnil(L, -1)) return 1;
  lua_pop(L, 1);
  return 0;
}

}  // namespace

void PushTagKey(lua_State* L) { lua_pushlightuserdata(L, KeyOf(kTagKey)); }
void PushPeerKey(lua_State* L) { lua_pushlightuserdata(L, KeyOf(kPeerKey)); }
void PushTagMetatableKey(lua_State* L) { lua_pushlightuserdata(L, KeyOf(kTagMetatableKey)); }
void PushGettersKey(lua_State* L) { lua_pushlightuserdata(L, KeyOf(kGettersKey)); }
void PushSettersKey(lua_State* L) { lua_pushlightuserdata(L, KeyOf(kSettersKey)); }
void PushOwnerKey(lua_State* L) { lua_pushlightuserdata(L, KeyOf(kOwnerKey)); }
void PushMethodTablesKey(lua_State* L) { lua_pushlightuserdata(L, KeyOf(kMethodTablesKey)); }
void PushMissMetatableKey(lua_State* L) { lua_pushlightuserdata(L, KeyOf(kMissMetatableKey)); }
void PushObjectAssignKey(lua_State* L) { lua_pushlightuserdata(L, KeyOf(kObjectAssignKey)); }

int PushDispatcherFactory(lua_State* L) {
  if (luaL_loadbuffer(L, kDispatcherFactory, sizeof(kDispatcherFactory) - 1, kBindingChunkName) != 0) return 0;
  PushRawAccess(L, "rawget", NativeRawGet);
  PushRawAccess(L, "rawset", NativeRawSet);
  PushPeerKey(L);
  PushOwnerKey(L);
  if (lua_pcall(L, 4, 1, 0) != 0) {
    lua_pop(L, 1);
    return 0;
  }
  return 1;
}

BindingTag* ReadBindingTag(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TTABLE) return nullptr;
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + 1 + index;
  PushTagKey(L);
  lua_rawget(L, index);
  BindingTag* tag = nullptr;
  // Only our own tag userdata has this size; a script's newproxy() has none.
  if (lua_type(L, -1) == LUA_TUSERDATA && lua_objlen(L, -1) == sizeof(BindingTag)) {
    tag = static_cast<BindingTag*>(lua_touserdata(L, -1));
    if (tag->tag != kScriptObjectTag) tag = nullptr;
  }
  lua_pop(L, 1);
  return tag;
}

namespace {

int AbsoluteIndex(lua_State* L, int index) {
  return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + 1 + index : index;
}

// A class entry that method tables do not copy: the private keys and the
// class metatable's own dispatchers.
bool StaysInClass(lua_State* L, int key) {
  if (lua_type(L, key) == LUA_TLIGHTUSERDATA) return true;
  if (lua_type(L, key) != LUA_TSTRING) return false;
  const char* name = lua_tostring(L, key);
  return std::strcmp(name, "__index") == 0 || std::strcmp(name, "__newindex") == 0;
}

}  // namespace

void SetMethodTable(lua_State* L, int table, int metatable) {
  table = AbsoluteIndex(L, table);
  metatable = AbsoluteIndex(L, metatable);
  int entries = 0;
  lua_pushnil(L);
  while (lua_next(L, metatable)) {
    lua_pop(L, 1);
    ++entries;
  }
  lua_createtable(L, 0, entries);
  int methods = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, metatable)) {
    if (StaysInClass(L, -2)) {
      lua_pop(L, 1);
      continue;
    }
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, methods);
  }
  lua_pushliteral(L, "__index");
  lua_pushvalue(L, methods);
  lua_rawset(L, methods);
  lua_pushliteral(L, "__newindex");
  PushObjectAssignKey(L);
  lua_rawget(L, metatable);
  lua_rawset(L, methods);
  PushOwnerKey(L);
  lua_pushvalue(L, table);
  lua_rawset(L, methods);
  PushMissMetatableKey(L);
  lua_rawget(L, metatable);
  lua_setmetatable(L, methods);
  PushMethodTablesKey(L);
  lua_rawget(L, metatable);
  lua_pushvalue(L, methods);
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  lua_setmetatable(L, table);  // pops the method table
}

void StoreInClass(lua_State* L, int metatable) {
  metatable = AbsoluteIndex(L, metatable);
  int value = lua_gettop(L);
  int key = value - 1;
  if (!StaysInClass(L, key)) {
    PushMethodTablesKey(L);
    lua_rawget(L, metatable);
    if (lua_istable(L, -1)) {
      int list = lua_gettop(L);
      lua_pushnil(L);
      while (lua_next(L, list)) {
        lua_pop(L, 1);
        lua_pushvalue(L, key);
        lua_pushvalue(L, value);
        lua_rawset(L, -3);
      }
    }
    lua_pop(L, 1);
  }
  lua_rawset(L, metatable);
}

// __tostring of a class metatable: the class's script method "tostring" when
// there is one, else "table: 0x%08x" with the native object's address.
int TextDispatcher(lua_State* L) {
  lua_settop(L, 1);
  if (lua_getmetatable(L, 1)) {
    lua_pushliteral(L, "tostring");
    lua_rawget(L, -2);
    if (lua_isfunction(L, -1)) {
      lua_pushvalue(L, 1);
      lua_call(L, 1, 1);
      return 1;
    }
    lua_pop(L, 2);
  }
  char text[64];
  std::snprintf(text, sizeof(text), "table: 0x%08x",
                unsigned(reinterpret_cast<uintptr_t>(TaggedObject(L, 1))));
  lua_pushstring(L, text);
  return 1;
}

// __index of the class template: (class table, key). The class's extension
// table and its peer, then the template's own __index table.
int ClassTableIndex(lua_State* L) {
  lua_settop(L, 2);
  if (!lua_istable(L, 1)) return 0;
  PushPeerKey(L);
  lua_rawget(L, 1);  // 3: extension table
  if (lua_istable(L, 3)) {
    if (RawLookup(L, 3, 2)) return 1;
    PushPeerKey(L);
    lua_rawget(L, 3);  // 4
    if (lua_istable(L, 4) && RawLookup(L, 4, 2)) return 1;
  }
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(1));
  return 1;
}

// __newindex of the class template: (class table, key, value). What a script
// adds to a class lands in its extension table, its class metatable and its
// objects' method tables, so a function assigned to a class becomes a method
// of every object.
int ClassTableAssign(lua_State* L) {
  lua_settop(L, 3);
  if (!lua_istable(L, 1)) return 0;
  PushPeerKey(L);
  lua_rawget(L, 1);  // 4: extension table
  if (!lua_istable(L, 4)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, 1);
    return 0;
  }
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_rawset(L, 4);
  lua_pushlightuserdata(L, reinterpret_cast<void*>(uintptr_t(1)));
  lua_rawget(L, 4);  // 5: class metatable
  if (lua_istable(L, 5)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    StoreInClass(L, 5);
  }
  return 0;
}

}  // namespace Nivra
