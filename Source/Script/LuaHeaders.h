#pragma once
// The LuaJIT C interface (Lua 5.1 API) with C linkage.
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
