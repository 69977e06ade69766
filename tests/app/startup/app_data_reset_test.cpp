// The applications' data resets as the start-up installs them, run end to end by the store's
// application-data reset over a formatted memory.
#include "app/startup/startup.h"


#include <gtest/gtest.h>

#include "apps/app_data_fixture.h"
#include "apps/graph/graph_functions.h"
#include "apps/graph/sequence_store.h"
#include "apps/main/numeric/numeric_solve_data.h"
#include "apps/stat/app/stat_list_sys.h"
#include "apps/stat/app/stat_system_vars.h"
#include "storage/system_vars.h"

namespace { inline namespace TLX_UNITY_ID {

// The test compares the system variables after a reset with those of a fresh start. SetUp installs
// the applications' hooks and runs a first reset, whose results serve as the defaults. The test
// then stores functions, sequences, statistics settings and a solver bound, resets again, and
// expects the stored names gone and the settings back to the same bytes.
class AppDataResetTest : public AppDataTest {
 protected:
  void SetUp() override {
    AppDataTest::SetUp();
    InstallHandheldSoftware();  // the applications' hooks, which the fixture's reset removed
    AppDataResetAll();
  }
};

std::string SeqName(int form) {
  char name[kSeqNameSize];
  // SeqVarName writes into the local buffer; the returned string copies the name before that
  // buffer is gone.
  return SeqVarName(name, form, 2, 0);
}

TEST_F(AppDataResetTest, ResettingMemoryClearsEveryApplicationsData) {
  const std::vector<uint8_t> defaultStatSys = Bytes("system", kStatSysName);
  const std::vector<uint8_t> defaultListSys = Bytes("system", kListSysName);
  ASSERT_EQ(defaultStatSys.size(), 604u);
  ASSERT_EQ(defaultListSys.size(), 1588u);
  const std::vector<uint8_t> upper = Bytes("system", kNumSolveUpperName);
  const std::vector<uint8_t> lower = Bytes("system", kNumSolveLowerName);
  ASSERT_EQ(upper.size(), 12u);

  StoreFunction("y1", "x", "x", kGraphTypeY);
  StoreFunction("xt3", "t", "t", kGraphTypeParametric);
  StoreFunction("yt3", "t", "t", kGraphTypeParametric);
  StoreFunction("Zst7", "s,t", "s", 3124);
  for (int form : {3137, 3138, 3140}) {
    // The length 4 covers the three characters of n+1 and the closing zero.
    ASSERT_EQ(McsWriteVariable("system", SeqName(form).c_str(), 5, 4, "n+1"), kMcsOk);
  }
  StatGraphSetting setting;
  setting.on = true;
  setting.graphType = kStatGraphHistogram;
  ASSERT_EQ(setting.Store(4), 0);
  ASSERT_TRUE(ListSysSetColumn(9, "main", "data"));
  ASSERT_TRUE(StatCalcWrite(3, 0));
  DecimalNumber one = {};
  one.bytes[0] = 1;
  one.bytes[11] = 0x10;
  // Only the lower bound is overwritten, so it shows that the reset restores a bound, while the
  // upper one shows that it leaves the default intact.
  ASSERT_EQ(McsSetSystemNumber(kNumSolveLowerName, &one), kMcsOk);

  AppDataResetAll();

  for (const char* name : {"y1", "xt3", "yt3", "Zst7"}) EXPECT_FALSE(Exists("system", name)) << name;
  for (int form : {3137, 3138, 3140}) EXPECT_FALSE(Exists("system", SeqName(form))) << form;
  EXPECT_EQ(Bytes("system", kStatSysName), defaultStatSys);
  EXPECT_EQ(Bytes("system", kListSysName), defaultListSys);
  EXPECT_EQ(StatCalcReadKind(), 0u);
  EXPECT_EQ(Bytes("system", kNumSolveUpperName), upper);
  EXPECT_EQ(Bytes("system", kNumSolveLowerName), lower);
  // The comparisons above would also pass if both resets wrote the same wrong bound, so the bytes
  // are spelled out here.
  EXPECT_EQ(upper, (std::vector<uint8_t>{0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x99, 0x19}));
  EXPECT_EQ(lower, (std::vector<uint8_t>{0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x99, 0x69}));
}

}}  // namespace
