// Tests of BreakRequestScope: set, saved value, explicit restore, restore on unwinding, nesting.
#include "apps/main/break_request_scope.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "storage/sys_services.h"

namespace { inline namespace TLX_UNITY_ID {

// The break request is state shared by the whole process, so it is reset on both sides of each
// test.
class BreakRequestScopeTest : public ::testing::Test {
 protected:
  void SetUp() override { SysResetState(); }
  void TearDown() override { SysResetState(); }
};

TEST_F(BreakRequestScopeTest, SetsTheFlagAndRestoresWhatItFound) {
  // 7 differs from the 1 that a scope sets by default, so the saved value and the set value cannot
  // be confused.
  SysSetBreakRequest(7);
  BreakRequestScope scope;
  EXPECT_EQ(SysGetBreakRequest(), 1);
  EXPECT_EQ(scope.Saved(), 7);
  scope.Restore();
  EXPECT_EQ(SysGetBreakRequest(), 7);
}

TEST_F(BreakRequestScopeTest, TheEndOfAScopeAfterRestoreChangesNothing) {
  {
    BreakRequestScope scope(3);
    EXPECT_EQ(SysGetBreakRequest(), 3);
    scope.Restore();
    SysSetBreakRequest(5);  // a later change within the same block stays
  }
  // A destructor that restored again would bring back the value from before the scope and lose the
  // 5.
  EXPECT_EQ(SysGetBreakRequest(), 5);
}

TEST_F(BreakRequestScopeTest, AScopeLeftByAnExceptionRestoresTheFlag) {
  SysSetBreakRequest(2);
  // Nothing calls Restore here; only the destructor run by unwinding can bring back the 2.
  try {
    BreakRequestScope scope;
    throw std::runtime_error("calculation failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(SysGetBreakRequest(), 2);
}

TEST_F(BreakRequestScopeTest, NestedScopesEachRestoreTheirOwnValue) {
  SysSetBreakRequest(9);
  BreakRequestScope outer;
  {
    BreakRequestScope inner(0);
    EXPECT_EQ(SysGetBreakRequest(), 0);
    inner.Restore();
    // The inner scope found the outer scope's 1, so it returns to 1 and not to 9.
    EXPECT_EQ(SysGetBreakRequest(), 1);
  }
  outer.Restore();
  EXPECT_EQ(SysGetBreakRequest(), 9);
}

}}  // namespace
