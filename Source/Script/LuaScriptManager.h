#pragma once
// LuaScriptManager: the one IScriptManager of the process, on LuaJIT.
//
// The manager registers itself in the engine core record while it lives. It
// owns the script states, the class binding tables of each state, the native
// call frames with their argument strings, the profile and the allocation
// statistics. Everything runs on the user-interface thread.
#include <cstdint>

#include "Common/Array.h"
#include "Common/EngineCore.h"
#include "Common/Hash.h"
#include "Common/Queue.h"
#include "Common/String.h"
#include "Script/IScriptManager.h"
#include "Script/LuaHeaders.h"
#include "Script/ScriptNumbers.h"
#include "Script/ScriptObject.h"

namespace Nivra {

struct ScriptState {
  lua_State* state = nullptr;
  int32_t objectMapRef = 0;
  int32_t pinMapRef = 0;
  int32_t templateRef = 0;
  int32_t createdHere = 0;
  int32_t keepMapRef = 0;  // tables of objects whose keep count is above 0
  int32_t dispatcherFactoryRef = 0;  // makes the __index/__newindex of class metatables
};

struct ProfileEntry {
  String name;
  uintptr_t key = 0;
  bool mCFunc = false;
  String source;
  int32_t line = -1;
  uint32_t calls = 0;
  int64_t total = 0;
};

// One timed call in progress: its entry (null for the marker of a protected
// call), when it began, and where its frame sits: the thread and the frame's
// slot on that thread's stack. A frame that returns, or a new frame at the
// same place, ends every call of that thread at or above its slot.
struct ProfileFrame {
  ProfileEntry* entry = nullptr;
  int64_t start = 0;
  lua_State* thread = nullptr;
  int32_t slot = 0;
};

// The place that allocations are charged to: the last source line the
// engine reported running (copied: the chunk may be gone when it is used).
struct AllocationPlace {
  bool valid = false;
  char source[256] = {};
  char name[128] = {};
  int32_t line = 0;
};

struct AllocationStat {
  int32_t total = 0;
  uint32_t count = 0;
  String key;
};

struct TempString {
  char16_t* buffer = nullptr;
  int32_t depth = 0;
  int32_t pooled = 0;
};

// The native call frames: one receiver (or null) per native call in
// progress, innermost last. Every trampoline pushes and pops one, so the
// operations are plain inline stores; callers check Length() before Top().
class CallFrameStack {
 public:
  CallFrameStack() = default;
  ~CallFrameStack() { delete[] mFrames; }
  CallFrameStack(const CallFrameStack&) = delete;
  CallFrameStack& operator=(const CallFrameStack&) = delete;

  int32_t Length() const { return mLength; }
  void Push(ScriptObject* receiver) {
    if (mLength == mCapacity) Grow();
    mFrames[mLength++] = receiver;
  }
  void Pop() {
    if (mLength > 0) --mLength;
  }
  ScriptObject*& Top() { return mFrames[mLength - 1]; }

 private:
  void Grow() {
    int32_t capacity = mCapacity ? mCapacity * 2 : 16;
    auto* frames = new ScriptObject*[capacity];
    for (int32_t i = 0; i < mLength; ++i) frames[i] = mFrames[i];
    delete[] mFrames;
    mFrames = frames;
    mCapacity = capacity;
  }

  ScriptObject** mFrames = nullptr;
  int32_t mLength = 0;
  int32_t mCapacity = 0;
};

// Characters of the pooled argument buffers and bytes of the scratch buffer.
constexpr int32_t kScriptTextBufferLength = 1024;

class LuaScriptManager final : public IScriptManager {
 public:
  LuaScriptManager();
  ~LuaScriptManager() override;

  void SetErrorCallback(ScriptErrorCallback callback) override;
  int32_t CreateState(lua_State* existing) override;
  int SwitchState(int32_t index) override;
  int32_t GetScriptType() override { return kScriptTypeLua; }
  lua_State* GetLuaState() override { return mLuaState; }
  void Startup() override {}
  void Shutdown() override {}
  lua_State* GetNativeState() override { return mLuaState; }
  int32_t CompileString(Text code) override;
  int32_t CompileBuffer(const MemoryBuffer& buffer) override;
  int32_t CompileFile(Text path) override;
  Variable RunString(Text code, Text chunkName, int32_t mode) override;
  Variable RunBuffer(const MemoryBuffer& buffer, int32_t mode, Text name = nullptr) override;
  Variable RunFile(Text path, int32_t mode) override;
  void SetField(ScriptObject* object, const char* name, const Variable& value) override;
  void SetFieldW(ScriptObject* object, Text name, const Variable& value) override;
  Variable GetField(ScriptObject* object, const char* name) override;
  Variable GetFieldW(ScriptObject* object, Text name) override;

  void BeginClass(const char* name, Trampoline constructor) override;
  void EndClass() override;
  void RegisterFunction(const char* name, NativeFunction function, Trampoline trampoline,
                        int toClassTable) override;
  void RegisterProperty(const char* name, NativeFunction getter, Trampoline getterTrampoline,
                        NativeFunction setter, Trampoline setterTrampoline) override;
  void RegisterReadOnlyProperty(const char* name, NativeFunction getter, Trampoline getterTrampoline) override;
  void SetConstant(const char* name, const Variable& value, int toClassTable) override;
  void CreateGlobalObject(const char* globalName, const char* className) override;
  ScriptObject* BindObject(const char* className, ScriptObject* object, int ownPeer) override;
  void UnbindObject(ScriptObject* object) override;
  ScriptObject* AttachChild(ScriptObject* parent, ScriptObject* child) override;
  ScriptObject* PinObject(ScriptObject* object) override;
  void DetachChild(ScriptObject* parent, ScriptObject* child) override;
  void UnpinObject(ScriptObject* object) override;
  ScriptObject* AddKeep(ScriptObject* object) override;
  void ReleaseKeep(ScriptObject* object) override;
  ScriptObject* GetThis(int32_t index) override;
  NativeFunction BeginNativeCall(NativeFunction function) override;
  int32_t Reserved(int32_t) override { return 0; }

  int32_t MakeNativeClosure(NativeFunction function, Trampoline trampoline) override;
  int32_t StoreFunctionArg(ScriptObject* object, int32_t key, int32_t index) override;
  int32_t RefFunctionArg(int32_t index) override;
  void ClearObjectFunction(ScriptObject* object, int32_t& key) override;
  void Unref(int32_t& reference) override;
  int32_t MoveRefToObject(ScriptObject* object, int32_t key, int32_t reference) override;

  int32_t GetArgCount() override;
  bool GetArgBool(int32_t index) override;
  char16_t GetArgChar(int32_t index) override;
  int8_t GetArgInt8(int32_t index) override;
  int16_t GetArgInt16(int32_t index) override;
  int32_t GetArgInt32(int32_t index) override;
  int64_t GetArgInt64(int32_t index) override;
  uint8_t GetArgUInt8(int32_t index) override;
  uint16_t GetArgUInt16(int32_t index) override;
  uint32_t GetArgUInt32(int32_t index) override;
  uint64_t GetArgUInt64(int32_t index) override;
  float GetArgFloat(int32_t index) override;
  double GetArgDouble(int32_t index) override;
  Text GetArgString(int32_t index) override;
  ScriptObject* GetArgObject(int32_t index) override;
  void GetArgVariable(int32_t index, Variable& value) override;

  // The writers of plain values end the frame inline: a trampoline's common
  // path makes no call into this class's translation units.
  int ReturnVariable(const Variable& value) override;
  [[gnu::always_inline]] int ReturnNone() override {
    bool receiver = mCallFrames.Length() > 0 && mCallFrames.Top() != nullptr;
    if (!EndFrame()) return 0;
    if (!receiver) return ReturnLeftResult();
    mResultLeft = 0;
    lua_settop(mLuaState, 1);  // the receiver's table (slot 1) is the result: calls can be chained
    return 1;
  }
  int ReturnBool(bool value) override { return EndFrame() ? (lua_pushboolean(mLuaState, value), 1) : 0; }
  int ReturnChar(char16_t value) override { return ReturnInteger(uint16_t(value)); }
  int ReturnInt8(int8_t value) override { return ReturnInteger(value); }
  int ReturnInt16(int16_t value) override { return ReturnInteger(value); }
  int ReturnInt32(int32_t value) override { return ReturnInteger(value); }
  int ReturnInt64(int64_t value) override { return ReturnInteger(Low32Signed(uint64_t(value))); }
  int ReturnUInt8(uint8_t value) override { return ReturnInteger(value); }
  int ReturnUInt16(uint16_t value) override { return ReturnInteger(value); }
  int ReturnUInt32(uint32_t value) override { return ReturnInteger(Low32Signed(value)); }
  int ReturnUInt64(uint64_t value) override { return ReturnInteger(Low32Signed(value)); }
  int ReturnFloat(float value) override { return ReturnNumber(value); }
  int ReturnDouble(double value) override { return ReturnNumber(value); }
  int ReturnString(Text value) override;
  int ReturnObject(ScriptObject* object) override;
  void SetPendingError(Text error) override;

  Variable CallFunction(ScriptObject* object, int32_t reference, const Array<Variable>& arguments) override;
  Variable CallFunction1(ScriptObject* object, int32_t reference, const Variable& argument) override;
  Variable CallFunction0(ScriptObject* object, int32_t reference) override;

  void EnableProfiling(int enable) override;
  void DumpProfile() override;
  void SetCostThreshold(int32_t milliseconds) override;
  int32_t GetCostThreshold() override { return mCostThreshold; }
  int IsProfiling() override { return mProfiling; }
  void ProfileBegin(NativeFunction function) override;
  void ProfileEnd() override;
  void TrackAllocations(int32_t threshold) override;

  int RaiseErrorCallback(Text error) override;
  Text GetLastScriptError() override { return mLastError.Buffer(); }
  void CollectGarbage() override;
  void SaveConfig(ConfigNode* root, Text name, Text path) override;

  // A native call arriving on another thread of the state (a coroutine) works
  // on that thread's stack while it runs: EnterCallState returns the state to
  // go back to, LeaveCall goes back and ends the frames above depth that an
  // error left open.
  bool IsCallState(lua_State* state) const { return state == mLuaState; }
  lua_State* EnterCallState(lua_State* state) {
    lua_State* previous = mLuaState;
    mLuaState = state;
    return previous;
  }
  void LeaveCall(int32_t depth, lua_State* previous);

  // The receiver of the open frame is not of the method's class: the call
  // then returns nothing, as for a receiver that is no bound object.
  void DropReceiver() {
    if (mCallFrames.Length() > 0) mCallFrames.Top() = nullptr;
  }

  // The trampolines' fast path: BeginNativeCall(nullptr) and GetThis(0)
  // without the calls into this class's own translation unit.
  NativeFunction OpenNativeFrame(lua_State* state) {
    mCallFrames.Push(nullptr);
    return reinterpret_cast<NativeFunction>(lua_touserdata(state, lua_upvalueindex(1)));
  }
  // The remembered table is alive while it is remembered, so no other value
  // can have its address; a value without one (nil, a number) matches only
  // the empty memory, whose object is null as well.
  ScriptObject* TakeReceiver(lua_State* state) {
    ScriptObject* object = lua_topointer(state, 1) == mReceiverTable ? mReceiverObject : ReadReceiver(state);
    mCallFrames.Top() = object;
    return object;
  }
  bool ProfilingOn() const { return mProfiling != 0; }

  // Used by the binding's own script functions and by tests.
  int32_t StateCount() const { return mStates.Length(); }
  int32_t FrameDepth() const { return mCallFrames.Length(); }
  int32_t PooledStringCount() const { return mStringPool.Count(); }
  int32_t HeldStringCount() const { return mTempStrings.Length(); }
  const Array<ConfigNode*>& Configs() const { return mConfigs; }
  // Pushes the object's table (nil for null); handOver releases its pin.
  void PushObject(ScriptObject* object, bool handOver);
  // Converts the script value at index into value (typed or untyped).
  void ToVariable(int index, Variable& value, int depth = 0);
  // Pushes the script value of a Variable; owner resolves object-kept functions.
  void PushVariable(const Variable& value, ScriptObject* owner = nullptr, int depth = 0);
  // The release hook of the object map: the object table of tag is unreachable.
  void ReleaseObject(lua_State* state, BindingTag* tag, int tagIndex);
  // The allocator's report: a change of the running script's memory use. It
  // only counts; the count is charged to a place at the next hook event,
  // where the engine's state is whole (the allocator also runs while a stack
  // is being moved and while compiled code runs).
  void CountAllocation(int64_t change) {
    if (mAllocThreshold <= 0 || mRunDepth == 0 || mClosing) return;
    mPendingBytes += change;
    mPendingCount += 1;
  }
  // The engine's hook: call, return and line events.
  void OnHook(lua_State* state, lua_Debug* event);

 private:
  int ProtectedCall(int argumentCount);
  void RecordError(int failed);
  void LogLastError();
  int LoadChunk(const char* data, size_t size, const char* chunkName);
  Variable ApplyResultMode(int32_t mode);
  int32_t CompileChunk(const char* data, size_t size, const char* chunkName);
  void LoadConfigBuffer(const MemoryBuffer& buffer);
  Variable CallPrepared(ScriptObject* object, int32_t reference, const Variable* arguments, int32_t count);
  int PushFunctionOf(ScriptObject* object, int32_t reference);
  void CreateBindingTables(ScriptState& state);
  void UseState(const ScriptState& state);
  void RegisterEntry(const char* name, NativeFunction function, Trampoline trampoline, Text kind);
  void HandOver(ScriptObject* object);
  void SetMapEntry(int32_t mapRef, ScriptObject* object, int valueIndex);
  int ArgumentSlot(int32_t index);
  // Pushes the text form of an argument; when a table's __tostring fails,
  // the open frame ends at once and the error goes on to the script.
  void PushArgumentText(int slot);
  // The binding of the receiver table at index 1, read from its tag and
  // remembered for the next call with the same table.
  ScriptObject* ReadReceiver(lua_State* state);
  // Drops the remembered receiver; done whenever a binding ends or a tag is
  // released, before the table's memory can be reused.
  void ForgetReceiver() {
    mReceiverTable = nullptr;
    mReceiverObject = nullptr;
  }
  // Ends the open frame; the usual case (no argument strings, no pending
  // error) stays inline.
  bool EndFrame() {
    int32_t depth = mCallFrames.Length();
    int32_t strings = mTempStrings.Length();
    if (depth == 0 || !mPendingError.IsEmpty() || (strings > 0 && mTempStrings.begin()[strings - 1].depth >= depth))
      return EndFrameSlow();
    mCallFrames.Pop();
    return true;
  }
  bool EndFrameSlow();
  int ReturnInteger(lua_Integer value) { return EndFrame() ? (lua_pushinteger(mLuaState, value), 1) : 0; }
  int ReturnNumber(lua_Number value) { return EndFrame() ? (lua_pushnumber(mLuaState, value), 1) : 0; }
  // ReturnNone without a receiver: the value a nested run left, if any.
  int ReturnLeftResult();
  void ReleaseFrameStrings(int32_t depth);
  char16_t* TakePooledBuffer();
  void ClearProfStackTo(bool hasMarker);
  void OnCallHook(lua_State* state, lua_Debug* event);
  void InstallHooks();
  // Ends the timed calls of thread at or above slot, above the innermost marker.
  void EndFramesFrom(lua_State* thread, int32_t slot, int64_t now);
  void EndFrameAt(int32_t index, int64_t now);
  void CloseTiming(const ProfileFrame& frame, int64_t now);
  // Allocation places: charges the counted changes, then moves the place.
  void NoteAllocationPlace(lua_State* state, lua_Debug* event);
  void ChargePendingAllocations();
  ProfileEntry* NativeEntry(NativeFunction function);
  void CreateNativeEntry(NativeFunction function, Text name);
  void DumpAllocations();
  void FreeConfigs();

  Array<ConfigNode*> mConfigs;
  Array<ScriptState> mStates;
  lua_State* mLuaState = nullptr;
  int32_t mProfiling = 0;
  int32_t mCostThreshold = -1;
  Hash<uintptr_t, ProfileEntry*> mProfile;
  Array<ProfileFrame> mProfStack;
  int32_t mAllocThreshold = -1;
  Hash<String, AllocationStat*> mAllocStats;
  CallFrameStack mCallFrames;
  Array<TempString> mTempStrings;
  Queue<char16_t*> mStringPool;
  char* mScratch = nullptr;
  char* mClassName = nullptr;
  int32_t mObjectMapRef = 0;
  int32_t mPinMapRef = 0;
  int32_t mTemplateRef = 0;
  ScriptErrorCallback mErrorCallback = nullptr;
  String mLastError;
  String mPendingError;
  int32_t mResultLeft = 0;
  // The last receiver table a method call found bound, and its object.
  const void* mReceiverTable = nullptr;
  ScriptObject* mReceiverObject = nullptr;

  // This platform's additions.
  int32_t mKeepMapRef = 0;
  int32_t mDispatcherFactoryRef = 0;
  int32_t mClosing = 0;        // states are being closed: kept objects stay with their owners
  int64_t mPendingBytes = 0;   // allocation changes not yet charged to a place
  int32_t mPendingCount = 0;
  AllocationPlace mAllocPlace;
  int32_t mRunDepth = 0;       // protected calls in progress
};

// The running manager as the trampolines see it (null when none exists).
inline LuaScriptManager* ScriptHost() { return gEngineCore->scriptManager; }

}  // namespace Nivra
