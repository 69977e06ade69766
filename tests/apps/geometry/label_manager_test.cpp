// The label generators and the manager: letter words, names given back,
// the stored form with its versions, and refused streams.
#include <gtest/gtest.h>

#include "apps/geometry/figures/geo_label_manager.h"
#include "geo_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

Bytes SavedManager(const GeoLabelManager& m) {
  StreamResetByteOrder();
  return streamtest::WriteTwoPass([&](DataStream& s) { m.Save(s); }).bytes;
}

// Loads bytes into m with the stream's version; answers whether the stream
// is still good.
bool LoadManager(const Bytes& bytes, GeoLabelManager* m, uint16_t version = 4) {
  StreamResetByteOrder();
  auto reader = streamtest::ReaderOf(bytes);
  reader->SwapCurrentVersion(version);
  m->Load(*reader);
  return !reader->Failed();
}

void Int(Bytes* b, int32_t v) {
  for (int s = 24; s >= 0; s -= 8) b->push_back(static_cast<uint8_t>(v >> s));
}

std::string Name(const MbString& s) { return s.Text(); }

}}  // namespace

TEST(GeoLabels, LetterWords) {
  const GeoLetterLabelGenerator g('A', 26, 0);
  const std::pair<int, const char*> cases[] = {{0, "A"},    {25, "Z"},    {26, "AA"},   {51, "AZ"}, {52, "BA"},
                                               {675, "YZ"}, {676, "AAA"}, {701, "AAZ"}, {702, "ABA"}};
  for (const auto& [n, word] : cases) EXPECT_EQ(Name(g.Word(n)), word) << n;
  const GeoLetterLabelGenerator lines('r', 6, 0);
  EXPECT_EQ(Name(lines.Word(5)), "w");
  EXPECT_EQ(Name(lines.Word(6)), "rr");
}

TEST(GeoLabels, NamesGivenBackRightAwayAreReused) {
  GeoLabelManager m;
  for (int i = 0; i < 26; ++i) m.NextLabel(2);
  EXPECT_EQ(Name(m.NextLabel(2)), "AA");
  m.GiveBackLabel(2, MbString("AA"));
  m.GiveBackLabel(2, MbString("A"));
  EXPECT_EQ(Name(m.NextLabel(2)), "AA");
  EXPECT_EQ(Name(m.NextLabel(3)), "L0");
  EXPECT_EQ(Name(m.NextLabel(3)), "L1");
  for (const char* other : {"L", "C1", "L0", "Lx"}) m.GiveBackLabel(3, MbString(other));
  EXPECT_EQ(Name(m.NextLabel(3)), "L2");
  // x and y go to generator 0 and are never taken back by the manager.
  EXPECT_EQ(Name(m.NextLabel(6)), "x0");
  m.GiveBack(MbString("x0"));
  m.Reset();
  EXPECT_EQ(Name(m.NextLabel(6)), "x1");
  EXPECT_EQ(Name(m.NextLabel(2)), "A");
  EXPECT_EQ(Name(m.NextLabel(8)), "1");
  m.GiveBackLabel(8, MbString("1"));
  m.GiveBackLabel(8, MbString("0"));
  EXPECT_EQ(Name(m.NextLabel(8)), "1");
  EXPECT_EQ(Name(m.NextLabel(42)), "v0");
}

TEST(GeoLabels, TheManagerSavesLoadsAndSavesTheSameBytes) {
  GeoLabelManager m;
  for (int i = 0; i < 30; ++i) m.NextLabel(2);
  m.NextLabel(1);
  m.NextLabel(8);
  m.NextLabel(5);
  const Bytes bytes = SavedManager(m);
  GeoLabelManager back;
  ASSERT_TRUE(LoadManager(bytes, &back));
  EXPECT_EQ(GeoHex(SavedManager(back)), GeoHex(bytes));
  EXPECT_EQ(Name(back.NextLabel(2)), "AE");
  EXPECT_EQ(Name(back.NextLabel(8)), "2");
}

TEST(GeoLabels, AVersionTwoStreamHoldsEightGenerators) {
  GeoLabelManager m;
  for (int i = 0; i < 3; ++i) m.NextLabel(8);
  Bytes bytes = SavedManager(m);
  // Cut the last generator (tag 4 and its counter).
  bytes.resize(bytes.size() - 8);
  GeoLabelManager back;
  back.NextLabel(8);
  ASSERT_TRUE(LoadManager(bytes, &back, 2));
  for (int i = 0; i < 9; ++i) EXPECT_NE(back.Generator(i), nullptr) << i;
  EXPECT_EQ(Name(back.NextLabel(8)), "1");
}

TEST(GeoLabels, NestedManagersAndUnknownTagsGiveNoGeneratorAndEmptyNames) {
  // A stream of repeated manager tags would nest managers without end.
  Bytes repeated;
  for (int i = 0; i < 100000; ++i) Int(&repeated, 3);
  GeoLabelManager m;
  LoadManager(repeated, &m);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m.Generator(i), nullptr) << i;
  EXPECT_EQ(Name(m.NextLabel(2)), "");
  m.GiveBackLabel(2, MbString("A"));
  m.GiveBack(MbString("A"));
  m.Reset();
  // A generator that is lost saves as a tag that loads back as lost.
  GeoLabelManager back;
  ASSERT_TRUE(LoadManager(SavedManager(m), &back));
  EXPECT_EQ(back.Generator(2), nullptr);

  Bytes unknown;
  Int(&unknown, 3);
  for (int i = 0; i < 9; ++i) Int(&unknown, 9);
  GeoLabelManager u;
  LoadManager(unknown, &u);
  EXPECT_EQ(Name(u.NextLabel(0)), "");
}

TEST(GeoLabels, BadLetterRecordsAreRefused) {
  struct Row {
    int32_t index;
    uint8_t letter;
    int32_t count;
  };
  for (const Row& row : {Row{0, 'A', 1}, Row{0, 'A', 0}, Row{-5, 'A', 26}, Row{0, 0xF0, 26}, Row{0, 0, 26}}) {
    Bytes b;
    Int(&b, 3);
    Int(&b, 2);
    Int(&b, row.index);
    b.push_back(row.letter);
    Int(&b, row.count);
    GeoLabelManager m;
    EXPECT_FALSE(LoadManager(b, &m)) << row.count;
  }
  // An already failed stream changes nothing.
  GeoLabelManager m;
  m.NextLabel(2);
  StreamResetByteOrder();
  auto reader = streamtest::ReaderOf(Bytes{});
  reader->ReadInt32();
  m.Load(*reader);
  EXPECT_EQ(Name(m.NextLabel(2)), "B");
}
