// The function table against the committed values of tools/graph_reference.py (NumPy, fixed
// seed): random y=, x=, parametric and polar functions over random ranges, every cell of
// "FResult" with and without derivatives. Values agree within 1E-10 relative, derivatives
// (central differences on both sides) within 1E-6, and every row's variable is exactly the
// decimal start + i * step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/app_data_fixture.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/table_compute.h"
#include "graph_window_fixture.h"
#include "storage/mcs_element.h"
#include "test_data.h"
#include "ui/mb_string.h"

namespace { inline namespace TLX_UNITY_ID {

struct Records : AppDataTest {
  using AppDataTest::FunctionRecord;
};

struct ReferenceTable {
  std::string kind, text, text2, start, end, step;
  std::vector<std::vector<double>> rows;
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) out.push_back(field);
  return out;
}

std::vector<ReferenceTable> ReadTables() {
  std::vector<ReferenceTable> out;
  std::ifstream in(std::string(TLX_TEST_DATA) + "/table_values.tsv");
  EXPECT_TRUE(in.good()) << "table_values.tsv missing";
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = SplitTabs(line);
    if (f[0] == "table" && f.size() == 7) {
      out.push_back({f[1], f[2], f[3], f[4], f[5], f[6], {}});
    } else if (!out.empty()) {
      std::vector<double> cells;
      for (size_t k = 1; k < f.size(); ++k) cells.push_back(std::stod(f[k]));
      out.back().rows.push_back(cells);
    }
  }
  return out;
}

std::string Replace(std::string text, const std::string& variable) {
  for (size_t at; (at = text.find('T')) != std::string::npos;) text.replace(at, 1, variable);
  return text;
}

// The hundredths of a text of at most two decimals.
long Hundredths(const std::string& text) { return std::lround(std::stod(text) * 100); }

class TableReferenceTest : public GraphWindowTest {
 protected:
  // A cell as a double: the standard text's exponent sign (a two-byte character) read as "e"
  // and the two-byte minus sign after it as "-".
  static double Value(const DecimalNumber& d) {
    std::string text = Text(d), plain;
    for (size_t k = 0; k < text.size(); ++k) {
      if (static_cast<unsigned char>(text[k]) >= 0x80 && k + 1 < text.size()) {
        plain += !plain.empty() && plain.back() == 'e' ? '-' : 'e';
        ++k;
      } else {
        plain += text[k];
      }
    }
    return std::stod(plain);
  }
  static void Function(const std::string& name, const std::string& parameter, const std::string& readable,
                       uint16_t type) {
    MbString tokens;
    int error = 0;
    TokenTextString(&tokens, MbString(readable.c_str()), &error);
    ASSERT_EQ(error, 0) << readable;
    std::vector<uint8_t> record = Records::FunctionRecord(parameter, tokens.Text(), type, 0, 1);
    McsDeleteVariable("system", name.c_str());
    ASSERT_EQ(McsWriteVariable("system", name.c_str(), 72, static_cast<uint32_t>(record.size()), record.data()),
              kMcsOk);
  }
};

TEST_F(TableReferenceTest, EveryCellAgreesWithNumPy) {
  const std::vector<ReferenceTable> tables = ReadTables();
  ASSERT_EQ(tables.size(), 12u);
  StupSetFlag(2, 1);  // radians for the polar functions
  StupSetFlag(8, 0);
  for (const ReferenceTable& t : tables) {
    for (const char* n : {"y1", "x1", "xt1", "yt1", "r1"}) McsDeleteVariable("system", n);
    int flag31 = 0, w = 2;
    if (t.kind == "y") {
      Function("y1", "x", Replace(t.text, "x"), 3123);
    } else if (t.kind == "x") {
      flag31 = 3;
      Function("x1", "y", Replace(t.text, "y"), 3126);
    } else if (t.kind == "p") {
      flag31 = 1;
      w = 5;
      Function("xt1", "t", Replace(t.text, "t"), 3124);
      Function("yt1", "t", Replace(t.text2, "t"), 3124);
    } else {
      flag31 = 2;
      w = 3;
      Function("r1", "\xED\x6E", Replace(t.text, "\xED\x6E"), 3125);
    }
    StupSetFlag(31, static_cast<uint8_t>(flag31));
    const DecimalNumber s = Num(t.start.c_str()), e = Num(t.end.c_str()), d = Num(t.step.c_str());
    McsStoreSystemNumber("\xE4\x2C", &s);
    McsStoreSystemNumber("\xE4\x2D", &e);
    McsStoreSystemNumber("\xE4\x2E", &d);
    for (int derivatives = 0; derivatives <= 1; ++derivatives) {
      StupSetFlag(22, static_cast<uint8_t>(derivatives));
      TableItems items;
      ASSERT_EQ(TableLoadItems(&items), 0) << t.text;
      ASSERT_EQ(TableBuild(&items), 0) << t.text;
      int rows = 0, columns = 0;
      ASSERT_EQ(TableGetSize(kFunctionTable, &rows, &columns), 0);
      ASSERT_EQ(rows, static_cast<int>(t.rows.size())) << t.text;
      const int values = t.kind == "p" ? 2 : 1;
      ASSERT_EQ(columns, 1 + (derivatives ? w : values)) << t.kind;
      for (int i = 0; i < rows; ++i) {
        const std::vector<double>& want = t.rows[i];
        // The variable: exactly the decimal start + i * step.
        const long h = Hundredths(t.start) + i * Hundredths(t.step);
        char exact[32];
        std::snprintf(exact, sizeof exact, "%s%ld.%02ld", h < 0 ? "-" : "", std::labs(h) / 100, std::labs(h) % 100);
        EXPECT_TRUE(Same(TableGetCell(kFunctionTable, i + 1, 1), Num(exact))) << t.text << " row " << i;
        for (int c = 1; c < columns; ++c) {
          const double have = Value(TableGetCell(kFunctionTable, i + 1, c + 1));
          const double expected = want[c];
          const bool derivative = c > values;
          // The table's step is 10^(e - 8) for the variable's exponent e: the difference of two
          // values rounded to the engine's digits (its sine and cosine hold about 12) carries
          // their rounding, about |f| 1E-12 / h (times (1 + |dy/dx|)^2 for the quotients of
          // differences), on top of the 1E-6.
          const double v = want[0];
          const double h = v == 0 ? 1e-8 : std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 8);
          double magnitude = 0;
          for (int k = 1; k <= values; ++k) magnitude = std::max(magnitude, std::fabs(want[k]));
          const double quotient = t.kind == "r" || t.kind == "p" ? std::pow(1 + std::fabs(expected), 2) : 1.0;
          const double rounding = 1e-12 * (magnitude + 1) / h * quotient;
          const double tolerance = derivative ? 1e-6 * (std::fabs(expected) + 1) + rounding
                                              : 1e-10 * std::fabs(expected) + 1e-12;
          EXPECT_NEAR(have, expected, tolerance) << t.kind << " " << t.text << " row " << i << " column " << c;
        }
      }
    }
  }
}

} }  // namespace
