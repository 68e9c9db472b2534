#pragma once
// The engine additions the binding needs, built on the stock LuaJIT:
//
// - Native tag: a bound object's table holds, under a private light-userdata
//   key, a small userdata (BindingTag) naming the native object. The userdata's
//   environment is the object table and its finalizer is the release hook of
//   the object map: it runs only when the table is otherwise unreachable.
// - Method table: a bound object without a peer of its own has a metatable
//   of its own, its method table: a copy of its class metatable's entries
//   (methods, constants, __tostring, __metatable) whose __index is itself.
//   A method is found by two plain table reads (the object's, the method
//   table's), which the interpreter does without calling any function. What
//   a script later assigns to the class reaches every method table of the
//   class (the class metatable lists them, weakly). The method tables of a
//   class share one metatable whose __index (the getter dispatcher) finds the
//   object under a private key of the method table.
// - Peer table: a table's peer sits under a second private key. An object
//   bound with a peer of its own has the class metatable as metatable, whose
//   __index looks in the peer and the peer's peer (raw) before it dispatches
//   to the property getters, which keeps the lookup order.
// - The dispatchers are small script closures made per class by the
//   dispatcher factory (the interpreter runs them much faster than native
//   ones). Their chunk is named kBindingChunkName: profiles, allocation
//   places and tracebacks leave its frames out.
// - Property accessors sit in two private tables of the class metatable
//   (getters and setters by name; the class's fallback accessor under the
//   table itself as key).
//
// Scripts cannot make light userdata, so they can neither produce these keys
// nor collide with the private property keys (also light userdata).
#include <cstring>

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
// Keys of a class metatable: the weak list of its method tables, the shared
// metatable of its method tables and their __newindex; the key of a method
// table under which it holds its object.
void PushMethodTablesKey(lua_State* state);
void PushMissMetatableKey(lua_State* state);
void PushObjectAssignKey(lua_State* state);
void PushOwnerKey(lua_State* state);

// The chunk name of the dispatchers ("=" keeps the engine from decorating it).
inline constexpr char kBindingChunkName[] = "=[binding]";
inline bool IsBindingSource(const char* source) {
  return source != nullptr && std::strcmp(source, kBindingChunkName) == 0;
}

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

// Gives the object table at index a method table of the class metatable at
// metatable and lists it in the class.
void SetMethodTable(lua_State* state, int table, int metatable);
// Stores the key and value at the top of the stack (popped) raw into the
// class metatable at metatable and into every method table of the class.
void StoreInClass(lua_State* state, int metatable);

// The light-userdata key under which an object's table keeps a script
// function for native code (a button's handler, a moved reference).
inline void* ScriptKey(int32_t key) { return reinterpret_cast<void*>(uintptr_t(uint32_t(key))); }

// The text dispatcher of a class metatable and the two functions of the class
// template (a closure over the template's __index table).
int TextDispatcher(lua_State* state);
int ClassTableIndex(lua_State* state);
int ClassTableAssign(lua_State* state);

}  // namespace Nivra
