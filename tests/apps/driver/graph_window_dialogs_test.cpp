// The graph window's own dialogs driven through scripts: the zoom "Factor" dialog that Zoom In
// and Zoom Out then apply, and the sequence graphs' "Type" choice between the terms and their
// sums with what its answer and its Cancel leave.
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

  // Sequence a as the next term from index 0, selected, and a small "SqResult" of n, the
  // terms and their sums.
  static void DefineSequence() {
    StupSetFlag(30, 0);
    char name[kSeqNameSize];
    SeqVarName(name, kSeqNextFromZero, 1, 0);
    const char text[8] = "a\xEC\xFE+1";
    McsDeleteVariable("system", name);
    ASSERT_EQ(McsWriteVariable("system", name, 5, sizeof text, text), kMcsOk);
    const uint8_t element[4] = {0, 1, 0, 1};
    ASSERT_EQ(McsSetListElement("system", kSequenceList, 4, 1, 5, element), kMcsOk);
    char folder[9] = "system", results[9] = "SqResult";
    ASSERT_EQ(McsCreateMatrix(folder, results, 12, 4, 3, 1), kMcsOk);
    for (uint32_t row = 0; row < 4; ++row) {
      for (uint32_t column = 0; column < 3; ++column) {
        DecimalNumber v{};
        BcdFromDouble(column == 0 ? row : column == 1 ? row + 1.0 : (row + 1.0) * (row + 2.0) / 2, &v);
        uint32_t size = 0;
        uint8_t* address = nullptr;
        uint8_t type = 0;
        ASSERT_EQ(McsGetMatrixElement(folder, results, row, column, &size, &address, &type), kMcsOk);
        std::memcpy(address, &v, sizeof v);
      }
    }
  }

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

TEST_F(GraphWindowDialogsTest, SequenceTypeChoosesTermsOrSums) {
  DefineSequence();
  if (HasFatalFailure()) return;
  StupSetFlag(7, 1);
  GraphPlotter* p = window->Plotter();
  const struct {
    uint16_t command;
    const char* choice;  // the radio button the script taps, none: left on "an"
    uint16_t current;
    bool sums;
  } cases[] = {
      {3112, "1281", 3185, true},
      {3112, nullptr, 3183, false},
      {3111, "1281", 3184, true},
      {3111, "1280", 3135, false},
  };
  for (const auto& c : cases) {
    std::string script = "cmd\t" + std::to_string(c.command) + "\n";
    if (c.choice) script += std::string("press\t0\t") + c.choice + "\n";
    script += "press\t0\t1002\nbox\tnone\n";
    ASSERT_TRUE(Run(script)) << c.command;
    EXPECT_EQ(window->currentCommand, c.current) << c.command << " " << (c.choice ? c.choice : "-");
    ASSERT_GT(p->functionCount, 0) << c.command;
    EXPECT_EQ((p->Function(0)->extraFlags & 1) != 0, c.sums) << c.command;
  }
  // Cancel: no current command and nothing drawn again.
  ASSERT_TRUE(Run("cmd\t3112\npress\t0\t1281\npress\t0\t1003\nbox\tnone\n"));
  EXPECT_EQ(window->currentCommand, 0);
  // Without flag 7 no dialog runs (a dialog would wait for rows the script does not have):
  // the terms for 3112, the sums for 3184.
  StupSetFlag(7, 0);
  ASSERT_TRUE(Run("cmd\t3112\n"));
  EXPECT_EQ(window->currentCommand, 3183);
  ASSERT_TRUE(Run("cmd\t3184\n"));
  EXPECT_EQ(window->currentCommand, 3184);
  EXPECT_NE(p->Function(0)->extraFlags & 1, 0u);
}

}}  // namespace
