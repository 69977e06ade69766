// Pointer array, pointer list, counted nodes and short references.
#include <gtest/gtest.h>

#include <vector>

#include "ui/dep_node.h"
#include "ui/ptr_array.h"
#include "ui/ptr_list.h"

namespace { inline namespace TLX_UNITY_ID {

// Exercises the pointer array, the pointer list and the counted references through their public
// calls. The container tests store small integers cast to pointers, which are compared by value
// and never dereferenced, so nothing has to be allocated or freed for them. Elements and Walk
// flatten a container into a vector of those integers, so one comparison checks length, order and
// null slots together. The reference tests use real nodes that report their own destruction
// through a counter owned by the test.
void* P(intptr_t n) { return reinterpret_cast<void*>(n); }

std::vector<intptr_t> Elements(const PtrArray& a) {
  std::vector<intptr_t> out;
  for (int32_t i = 0; i < a.Count(); ++i) out.push_back(reinterpret_cast<intptr_t>(a.At(i)));
  return out;
}

TEST(PtrArray, GrowsByAnEighthBetweenFourAnd1024) {
  PtrArray a;
  a.Add(P(1));
  // The first Add allocates exactly one slot. The second finds the array full: an eighth of 1 is
  // 0, so the minimum step of four applies and the capacity becomes 1 + 4 = 5.
  EXPECT_EQ(a.Capacity(), 1);
  a.Add(P(2));
  EXPECT_EQ(a.Capacity(), 5);

  // 800 / 8 = 100 lies between the limits and is used as it is; 16000 / 8 = 2000 is cut to 1024.
  // SetSize allocates exactly the size asked for, so the next Add has to grow.
  for (const int32_t full : {800, 16000}) {
    PtrArray b;
    b.SetSize(full);
    ASSERT_EQ(b.Capacity(), full);
    EXPECT_EQ(b.Add(P(1)), full);
    EXPECT_EQ(b.Capacity() - full, full == 800 ? 100 : 1024);
  }
}

TEST(PtrArray, SetAtGrowFillsWithNulls) {
  PtrArray a;
  a.SetAtGrow(10, P(7));
  EXPECT_EQ(a.Count(), 11);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.At(i), nullptr);
  EXPECT_EQ(a.At(10), P(7));
}

TEST(PtrArray, ShrinksAndInserts) {
  PtrArray a;
  for (intptr_t i = 1; i <= 10; ++i) a.Add(P(i));
  const int32_t capacity = a.Capacity();
  a.SetSize(3);
  // Shrinking keeps the block; only FreeExtra gives the unused slots back.
  EXPECT_EQ(a.Capacity(), capacity);
  a.FreeExtra();
  EXPECT_EQ(a.Capacity(), 3);

  PtrArray b;
  for (intptr_t i : {'a', 'b', 'c', 'd'}) b.Add(P(i));
  b.InsertAt(2, P('p'), 3);
  EXPECT_EQ(Elements(b), (std::vector<intptr_t>{'a', 'b', 'p', 'p', 'p', 'c', 'd'}));
  b.RemoveAt(1, 4);
  EXPECT_EQ(Elements(b), (std::vector<intptr_t>{'a', 'c', 'd'}));
  // Index 5 lies past the three elements, so slots 3 and 4 are filled with nulls before 'z' goes
  // in.
  b.InsertAt(5, P('z'));
  EXPECT_EQ(Elements(b), (std::vector<intptr_t>{'a', 'c', 'd', 0, 0, 'z'}));
}

TEST(PtrArray, CopiesAndAppendsArrays) {
  PtrArray a;
  a.Add(P(1));
  a.Add(P(2));
  // Appending an array to itself changes nothing and just returns the count.
  EXPECT_EQ(a.Append(a), 2);
  EXPECT_EQ(a.Count(), 2);
  PtrArray b;
  b.Copy(a);
  EXPECT_EQ(b.Append(a), 2);
  EXPECT_EQ(Elements(b), (std::vector<intptr_t>{1, 2, 1, 2}));
  b.InsertArrayAt(1, &a);
  EXPECT_EQ(Elements(b), (std::vector<intptr_t>{1, 1, 2, 2, 1, 2}));
  b.RemoveAll();
  EXPECT_EQ(b.Count(), 0);
  EXPECT_GT(b.Capacity(), 0);
}

// A null element ends the walk, which works because the list refuses nulls: Append(nullptr)
// returns 0 and stores nothing.
std::vector<intptr_t> Walk(const PtrList& list) {
  std::vector<intptr_t> out;
  PtrListIter it(list);
  for (void* p = it.First(); p != nullptr; p = it.Next()) out.push_back(reinterpret_cast<intptr_t>(p));
  return out;
}

TEST(PtrList, KeepsOrderAndTail) {
  PtrList list;
  EXPECT_EQ(list.At(0), nullptr);
  EXPECT_EQ(list.Append(nullptr), 0);
  list.Append(P(2));
  list.Prepend(P(1));
  list.Append(P(3));
  EXPECT_EQ(Walk(list), (std::vector<intptr_t>{1, 2, 3}));
  EXPECT_EQ(list.At(3), nullptr);
  EXPECT_EQ(list.At(2), P(3));

  list.Remove(P(3));  // the tail: its predecessor takes over
  EXPECT_EQ(list.Tail()->data, P(2));
  // Appending after the tail was removed shows that the tail pointer moved to a node still linked
  // in the list.
  list.Append(P(4));
  EXPECT_EQ(Walk(list), (std::vector<intptr_t>{1, 2, 4}));

  list.InsertBefore(P(1), P(10));
  list.InsertBefore(P(9), P(-1));  // absent: prepended
  EXPECT_TRUE(list.InsertAfter(P(4), P(5)));
  // False does not mean failure: 6 is inserted after 1 all the same. The call before returned true
  // when its element went behind the tail.
  EXPECT_FALSE(list.InsertAfter(P(1), P(6)));
  EXPECT_EQ(Walk(list), (std::vector<intptr_t>{-1, 10, 1, 6, 2, 4, 5}));
  EXPECT_TRUE(list.Replace(P(6), P(7)));
  EXPECT_FALSE(list.Replace(P(99), P(8)));
  EXPECT_EQ(list.PopLast(), P(5));
  EXPECT_EQ(list.RemoveFirst(), P(-1));
  EXPECT_EQ(list.Count(), 5);
}

TEST(PtrList, RemovingTheOnlyElementEmptiesIt) {
  PtrList list(P(1));
  EXPECT_EQ(Walk(list), (std::vector<intptr_t>{1}));
  list.Remove(P(1));
  EXPECT_EQ(list.Tail(), nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.PopLast(), nullptr);
  EXPECT_EQ(Walk(list), (std::vector<intptr_t>{}));
}

// Counts its own destruction through the pointer, so the counter has to outlive the node.
struct Counted : DepNode {
  explicit Counted(int* deaths) : deaths(deaths) {}
  ~Counted() override { ++*deaths; }
  uint32_t TypeCode() const override { return 1; }
  int* deaths;
};

TEST(ShortRef, DeletesWithTheLastReference) {
  int deaths = 0;
  // The raw pointer holds no reference. It may be used only while a or b keeps the node alive,
  // which is why nothing reads it after a.Release().
  auto* node = new Counted(&deaths);
  ShortRef a(node);
  {
    ShortRef b(a);
    EXPECT_EQ(node->UseCount(), 2);
    b = node;  // the same object: no change
    EXPECT_EQ(node->UseCount(), 2);
  }
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(node->UseCount(), 1);
  a.Release();
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(a);
  a.Release();  // null: nothing
}

TEST(DepNode, SettledBitReportsChange) {
  int deaths = 0;
  // This node lives on the stack, so it must not be given to a ShortRef, whose last release would
  // delete it.
  Counted node(&deaths);
  EXPECT_TRUE(node.SetSettled(true));
  EXPECT_FALSE(node.SetSettled(true));
  EXPECT_TRUE(node.IsSettled());
  node.SetChanged(1);
  EXPECT_TRUE(node.IsChanged());
}

}}  // namespace
