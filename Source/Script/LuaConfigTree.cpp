#include "Script/LuaConfigTree.h"

#include <cstring>

#include "Script/LuaHeaders.h"

namespace Nivra {

namespace {

// Nesting deeper than this is treated as a damaged buffer.
constexpr int kMaxConfigDepth = 200;

class ConfigReader {
 public:
  ConfigReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

  bool AtEnd() const { return mOffset >= mSize; }
  bool ReadU32(uint32_t& value) {
    if (mSize - mOffset < 4 || mOffset > mSize) return false;
    const uint8_t* p = mData + mOffset;
    value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    mOffset += 4;
    return true;
  }
  bool ReadBytes(void* out, size_t count) {
    if (mOffset > mSize || mSize - mOffset < count) return false;
    std::memcpy(out, mData + mOffset, count);
    mOffset += count;
    return true;
  }
  const char* Take(size_t count) {
    if (mOffset > mSize || mSize - mOffset < count) return nullptr;
    const char* p = reinterpret_cast<const char*>(mData + mOffset);
    mOffset += count;
    return p;
  }

 private:
  const uint8_t* mData;
  size_t mSize;
  size_t mOffset = 0;
};

uint32_t CountAt(const uint8_t* header, int at) {
  return uint32_t(header[at]) | uint32_t(header[at + 1]) << 8 | uint32_t(header[at + 2]) << 16 |
         uint32_t(header[at + 3]) << 24;
}

ConfigNode* ReadNode(ConfigReader& reader, lua_State* state, int depth) {
  if (depth > kMaxConfigDepth || reader.AtEnd()) return nullptr;
  auto* node = new ConfigNode;
  node->state = state;
  bool ok = reader.ReadBytes(node->header, sizeof(node->header));
  uint32_t items = ok ? CountAt(node->header, 0) : 0;
  uint32_t records = ok ? CountAt(node->header, 4) : 0;
  for (uint32_t i = 0; ok && i < items; ++i) {
    ConfigItem item;
    ok = reader.ReadBytes(&item.kind, 1);
    if (!ok) break;
    if (item.kind == kConfigNestedKind) {
      item.node = ReadNode(reader, state, depth + 1);
      ok = item.node != nullptr;
    } else {
      ok = reader.ReadBytes(item.value, sizeof(item.value));
    }
    if (ok) node->items.Append(item);
  }
  for (uint32_t i = 0; ok && i < records; ++i) {
    ConfigRecord record;
    ok = reader.ReadBytes(record.bytes, sizeof(record.bytes));
    if (ok && record.bytes[kConfigRecordKindByte] == kConfigNestedKind) {
      record.node = ReadNode(reader, state, depth + 1);
      ok = record.node != nullptr;
    }
    if (ok) node->records.Append(record);
  }
  if (!ok) {
    FreeConfigNode(node);
    return nullptr;
  }
  return node;
}

// Strings numbered from 2 in order of first appearance, on the separate
// state's stack (slot k holds string k; slot 1 is kept for the root).
bool ReadStrings(ConfigReader& reader, lua_State* state) {
  lua_settop(state, 0);
  lua_pushnil(state);  // slot 1: the root, set once the nodes are read
  lua_newtable(state);
  int seen = luaL_ref(state, LUA_REGISTRYINDEX);
  bool ok = true;
  uint32_t length = 0;
  while (!reader.AtEnd()) {
    if (!reader.ReadU32(length)) {
      ok = false;
      break;
    }
    if (length == 0xFFFFFFFFu) break;
    const char* bytes = reader.Take(length);
    if (bytes == nullptr || !lua_checkstack(state, 4)) {
      ok = false;
      break;
    }
    lua_rawgeti(state, LUA_REGISTRYINDEX, seen);
    lua_pushlstring(state, bytes, length);
    lua_rawget(state, -2);
    bool duplicate = !lua_isnil(state, -1);
    lua_pop(state, 2);
    if (duplicate) continue;
    lua_pushlstring(state, bytes, length);  // the next slot: the next string number
    lua_rawgeti(state, LUA_REGISTRYINDEX, seen);
    lua_pushvalue(state, -2);
    lua_pushboolean(state, 1);
    lua_rawset(state, -3);
    lua_pop(state, 1);
  }
  luaL_unref(state, LUA_REGISTRYINDEX, seen);
  return ok;
}

void WriteU32(MemoryBuffer& out, uint32_t value) {
  uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  out.AppendData(bytes, 4);
}

void WriteNode(const ConfigNode* node, MemoryBuffer& out) {
  out.AppendData(node->header, sizeof(node->header));
  for (const ConfigItem& item : node->items) {
    out.AppendData(&item.kind, 1);
    if (item.kind == kConfigNestedKind && item.node) WriteNode(item.node, out);
    else out.AppendData(item.value, sizeof(item.value));
  }
  for (const ConfigRecord& record : node->records) {
    out.AppendData(record.bytes, sizeof(record.bytes));
    if (record.bytes[kConfigRecordKindByte] == kConfigNestedKind && record.node) WriteNode(record.node, out);
  }
}

}  // namespace

void FreeConfigNode(ConfigNode* node) {
  if (node == nullptr) return;
  for (ConfigItem& item : node->items) FreeConfigNode(item.node);
  for (ConfigRecord& record : node->records) FreeConfigNode(record.node);
  delete node;
}

ConfigLoad ParseConfigBuffer(const MemoryBuffer& buffer) {
  ConfigLoad load;
  ConfigReader reader(buffer.Data(), buffer.Data() ? size_t(buffer.Size()) : 0);
  uint32_t magic = 0;
  uint32_t nameLength = 0;
  reader.ReadU32(magic);
  reader.ReadU32(nameLength);
  const char* name = reader.Take(nameLength);
  for (uint32_t i = 0; name && i < nameLength; ++i) load.name.Append(name[i]);
  load.name.Append('\0');
  if (name == nullptr) return load;

  lua_State* state = luaL_newstate();
  if (state == nullptr) {
    load.stateFailed = 1;
    return load;
  }
  ConfigNode* root = nullptr;
  if (ReadStrings(reader, state)) root = ReadNode(reader, state, 0);
  if (root == nullptr) {
    lua_close(state);
    return load;
  }
  struct RootBox {
    uint32_t zero[2];
    ConfigNode* root;
  };
  auto* box = static_cast<RootBox*>(lua_newuserdata(state, sizeof(RootBox)));
  box->zero[0] = box->zero[1] = 0;
  box->root = root;
  lua_replace(state, 1);
  lua_gc(state, LUA_GCCOLLECT, 0);
  load.root = root;
  return load;
}

void WriteConfigTree(const ConfigNode* root, const char* name, MemoryBuffer& out) {
  WriteU32(out, kConfigBufferMagic);
  uint32_t length = uint32_t(std::strlen(name));
  WriteU32(out, length);
  out.AppendData(name, int32_t(length));
  lua_State* state = root->state;
  for (int k = 2; state != nullptr && k <= lua_gettop(state) && lua_type(state, k) == LUA_TSTRING; ++k) {
    size_t size = 0;
    const char* text = lua_tolstring(state, k, &size);
    WriteU32(out, uint32_t(size));
    out.AppendData(text, int32_t(size));
  }
  WriteU32(out, 0xFFFFFFFFu);
  WriteNode(root, out);
}

}  // namespace Nivra
