// Byte-order conversion: the type table, lists and matrices, named records, snapshots, graph memory, bounds.
#include "storage/byte_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "cas/core/cas_globals.h"
#include "cas/core/stored_expr.h"
#include "image_builders.h"
#include "storage/mcs_check.h"
#include "storage/stored_expr_hook.h"
#include "storage/system_vars.h"
#include "store_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace image_test;

class ByteOrderTest : public StoreServicesTest {
 protected:
  void SetUp() override {
    StoreServicesTest::SetUp();
    CasResetEngineForTest();
    CasInstallStoredExprConverter();
  }
  void TearDown() override {
    McsSetStoredExprConverter(nullptr);
    CasResetEngineForTest();
    StoreServicesTest::TearDown();
  }
  static int Swap(const char* folder, const char* name, Blob& data, uint8_t type, int toHost) {
    return McsSwapVariableData(folder, name, data.data(), type, static_cast<uint32_t>(data.size()), toHost);
  }
};

TEST_F(ByteOrderTest, NumberSwapsOnlyItsExponentWord) {
  Blob number = Ramp(12);
  number[10] = 0x00;
  number[11] = 0x10;
  Blob expected = number;
  expected[10] = 0x10;
  expected[11] = 0x00;
  EXPECT_EQ(Swap("main", "x", number, 1, 0), 1);
  EXPECT_EQ(number, expected);
}

TEST_F(ByteOrderTest, ListInHandheldOrderTurnsIntoOurs) {
  // Three numbers in the handheld's order: count 00 03, offset words with the tag on top.
  Blob list(4 + 12 + 36, 0);
  list[1] = 3;
  for (int i = 0; i < 3; ++i) {
    list[4 + 4 * i] = 0x01;
    list[4 + 4 * i + 3] = static_cast<uint8_t>(12 * i);
    list[16 + 12 * i + 10] = 0x12;
    list[16 + 12 * i + 11] = 0x34;
  }
  ASSERT_EQ(Swap("main", "l", list, kMcsTypeList, 1), 1);
  EXPECT_EQ(list[0], 3);
  EXPECT_EQ(list[1], 0);
  for (int i = 0; i < 3; ++i) {
    uint32_t word = 0;
    std::memcpy(&word, &list[4 + 4 * i], 4);
    EXPECT_EQ(word >> 24, 0x01u);
    EXPECT_EQ(word & 0xFFFFFF, 12u * i);
    EXPECT_EQ(list[16 + 12 * i + 10], 0x34);
  }
}

// An expression whose size word fits but which the engine cannot read: loaded as it stands it
// would stay in the handheld's order, and every later save of the image would fail on it.
TEST_F(ByteOrderTest, ExpressionTheEngineRefusesIsDamaged) {
  const Blob refused = {0x00, 0x08, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  Blob expression = refused;
  EXPECT_EQ(Swap("main", "e", expression, 18, 1), 0);
  EXPECT_EQ(expression, refused);
  // A number, then the refused expression: the number is not converted either.
  Blob list(4 + 8 + 12 + 8, 0);
  list[1] = 2;
  list[4] = 0x01;
  list[8] = 0x10;
  list[11] = 12;
  list[12 + 10] = 0x12;
  list[12 + 11] = 0x34;
  std::copy(refused.begin(), refused.end(), list.begin() + 24);
  const Blob before = list;
  EXPECT_EQ(Swap("main", "l", list, kMcsTypeList, 1), 0);
  EXPECT_EQ(list, before);
  // A good expression still converts, both ways.
  Blob good = kSumHandheld;
  ASSERT_EQ(Swap("main", "e", good, 18, 1), 1);
  EXPECT_EQ(good, kSumComputer);
  ASSERT_EQ(Swap("main", "e", good, 18, 0), 1);
  EXPECT_EQ(good, kSumHandheld);
}

// The engine rewrites an expression's records when it converts them: bytes that neither order's
// layout keeps (the integer's four reserved bytes, its flag bits outside sign and kind) would
// be lost, and a file saved after loading such an expression would not hold what was loaded.
TEST_F(ByteOrderTest, ExpressionThatWouldNotComeBackIsDamaged) {
  constexpr size_t kFlag = 19, kReserved = 22;  // of the integer 1 in "x + 1"
  struct Case {
    const char* what;
    const Blob& data;
    size_t at;
    uint8_t value;
    int toHost;
  };
  const Case cases[] = {
      {"reserved byte, our order", kSumComputer, kReserved, 0x01, 0},
      {"last reserved byte, handheld order", kSumHandheld, kReserved + 3, 0x80, 1},
      {"flag bit 4, our order", kSumComputer, kFlag, 0x10, 0},
      {"flag bit 0, handheld order", kSumHandheld, kFlag, 0x01, 1},
  };
  for (const Case& c : cases) {
    Blob expression = c.data;
    expression[c.at] = c.value;
    const Blob before = expression;
    EXPECT_EQ(McsSwapVariable("main", "e", expression.data(), 18, static_cast<uint32_t>(expression.size()), c.toHost),
              McsSwapResult::kDamaged)
        << c.what;
    EXPECT_EQ(expression, before) << c.what;
    // As a list element it makes the list damaged.
    Blob list(8, 0);
    Put16(list, 0, 1);
    Put32(list, 4, 0x10000000);
    if (c.toHost) {
      std::swap(list[0], list[1]);
      std::reverse(list.begin() + 4, list.end());
    }
    list.insert(list.end(), expression.begin(), expression.end());
    const Blob listBefore = list;
    EXPECT_EQ(Swap("main", "l", list, kMcsTypeList, c.toHost), 0) << c.what;
    EXPECT_EQ(list, listBefore) << c.what;
  }
}

TEST_F(ByteOrderTest, SystemSummaryIsLeftAloneButMainSummaryIsConverted) {
  Blob data = Ramp(12);
  const Blob before = data;
  EXPECT_EQ(Swap("system", "summary", data, 1, 0), 1);
  EXPECT_EQ(data, before);
  EXPECT_EQ(Swap("main", "summary", data, 1, 0), 1);
  EXPECT_NE(data, before);
}

TEST_F(ByteOrderTest, SmallRulesOfTheTable) {
  Blob odd = Ramp(8);
  EXPECT_EQ(Swap("main", "t7", odd, 7, 0), 0);
  EXPECT_EQ(odd, Ramp(8));

  Blob statsys = Ramp(8);
  statsys[0] = statsys[1] = 0;  // no records
  Blob expected = statsys;
  std::swap(expected[2], expected[3]);
  EXPECT_EQ(Swap("main", "STATSYS", statsys, kMcsTypeRecord, 0), 1);
  EXPECT_EQ(statsys, expected);

  Blob function = Ramp(16);
  Put32(function, 8, 2);
  EXPECT_EQ(Swap("main", "f", function, 72, 0), 1);
  EXPECT_EQ(function[12], 13);
  EXPECT_EQ(function[13], 14);
  Put32(function = Ramp(16), 8, 3);
  EXPECT_EQ(Swap("main", "f", function, 72, 0), 1);
  EXPECT_EQ(function[12], 14);
  EXPECT_EQ(function[13], 13);
}

// Damaged data fail and stay exactly as they were, in both directions.
TEST_F(ByteOrderTest, DamagedDataAreRefusedUntouched) {
  Blob longList = Ramp(16);
  Put16(longList, 0, 5);  // five offset words do not fit
  Blob outside(4 + 4 + 12, 0);
  Put16(outside, 0, 1);
  Put32(outside, 4, 0x01000008);  // a number at 8 of a 12-byte element area
  Blob matrix = Ramp(12);
  Put16(matrix, 0, 300);
  Put16(matrix, 2, 300);
  Blob container = Container();
  Put32(container, 20 + 8, 200);  // an entry past the end
  Blob expression = kSumComputer;
  expression.resize(12);  // its size word claims 28 bytes
  Blob gmem = GraphMemory();
  Put32(gmem, 293, 400);
  Blob statsys = Ramp(64);
  Put16(statsys, 0, 2);
  struct Case {
    const char* what;
    uint8_t type;
    const char* name;
    Blob data;
  };
  const Case cases[] = {
      {"list count", 10, "l", longList},       {"list element", 10, "l", outside},
      {"matrix", 12, "m", matrix},             {"snapshot entry", 83, "s", container},
      {"expression", 18, "e", expression},     {"graph block", 80, "g", gmem},
      {"stat records", 78, "STATSYS", statsys}, {"short number", 1, "n", Ramp(8)},
      {"short picture", 77, "p", Ramp(8)},     {"short snapshot", 83, "s", Ramp(4)},
  };
  for (const Case& c : cases) {
    Blob data = c.data;
    EXPECT_EQ(Swap("main", c.name, data, c.type, 0), 0) << c.what;
    EXPECT_EQ(data, c.data) << c.what;
  }
  // Way-finding words are read in the order the data are in.
  Blob handheld = Ramp(16);
  handheld[0] = 0;
  handheld[1] = 5;
  const Blob before = handheld;
  EXPECT_EQ(Swap("main", "l", handheld, 10, 1), 0);
  EXPECT_EQ(handheld, before);
}

TEST_F(ByteOrderTest, EveryTypeComesBackExactlyAfterBothDirections) {
  FillImage();
  ASSERT_EQ(McsCheckMemory(), kMcsOk);
  uint8_t* image = McsCurrentImage();
  const Blob before(image, image + kMcsImageSize);

  ASSERT_TRUE(McsSwapImageByteOrder(image, 0));
  // Spot checks of the handheld's order: the folder's count, a number, the expressions.
  McsFolderEntry* main = nullptr;
  ASSERT_EQ(McsGetFolderEntryByIndex(kMcsFolderMain, &main), kMcsOk);
  const auto count = static_cast<uint16_t>(main->count.b[0] << 8 | main->count.b[1]);
  EXPECT_EQ(count, 26);
  EXPECT_NE(Blob(image, image + kMcsImageSize), before);
  const Blob device(image, image + kMcsImageSize);
  const auto find = [&](const Blob& needle) {
    return std::search(device.begin(), device.end(), needle.begin(), needle.end()) != device.end();
  };
  EXPECT_TRUE(find(kSumHandheld));
  EXPECT_FALSE(find(kSumComputer));

  ASSERT_TRUE(McsSwapImageByteOrder(image, 1));
  EXPECT_EQ(FirstDifference(image, before.data(), kMcsImageSize), "identical");
}

TEST_F(ByteOrderTest, SnapshotOfSystemMadeByTheStoreConvertsEntryByEntry) {
  McsSetDefaultOsVersion();
  CreateFlagVariables(7);
  ASSERT_EQ(McsSaveSystemFolder("main", "snap"), kMcsOk);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(McsFindVariable("main", "snap", nullptr, nullptr, &data, &size), kMcsOk);
  Blob snapshot(data, data + size);
  const Blob before = snapshot;
  ASSERT_EQ(Swap("main", "snap", snapshot, kMcsTypeSystemSnapshot, 0), 1);
  EXPECT_NE(snapshot, before);
  ASSERT_EQ(Swap("main", "snap", snapshot, kMcsTypeSystemSnapshot, 1), 1);
  EXPECT_EQ(snapshot, before);
}

TEST_F(ByteOrderTest, ImageWithADamagedVariableConvertsTheRestAndFails) {
  FillEveryType("main");
  Blob bad = Ramp(8);
  Put16(bad, 0, 100);
  ASSERT_EQ(McsWriteVariable("main", "bad", 10, 8, bad.data()), kMcsOk);
  uint8_t* image = McsCurrentImage();
  const Blob before(image, image + kMcsImageSize);
  EXPECT_FALSE(McsSwapImageByteOrder(image, 0));
  EXPECT_NE(Blob(image, image + kMcsImageSize), before);
  EXPECT_FALSE(McsSwapImageByteOrder(image, 1));
  EXPECT_EQ(FirstDifference(image, before.data(), kMcsImageSize), "identical");
}

TEST_F(ByteOrderTest, DamagedVariablesAreListedAndListedOnesAreLeftAlone) {
  FillEveryType("main");
  Blob bad = Ramp(8);
  Put16(bad, 0, 100);
  ASSERT_EQ(McsWriteVariable("main", "bad1", 10, 8, bad.data()), kMcsOk);
  ASSERT_EQ(McsWriteVariable("main", "bad2", 10, 8, bad.data()), kMcsOk);
  uint8_t* image = McsCurrentImage();
  const Blob before(image, image + kMcsImageSize);
  McsDamagedList damaged;
  EXPECT_TRUE(McsSwapImageByteOrder(image, 0, &damaged));
  ASSERT_EQ(damaged.size(), 2u);  // equal bytes, both reported
  EXPECT_EQ(damaged[0].folder, "main");
  EXPECT_EQ(damaged[0].name, "bad1");
  EXPECT_EQ(damaged[1].name, "bad2");
  EXPECT_EQ(damaged[1].data, bad);
  EXPECT_TRUE(McsSwapImageByteOrder(image, 1, &damaged));
  EXPECT_EQ(damaged.size(), 2u);  // the listed ones were not looked at again
  EXPECT_EQ(FirstDifference(image, before.data(), kMcsImageSize), "identical");

  // A listed variable is left alone even where its bytes would convert.
  const Blob number = Ramp(12);
  ASSERT_EQ(McsWriteVariable("main", "num", 1, 12, number.data()), kMcsOk);
  uint8_t* data = nullptr;
  ASSERT_EQ(McsFindVariable("main", "num", nullptr, nullptr, &data), kMcsOk);
  McsDamagedList keep = {{"main", "num", 1, number}};
  EXPECT_TRUE(McsSwapImageByteOrder(image, 0, &keep));
  EXPECT_EQ(Blob(data, data + 12), number);
  EXPECT_EQ(keep.size(), 3u);
}

TEST_F(ByteOrderTest, FolderWhoseDirectoryLeavesTheImageIsRefusedUnchanged) {
  uint8_t* image = McsCurrentImage();
  McsFolderEntry* main = nullptr;
  ASSERT_EQ(McsGetFolderEntryByIndex(kMcsFolderMain, &main), kMcsOk);
  main->directory = kMcsVirtualBase + kMcsImageSize - 8;
  main->count = 0x0100;  // one variable in the handheld's order
  const Blob before(image, image + kMcsImageSize);
  EXPECT_FALSE(McsSwapFolder(image, main, 1));
  EXPECT_EQ(FirstDifference(image, before.data(), kMcsImageSize), "identical");
}

}}  // namespace
