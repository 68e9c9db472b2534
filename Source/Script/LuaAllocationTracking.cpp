// Allocation tracking: the script states' allocator counts every new block
// and every size change while a script runs; the engine's line, call and
// return events charge the counts to places (source, current line, function
// name), whose totals are dumped when tracking stops.
#include <cstdio>
#include <cstring>

#include "Common/Log.h"
#include "Common/StringFormatter.h"
#include "Script/LuaBindingKeys.h"
#include "Script/LuaHeaders.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaText.h"

namespace Nivra {

void LuaScriptManager::TrackAllocations(int32_t threshold) {
  if (threshold > 0) {
    mAllocThreshold = threshold;
    mPendingBytes = 0;
    mPendingCount = 0;
    mAllocPlace.valid = false;
    InstallHooks();
    return;
  }
  DumpAllocations();
  InstallHooks();
}

namespace {

void CopyText(char* target, size_t size, const char* text) {
  std::snprintf(target, size, "%s", text ? text : "");
}

// Fills place from the frame described by frame; false for a frame that is
// no place of its own (a native function, the binding's dispatchers).
bool ReadPlace(lua_State* L, lua_Debug* frame, AllocationPlace& place) {
  if (!lua_getinfo(L, "nSl", frame)) return false;
  if (frame->what == nullptr || frame->what[0] == 'C' || IsBindingSource(frame->source)) return false;
  const char* source = frame->source ? frame->source : "";
  if (*source == '@') ++source;
  CopyText(place.source, sizeof(place.source), source);
  CopyText(place.name, sizeof(place.name), frame->name);
  place.line = frame->currentline;
  place.valid = true;
  return true;
}

}  // namespace

// Runs in the engine's hook, where the state is whole: what was counted since
// the last event belongs to the place read then. The new place is the line
// now running; after a return, the nearest script caller's line. Native
// functions have no place of their own: what they allocate is charged to the
// script line that called them.
void LuaScriptManager::NoteAllocationPlace(lua_State* L, lua_Debug* event) {
  ChargePendingAllocations();
  if (event->event != LUA_HOOKRET) {
    ReadPlace(L, event, mAllocPlace);
    return;
  }
  lua_Debug caller;
  for (int level = 1; level < 8 && lua_getstack(L, level, &caller); ++level)
    if (ReadPlace(L, &caller, mAllocPlace)) return;
}

void LuaScriptManager::ChargePendingAllocations() {
  if (mPendingCount == 0) return;
  int64_t bytes = mPendingBytes;
  int32_t count = mPendingCount;
  mPendingBytes = 0;
  mPendingCount = 0;
  if (!mAllocPlace.valid || mAllocThreshold <= 0) return;
  WideText wideSource(mAllocPlace.source, std::strlen(mAllocPlace.source));
  WideText wideName(mAllocPlace.name, std::strlen(mAllocPlace.name));
  String key = Format(u"%ls:%d:%ls", wideSource.Get(), mAllocPlace.line, wideName.Get());
  AllocationStat** found = mAllocStats.FindValue(key);
  if (found != nullptr) {
    (*found)->total += int32_t(bytes);
    (*found)->count += uint32_t(count);
  } else {
    auto* stat = new AllocationStat;
    stat->total = int32_t(bytes);
    stat->count = uint32_t(count);
    stat->key = key;
    mAllocStats.Insert(key, stat);
  }
}

void LuaScriptManager::DumpAllocations() {
  ChargePendingAllocations();
  Array<AllocationStat*> places;
  for (auto& item : mAllocStats) {
    AllocationStat* stat = item.value;
    if (stat->total < mAllocThreshold) continue;
    int32_t at = 0;
    while (at < places.Length() && places[at]->total >= stat->total) ++at;
    places.Insert(stat, at);
  }
  mAllocThreshold = -1;
  PrintMessage(u"[LS] Dump Lua Alloc Begin");
  PrintMessage(u"[LS] Order by total alloc size (byte)");
  for (AllocationStat* stat : places)
    PrintMessage(u"%ls\t\t%d\t%d\t%d", stat->key.Buffer(), stat->total, int(stat->count),
                 stat->count ? int(stat->total / int64_t(stat->count)) : 0);
  PrintMessage(u"[LS] Dump Lua Alloc End");
  for (auto& item : mAllocStats) delete item.value;
  mAllocStats.Clear();
}

}  // namespace Nivra
