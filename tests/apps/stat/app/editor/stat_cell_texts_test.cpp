// The texts of a cell: display texts by width kind and display format, fitted texts, edit texts.
#include "apps/stat/app/editor/stat_editor_fixture.h"

#include <cstring>

#include "cas/core/app_text.h"
#include "cas/core/cas_memory.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "storage/setup_flags.h"
#include "ui/ui_font.h"

namespace { inline namespace TLX_UNITY_ID {

// One third never ends in decimal, so each width and format has to cut it somewhere. BcdDivide
// leaves the quotient in its first argument.
DecimalNumber Third() {
  DecimalNumber x(1), three(3);
  BcdDivide(&x, &three);
  return x;
}

TEST_F(StatEditorTest, DisplayTextOfARealByWidthKindAndFormat) {
  // The flags are global, so the test sets both before formatting and puts them back to 0 at its
  // end.
  StupSetFlag(0, 0);
  StupSetFlag(1, 0);
  StatCellValue cell;
  cell.SetReal(Third());
  const struct {
    int widthKind;
    const char* text;
  } normal[] = {{2, "0.3333333"}, {3, "0.3333"}, {4, "0.33"}};
  // A higher kind is a narrower cell: seven, four and then two decimals remain.
  for (const auto& c : normal) EXPECT_STREQ(cell.DisplayText(c.widthKind), c.text) << c.widthKind;
  // Fix with two decimals and Sci with three digits follow flags 0 and 1.
  StupSetFlag(0, 1);
  StupSetFlag(1, 2);
  EXPECT_STREQ(cell.DisplayText(2), "0.33");
  StupSetFlag(0, 2);
  StupSetFlag(1, 3);
  const std::string sci = cell.DisplayText(2);
  // Only the leading digits are compared; the exponent's form is left open.
  EXPECT_EQ(sci.rfind("3.33", 0), 0u) << sci;
  StupSetFlag(0, 0);
  StupSetFlag(1, 0);
}

TEST_F(StatEditorTest, StringsAreQuotedAndFittedToTheCell) {
  const UiFont* font = UiGetFont(StatCellValue::kCellFont);
  StatCellValue cell("a long text for a cell", false);
  for (int kind : {2, 3, 4}) {
    const std::string shown = cell.DisplayText(kind);
    EXPECT_EQ(shown.front(), '"');
    // A cut text ends in this two-byte mark instead of the closing quote, and the width check
    // below includes the mark.
    EXPECT_EQ(shown.substr(shown.size() - 2), "\xEE\x8F") << kind;
    EXPECT_LE(UiTextWidthInFont(shown.c_str(), StatCellValue::kCellFont), StatCellValue::CellWidth(kind)) << kind;
  }
  (void)font;
  StatCellValue shortText("ab", false);
  EXPECT_STREQ(shortText.DisplayText(2), "\"ab\"");
  EXPECT_STREQ(shortText.EditText(), "\"ab\"");
}

TEST_F(StatEditorTest, EditTextIsTheStandardForm) {
  StatCellValue cell;
  DecimalNumber x(12345678), thousand(1000);
  // 12345678 / 1000 gives 12345.678, whose eight digits must all survive, as an edit text is not
  // fitted to a cell.
  BcdDivide(&x, &thousand);
  cell.SetReal(x);
  EXPECT_STREQ(cell.EditText(), "12345.678");
  ComplexDecimal z = {DecimalNumber(1), DecimalNumber(2)};
  cell.SetComplex(z);
  EXPECT_STREQ(cell.EditText(), "1+2\xEE\x01");
  StatCellValue empty;
  // An empty cell has no edit text at all, so callers get null and not an empty string.
  EXPECT_EQ(empty.EditText(), nullptr);
}

TEST_F(StatEditorTest, AnExpressionShowsItsText) {
  std::vector<char> tokens(kTokBufferSize, 0);
  int length = 0;
  ASSERT_EQ(TextToTokens("q+1", tokens.data(), &length), 0);
  ComplexDecimal z = {};
  uint8_t* tree = nullptr;
  int16_t code = 0;
  // The result is expected as an expression tree, not as a number in z.
  ASSERT_EQ(CasApiEvalText(tokens.data(), &z, &tree, &code, false), kCasTextTree);
  StatCellValue cell(tree, true);
  // The tree is freed before the texts are read, so the cell must hold its own copy.
  CasFree(tree);
  EXPECT_STREQ(cell.EditText(), "q+1");
  EXPECT_STREQ(cell.DisplayText(2), "q+1");
}

}  // namespace
}  // namespace TLX_UNITY_ID
