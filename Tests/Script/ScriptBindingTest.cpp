// Native class binding: class shape, dispatch, argument readers and result
// writers, pending errors, raw stores, peers and kept functions.
#include <cstdio>

#include "ScriptTestClasses.h"

namespace NivraTest {
namespace {

using namespace Nivra;

TEST_F(ScriptBindingTest, ClassTablesMetatablesAndTextForm) {
  Run("w = Widget.new()");
  EXPECT_EQ(Number("return w.typeid"), 77);
  EXPECT_EQ(Number("return Widget.typeid"), 77);
  EXPECT_TRUE(Bool("return getmetatable(w) == Widget"));
  EXPECT_FALSE(Bool("return (pcall(setmetatable, w, {}))"));
  EXPECT_TRUE(Bool("return type(w) == 'table'"));  // objects remain script tables

  ScriptObject* native = manager->GetField(nullptr, "w").Kind() == kVariableObject
                             ? static_cast<ScriptObject*>(manager->GetField(nullptr, "w").AsPointer())
                             : nullptr;
  ASSERT_NE(native, nullptr);
  char expected[32];
  std::snprintf(expected, sizeof(expected), "table: 0x%08x", unsigned(reinterpret_cast<uintptr_t>(native)));
  EXPECT_EQ(Str("return tostring(w)"), expected);
  Run("Widget.tostring = function(self) return 'widget ' .. self.value end");
  EXPECT_EQ(Str("return tostring(w)"), "widget 0");
}

TEST_F(ScriptBindingTest, MethodsNeedABoundReceiverOfTheirClass) {
  Run("w = Widget.new() g = Gadget.new()");
  EXPECT_EQ(Number("return w:add(2, 3)"), 5);
  EXPECT_EQ(Widget::sCalls, 1);
  EXPECT_TRUE(Bool("return select('#', w.add(2, 3)) == 0"));  // called with '.'
  EXPECT_TRUE(Bool("local f = w.add return select('#', f(g, 2, 3)) == 0"));  // another class
  EXPECT_TRUE(Bool("local f = w.add return select('#', f({}, 2, 3)) == 0"));  // a plain table
  EXPECT_EQ(Widget::sCalls, 1);
  EXPECT_TRUE(Bool("return w:touch() == w"));  // no result: the receiver, so calls chain
  EXPECT_EQ(manager->FrameDepth(), 0);
}

TEST_F(ScriptBindingTest, ArgumentReadersRoundAndTruncateAsSpecified) {
  Run("w = Widget.new()");
  struct Case {
    const char* code;
    double expected;
  };
  const Case cases[] = {
      {"return w:round(2.5)", 2},          {"return w:round(3.5)", 4},
      {"return w:round(-2.5)", -2},        {"return w:round(999.6)", 1000},
      {"return w:round()", 0},             {"return w:round('7')", 7},
      {"return w:colour(0xFFFFFFFF)", -1}, {"return w:colour(2^31)", -2147483648.0},
      {"return w:wide64(2.9)", 2},         {"return w:wide64(-2.9)", -2},
      {"return w:round(0/0)", 0},          {"return w:round(1e300)", -1},
      {"return w:add({}, 'x')", 0},        {"return w:add(print, true)", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Number(c.code), c.expected) << c.code;
  EXPECT_TRUE(Bool("return w:truth(0) == true and w:truth(nil) == false and w:truth() == false"));
}

TEST_F(ScriptBindingTest, StringArgumentsUseTheTextFormAndNeverCut) {
  Run("w = Widget.new()");
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"return w:echo()", ""},          {"return w:echo(nil)", "nil"},
      {"return w:echo(true)", "true"},  {"return w:echo(12)", "12"},
      {"return w:echo(1.5)", "1.5"},    {"return w:echo('\xE4\xB8\xAD')", "\xE4\xB8\xAD"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str(c.code), c.expected) << c.code;
  EXPECT_EQ(Str("return w:echo(w.echo)").rfind("function: 0x", 0), 0u);
  EXPECT_EQ(Number("return #w:echo(string.rep('ab', 2500))"), 5000);
  EXPECT_EQ(Number("return #w:echo(string.rep('\xE4\xB8\xAD', 1500))"), 4500);
  // The buffers went back to the pool when their frames ended.
  EXPECT_EQ(manager->FrameDepth(), 0);
  EXPECT_GE(manager->PooledStringCount(), 1);
}

TEST_F(ScriptBindingTest, PendingErrorsFailTheCallingScript) {
  Run("w = Widget.new()");
  EXPECT_TRUE(Bool("local ok, e = pcall(w.fail, w) return not ok and e == 'widget broke'"));
  Run("w:fail()");
  EXPECT_NE(LastError().find("widget broke"), std::string::npos);
  EXPECT_NE(LastError().find("stack traceback"), std::string::npos);
  // A failed run nested in a native call fails that call too.
  EXPECT_TRUE(Bool("local ok, e = pcall(w.nested, w, 'error(\"inner\")') return not ok and e:find('inner') ~= nil"));
  EXPECT_EQ(Str("return w:nested('x = 1')"), "after");
  EXPECT_EQ(manager->FrameDepth(), 0);
}

TEST_F(ScriptBindingTest, EntryPointsWithoutANativeFunction) {
  Run("w = Widget.new()");
  EXPECT_TRUE(Bool("local ok, e = pcall(w.ghost, w) return not ok and e == 'Internal Error : function empty'"));
  EXPECT_TRUE(Bool("return select('#', ghostGlobal()) == 0"));
}

TEST_F(ScriptBindingTest, PropertiesRawStoresAndFallbacks) {
  Run("w = Widget.new()");
  EXPECT_EQ(Number("w.value = 7.6 return w.value"), 8);
  EXPECT_TRUE(Bool("return rawget(w, 'value') == nil"));
  EXPECT_EQ(Number("w.other = 1 return w.other"), 1);
  EXPECT_TRUE(Bool("return rawget(w, 'other') == 1"));
  EXPECT_EQ(Str("return Gadget.new().anything"), "fallback");
  EXPECT_EQ(Str("local g = Gadget.new() g.stored = 'raw' return rawget(g, 'stored')"), "raw");
}

TEST_F(ScriptBindingTest, FunctionsAssignedToAClassBecomeMethods) {
  Run("w = Widget.new() Widget.double = function(self, x) return x * 2 end");
  EXPECT_EQ(Number("return w:double(4)"), 8);
  EXPECT_TRUE(Bool("return type(Widget.double) == 'function' and rawget(Widget, 'double') == nil"));
  EXPECT_EQ(Number("return Widget.new():double(5)"), 10);
  // Replacing a native method reaches objects bound before the write.
  Run("Widget.touch = function(self) return 'script' end");
  EXPECT_EQ(Str("return w:touch()"), "script");
}

TEST_F(ScriptBindingTest, ObjectsWithTheirOwnPeerStoreInThePeer) {
  Run("q = Widget.new() q.z = 0");  // bound before the class has objects with their own peer
  auto* widget = new Widget;
  manager->BindObject("Widget", widget, 1);
  Variable object(nullptr, kVariableObject);
  object.SetPointer(static_cast<ScriptObject*>(widget));
  manager->SetField(nullptr, "p", object);
  EXPECT_TRUE(Bool("p.z = 1 return p.z == 1 and rawget(p, 'z') == nil"));
  EXPECT_EQ(Number("return p:add(1, 1)"), 2);
  EXPECT_EQ(Number("p.value = 3 return p.value"), 3);
  EXPECT_EQ(widget->value, 3);
  // Objects without a peer of their own still store raw in their table.
  EXPECT_TRUE(Bool("q.z = 2 Widget.new().y = 1 return rawget(q, 'z') == 2 and q:add(2, 2) == 4 and p.z == 1"));
}

TEST_F(ScriptBindingTest, FunctionsKeptInAnObjectAreCalledByNativeCode) {
  Run("w = Widget.new() hits = 0 w:listen(function(self) hits = hits + 1 return 'heard' end)");
  Variable object = manager->GetField(nullptr, "w");
  auto* widget = static_cast<Widget*>(static_cast<ScriptObject*>(object.AsPointer()));
  ASSERT_EQ(widget->listener, 16);
  EXPECT_EQ(Utf8(manager->CallFunction0(widget, widget->listener).AsText()), "heard");
  EXPECT_EQ(Number("return hits"), 1);
  Run("w:listen(5)");
  EXPECT_EQ(widget->listener, 0);
  int32_t key = 16;
  manager->ClearObjectFunction(widget, key);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(manager->CallFunction0(widget, 16).Kind(), kVariableUntyped);

  int32_t reference = manager->CompileString(u"return 'moved'");
  manager->MoveRefToObject(widget, 20, reference);
  EXPECT_EQ(Utf8(manager->CallFunction0(widget, 20).AsText()), "moved");
}

TEST_F(ScriptBindingTest, NativeCallsFromCoroutinesUseTheCallingThread) {
  EXPECT_EQ(Number("local w = Widget.new() local co = coroutine.wrap(function(a) return w:add(a, 1) end) "
                   "return co(41)"),
            42);
  lua_State* main = manager->GetLuaState();
  Run("local w = Widget.new() coroutine.wrap(function() w:fail() end)()");
  EXPECT_NE(LastError().find("widget broke"), std::string::npos);
  EXPECT_EQ(manager->GetLuaState(), main);
  EXPECT_EQ(manager->FrameDepth(), 0);
}

TEST_F(ScriptBindingTest, ErrorsInsideArgumentReadersLeaveNoFrameBehind) {
  Run("w = Widget.new() bad = setmetatable({}, {__tostring = function() error('no text') end})");
  EXPECT_TRUE(Bool("return not pcall(w.echo, w, bad)"));
  Run("w:echo(bad)");
  EXPECT_NE(LastError().find("no text"), std::string::npos);
  EXPECT_EQ(manager->FrameDepth(), 0);
  EXPECT_EQ(Str("return w:echo('still fine')"), "still fine");
}

int32_t OpenFrames() { return ScriptHost()->FrameDepth(); }
int32_t HeldStrings() { return ScriptHost()->HeldStringCount(); }
int32_t PooledStrings() { return ScriptHost()->PooledStringCount(); }

// A long loop of calls that fail while reading their second argument: each
// failed call gives its frame and its first argument's buffer back at once.
TEST_F(ScriptBindingTest, ArgumentErrorsInALoopKeepNativeMemoryFlat) {
  BindGlobalFunction(manager.get(), "openFrames", &OpenFrames);
  BindGlobalFunction(manager.get(), "heldStrings", &HeldStrings);
  BindGlobalFunction(manager.get(), "pooledStrings", &PooledStrings);
  Run("w = Widget.new() bad = setmetatable({}, {__tostring = function() error('no text') end})");
  EXPECT_TRUE(Bool("for i = 1, 2000 do if pcall(w.pair, w, 'first', bad) then return false end end "
                   "return openFrames() == 1 and heldStrings() == 0 and pooledStrings() <= 2"))
      << "frames " << Number("for i = 1, 10 do pcall(w.pair, w, 'first', bad) end return openFrames()");
  EXPECT_EQ(manager->FrameDepth(), 0);
  EXPECT_EQ(Number("return w:pair('a', 'b')"), 1);
}

}  // namespace
}  // namespace NivraTest
