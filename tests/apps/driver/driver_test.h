// The fixture of a test that drives the handheld software through the
// applications' test driver: started before each test, stopped after it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "apps/driver/app_driver.h"

// Base is the googletest fixture to build on (a parametrised one for a table of scripts).
template <class Base>
class AppDriverTestOn : public Base {
 protected:
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
  }
  void TearDown() override { driver.Stop(); }
  // Runs a script; a failing step fails the test where it ran.
  bool Script(const std::string& text) {
    std::string failure;
    const bool ok = driver.Run("script", text, &failure);
    EXPECT_TRUE(ok) << failure;
    return ok;
  }

  AppDriver driver;
};

using AppDriverTest = AppDriverTestOn<::testing::Test>;
