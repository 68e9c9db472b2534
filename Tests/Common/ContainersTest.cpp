// Array, Link, Hash, Stack and Queue: growth, ordering, and soundness after a
// reported misuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Array.h"
#include "Common/Hash.h"
#include "Common/Link.h"
#include "Common/Log.h"
#include "Common/Queue.h"
#include "Common/Stack.h"
#include "Common/String.h"
#include "Common/StringFormatter.h"
#include "Common/TextHelpers.h"

namespace Nivra {
namespace {

// Collects what the error channel writes while a test runs, so a test can see
// which assertion text a misuse reported.
class ReportCapture {
 public:
  ReportCapture() {
    sText.clear();
    SetDebugOutput([](Text text) { sText += text; });
  }
  ~ReportCapture() { SetDebugOutput(nullptr); }
  bool Reported(const char16_t* expression) const {
    return sText.find(std::u16string(u"Assertion Failed : ") + expression) != std::u16string::npos;
  }
  bool Empty() const { return sText.empty(); }

 private:
  static inline std::u16string sText;
};

TEST(ArrayTest, GrowsFrom16ByDoubling) {
  Array<int> array;
  std::vector<int> capacities;
  for (int i = 0; i < 33; ++i) {
    array.Append(i);
    if (capacities.empty() || capacities.back() != array.Capacity()) capacities.push_back(array.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{16, 32, 64}));
  array.Clear();
  EXPECT_EQ(array.Length(), 0);
  EXPECT_EQ(array.Capacity(), 64);
}

TEST(ArrayTest, InsertRemoveAndDeepCopy) {
  Array<String> array;
  array.Append(u"b");
  array.Insert(u"a", 0);
  array.Insert(u"c", 2);   // at the length: appends
  array.Insert(u"x", 9);   // past the length: nothing
  array.Insert(array[0], 1);  // an element of the array itself
  ASSERT_EQ(array.Length(), 4);
  EXPECT_TRUE(array[0] == u"a" && array[1] == u"a" && array[2] == u"b" && array[3] == u"c");

  Array<String> copy(array);
  copy[0] = u"changed";
  EXPECT_TRUE(array[0] == u"a");

  EXPECT_EQ(array.Remove(u"b"), 1);
  EXPECT_EQ(array.Remove(u"zz"), 0);
  EXPECT_EQ(array.RemoveAt(3), 0);
  EXPECT_EQ(array.RemoveAt(-1), 0);
  ASSERT_EQ(array.Length(), 3);
  EXPECT_TRUE(array.Last() == u"c");
}

TEST(ArrayTest, BadIndexIsReportedAndHarmless) {
  ReportCapture capture;
  Array<String> array;
  array.Append(u"only");
  array[5] = u"stray write";
  EXPECT_TRUE(capture.Reported(u"IsIndexValid( index )"));
  EXPECT_TRUE(array[-1].IsEmpty());
  Array<int> empty;
  EXPECT_EQ(empty.Last(), 0);
  EXPECT_TRUE(capture.Reported(u"mLength > 0"));
  EXPECT_EQ(array.Length(), 1);
  EXPECT_TRUE(array[0] == u"only");
}

TEST(LinkTest, InsertAndRemoveKeepHeadTailAndCount) {
  using Node = Link<int>::Node;
  Link<int> list;
  Node a(1), b(2), c(3), d(4);
  list.InsertAfter(&b, nullptr);  // only node
  list.InsertAfter(&d, &b);       // tail
  list.InsertAfter(&c, &b);       // middle
  list.Prepend(&a);               // head
  std::vector<int> order;
  for (Node* n = list.Head(); n; n = n->next) order.push_back(n->element);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(list.Count(), 4);

  list.Remove(&a);
  list.Remove(&d);
  EXPECT_EQ(list.Head(), &b);
  EXPECT_EQ(list.Tail(), &c);
  EXPECT_EQ(list.Count(), 2);
  list.Clear();
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_EQ(list.Count(), 0);
}

TEST(LinkTest, MisuseIsReportedAndLeavesTheListIntact) {
  ReportCapture capture;
  using Node = Link<int>::Node;
  Link<int> list;
  Node a(1), loose(2);
  list.Append(&a);
  list.InsertAfter(nullptr, &a);
  list.Remove(nullptr);
  EXPECT_TRUE(capture.Reported(u"node != _null"));
  list.Remove(&loose);  // not in the list: the count must not drop
  list.Append(&a);      // already linked: must not make a cycle
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Head(), &a);
  EXPECT_EQ(a.next, nullptr);
}

// Keys whose hashes the test chooses, to steer chain order.
struct ChosenKey {
  uint32_t hash;
  int id;
};
struct ChosenKeyTraits {
  static uint32_t Hash(const ChosenKey& key) { return key.hash; }
  static bool Equal(const ChosenKey& a, const ChosenKey& b) { return a.id == b.id; }
};

TEST(HashTest, DuplicateKeysAreKeptAndFindGivesTheFirst) {
  Hash<String, int> hash;
  hash.Insert(u"name", 1);
  hash.Insert(u"other", 2);
  hash.Insert(u"name", 3);
  EXPECT_EQ(hash.Count(), 3);
  EXPECT_EQ(*hash.FindValue(u"name"), 1);
  std::vector<int> order;
  for (auto& entry : hash) order.push_back(entry.value);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

  EXPECT_EQ(hash.Remove(u"name"), 1);
  EXPECT_EQ(*hash.FindValue(u"name"), 3);
  EXPECT_EQ(hash.Remove(u"missing"), 0);
}

TEST(HashTest, StringKeysShareAHashButCompareCaseSensitively) {
  ASSERT_EQ(StringHash(u"ABC"), StringHash(u"abc"));
  Hash<String, int> hash;
  hash.Insert(u"abc", 1);
  hash.Insert(u"ABC", 2);
  EXPECT_EQ(*hash.FindValue(u"ABC"), 2);
  EXPECT_EQ(*hash.FindValue(u"abc"), 1);
  EXPECT_EQ(hash.FindValue(u"Abc"), nullptr);
}

TEST(HashTest, ChainIsOrderedByHashWithEqualHashesInInsertionOrder) {
  // With one bucket every entry shares a chain.
  Hash<ChosenKey, int, ChosenKeyTraits> hash(1);
  hash.Insert({30, 1}, 1);
  hash.Insert({10, 2}, 2);
  hash.Insert({30, 3}, 3);
  hash.Insert({20, 4}, 4);
  hash.Insert({0xFFFFFFFF, 5}, 5);  // unsigned order
  std::vector<int> chain;
  for (auto* entry = hash.Head(); entry; entry = entry->Next())
    if (entry->chainPrev == nullptr)
      for (auto* at = entry; at; at = at->chainNext) chain.push_back(at->value);
  EXPECT_EQ(chain, (std::vector<int>{2, 4, 1, 3, 5}));
  for (int id = 1; id <= 5; ++id) {
    uint32_t hashes[] = {0, 30, 10, 30, 20, 0xFFFFFFFF};
    EXPECT_EQ(*hash.FindValue({hashes[id], id}), id);
  }
  EXPECT_EQ(hash.FindValue({30, 9}), nullptr);
  EXPECT_EQ(hash.FindValue({25, 1}), nullptr);
}

TEST(HashTest, Key128ComparesAllFourWords) {
  Hash<Key128, int> hash;
  hash.Insert(Key128{{7, 1, 2, 3}}, 1);
  hash.Insert(Key128{{7, 1, 2, 4}}, 2);
  EXPECT_EQ(*hash.FindValue(Key128{{7, 1, 2, 4}}), 2);
  EXPECT_EQ(*hash.FindValue(Key128{{7, 1, 2, 3}}), 1);
  EXPECT_EQ(hash.FindValue(Key128{{7, 9, 2, 3}}), nullptr);
}

TEST(HashTest, RemovingWhileWalkingWithTheNextEntryRemembered) {
  Hash<String, int> hash(3);
  for (int i = 0; i < 10; ++i) hash.Insert(Format(u"key%d", i), i);
  for (auto* entry = hash.Head(); entry;) {
    auto* next = entry->Next();
    if (entry->value % 2 == 0) hash.RemoveEntry(entry);
    entry = next;
  }
  std::vector<int> left;
  for (auto& entry : hash) left.push_back(entry.value);
  EXPECT_EQ(left, (std::vector<int>{1, 3, 5, 7, 9}));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(hash.FindValue(Format(u"key%d", i)) != nullptr, i % 2 == 1) << i;
}

TEST(HashTest, BucketsComeWithTheFirstInsertAndCopiesAreDeep) {
  Hash<String, String> hash;
  EXPECT_EQ(hash.Divisor(), 397);
  EXPECT_EQ(hash.Find(u"x"), nullptr);
  EXPECT_EQ(hash.Remove(u"x"), 0);
  hash.Insert(u"a", u"1");
  hash.Insert(u"b", u"2");
  Hash<String, String> copy(hash);
  hash.Clear();
  EXPECT_EQ(hash.Find(u"a"), nullptr);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_TRUE(*copy.FindValue(u"b") == u"2");
  EXPECT_TRUE(copy.Head()->value == u"1");
}

TEST(HashTest, NonPositiveDivisorIsReportedAndReplaced) {
  ReportCapture capture;
  Hash<int, int> hash(0);
  EXPECT_TRUE(capture.Reported(u"divisor > 0"));
  hash.Insert(-5, 1);
  EXPECT_EQ(*hash.FindValue(-5), 1);
}

// Adding an element of a full container to that same container: growing frees
// the storage the element lives in, so it must be copied before.
TEST(ContainersTest, AddingOwnElementToAFullContainer) {
  auto text = [](int i) { return Format(u"element number %d, long enough to own its buffer", i); };
  Array<String> appended, inserted;
  Stack<String> stack;
  Queue<String> queue;
  for (int i = 0; i < 16; ++i) {
    appended.Append(text(i));
    inserted.Append(text(i));
    stack.Push(text(i));
    queue.Push(text(i));
  }
  ASSERT_EQ(appended.Capacity(), 16);
  ASSERT_EQ(queue.Capacity(), 16);
  appended.Append(appended[3]);
  inserted.Insert(inserted[3], inserted.Length());
  stack.Push(stack[3]);
  queue.Push(queue.Front());
  EXPECT_TRUE(appended.Last() == text(3));
  EXPECT_TRUE(inserted.Last() == text(3));
  EXPECT_TRUE(stack.Top() == text(3));
  for (int i = 0; i < 16; ++i) queue.Pop();
  EXPECT_TRUE(queue.Front() == text(0));
}

TEST(StackTest, TopIsTheLastPushed) {
  Stack<String> stack;
  stack.Push(u"bottom");
  stack.Push(u"top");
  EXPECT_TRUE(stack.Top() == u"top");
  EXPECT_TRUE(stack[0] == u"bottom");
  EXPECT_EQ(stack.Pop(), 1);
  EXPECT_EQ(stack.Length(), 1);
  EXPECT_TRUE(stack.Top() == u"bottom");
}

TEST(StackTest, EmptyStackMisuseIsReported) {
  ReportCapture capture;
  Stack<int> stack;
  EXPECT_EQ(stack.Pop(), 0);
  EXPECT_EQ(stack.Top(), 0);
  EXPECT_EQ(stack[3], 0);
  EXPECT_TRUE(capture.Reported(u"IsIndexValid( index )"));
  EXPECT_EQ(stack.Length(), 0);
}

TEST(QueueTest, WrappedQueueGrowsInOrderFromSlotZero) {
  Queue<int> queue;
  for (int i = 0; i < 10; ++i) queue.Push(i);
  for (int i = 0; i < 10; ++i) queue.Pop();
  for (int i = 10; i < 26; ++i) queue.Push(i);  // 16 elements, wrapped
  ASSERT_EQ(queue.Capacity(), 16);
  EXPECT_LT(queue.BackIndex(), queue.FrontIndex());
  queue.Push(26);  // full: grows
  EXPECT_EQ(queue.Capacity(), 32);
  EXPECT_EQ(queue.FrontIndex(), 0);
  EXPECT_EQ(queue.BackIndex(), 17);
  for (int i = 10; i <= 26; ++i) {
    EXPECT_EQ(queue.Front(), i);
    queue.Pop();
  }
  EXPECT_TRUE(queue.IsEmpty());
}

TEST(QueueTest, IndexValidityFollowsTheRing) {
  Queue<int> queue;
  for (int i = 0; i < 16; ++i) queue.Push(i);
  for (int i = 0; i < 14; ++i) queue.Pop();
  queue.Push(16);
  queue.Push(17);  // front 14, back 1 of 17 slots
  ASSERT_EQ(queue.FrontIndex(), 14);
  ASSERT_EQ(queue.BackIndex(), 1);
  struct Case { int index; bool valid; };
  for (Case c : {Case{0, true}, Case{1, false}, Case{13, false}, Case{14, true}, Case{16, true}, Case{17, false}, Case{-1, false}})
    EXPECT_EQ(queue.IsIndexValid(c.index), c.valid) << c.index;
}

TEST(QueueTest, EmptyQueueMisuseIsReported) {
  ReportCapture capture;
  Queue<String> queue;
  EXPECT_TRUE(queue.Front().IsEmpty());
  EXPECT_TRUE(capture.Reported(u"IsIndexValid( mFront )"));
  EXPECT_EQ(queue.Pop(), 0);
  EXPECT_EQ(queue.Count(), 0);
  queue.Push(u"a");
  EXPECT_TRUE(queue.Front() == u"a");
}

}  // namespace
}  // namespace Nivra
