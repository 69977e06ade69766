// The fixture of the graph figure tests that need the algebra engine: the
// memory screen of GeoScreenTest with the handheld software installed, the
// set-up and the engine fresh for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/startup/startup.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "cas/core/cas_globals.h"
#include "geo_test_util.h"
#include "numtext/decimal_value.h"
#include "storage/mcs_state.h"
#include "storage/setup_flags.h"

class GeoGraphEngineTest : public GeoScreenTest {
 public:
  void SetUp() override {
    GeoScreenTest::SetUp();
    StupResetFlags();
    CasResetEngineForTest();
    InstallHandheldSoftware();
  }
  void TearDown() override {
    CasResetEngineForTest();
    StupResetState();
    McsResetStore();
    GeoScreenTest::TearDown();
  }

  // The set-up's angle unit: 1 radians, 2 degrees, 3 grads.
  static void SetAngleUnit(int code) { StupSetPackedOption(2, code); }

  // The engine's result text of the command text, evaluated.
  static std::string Eval(const char* text) {
    int code = 0;
    const ExprHandle h(MbString(text), &code, 1, 0, 0);
    return h.ToText().Text();
  }

  static bool Close(const DecimalNumber& a, const DecimalNumber& b, const char* tolerance = "1e-9") {
    return DecAbs(a - b) < GeoNum(tolerance);
  }
};
