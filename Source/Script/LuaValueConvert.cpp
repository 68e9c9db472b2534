// Conversions between script values and Variable, in both directions.
#include <cstring>

#include "Common/StringFormatter.h"
#include "Script/LuaBindingKeys.h"
#include "Script/LuaHeaders.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaText.h"
#include "Script/ScriptNumbers.h"

namespace Nivra {

namespace {

// Nested tables deeper than this (or cyclic ones) stop converting there.
constexpr int kMaxConversionDepth = 64;
// Flag in a child's extra data: the child was a number key, kept as a double.
constexpr uint32_t kNumericKeyFlag = 1;

void ResetKeepingName(Variable& value, int32_t kind) {
  String name(value.Name());
  value.Reset(name.Buffer(), kind);
}

String KeyName(lua_State* L, int key) {
  switch (lua_type(L, key)) {
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, key, &length);
      return String(WideText(text, length).Get());
    }
    case LUA_TNUMBER: {
      lua_pushvalue(L, key);  // a copy, so the traversal key stays a number
      size_t length = 0;
      const char* text = lua_tolstring(L, -1, &length);
      String name(WideText(text, length).Get());
      lua_pop(L, 1);
      return name;
    }
    default:
      return String();
  }
}

bool IsStringBuffer(lua_State* L, int index) {
  int top = lua_gettop(L);
  bool same = false;
  if (lua_getmetatable(L, index)) {
    lua_pushliteral(L, "");
    same = lua_getmetatable(L, -1) && lua_rawequal(L, -1, top + 1);
  }
  lua_settop(L, top);
  return same;
}

}  // namespace

void LuaScriptManager::ToVariable(int index, Variable& value, int depth) {
  lua_State* L = mLuaState;
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + 1 + index;
  int32_t kind = value.Kind();
  int type = lua_type(L, index);

  if (kind != kVariableUntyped) {
    switch (kind) {
      case kVariableBoolean: value.SetInteger(lua_toboolean(L, index)); return;
      case kVariableChar: case kVariableInt16: case kVariableUInt16:
      case kVariableInt8: case kVariableUInt8: case kVariableInt32:
        value.SetInteger(RoundToInt64(lua_tonumber(L, index)));
        return;
      case kVariableInt64: case kVariableUInt32:
        value.SetInteger(TruncateToInt64(lua_tonumber(L, index)));
        return;
      case kVariableUInt64: value.SetInteger(int64_t(TruncateToUInt64(lua_tonumber(L, index)))); return;
      case kVariableFloat: case kVariableDouble: value.SetNumber(lua_tonumber(L, index)); return;
      case kVariableBuffer: {
        size_t length = 0;
        const char* bytes = (type == LUA_TSTRING || type == LUA_TNUMBER) ? lua_tolstring(L, index, &length) : nullptr;
        value.SetBuffer(bytes, int32_t(length));
        return;
      }
      case kVariableString: {
        PushTextForm(L, index);
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        value.SetString(WideText(text, length).Get());
        lua_pop(L, 1);
        return;
      }
      case kVariableObject: value.SetPointer(TaggedObject(L, index)); return;
      default: return;  // functions, maps and arrays keep what they hold
    }
  }

  switch (type) {
    case LUA_TBOOLEAN:
      ResetKeepingName(value, kVariableBoolean);
      value.SetInteger(lua_toboolean(L, index));
      return;
    case LUA_TLIGHTUSERDATA:
      ResetKeepingName(value, kVariableObject);
      value.SetPointer(lua_touserdata(L, index));
      return;
    case LUA_TNUMBER:
      ResetKeepingName(value, kVariableDouble);
      value.SetNumber(lua_tonumber(L, index));
      return;
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      ResetKeepingName(value, kVariableString);
      value.SetString(WideText(text, length).Get());
      return;
    }
    case LUA_TFUNCTION:
      ResetKeepingName(value, kVariableFunction);
      lua_pushvalue(L, index);
      value.SetInteger(luaL_ref(L, LUA_REGISTRYINDEX));
      return;
    case LUA_TUSERDATA:
      if (IsStringBuffer(L, index)) {
        ResetKeepingName(value, kVariableBuffer);
        value.SetBuffer(lua_touserdata(L, index), int32_t(lua_objlen(L, index)));
      } else {
        ResetKeepingName(value, kVariableUntyped);
      }
      return;
    case LUA_TTABLE:
      break;
    default:
      ResetKeepingName(value, kVariableUntyped);
      return;
  }

  if (ScriptObject* object = TaggedObject(L, index)) {
    ResetKeepingName(value, kVariableObject);
    value.SetPointer(object);
    return;
  }
  if (depth >= kMaxConversionDepth || !lua_checkstack(L, 8)) {
    ResetKeepingName(value, kVariableUntyped);
    return;
  }
  size_t length = lua_objlen(L, index);
  size_t entries = 0;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    lua_pop(L, 1);
    if (++entries > length) {
      lua_pop(L, 1);
      break;
    }
  }
  if (length > 0 && entries <= length) {
    ResetKeepingName(value, kVariableArray);
    value.AddElements(int32_t(length));
    for (size_t i = 0; i < length; ++i) {
      lua_rawgeti(L, index, int(i + 1));
      ToVariable(-1, value.ChildAt(int32_t(i)), depth + 1);
      lua_pop(L, 1);
    }
    return;
  }
  ResetKeepingName(value, kVariableMap);
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    Variable& child = value.AppendChild(KeyName(L, -2).Buffer(), kVariableUntyped);
    ToVariable(-1, child, depth + 1);
    if (lua_type(L, -2) == LUA_TNUMBER) {
      double key = lua_tonumber(L, -2);
      uint64_t bits;
      std::memcpy(&bits, &key, sizeof(bits));
      child.SetExtra(bits, kNumericKeyFlag);
    }
    lua_pop(L, 1);
  }
}

void LuaScriptManager::PushVariable(const Variable& value, ScriptObject* owner, int depth) {
  lua_State* L = mLuaState;
  if (!lua_checkstack(L, 8)) return;  // never reached with sane depths
  int32_t kind = value.Kind();
  if (value.IsArray() || kind == kVariableMap) {
    if (depth >= kMaxConversionDepth) {
      lua_pushnil(L);
      return;
    }
    lua_createtable(L, value.IsArray() ? value.ChildCount() : 0, value.IsArray() ? 0 : value.ChildCount());
    for (int32_t i = 0; i < value.ChildCount(); ++i) {
      const Variable& child = value.ChildAt(i);
      if (value.IsArray()) {
        lua_pushinteger(L, i + 1);
      } else if (child.ExtraFlags() & kNumericKeyFlag) {
        uint64_t bits = child.Extra();
        double key;
        std::memcpy(&key, &bits, sizeof(key));
        lua_pushnumber(L, key);
      } else {
        Utf8Text name(child.Name());
        lua_pushlstring(L, name.Get(), name.Length());
      }
      PushVariable(child, owner, depth + 1);
      lua_rawset(L, -3);
    }
    return;
  }
  uint64_t raw = value.RawValue();
  switch (kind) {
    case kVariableBoolean: lua_pushboolean(L, raw != 0); return;
    case kVariableChar: case kVariableUInt16: lua_pushinteger(L, uint16_t(raw)); return;
    case kVariableInt16: lua_pushinteger(L, int16_t(raw)); return;
    case kVariableInt8: lua_pushinteger(L, int8_t(raw)); return;
    case kVariableUInt8: lua_pushinteger(L, uint8_t(raw)); return;
    case kVariableInt32: lua_pushinteger(L, int32_t(raw)); return;
    case kVariableInt64: case kVariableUInt32: case kVariableUInt64: lua_pushinteger(L, Low32Signed(raw)); return;
    case kVariableFloat: case kVariableDouble: lua_pushnumber(L, value.AsNumber()); return;
    case kVariableBuffer:
      lua_pushlstring(L, reinterpret_cast<const char*>(value.BufferData()), size_t(value.BufferLength()));
      return;
    case kVariableString: {
      Utf8Text text(value.AsText());
      lua_pushlstring(L, text.Get(), text.Length());
      return;
    }
    case kVariableObject: PushObject(static_cast<ScriptObject*>(value.AsPointer()), true); return;
    case kVariableFunction: {
      int32_t reference = int32_t(raw);
      lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
      if (lua_isnil(L, -1) && owner != nullptr) {
        lua_pop(L, 1);
        PushObject(owner, false);
        if (lua_istable(L, -1)) {
          lua_pushlightuserdata(L, ScriptKey(reference));
          lua_rawget(L, -2);
          lua_remove(L, -2);
        }
      }
      return;
    }
    default: lua_pushnil(L); return;
  }
}

}  // namespace Nivra
