// The engine's table of financial routines, filled by the financial library.
#include <gtest/gtest.h>

#include "apps/finance/fin_install.h"
#include "apps/finance/fin_routines.h"
#include "cas/commands/finance/fin_services.h"

// Clears the engine's service table, installs the financial routines and checks that no slot stays
// empty, taking the slot count from the struct's size, so that a call through the table gives the
// same result as a direct one.
TEST(FinInstall, FillsEverySlotWithTheRoutines) {
  CasClearFinServices();
  EXPECT_EQ(CasCountEmptyFinServices(), static_cast<int>(sizeof(CasFinServices) / sizeof(void (*)())));
  FinInstallEngineServices();
  EXPECT_EQ(CasCountEmptyFinServices(), 0);
  const CasFinServices& s = CasGetFinServices();
  EXPECT_EQ(s.FinTvmSolve, &FinTvmSolve);
  EXPECT_EQ(s.FinDclDegree, &FinDclDegree);
  DecimalNumber viaHook, direct;
  s.FinSimpleInterest(&viaHook, DecimalNumber(90), DecimalNumber(10), DecimalNumber(1000), 1);
  FinSimpleInterest(&direct, DecimalNumber(90), DecimalNumber(10), DecimalNumber(1000), 1);
  EXPECT_TRUE(viaHook == direct);
  // Installing again over a full table must leave it full.
  FinInstallEngineServices();
  EXPECT_EQ(CasCountEmptyFinServices(), 0);
}
