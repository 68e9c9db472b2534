#pragma once
// Trampolines: the script-visible bodies of native entry points. There is one
// trampoline per native signature (argument and result types), shared by all
// entry points of that signature; the closure's upvalue holds the native
// function. Argument and result types map to the manager's typed readers and
// writers:
//   bool, char16_t, int8_t..uint64_t, float, double, Text (wide string),
//   pointers to ScriptObject classes, Variable.
//
// Registration helpers below pick the trampoline from the function's type:
//   BeginNativeClass<NivraLauncherButton>(manager);
//   BindMethod(manager, "resize", &LauncherResize);   // R (*)(Self*, A...)
//   BindProperty(manager, "width", &GetWidth, &SetWidth);
//   BindGlobalFunction(manager, "print", &ScriptPrint);
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "Common/Variable.h"
#include "Script/LuaScriptManager.h"
#include "Script/ScriptNumbers.h"

namespace Nivra {

// Readers get the argument's index (from 0, after the receiver) and its slot
// on the script stack. Booleans and numbers are read straight from the slot: a
// slot above the arguments given reads as nil, which gives the kind's default
// (false, 0) as the manager's readers do.
template <typename T, typename Enable = void>
struct ScriptArgument;

template <>
struct ScriptArgument<bool> {
  static bool Read(LuaScriptManager*, int32_t, lua_State* state, int slot) { return lua_toboolean(state, slot); }
};

template <typename T>
struct ScriptArgument<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static T Read(LuaScriptManager*, int32_t, lua_State* state, int slot) {
    return NumberArgument<T>(lua_tonumber(state, slot));
  }
};

template <>
struct ScriptArgument<Text> {
  static Text Read(LuaScriptManager* manager, int32_t index, lua_State*, int) { return manager->GetArgString(index); }
};

template <typename T>
struct ScriptArgument<T*, std::enable_if_t<std::is_base_of_v<ScriptObject, T>>> {
  static T* Read(LuaScriptManager* manager, int32_t index, lua_State*, int) {
    return dynamic_cast<T*>(manager->GetArgObject(index));
  }
};

template <>
struct ScriptArgument<Variable> {
  static Variable Read(LuaScriptManager* manager, int32_t index, lua_State*, int) {
    Variable value;
    manager->GetArgVariable(index, value);
    return value;
  }
};
template <>
struct ScriptArgument<const Variable&> : ScriptArgument<Variable> {};

template <typename T, typename Enable = void>
struct ScriptResult;

#define NIVRA_SCRIPT_RESULT(Type, Writer) \
  template <>                             \
  struct ScriptResult<Type> {             \
    static int Write(LuaScriptManager* manager, Type value) { return manager->Writer(value); } \
  };
NIVRA_SCRIPT_RESULT(bool, ReturnBool)
NIVRA_SCRIPT_RESULT(char16_t, ReturnChar)
NIVRA_SCRIPT_RESULT(int8_t, ReturnInt8)
NIVRA_SCRIPT_RESULT(int16_t, ReturnInt16)
NIVRA_SCRIPT_RESULT(int32_t, ReturnInt32)
NIVRA_SCRIPT_RESULT(int64_t, ReturnInt64)
NIVRA_SCRIPT_RESULT(uint8_t, ReturnUInt8)
NIVRA_SCRIPT_RESULT(uint16_t, ReturnUInt16)
NIVRA_SCRIPT_RESULT(uint32_t, ReturnUInt32)
NIVRA_SCRIPT_RESULT(uint64_t, ReturnUInt64)
NIVRA_SCRIPT_RESULT(float, ReturnFloat)
NIVRA_SCRIPT_RESULT(double, ReturnDouble)
NIVRA_SCRIPT_RESULT(Text, ReturnString)
NIVRA_SCRIPT_RESULT(const Variable&, ReturnVariable)
#undef NIVRA_SCRIPT_RESULT

template <>
struct ScriptResult<Variable> : ScriptResult<const Variable&> {};

template <typename T>
struct ScriptResult<T*, std::enable_if_t<std::is_base_of_v<ScriptObject, T>>> {
  static int Write(LuaScriptManager* manager, T* value) { return manager->ReturnObject(value); }
};

// The scope of a native call arriving on another thread of the state (a
// coroutine): the call works on that thread's stack and goes back afterwards,
// also when a script error leaves the call; an error that leaves the call
// before its frame ended ends the frame, its argument strings and its timing.
// Calls on the current thread need none of it: their one way to fail early,
// an argument's failing __tostring, ends the frame where it is caught.
class NativeCallScope {
 public:
  NativeCallScope(LuaScriptManager* manager, lua_State* state)
      : mManager(manager), mDepth(manager->FrameDepth()), mPrevious(manager->EnterCallState(state)) {}
  ~NativeCallScope() { mManager->LeaveCall(mDepth, mPrevious); }
  NativeCallScope(const NativeCallScope&) = delete;
  NativeCallScope& operator=(const NativeCallScope&) = delete;

 private:
  LuaScriptManager* mManager;
  int32_t mDepth;
  lua_State* mPrevious;
};

// Runs a trampoline's body for a call on state: directly on the current
// thread, within a NativeCallScope on another one.
template <int (*Body)(LuaScriptManager*, lua_State*)>
int RunNativeCall(lua_State* state) {
  LuaScriptManager* manager = ScriptHost();
  if (manager->IsCallState(state)) return Body(manager, state);
  NativeCallScope scope(manager, state);
  return Body(manager, state);
}

// Calls the native function with the arguments read in order and writes its
// result; ends the profile timing after the writer. Argument i sits in script
// stack slot firstSlot + i (2 after a receiver, else 1).
template <typename R, typename Function, typename... Leading, typename... A, size_t... I>
int InvokeNative(LuaScriptManager* manager, lua_State* state, int firstSlot, Function function,
                 std::index_sequence<I...>, std::tuple<A...>*, Leading... leading) {
  int count;
  if constexpr (std::is_void_v<R>) {
    function(leading..., ScriptArgument<A>::Read(manager, int32_t(I), state, firstSlot + int(I))...);
    count = manager->ReturnNone();
  } else {
    count = ScriptResult<R>::Write(
        manager, function(leading..., ScriptArgument<A>::Read(manager, int32_t(I), state, firstSlot + int(I))...));
  }
  if (manager->ProfilingOn()) manager->ProfileEnd();
  return count;
}

// The receiver as Self: the exact class is recognised without a full
// dynamic_cast; subclasses take the slower way.
template <typename Self>
[[gnu::always_inline]] inline Self* ReceiverAs(ScriptObject* receiver) {
  if (receiver == nullptr) return nullptr;
  if (typeid(*receiver) == typeid(Self)) return static_cast<Self*>(receiver);
  return dynamic_cast<Self*>(receiver);
}

// A method: the receiver (argument 1) must be a bound object of class Self.
template <typename Self, typename R, typename... A>
struct MethodTrampoline {
  using Function = R (*)(Self*, A...);
  static int Call(lua_State* state) { return RunNativeCall<&Body>(state); }
  [[gnu::always_inline]] static int Body(LuaScriptManager* manager, lua_State* state) {
    NativeFunction native = manager->OpenNativeFrame(state);
    if (native == nullptr) {
      manager->SetPendingError(u"Internal Error : function empty");
      return manager->ReturnNone();
    }
    Self* self = ReceiverAs<Self>(manager->TakeReceiver(state));
    if (self == nullptr) {
      manager->DropReceiver();
      return manager->ReturnNone();
    }
    if (manager->ProfilingOn()) manager->ProfileBegin(native);
    return InvokeNative<R>(manager, state, 2, reinterpret_cast<Function>(native), std::index_sequence_for<A...>{},
                           static_cast<std::tuple<A...>*>(nullptr), self);
  }
};

// A global function: no receiver; without a native function it returns nothing.
template <typename R, typename... A>
struct GlobalTrampoline {
  using Function = R (*)(A...);
  static int Call(lua_State* state) { return RunNativeCall<&Body>(state); }
  [[gnu::always_inline]] static int Body(LuaScriptManager* manager, lua_State* state) {
    NativeFunction native = manager->OpenNativeFrame(state);
    if (native == nullptr) return manager->ReturnNone();
    if (manager->ProfilingOn()) manager->ProfileBegin(native);
    return InvokeNative<R>(manager, state, 1, reinterpret_cast<Function>(native), std::index_sequence_for<A...>{},
                           static_cast<std::tuple<A...>*>(nullptr));
  }
};

// The constructor `new` of class T (T::kScriptClassName names the class): the
// new object binds itself and is handed to the script.
template <typename T>
struct ConstructorTrampoline {
  static int Call(lua_State* state) {
    LuaScriptManager* manager = ScriptHost();
    NativeCallScope scope(manager, state);
    NativeFunction native = manager->BeginNativeCall(reinterpret_cast<NativeFunction>(&Call));
    manager->ProfileBegin(native);
    T* object = new T();
    manager->BindObject(T::kScriptClassName, object, 0);
    Variable value(nullptr, kVariableObject);
    value.SetPointer(static_cast<ScriptObject*>(object));
    int count = manager->ReturnVariable(value);
    manager->ProfileEnd();
    return count;
  }
};

template <typename T>
void BeginNativeClass(IScriptManager* manager) {
  manager->BeginClass(T::kScriptClassName, &ConstructorTrampoline<T>::Call);
}

template <typename Self, typename R, typename... A>
void BindMethod(IScriptManager* manager, const char* name, R (*function)(Self*, A...)) {
  manager->RegisterFunction(name, ToNativeFunction(function), &MethodTrampoline<Self, R, A...>::Call, 0);
}

template <typename R, typename... A>
void BindGlobalFunction(IScriptManager* manager, const char* name, R (*function)(A...)) {
  manager->RegisterFunction(name, ToNativeFunction(function), &GlobalTrampoline<R, A...>::Call, 0);
}

template <typename Self, typename R, typename V>
void BindProperty(IScriptManager* manager, const char* name, R (*getter)(Self*), void (*setter)(Self*, V)) {
  manager->RegisterProperty(name, ToNativeFunction(getter), &MethodTrampoline<Self, R>::Call,
                            ToNativeFunction(setter), &MethodTrampoline<Self, void, V>::Call);
}

template <typename Self, typename R>
void BindReadOnlyProperty(IScriptManager* manager, const char* name, R (*getter)(Self*)) {
  manager->RegisterReadOnlyProperty(name, ToNativeFunction(getter), &MethodTrampoline<Self, R>::Call);
}

// A constant on the class table and on the class metatable.
void SetClassConstant(IScriptManager* manager, const char* name, const Variable& value);

}  // namespace Nivra
