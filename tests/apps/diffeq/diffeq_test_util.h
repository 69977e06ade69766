// Helpers of the differential-equation tests: a memory screen with a drawing
// target of 155 x 177 pixels, the default view (x -7.7 .. 7.7, y -3.8 .. 3.8)
// stretched over it, the handheld software installed for the engine, and
// solvers filled from command texts (numbers from text are the geometry tests' GeoNum).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/geometry/geo_test_util.h"
#include "apps/diffeq/diffeq_solver.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "cas/core/cas_globals.h"
#include "cas/core/expr_handle.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"
#include "numtext/number_text.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/screen_test_util.h"

inline double DeDouble(const DecimalNumber& d) { return BcdToDouble(&d); }

class DiffEqScreenTest : public ScreenTest {
 public:
  static constexpr int kWidth = 155;
  static constexpr int kHeight = 177;

  DiffEqScreenTest() : ScreenTest(UiRect::Of(0, 0, kWidth, kHeight)) {}

  void SetUp() override {
    ScreenTest::SetUp();
    StupResetFlags();
    CasResetEngineForTest();
    BcdResetBackend();
    InstallHandheldSoftware();
    SysSetInterruptSource(nullptr);
  }

  void TearDown() override {
    SysSetInterruptSource(nullptr);
    CasResetEngineForTest();
    BcdResetBackend();
    ScreenTest::TearDown();
  }

  std::unique_ptr<GeoViewTransform> View() {
    GeoRect r;
    r.Set(GeoNum("-7.7"), GeoNum("-3.8"), GeoNum("7.7"), GeoNum("3.8"));
    return std::make_unique<GeoViewTransform>(&root, r, false);
  }

  // The solver's variables by name (index 0 the independent one) and its
  // right-hand sides as command texts, over the default view and solve range.
  static void Fill(DiffEqSolver& s, const std::vector<std::string>& names, const std::vector<std::string>& rhs) {
    for (const auto& name : names) s.variables.AppendExpression(ExprHandle(name.c_str(), 0));
    for (const auto& text : rhs) s.equations.AppendExpression(ExprHandle(text.c_str(), 0));
    s.viewX.Set(GeoNum("-7.7"), GeoNum("7.7"));
    s.viewY.Set(GeoNum("-3.8"), GeoNum("3.8"));
    s.solveStart = GeoNum("-7.7");
    s.solveEnd = GeoNum("7.7");
  }

  static GeoNumberArray Values(const std::vector<std::string>& texts) {
    GeoNumberArray a;
    a.SetCapacity(static_cast<int32_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) a.Set(static_cast<int32_t>(i), GeoNum(texts[i]));
    return a;
  }

  // SolveCurve inside a drawing bracket.
  int32_t Solve(DiffEqSolver& s, GeoViewTransform& view, const GeoNumberArray& values, DiffEqCurve* curve) {
    int32_t code = -100;
    Draw([&] { code = s.SolveCurve(&view, values, curve); });
    return code;
  }
};
