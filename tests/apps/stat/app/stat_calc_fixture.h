// A formatted main memory with the handheld software installed, for the statistics
// calculations: lists from decimal texts, stored expressions, result variables and work lists.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/app_data_fixture.h"
#include "apps/stat/app/stat_app_globals.h"
#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_work.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_globals.h"
#include "cas/core/stored_expr.h"
#include "cas/core/text_out.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"

class StatCalcFixture : public AppDataTest {
 protected:
  void SetUp() override {
    AppDataTest::SetUp();
    CasResetEngineForTest();
    InstallHandheldSoftware();
    BcdResetBackend();
    StatResetAppState();
    StupSetFlag(kStupFlagAngleUnit, kAngleRadians);
  }
  // Every test deletes the driver's work lists before it ends.
  void TearDown() override {
    EXPECT_TRUE(WorkListsLeft().empty());
    SysSetInterruptSource(nullptr);
    BcdResetBackend();
    StatResetAppState();
    CasResetEngineForTest();
    AppDataTest::TearDown();
  }

  static DecimalNumber N(const std::string& text) { return StaConstant(text.c_str()); }
  static double D(const DecimalNumber& x) { return BcdToDouble(&x); }
  static bool Same(const DecimalNumber& a, const DecimalNumber& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  static uint16_t Err(const DecimalNumber& x) {
    return BcdClassify(&x) == kDecimalError ? BcdGetError(&x) : 0;
  }

  // A list of reals, replacing any variable of that name.
  static void MakeList(const char* folder, const char* name, const std::vector<std::string>& values) {
    McsDeleteVariable(folder, name);
    ASSERT_EQ(McsCreateList(folder, name, 12, static_cast<uint32_t>(values.size()), 1), kMcsOk) << name;
    for (uint32_t k = 0; k < values.size(); ++k) {
      const DecimalNumber x = N(values[k]);
      ASSERT_EQ(McsSetListElement(folder, name, 12, k, 1, &x), kMcsOk);
    }
  }

  // Element index (from 0) of a list becomes the stored expression of text.
  static void PutExpression(const char* folder, const char* list, uint32_t index, const char* text) {
    std::vector<uint8_t> image(kCasTextBufferSize);
    ASSERT_EQ(CasApiEvalTextMain(text, image.data()), 0) << text;
    image.resize(CasStoredSizeWord(image.data()));
    ASSERT_EQ(McsSetListElement(folder, list, static_cast<uint32_t>(image.size()), index, 18, image.data()), kMcsOk);
  }

  static std::vector<double> ListValues(const char* folder, const char* name) {
    std::vector<double> out;
    const int n = StaListLength(folder, name);
    for (int m = 1; m <= n; ++m) {
      DecimalNumber x;
      out.push_back(StaListReadReal(folder, name, m, &x) == 0 ? D(x) : -999999.0);
    }
    return out;
  }

  // The result variable's number; its error code when it is missing (14) or no number (32).
  static DecimalNumber Result(uint16_t code) {
    DecimalNumber x;
    StaReadResultVar(code, &x);
    return x;
  }
  static bool HasResult(uint16_t code) { return StaFindResultVar(code, nullptr); }

  // The work lists of the driver still present.
  static std::vector<std::string> WorkListsLeft() {
    std::vector<std::string> left;
    for (const char* name : {kStatWorkListX, kStatWorkListY, kStatWorkListFreq}) {
      if (Exists(kStaWorkFolder, name)) left.push_back(name);
    }
    return left;
  }
};
