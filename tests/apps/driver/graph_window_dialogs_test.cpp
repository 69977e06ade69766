// The graph window's own dialogs driven through scripts: the zoom "Factor" dialog that Zoom In
// and Zoom Out then apply.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apps/driver/app_driver.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_globals.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/sequence_store.h"
#include "apps/graph/value_dialogs.h"
#include "numtext/decimal_builtin.h"
#include "numtext/number_text.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"
#include "ui/app_frame.h"

namespace { inline namespace TLX_UNITY_ID {

const char* const kFactorNames[2] = {"\xE4\x24", "\xE4\x25"};  // xFactor, yFactor

double SystemNumber(const char* name) {
  DecimalNumber d{};
  if (McsGetSystemNumber(name, &d) != kMcsOk) return -12345;
  return BcdToDouble(&d);
}

void StoreNumber(const char* name, double value) {
  DecimalNumber d{};
  BcdFromDouble(value, &d);
  ASSERT_EQ(McsStoreSystemNumber(name, &d), kMcsOk);
}

class GraphWindowDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
    ASSERT_TRUE(Run("open\t" + std::to_string(GraphWindow::kNumber) + "\n"));
    window = driver.Frame() ? dynamic_cast<GraphWindow*>(driver.Frame()->FindWindowByNumber(GraphWindow::kNumber))
                            : nullptr;
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    driver.Stop();
    GraphAppResetState();
  }
  bool Run(const std::string& script) {
    std::string failure;
    const bool ok = driver.Run("script", script, &failure);
    EXPECT_TRUE(ok) << failure;
    return ok;
  }
  static double View(int k) { return SystemNumber(ViewWindowRecord::kNames[k]); }

  AppDriver driver;
  GraphWindow* window = nullptr;
};

TEST_F(GraphWindowDialogsTest, FactorDialogShowsAndWritesBothFactors) {
  StoreNumber(kFactorNames[0], 3);
  StoreNumber(kFactorNames[1], -2);
  // Preset from the variables; every field must read before anything is written.
  ASSERT_TRUE(Run("cmd\t3036\ntext\t0\t3000\t3\ntext\t0\t3001\t-2\n"
                  "type\t4\nkey\tEXE\ntype\t(\nkey\tEXE\nkey\tEXE\nbox\tERROR!|Invalid Syntax\n"
                  "text\t0\t3001\t(\npress\t0\t1003\n"));
  EXPECT_EQ(SystemNumber(kFactorNames[0]), 3) << "Cancel writes nothing";
  EXPECT_EQ(SystemNumber(kFactorNames[1]), -2);
  ASSERT_TRUE(Run("cmd\t3036\ntype\t4\nkey\tEXE\ntype\t0.5\nkey\tEXE\nkey\tEXE\nbox\tnone\n"));
  EXPECT_EQ(SystemNumber(kFactorNames[0]), 4);
  EXPECT_EQ(SystemNumber(kFactorNames[1]), 0.5);
  // Zoom In applies them: a quarter of the width, twice the height, about the same centre.
  const double x0 = View(kVwXMin), x1 = View(kVwXMax), y0 = View(kVwYMin), y1 = View(kVwYMax);
  ASSERT_TRUE(Run("cmd\t3037\n"));
  EXPECT_NEAR(View(kVwXMax) - View(kVwXMin), (x1 - x0) / 4, 1e-9);
  EXPECT_NEAR(View(kVwYMax) - View(kVwYMin), (y1 - y0) * 2, 1e-9);
  EXPECT_NEAR(View(kVwXMax) + View(kVwXMin), x1 + x0, 1e-9);
}

TEST_F(GraphWindowDialogsTest, FactorDialogWithoutTheVariablesStartsFromTwo) {
  for (const char* name : kFactorNames) McsDeleteVariable("system", name);
  ASSERT_TRUE(Run("cmd\t3036\ntext\t0\t3000\t2\ntext\t0\t3001\t2\nkey\tEXE\nkey\tEXE\nkey\tEXE\n"));
  EXPECT_EQ(SystemNumber(kFactorNames[0]), 2);
  EXPECT_EQ(SystemNumber(kFactorNames[1]), 2);
}

}}  // namespace
