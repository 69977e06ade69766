// The differential-equation graph window through the applications' test driver: opened by
// its number, zoomed from the menu, the View Window dialog answered with "Default" and OK
// or with Cancel, and Clear All answered both ways.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "apps/diffeq/diffeq_document.h"
#include "apps/diffeq/diffeq_graph_window.h"
#include "apps/driver/app_driver.h"
#include "numtext/decimal_builtin.h"
#include "ui/app_frame.h"

namespace { inline namespace TLX_UNITY_ID {

class DiffEqDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
  }
  void TearDown() override { driver.Stop(); }
  bool Script(const std::string& text) {
    std::string failure;
    const bool ok = driver.Run("script", text, &failure);
    EXPECT_TRUE(ok) << failure;
    return ok;
  }
  DiffEqGraphObject* Graph() const {
    auto* w = dynamic_cast<DiffEqGraphWindow*>(driver.Frame()->FindWindowByNumber(DiffEqGraphWindow::kNumber));
    return w ? w->Graph() : nullptr;
  }
  std::string XRange() const {
    const GeoRange r = Graph()->XRange();
    char out[64];
    std::snprintf(out, sizeof out, "%.10g..%.10g", BcdToDouble(&r.min), BcdToDouble(&r.max));
    return out;
  }
  AppDriver driver;
};

TEST_F(DiffEqDriverTest, TheWindowOpensByNumberAndZoomsFromItsMenu) {
  ASSERT_TRUE(Script("open\t239\n"));
  ASSERT_NE(Graph(), nullptr);
  EXPECT_EQ(driver.Frame()->Active()->type, DiffEqGraphWindow::kNumber);
  EXPECT_EQ(XRange(), "-7.7..7.7");
  ASSERT_TRUE(Script("menu\t900\n"));
  EXPECT_EQ(XRange(), "-3.85..3.85");
  ASSERT_TRUE(Script("cmd\t901\ncmd\t901\n"));
  EXPECT_EQ(XRange(), "-15.4..15.4");
  ASSERT_TRUE(Script("cmd\t2606\n"));
  EXPECT_EQ(XRange(), "-7.7..7.7");
}

TEST_F(DiffEqDriverTest, TheViewWindowDialogAppliesDefaultOnOkAndNothingOnCancel) {
  ASSERT_TRUE(Script("open\t239\ncmd\t900\n"));
  ASSERT_EQ(XRange(), "-3.85..3.85");
  ASSERT_TRUE(Script("cmd\t1905\ntap\t0\t1034\ntap\t0\t1003\n"));
  EXPECT_EQ(XRange(), "-3.85..3.85") << "Cancel";
  ASSERT_TRUE(Script("cmd\t1905\ntap\t0\t1034\ntap\t0\t1002\n"));
  EXPECT_EQ(XRange(), "-7.7..7.7") << "Default, then OK";
}

TEST_F(DiffEqDriverTest, ClearAllAsksAndOnlyAYesClears) {
  ASSERT_TRUE(Script("open\t239\n"));
  Graph()->AddInitialCondition(DecimalNumber(1), DecimalNumber(1), false);
  ASSERT_TRUE(Script("answer\t1003\ncmd\t1031\nbox\tClear All|Are you sure?\n"));
  EXPECT_EQ(Graph()->Count(), 1);
  ASSERT_TRUE(Script("answer\t1002\ncmd\t1031\n"));
  EXPECT_EQ(Graph()->Count(), 0);
}

} }  // namespace
