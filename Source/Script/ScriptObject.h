#pragma once
// ScriptObject: base of every native class that scripts see. A bound object
// has a binding record; its destructor releases the binding, so a native
// object may be destroyed by its native owner or by the script collector.
#include <cstdint>

#include "Common/Queue.h"

struct lua_State;

namespace Nivra {

class ScriptObject;

// The hidden tag that bound-object tables carry (the bytes 'S', 'P', 'T', 0).
constexpr uint32_t kScriptObjectTag = 0x00545053;

// The native tag of a bound object's table. It lives in a small userdata that
// the table holds under a private key; the same userdata's finalizer is the
// release hook of the object map.
struct BindingTag {
  uint32_t tag;
  uint32_t reserved;
  ScriptObject* object;  // null once the object is unbound
};

struct ScriptBinding {
  int32_t pinned = 1;      // set at binding, cleared when first handed to a script
  int32_t ownPeer = 0;     // the object has a per-object peer table
  int32_t keepCount = 0;   // native holds on the object (never below 0)
  Queue<int32_t> pins;     // registry references made by PinObject, oldest first
  BindingTag* tag = nullptr;   // the current tag block, null once detached
  lua_State* state = nullptr;  // the state the object was bound in
};

class ScriptObject {
 public:
  ScriptObject() = default;
  ScriptObject(const ScriptObject&) = delete;
  ScriptObject& operator=(const ScriptObject&) = delete;
  virtual ~ScriptObject();

  ScriptBinding* Binding() const { return mBinding; }
  void SetBinding(ScriptBinding* binding) { mBinding = binding; }

 private:
  ScriptBinding* mBinding = nullptr;
};

}  // namespace Nivra
