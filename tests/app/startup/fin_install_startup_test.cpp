// Start-up installs the financial routines for the engine's finCalc and getFinVal.
#include <gtest/gtest.h>

#include "app/startup/startup.h"
#include "cas/commands/finance/fin_services.h"

TEST(StartupFinance, NoFinancialSlotIsEmpty) {
  CasClearFinServices();
  InstallHandheldSoftware();
  EXPECT_EQ(CasCountEmptyFinServices(), 0);
}
