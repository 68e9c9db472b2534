#pragma once
// Compiled config trees (buffers that begin with "LUC1"): a tree of nodes kept
// in native memory, with its strings in a separate script state, handed to
// the script library "__luaconf". The manager loads them from RunBuffer and
// writes them back with SaveConfig.
#include <cstdint>

#include "Common/Array.h"
#include "Common/MemoryBuffer.h"

struct lua_State;

namespace Nivra {

constexpr uint32_t kConfigBufferMagic = 0x3143554C;  // the bytes "LUC1"
constexpr uint8_t kConfigNestedKind = 4;
constexpr int kConfigRecordKindByte = 21;

struct ConfigNode;

struct ConfigItem {
  uint8_t kind = 0;
  uint8_t value[8] = {};
  ConfigNode* node = nullptr;  // kind 4
};

struct ConfigRecord {
  uint8_t bytes[24] = {};
  ConfigNode* node = nullptr;  // byte 21 is 4
};

struct ConfigNode {
  uint8_t header[24] = {};  // item count, record count, 16 bytes kept as read
  Array<ConfigItem> items;
  Array<ConfigRecord> records;
  lua_State* state = nullptr;  // the separate state holding the tree's strings
};

// The parsed buffer: the global's name and the tree with its state, or a null
// root when the buffer could not be read (the name is still valid then).
struct ConfigLoad {
  Array<char> name;  // NUL-terminated
  ConfigNode* root = nullptr;
  int stateFailed = 0;
};

ConfigLoad ParseConfigBuffer(const MemoryBuffer& buffer);
void FreeConfigNode(ConfigNode* node);
// The file bytes of a tree under the given name ("_G." already removed).
void WriteConfigTree(const ConfigNode* root, const char* name, MemoryBuffer& out);

}  // namespace Nivra
