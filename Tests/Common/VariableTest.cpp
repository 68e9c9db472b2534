// Variable: kinds and values, deep copies, path lookup and creation, arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Common/StringFormatter.h"
#include "Common/Variable.h"

namespace Nivra {
namespace {

// A map { name = "box", size: int32 = 7, list: array of maps with field id,
// holding two elements }.
class VariableTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root.Reset(u"", kVariableMap);
    root.FindOrCreate(u"name", kVariableString).SetString(u"box");
    root.FindOrCreate(u"size", kVariableInt32).SetInteger(7);
    Variable& list = root.FindOrCreate(u"list", kVariableArrayOfMaps);
    list.FindOrCreate(u"id", kVariableInt32);
    list.AddElements(2);
    list.ChildAt(1).Find(u"id").SetInteger(42);
  }
  Variable root;
};

TEST(VariableKindTest, AsIntegerByKind) {
  struct Case { int32_t kind; double set; int64_t expected; };
  const Case cases[] = {
      {kVariableDouble, 2.9, 2},
      {kVariableDouble, -2.9, -2},
      {kVariableFloat, -7.5, -7},
      {kVariableDouble, std::nan(""), 0},
      {kVariableDouble, 1e300, std::numeric_limits<int64_t>::max()},
      {kVariableInt8, 200, -56},
      {kVariableUInt8, -1, 255},
      {kVariableInt32, -1, -1},
      {kVariableUInt32, 4294967295.0, 4294967295LL},
      {kVariableBoolean, 5, 1},
      {kVariableString, 5, 0},
      {kVariableMap, 5, 0},
  };
  for (const Case& c : cases) {
    Variable v(u"v", c.kind);
    v.SetNumber(c.set);
    EXPECT_EQ(v.AsInteger(), c.expected) << "kind " << c.kind << " value " << c.set;
  }
}

TEST(VariableKindTest, StringAndBufferValues) {
  Variable text(u"t", kVariableString);
  EXPECT_EQ(text.SetString(u"hello"), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(text.AsText()), reinterpret_cast<const char*>(u"hello"));
  EXPECT_EQ(text.SetString(u""), 1);
  EXPECT_EQ(text.RawValue(), 0u);  // the empty text stores nothing
  EXPECT_EQ(text.AsText()[0], 0);

  Variable number(u"n", kVariableInt32);
  EXPECT_EQ(number.SetString(u"x"), 0);
  EXPECT_EQ(number.AsText()[0], 0);

  Variable buffer(u"b", kVariableBuffer);
  const uint8_t bytes[] = {1, 0, 2};
  EXPECT_EQ(buffer.SetBuffer(bytes, 3), 1);
  Variable copy(buffer);
  EXPECT_NE(copy.BufferData(), buffer.BufferData());
  ASSERT_EQ(copy.BufferLength(), 3);
  EXPECT_EQ(copy.BufferData()[2], 2);
  EXPECT_EQ(buffer.SetBuffer(nullptr, 4), 0);
  EXPECT_EQ(buffer.SetBuffer(bytes, -1), 0);
}

TEST_F(VariableTree, FindFollowsPaths) {
  EXPECT_EQ(&root.Find(u""), &root);
  EXPECT_EQ(root.Find(u"size").AsInteger(), 7);
  EXPECT_EQ(root.Find(u"list[1].id").AsInteger(), 42);
  EXPECT_EQ(root.Find(u"list.[1].id").AsInteger(), 42);
  EXPECT_EQ(root.Find(u"list#").AsInteger(), 2);
  EXPECT_EQ(root.Find(u"list.#").Kind(), kVariableUInt32);
  EXPECT_EQ(root.Find(u"list.id").Kind(), kVariableInt32);  // the template's field
  EXPECT_STREQ(reinterpret_cast<const char*>(root.Find(u"list[0]").Name()), reinterpret_cast<const char*>(u"[0]"));
}

TEST_F(VariableTree, OddPathsFindNothing) {
  for (Text path : {u"size.b", u".", u"..", u"a..b", u"[x]", u"list[x]", u"list[-1]", u"list[2]",
                    u"list[99999999999]", u"list[]", u"list[1", u"list[1]x", u"NAME", u"#", u"list##"}) {
    Variable& found = root.Find(path);
    EXPECT_TRUE(found.IsEmptyVariable()) << reinterpret_cast<const char*>(path);
    EXPECT_EQ(found.Kind(), kVariableUntyped);
  }
  EXPECT_TRUE(root.Find(nullptr).Kind() == kVariableMap);
}

TEST_F(VariableTree, FindOrCreateMakesMissingMapsAndReusesMembers) {
  Variable& deep = root.FindOrCreate(u"a.b.c", kVariableDouble);
  EXPECT_EQ(deep.Kind(), kVariableDouble);
  EXPECT_EQ(root.Find(u"a").Kind(), kVariableMap);
  EXPECT_EQ(root.Find(u"a.b").Kind(), kVariableMap);
  EXPECT_EQ(&root.FindOrCreate(u"a.b.c", kVariableInt8), &deep);
  EXPECT_EQ(root.Find(u"a.b").ChildCount(), 1);

  // Only maps and arrays of maps take members.
  for (Text path : {u"size.x", u"name.x", u"", u"a.", u"a.b.c.d"})
    EXPECT_TRUE(root.FindOrCreate(path, kVariableInt32).IsEmptyVariable()) << reinterpret_cast<const char*>(path);
}

TEST_F(VariableTree, VeryDeepPathsAreRefusedWithoutCreatingAnything) {
  std::u16string path = u"deep";
  for (int i = 0; i < 1000; ++i) path += u".x";
  EXPECT_TRUE(root.FindOrCreate(path.c_str(), kVariableInt32).IsEmptyVariable());
  EXPECT_TRUE(root.Find(u"deep").IsEmptyVariable());
  std::u16string dots(100000, u'.');
  EXPECT_TRUE(root.Find(dots.c_str()).IsEmptyVariable());
  // A deep but reasonable path is created whole.
  EXPECT_EQ(root.FindOrCreate(u"p.q.r.s.t.u.v.w", kVariableBoolean).Kind(), kVariableBoolean);
}

TEST_F(VariableTree, NewFieldOfAnArrayOfMapsReachesTemplateAndElements) {
  root.FindOrCreate(u"list.label", kVariableString);
  EXPECT_EQ(root.Find(u"list[0].label").Kind(), kVariableString);
  EXPECT_EQ(root.Find(u"list[1].label").Kind(), kVariableString);
  root.Find(u"list").AddElements(1);
  EXPECT_EQ(root.Find(u"list[2].label").Kind(), kVariableString);
  EXPECT_EQ(root.Find(u"list[2].id").AsInteger(), 0);
  EXPECT_EQ(root.Find(u"list#").AsInteger(), 3);
}

TEST(VariableArrayTest, AddElementsNamesThemAndCounts) {
  Variable array(u"a", kVariableArray | kVariableInt16);
  ASSERT_NE(array.CountChild(), nullptr);
  EXPECT_EQ(array.Template(), nullptr);
  EXPECT_EQ(array.AddElements(3), 1);
  ASSERT_EQ(array.ChildCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(array.ChildAt(i).Kind(), kVariableInt16);
    EXPECT_TRUE(String(array.ChildAt(i).Name()) == Format(u"[%d]", i));
  }
  EXPECT_EQ(array.Find(u"#").AsInteger(), 3);
  EXPECT_TRUE(array.ChildAt(3).IsEmptyVariable());
  EXPECT_TRUE(array.ChildAt(-1).IsEmptyVariable());

  Variable map(u"m", kVariableMap);
  EXPECT_EQ(map.AddElements(2), 0);
  EXPECT_EQ(map.ChildCount(), 0);
  EXPECT_EQ(array.AddElements(-1), 0);
}

TEST_F(VariableTree, CopiesAreDeepAndAssignFromADescendantWorks) {
  Variable copy(root);
  root.Find(u"name").SetString(u"changed");
  root.Find(u"list[0].id").SetInteger(9);
  EXPECT_STREQ(reinterpret_cast<const char*>(copy.Find(u"name").AsText()), reinterpret_cast<const char*>(u"box"));
  EXPECT_EQ(copy.Find(u"list[0].id").AsInteger(), 0);
  EXPECT_NE(copy.Find(u"list").Template(), root.Find(u"list").Template());
  EXPECT_EQ(copy.Find(u"list#").AsInteger(), 2);

  Variable& list = root.Find(u"list");
  list.Assign(list.ChildAt(1));  // the source lives inside the target
  EXPECT_EQ(list.Kind(), kVariableMap);
  EXPECT_EQ(list.Find(u"id").AsInteger(), 42);
}

TEST_F(VariableTree, ClearAndReset) {
  Variable& list = root.Find(u"list");
  list.Reset(u"fresh", kVariableArray | kVariableDouble);
  EXPECT_EQ(list.ChildCount(), 0);
  EXPECT_EQ(list.Template(), nullptr);
  EXPECT_EQ(list.Find(u"#").AsInteger(), 0);
  root.Clear();
  EXPECT_EQ(root.Kind(), kVariableUntyped);
  EXPECT_EQ(root.ChildCount(), 0);
  EXPECT_EQ(root.Name()[0], 0);
}

TEST(VariableEmptyTest, TheSharedEmptyVariableNeverChanges) {
  Variable map(u"m", kVariableMap);
  Variable& none = map.Find(u"missing");
  ASSERT_TRUE(none.IsEmptyVariable());
  none.Reset(u"x", kVariableMap);
  none.SetName(u"y");
  none.SetInteger(5);
  none.AppendChild(u"c", kVariableInt32);
  none.FindOrCreate(u"c", kVariableInt32);
  none.Assign(map);
  EXPECT_EQ(Variable::Empty().Kind(), kVariableUntyped);
  EXPECT_EQ(Variable::Empty().ChildCount(), 0);
  EXPECT_EQ(Variable::Empty().AsInteger(), 0);
  EXPECT_EQ(Variable::Empty().Name()[0], 0);
}

}  // namespace
}  // namespace Nivra
