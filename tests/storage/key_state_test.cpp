// Key and pen input state and the computer keys of handheld keys.
#include "storage/key_state.h"

#include <gtest/gtest.h>

namespace { inline namespace TLX_UNITY_ID {

class KeyStateTest : public ::testing::Test {
 protected:
  void SetUp() override { KeyResetState(); }
  void TearDown() override { KeyResetState(); }
};

TEST_F(KeyStateTest, NothingIsPressedUntilAHostFeedsIt) {
  for (int i = -1; i <= kKeyCount; ++i) {
    EXPECT_EQ(KeyTakePressed(i), 0) << i;
    EXPECT_EQ(PcKeyDown(i), 0) << i;
  }
  EXPECT_EQ(AnyKeyPressed(), 0);
  EXPECT_EQ(PenDown(), 0u);
  int32_t x = 1, y = 1;
  GetPenPosition(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(KeyStateTest, APressedKeyIsTakenOnce) {
  KeyFeedPressed(20);
  EXPECT_EQ(AnyKeyPressed(), 1);
  EXPECT_EQ(KeyTakePressed(20), 1);
  EXPECT_EQ(KeyTakePressed(20), 0);
  EXPECT_EQ(AnyKeyPressed(), 0);

  // Keys below 8 are neither tested nor cleared by the pair.
  KeyFeedPressed(3);
  EXPECT_EQ(AnyKeyPressed(), 0);
  KeyFeedPressed(41);
  ClearKeys();
  EXPECT_EQ(AnyKeyPressed(), 0);
  EXPECT_EQ(KeyTakePressed(3), 1);
}

TEST_F(KeyStateTest, ComputerKeysOfHandheldKeys) {
  // Either digit 7 (55) or keypad 7 (103) answers index 23.
  for (const int code : {55, 103}) {
    PcKeyFeed(code, true);
    EXPECT_EQ(PcKeyDown(23), 1) << code;
    EXPECT_EQ(PcKeyDown(23), 1) << code;  // still held
    PcKeyFeed(code, false);
    EXPECT_EQ(PcKeyDown(23), 0) << code;
  }
  // The down arrow (40) answers both 22 and 14.
  PcKeyFeed(40, true);
  EXPECT_EQ(PcKeyDown(22), 1);
  EXPECT_EQ(PcKeyDown(14), 1);
  PcKeyFeed(40, false);
  // A press released before the query counts once.
  PcKeyFeed(13, true);
  PcKeyFeed(13, false);
  EXPECT_EQ(PcKeyDown(41), 1);
  EXPECT_EQ(PcKeyDown(41), 0);
  PcKeyFeed(300, true);  // ignored
  PcKeyFeed(-1, true);

  // Table size and a few rows: 30 indexes have keys, 15 of them two.
  int withKeys = 0, withTwo = 0;
  for (int i = 0; i < kKeyCount; ++i) {
    const int n = PcKeysOf(i, nullptr);
    withKeys += n > 0;
    withTwo += n == 2;
  }
  EXPECT_EQ(withKeys, 30);
  EXPECT_EQ(withTwo, 15);
  uint8_t keys[2] = {};
  ASSERT_EQ(PcKeysOf(21, keys), 2);
  EXPECT_EQ(keys[0], 47);
  EXPECT_EQ(keys[1], 111);
  EXPECT_EQ(PcKeysOf(15, keys), 0);
  EXPECT_EQ(PcKeysOf(37, keys), 0);
  ASSERT_EQ(PcKeysOf(16, keys), 1);
  EXPECT_EQ(keys[0], 61);
}

TEST_F(KeyStateTest, PenState) {
  PenFeed(1, 80, 120);
  EXPECT_EQ(PenDown(), 1u);
  int32_t x = 0;
  GetPenPosition(&x, nullptr);
  EXPECT_EQ(x, 80);
}

}}  // namespace
