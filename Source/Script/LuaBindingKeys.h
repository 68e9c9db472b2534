#pragma once
// The engine additions the binding needs, built on the stock LuaJIT:
//
// - Native tag: a bound object's table holds, under a private light-userdata
//   key, a small userdata (BindingTag) naming the native object. The userdata's
//   environment is the object table and its finalizer is the release hook of
//   the object map: it runs only when the table is otherwise unreachable.
// - Peer table: a table's peer sits under a second private key; a bound object
//   without a peer of its own uses its class metatable as peer. The class
//   metatable's __index looks in the peer and the peer's peer (raw) before it
//   dispatches to the property getters, which keeps the lookup order. The two
//   dispatchers are small script closures (made per class by the dispatcher
//   factory): the interpreter runs them much faster than a native __index.
// - Property accessors sit in two private tables of the class metatable
//   (getters and setters by name; the class's fallback accessor under the
//   table itself as key).
//
// Scripts cannot make light userdata, so they can neither produce these keys
// nor collide with the private property keys (also light userdata).
#include "Script/LuaHeaders.h"
#include "Script/ScriptObject.h"

namespace Nivra {

void PushTagKey(lua_State* state);
void PushPeerKey(lua_State* state);
// Registry key of the metatable of the tag userdata.
void PushTagMetatableKey(lua_State* state);
// Keys of the getter and setter tables in a class metatable.
void PushGettersKey(lua_State* state);
void PushSettersKey(lua_State* state);
// Key of the dispatchers with per-object peers in a class metatable (a table
// {__index, __newindex}), present until UseOwnPeers installs them.
void PushPeerDispatchersKey(lua_State* state);

// Compiles the dispatcher factory and pushes it: a function (metatable,
// getters, setters) -> __index, __newindex, and the same pair for objects
// with their own peers.
int PushDispatcherFactory(lua_State* state);

// The tag of the table at index when it is a bound object's table, else null.
BindingTag* ReadBindingTag(lua_State* state, int index);
inline ScriptObject* TaggedObject(lua_State* state, int index) {
  BindingTag* tag = ReadBindingTag(state, index);
  return tag ? tag->object : nullptr;
}

// Switches the dispatchers of the class metatable at index to the lookup
// through per-object peers; done when the first object of the class is bound
// with a peer of its own.
void UseOwnPeers(lua_State* state, int metatable);

// The light-userdata key under which an object's table keeps a script
// function for native code (a button's handler, a moved reference).
inline void* ScriptKey(int32_t key) { return reinterpret_cast<void*>(uintptr_t(uint32_t(key))); }

// The text dispatcher of a class metatable and the two functions of the class
// template (a closure over the template's __index table).
int TextDispatcher(lua_State* state);
int ClassTableIndex(lua_State* state);
int ClassTableAssign(lua_State* state);

}  // namespace Nivra
