// Bound objects: their tables, the object and pin maps, handing objects over
// to scripts, pins, keeps, attachments and the release hook.
#include "Common/Assert.h"
#include "Script/LuaBindingKeys.h"
#include "Script/LuaHeaders.h"
#include "Script/LuaScriptManager.h"

namespace Nivra {

namespace {

void* ObjectKey(ScriptObject* object) { return object; }

// Creates a tag userdata for object whose environment is the table at index
// and whose finalizer is the release hook; pushes it.
BindingTag* PushNewTag(lua_State* L, int table, ScriptObject* object) {
  auto* tag = static_cast<BindingTag*>(lua_newuserdata(L, sizeof(BindingTag)));
  tag->tag = kScriptObjectTag;
  tag->reserved = 0;
  tag->object = object;
  PushTagMetatableKey(L);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, table);
  lua_setfenv(L, -2);
  return tag;
}

}  // namespace

void LuaScriptManager::SetMapEntry(int32_t mapRef, ScriptObject* object, int valueIndex) {
  lua_State* L = mLuaState;
  if (valueIndex < 0 && valueIndex > LUA_REGISTRYINDEX) valueIndex = lua_gettop(L) + 1 + valueIndex;
  lua_rawgeti(L, LUA_REGISTRYINDEX, mapRef);
  lua_pushlightuserdata(L, ObjectKey(object));
  if (valueIndex == 0) lua_pushnil(L); else lua_pushvalue(L, valueIndex);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

ScriptObject* LuaScriptManager::BindObject(const char* className, ScriptObject* object, int ownPeer) {
  if (object == nullptr || object->Binding() != nullptr || mLuaState == nullptr) return object;
  lua_State* L = mLuaState;
  auto* binding = new ScriptBinding;
  binding->ownPeer = ownPeer ? 1 : 0;
  binding->state = L;
  object->SetBinding(binding);

  lua_newtable(L);
  int table = lua_gettop(L);
  lua_getfield(L, LUA_REGISTRYINDEX, className ? className : "");
  if (NIVRA_CHECK(lua_type(mLuaState, -1) == LUA_TTABLE, "lua_type( mLuaState, -1 ) == LUA_TTABLE")) {
    int metatable = lua_gettop(L);
    if (ownPeer) {
      lua_newtable(L);  // the per-object peer, whose own peer is the class metatable
      PushPeerKey(L);
      lua_pushvalue(L, metatable);
      lua_rawset(L, -3);
      PushPeerKey(L);
      lua_insert(L, -2);
      lua_rawset(L, table);
      lua_pushvalue(L, metatable);
      lua_setmetatable(L, table);
    } else {
      SetMethodTable(L, table, metatable);
    }
  }
  lua_pop(L, 1);

  PushTagKey(L);
  binding->tag = PushNewTag(L, table, object);
  lua_rawset(L, table);
  SetMapEntry(mObjectMapRef, object, table);
  SetMapEntry(mPinMapRef, object, table);
  lua_pop(L, 1);
  return object;
}

void LuaScriptManager::UnbindObject(ScriptObject* object) {
  if (object == nullptr || object->Binding() == nullptr) return;
  ScriptBinding* binding = object->Binding();
  ForgetReceiver();
  if (binding->tag != nullptr) binding->tag->object = nullptr;  // the table no longer leads here
  if (!mClosing && binding->state != nullptr) {
    for (const ScriptState& state : mStates) {
      if (state.state != binding->state) continue;
      lua_State* saved = mLuaState;
      mLuaState = state.state;
      SetMapEntry(state.objectMapRef, object, 0);
      SetMapEntry(state.pinMapRef, object, 0);
      SetMapEntry(state.keepMapRef, object, 0);
      while (!binding->pins.IsEmpty()) {
        luaL_unref(state.state, LUA_REGISTRYINDEX, binding->pins.Front());
        binding->pins.Pop();
      }
      mLuaState = saved;
      break;
    }
  }
  delete binding;
  object->SetBinding(nullptr);
}

void LuaScriptManager::PushObject(ScriptObject* object, bool handOver) {
  lua_State* L = mLuaState;
  if (object == nullptr) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, mObjectMapRef);
  lua_pushlightuserdata(L, ObjectKey(object));
  lua_rawget(L, -2);
  lua_remove(L, -2);
  if (!NIVRA_CHECK(lua_type(mLuaState, -1) == LUA_TTABLE, "lua_type( mLuaState, -1 ) == LUA_TTABLE")) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  if (handOver) HandOver(object);
}

void LuaScriptManager::HandOver(ScriptObject* object) {
  ScriptBinding* binding = object ? object->Binding() : nullptr;
  if (binding == nullptr || !binding->pinned) return;
  SetMapEntry(mPinMapRef, object, 0);
  binding->pinned = 0;
}

ScriptObject* LuaScriptManager::AttachChild(ScriptObject* parent, ScriptObject* child) {
  if (parent == nullptr || child == nullptr || child->Binding() == nullptr || parent->Binding() == nullptr)
    return child;
  lua_State* L = mLuaState;
  PushObject(parent, false);
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, ObjectKey(child));
    PushObject(child, true);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
  return child;
}

void LuaScriptManager::DetachChild(ScriptObject* parent, ScriptObject* child) {
  if (parent == nullptr || child == nullptr || parent->Binding() == nullptr) return;
  lua_State* L = mLuaState;
  PushObject(parent, false);
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, ObjectKey(child));
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
  HandOver(child);
}

ScriptObject* LuaScriptManager::PinObject(ScriptObject* object) {
  ScriptBinding* binding = object ? object->Binding() : nullptr;
  if (binding == nullptr) return object;
  PushObject(object, false);
  if (lua_istable(mLuaState, -1)) {
    binding->pins.Push(luaL_ref(mLuaState, LUA_REGISTRYINDEX));
  } else {
    lua_pop(mLuaState, 1);
  }
  return object;
}

void LuaScriptManager::UnpinObject(ScriptObject* object) {
  ScriptBinding* binding = object ? object->Binding() : nullptr;
  if (binding == nullptr || binding->pins.IsEmpty()) return;
  luaL_unref(mLuaState, LUA_REGISTRYINDEX, binding->pins.Front());
  binding->pins.Pop();
}

// While its keep count is above 0 an object's table is held strongly, so
// everything the table reaches stays alive with it.
ScriptObject* LuaScriptManager::AddKeep(ScriptObject* object) {
  ScriptBinding* binding = object ? object->Binding() : nullptr;
  if (binding == nullptr) return object;
  if (binding->keepCount++ == 0) {
    PushObject(object, false);
    SetMapEntry(mKeepMapRef, object, -1);
    lua_pop(mLuaState, 1);
  }
  return object;
}

void LuaScriptManager::ReleaseKeep(ScriptObject* object) {
  ScriptBinding* binding = object ? object->Binding() : nullptr;
  if (binding == nullptr || binding->keepCount == 0) return;
  if (--binding->keepCount == 0) SetMapEntry(mKeepMapRef, object, 0);
}

void LuaScriptManager::ReleaseObject(lua_State* L, BindingTag* tag, int tagIndex) {
  ForgetReceiver();  // the table may go away now, or carries a fresh tag
  ScriptObject* object = tag->object;
  ScriptBinding* binding = object->Binding();
  if (binding == nullptr || binding->tag != tag) {
    tag->object = nullptr;  // a tag that was replaced
    return;
  }
  if (binding->keepCount > 0) {
    tag->object = nullptr;
    if (mClosing) {
      // The state goes away; the native owner destroys the object later.
      binding->tag = nullptr;
      binding->state = nullptr;
      return;
    }
    // Keep: the table lives on with a fresh tag, so the hook fires again
    // the next time the table is found unreachable.
    lua_getfenv(L, tagIndex);
    int table = lua_gettop(L);
    PushTagKey(L);
    binding->tag = PushNewTag(L, table, object);
    lua_rawset(L, table);
    lua_pop(L, 1);
    return;
  }
  delete object;  // the destructor unbinds it
}

}  // namespace Nivra
