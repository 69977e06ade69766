// A formatted main memory for the kernels that keep work variables: lists and matrices made
// from decimal texts, a look into "@APLWORK", and numbers as doubles.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/app_data_fixture.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_builtin.h"

// Moves numbers between decimal texts, the stored lists and matrices, and doubles, so that a
// derived test can write its data as text and compare results in binary. SetUp and TearDown both
// reset the decimal backend, which lets a test select another one without changing the next test.
// The helpers are static and keep no state of their own: what they make lives in the memory that
// the base fixture manages.
class StatWorkTest : public AppDataTest {
 protected:
  void SetUp() override {
    AppDataTest::SetUp();
    BcdResetBackend();
  }
  void TearDown() override {
    // An interrupt source that a test installed would otherwise stay set for the tests after it.
    SysSetInterruptSource(nullptr);
    BcdResetBackend();
    AppDataTest::TearDown();
  }

  static DecimalNumber N(const std::string& text) { return StaConstant(text.c_str()); }
  static double D(const DecimalNumber& x) { return BcdToDouble(&x); }

  // A list of reals in "main".
  static void MakeList(const char* name, const std::vector<std::string>& values) {
    // A fatal assertion returns from this helper alone, so the calling test goes on with the
    // failure recorded.
    ASSERT_EQ(McsCreateList("main", name, 12, static_cast<uint32_t>(values.size()), 1), kMcsOk) << name;
    for (uint32_t k = 0; k < values.size(); ++k) {
      const DecimalNumber x = N(values[k]);
      ASSERT_EQ(McsSetListElement("main", name, 12, k, 1, &x), kMcsOk);
    }
  }

  // A matrix of reals in "main", row by row.
  static void MakeMatrix(const char* name, uint32_t rows, uint32_t columns, const std::vector<std::string>& values) {
    ASSERT_EQ(values.size(), rows * columns);
    ASSERT_EQ(McsCreateMatrix("main", name, 12, rows, columns, 1), kMcsOk) << name;
    for (uint32_t k = 0; k < values.size(); ++k) {
      const DecimalNumber x = N(values[k]);
      // With 3 columns, k = 4 is row 1, column 1.
      ASSERT_EQ(McsSetMatrixElement("main", name, 12, k / columns, k % columns, 1, &x), kMcsOk);
    }
  }

  static std::vector<double> ListValues(const char* folder, const char* name) {
    std::vector<double> out;
    uint32_t count = 0;
    // A missing list gives an empty vector and no failure, so callers should check the size.
    if (McsGetListLength(folder, name, &count) != kMcsOk) return out;
    for (uint32_t k = 0; k < count; ++k) {
      DecimalNumber x;
      uint8_t type = 0;
      EXPECT_EQ(McsReadListElement(folder, name, 12, k, &type, &x), kMcsOk);
      out.push_back(D(x));
    }
    return out;
  }

  static std::vector<double> MatrixValues(const char* folder, const char* name) {
    std::vector<double> out;
    uint32_t rows = 0, columns = 0;
    if (McsGetMatrixDims(folder, name, &rows, &columns) != kMcsOk) return out;
    for (uint32_t i = 0; i < rows; ++i) {
      for (uint32_t j = 0; j < columns; ++j) {
        uint32_t size = 0;
        uint8_t* address = nullptr;
        uint8_t type = 0;
        EXPECT_EQ(McsGetMatrixElement(folder, name, i, j, &size, &address, &type), kMcsOk);
        // -999999 marks an element whose type is not 1, the type MakeMatrix stores.
        out.push_back(type == 1 ? BcdToDouble(reinterpret_cast<const DecimalNumber*>(address)) : -999999);
      }
    }
    return out;
  }

  // Names of the variables left in "@APLWORK" whose names begin with "sta_".
  static std::vector<std::string> WorkLeft() {
    std::vector<std::string> left;
    // A work variable is noticed only if its name is listed here.
    for (const char* name : {"sta_camt", "sta_cam1", "sta_cam2", "sta_cam3", "sta_cal1", "sta_cal2", "sta_cal3",
                             "sta_cal4", "sta_cal5", "sta_clap", "sta_cmmt"}) {
      if (Exists(kStaWorkFolder, name)) left.push_back(name);
    }
    return left;
  }
};
