// The number-base converter: decimal and hexadecimal texts, digits and grouping, refusals and the
// soft keyboard put back.
#include "apps/stat/app/editor/stat_editor_fixture.h"

#include "apps/stat/app/editor/base_converter_dialog.h"
#include "ui/soft_keyboard.h"

namespace { inline namespace TLX_UNITY_ID {

// One conversion: the typed text, the codes for SetDigits and SetGrouping, and the expected
// outputs. A null decimal means that field is not compared; the hexadecimal text always is.
struct ConverterCase {
  const char* input;
  uint32_t digits;
  uint32_t grouping;
  const char* decimal;
  const char* hex;
};

TEST_F(StatEditorTest, ConverterShowsDecimalAndHexadecimal) {
  // Code 300 gives the shortest form that keeps the sign readable: 255 needs a leading 0 because F
  // alone already stands for -1, and -9 needs F7 because one digit only reaches -8. Codes 302 and
  // 304 give two and four digits here, and grouping 201 splits them into pairs. Fractions are cut,
  // so 12.7 becomes 12.
  const ConverterCase cases[] = {
      {"255", 300, 200, "255", "0FF"},   {"255", 302, 200, "255", "FF"},
      {"255", 304, 200, "255", "00FF"},  {"255", 304, 201, "255", "00 FF"},
      {"-1", 300, 200, "-1", "F"},       {"-1", 304, 200, "-1", "FFFF"},
      {"-8", 300, 200, "-8", "8"},       {"-9", 300, 200, "-9", "F7"},
      {"16", 300, 200, "16", "10"},      {"12.7", 300, 200, "12", "0C"},
      {"0", 300, 200, "0", "0"},         {"10^13", 300, 200, nullptr, "Overflow"},
      {"10^13-1", 300, 200, nullptr, "09184E729FFF"},
  };
  Script("open\t212\n");
  for (const ConverterCase& c : cases) {
    BaseConverterDialog dialog;
    dialog.SetDigits(c.digits);
    dialog.SetGrouping(c.grouping);
    dialog.Input()->SetText(c.input);
    // Convert also returns true for 10^13, where the hexadecimal field shows Overflow in place of
    // digits.
    EXPECT_TRUE(dialog.Convert()) << c.input;
    // The handheld's minus sign is a character of its own.
    std::string decimal = dialog.DecimalOutput()->TextString();
    // Searching backwards from position 0 can only match at the start, so this swaps a leading
    // sign and nothing else.
    if (decimal.rfind("\x87", 0) == 0) decimal = "-" + decimal.substr(1);
    if (c.decimal) {
      EXPECT_EQ(decimal, c.decimal) << c.input;
    }
    EXPECT_EQ(dialog.HexOutput()->TextString(), c.hex) << c.input;
  }
}

TEST_F(StatEditorTest, ConverterRefusesAListAndKeepsTheInput) {
  Script("open\t212\n");
  BaseConverterDialog dialog;
  dialog.Input()->SetText("{1,2}");
  // Unlike an overflow, a value of the wrong type makes Convert return false and leaves the
  // hexadecimal field empty.
  EXPECT_FALSE(dialog.Convert());
  Script("box\tERROR!|Invalid Data Type\n");
  EXPECT_EQ(dialog.Input()->TextString(), "{1,2}");
  EXPECT_EQ(dialog.HexOutput()->TextString(), "");
}

TEST_F(StatEditorTest, ClosingTheConverterRestoresTheKeyboard) {
  WriteList("system", StatSystemListName(1), {1});
  // Both starting states are tried, since a converter that simply hid the keyboard on closing
  // would pass with the first alone.
  for (bool shown : {false, true}) {
    Script("open\t212\n");
    if (shown)
      SoftKeyboardShow();
    else
      SoftKeyboardHide();
    Script("press\t212\t240\ntype\tNORVA7\nkey\t13\ntype\t255\nkey\t13\npress\t0\t1000\n"
           "box\tERROR!|Invalid Data Type\n");
    EXPECT_EQ(SoftKeyboardIsShown() != 0, shown);
    Script("key\t27\n");
  }
}

// While the converter is open the keyboard shows its page of letters, for A to F; closed, the
// keyboard is as it was.
TEST_F(StatEditorTest, TheConverterOpensTheKeyboardOnItsLetterPage) {
  Script("open\t212\n");
  SoftKeyboardShow();
  ASSERT_NE(SoftKeyboardPanel(), nullptr);
  // Page 0 is chosen beforehand so that the move to page 1 and the return are both visible
  // changes.
  SoftKeyboardPanel()->SelectPage(0);
  SoftKeyboardHide();
  {
    // The inner block ends the dialog's life before the last check, because its destructor is what
    // puts the page back.
    BaseConverterDialog dialog;
    EXPECT_TRUE(SoftKeyboardIsShown());
    EXPECT_EQ(SoftKeyboardPanel()->SelectedPage(), 1);
  }
  EXPECT_EQ(SoftKeyboardPanel()->SelectedPage(), 0);
}

}  // namespace
}  // namespace TLX_UNITY_ID
