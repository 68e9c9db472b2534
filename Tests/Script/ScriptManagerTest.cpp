// The script manager core: states, runs, result modes, errors, fields and
// calls of kept functions.
#include <cstdio>
#include <fstream>

#include "ScriptTestSupport.h"

namespace NivraTest {
namespace {

using namespace Nivra;

TEST_F(ScriptTest, StateHasExactlyTheStandardLibrariesAndNoCompiler) {
  EXPECT_EQ(manager->StateCount(), 1);
  EXPECT_EQ(gEngineCore->scriptManager, manager.get());
  EXPECT_TRUE(Bool("return package == nil and io == nil and os == nil and require == nil"));
  EXPECT_TRUE(Bool("return type(table) == 'table' and type(string) == 'table' and type(math) == 'table' "
                   "and type(bit) == 'table' and type(debug) == 'table' and type(jit) == 'table'"));
  EXPECT_FALSE(Bool("return (jit.status())"));
  EXPECT_EQ(manager->GetScriptType(), 2);
}

TEST_F(ScriptTest, ManagerLeavesTheCoreRecordWhenDestroyed) {
  manager.reset();
  EXPECT_EQ(gEngineCore->scriptManager, nullptr);
}

TEST_F(ScriptTest, SwitchingToAMissingStateLogsAndChangesNothing) {
  lua_State* before = manager->GetLuaState();
  EXPECT_EQ(manager->SwitchState(1), 0);
  EXPECT_TRUE(TraceHas("[LS] Failed to switch script state to invalid index 1"));
  EXPECT_EQ(manager->GetLuaState(), before);
  int32_t adopted = manager->CreateState(luaL_newstate());
  EXPECT_EQ(adopted, 1);
  lua_State* other = nullptr;
  EXPECT_EQ(manager->SwitchState(1), 1);
  other = manager->GetLuaState();
  EXPECT_NE(other, before);
  EXPECT_EQ(manager->SwitchState(0), 1);
  lua_close(other);  // adopted states stay with their owner
}

TEST_F(ScriptTest, ResultModes) {
  EXPECT_EQ(Number("return 40 + 2"), 42);
  Variable discarded = manager->RunString(u"return 5", u"=t", kRunDiscardResult);
  EXPECT_EQ(discarded.Kind(), kVariableUntyped);
  int top = lua_gettop(L());
  Variable left = manager->RunString(u"return 'kept'", u"=t", kRunLeaveResult);
  EXPECT_EQ(left.Kind(), kVariableUntyped);
  ASSERT_EQ(lua_gettop(L()), top + 1);
  EXPECT_STREQ(lua_tostring(L(), -1), "kept");
  lua_pop(L(), 1);
}

TEST_F(ScriptTest, SyntaxErrorIsRecordedLoggedAndReturnsEmpty) {
  std::vector<std::string> told;
  static std::vector<std::string>* sTold;
  sTold = &told;
  manager->SetErrorCallback([](Text error) {
    sTold->push_back(Utf8(error));
    return 7;
  });
  MemoryBuffer buffer;
  const char code[] = "x = 1\nthis is not lua";
  buffer.Assign(code, sizeof(code) - 1, 1);
  int top = lua_gettop(L());
  Variable result = manager->RunBuffer(buffer, kRunReturnResult);
  EXPECT_EQ(result.Kind(), kVariableUntyped);
  EXPECT_EQ(lua_gettop(L()), top);
  EXPECT_NE(LastError().find(":2:"), std::string::npos) << LastError();
  EXPECT_TRUE(TraceHas(LastError()));
  EXPECT_FALSE(ErrorLines().empty());  // the error channel is a different sink here
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(manager->RaiseErrorCallback(u"x"), 7);
  // What ran before the error stays done; a later success clears the error.
  EXPECT_EQ(Number("return 3"), 3);
  EXPECT_EQ(LastError(), "");
}

TEST_F(ScriptTest, RuntimeErrorInCalledFunctionCarriesTraceback) {
  Run("function explode() local t = nil; return t.field end");
  int32_t reference = manager->CompileString(u"local r = explode() return r");
  ASSERT_NE(reference, 0);
  Variable result = manager->CallFunction0(nullptr, reference);
  EXPECT_EQ(result.Kind(), kVariableUntyped);
  EXPECT_NE(LastError().find("stack traceback"), std::string::npos) << LastError();
  EXPECT_NE(LastError().find("explode"), std::string::npos);
  EXPECT_EQ(manager->CallFunction0(nullptr, 0).Kind(), kVariableUntyped);
  manager->Unref(reference);
  EXPECT_EQ(reference, 0);
}

TEST_F(ScriptTest, CallFunctionPassesArgumentsAndReturnsTheResult) {
  Variable function = Run("return function(a, b, c) return a .. ':' .. tostring(b) .. ':' .. tostring(c) end");
  ASSERT_EQ(function.Kind(), kVariableFunction);
  Array<Variable> arguments;
  Variable a(nullptr, kVariableString);
  a.SetString(u"x");
  Variable b(nullptr, kVariableInt32);
  b.SetInteger(-3);
  Variable c(nullptr, kVariableBoolean);
  c.SetInteger(1);
  arguments.Append(a);
  arguments.Append(b);
  arguments.Append(c);
  Variable result = manager->CallFunction(nullptr, int32_t(function.AsInteger()), arguments);
  EXPECT_EQ(Utf8(result.AsText()), "x:-3:true");
  EXPECT_EQ(Utf8(manager->CallFunction1(nullptr, int32_t(function.AsInteger()), a).AsText()), "x:nil:nil");
}

TEST_F(ScriptTest, RunBufferSkipsTheByteOrderMarkAndNamesTheChunk) {
  MemoryBuffer buffer;
  const char code[] = "\xEF\xBB\xBFlocal s = debug.getinfo(1, 'S').source; return s";
  buffer.Assign(code, sizeof(code) - 1, 1);
  Variable result = manager->RunBuffer(buffer, kRunReturnResult, u"conf/launcher.lua");
  EXPECT_EQ(Utf8(result.AsText()), "@conf/launcher.lua");
  Variable unnamed = manager->RunBuffer(buffer, kRunReturnResult);
  EXPECT_EQ(Utf8(unnamed.AsText()), "@");
}

TEST_F(ScriptTest, RunFileAndCompileFileReadFromDisk) {
  std::string path = ::testing::TempDir() + "script_run_file.lua";
  std::ofstream(path) << "return 6 * 7";
  std::u16string wide = Wide(path);
  EXPECT_EQ(manager->RunFile(wide.c_str(), kRunReturnResult).AsNumber(), 42);
  int32_t reference = manager->CompileFile(wide.c_str());
  ASSERT_NE(reference, 0);
  EXPECT_EQ(manager->CallFunction0(nullptr, reference).AsNumber(), 42);
  std::remove(path.c_str());
  EXPECT_EQ(manager->RunFile(wide.c_str(), kRunReturnResult).Kind(), kVariableUntyped);
  EXPECT_EQ(manager->CompileFile(wide.c_str()), 0);
}

TEST_F(ScriptTest, FieldsOfTheGlobalTable) {
  Variable value(nullptr, kVariableString);
  value.SetString(u"hello");
  manager->SetField(nullptr, "greeting", value);
  EXPECT_EQ(Str("return greeting"), "hello");
  manager->SetFieldW(nullptr, u"wide", value);
  EXPECT_EQ(Utf8(manager->GetFieldW(nullptr, u"wide").AsText()), "hello");
  // SetField is raw: a metatable on the globals does not see it.
  Run("setmetatable(_G, {__newindex = function() error('seen') end})");
  manager->SetField(nullptr, "quiet", value);
  EXPECT_EQ(Str("return quiet"), "hello");
  EXPECT_EQ(manager->GetField(nullptr, "missing").Kind(), kVariableUntyped);
}

TEST_F(ScriptTest, GetFieldSurvivesAFailingMetamethod) {
  Run("setmetatable(_G, {__index = function() error('no such global') end})");
  EXPECT_EQ(manager->GetField(nullptr, "missing").Kind(), kVariableUntyped);
  EXPECT_NE(LastError().find("no such global"), std::string::npos);
}

TEST_F(ScriptTest, DeepRecursionAndMemoryPressureFailCleanly) {
  Variable result = Run("local function down(n) return 1 + down(n + 1) end return down(1)");
  EXPECT_EQ(result.Kind(), kVariableUntyped);
  EXPECT_NE(LastError().find("stack overflow"), std::string::npos) << LastError();
  // Allocates far more than it keeps: the collector has to run.
  EXPECT_EQ(Number("local keep = {} for i = 1, 200000 do local t = {i, tostring(i)} keep[i % 100] = t end "
                   "return collectgarbage('count') < 65536 and 1 or 0"), 1);
}

}  // namespace
}  // namespace NivraTest
