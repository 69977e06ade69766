// The statistics kernels run on each arithmetic backend in turn: the test's parameter selects
// it, and the system state is fresh on both sides of the test.
#pragma once

#include <gtest/gtest.h>

#include "numtext/decimal_backend.h"
#include "storage/sys_services.h"

class StatBackendTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    BcdResetBackend();
    BcdSelectBackend(GetParam());
    SysResetState();
  }
  void TearDown() override {
    SysResetState();
    BcdResetBackend();
  }
};
