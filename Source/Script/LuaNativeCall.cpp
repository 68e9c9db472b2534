// Native call frames: receivers, argument readers with their pooled strings,
// result writers, pending errors and script functions kept by native code.
#include <memory>

#include "Script/LuaBindingKeys.h"
#include "Script/LuaHeaders.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaText.h"
#include "Script/ScriptNumbers.h"

namespace Nivra {

ScriptObject* LuaScriptManager::GetThis(int32_t index) {
  ScriptObject* object = TaggedObject(mLuaState, 1);
  if (index == 0 && mCallFrames.Length() > 0) mCallFrames.Top() = object;
  return object;
}

ScriptObject* LuaScriptManager::ReadReceiver(lua_State* state) {
  ScriptObject* object = TaggedObject(state, 1);
  if (object != nullptr) {
    mReceiverTable = lua_topointer(state, 1);
    mReceiverObject = object;
  }
  return object;
}

NativeFunction LuaScriptManager::BeginNativeCall(NativeFunction function) {
  mCallFrames.Push(nullptr);
  if (function != nullptr) return function;
  return reinterpret_cast<NativeFunction>(lua_touserdata(mLuaState, lua_upvalueindex(1)));
}

int LuaScriptManager::ArgumentSlot(int32_t index) {
  if (index < 0) return 0;
  bool receiver = mCallFrames.Length() > 0 && mCallFrames.Top() != nullptr;
  int slot = index + (receiver ? 2 : 1);
  return slot <= lua_gettop(mLuaState) ? slot : 0;
}

int32_t LuaScriptManager::GetArgCount() {
  bool receiver = mCallFrames.Length() > 0 && mCallFrames.Top() != nullptr;
  int count = lua_gettop(mLuaState) - (receiver ? 1 : 0);
  return count > 0 ? count : 0;
}

namespace {
template <typename T>
T NumberArg(lua_State* L, int slot) {
  return slot ? NumberArgument<T>(lua_tonumber(L, slot)) : T(0);
}
}  // namespace

bool LuaScriptManager::GetArgBool(int32_t index) {
  int slot = ArgumentSlot(index);
  return slot && lua_toboolean(mLuaState, slot);
}
char16_t LuaScriptManager::GetArgChar(int32_t index) { return NumberArg<char16_t>(mLuaState, ArgumentSlot(index)); }
int8_t LuaScriptManager::GetArgInt8(int32_t index) { return NumberArg<int8_t>(mLuaState, ArgumentSlot(index)); }
int16_t LuaScriptManager::GetArgInt16(int32_t index) { return NumberArg<int16_t>(mLuaState, ArgumentSlot(index)); }
int32_t LuaScriptManager::GetArgInt32(int32_t index) { return NumberArg<int32_t>(mLuaState, ArgumentSlot(index)); }
int64_t LuaScriptManager::GetArgInt64(int32_t index) { return NumberArg<int64_t>(mLuaState, ArgumentSlot(index)); }
uint8_t LuaScriptManager::GetArgUInt8(int32_t index) { return NumberArg<uint8_t>(mLuaState, ArgumentSlot(index)); }
uint16_t LuaScriptManager::GetArgUInt16(int32_t index) { return NumberArg<uint16_t>(mLuaState, ArgumentSlot(index)); }
uint32_t LuaScriptManager::GetArgUInt32(int32_t index) { return NumberArg<uint32_t>(mLuaState, ArgumentSlot(index)); }
uint64_t LuaScriptManager::GetArgUInt64(int32_t index) { return NumberArg<uint64_t>(mLuaState, ArgumentSlot(index)); }
float LuaScriptManager::GetArgFloat(int32_t index) { return NumberArg<float>(mLuaState, ArgumentSlot(index)); }
double LuaScriptManager::GetArgDouble(int32_t index) { return NumberArg<double>(mLuaState, ArgumentSlot(index)); }

char16_t* LuaScriptManager::TakePooledBuffer() {
  if (mStringPool.IsEmpty()) return new char16_t[kScriptTextBufferLength];
  char16_t* buffer = mStringPool.Front();
  mStringPool.Pop();
  return buffer;
}

Text LuaScriptManager::GetArgString(int32_t index) {
  int slot = ArgumentSlot(index);
  if (slot == 0) return u"";
  PushArgumentText(slot);
  size_t length = 0;
  const char* text = lua_tolstring(mLuaState, -1, &length);
  char16_t* pooled = TakePooledBuffer();
  bool allocated = false;
  char16_t* wide = Utf8ToWideInto(pooled, kScriptTextBufferLength, text, length, &allocated);
  lua_pop(mLuaState, 1);
  if (allocated) mStringPool.Push(pooled);
  mTempStrings.Append(TempString{wide, mCallFrames.Length(), allocated ? 0 : 1});
  return wide;
}

ScriptObject* LuaScriptManager::GetArgObject(int32_t index) {
  int slot = ArgumentSlot(index);
  return slot ? TaggedObject(mLuaState, slot) : nullptr;
}

void LuaScriptManager::GetArgVariable(int32_t index, Variable& value) {
  int slot = ArgumentSlot(index);
  if (slot == 0) return;  // a missing argument leaves the Variable as it is
  if (value.Kind() == kVariableString && lua_type(mLuaState, slot) == LUA_TTABLE) {
    PushArgumentText(slot);
    ToVariable(-1, value);
    lua_pop(mLuaState, 1);
    return;
  }
  ToVariable(slot, value);
}

void LuaScriptManager::ReleaseFrameStrings(int32_t depth) {
  while (mTempStrings.Length() > 0 && mTempStrings.Last().depth >= depth) {
    TempString entry = mTempStrings.Last();
    if (entry.pooled) mStringPool.Push(entry.buffer); else delete[] entry.buffer;
    mTempStrings.RemoveAt(mTempStrings.Length() - 1);
  }
}

// The first step of every result writer. Returns false when no frame is open.
// A pending error is raised here and the writer does not return; the call's
// timing ends with it.
bool LuaScriptManager::EndFrameSlow() {
  int32_t depth = mCallFrames.Length();
  ReleaseFrameStrings(depth);
  if (depth == 0) return false;
  mCallFrames.Pop();
  if (!mPendingError.IsEmpty()) {
    {
      Utf8Text text(mPendingError.Buffer());
      lua_pushlstring(mLuaState, text.Get(), text.Length());
    }
    mPendingError = u"";
    if (mProfiling) ProfileEnd();
    lua_error(mLuaState);
  }
  return true;
}

void LuaScriptManager::LeaveCall(int32_t depth, lua_State* previous) {
  if (mCallFrames.Length() > depth) {
    ReleaseFrameStrings(depth + 1);
    while (mCallFrames.Length() > depth) mCallFrames.Pop();
    if (mProfiling) ProfileEnd();
  }
  mLuaState = previous;
}

namespace {
int TextFormCall(lua_State* L) {
  PushTextForm(L, 1);
  return 1;
}
}  // namespace

void LuaScriptManager::PushArgumentText(int slot) {
  if (lua_type(mLuaState, slot) != LUA_TTABLE) {
    PushTextForm(mLuaState, slot);
    return;
  }
  lua_pushcfunction(mLuaState, TextFormCall);
  lua_pushvalue(mLuaState, slot);
  if (lua_pcall(mLuaState, 1, 1, 0) == 0) return;
  LeaveCall(mCallFrames.Length() - 1, mLuaState);
  lua_error(mLuaState);
}

int LuaScriptManager::ReturnVariable(const Variable& value) {
  if (!EndFrame()) return 0;
  PushVariable(value);
  return 1;
}

int LuaScriptManager::ReturnLeftResult() {
  int left = mResultLeft;
  mResultLeft = 0;
  return left ? 1 : 0;
}

int LuaScriptManager::ReturnString(Text value) {
  // Converted before the frame ends: the text may be one of this frame's
  // argument strings, which ending the frame releases.
  if (mScratch == nullptr) mScratch = new char[kScriptTextBufferLength];
  size_t length = 0;
  bool allocated = false;
  char* text = WideToUtf8Into(mScratch, kScriptTextBufferLength, value, &length, &allocated);
  std::unique_ptr<char[]> owned(allocated ? text : nullptr);
  if (!EndFrame()) return 0;
  lua_pushlstring(mLuaState, text, length);
  return 1;
}

int LuaScriptManager::ReturnObject(ScriptObject* object) {
  if (!EndFrame()) return 0;
  PushObject(object, true);
  return 1;
}

void LuaScriptManager::SetPendingError(Text error) { mPendingError = error ? error : u""; }

int32_t LuaScriptManager::MakeNativeClosure(NativeFunction function, Trampoline trampoline) {
  lua_pushlightuserdata(mLuaState, reinterpret_cast<void*>(function));
  lua_pushcclosure(mLuaState, trampoline, 1);
  if (mProfiling) CreateNativeEntry(function, u"__call");
  return luaL_ref(mLuaState, LUA_REGISTRYINDEX);
}

int32_t LuaScriptManager::StoreFunctionArg(ScriptObject* object, int32_t key, int32_t index) {
  int slot = ArgumentSlot(index);
  if (slot == 0 || !lua_isfunction(mLuaState, slot)) return 0;
  PushObject(object, false);
  if (!lua_istable(mLuaState, -1)) {
    lua_pop(mLuaState, 1);
    return 0;
  }
  lua_pushlightuserdata(mLuaState, ScriptKey(key));
  lua_pushvalue(mLuaState, slot);
  lua_rawset(mLuaState, -3);
  lua_pop(mLuaState, 1);
  return key;
}

int32_t LuaScriptManager::RefFunctionArg(int32_t index) {
  int slot = ArgumentSlot(index);
  if (slot == 0 || !lua_isfunction(mLuaState, slot)) return 0;
  lua_pushvalue(mLuaState, slot);
  return luaL_ref(mLuaState, LUA_REGISTRYINDEX);
}

void LuaScriptManager::ClearObjectFunction(ScriptObject* object, int32_t& key) {
  PushObject(object, false);
  if (lua_istable(mLuaState, -1)) {
    lua_pushlightuserdata(mLuaState, ScriptKey(key));
    lua_pushnil(mLuaState);
    lua_rawset(mLuaState, -3);
  }
  lua_pop(mLuaState, 1);
  key = 0;
}

void LuaScriptManager::Unref(int32_t& reference) {
  if (reference != 0 && mLuaState != nullptr) luaL_unref(mLuaState, LUA_REGISTRYINDEX, reference);
  reference = 0;
}

int32_t LuaScriptManager::MoveRefToObject(ScriptObject* object, int32_t key, int32_t reference) {
  PushObject(object, false);
  if (lua_istable(mLuaState, -1)) {
    lua_pushlightuserdata(mLuaState, ScriptKey(key));
    lua_rawgeti(mLuaState, LUA_REGISTRYINDEX, reference);
    lua_rawset(mLuaState, -3);
  }
  lua_pop(mLuaState, 1);
  Unref(reference);
  return key;
}

}  // namespace Nivra
