// The result pages read through their two columns: the lines of each kind in their order, the
// mode lines, the stored coefficients and the form choice of the linear regression, the pages
// of the tests, intervals and distributions, and the number format of the set-up flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "apps/stat/app/stat_calc_params.h"
#include "apps/stat/app/stat_result_codes.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/ui_text_view.h"
#include "stat_window_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using Strings = std::vector<std::string>;

// Macros rather than constants, so that the compiler joins them with the literals beside them, as
// in XB "\xEC\xF1". A hex escape takes in the hex digits that follow it, so text that begins with
// such a digit needs a literal of its own.
#define XB "\xEE\x0C"
#define SG "\xEC\x78"

class ResultPageTest : public StatWindowTest {
 protected:
  // Values 0, 1, 2 ... as the positions of a calculation.
  static std::vector<DecimalNumber> Counting(int count) {
    // Position k holds k + 1.5, so a value shown on a page tells which position it was read from:
    // 2.5 is position 1 and 13.5 is position 12.
    std::vector<DecimalNumber> v;
    for (int k = 0; k < count; ++k) v.push_back(N(std::to_string(k + 1) + ".5"));
    return v;
  }
  // A loaded calculation of kind with flag bytes, an alternative and values from position 0.
  static StatCalcParams Params(int kind, uint8_t byVariables, uint8_t pooled, int32_t alternative,
                               const std::vector<DecimalNumber>& values) {
    StatCalcParams p;
    p.kind = static_cast<int16_t>(kind);
    // Only kinds with four flag bytes take the two flags; for the others byVariables and pooled
    // have no effect.
    if (StatCalcParams::FlagBytes(kind) == 4) {
      p.block[0] = byVariables;
      p.block[1] = pooled;
    }
    const int offset = StatCalcParams::ValueOffset(kind);
    // A gap between the flag bytes and the first value is where the alternative goes. Where the
    // first value follows the flags directly, the argument is dropped.
    if (offset > StatCalcParams::FlagBytes(kind))
      std::memcpy(p.block + StatCalcParams::FlagBytes(kind), &alternative, sizeof alternative);
    // The block is raw bytes, hence memcpy; each value takes 12 of them, so the third one starts
    // at offset + 24.
    for (size_t k = 0; k < values.size(); ++k)
      std::memcpy(p.block + offset + 12 * k, &values[k], sizeof(DecimalNumber));
    return p;
  }
  static void WriteModeList(int count) {
    char name[4] = {};
    StaResultVarName(stat_result::kModes, name);
    std::vector<std::string> values;
    // Long numbers, so that 79 of them need more than a short page's 1000 bytes.
    for (int k = 0; k < count; ++k) values.push_back("-0.0000" + std::to_string(1234567 + k));
    // MakeList deletes the variable first, so a test can call this again with another count and
    // get a fresh list.
    MakeList("system", name, values);
  }
};

// The page's order is not the storage order: the first line shows position 1 and the sixth
// position 0. The mode is not among the passed values; it comes from the stored result variable,
// here a single number, and makes one line at index 11, after the eleven fixed ones.
TEST_F(ResultPageTest, OneVariablePageListsItsLinesThenOneModeLineForANumber) {
  const auto v = Counting(14);
  ASSERT_TRUE(StaWriteResultVar(stat_result::kModes, N("7")));
  auto* page = new StatResultPage(5, 0, StatResultForm::kOneVariable, v.data(), 0);
  EXPECT_EQ(page->BuildError(), 0);
  EXPECT_EQ(Labels(*page), (Strings{XB, SG "x", SG "x\xED\xF2", "\xED\x78\xED\xE6", "s\xED\xE6", "n", "minX",
                                    "Q\xEC\xF1", "Med", "Q\xEC\xF3", "maxX", "Mode", "ModeN", "ModeF"}));
  const auto values = Values(*page);
  ASSERT_EQ(values.size(), 14u);
  EXPECT_EQ(Number(values[0]), 2.5) << "x-bar is position 1 " << values[0];
  EXPECT_EQ(Number(values[5]), 1.5) << "n is position 0";
  EXPECT_EQ(Number(values[11]), 7.0);
  EXPECT_EQ(Number(values[13]), 13.5) << "ModeF is position 12";
  EXPECT_EQ(page->TitleText()->Text(), std::string(MsgGetText(543)));
  delete page;
}

// Checks both sides of the limit: 79 elements still get a line each, 80 collapse into one. ModeF
// has to stay the last label in both cases, which shows that the lines after the modes are not
// lost.
TEST_F(ResultPageTest, ModeListsGiveALineEachUpTo79AndOneReferenceLineBeyond) {
  const auto v = Counting(14);
  WriteModeList(3);
  auto* page = new StatResultPage(0, 0, StatResultForm::kOneVariable, v.data(), 0);
  Strings labels = Labels(*page);
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "Mode"), 3);
  delete page;

  WriteModeList(79);
  page = new StatResultPage(0, 0, StatResultForm::kOneVariable, v.data(), 0);
  labels = Labels(*page);
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "Mode"), 79);
  // Every line reaches the columns: the long page is not cut.
  EXPECT_GT(page->ValueText().size(), 1000u);
  // The text the page gathers and the text its controls hold are compared separately, since a
  // column could be cut while the gathered text is whole.
  EXPECT_EQ(page->LabelColumn()->Text(), page->LabelText());
  EXPECT_EQ(page->ValueColumn()->Text(), page->ValueText());
  EXPECT_EQ(Labels(*page).back(), "ModeF");
  delete page;

  WriteModeList(80);
  page = new StatResultPage(0, 0, StatResultForm::kOneVariable, v.data(), 0);
  labels = Labels(*page);
  // Asserted, because with another number of mode lines index 11 below would not be the line
  // meant.
  ASSERT_EQ(std::count(labels.begin(), labels.end(), "Mode"), 1);
  EXPECT_EQ(Values(*page)[11], " \xEE\x86 ModeStat");
  EXPECT_EQ(labels.back(), "ModeF");
  delete page;
}

TEST_F(ResultPageTest, ModeStatOfAnotherTypeKeepsThePageFromShowing) {
  char name[4] = {};
  StaResultVarName(stat_result::kModes, name);
  // A string is neither a number nor a list, so building the page stops with 32 and a message box.
  // The page is not deleted in this test: RunModal answers 1167 and destroys it, and a delete
  // after that would free it twice.
  const char text[4] = {'a', 'b', 0, 0};
  ASSERT_EQ(McsWriteVariable("system", name, 4, 4, text), kMcsOk);
  const auto v = Counting(14);
  auto* page = new StatResultPage(0, 0, StatResultForm::kOneVariable, v.data(), 0);
  EXPECT_EQ(page->BuildError(), 32);
  ASSERT_FALSE(BoxRecorder::shown.empty());
  EXPECT_NE(BoxRecorder::shown.back().text.find("Invalid Data Type"), std::string::npos);
  EXPECT_EQ(page->RunModal(), 1167) << "destroyed unseen";
}

TEST_F(ResultPageTest, AnErrorValueShowsItsLabelAndTheSignAlone) {
  // Sixteen values, because the last line reads position 15. The error goes to position 1, which
  // feeds the first line; that line stays, with its sign and no number, so the lines after it keep
  // their places.
  auto v = Counting(16);
  v[1] = ErrorValue(44);
  auto* page = new StatResultPage(0, 0, StatResultForm::kTwoVariable, v.data(), 0);
  EXPECT_EQ(Labels(*page)[0], XB);
  EXPECT_EQ(Values(*page)[0], "=");
  EXPECT_EQ(Labels(*page).size(), 16u);
  EXPECT_EQ(Labels(*page)[14], "minY");
  EXPECT_EQ(Number(Values(*page)[15]), 16.5) << "maxY is position 15";
  delete page;
}

// Both forms show the same two values; the form only decides which one is called a. Kind 14 shows
// a = v[1] = -3 and b = v[0] = 2, kind 3 the reverse. The 99 and 98 stored beforehand would still
// be there if the page did not write the coefficients itself.
TEST_F(ResultPageTest, LinearRegressionStoresTheShownCoefficientsAndSwitchesForms) {
  auto v = Counting(14);
  v[0] = N("2");   // kind 14: the slope
  v[1] = N("-3");  // kind 14: the intercept
  ASSERT_TRUE(StaWriteResultVar(stat_result::kCoefA, N("99")));
  ASSERT_TRUE(StaWriteResultVar(stat_result::kCoefB, N("98")));
  auto* page = new StatResultPage(5, 0, StatResultForm::kRegression, v.data(), 14);
  EXPECT_EQ(ResultNumber(stat_result::kCoefA), -3.0) << "the intercept is a";
  EXPECT_EQ(ResultNumber(stat_result::kCoefB), 2.0);
  EXPECT_EQ(StupGetFlag(51), 1);
  ASSERT_NE(page->FormChoice(), nullptr);
  EXPECT_EQ(page->FormChoice()->CurrentIndex(), 1);
  EXPECT_EQ(Labels(*page), (Strings{"a", "b", "r", "r\xED\xF2", "MSe"}));

  UiMessage m;
  m.type = static_cast<uint16_t>(128 + 16 * StatResultPage::kFormChoiceId + 13);
  // The message carries no index, so the selection must be changed before the message is
  // delivered. Handling it updates the stored kind, both coefficients and flag 51 together with
  // the shown lines.
  page->FormChoice()->SelectIndex(0);
  page->Message(m);
  EXPECT_EQ(StatCalcReadKind(), 3u);
  EXPECT_EQ(ValueOf(*page, "a"), 2.0);
  EXPECT_EQ(ValueOf(*page, "b"), -3.0);
  EXPECT_EQ(ResultNumber(stat_result::kCoefA), 2.0);
  EXPECT_EQ(ResultNumber(stat_result::kCoefB), -3.0);
  EXPECT_EQ(StupGetFlag(51), 0);
  EXPECT_EQ(page->FormChoice()->CurrentIndex(), 0);

  // Going back gives kind 14's naming again, so a switch may neither lose a value nor leave it
  // under the wrong letter.
  page->FormChoice()->SelectIndex(1);
  page->Message(m);
  EXPECT_EQ(StatCalcReadKind(), 14u);
  EXPECT_EQ(ValueOf(*page, "a"), -3.0);
  EXPECT_EQ(ResultNumber(stat_result::kCoefA), -3.0);
  EXPECT_EQ(ResultNumber(stat_result::kCoefB), 2.0);
  EXPECT_EQ(StupGetFlag(51), 1);
  EXPECT_EQ(Labels(*page).size(), 5u) << "a rebuild replaces the lines";
  delete page;
  // Deleting the page also clears the shared pointer to its popup, which would otherwise dangle.
  EXPECT_EQ(StatAppState().linearFormPopup, nullptr);
}

TEST_F(ResultPageTest, SubtitlesCarryTheConstantEWhereThePlaceholderStood) {
  const auto v = Counting(14);
  struct Case {
    int kind;
    const char* subtitle;
    Strings labels;
  };
  // The kind fixes both the equation and the result lines; kind 4 has nothing after a and b. None
  // of these kinds offers the form choice, kind 4 included, although its equation is a straight
  // line too.
  const Case cases[] = {
      {9, "y=a\xEE\x92\xEE\x02^(b\xEE\x92x)", {"a", "b", "r", "r\xED\xF2", "MSe"}},
      {13, "y=c/(1+a\xEE\x92\xEE\x02^(-b\xEE\x92x))", {"a", "b", "c", "MSe"}},
      {4, "y=a\xEE\x92x+b", {"a", "b"}},
      {7, "y=a\xEE\x92x\xED\xF4+b\xEE\x92x\xED\xF3+c\xEE\x92x\xED\xF2+d\xEE\x92x+e",
       {"a", "b", "c", "d", "e", "r\xED\xF2", "MSe"}},
      {12, "y=a\xEE\x92sin(b\xEE\x92x+c)+d", {"a", "b", "c", "d", "MSe"}},
  };
  for (const Case& c : cases) {
    auto* page = new StatResultPage(0, 0, StatResultForm::kRegression, v.data(), c.kind);
    ASSERT_NE(page->SubtitleText(), nullptr) << c.kind;
    EXPECT_EQ(std::string(page->SubtitleText()->Text()), c.subtitle) << c.kind;
    EXPECT_EQ(Labels(*page), c.labels) << c.kind;
    EXPECT_EQ(page->FormChoice(), nullptr);
    delete page;
  }
}

TEST_F(ResultPageTest, TestAndIntervalPagesLeaveOutListAndPooledLines) {
  const auto v = Counting(18);
  struct Case {
    int kind;
    uint8_t byVariables, pooled;
    int32_t alternative;
    Strings labels;
    std::string firstValue;
  };
  // The alternative chooses the sign on the first line: 2 gives > and 3 gives <, while the rows
  // with 0 show =. Kind 101 puts a label there instead of a number, and kind 106 a comparison with
  // 0. Input by variables drops the s line of kind 100 and the second bound of kind 120; the
  // pooled flag adds a line to kind 117.
  const Case cases[] = {
      {100, 1, 0, 1, {"\xED\x72", "z", "prob", XB, "n"}, "\xEE\x11" "1.5"},
      {100, 0, 0, 2, {"\xED\x72", "z", "prob", XB, "s\xED\xE6", "n"}, ">1.5"},
      {101, 0, 0, 3,
       {"\xED\x72\xEC\xF1", "z", "prob", XB "\xEC\xF1", XB "\xEC\xF2", "s\xED\xE6\xEC\xF1", "s\xED\xE6\xEC\xF2",
        "n\xEC\xF1", "n\xEC\xF2"},
       "<\xED\x72\xEC\xF2"},
      {117, 1, 1, 0,
       {"Lower", "Upper", "df", XB "\xEC\xF1", XB "\xEC\xF2", "s\xED\xE6\xEC\xF1", "s\xED\xE6\xEC\xF2",
        "sp\xED\xE6", "n\xEC\xF1", "n\xEC\xF2"},
       "=1.5"},
      {117, 1, 0, 0,
       {"Lower", "Upper", "df", XB "\xEC\xF1", XB "\xEC\xF2", "s\xED\xE6\xEC\xF1", "s\xED\xE6\xEC\xF2", "n\xEC\xF1",
        "n\xEC\xF2"},
       "=1.5"},
      {109, 0, 0, 0, {"A df", "A MS", "A SS", "A F", "A p", "Errdf", "ErrMS", "ErrSS"}, "=1.5"},
      {106, 0, 0, 3, {"\xED\x68<0 &", "t", "prob", "df", "a", "b", "s", "r", "r\xED\xF2", "SEb"}, "\xED\x77<0"},
      {120, 1, 0, 0, {"x\xEC\xF1InvN"}, "=1.5"},
      {120, 0, 0, 0, {"x\xEC\xF1InvN", "x\xEC\xF2InvN"}, "=1.5"},
      {119, 0, 0, 0, {"prob", "zLower", "zUpper"}, "=1.5"},
      {139, 0, 0, 0, {"xInv"}, "=1.5"},
  };
  for (const Case& c : cases) {
    const StatCalcParams p = Params(c.kind, c.byVariables, c.pooled, c.alternative, v);
    auto* page = new StatResultPage(0, 0, p, true);
    EXPECT_EQ(Labels(*page), c.labels) << c.kind;
    EXPECT_EQ(Values(*page)[0], c.firstValue) << c.kind;
    delete page;
  }
  // The one-way analysis of variance shows df, the mean square, the sum of squares, F and p.
  auto* page = new StatResultPage(0, 0, Params(109, 0, 0, 0, v), true);
  // 5.5 is position 4 and 4.5 is position 3, so these lines do not follow the order in which the
  // values are stored.
  EXPECT_EQ(ValueOf(*page, "A MS"), 5.5);
  EXPECT_EQ(ValueOf(*page, "ErrSS"), 4.5);
  delete page;
  page = new StatResultPage(0, 0, Params(110, 0, 0, 0, v), true);
  EXPECT_EQ(Labels(*page).size(), 18u);
  delete page;
  page = new StatResultPage(0, 0, Params(111, 0, 0, 0, v), true);
  EXPECT_EQ(Labels(*page).size(), 13u);
  delete page;
  page = new StatResultPage(0, 0, Params(123, 0, 0, 0, v), true);
  EXPECT_EQ(page->LineCount(), 0) << "kind 123 leaves the page empty";
  EXPECT_EQ(page->TitleText(), nullptr);
  delete page;
}

TEST_F(ResultPageTest, ValueLinesFollowTheDisplayFlags) {
  const DecimalNumber x = N("1234.56789012");
  struct Case {
    uint8_t flag0, flag1;
    int mode;
  };
  // Flag 0 at 1 or 2 gives mode 0 or 1. In the other rows flag 1 decides: 1 gives mode 2, with
  // flag 0 at 0 as well as at 3, and 0 and 5 give mode 3.
  const Case cases[] = {{1, 3, 0}, {2, 4, 1}, {0, 1, 2}, {0, 0, 3}, {3, 1, 2}, {3, 5, 3}};
  for (const Case& c : cases) {
    StupSetFlag(0, c.flag0);
    StupSetFlag(1, c.flag1);
    char expected[kNumTextDigitsSize] = {};
    // The expected text comes from the number formatter itself, so the test covers the arguments
    // the page picks from the flags, not the formatting.
    BcdToTextDigits(&x, expected, 9, c.mode, c.flag1);
    StatResultPage page;
    page.BuildFrame(0, 0, "t", "s");
    EXPECT_TRUE(page.AddValueLine("x", x, true, 0));
    EXPECT_EQ(page.ValueText(), std::string("=") + expected) << int(c.flag0) << " " << int(c.flag1);
    // For an error value the call answers false, yet the line is added: its sign, > for relation
    // 2, stands alone.
    EXPECT_FALSE(page.AddValueLine("e", ErrorValue(44), false, 2));
    EXPECT_EQ(Values(page)[1], ">");
  }
}

// The embedded form hands its frame and lines to the host.
class RecordingHost : public StatResultHost {
 public:
  // A std::string must not be built from a null pointer, so a missing title is recorded as empty
  // text.
  void ResultFrame(int, int, const char* title, const char*) override { frames.push_back(title ? title : ""); }
  void ResultLine(const char* label, const char* text, bool first, int relation) override {
    // One string holds a whole line, such as "!prob|0|1.5": the mark for first, the label, the
    // relation and the text.
    lines.push_back(std::string(first ? "!" : "") + label + "|" + std::to_string(relation) + "|" + text);
  }
  Strings frames, lines;
};

TEST_F(ResultPageTest, TheEmbeddedFormHandsFrameAndLinesToItsHost) {
  // Declared before the page, so that it is destroyed after the page that was given its address.
  RecordingHost host;
  StatResultPage page;
  page.SetHost(&host);
  EXPECT_EQ(page.type, StatResultPage::kEmbeddedType);
  const auto v = Counting(18);
  page.ShowParams(0, 0, Params(118, 0, 0, 0, v), false);
  EXPECT_EQ(host.frames, (Strings{MsgGetText(612)}));
  // The relation reaches the host as a number of its own, so the text comes without a sign: 1.5
  // and not =1.5.
  EXPECT_EQ(host.lines, (Strings{"!prob|0|1.5"}));
  EXPECT_EQ(page.TitleText(), nullptr);
}

}}  // namespace
