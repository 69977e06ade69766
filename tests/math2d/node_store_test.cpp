// The stored form of math trees: record bytes, reading back, kinds without a
// reader, truncated records and the nesting budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "node_test_util.h"
#include "ui/data_stream.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// n pair records nested in their first halves around a text, each with a
// text as its second half: n + 1 records deep.
std::vector<uint8_t> NestedPairs(int n) {
  std::vector<uint8_t> bytes(static_cast<size_t>(n), kNodeKindPair);
  const auto leaf = TextRecord("a");
  bytes.insert(bytes.end(), leaf.begin(), leaf.end());
  for (int i = 0; i < n; ++i) {
    const auto half = TextRecord(i % 2 ? "b" : "c", static_cast<uint8_t>(i % 2));
    bytes.insert(bytes.end(), half.begin(), half.end());
  }
  return bytes;
}

}  // namespace TLX_UNITY_ID
}  // namespace

TEST(NodeStoreTest, ATextIsItsKindAFlagAndItsString) {
  const NodeRef t = Text("abc");
  EXPECT_EQ(Hex(SaveBytes(t.Get())), "02 01 00 00 00 00 03 61 62 63");
  int32_t error = -1;
  const NodeRef back = LoadBytes(SaveBytes(t.Get()), &error);
  EXPECT_EQ(error, 0);
  ASSERT_NE(AsText(back), nullptr);
  EXPECT_EQ(Linear(back), "abc");
  EXPECT_FALSE(AsText(back)->AltFont());
  EXPECT_EQ(Hex(SaveBytes(AltText("x").Get())), "02 01 01 00 00 00 01 78");
  EXPECT_TRUE(AsText(LoadBytes(SaveBytes(AltText("x").Get())))->AltFont());
  EXPECT_EQ(Hex(SaveBytes(Text("").Get())), "02 01 00 00 00 00 00");
}

TEST(NodeStoreTest, ARowIsNestedPairsThatReadBackFlat) {
  TestBoxReader reader;
  const NodeRef row = RowOf({Text("a"), Box("b"), AltText("c")});
  const auto bytes = SaveBytes(row.Get());
  const auto expected = Concat({{1}, TextRecord("a"), {1, TestBox::kKind}, TextRecord("b"), TextRecord("c", 1)});
  EXPECT_EQ(Hex(bytes), Hex(expected));
  int32_t error = -1;
  const NodeRef back = LoadBytes(bytes, &error);
  EXPECT_EQ(error, 0);
  ASSERT_NE(AsRow(back), nullptr);
  EXPECT_EQ(AsRow(back)->ChildCount(), 3);
  EXPECT_EQ(Linear(back), "a[b]c");
  EXPECT_EQ(Hex(SaveBytes(back.Get())), Hex(bytes));

  // A row of one child reads back as the child, an empty row as an empty text.
  EXPECT_EQ(Linear(LoadBytes(SaveBytes(RowOf({Box("q")}).Get()))), "[q]");
  const NodeRef none = LoadBytes(SaveBytes(RowOf({}).Get()));
  EXPECT_EQ(none->Kind(), kNodeKindText);
  EXPECT_EQ(none->itemCount, 0);
}

TEST(NodeStoreTest, PairsWithAnEmptyHalfAndTheColumnRecord) {
  const NodeRef alone = LoadBytes(Concat({{1}, TextRecord(""), TextRecord("x")}));
  ASSERT_NE(AsText(alone), nullptr);
  EXPECT_EQ(Linear(alone), "x");
  EXPECT_EQ(alone->refCount, 1);
  EXPECT_EQ(Linear(LoadBytes(Concat({{35}, TextRecord("y", 1), TextRecord("")}))), "y");
  // A column record carries a character for the end of its first half.
  const NodeRef column = LoadBytes(Concat({{24, 13}, TextRecord("ab"), TextRecord("cd", 1)}));
  EXPECT_EQ(Linear(column), "ab\rcd");
  ASSERT_NE(AsRow(column), nullptr);
  EXPECT_EQ(Linear(AsRow(column)->ChildAt(0)), "ab\r");
}

TEST(NodeStoreTest, KindsWithoutAReaderFailTheStream) {
  for (uint8_t kind : {0, 5, 12, 22, 23, 37, 100, 255}) {
    int32_t error = 0;
    int64_t consumed = 0;
    const NodeRef node = LoadBytes(Concat({{kind}, TextRecord("x")}), &error, &consumed);
    EXPECT_EQ(error, kStreamErrGeneral) << int(kind);
    ASSERT_NE(node.Raw(), nullptr) << int(kind);
    EXPECT_EQ(node->Kind(), kNodeKindText);
    EXPECT_EQ(node->itemCount, 0);
    EXPECT_EQ(consumed, 1);  // nothing after the kind byte
  }
  // Inside a pair the failure ends the whole record.
  int32_t error = 0;
  EXPECT_EQ(LoadBytes(Concat({{1}, TextRecord("a"), {23}}), &error).Raw(), nullptr);
  EXPECT_EQ(error, kStreamErrGeneral);
}

TEST(NodeStoreTest, TruncatedRecordsReadNothingAndStopAtTheEnd) {
  TestBoxReader reader;
  const auto bytes = SaveBytes(RowOf({Text("abc"), Box(RowOf({Text("d"), AltText("e")})), AltText("f")}).Get());
  for (size_t n = 0; n < bytes.size(); ++n) {
    int32_t error = 0;
    const NodeRef node = LoadBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)), &error);
    EXPECT_EQ(node.Raw(), nullptr) << n;
    EXPECT_NE(error, 0) << n;
  }
  // A failed stream reads nothing more; the checked reader keeps the first error.
  McsVarReader failed(std::make_unique<MemoryStreamFile>(Concat({{23}, TextRecord("x")})));
  NodeRef first(MathNode::LoadNode(&failed));
  EXPECT_EQ(MathNode::LoadNode(&failed), nullptr);
  EXPECT_EQ(MathNode::LoadNodeChecked(&failed), nullptr);
  EXPECT_EQ(failed.ErrorCode(), kStreamErrGeneral);
  McsVarReader empty(std::make_unique<MemoryStreamFile>(std::vector<uint8_t>{}));
  EXPECT_EQ(MathNode::LoadNodeChecked(&empty), nullptr);
  EXPECT_NE(empty.ErrorCode(), 0);
}

TEST(NodeStoreTest, NestingBeyondTheBudgetIsRefused) {
  int32_t error = -1;
  const NodeRef deepest = LoadBytes(NestedPairs(kMaxNodeRecordDepth - 1), &error);
  EXPECT_EQ(error, 0);
  ASSERT_NE(deepest.Raw(), nullptr);
  EXPECT_EQ(deepest->itemCount, kMaxNodeRecordDepth);
  EXPECT_EQ(LoadBytes(NestedPairs(kMaxNodeRecordDepth), &error).Raw(), nullptr);
  EXPECT_EQ(error, kStreamErrGeneral);
  // The budget is per record being read: a second record reads as deep again.
  EXPECT_EQ(LoadBytes(NestedPairs(kMaxNodeRecordDepth - 1), &error)->itemCount, kMaxNodeRecordDepth);
  EXPECT_EQ(error, 0);
}
