// The math page: the common keys, the panels behind the selector, hyp and
// caps, and the function grid's negative sign.
#include <gtest/gtest.h>

#include <string>

#include "screen_test_util.h"
#include <vector>

#include "ui/key_tables.h"
#include "ui/letter_key_page.h"
#include "ui/math_key_page.h"
#include "ui/object_manager.h"
#include "ui/template_icon_font.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

// Puts an editable field and a math page on the screen and gives the field the focus last, so that
// taps on the page's grids type into it. A test selects a panel with OnSelect, taps cells and
// compares the field's text.
class MathPageTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    window = new UiWindow(UiRect::Of(0, 0, 159, 40), kUiFrameThin);
    UiGetObjectManager()->AddTopLevel(window, true);
    field = new UiStringField(UiRect::Of(5, 5, 150, 18), "", 7, UiStringField::kEditable | 2, -1, true);
    window->Add(field, true);
    page = new MathKeyPage(UiRect::Of(0, 131, 159, 228));
    UiGetObjectManager()->AddTopLevel(page, true);
    UiGetObjectManager()->SetFocus(field);
  }
  // The arguments are column and then row, and the tap lands three pixels inside the cell's
  // corner.
  static void TapCell(KeyGrid* g, int c, int r = 0) {
    const UiRect rect = g->CellRect(c, r);
    Tap(g, rect.left + 3, rect.top + 3);
  }
  std::string Text() const { return field->Text() ? field->Text() : ""; }
  UiWindow* window = nullptr;
  UiStringField* field = nullptr;
  MathKeyPage* page = nullptr;
};

}}  // namespace

TEST_F(MathPageTest, DigitsFunctionsAndTheNegativeSign) {
  TapCell(page->DigitGrid(), 0, 0);       // 7
  TapCell(page->DigitGrid(), 1, 3);       // .
  TapCell(page->FunctionGrid(), 1, 0);    // ln(
  TapCell(page->FunctionGrid(), 2, 3);    // (-) types the negative sign, arriving as 45
  TapCell(page->FunctionGrid(), 2, 2);    // abs(
  EXPECT_EQ(Text(), "7.ln(-abs(");
  // The calc and function selections share one group and one grid, but some keys differ: column 0,
  // row 3 types solve( here and a bracket once the selection is back at 0.
  page->OnSelect(0, kKeySelectCalc);
  TapCell(page->FunctionGrid(), 0, 3);  // solve(
  EXPECT_EQ(Text(), "7.ln(-abs(solve(");
  page->OnSelect(kKeySelectCalc, 0);
  TapCell(page->FunctionGrid(), 0, 3);
  EXPECT_EQ(Text(), "7.ln(-abs(solve([");
}

TEST_F(MathPageTest, HypStaysUntilTrigIsLeftOrThePageHidden) {
  page->OnSelect(0, kKeySelectTrig);
  EXPECT_TRUE(page->Shows(kKeySelectTrig));
  EXPECT_FALSE(page->Shows(kKeySelectFunctions));
  // On this page the hyp key uses the shift flag that is one-shot on the letter page. Here it has
  // to survive several keys, so two cells are tapped before it is checked again.
  TapKey(page->HypKey());
  EXPECT_EQ(page->shiftFlag, 1);
  TapCell(page->TrigGrid(), 0, 0);
  TapCell(page->TrigGrid(), 0, 1);
  EXPECT_EQ(page->shiftFlag, 1);  // not one-shot here
  EXPECT_EQ(Text(), "sinh(cosh(");
  page->OnSelect(kKeySelectTrig, kKeySelectOptn);
  EXPECT_EQ(page->shiftFlag, 0);
  page->OnSelect(kKeySelectOptn, kKeySelectTrig);
  // Leaving the trig panel cleared the flag, so hyp is pressed again. Otherwise the check after
  // the hide message would pass without the message doing anything.
  TapKey(page->HypKey());
  UiMessage hide;
  hide.type = kUiMsgHide;
  page->Message(hide);
  EXPECT_EQ(page->shiftFlag, 0);
}

TEST_F(MathPageTest, VarSwapsTheTopRowsAndCapsTypesCapitals) {
  EXPECT_FALSE(page->ShowsShortTopRow());
  page->OnSelect(0, kKeySelectVar);
  EXPECT_TRUE(page->ShowsShortTopRow());
  TapCell(page->VarLetters(), 0, 0);
  TapKey(page->VarCaps());
  // Capitals differ from small letters in the lead byte: the first cell gave 0xED 0xA1, and with
  // caps the second gives 0xEC 0xA2 instead of 0xED 0xA2.
  TapCell(page->VarLetters(), 1, 0);
  EXPECT_EQ(Text(), "\xED\xA1\xEC\xA2");
  // Leaving the panel brings back the normal top row and also switches caps off, so it cannot
  // affect the next panel.
  page->OnSelect(kKeySelectVar, kKeySelectTrig);
  EXPECT_FALSE(page->ShowsShortTopRow());
  EXPECT_EQ(page->capsFlag, 0);
  // Unknown ids give the function group.
  EXPECT_EQ(page->GroupForId(0), page->GroupForId(kKeySelectCalc));
  EXPECT_EQ(page->GroupForId(1234), page->GroupForId(kKeySelectFunctions));
}

namespace { inline namespace TLX_UNITY_ID {

// A target that keeps the command signals it is handed.
class CommandRecorder : public UiStringField {
 public:
  CommandRecorder() : UiStringField(UiRect::Of(5, 22, 150, 35), "", 8, UiStringField::kEditable | 2, -1, true) {}
  // Notes the data of each command signal in order of arrival, then passes every message on, so
  // the recorder still behaves as a normal field.
  int16_t Message(UiMessage& m) override {
    if (m.type >= kUiMsgSignalBase) commands.push_back(m.data);
    return UiStringField::Message(m);
  }
  std::vector<uint16_t> commands;
};

}}  // namespace

TEST_F(MathPageTest, TemplatePageSendsCommandsAndSwitchesPanels) {
  auto* recorder = new CommandRecorder;
  window->Add(recorder, true);
  auto* templates = new TemplateKeyPage(UiRect::Of(0, 131, 159, 228));
  UiGetObjectManager()->AddTopLevel(templates, true);
  // The recorder takes the focus from the fixture's field after the template page is added; the
  // commands go to whichever object is the target.
  UiGetObjectManager()->SetFocus(recorder);
  EXPECT_TRUE(templates->Shows(kKeySelectBasic));
  TapCell(templates->TemplateGrid(0), 0);     // $ 3863
  // Grid 1 has four columns, so column 3 of row 1 is its eighth and last key.
  TapCell(templates->TemplateGrid(1), 3, 1);  // = 3899
  templates->OnSelect(0, kKeySelectTemplateCalc);
  EXPECT_TRUE(templates->Shows(kKeySelectTemplateCalc));
  EXPECT_FALSE(templates->Shows(kKeySelectBasic));
  TapCell(templates->TemplateGrid(2), 2, 2);  // & 3865
  templates->OnSelect(kKeySelectTemplateCalc, kKeySelectAdvanced);
  EXPECT_TRUE(templates->Shows(kKeySelectAdvanced));
  EXPECT_FALSE(templates->Shows(kKeySelectTemplateCalc));
  TapCell(templates->TemplateGrid(3), 1, 0);  // 4 3891
  // Selection 0 leads back to the basic panel, the one shown when the page was made.
  templates->OnSelect(kKeySelectAdvanced, 0);
  EXPECT_TRUE(templates->Shows(kKeySelectBasic));
  EXPECT_EQ(recorder->commands, (std::vector<uint16_t>{3863, 3899, 3865, 3891}));
  // The tables hold 3 + 8 + 9 + 9 = 29 records.
  EXPECT_EQ(std::size(kTemplateBasicTop) + std::size(kTemplateBasic) + std::size(kTemplateCalc) +
                std::size(kTemplateAdvanced),
            29u);
}

namespace { inline namespace TLX_UNITY_ID {

// The glyph of code as rows of '.' and 'X', as the font's strip holds it.
std::vector<std::string> GlyphRows(const UiFont* font, uint16_t code) {
  std::vector<std::string> rows;
  const int column = font->GlyphColumn(code), width = font->GlyphWidth(code);
  for (int y = 0; y < font->height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const int bit = column + x;
      // All glyphs lie side by side in one strip with the high bit leftmost. Column 13, for
      // example, is in byte 1 of its row and is moved down by 7 - 5 = 2.
      row += (font->strip[y * font->rowBytes + bit / 8] >> (7 - bit % 8)) & 1 ? 'X' : '.';
    }
    rows.push_back(row);
  }
  // Only the rows that hold ink.
  while (!rows.empty() && rows.back().find('X') == std::string::npos) rows.pop_back();
  while (!rows.empty() && rows.front().find('X') == std::string::npos) rows.erase(rows.begin());
  // Blank rows above and below are gone, so a search need not know where in the cell the picture
  // sits. A glyph without ink gives an empty list.
  return rows;
}

// Whether the rows appear somewhere inside the screen's region.
bool ShownIn(UiScreen& s, const UiRect& r, const std::vector<std::string>& rows) {
  // A glyph without ink must not count as shown, and rows[0] below needs at least one row.
  if (rows.empty()) return false;
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  // The region's edges are inclusive, hence the - 1: the last position tried has the picture's
  // bottom row on r.bottom.
  for (int top = r.top; top + h - 1 <= r.bottom; ++top)
    for (int left = r.left; left + w - 1 <= r.right; ++left) {
      bool all = true;
      // Only the ink is compared; a dot in the picture may meet any pixel. Both loops end at the
      // first missing pixel.
      for (int y = 0; y < h && all; ++y)
        for (int x = 0; x < w && all; ++x)
          if (rows[y][x] == 'X' && !s.GetPixel(left + x, top + y)) all = false;
      if (all) return true;
    }
  return false;
}

}}  // namespace

TEST_F(MathPageTest, TemplateKeysShowTheirPicturesInTheIconFont) {
  const UiFont* font = UiTemplateIconFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->height, 15);
  EXPECT_EQ(font->rowBytes, 95);
  EXPECT_EQ(font->firstCode, 0);
  EXPECT_EQ(font->lastCode, 0x7E);
  // Entry 0x7F is one past the last code, so it holds the end of the last glyph. It may not exceed
  // the 95 x 8 = 760 columns of the strip.
  EXPECT_LE(font->offsets[0x7F], 95 * 8) << "the pictures fit the strip";
  EXPECT_EQ(font->GlyphWidth('A'), 0) << "a code without a picture draws the fallback box";

  auto* templates = new TemplateKeyPage(UiRect::Of(0, 131, 159, 228));
  UiGetObjectManager()->AddTopLevel(templates, true);
  const struct {
    const KeyTemplateRecord* records;
    int count, cellWidth;
  } tables[] = {{kTemplateBasicTop, 3, 28}, {kTemplateBasic, 8, 21}, {kTemplateCalc, 9, 28}, {kTemplateAdvanced, 9, 28}};
  for (int t = 0; t < 4; ++t) {
    KeyGrid* grid = templates->TemplateGrid(t);
    EXPECT_EQ(grid->GetFont(), font) << t;
    // Grids 2 and 3 belong to panels that are hidden at first. Each must be selected before its
    // cells are looked for on the screen; grids 0 and 1 are on the basic panel.
    if (t == 2) templates->OnSelect(0, kKeySelectTemplateCalc);
    if (t == 3) templates->OnSelect(kKeySelectTemplateCalc, kKeySelectAdvanced);
    for (int i = 0; i < tables[t].count; ++i) {
      const uint16_t code = tables[t].records[i].caption;
      const int width = font->GlyphWidth(code);
      EXPECT_GT(width, 0) << "caption " << char(code);
      // At least four pixels of the cell's width must stay free, so a 21-pixel cell takes a
      // picture of up to 17.
      EXPECT_LE(width, tables[t].cellWidth - 4) << "caption " << char(code);
      const int columns = t == 1 ? 4 : 3;
      // Turns the running number into column and row: record 5 of the four-column table is at
      // column 1, row 1.
      const UiRect cell = grid->CellRect(i % columns, i / columns);
      EXPECT_TRUE(ShownIn(*UiGetScreen(), cell, GlyphRows(font, code))) << "caption " << char(code);
    }
  }
}
