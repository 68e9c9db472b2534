// Compiling and running chunks, the protected call, error recording, fields
// and calls of script functions kept by native code.
#include <cstring>
#include <string>

#include "Common/Assert.h"
#include "Common/Log.h"
#include "Common/StringEncoding.h"
#include "Common/StringFormatter.h"
#include "Script/LuaBindingKeys.h"
#include "Script/LuaHeaders.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaText.h"
#include "Script/ScriptFileSource.h"

namespace Nivra {

namespace {

constexpr uint32_t kConfigMagic = 0x3143554C;  // "LUC1"

// Removes the traceback lines of the binding's dispatchers from the text at
// the top of the stack: they are the binding's own frames, not the script's.
void DropBindingLines(lua_State* L) {
  if (lua_type(L, -1) != LUA_TSTRING) return;
  size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  const char* binding = kBindingChunkName + 1;  // a traceback shows the name without its "="
  std::string kept;
  kept.reserve(length);
  const char* end = text + length;
  for (const char* line = text; line < end;) {
    const char* next = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
    next = next ? next + 1 : end;
    const char* body = line;
    while (body < next && *body == '\t') ++body;
    bool own = body != line && size_t(next - body) > std::strlen(binding) &&
               std::strncmp(body, binding, std::strlen(binding)) == 0 && body[std::strlen(binding)] == ':';
    if (!own) kept.append(line, size_t(next - line));
    line = next;
  }
  if (kept.size() == length) return;
  if (!kept.empty() && kept.back() == '\n' && (length == 0 || text[length - 1] != '\n')) kept.pop_back();
  lua_pop(L, 1);
  lua_pushlstring(L, kept.data(), kept.size());
}

// The error handler of every protected call: a text error gains a traceback.
int TracebackHandler(lua_State* L) {
  if (!lua_isstring(L, 1)) return 1;
  lua_getglobal(L, "debug");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return 1;
  }
  lua_getfield(L, -1, "traceback");
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 2);
    return 1;
  }
  lua_pushvalue(L, 1);
  lua_pushinteger(L, 2);
  lua_call(L, 2, 1);
  DropBindingLines(L);
  return 1;
}

// (table, name) -> table[name] with metamethods, run under a protected call.
int ReadFieldProtected(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

}  // namespace

int LuaScriptManager::ProtectedCall(int argumentCount) {
  lua_State* L = mLuaState;
  int handler = lua_gettop(L) - argumentCount;
  lua_pushcfunction(L, TracebackHandler);
  lua_insert(L, handler);
  bool marked = mProfiling != 0;
  if (marked) mProfStack.Append(ProfileFrame{});
  int32_t frames = mCallFrames.Length();
  ChargePendingAllocations();  // what the enclosing script line allocated so far
  ++mRunDepth;
  int status = lua_pcall(L, argumentCount, 1, handler);
  ChargePendingAllocations();
  if (--mRunDepth == 0) mAllocPlace.valid = false;
  if (marked) ClearProfStackTo(true);
  lua_remove(L, handler);
  // Every native call made inside has ended; one that an error left before
  // its result was written (also one caught by a script's pcall) has left
  // its frame behind.
  while (mCallFrames.Length() > frames) mCallFrames.Pop();
  ReleaseFrameStrings(frames + 1);
  if (status != 0) lua_gc(L, LUA_GCCOLLECT, 0);
  return status;
}

void LuaScriptManager::RecordError(int failed) {
  if (!failed) {
    mLastError = u"";
    return;
  }
  lua_State* L = mLuaState;
  if (lua_type(L, -1) == LUA_TSTRING) {
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    WideText wide(text, length);
    mLastError = wide.Get();
    if (mErrorCallback) mErrorCallback(mLastError.Buffer());
  } else {
    mLastError = u"";
  }
  lua_pop(L, 1);
}

void LuaScriptManager::LogLastError() { LogError(u"%ls", mLastError.Buffer()); }

int LuaScriptManager::LoadChunk(const char* data, size_t size, const char* chunkName) {
  return luaL_loadbuffer(mLuaState, data, size, chunkName);
}

Variable LuaScriptManager::ApplyResultMode(int32_t mode) {
  if (mode == kRunDiscardResult) {
    lua_pop(mLuaState, 1);
    return Variable();
  }
  if (mode == kRunReturnResult) {
    Variable result;
    ToVariable(-1, result);
    lua_pop(mLuaState, 1);
    return result;
  }
  mResultLeft = 1;
  return Variable();
}

// Loads a chunk and keeps the compiled function in the registry; its
// reference, or 0 after a syntax error (recorded and logged).
int32_t LuaScriptManager::CompileChunk(const char* data, size_t size, const char* chunkName) {
  if (LoadChunk(data, size, chunkName) != 0) {
    RecordError(1);
    LogLastError();
    return 0;
  }
  if (!NIVRA_CHECK(lua_type(mLuaState, -1) == LUA_TFUNCTION, "lua_type( mLuaState, -1 ) == LUA_TFUNCTION")) {
    lua_pop(mLuaState, 1);
    return 0;
  }
  RecordError(0);
  return luaL_ref(mLuaState, LUA_REGISTRYINDEX);
}

int32_t LuaScriptManager::CompileString(Text code) {
  Utf8Text text(code);
  return CompileChunk(text.Get(), text.Length(), text.Get());
}

int32_t LuaScriptManager::CompileBuffer(const MemoryBuffer& buffer) {
  // A NUL-terminated copy: the chunk name is the code itself.
  Array<char> copy;
  for (int32_t i = 0; i < buffer.Size(); ++i) copy.Append(char(buffer.Data()[i]));
  copy.Append('\0');
  const char* code = copy.begin();
  return CompileChunk(code, std::strlen(code), code);
}

int32_t LuaScriptManager::CompileFile(Text path) {
  MemoryBuffer buffer;
  if (!ReadScriptSource(path, buffer)) return 0;
  return CompileBuffer(buffer);
}

Variable LuaScriptManager::RunString(Text code, Text chunkName, int32_t mode) {
  Utf8Text text(code);
  Utf8Text name(chunkName);
  if (LoadChunk(text.Get(), text.Length(), name.Get()) != 0 || ProtectedCall(0) != 0) {
    RecordError(1);
    LogLastError();
    return Variable();
  }
  RecordError(0);
  return ApplyResultMode(mode);
}

Variable LuaScriptManager::RunBuffer(const MemoryBuffer& buffer, int32_t mode, Text name) {
  const uint8_t* data = buffer.Data();
  size_t size = data ? size_t(buffer.Size()) : 0;
  if (size >= 4 && (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                    uint32_t(data[3]) << 24) == kConfigMagic) {
    LoadConfigBuffer(buffer);
    return Variable();
  }
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    data += 3;  // the UTF-8 byte order mark is not script text
    size -= 3;
  }
  Utf8Text chunkName(Format(u"@%ls", name ? name : u"").Buffer());
  const char* bytes = data ? reinterpret_cast<const char*>(data) : "";
  if (LoadChunk(bytes, size, chunkName.Get()) != 0 || ProtectedCall(0) != 0) {
    RecordError(1);
    LogLastError();
    // A run nested in a native call fails that call too. At the top level
    // there is no call to fail, and a stale error must not hit a later one.
    if (mCallFrames.Length() > 0) mPendingError = mLastError;
    return Variable();
  }
  RecordError(0);
  return ApplyResultMode(mode);
}

Variable LuaScriptManager::RunFile(Text path, int32_t mode) {
  MemoryBuffer buffer;
  if (!ReadScriptSource(path, buffer)) return Variable();
  return RunBuffer(buffer, mode, path);
}

void LuaScriptManager::SetField(ScriptObject* object, const char* name, const Variable& value) {
  lua_State* L = mLuaState;
  if (object != nullptr) {
    PushObject(object, false);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      return;
    }
  } else {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
  }
  lua_pushstring(L, name ? name : "");
  PushVariable(value, object);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void LuaScriptManager::SetFieldW(ScriptObject* object, Text name, const Variable& value) {
  char narrow[kScriptTextBufferLength];
  UnicodeToUtf8(narrow, sizeof(narrow), name ? name : u"");
  SetField(object, narrow, value);
}

Variable LuaScriptManager::GetField(ScriptObject* object, const char* name) {
  lua_State* L = mLuaState;
  lua_pushcfunction(L, ReadFieldProtected);
  if (object != nullptr) {
    PushObject(object, false);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 2);
      return Variable();
    }
  } else {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
  }
  lua_pushstring(L, name ? name : "");
  // Getters are native or script code: a failure must not escape.
  if (ProtectedCall(2) != 0) {
    RecordError(1);
    LogLastError();
    return Variable();
  }
  Variable result;
  ToVariable(-1, result);
  lua_pop(L, 1);
  return result;
}

Variable LuaScriptManager::GetFieldW(ScriptObject* object, Text name) {
  char narrow[kScriptTextBufferLength];
  UnicodeToUtf8(narrow, sizeof(narrow), name ? name : u"");
  return GetField(object, narrow);
}

int LuaScriptManager::PushFunctionOf(ScriptObject* object, int32_t reference) {
  lua_State* L = mLuaState;
  if (object != nullptr) {
    PushObject(object, false);
    if (lua_istable(L, -1)) {
      lua_pushlightuserdata(L, ScriptKey(reference));
      lua_rawget(L, -2);
      lua_remove(L, -2);
    }
  } else {
    lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
  }
  if (lua_isfunction(L, -1)) return 1;
  lua_pop(L, 1);
  return 0;
}

Variable LuaScriptManager::CallPrepared(ScriptObject* object, int32_t reference, const Variable* arguments,
                                        int32_t count) {
  if (reference == 0 || mLuaState == nullptr) return Variable();
  if (!lua_checkstack(mLuaState, count + 8)) return Variable();
  if (!PushFunctionOf(object, reference)) return Variable();
  for (int32_t i = 0; i < count; ++i) PushVariable(arguments[i], object);
  if (ProtectedCall(count) != 0) {
    RecordError(1);
    LogLastError();
    return Variable();
  }
  RecordError(0);
  Variable result;
  ToVariable(-1, result);
  lua_pop(mLuaState, 1);
  return result;
}

Variable LuaScriptManager::CallFunction(ScriptObject* object, int32_t reference, const Array<Variable>& arguments) {
  return CallPrepared(object, reference, arguments.begin(), arguments.Length());
}

Variable LuaScriptManager::CallFunction1(ScriptObject* object, int32_t reference, const Variable& argument) {
  return CallPrepared(object, reference, &argument, 1);
}

Variable LuaScriptManager::CallFunction0(ScriptObject* object, int32_t reference) {
  return CallPrepared(object, reference, nullptr, 0);
}

}  // namespace Nivra
