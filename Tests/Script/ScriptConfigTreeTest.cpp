// Compiled config buffers ("LUC1"): loading into a tree, handing it to the
// script library, and writing it back with SaveConfig.
#include <fstream>
#include <iterator>
#include <string>

#include "Script/LuaConfigTree.h"
#include "ScriptTestSupport.h"

namespace NivraTest {
namespace {

using namespace Nivra;

void PutU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(char(value >> (8 * i)));
}
void PutString(std::string& out, const std::string& text) {
  PutU32(out, uint32_t(text.size()));
  out += text;
}
void PutNodeHeader(std::string& out, uint32_t items, uint32_t records) {
  PutU32(out, items);
  PutU32(out, records);
  out += std::string(16, '\x7');
}

// Name "cfg"; strings "a", "b" and a repeated "a"; a root with a plain item,
// a nested item and a record with a nested node.
std::string SampleBuffer(bool repeatString) {
  std::string out;
  PutU32(out, kConfigBufferMagic);
  PutString(out, "cfg");
  PutString(out, "a");
  PutString(out, "b");
  if (repeatString) PutString(out, "a");
  PutU32(out, 0xFFFFFFFFu);
  PutNodeHeader(out, 2, 1);
  out += '\x1';
  out += std::string("\x1\x2\x3\x4\x5\x6\x7\x8", 8);
  out += '\x4';
  PutNodeHeader(out, 0, 0);
  std::string record(24, '\x9');
  record[kConfigRecordKindByte] = 4;
  out += record;
  PutNodeHeader(out, 0, 0);
  return out;
}

MemoryBuffer BufferOf(const std::string& bytes) {
  MemoryBuffer buffer;
  buffer.Assign(bytes.data(), int32_t(bytes.size()), 1);
  return buffer;
}

TEST_F(ScriptTest, ConfigBufferIsLoadedHandedOverAndSavedBack) {
  Run("__luaconf = {box = function(host) return {host = host} end} "
      "local host = {} setmetatable(_G, {host, __index = host})");
  manager->RunBuffer(BufferOf(SampleBuffer(true)), kRunReturnResult);
  ASSERT_EQ(manager->Configs().Length(), 1);
  EXPECT_TRUE(Bool("return type(cfg.host) == 'userdata'"));
  ConfigNode* root = manager->Configs()[0];
  EXPECT_EQ(root->items.Length(), 2);
  EXPECT_EQ(root->records.Length(), 1);
  ASSERT_NE(root->records[0].node, nullptr);

  std::string path = ::testing::TempDir() + "saved/config.luc";
  std::u16string widePath = Wide(path);
  manager->SaveConfig(root, u"_G.cfg", widePath.c_str());
  std::ifstream file(path, std::ios::binary);
  std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, SampleBuffer(false));  // the repeated string was numbered once
}

TEST_F(ScriptTest, DamagedConfigBuffersAreReportedAndNothingIsKept) {
  std::string bytes = SampleBuffer(false);
  for (size_t cut : {size_t(10), size_t(20), bytes.size() - 30, bytes.size() - 1}) {
    TraceLines().clear();
    manager->RunBuffer(BufferOf(bytes.substr(0, cut)), kRunReturnResult);
    EXPECT_TRUE(TraceHas("[LS] Load config nodes failed")) << cut;
  }
  EXPECT_EQ(manager->Configs().Length(), 0);
  EXPECT_EQ(LastError(), "");  // the box statement fails silently
}

TEST_F(ScriptTest, SaveConfigNeedsATreeAndAWritablePath) {
  manager->SaveConfig(nullptr, u"x", u"unused");
  EXPECT_TRUE(TraceHas("[LS] Convert config needs a conf object"));
  manager->RunBuffer(BufferOf(SampleBuffer(false)), kRunDiscardResult);
  ASSERT_EQ(manager->Configs().Length(), 1);
  manager->SaveConfig(manager->Configs()[0], u"x", u"/proc/no/such/place");
  EXPECT_TRUE(TraceHas("[LS] Can't create file for saving config"));
}

}  // namespace
}  // namespace NivraTest
