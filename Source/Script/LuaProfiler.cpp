// Call-and-return profiling of script functions and native entry points, the
// slow-call warning and the profile dump.
#include <cstring>

#include "Common/Assert.h"
#include "Common/Log.h"
#include "Platform/Clock.h"
#include "Script/LuaBindingKeys.h"
#include "Script/LuaHeaders.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaText.h"

namespace Nivra {

namespace {

// Stands on the timing stack for a native entry point that has no entry (it
// was registered while profiling was off): such calls go untimed.
ProfileEntry sUntimed;

void ScriptHook(lua_State* L, lua_Debug* event) {
  auto* manager = static_cast<LuaScriptManager*>(ScriptHost());
  if (manager != nullptr) manager->OnHook(L, event);
}

bool IsNative(const ProfileEntry* entry) { return entry == &sUntimed || entry->mCFunc; }

// The slot of the frame an event or lua_getstack describes on its thread.
int32_t FrameSlot(const lua_Debug& frame) { return frame.i_ci & 0xFFFF; }

Text KindName(const ProfileEntry& entry) { return entry.mCFunc ? u"C" : u"Lua"; }
Text MissingSource(const ProfileEntry& entry) { return entry.mCFunc ? u"" : u"Unknown"; }

struct RankedEntry {
  double value;
  ProfileEntry* entry;
  uint32_t calls;
};

// Binary insertion in descending order; an equal value goes after the ones
// already listed.
void InsertRanked(Array<RankedEntry>& list, const RankedEntry& item) {
  int32_t low = 0;
  int32_t high = list.Length();
  while (low < high) {
    int32_t middle = (low + high) / 2;
    if (list[middle].value >= item.value) low = middle + 1; else high = middle;
  }
  list.Insert(item, low);
}

constexpr int32_t kDumpListLimit = 100;

}  // namespace

void LuaScriptManager::EnableProfiling(int enable) {
  mProfiling = enable ? 1 : 0;
  InstallHooks();
}

// One hook serves both: profiling needs calls and returns, allocation
// tracking also lines. The engine's hook is shared by all threads of a state.
void LuaScriptManager::InstallHooks() {
  if (mLuaState == nullptr) return;
  int mask = 0;
  if (mProfiling) mask |= LUA_MASKCALL | LUA_MASKRET;
  if (mAllocThreshold > 0) mask |= LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE;
  if (mask != 0) lua_sethook(mLuaState, ScriptHook, mask, 0);
  else lua_sethook(mLuaState, nullptr, 0, 0);
}

void LuaScriptManager::OnHook(lua_State* L, lua_Debug* event) {
  if (mAllocThreshold > 0) NoteAllocationPlace(L, event);
  if (mProfiling && event->event != LUA_HOOKLINE) OnCallHook(L, event);
}

void LuaScriptManager::SetCostThreshold(int32_t milliseconds) { mCostThreshold = milliseconds; }

void LuaScriptManager::CreateNativeEntry(NativeFunction function, Text name) {
  uintptr_t key = reinterpret_cast<uintptr_t>(function);
  if (mProfile.Find(key) != nullptr) return;
  auto* entry = new ProfileEntry;
  entry->name = name;
  entry->key = key;
  entry->mCFunc = true;
  entry->line = -1;
  mProfile.Insert(key, entry);
}

// Script functions only: native entry points are timed by their
// trampolines, and the binding's own dispatchers are not timed at all.
void LuaScriptManager::OnCallHook(lua_State* L, lua_Debug* event) {
  int32_t slot = FrameSlot(*event);
  if (!lua_getinfo(L, event->event == LUA_HOOKCALL ? "fnS" : "fS", event)) return;
  const void* function = lua_topointer(L, -1);
  lua_pop(L, 1);
  if (event->what == nullptr || event->what[0] == 'C' || IsBindingSource(event->source)) return;
  uintptr_t key = reinterpret_cast<uintptr_t>(function);
  int64_t now = GetPerformanceCounter();
  if (event->event != LUA_HOOKCALL) {
    // A return ends its frame and what was left above it. A function with
    // variable arguments returns from a slot above the one it was called at.
    EndFramesFrom(L, slot, now);
    for (int32_t at = mProfStack.Length() - 1; at >= 0 && mProfStack[at].entry != nullptr; --at) {
      const ProfileFrame& frame = mProfStack[at];
      if (frame.thread != L) continue;
      if (!IsNative(frame.entry) && frame.entry->key == key) EndFrameAt(at, now);
      break;
    }
    return;
  }
  // A call at a slot ends whatever the thread left there: calls that a tail
  // call replaced or that an error caught by pcall abandoned.
  EndFramesFrom(L, slot, now);
  ProfileEntry** found = mProfile.FindValue(key);
  ProfileEntry* entry = found ? *found : nullptr;
  if (entry == nullptr) {
    entry = new ProfileEntry;
    entry->key = key;
    entry->mCFunc = false;
    if (event->name) entry->name = WideText(event->name, std::strlen(event->name)).Get();
    if (event->source) entry->source = WideText(event->source, std::strlen(event->source)).Get();
    entry->line = event->linedefined;
    mProfile.Insert(key, entry);
  }
  if (!NIVRA_CHECK(entry != nullptr && entry->mCFunc == false, "p != _null && p->mCFunc == _false")) return;
  mProfStack.Append(ProfileFrame{entry, GetPerformanceCounter(), L, slot});
}

ProfileEntry* LuaScriptManager::NativeEntry(NativeFunction function) {
  ProfileEntry** found = mProfile.FindValue(reinterpret_cast<uintptr_t>(function));
  return found ? *found : nullptr;
}

void LuaScriptManager::ProfileBegin(NativeFunction function) {
  if (!mProfiling || mLuaState == nullptr) return;
  lua_Debug frame;
  int32_t slot = lua_getstack(mLuaState, 0, &frame) ? FrameSlot(frame) : 0;
  EndFramesFrom(mLuaState, slot, GetPerformanceCounter());
  ProfileEntry* entry = NativeEntry(function);
  if (entry == nullptr || !entry->mCFunc) entry = &sUntimed;
  mProfStack.Append(ProfileFrame{entry, GetPerformanceCounter(), mLuaState, slot});
}

// Ends the innermost native call of the current thread, and what it left
// open above it.
void LuaScriptManager::ProfileEnd() {
  if (!mProfiling) return;
  for (int32_t at = mProfStack.Length() - 1; at >= 0 && mProfStack[at].entry != nullptr; --at) {
    const ProfileFrame& frame = mProfStack[at];
    if (frame.thread != mLuaState || !IsNative(frame.entry)) continue;
    EndFramesFrom(mLuaState, frame.slot, GetPerformanceCounter());
    return;
  }
  NIVRA_CHECK(false, "p !=_null && p->mCFunc == cfunc");
}

void LuaScriptManager::EndFramesFrom(lua_State* thread, int32_t slot, int64_t now) {
  for (int32_t at = mProfStack.Length() - 1; at >= 0 && mProfStack[at].entry != nullptr; --at) {
    const ProfileFrame& frame = mProfStack[at];
    if (frame.thread == thread && frame.slot >= slot) EndFrameAt(at, now);
  }
}

void LuaScriptManager::EndFrameAt(int32_t index, int64_t now) {
  ProfileFrame frame = mProfStack[index];
  mProfStack.RemoveAt(index);
  if (frame.entry != &sUntimed) CloseTiming(frame, now);
}

void LuaScriptManager::CloseTiming(const ProfileFrame& frame, int64_t now) {
  ProfileEntry* entry = frame.entry;
  int64_t elapsed = now - frame.start;
  entry->calls += 1;
  entry->total += elapsed;
  if (mCostThreshold < 1) return;
  double milliseconds = GetElapsedMilliseconds(0, elapsed);
  if (milliseconds <= double(mCostThreshold)) return;
  PrintMessage(u"[LS] Cost too much time, threshold is %ld ms", long(mCostThreshold));
  PrintMessage(u"");
  if (!entry->source.IsEmpty())
    PrintMessage(u"  [%ls], %ls, (%ls:%d), cost %3.2f ms", KindName(*entry), entry->name.Buffer(),
                 entry->source.Buffer(), entry->line, milliseconds);
  else
    PrintMessage(u"  [%ls], %ls, (%ls), cost %3.2f ms", KindName(*entry), entry->name.Buffer(),
                 MissingSource(*entry), milliseconds);
  PrintMessage(u"");
}

// The end of a protected call: every call above its marker is over.
void LuaScriptManager::ClearProfStackTo(bool) {
  int64_t now = GetPerformanceCounter();
  while (mProfStack.Length() > 0 && mProfStack.Last().entry != nullptr) EndFrameAt(mProfStack.Length() - 1, now);
  if (!NIVRA_CHECK(mProfStack.Length() > 0, "finish")) return;
  mProfStack.RemoveAt(mProfStack.Length() - 1);
}

void LuaScriptManager::DumpProfile() {
  if (!mProfiling) return;
  Array<RankedEntry> byTotal;
  Array<RankedEntry> byAverage;
  for (auto& item : mProfile) {
    ProfileEntry* entry = item.value;
    if (entry->name.IsEmpty() || entry->calls == 0) continue;
    double total = GetElapsedMilliseconds(0, entry->total);
    float average = float(total / entry->calls);
    InsertRanked(byTotal, RankedEntry{total, entry, entry->calls});
    InsertRanked(byAverage, RankedEntry{average, entry, entry->calls});
    entry->calls = 0;
    entry->total = 0;
  }
  PrintMessage(u"[LS] Dump lua profile Begin");
  PrintMessage(u"");
  PrintMessage(u"[LS] Order by total call cost (ms)");
  for (int32_t i = 0; i < byTotal.Length() && i < kDumpListLimit; ++i) {
    const RankedEntry& item = byTotal[i];
    const ProfileEntry& entry = *item.entry;
    if (!entry.source.IsEmpty())
      PrintMessage(u"  [%ls], %ls, (%ls:%d), called %d time(s), total call cost %3.2f ms", KindName(entry),
                   entry.name.Buffer(), entry.source.Buffer(), entry.line, int(item.calls), item.value);
    else
      PrintMessage(u"  [%ls], %ls, (%ls), called %d time(s), total call cost %3.2f ms", KindName(entry),
                   entry.name.Buffer(), MissingSource(entry), int(item.calls), item.value);
  }
  if (byTotal.Length() > kDumpListLimit) PrintMessage(u"  %d more ...", byTotal.Length() - kDumpListLimit);
  PrintMessage(u"");
  PrintMessage(u"[LS] Order by avg call cost (ms)");
  for (int32_t i = 0; i < byAverage.Length() && i < kDumpListLimit; ++i) {
    const RankedEntry& item = byAverage[i];
    const ProfileEntry& entry = *item.entry;
    if (!entry.source.IsEmpty())
      PrintMessage(u"  [%ls], %ls, (%ls:%d), called %d time(s), avg call cost %3.2f ms", KindName(entry),
                   entry.name.Buffer(), entry.source.Buffer(), entry.line, int(item.calls), item.value);
    else
      PrintMessage(u"  [%ls], %ls, (Unknown), called %d time(s), avg call cost %3.2f ms", KindName(entry),
                   entry.name.Buffer(), int(item.calls), item.value);
  }
  if (byAverage.Length() > kDumpListLimit) PrintMessage(u"  %d more ...", byAverage.Length() - kDumpListLimit);
  PrintMessage(u"");
  PrintMessage(u"[LS] Dump lua profile finished");
}

}  // namespace Nivra
