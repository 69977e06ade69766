// Tests of the short variable queries: existence, refusal of locked and write-once variables, type, data.
#include "storage/mcs_var_query.h"

#include <gtest/gtest.h>

#include "storage/sys_services.h"
#include "store_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

int g_boxes = 0;
int CountBox(const SysMessageBox& box) {
  ++g_boxes;
  EXPECT_EQ(box.text, MsgGetText(357));  // "Locked or Protected"
  return kSysBoxOk;
}

class McsVarQueryTest : public StoreServicesTest {
 protected:
  void SetUp() override {
    StoreServicesTest::SetUp();
    SysResetState();
    SysSetMessageBoxHook(&CountBox);
    g_boxes = 0;
  }
  void TearDown() override {
    SysResetState();
    StoreServicesTest::TearDown();
  }
};

TEST_F(McsVarQueryTest, ExistenceTypeAndDataOfAVariable) {
  const uint8_t bytes[4] = {1, 2, 3, 4};
  ASSERT_EQ(McsWriteVariable("main", "v", 5, 4, bytes), kMcsOk);
  EXPECT_EQ(McsVarExists("main", "v"), 1);
  EXPECT_EQ(McsVarExists("main", "w"), 0);
  EXPECT_EQ(McsVarExists("nofolder", "v"), 0);
  EXPECT_EQ(McsGetVarType("main", "v"), 5);
  EXPECT_EQ(McsGetVarType("main", "w"), 0);
  ASSERT_NE(McsGetVarData("main", "v"), nullptr);
  EXPECT_EQ(McsGetVarData("main", "v")[3], 4);
  EXPECT_EQ(McsGetVarData("main", "w"), nullptr);
}

TEST_F(McsVarQueryTest, LockedVariablesAndWriteOnceTypesAreRefusedWithTheBox) {
  ASSERT_EQ(McsWriteVariable("main", "num", 1, 12, nullptr), kMcsOk);
  ASSERT_EQ(McsWriteVariable("main", "pic", 77, 8, nullptr), kMcsOk);
  ASSERT_EQ(McsWriteVariable("main", "gmem", 80, 8, nullptr), kMcsOk);
  EXPECT_EQ(McsVarRefuseLocked("main", "missing"), 0);
  EXPECT_EQ(McsVarRefuseLocked("main", "num"), 0);
  EXPECT_EQ(g_boxes, 0);
  EXPECT_EQ(McsVarRefuseLocked("main", "pic"), 1);
  EXPECT_EQ(McsVarRefuseLocked("main", "gmem"), 1);
  ASSERT_EQ(McsLockVariable("main", "num"), kMcsOk);
  EXPECT_EQ(McsVarRefuseLocked("main", "num"), 1);
  EXPECT_EQ(g_boxes, 3);
}

}}  // namespace
