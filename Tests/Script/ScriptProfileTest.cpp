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

}  // namespace
}  // namespace NivraTest
