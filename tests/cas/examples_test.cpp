// Runs every engine example table, tests/cas/*_examples.tsv.
//
// Format (UTF-8, tab-separated, "#" starts a comment line, the first line
// names the columns setup, input, expected, compare, requires, entry; an
// empty cell takes its default):
// - escapes in input, expected and the texts of setup: \\ a backslash, \t a
//   tab, \n a new line as the program editor writes it, \; a semicolon inside a
//   setup item, \xHH one handheld byte; other characters are UTF-8 (the
//   product dot · is 0xEE 0x92, ⅈ the imaginary unit, π pi, ᴇ the exponent sign);
// - setup: items separated by ";" applied in order to the default set-up:
//   Real, Complex, Standard, Decimal, Radian, Degree, Grad, Alg, Assist;
//   "flag n = v"; "run text" (evaluated first, result discarded);
//   "program name(params) = source", "function name(params) = source";
// - entry: text (the default: Main's command line, then the stored result's
//   text, a code printed as its error text), handle (an expression handle
//   made from the text with evaluation, then its display text), statement,
//   compile (the graph function compiled, its image printed), undefined (the
//   values of x where the compiled function is undefined, "(null)" for none),
//   dependent (the function written for y, "(null)" when it cannot be), curve,
//   equivalent, mathnode (the line as a math tree: its linear text, " | " and
//   the root's kind, a row's children's kinds after ":"; " | code n" when
//   the line could not be converted);
// - compare: kinds separated by ",", all of which must hold: exact (the
//   default), decimal [t], set [t], setofsets [t], factors [t], value [t] [on a b],
//   value+C [t] [on a b], structure, denominators (the multiset of the
//   non-constant denominators of the terms, numeric factors dropped, compared
//   expanded up to sign), unevaluated, holds, lacks, terms n0 [t];
// - requires: Parts and entry names; a row needing a line of
//   pending_handlers.txt is skipped with its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "example_runner.h"

namespace { inline namespace TLX_UNITY_ID {

namespace fs = std::filesystem;

fs::path Folder() { return fs::path(TLX_TEST_DATA).parent_path(); }

std::vector<examples::Row> AllRows() {
  std::vector<examples::Row> rows;
  std::vector<fs::path> tables;
  for (const auto& entry : fs::directory_iterator(Folder()))
    if (entry.path().filename().string().size() > 13 &&
        entry.path().filename().string().ends_with("_examples.tsv"))
      tables.push_back(entry.path());
  std::sort(tables.begin(), tables.end());
  for (const fs::path& table : tables) {
    std::string error;
    std::vector<examples::Row> found = examples::ReadTable(table.string(), &error);
    if (!error.empty()) {
      examples::Row broken;
      broken.file = table.filename().string();
      broken.input = "\x01" + error;
      rows.push_back(broken);
      continue;
    }
    rows.insert(rows.end(), found.begin(), found.end());
  }
  return rows;
}

class ExampleTable : public ::testing::TestWithParam<examples::Row> {};

TEST_P(ExampleTable, Row) {
  const examples::Row& row = GetParam();
  ASSERT_FALSE(!row.input.empty() && row.input[0] == '\x01') << row.input.substr(1);
  const examples::Outcome outcome =
      examples::RunRow(row, examples::ReadPending((Folder() / "pending_handlers.txt").string()));
  if (outcome.skipped) GTEST_SKIP() << outcome.reason;
  EXPECT_TRUE(outcome.passed) << row.file << ":" << row.line << ": " << outcome.reason;
}

std::string RowName(const ::testing::TestParamInfo<examples::Row>& info) {
  std::string name = info.param.file.substr(0, info.param.file.find('.')) + "_line" + std::to_string(info.param.line);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Tables, ExampleTable, ::testing::ValuesIn(AllRows()), RowName);

// --- The runner on a small table of its own ---

struct KindCase {
  const char* kinds;
  const char* result;
  const char* expected;
  bool match;
};

TEST(ExampleRunner, EveryComparisonTakesAMatchAndRefusesANearMiss) {
  const KindCase cases[] = {
      {"exact", "x+1", "x+1", true},
      {"exact", "x+1", "x+2", false},
      {"decimal", "0.333333333333", "0.333333333333001", true},
      {"decimal", "0.3334", "0.3333", false},
      {"decimal 0.01", "x+0.3334", "x+0.3333", true},
      {"set", "{1,2,3}", "{3,1,2}", true},
      {"set", "{1,2,3,4}", "{3,1,2}", false},
      {"set 1e-6", "{0.5000001,2}", "{2,0.5}", true},
      {"setofsets", "{{1,2},{3,4}}", "{{4,3},{2,1}}", true},
      {"setofsets", "{{1,2},{3,4}}", "{{4,3},{2,2}}", false},
      {"factors", "2\xEE\x92x\xEE\x92y", "y\xEE\x92x\xEE\x92" "2", true},
      {"factors", "2\xEE\x92x", "y\xEE\x92x\xEE\x92" "2", false},
      {"holds", "x+sin(x)", "sin", true},
      {"lacks", "x+sin(x)", "sin", false},
      {"unevaluated", "diff(f(x),x)", "", true},
      {"exact,holds", "x+1", "x+1", true},
  };
  for (const KindCase& c : cases) {
    std::string why;
    EXPECT_EQ(examples::Compare(c.kinds, c.result, c.expected, "diff(f(x),x)", &why), c.match)
        << c.kinds << " " << c.result << " / " << c.expected << ": " << why;
  }
}

TEST(ExampleRunner, GeneralTermsAreCheckedAtTheirFirstValues) {
  examples::Row row;
  row.file = "runner";
  row.input = "{a=n^2,b=2*n+1}";
  row.expected = "{{1,4,9},{3,5,7}}";
  row.compare = "terms 1";
  row.entry = "text";
  examples::Outcome ok = examples::RunRow(row, {});
  EXPECT_TRUE(ok.passed) << ok.reason;
  row.expected = "{{1,4,9},{3,5,8}}";
  EXPECT_FALSE(examples::RunRow(row, {}).passed);
}

TEST(ExampleRunner, ValuesAreComparedAtPoints) {
  std::string why;
  EXPECT_TRUE(examples::Compare("value", "2\xEE\x92x+2", "2*(x+1)", "", &why)) << why;
  EXPECT_FALSE(examples::Compare("value", "2\xEE\x92x+3", "2*(x+1)", "", &why));
  EXPECT_TRUE(examples::Compare("value+C", "x+5", "x", "", &why)) << why;
  EXPECT_TRUE(examples::Compare("structure", "x+1", "1+x", "", &why)) << why;
}

TEST(ExampleRunner, DenominatorsAreComparedAsAMultiset) {
  std::string why;
  EXPECT_TRUE(examples::Compare("denominators", "1/(2*(x-1))-1/(2*(x+1))", "1/(1-x)+3/(x+1)+x", "", &why)) << why;
  EXPECT_FALSE(examples::Compare("denominators", "1/(x-1)+1/(x-1)^2", "1/(x-1)+1/(x+1)", "", &why));
  EXPECT_FALSE(examples::Compare("denominators", "1/(x^2-1)", "1/(x-1)+1/(x+1)", "", &why));
}

TEST(ExampleRunner, EscapesBecomeHandheldBytes) {
  EXPECT_EQ(examples::Unescape("a\\tb"), "a\tb");
  EXPECT_EQ(examples::Unescape("\\xE4\\x36"), "\xE4\x36");
  EXPECT_EQ(examples::Unescape("a\\;b"), "a;b");
  EXPECT_EQ(examples::Unescape("3\xC2\xB7x"), "3\xEE\x92x");
  EXPECT_EQ(examples::Unescape("\xCF\x80"), "\xEE\x04");
  EXPECT_EQ(examples::Unescape("\\\\"), "\\");
}

TEST(ExampleRunner, RowsRunWithTheirSetUpOrWaitForWhatTheyNeed) {
  examples::Row row;
  row.file = "runner";
  row.input = "approx(1/4)";
  row.expected = "0.25";
  row.compare = "exact";
  row.entry = "text";
  row.needs = "6.143";
  examples::Outcome waiting = examples::RunRow(row, {"6.143"});
  EXPECT_TRUE(waiting.skipped);
  EXPECT_NE(waiting.reason.find("6.143"), std::string::npos);
  examples::Outcome ran = examples::RunRow(row, {});
  EXPECT_FALSE(ran.skipped);
  EXPECT_TRUE(ran.passed) << ran.reason;
  struct SetupCase {
    const char* setup;
    const char* input;
    const char* expected;
  };
  const SetupCase setups[] = {
      {"run 5\xE0\x09y", "y+1", "6"},
      {"run 2\xE0\x09" "p; run p+1\xE0\x09" "q", "q+p", "5"},
      {"Decimal", "1/4", "1/4"},
      {"flag 3 = 2", "(-1)^(1/2)", "\xEE\x01"},
  };
  for (const SetupCase& c : setups) {
    row.setup = c.setup;
    row.input = c.input;
    row.expected = c.expected;
    row.needs = "";
    const examples::Outcome outcome = examples::RunRow(row, {});
    EXPECT_TRUE(outcome.passed) << c.setup << ": " << outcome.reason;
  }
  row.setup = "Complex";
  row.input = "(-1)^(1/2)";
  row.expected = "\xEE\x01";
  const examples::Outcome complex = examples::RunRow(row, {});
  EXPECT_TRUE(complex.passed) << complex.reason;
  row.setup = "Real";
  row.expected = "ERROR:Non-Real in Calc";
  const examples::Outcome real = examples::RunRow(row, {});
  EXPECT_TRUE(real.passed) << real.reason;
  row.setup = "nonsense";
  EXPECT_FALSE(examples::RunRow(row, {}).passed);
}

}}  // namespace
