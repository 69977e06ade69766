// The wizard through the driver: scripts of taps and keys, then the pages and variables read.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "apps/driver/driver_test.h"
#include "apps/stat/app/wizard/stat_wizard_pages.h"
#include "apps/stat/app/wizard/stat_wizard_result.h"
#include "apps/stat/app/wizard/stat_wizard_rows.h"
#include "apps/stat/app/wizard/stat_wizard_window.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"

namespace { inline namespace TLX_UNITY_ID {

// Drives the wizard window through the application driver and then reads back what it shows. One
// test hands a whole script file to the driver; the other plays a short inline script and inspects
// the window's state and pages.
class StatWizardTest : public AppDriverTest {
 protected:
  // Null without a frame, without window 242, or when that window is of another class.
  StatWizardWindow* Wizard() const {
    return driver.Frame() ? dynamic_cast<StatWizardWindow*>(driver.Frame()->FindWindowByNumber(242)) : nullptr;
  }
};

TEST_F(StatWizardTest, EveryKindOfCommandEndToEnd) {
  std::string failure;
  EXPECT_TRUE(driver.RunFile(std::string(TLX_APP_SCRIPTS) + "/stat/wizard.tsv", &failure)) << failure;
}

TEST_F(StatWizardTest, NormCDSmoke) {
  Script("open\t3202\ntap\t242\t542\t522\npress\t242\t502\npress\t242\t1\ntype\t-1\npress\t242\t2\ntype\t1\n"
         "press\t242\t502\n");
  // Stops the test here, since the lines below dereference the window.
  ASSERT_NE(Wizard(), nullptr);
  EXPECT_EQ(Wizard()->State(), 4);
  ASSERT_NE(Wizard()->ResultPage(), nullptr);
  EXPECT_EQ(Wizard()->ResultPage()->ValueText(0, 0), "0.682689492");
  // The input page may be absent; its command text is compared just when there is one.
  if (Wizard()->InputPage()) { EXPECT_EQ(Wizard()->InputPage()->CommandText(0), "NormCD -1,1,1,0"); }
}

}  // namespace
}  // namespace
