#include "Script/LuaBindingKeys.h"

#include <cstdio>

namespace Nivra {

namespace {
const char kTagKey = 0;
const char kPeerKey = 0;
const char kTagMetatableKey = 0;
const char kGettersKey = 0;
const char kSettersKey = 0;
const char kPeerDispatchersKey = 0;

// (rawget, rawset, peer key) -> function (metatable, getters, setters) ->
// __index, __newindex of that class metatable, and the two dispatchers that
// replace them once objects of the class have peers of their own.
//
// Until an object of the class is bound with a peer of its own, every object's
// peer is the class metatable, so the first pair reads the metatable directly
// instead of asking each object for its peer: a raw read through the rawget
// function costs more than the rest of a method lookup. The metatable and the
// getter and setter tables have no metatable of their own, so indexing them is
// raw.
const char kDispatcherFactory[] = R"lua(
local rawget, rawset, PEER = ...
return function(mt, getters, setters)
  local function getProperty(object, key)
    local getter = getters[key]
    if getter ~= nil then return (getter(object)) end
    getter = getters[getters]
    if getter ~= nil then return (getter(object, key)) end
  end
  local function setProperty(object, key, value)
    local setter = setters[key]
    if setter ~= nil then return setter(object, value) ~= nil end
    setter = setters[setters]
    return setter ~= nil and setter(object, key, value) ~= nil
  end
  local function index(object, key)
    local value = mt[key]
    if value ~= nil then return value end
    return getProperty(object, key)
  end
  local function newindex(object, key, value)
    if not setProperty(object, key, value) then rawset(object, key, value) end
  end
  local function indexWithPeers(object, key)
    local peer = rawget(object, PEER)
    if peer == nil then return index(object, key) end
    local value = rawget(peer, key)
    if value ~= nil then return value end
    local second = rawget(peer, PEER)
    if second ~= nil then
      value = rawget(second, key)
      if value ~= nil then return value end
    end
    return getProperty(object, key)
  end
  local function newindexWithPeers(object, key, value)
    if setProperty(object, key, value) then return end
    local peer = rawget(object, PEER)
    if peer ~= nil then rawset(peer, key, value) else rawset(object, key, value) end
  end
  return index, newindex, indexWithPeers, newindexWithPeers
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
void PushPeerDispatchersKey(lua_State* L) { lua_pushlightuserdata(L, KeyOf(kPeerDispatchersKey)); }

int PushDispatcherFactory(lua_State* L) {
  if (luaL_loadbuffer(L, kDispatcherFactory, sizeof(kDispatcherFactory) - 1, "=[binding]") != 0) return 0;
  PushRawAccess(L, "rawget", NativeRawGet);
  PushRawAccess(L, "rawset", NativeRawSet);
  PushPeerKey(L);
  if (lua_pcall(L, 3, 1, 0) != 0) {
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

void UseOwnPeers(lua_State* L, int metatable) {
  if (metatable < 0 && metatable > LUA_REGISTRYINDEX) metatable = lua_gettop(L) + 1 + metatable;
  PushPeerDispatchersKey(L);
  lua_rawget(L, metatable);
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, 1);
    lua_setfield(L, metatable, "__index");  // raw: the metatable has no metatable of its own
    lua_rawgeti(L, -1, 2);
    lua_setfield(L, metatable, "__newindex");
    PushPeerDispatchersKey(L);
    lua_pushnil(L);
    lua_rawset(L, metatable);  // switched once
  }
  lua_pop(L, 1);
}

// __tostring of a class metatable: the class's script method "tostring" when
// there is one, else "table: 0x%08x" with the native object's address.
int TextDispatcher(lua_State* L) {
  lua_settop(L, 1);
  if (lua_getmetatable(L, 1)) {
    lua_getfield(L, -1, "tostring");  // raw: the metatable has no metatable of its own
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
// adds to a class lands in its extension table and in its class metatable, so
// a function assigned to a class becomes a method of every object.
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
    lua_rawset(L, 5);
  }
  return 0;
}

}  // namespace Nivra
