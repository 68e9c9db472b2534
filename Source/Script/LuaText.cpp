#include "Script/LuaText.h"

#include <cstdio>
#include <cstring>

#include "Common/StringEncoding.h"
#include "Script/LuaHeaders.h"

namespace Nivra {

char16_t* Utf8ToWideInto(char16_t* buffer, int32_t size, const char* utf8, size_t length, bool* allocated) {
  *allocated = false;
  if (length > size_t(INT32_MAX) - 1) length = size_t(INT32_MAX) - 1;
  // UTF-8 never needs more UTF-16 units than it has bytes: a text that might
  // not fit goes straight into a buffer of that bound, converted once.
  if (length + 1 > size_t(size)) {
    buffer = new char16_t[length + 1];
    size = int32_t(length + 1);
    *allocated = true;
  }
  Utf8ToUnicode(buffer, size, utf8, int32_t(length));
  return buffer;
}

char* WideToUtf8Into(char* buffer, int32_t size, Text text, size_t* outLength, bool* allocated, int32_t count) {
  int32_t truncated = 0;
  int32_t written = 0;
  *allocated = false;
  if (text == nullptr) text = u"";
  UnicodeToUtf8(buffer, size, text, count, &written, &truncated);
  if (truncated) {
    *allocated = true;
    buffer = UnicodeToUtf8(nullptr, 0, text, count, &written);
  }
  if (outLength) *outLength = size_t(written);
  return buffer;
}

WideText::~WideText() { delete[] mHeap; }

Text WideText::Set(const char* utf8, size_t length) {
  delete[] mHeap;
  mHeap = nullptr;
  bool allocated = false;
  char16_t* text = Utf8ToWideInto(mLocal, 1024, utf8 ? utf8 : "", utf8 ? length : 0, &allocated);
  if (allocated) mHeap = text;
  mText = text;
  mLength = 0;
  while (text[mLength]) ++mLength;
  return mText;
}

Utf8Text::~Utf8Text() { delete[] mHeap; }

const char* Utf8Text::Set(Text text, int32_t count) {
  delete[] mHeap;
  mHeap = nullptr;
  bool allocated = false;
  char* converted = WideToUtf8Into(mLocal, 1024, text, &mLength, &allocated, count);
  if (allocated) mHeap = converted;
  mText = converted;
  return mText;
}

void PushTextForm(lua_State* L, int index) {
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + 1 + index;
  char text[64];
  switch (lua_type(L, index)) {
    case LUA_TSTRING:
      lua_pushvalue(L, index);
      return;
    case LUA_TNUMBER:
      lua_pushvalue(L, index);
      lua_tolstring(L, -1, nullptr);  // the engine's own number-to-text form
      return;
    case LUA_TNIL:
      lua_pushliteral(L, "nil");
      return;
    case LUA_TBOOLEAN:
      lua_pushstring(L, lua_toboolean(L, index) ? "true" : "false");
      return;
    case LUA_TTABLE:
      if (luaL_getmetafield(L, index, "__tostring")) {
        lua_pushvalue(L, index);
        lua_call(L, 1, 1);
        if (lua_type(L, -1) == LUA_TSTRING) return;
        lua_pop(L, 1);
      }
      std::snprintf(text, sizeof(text), "table: 0x%08x",
                    unsigned(reinterpret_cast<uintptr_t>(lua_topointer(L, index))));
      lua_pushstring(L, text);
      return;
    case LUA_TFUNCTION:
      std::snprintf(text, sizeof(text), "function: 0x%08x",
                    unsigned(reinterpret_cast<uintptr_t>(lua_topointer(L, index))));
      lua_pushstring(L, text);
      return;
    default:
      lua_pushliteral(L, "");
      return;
  }
}

}  // namespace Nivra
