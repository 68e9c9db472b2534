// Allocation tracking: the script states' allocator reports every new block
// and every size change while a script runs; totals are kept per place
// (source, current line, function name) and dumped when tracking stops.
#include <cstring>

#include "Common/Log.h"
#include "Common/StringFormatter.h"
#include "Script/LuaHeaders.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaText.h"

namespace Nivra {

void LuaScriptManager::TrackAllocations(int32_t threshold) {
  if (threshold > 0) {
    mAllocThreshold = threshold;
    return;
  }
  DumpAllocations();
}

void LuaScriptManager::ReportAllocation(lua_State*, int64_t change) {
  if (mInAllocHook || mRunDepth == 0 || mLuaState == nullptr || mClosing) return;
  mInAllocHook = 1;
  lua_Debug place;
  std::memset(&place, 0, sizeof(place));
  if (lua_getstack(mLuaState, 0, &place) && lua_getinfo(mLuaState, "nlS", &place)) {
    const char* source = place.source ? place.source : "";
    if (*source == '@') ++source;
    const char* name = place.name ? place.name : "";
    WideText wideSource(source, std::strlen(source));
    WideText wideName(name, std::strlen(name));
    String key = Format(u"%ls:%d:%ls", wideSource.Get(), place.currentline, wideName.Get());
    AllocationStat** found = mAllocStats.FindValue(key);
    if (found != nullptr) {
      (*found)->total += int32_t(change);
      (*found)->count += 1;
    } else {
      auto* stat = new AllocationStat;
      stat->total = int32_t(change);
      stat->count = 1;
      stat->key = key;
      mAllocStats.Insert(key, stat);
    }
  }
  mInAllocHook = 0;
}

void LuaScriptManager::DumpAllocations() {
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
