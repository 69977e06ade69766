// Tests of the angle conversions between radians and the set-up's angle units.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_angle.h"
#include "geo_cases.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

const char kHalfPi[] = "1.570796326794895";  // half of the 15-digit pi the conversions use

// The conversions run on both backends: within 1e-12 on the handheld's own
// 15-digit routines, within 1e-10 on the built-in backend, which keeps 13.
class GeoAngles : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    StupResetState();
    if (GetParam()) scope_ = std::make_unique<BcdBackendScope>();
    tolerance_ = N(GetParam() ? "1e-12" : "1e-10");
  }
  void TearDown() override {
    scope_.reset();
    StupResetState();
  }
  // Flag 2 and the overrides in flags 38 (bits 5-6) and 39 (bits 0-1).
  static void SetUnits(int flag2, int overrideA, int overrideB) {
    StupPokeFlag(kStupFlagAngleUnit, static_cast<uint8_t>(flag2));
    StupPokeFlag(kStupFlagPacked38, static_cast<uint8_t>(overrideA << 5));
    StupPokeFlag(kStupFlagPacked39, static_cast<uint8_t>(overrideB));
  }
  void ExpectNear(const DecimalNumber& got, const char* want) const {
    EXPECT_TRUE(DecAbs(got - N(want)) <= tolerance_) << Show(got) << ", expected " << want;
  }

 private:
  std::unique_ptr<BcdBackendScope> scope_;
  DecimalNumber tolerance_;
};

TEST_P(GeoAngles, DisplayUnitFollowsFlag2WithoutOverride) {
  SetUnits(0, 0, 0);  // degrees
  ExpectNear(GeoAngleToDisplayUnit(N(kHalfPi)), "90");
  ExpectNear(GeoAngleFromDisplayUnit(N("90")), kHalfPi);
  SetUnits(2, 0, 0);  // grads
  ExpectNear(GeoAngleToDisplayUnit(N(kHalfPi)), "100");
  ExpectNear(GeoAngleFromDisplayUnit(N("100")), kHalfPi);
  SetUnits(1, 0, 0);  // radians
  EXPECT_TRUE(Same(GeoAngleToDisplayUnit(N("0.7")), N("0.7")));
  EXPECT_TRUE(Same(GeoAngleFromDisplayUnit(N("0.7")), N("0.7")));
}

TEST_P(GeoAngles, OverridesDecideBothUnits) {
  // Flag 2 says degrees; the display override says grads, the evaluation override radians.
  SetUnits(0, 3, 1);
  ExpectNear(GeoAngleToDisplayUnit(N(kHalfPi)), "100");
  EXPECT_TRUE(Same(GeoRadiansToAngleUnit(N("0.7")), N("0.7")));
  // The other way round: display in radians, evaluation in degrees.
  SetUnits(2, 1, 2);
  EXPECT_TRUE(Same(GeoAngleToDisplayUnit(N("0.7")), N("0.7")));
  ExpectNear(GeoRadiansToAngleUnit(N(kHalfPi)), "90");
  ExpectNear(GeoAngleUnitToRadians(N("90")), kHalfPi);
  // No evaluation override: flag 2's grads.
  SetUnits(2, 2, 0);
  ExpectNear(GeoRadiansToAngleUnit(N(kHalfPi)), "100");
  ExpectNear(GeoAngleUnitToRadians(N("100")), kHalfPi);
  ExpectNear(GeoAngleToDisplayUnit(N(kHalfPi)), "90");
}

TEST_P(GeoAngles, RoundTripsComeBack) {
  for (int unit : {0, 1, 2}) {
    SetUnits(unit, 0, 0);
    for (const char* radians : {"0", "1", "-2.5", "6.28318530717958", "0.000123"}) {
      ExpectNear(GeoAngleFromDisplayUnit(GeoAngleToDisplayUnit(N(radians))), radians);
      ExpectNear(GeoAngleUnitToRadians(GeoRadiansToAngleUnit(N(radians))), radians);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, GeoAngles, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Handheld" : "BuiltIn"; });

}}  // namespace
