// The error box that Main's entry line opens, run as the window system runs it (modal, on
// screen) and left by every way a user has: Escape, EXE, its OK button (it has no close
// button). Each must end the box and leave Main working: the keys reach the entry line again
// and the next entry computes.
#include <gtest/gtest.h>

#include <string>

#include "apps/driver/app_driver.h"
#include "apps/main/history_window.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_message_window.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

struct WayOut {
  const char* name;
  const char* rows;  // the rows that the open box takes
};

const WayOut kWaysOut[] = {
    {"Escape", "key\tESC\n"},
    {"EXE", "key\tEXE\n"},
    {"OK", "press\t0\t1002\n"},
};

class ModalBoxExitTest : public ::testing::TestWithParam<WayOut> {
 protected:
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
    driver.UseSystemBoxes();
  }
  void TearDown() override { driver.Stop(); }
  AppDriver driver;
};

TEST_P(ModalBoxExitTest, LeavesTheBoxClosedAndMainWorking) {
  std::string failure;
  // The box left, the entry line emptied (the editor closed the parenthesis itself) and a new
  // entry typed: it computes.
  const std::string script = std::string("open\t203\ntype\tsum(1,2,3\nkey\tEXE\n") + GetParam().rows +
                             "key\tBS\nkey\tBS\nkey\tBS\nkey\tBS\nkey\tBS\nkey\tBS\nkey\tBS\nkey\tBS\n"
                             "key\tBS\nkey\tBS\nkey\tDEL\nkey\tDEL\ntype\t6*7\nkey\tEXE\nline\t-2\t42\n";
  driver.SetEndModalQuietly(true);
  ASSERT_TRUE(driver.Run("box.tsv", script, &failure)) << failure;
  EXPECT_EQ(driver.ModalsEnded(), 0) << "a modal loop still waited: " << driver.ModalFront();
  for (UiObject* top = UiGetObjectManager()->firstChild; top; top = top->next)
    EXPECT_EQ(dynamic_cast<UiMessageWindow*>(top), nullptr) << "the box is still open";
  auto* main = dynamic_cast<HistoryWindow*>(driver.Frame()->FindWindowByNumber(203));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(driver.Frame()->Active(), main);
}

INSTANTIATE_TEST_SUITE_P(Ways, ModalBoxExitTest, ::testing::ValuesIn(kWaysOut),
                         [](const ::testing::TestParamInfo<WayOut>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}}  // namespace
