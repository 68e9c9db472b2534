#pragma once
// Types shared by the script manager interface, the class binding and the
// native classes that scripts see.
#include <cstdint>

#include "Common/Types.h"

struct lua_State;

namespace Nivra {

// A native entry point as the binding stores it: any function pointer, cast
// back to its real signature by the trampoline registered with it.
using NativeFunction = void (*)();
// A per-signature trampoline: the script-visible closure body.
using Trampoline = int (*)(lua_State*);
// Told about every script error; the result is handed back by RaiseErrorCallback.
using ScriptErrorCallback = int (*)(Text error);

// The script kind GetScriptType reports for this engine.
constexpr int32_t kScriptTypeLua = 2;

// Result modes of RunString and RunBuffer.
constexpr int32_t kRunDiscardResult = 0;
constexpr int32_t kRunReturnResult = 1;
constexpr int32_t kRunLeaveResult = 2;  // any other value behaves the same

struct ConfigNode;

template <typename F>
NativeFunction ToNativeFunction(F function) {
  return reinterpret_cast<NativeFunction>(function);
}

}  // namespace Nivra
