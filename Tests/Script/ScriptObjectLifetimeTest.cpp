// Lifetimes of bound objects: the release hook, pins, keeps, attachments and
// native destruction. Run under AddressSanitizer these also prove that no
// object is freed while a script still reaches it.
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ScriptTestClasses.h"

// Bytes held through operator new, counted for this test program: the
// manager's native buffers come from there, the script engine's memory does
// not. Under AddressSanitizer its own operator new stays in place and its
// leak check at exit finds what the count would.
namespace {
std::atomic<int64_t> sLiveNewBytes{0};
}  // namespace
#if !defined(__SANITIZE_ADDRESS__)
namespace {
void* CountedNew(size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (block == nullptr) throw std::bad_alloc();
  sLiveNewBytes += int64_t(malloc_usable_size(block));
  return block;
}
void CountedDelete(void* block) noexcept {
  if (block == nullptr) return;
  sLiveNewBytes -= int64_t(malloc_usable_size(block));
  std::free(block);
}
}  // namespace
void* operator new(size_t size) { return CountedNew(size); }
void* operator new[](size_t size) { return CountedNew(size); }
void operator delete(void* block) noexcept { CountedDelete(block); }
void operator delete[](void* block) noexcept { CountedDelete(block); }
void operator delete(void* block, size_t) noexcept { CountedDelete(block); }
void operator delete[](void* block, size_t) noexcept { CountedDelete(block); }
#endif

namespace NivraTest {
namespace {

using namespace Nivra;

Widget* NewBoundWidget(IScriptManager* manager, int ownPeer = 0) {
  auto* widget = new Widget;
  manager->BindObject("Widget", widget, ownPeer);
  return widget;
}

void Publish(LuaScriptManager* manager, const char* name, ScriptObject* object) {
  Variable value(nullptr, kVariableObject);
  value.SetPointer(object);
  manager->SetField(nullptr, name, value);
}

TEST_F(ScriptBindingTest, ObjectsTheScriptDropsAreDestroyedByTheCollector) {
  Run("w = Widget.new() for i = 1, 50 do Widget.new() end");
  manager->CollectGarbage();
  EXPECT_EQ(Widget::sAlive, 1);
  Run("w = nil");
  manager->CollectGarbage();
  EXPECT_EQ(Widget::sAlive, 0);
}

// Method calls remember their last receiver; a collected table's memory is
// soon reused by the next object's table, which must reach its own object.
TEST_F(ScriptBindingTest, MethodCallsReachTheirOwnObjectAcrossCollections) {
  EXPECT_TRUE(Bool("for n = 1, 300 do local w = Widget.new() w:touch() if w.value ~= 0 then return false end w.value = n "
                   "if w.value ~= n or w:add(n, 1) ~= n + 1 then return false end "
                   "w = nil collectgarbage() collectgarbage() end return true"));
  manager->CollectGarbage();
  EXPECT_EQ(Widget::sAlive, 0);
}

TEST_F(ScriptBindingTest, AllocationPressureCollectsObjectsWhileScriptsRun) {
  Run("for i = 1, 20000 do local w = Widget.new() w.other = string.rep('x', 100) end");
  EXPECT_LT(Widget::sAlive, 20000);
  manager->CollectGarbage();
  EXPECT_EQ(Widget::sAlive, 0);
}

TEST_F(ScriptBindingTest, PinnedObjectsLiveUntilHandedOver) {
  Widget* widget = NewBoundWidget(manager.get());
  manager->CollectGarbage();
  EXPECT_EQ(Widget::sAlive, 1);  // pinned: no script has it yet
  Publish(manager.get(), "w", widget);  // handed over
  Run("w = nil");
  manager->CollectGarbage();
  EXPECT_EQ(Widget::sAlive, 0);
}

TEST_F(ScriptBindingTest, KeepCountHoldsTheObjectAndWhatItReaches) {
  Widget* parent = NewBoundWidget(manager.get());
  Widget* child = NewBoundWidget(manager.get());
  manager->AddKeep(parent);
  manager->AttachChild(parent, child);
  Publish(manager.get(), "p", parent);
  Run("p = nil");
  manager->CollectGarbage();
  manager->CollectGarbage();
  EXPECT_EQ(Widget::sAlive, 2);
  manager->PushObject(parent, false);
  lua_setglobal(L(), "p");
  EXPECT_EQ(Number("for k, v in pairs(p) do if type(v) == 'table' then return v:add(1, 2) end end return 0"), 3);
  Run("p = nil");
  manager->ReleaseKeep(parent);
  manager->ReleaseKeep(parent);  // never below 0
  manager->CollectGarbage();
  EXPECT_EQ(Widget::sAlive, 0);
}

TEST_F(ScriptBindingTest, DetachedChildrenFollowTheirOwnReferences) {
  Widget* parent = NewBoundWidget(manager.get());
  Widget* child = NewBoundWidget(manager.get());
  manager->AttachChild(parent, child);
  Publish(manager.get(), "p", parent);
  manager->CollectGarbage();
  EXPECT_EQ(Widget::sAlive, 2);
  manager->DetachChild(parent, child);
  manager->CollectGarbage();
  EXPECT_EQ(Widget::sAlive, 1);
}

TEST_F(ScriptBindingTest, PinsAreReleasedOldestFirst) {
  Widget* widget = NewBoundWidget(manager.get());
  Publish(manager.get(), "w", widget);
  Run("w = nil");
  manager->PinObject(widget);
  manager->PinObject(widget);
  manager->CollectGarbage();
  EXPECT_EQ(Widget::sAlive, 1);
  manager->UnpinObject(widget);
  manager->CollectGarbage();
  EXPECT_EQ(Widget::sAlive, 1);
  manager->UnpinObject(widget);
  manager->CollectGarbage();
  EXPECT_EQ(Widget::sAlive, 0);
}

TEST_F(ScriptBindingTest, NativeDestructionLeavesAHarmlessTable) {
  Widget* widget = NewBoundWidget(manager.get());
  Publish(manager.get(), "w", widget);
  delete widget;
  EXPECT_TRUE(Bool("return select('#', w:add(1, 2)) == 0"));
  EXPECT_EQ(Widget::sCalls, 0);
  EXPECT_EQ(manager->GetField(nullptr, "w").Kind(), kVariableMap);  // no longer an object
  Run("w = nil");
  manager->CollectGarbage();
}

TEST_F(ScriptBindingTest, ClosingTheManagerLeavesKeptObjectsToTheirOwners) {
  Widget* kept = NewBoundWidget(manager.get());
  manager->AddKeep(kept);
  Run("w = Widget.new()");
  manager.reset();
  EXPECT_EQ(Widget::sAlive, 1);
  delete kept;  // after the manager: the record is freed without a state
  EXPECT_EQ(Widget::sAlive, 0);
}

Text SameText(Text text) { return text; }
int Silent(Text, void*, int) { return 1; }

// Finalizers that run while the state closes still call native functions with
// string arguments and results: their buffers are freed with the manager.
TEST_F(ScriptTest, FinalizersRunAtCloseLeaveNoBuffersBehind) {
  manager.reset();
  gEngineCore->messageSink = Silent;
  gEngineCore->errorSink = Silent;
  int64_t before = sLiveNewBytes;
  manager = std::make_unique<LuaScriptManager>();
  BindGlobalFunction(manager.get(), "same", &SameText);
  Run("keep = {} for i = 1, 8 do keep[i] = newproxy(true) "
      "getmetatable(keep[i]).__gc = function() same('text ' .. i) end end");
  manager.reset();
  EXPECT_EQ(sLiveNewBytes - before, 0);
}

}  // namespace
}  // namespace NivraTest
