// Test fixture giving each test a fresh engine with one open catch level.
#pragma once

#include <gtest/gtest.h>

#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "numtext/decimal_backend.h"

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
