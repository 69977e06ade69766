// Helpers of the numeric solver tests: functions computed natively on the
// decimal layer behind the evaluation seam, engine images of command texts,
// and a fixture over a formatted main memory with the engine reset.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "apps/main/numeric/numeric_eval.h"
#include "cas/command_text_util.h"
#include "cas/core/app_text.h"
#include "cas/core/stored_expr.h"
#include "cas/core/text_out.h"
#include "cas/engine_fixture.h"
#include "decimal_text.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

namespace numeric_test {

// A function of the seam: the value at z->re replaces *z; answers an engine code.
using NativeFn = std::function<int(ComplexDecimal*)>;

// The seam's stored expression is the address of a NativeFn.
inline int CallNative(const uint8_t* stored, const uint8_t*, ComplexDecimal* z) {
  return (*reinterpret_cast<const NativeFn*>(stored))(z);
}

inline const uint8_t* Stored(const NativeFn& f) { return reinterpret_cast<const uint8_t*>(&f); }

// Installs the native seam for a test's lifetime.
class NativeSeamScope {
 public:
  NativeSeamScope() : old_(NumSetEvalSeam({CallNative, CallNative})) {}
  ~NativeSeamScope() { NumSetEvalSeam(old_); }

 private:
  NumEvalSeam old_;
};

// A real function of one decimal as a seam function.
inline NativeFn Real(std::function<uint16_t(DecimalNumber*)> f) {
  return [f](ComplexDecimal* z) {
    BcdSetZero(&z->im);
    const uint16_t code = f(&z->re);
    return code == 15 ? 15 : 0;
  };
}

// Plain number text; "E" introduces a decimal exponent.
inline DecimalNumber D(const char* text) {
  const std::string t(text);
  const size_t e = t.find('E');
  DecimalNumber x = DecimalFromText(t.substr(0, e).c_str());
  if (e != std::string::npos) BcdScale10(&x, std::stoi(t.substr(e + 1)));
  return x;
}
inline DecimalNumber D(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", v);
  return DecimalFromText(text);
}

inline double ToDouble(const DecimalNumber& x) {
  if (BcdClassify(&x) != kDecimalFinite) return NAN;
  DecimalDigits digits;
  BcdUnpackDigits(&x, &digits);
  long double v = 0;
  for (int i = 0; i < 15; ++i) v = v * 10 + digits.digits[i];
  v *= std::pow(10.0L, digits.exponent - 14);
  return static_cast<double>(digits.negative ? -v : v);
}

inline std::string Text(const DecimalNumber& x) {
  char out[64];
  BcdToTextStandard(&x, out);
  return out;
}

// A fresh engine and main memory, set-up flags at their defaults, no break.
class NumericTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    StupResetFlags();
    SysSetInterruptSource(nullptr);
  }
  void TearDown() override {
    SysSetInterruptSource(nullptr);
    StoreEngineTest::TearDown();
  }

  // The engine's stored image of a command text's result.
  std::vector<uint8_t> Image(const std::string& text) {
    std::vector<uint8_t> image(kCasTextBufferSize);
    EXPECT_EQ(CasApiEvalTextMain(command_text::Hh(text).c_str(), image.data()), 0) << text;
    image.resize(CasStoredSizeWord(image.data()));
    return image;
  }
};

// The backends every family runs on.
inline constexpr int32_t kBackends[] = {kBcdBackendBuiltin, kBcdBackendHandheld};

}  // namespace numeric_test
