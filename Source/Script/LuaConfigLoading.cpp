// The manager's side of compiled config trees: loading one from RunBuffer,
// freeing them at destruction and SaveConfig.
#include <cstdio>

#include "Common/Log.h"
#include "Common/String.h"
#include "Platform/File.h"
#include "Script/LuaConfigTree.h"
#include "Script/LuaHeaders.h"
#include "Script/LuaScriptManager.h"

namespace Nivra {

void LuaScriptManager::LoadConfigBuffer(const MemoryBuffer& buffer) {
  lua_State* L = mLuaState;
  ConfigLoad load = ParseConfigBuffer(buffer);
  const char* name = load.name.begin();
  if (load.stateFailed) LogError(u"[LS] Can't open new lua state");
  else if (load.root == nullptr) LogError(u"[LS] Load config nodes failed");

  if (load.root != nullptr) {
    // The host table is element 1 of the global table's metatable; without
    // one there is nowhere to hand the tree over, and it is only kept.
    if (lua_getmetatable(L, LUA_GLOBALSINDEX)) {
      lua_rawgeti(L, -1, 1);
      if (lua_istable(L, -1)) {
        lua_pushfstring(L, "%s_host", name);
        lua_pushlightuserdata(L, load.root);
        lua_rawset(L, -3);  // a new key also resets the table's cached metamethod absence
      }
      lua_pop(L, 2);
    }
    mConfigs.Append(load.root);
  }

  // The statement runs whether or not the tree was read; its outcome is silent.
  lua_pushfstring(L, "_G.%s = __luaconf.box(_G.%s_host)\n", name, name);
  size_t length = 0;
  const char* statement = lua_tolstring(L, -1, &length);
  if (luaL_loadbuffer(L, statement, length, "") == 0) {
    ProtectedCall(0);
  }
  lua_pop(L, 2);  // the call's result or error, and the statement text
}

void LuaScriptManager::FreeConfigs() {
  for (ConfigNode* root : mConfigs) {
    if (root->state) lua_close(root->state);
    FreeConfigNode(root);
  }
  mConfigs.Clear();
}

void LuaScriptManager::SaveConfig(ConfigNode* root, Text name, Text path) {
  if (root == nullptr) {
    PrintMessage(u"[LS] Convert config needs a conf object");
    return;
  }
  File file;
  if (!file.Create(path)) {
    PrintMessage(u"[LS] Can't create file for saving config");
    return;
  }
  String plain(name ? name : u"");
  plain.Replace(u"_G.", u"");
  // One byte per character: names are ASCII; anything else is written as '?'.
  Array<char> narrow;
  for (int32_t i = 0; i < plain.Length(); ++i) {
    char16_t ch = *plain.CharAt(i);
    narrow.Append(ch < 0x80 ? char(ch) : '?');
  }
  narrow.Append('\0');
  MemoryBuffer out;
  WriteConfigTree(root, narrow.begin(), out);
  file.Write(out.Data(), uint32_t(out.Size()));
  file.Close();
}

}  // namespace Nivra
