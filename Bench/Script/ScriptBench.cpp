// Costs of the native class binding, each beside what plain LuaJIT gives:
// a `_launcher` method with two integer arguments against a lua_CFunction
// doing the same work registered as a global; a string property read and
// write; GetArgString with a short and a long argument.
#include <benchmark/benchmark.h>

#include <string>

#include "Common/EngineCore.h"
#include "Common/Log.h"
#include "Launcher/LauncherState.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Script/LuaHeaders.h"
#include "Script/LuaScriptManager.h"
#include "Script/ScriptTrampolines.h"

namespace {

using namespace Nivra;

constexpr int kCallsPerRun = 1000;

void SetSize(NivraLauncher*, int32_t width, int32_t height) {
  GetLauncherState().width = width;
  GetLauncherState().height = height;
}

int PlainSetSize(lua_State* L) {
  GetLauncherState().width = int32_t(lua_tointeger(L, 1));
  GetLauncherState().height = int32_t(lua_tointeger(L, 2));
  return 0;
}

int32_t sTextLength = 0;
void TakeText(NivraLauncher*, Text text) { sTextLength += text[0] != 0; }

int Quiet(Text, void*, int) { return 1; }

// A manager with `_Launcher` registered as the launcher does, plus two
// bench-only methods, and the plain function as a global.
class BenchHost {
 public:
  BenchHost() {
    gEngineCore->messageSink = Quiet;
    gEngineCore->errorSink = Quiet;
    BeginNativeClass<NivraLauncher>(&mManager);
    RegisterLauncherProperties(&mManager);
    BindMethod(&mManager, "setSize", &SetSize);
    BindMethod(&mManager, "takeText", &TakeText);
    mManager.EndClass();
    mManager.CreateGlobalObject("_launcher", NivraLauncher::kScriptClassName);
    lua_register(mManager.GetLuaState(), "plainSetSize", PlainSetSize);
  }

  // Compiles "for i = 1, kCallsPerRun do <body> end" once.
  int Compile(const std::string& setup, const std::string& body) {
    std::string code = setup + " return function() for i = 1, " + std::to_string(kCallsPerRun) + " do " + body +
                       " end end";
    lua_State* L = mManager.GetLuaState();
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) return LUA_NOREF;
    return luaL_ref(L, LUA_REGISTRYINDEX);
  }

  void RunLoop(benchmark::State& state, int reference) {
    lua_State* L = mManager.GetLuaState();
    for (auto _ : state) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
      if (lua_pcall(L, 0, 0, 0) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_pop(L, 1);
        break;
      }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCallsPerRun);
  }

 private:
  LuaScriptManager mManager;
};

BenchHost& Host() {
  static BenchHost sHost;
  return sHost;
}

void BM_LauncherMethodTwoIntegers(benchmark::State& state) {
  Host().RunLoop(state, Host().Compile("", "_launcher:setSize(i, 600)"));
}
BENCHMARK(BM_LauncherMethodTwoIntegers);

void BM_PlainCFunctionTwoIntegers(benchmark::State& state) {
  Host().RunLoop(state, Host().Compile("", "plainSetSize(i, 600)"));
}
BENCHMARK(BM_PlainCFunctionTwoIntegers);

// The plain function called the way a method is, through a table __index and
// through a script-function __index: the floor any method binding starts from.
void BM_PlainCFunctionAsMethodTableIndex(benchmark::State& state) {
  Host().RunLoop(state, Host().Compile("local o = setmetatable({}, {__index = {setSize = plainSetSize}})",
                                       "o:setSize(i, 600)"));
}
BENCHMARK(BM_PlainCFunctionAsMethodTableIndex);

void BM_PlainCFunctionAsMethodFunctionIndex(benchmark::State& state) {
  Host().RunLoop(state, Host().Compile("local m = {setSize = plainSetSize} "
                                       "local o = setmetatable({}, {__index = function(t, k) return rawget(m, k) end})",
                                       "o:setSize(i, 600)"));
}
BENCHMARK(BM_PlainCFunctionAsMethodFunctionIndex);

// The two halves of the method call: finding the method through the class
// metatable's __index, and the trampoline called with a cached closure.
void BM_MethodLookupOnly(benchmark::State& state) {
  Host().RunLoop(state, Host().Compile("local l = _launcher", "local f = l.setSize"));
}
BENCHMARK(BM_MethodLookupOnly);

void BM_MethodCachedClosureCall(benchmark::State& state) {
  Host().RunLoop(state, Host().Compile("local l = _launcher local f = l.setSize", "f(l, i, 600)"));
}
BENCHMARK(BM_MethodCachedClosureCall);

void BM_StringPropertyRead(benchmark::State& state) {
  Host().RunLoop(state, Host().Compile("_launcher.title = 'Nivra launcher'", "local t = _launcher.title"));
}
BENCHMARK(BM_StringPropertyRead);

void BM_StringPropertyWrite(benchmark::State& state) {
  Host().RunLoop(state, Host().Compile("", "_launcher.title = 'Nivra launcher'"));
}
BENCHMARK(BM_StringPropertyWrite);

void BM_GetArgString20(benchmark::State& state) {
  Host().RunLoop(state, Host().Compile("local s = string.rep('a', 20)", "_launcher:takeText(s)"));
}
BENCHMARK(BM_GetArgString20);

void BM_GetArgString2000(benchmark::State& state) {
  Host().RunLoop(state, Host().Compile("local s = string.rep('a', 2000)", "_launcher:takeText(s)"));
}
BENCHMARK(BM_GetArgString2000);

}  // namespace

BENCHMARK_MAIN();
