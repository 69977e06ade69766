// Test fixture giving each test a fresh engine with one open catch level.
#pragma once

#include <gtest/gtest.h>

#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "numtext/decimal_backend.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CasResetEngineForTest();
    BcdResetBackend();
  }
  void TearDown() override {
    CasResetEngineForTest();
    BcdResetBackend();
  }

  // Runs body in a guarded entry and returns the raised code (0 when none).
  template <class Body>
  int Run(Body&& body) {
    return CasGuarded(body);
  }
};

// An engine test over a freshly formatted main memory with the default set-up,
// for code that reads or writes set-up items.
class StoreEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
    StupResetState();
  }
  void TearDown() override {
    StupResetState();
    McsResetStore();
    EngineTest::TearDown();
  }
};
