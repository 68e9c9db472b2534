// Call-and-return profiling of script functions and native entry points, the
// slow-call warning and the profile dump.
#include <cstring>

#include "Common/Assert.h"
#include "Common/Log.h"
#include "Platform/Clock.h"
#include "Script/LuaHeaders.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaText.h"

namespace Nivra {

namespace {

// Stands on the timing stack for a native entry point that has no entry (it
// was registered while profiling was off): such calls go untimed.
ProfileEntry sUntimed;

void ProfileHook(lua_State* L, lua_Debug* event) {
  auto* manager = static_cast<LuaScriptManager*>(ScriptHost());
  if (manager != nullptr) manager->OnCallHook(L, event);
}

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
  if (mLuaState == nullptr) return;
  if (mProfiling) lua_sethook(mLuaState, ProfileHook, LUA_MASKCALL | LUA_MASKRET, 0);
  else lua_sethook(mLuaState, nullptr, 0, 0);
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

void LuaScriptManager::OnCallHook(lua_State* L, lua_Debug* event) {
  if (event->event == LUA_HOOKCALL) {
    if (!lua_getinfo(L, "fnS", event)) return;
    const void* function = lua_topointer(L, -1);
    bool native = lua_iscfunction(L, -1);
    lua_pop(L, 1);
    if (native) return;  // native entry points are timed by their trampolines
    uintptr_t key = reinterpret_cast<uintptr_t>(function);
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
    entry->start = GetPerformanceCounter();
    mProfStack.Push(entry);
  } else if (event->event == LUA_HOOKRET) {
    if (!lua_getinfo(L, "fS", event)) return;
    const void* function = lua_topointer(L, -1);
    lua_pop(L, 1);
    if (event->what == nullptr || event->what[0] == 'C') return;
    EndTiming(false, reinterpret_cast<uintptr_t>(function));
  }
}

ProfileEntry* LuaScriptManager::NativeEntry(NativeFunction function) {
  ProfileEntry** found = mProfile.FindValue(reinterpret_cast<uintptr_t>(function));
  return found ? *found : nullptr;
}

void LuaScriptManager::ProfileBegin(NativeFunction function) {
  if (!mProfiling) return;
  ProfileEntry* entry = NativeEntry(function);
  if (entry == nullptr || !entry->mCFunc) {
    mProfStack.Push(&sUntimed);
    return;
  }
  entry->start = GetPerformanceCounter();
  mProfStack.Push(entry);
}

void LuaScriptManager::ProfileEnd() {
  if (mProfiling) EndTiming(true, 0);
}

// Ends the innermost call of the given kind (for a script function, of that
// function). Calls above it on the stack are over too: they left through a
// tail call or through an error that a script caught with pcall; they are
// closed at the same moment.
void LuaScriptManager::EndTiming(bool cfunc, uintptr_t key) {
  if (!NIVRA_CHECK(mProfStack.Length() > 0, "mProfStack.Length( ) > 0")) return;
  int32_t at = mProfStack.Length() - 1;
  for (; at >= 0 && mProfStack[at] != nullptr; --at) {
    ProfileEntry* candidate = mProfStack[at];
    if (candidate == &sUntimed ? cfunc : candidate->mCFunc == cfunc && (key == 0 || candidate->key == key)) break;
  }
  if (at < 0 || mProfStack[at] == nullptr) {
    // A script function that began before profiling was switched on ends
    // without an entry; for a native entry point this is a real mismatch.
    if (cfunc) NIVRA_CHECK(false, "p !=_null && p->mCFunc == cfunc");
    return;
  }
  int64_t now = GetPerformanceCounter();
  while (mProfStack.Length() - 1 >= at) {
    ProfileEntry* entry = mProfStack.Top();
    mProfStack.Pop();
    if (entry != &sUntimed) CloseTiming(entry, now);
  }
}

void LuaScriptManager::CloseTiming(ProfileEntry* entry, int64_t now) {
  int64_t elapsed = now - entry->start;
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

void LuaScriptManager::ClearProfStackTo(bool) {
  while (mProfStack.Length() > 0 && mProfStack.Top() != nullptr)
    EndTiming(mProfStack.Top()->mCFunc, mProfStack.Top() == &sUntimed ? 0 : mProfStack.Top()->key);
  if (!NIVRA_CHECK(mProfStack.Length() > 0, "finish")) return;
  mProfStack.Pop();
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
