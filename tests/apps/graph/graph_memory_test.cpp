// Tests of graph memories: the stored record, the recall, refused and damaged records, a recall
// that meets a full memory or a pending interrupt.
#include "apps/graph/graph_memory.h"

#include <gtest/gtest.h>

#include "apps/app_data_fixture.h"
#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_settings.h"

namespace { inline namespace TLX_UNITY_ID {

class GraphMemoryTest : public AppDataTest {
 protected:
  // Covers one plain slot, one parametric pair, one function of type 3199, a renamed sheet and a
  // current sheet other than 0. A failed ASSERT in here only leaves this helper; the calling test
  // goes on.
  void StoreSample() {
    StoreFunction("y1", "x", "x+1", 3123);
    StoreFunction("xt2", "t", "cos(t)", 3124);
    StoreFunction("yt2", "t", "sin(t)", 3124);
    StoreFunction("\xED\xB9" "7", "x", "x", 3199);
    SetTextElement("Sheet", 1, "Mine");
    ASSERT_EQ(Graph2DSetItem0(2), 0);
    ASSERT_EQ(GraphMemStore("main", "GM"), 0);
  }

  // Copies the whole memory image, so that two images can be compared byte for byte to show that a
  // call changed nothing.
  static std::vector<uint8_t> Image() { return std::vector<uint8_t>(McsCurrentImage(), McsCurrentImage() + kMcsImageSize); }

  // Copies the four bytes because offsets such as 289 are not aligned. The caller must make sure
  // that offset + 4 lies within the bytes.
  static uint32_t U32(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t value;
    std::memcpy(&value, &bytes[offset], 4);
    return value;
  }
};

TEST_F(GraphMemoryTest, StoreWritesTheHeaderAndTheRecordsSlotBySlot) {
  StoreSample();
  const std::vector<uint8_t> y1 = Bytes("system", "y1");
  const std::vector<uint8_t> xt2 = Bytes("system", "xt2");
  const std::vector<uint8_t> yt2 = Bytes("system", "yt2");
  uint8_t type = 0;
  const std::vector<uint8_t> gm = Bytes("main", "GM", &type);
  EXPECT_EQ(type, kGraphMemType);
  // The slot table starts at 288 with 9 bytes a slot: a kind byte and two 32-bit sizes. The
  // records follow at 1188, which leaves room for 900 / 9 = 100 slots.
  ASSERT_EQ(gm.size(), 1188 + y1.size() + xt2.size() + yt2.size());
  EXPECT_EQ(gm[0], 0);  // sheet 1 keeps its default name: stored empty
  // Sheet names lie 16 bytes apart, so sheet index 1 starts at offset 16.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&gm[16])), "Mine");
  EXPECT_EQ(U32(gm, 272), 2u);  // the current sheet
  EXPECT_EQ(gm[288], kGraphMemY);
  EXPECT_EQ(U32(gm, 289), y1.size());
  // Slot n has its entry at 288 + 9 * (n - 1), so slot 2 starts at 297, its xt size at 298 and its
  // yt size at 302.
  EXPECT_EQ(gm[297], kGraphMemXt);
  EXPECT_EQ(U32(gm, 298), xt2.size());
  EXPECT_EQ(U32(gm, 302), yt2.size());
  // Slot 7 is the seventh entry, at 288 + 54 = 342. It holds only the function of type 3199 and is
  // therefore marked as empty.
  EXPECT_EQ(gm[288 + 9 * 6], kGraphMemNone);  // the shade function is not saved
  // The records stand in slot order without gaps: y1 directly behind the table, yt2 as the last
  // bytes of the variable.
  EXPECT_TRUE(std::equal(y1.begin(), y1.end(), gm.begin() + 1188));
  EXPECT_TRUE(std::equal(yt2.begin(), yt2.end(), gm.end() - yt2.size()));
  ViewWindowRecord view;
  ASSERT_EQ(ViewWindowRead(&view), 0);
  EXPECT_EQ(std::memcmp(&gm[80], view.values, 132), 0);
}

TEST_F(GraphMemoryTest, RecallRestoresFunctionsSheetsAndSettings) {
  StoreSample();
  const std::vector<uint8_t> y1 = Bytes("system", "y1");
  const std::vector<uint8_t> xt2 = Bytes("system", "xt2");
  const std::vector<uint8_t> yt2 = Bytes("system", "yt2");
  // Slot 7 is left in place on purpose, so that its absence later shows that the recall deleted
  // it.
  for (int slot = 1; slot <= 2; ++slot) GraphFuncDeleteSlot(slot);
  StoreFunction("y9", "x", "9", 3123);
  // These names differ from both the stored and the default ones. A sheet stored as empty must
  // therefore come back as its default, such as "Sheet1" for index 0.
  for (int sheet = 0; sheet < 5; ++sheet) SetTextElement("Sheet", sheet, "S" + std::to_string(sheet));
  ASSERT_EQ(Graph2DSetItem0(0), 0);

  ASSERT_EQ(GraphMemRecall("main", "GM"), 0);
  EXPECT_EQ(Bytes("system", "y1"), y1);
  EXPECT_EQ(Bytes("system", "xt2"), xt2);
  EXPECT_EQ(Bytes("system", "yt2"), yt2);
  EXPECT_FALSE(Exists("system", "\xED\xB9" "7"));  // shade functions are not part of a graph memory
  EXPECT_FALSE(Exists("system", "y9"));
  EXPECT_EQ(TextElement("system", "Sheet", 0), "Sheet1");
  EXPECT_EQ(TextElement("system", "Sheet", 1), "Mine");
  EXPECT_EQ(TextElement("system", "Sheet", 4), "Sheet5");
  EXPECT_EQ(Graph2DGetItem0(), 2);
}

TEST_F(GraphMemoryTest, StoringOverALockedVariableIsRefused) {
  ASSERT_EQ(McsWriteVariable("main", "GM", 1, 12, nullptr), kMcsOk);
  ASSERT_EQ(McsLockVariable("main", "GM"), kMcsOk);
  // A locked target gives 47, and a folder that does not exist gives 4.
  EXPECT_EQ(GraphMemStore("main", "GM"), 47);
  EXPECT_EQ(GraphMemStore("nowhere", "GM"), 4);
}

TEST_F(GraphMemoryTest, RecallingAnotherTypeOrAMissingVariableGives32AndChangesNothing) {
  StoreFunction("y1", "x", "x", 3123);
  ASSERT_EQ(McsCreateList("main", "L", 12, 3, 1), kMcsOk);
  const std::vector<uint8_t> before = Image();
  EXPECT_EQ(GraphMemRecall("main", "L"), 32);
  EXPECT_EQ(GraphMemRecall("main", "none"), 32);
  EXPECT_TRUE(Image() == before);
}

TEST_F(GraphMemoryTest, ADamagedRecordIsRefusedBeforeAnythingIsDeleted) {
  StoreSample();
  const std::vector<uint8_t> good = Bytes("main", "GM");
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
  };
  // Each case breaks one rule of the layout. Offset 289 is the size of slot 1's record, 302 the yt
  // size of slot 2, and 1188 + 4 the text size inside the first record. Sizes 12 and 18 show the
  // two limits on a record: at least 16 bytes, and a multiple of 4.
  const Case cases[] = {
      {"shorter than its header", [](std::vector<uint8_t>& b) { b.resize(1184); }},
      {"slot size past the end", [](std::vector<uint8_t>& b) { uint32_t s = 0x10000; std::memcpy(&b[289], &s, 4); }},
      {"yt size past the end", [](std::vector<uint8_t>& b) { uint32_t s = 4; std::memcpy(&b[302], &s, 4); b.resize(b.size() - 4); }},
      {"record below 16 bytes", [](std::vector<uint8_t>& b) { uint32_t s = 12; std::memcpy(&b[289], &s, 4); }},
      {"size not a multiple of 4", [](std::vector<uint8_t>& b) { uint32_t s = 18; std::memcpy(&b[289], &s, 4); }},
      {"text size beyond its record", [](std::vector<uint8_t>& b) { uint32_t s = 0x7FFF; std::memcpy(&b[1188 + 4], &s, 4); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    c.damage(bad);
    ASSERT_EQ(McsDeleteVariable("main", "GM"), kMcsOk);
    ASSERT_EQ(McsWriteVariable("main", "GM", kGraphMemType, static_cast<uint32_t>(bad.size()), bad.data()), kMcsOk);
    // The image is taken after the bad record is written, so a difference can only come from the
    // recall.
    const std::vector<uint8_t> before = Image();
    EXPECT_EQ(GraphMemRecall("main", "GM"), 32) << c.what;
    EXPECT_TRUE(Image() == before) << c.what;
  }
}

TEST_F(GraphMemoryTest, AFullMemoryKeepsEarlierSlotsAndDeletesTheFailingOne) {
  StoreFunction("y1", "x", "1", 3123);
  StoreFunction("y2", "x", std::string(3000, '2'), 3123);
  ASSERT_EQ(GraphMemStore("main", "GM"), 0);
  const std::vector<uint8_t> y1 = Bytes("system", "y1");
  GraphFuncDeleteSlot(1);
  GraphFuncDeleteSlot(2);
  StoreFunction("y5", "x", "5", 3123);
  // Memory is filled last, after the slots are cleared and y5 is stored. The room left takes the
  // y1 record, but the 220 bytes beyond it cannot hold y2 with its 3000-character body.
  LeaveFree(static_cast<uint32_t>(y1.size()) + 20 + 200);
  EXPECT_EQ(GraphMemRecall("main", "GM"), 4);
  EXPECT_EQ(Bytes("system", "y1"), y1);
  EXPECT_FALSE(Exists("system", "y2"));
  // The recall stops at slot 2, so slot 5 is not touched although the graph memory has nothing for
  // it.
  EXPECT_TRUE(Exists("system", "y5"));
}

TEST_F(GraphMemoryTest, APendingInterruptStopsTheRecallBetweenSlots) {
  StoreFunction("y1", "x", "1", 3123);
  StoreFunction("y3", "x", "3", 3123);
  ASSERT_EQ(GraphMemStore("main", "GM"), 0);
  GraphFuncDeleteSlot(1);
  // y2 is stored after the graph memory was made, so the memory has slot 2 as empty and recalling
  // that slot deletes y2.
  StoreFunction("y2", "x", "2", 3123);
  InterruptAfter::Install(3);
  EXPECT_EQ(GraphMemRecall("main", "GM"), 1);
  EXPECT_TRUE(Exists("system", "y1"));
  EXPECT_FALSE(Exists("system", "y2"));  // slot 2 was recalled as empty
  EXPECT_TRUE(Exists("system", "y3"));   // slot 3 not reached: as it was
  // The busy count is read here because the recall left early, before its last slot.
  EXPECT_EQ(SysGetBusyCount(), 1u);
}

}}  // namespace
