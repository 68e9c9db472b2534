// Profiling of script functions and native entry points, the slow-call
// warning and allocation tracking.
#include <chrono>
#include <thread>

#include "ScriptTestClasses.h"

namespace NivraTest {
namespace {

using namespace Nivra;

void Sleep60() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }

class ScriptProfileTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    manager->EnableProfiling(1);
    RegisterTestClasses(manager.get());
    BindGlobalFunction(manager.get(), "sleeper", &Sleep60);
  }
  void TearDown() override {
    manager->EnableProfiling(0);
    ScriptTest::TearDown();
    Widget::sAlive = 0;
  }
  int CountTrace(const std::string& part) {
    int count = 0;
    for (const std::string& line : TraceLines()) count += line.find(part) != std::string::npos;
    return count;
  }
  bool AssertionsReported() {
    for (const std::string& line : ErrorLines())
      if (line.find("Assertion Failed") != std::string::npos) return ADD_FAILURE() << line, true;
    return false;
  }
};

TEST_F(ScriptProfileTest, DumpListsScriptAndNativeCallsThenResets) {
  EXPECT_EQ(manager->IsProfiling(), 1);
  Run("function work() local w = Widget.new() return w:add(1, 2) end\nfor i = 1, 3 do work() end");
  TraceLines().clear();
  manager->DumpProfile();
  EXPECT_TRUE(TraceHas("[LS] Dump lua profile Begin"));
  EXPECT_TRUE(TraceHas("  [Lua], work, (=test:1), called 3 time(s), total call cost "));
  EXPECT_TRUE(TraceHas("  [Lua], work, (=test:1), called 3 time(s), avg call cost "));
  EXPECT_TRUE(TraceHas("  [C], Widget.add, (), called 3 time(s), total call cost "));
  EXPECT_TRUE(TraceHas("  [C], Widget.new, (), called 3 time(s)"));
  EXPECT_TRUE(TraceHas("  [C], Widget.add, (Unknown), called 3 time(s), avg call cost "));
  EXPECT_TRUE(TraceHas("[LS] Dump lua profile finished"));
  TraceLines().clear();
  manager->DumpProfile();
  EXPECT_EQ(CountTrace("called"), 0);
  EXPECT_FALSE(AssertionsReported());
}

TEST_F(ScriptProfileTest, DumpShowsAHundredEntriesPerOrder) {
  std::string code;
  for (int i = 1; i <= 150; ++i) code += "function f" + std::to_string(i) + "() end f" + std::to_string(i) + "()\n";
  Run(code);
  TraceLines().clear();
  manager->DumpProfile();
  EXPECT_EQ(CountTrace("time(s), total call cost"), 100);
  EXPECT_EQ(CountTrace("time(s), avg call cost"), 100);
  EXPECT_EQ(CountTrace("  50 more ..."), 2);
}

TEST_F(ScriptProfileTest, SlowCallsAreWarnedAboveTheThreshold) {
  manager->SetCostThreshold(0);
  Run("sleeper()");
  EXPECT_EQ(CountTrace("[LS] Cost too much time"), 0);
  manager->SetCostThreshold(50);
  EXPECT_EQ(manager->GetCostThreshold(), 50);
  TraceLines().clear();
  Run("sleeper()");
  ASSERT_GE(TraceLines().size(), 4u);
  EXPECT_EQ(TraceLines()[0], "[LS] Cost too much time, threshold is 50 ms");
  EXPECT_EQ(TraceLines()[1], "");
  EXPECT_EQ(TraceLines()[2].rfind("  [C], sleeper, (), cost ", 0), 0u) << TraceLines()[2];
  EXPECT_EQ(TraceLines()[3], "");
}

TEST_F(ScriptProfileTest, ErrorsUnwindTheTimingStackAndLateRegistrationsGoUntimed) {
  Run("function bad() error('x') end bad()");
  Run("local w = Widget.new() pcall(w.fail, w)");
  manager->EnableProfiling(0);
  BindGlobalFunction(manager.get(), "late", &Sleep60);
  manager->EnableProfiling(1);
  Run("late()");
  manager->DumpProfile();
  EXPECT_FALSE(AssertionsReported());
  EXPECT_FALSE(TraceHas("late"));
}

// Calls left through a tail call or an error caught by pcall end there; they
// are not charged with the slow call that follows. The outer call that does
// wait for it is warned about, also when a coroutine returned meanwhile.
TEST_F(ScriptProfileTest, UnfinishedCallsAreNotChargedWithLaterWork) {
  manager->SetCostThreshold(50);
  Run("local function quick() return 1 end\n"
      "function tailer() return quick() end\n"
      "function varargTailer(...) return quick() end\n"
      "function thrower() error('x') end\n"
      "function nativeThrower() local w = Widget.new() w:fail() end\n"
      "function outer() coroutine.wrap(function() return quick() end)() sleeper() end\n"
      "function run() tailer() varargTailer(1, 2) pcall(thrower) pcall(nativeThrower) outer() end\n"
      "run()");
  for (const char* name : {"tailer", "varargTailer", "thrower", "nativeThrower", "quick", "Widget.fail"})
    EXPECT_FALSE(TraceHas(std::string("  [Lua], ") + name + ", ") || TraceHas(std::string("  [C], ") + name + ", "))
        << name;
  EXPECT_TRUE(TraceHas("  [Lua], outer, "));
  EXPECT_TRUE(TraceHas("  [Lua], run, "));
  EXPECT_TRUE(TraceHas("  [C], sleeper, "));
  EXPECT_FALSE(AssertionsReported());
}

// The dispatchers that reach methods and properties are the binding's own
// code: no profile entry and no traceback line names them.
TEST_F(ScriptProfileTest, TheBindingsOwnFunctionsStayOutOfProfilesAndTracebacks) {
  Run("w = Widget.new() w.value = 2 local v = w.value + w:add(1, 2) w.other = 1 v = w.other");
  Run("local v = w.broken");
  EXPECT_NE(LastError().find("widget broke"), std::string::npos);
  EXPECT_NE(LastError().find("stack traceback"), std::string::npos);
  EXPECT_EQ(LastError().find("binding"), std::string::npos) << LastError();
  Run("w[nil] = 1");
  EXPECT_EQ(LastError().find("binding"), std::string::npos) << LastError();
  EXPECT_NE(LastError().find("test:1:"), std::string::npos) << LastError();
  TraceLines().clear();
  manager->DumpProfile();
  EXPECT_TRUE(TraceHas("Widget.value(get)"));
  EXPECT_FALSE(TraceHas("binding")) << "profile names the binding's dispatchers";
  EXPECT_EQ(CountTrace("  [Lua], "), 0) << "only unnamed chunks ran";
}

TEST_F(ScriptTest, AllocationTrackingReportsPlacesAboveTheThreshold) {
  manager->TrackAllocations(1);
  manager->RunString(u"local t = {}\nfor i = 1, 200 do t[i] = {i} end", u"@alloc.lua", kRunDiscardResult);
  TraceLines().clear();
  manager->TrackAllocations(0);
  EXPECT_EQ(TraceLines().front(), "[LS] Dump Lua Alloc Begin");
  EXPECT_TRUE(TraceHas("[LS] Order by total alloc size (byte)"));
  EXPECT_TRUE(TraceHas("alloc.lua:2:\t\t"));
  EXPECT_EQ(TraceLines().back(), "[LS] Dump Lua Alloc End");
  TraceLines().clear();
  manager->TrackAllocations(0);  // nothing tracked any more
  EXPECT_EQ(TraceLines().size(), 3u);
}

// The allocator runs while the engine grows a stack, collects, compiles and
// runs compiled code; the places are read only where the state is whole.
// A coroutine's allocations are its own places, not its resumer's.
TEST_F(ScriptTest, AllocationTrackingSurvivesStackGrowthAndTheCompiler) {
  manager->TrackAllocations(1);
  manager->RunString(u"jit.on()\n"
                     u"local function deep(n) if n == 0 then return {} end local t = deep(n - 1) return t end\n"
                     u"for i = 1, 200 do deep(100 + i * 10) end\n"
                     u"local t = {} for i = 1, 20000 do t[i] = {i, tostring(i)} end\n"
                     u"local co = coroutine.wrap(function()\n"
                     u"  local mine = {}\n"
                     u"  for i = 1, 500 do mine[i] = {i} coroutine.yield() end\n"
                     u"end)\n"
                     u"for i = 1, 500 do co() end\n"
                     u"jit.off()",
                     u"@jit.lua", kRunDiscardResult);
  EXPECT_EQ(LastError(), "");
  TraceLines().clear();
  manager->TrackAllocations(0);
  EXPECT_TRUE(TraceHas("jit.lua:4:\t\t"));
  EXPECT_TRUE(TraceHas("jit.lua:7:\t\t")) << "the coroutine's own line";
  EXPECT_FALSE(TraceHas("[C]")) << "no place is the native resume";
}

}  // namespace
}  // namespace NivraTest
