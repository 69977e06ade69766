// The store's services that numtext reaches through its hooks: number text by
// the set-up flags written through the store.
#include "storage/numtext_services.h"

#include <gtest/gtest.h>

#include "numtext/number_text.h"
#include "numtext/store_services.h"
#include "store_fixture.h"

namespace {

class NumtextServicesTest : public StoreServicesTest {
 protected:
  void SetUp() override {
    StoreServicesTest::SetUp();
    McsInstallNumtextServices();
    CreateFlagVariables();
  }
  void TearDown() override {
    NumSetStoreServices(nullptr);
    StoreServicesTest::TearDown();
  }
};

TEST_F(NumtextServicesTest, NumberTextFollowsTheSetupFlags) {
  DecimalNumber x;
  BcdFromText("0.00125", &x);
  char out[kNumTextBySetupSize];
  const struct {
    uint8_t format, setting;
    const char* text;
  } cases[] = {
      {0, 0, "1.25\xEE\x03\xEC\xEB" "3"},  // Normal 1
      {0, 2, "0.00125"},                   // Normal 2
      {1, 4, "0.0013"},                    // Fix 4
      {2, 2, "1.3\xEE\x03\xEC\xEB" "3"},   // Sci 2
  };
  for (const auto& c : cases) {
    StupSetFlag(0, c.format);
    StupSetFlag(1, c.setting);
    BcdToTextBySetup(&x, out);
    EXPECT_STREQ(out, c.text) << int(c.format) << " " << int(c.setting);
  }
  // Without the store the flags read 0: Normal 1.
  NumSetStoreServices(nullptr);
  BcdToTextBySetup(&x, out);
  EXPECT_STREQ(out, cases[0].text);
}

}  // namespace
