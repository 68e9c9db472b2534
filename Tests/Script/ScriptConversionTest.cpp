// Conversions between script values and Variable.
#include <cstring>

#include "ScriptTestSupport.h"

namespace NivraTest {
namespace {

using namespace Nivra;

TEST_F(ScriptTest, UntypedConversionOfScriptValues) {
  struct Case {
    const char* code;
    int32_t kind;
  };
  const Case cases[] = {
      {"return true", kVariableBoolean},   {"return 1.5", kVariableDouble},
      {"return 'text'", kVariableString},  {"return print", kVariableFunction},
      {"return nil", kVariableUntyped},    {"return coroutine.create(print)", kVariableUntyped},
      {"return newproxy()", kVariableUntyped}, {"return {}", kVariableMap},
      {"return {1, 2}", kVariableArray},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.code).Kind(), c.kind) << c.code;
}

TEST_F(ScriptTest, SequenceBecomesArrayAndMixedTableBecomesMap) {
  Variable list = Run("return {10, 20, 30}");
  ASSERT_TRUE(list.IsArray());
  ASSERT_EQ(list.ChildCount(), 3);
  EXPECT_EQ(list.ChildAt(2).AsNumber(), 30);
  EXPECT_EQ(Utf8(list.ChildAt(0).Name()), "[0]");

  Variable map = Run("return {10, 20, x = 1}");
  ASSERT_EQ(map.Kind(), kVariableMap);
  ASSERT_EQ(map.ChildCount(), 3);
  EXPECT_EQ(map.Find(u"1").AsNumber(), 10);
  EXPECT_EQ(map.Find(u"2").AsNumber(), 20);
  EXPECT_EQ(map.Find(u"x").AsNumber(), 1);
  EXPECT_EQ(map.Find(u"1").ExtraFlags(), 1u);  // keeps its numeric key
  EXPECT_EQ(map.Find(u"x").ExtraFlags(), 0u);

  // Back into the script: numeric keys stay numbers, names become strings.
  manager->SetField(nullptr, "back", map);
  EXPECT_TRUE(Bool("return back[1] == 10 and back[2] == 20 and back.x == 1 and back['1'] == nil"));
}

TEST_F(ScriptTest, CyclicAndDeepTablesConvertWithoutRunningAway) {
  Variable cycle = Run("local t = {} t.self = t t.n = 1 return t");
  EXPECT_EQ(cycle.Kind(), kVariableMap);
  EXPECT_EQ(cycle.Find(u"n").AsNumber(), 1);
  Variable deep = Run("local t = {} local at = t for i = 1, 5000 do at.next = {} at = at.next end return t");
  EXPECT_EQ(deep.Kind(), kVariableMap);
}

TEST_F(ScriptTest, VariablesReachTheScriptAsTheirKindsSay) {
  struct Case {
    int32_t kind;
    int64_t value;
    double expected;
  };
  const Case cases[] = {
      {kVariableUInt32, 4294967295LL, -1},     {kVariableUInt64, 0x1FFFFFFFFLL, -1},
      {kVariableInt64, 0x80000000LL, -2147483648.0}, {kVariableInt8, -5, -5},
      {kVariableUInt8, 250, 250},              {kVariableInt16, -300, -300},
      {kVariableUInt16, 65535, 65535},          {kVariableChar, 0x4E2D, 0x4E2D},
      {kVariableInt32, -7, -7},
  };
  for (const Case& c : cases) {
    Variable value(nullptr, c.kind);
    value.SetInteger(c.value);
    manager->SetField(nullptr, "v", value);
    EXPECT_EQ(Number("return v"), c.expected) << "kind " << c.kind;
  }
  Variable flag(nullptr, kVariableBoolean);
  flag.SetInteger(1);
  manager->SetField(nullptr, "v", flag);
  EXPECT_TRUE(Bool("return v == true"));

  Variable bytes(nullptr, kVariableBuffer);
  bytes.SetBuffer("a\0b", 3);
  manager->SetField(nullptr, "v", bytes);
  EXPECT_EQ(Number("return #v"), 3);
  EXPECT_TRUE(Bool("return v == 'a\\0b'"));

  Variable text(nullptr, kVariableString);
  text.SetString(u"\u4E2D\u6587");
  manager->SetField(nullptr, "v", text);
  EXPECT_EQ(Number("return #v"), 6);  // UTF-8 in the script
}

TEST_F(ScriptTest, TypedTargetsConvertByTheirKind) {
  struct Case {
    const char* code;
    int32_t kind;
    double expected;
  };
  const Case cases[] = {
      {"return 2.5", kVariableInt32, 2},        {"return 3.5", kVariableInt32, 4},
      {"return 65537", kVariableUInt16, 1},     {"return -1", kVariableUInt8, 255},
      {"return 4294967295", kVariableUInt32, 4294967295.0}, {"return 2.9", kVariableInt64, 2},
      {"return 0.25", kVariableFloat, 0.25},    {"return 'x'", kVariableBoolean, 1},
      {"return nil", kVariableBoolean, 0},
  };
  for (const Case& c : cases) {
    manager->RunString(Wide(c.code).c_str(), u"=t", kRunLeaveResult);
    Variable value(nullptr, c.kind);
    manager->ToVariable(-1, value);
    lua_pop(L(), 1);
    EXPECT_EQ(value.AsNumber(), c.expected) << c.code;
  }

  manager->RunString(u"return 12.5", u"=t", kRunLeaveResult);
  Variable text(nullptr, kVariableString);
  manager->ToVariable(-1, text);
  Variable bytes(nullptr, kVariableBuffer);
  manager->ToVariable(-1, bytes);
  lua_pop(L(), 1);
  EXPECT_EQ(Utf8(text.AsText()), "12.5");
  EXPECT_EQ(bytes.BufferLength(), 4);
}

TEST_F(ScriptTest, FunctionsRoundTripThroughReferences) {
  Variable function = Run("return function(x) return x * 2 end");
  ASSERT_EQ(function.Kind(), kVariableFunction);
  manager->SetField(nullptr, "twice", function);
  EXPECT_EQ(Number("return twice(21)"), 42);
}

}  // namespace
}  // namespace NivraTest
