// The letter page: the layouts by the "softkey" setting, the one-shot shift,
// caps, the character sets with their pagers, and random presses.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "numtext/mbtext.h"
#include "screen_test_util.h"
#include "storage/mcs_variable.h"
#include "ui/key_tables.h"
#include "ui/letter_key_page.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

// Gives each test a window with an editable field that has the focus. Keys tapped on a letter page
// type into that field, and Text() reads back the result. The page is not made in SetUp, so that a
// test can choose the layout with SetSoftkey first.
class LetterPageTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    window = new UiWindow(UiRect::Of(0, 0, 159, 40), kUiFrameThin);
    UiGetObjectManager()->AddTopLevel(window, true);
    field = new UiStringField(UiRect::Of(5, 5, 150, 18), "", 7, UiStringField::kEditable | 2, -1, true);
    window->Add(field, true);
  }
  LetterKeyPage* Page() {
    auto* page = new LetterKeyPage(UiRect::Of(0, 131, 159, 228));
    UiGetObjectManager()->AddTopLevel(page, true);
    // Focus is put on the field after the page has been added, so that the page's keys have the
    // field as their target.
    UiGetObjectManager()->SetFocus(field);
    return page;
  }
  // Taps three pixels inside the corner of a cell. The row is 0 because each row of the page is a
  // grid of its own.
  static void TapCell(KeyGrid* g, int c) {
    const UiRect r = g->CellRect(c, 0);
    Tap(g, r.left + 3, r.top + 3);
  }
  std::string Text() const { return field->Text() ? field->Text() : ""; }
  static void SetSoftkey(uint32_t value) {
    // The setting is stored as four bytes, lowest first: 3 becomes 3, 0, 0, 0.
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    ASSERT_EQ(McsWriteVariable("@REV3", "softkey", 0x0F, 4, bytes), kMcsOk);
  }
  UiWindow* window = nullptr;
  UiStringField* field = nullptr;
};

}}  // namespace

TEST_F(LetterPageTest, TablesHaveTheirSizes) {
  // The 43 characters are the four key rows one after another: 11 + 11 + 11 + 10. A layer may be
  // null and is then skipped; English, for instance, has no layer 2.
  for (const char* const* layout : {kKeyLayoutEnglish, kKeyLayoutFrench, kKeyLayoutGerman})
    for (int layer = 0; layer < 4; ++layer)
      if (layout[layer]) { EXPECT_EQ(MbString(layout[layer]).CharCount(), 43) << layer; }
  EXPECT_EQ(kKeyLayoutEnglish[2], nullptr);
  EXPECT_NE(kKeyLayoutGerman[3], nullptr);
  EXPECT_EQ(std::size(kKeySetsGreek), 3u);
  EXPECT_EQ(std::size(kKeySetsMath), 3u);
  EXPECT_EQ(std::size(kKeySetsSymbols), 2u);
  // A sample of rows against their ranges.
  EXPECT_STREQ(kKeySetsGreek[0].rows[0], "\xED\x67\xED\x68\xED\x69\xED\x6A\xED\x6B\xED\x6C\xED\x6D\xED\x6E\xED\x6F"
                                         "\xED\x70\xED\x71\xED\x72");
  EXPECT_EQ(MbString(kKeySetsGreek[0].rows[4]).CharCount(), 8);
  EXPECT_STREQ(kKeySetsGreek[2].rows[4], "");
  EXPECT_EQ(MbString(kKeySetsMath[2].rows[1]).CharCount(), 10);
  EXPECT_STREQ(kKeySetsSymbols[0].rows[0], "!\"#$%&'()*,.");
  EXPECT_STREQ(kKeySetsSymbols[1].rows[3],
               "\xEE\x97\xEE\x9C\xEE\x9D\t\xEE\x9E\t\xEE\x9F\t\xEE\xA0\xEE\xA1\xEE\xAD");
  EXPECT_EQ(MbString(kKeyLayoutGerman[0]).CharAt(10), 0xEC1F);  // ß ends the digits row
  EXPECT_EQ(MbString(kKeyLayoutFrench[0]).CharAt(1), 0xED0A);
}

TEST_F(LetterPageTest, EnglishLayoutTypesCellByCell) {
  LetterKeyPage* page = Page();
  // Every cell is tapped once from left to right, so a cell that is misplaced or holds the wrong
  // character shows up at its own place in the text.
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < page->LetterRow(row)->Columns(); ++c) TapCell(page->LetterRow(row), c);
  EXPECT_EQ(Text(), "1234567890-qwertyuiop\\asdfghjkl;'zxcvbnm,./");
}

TEST_F(LetterPageTest, SoftkeySettingChoosesTheLayout) {
  // Layout() reads the setting anew on each call, as the later changes to 2 and 7 show. A value
  // without a layout of its own, such as 7, gives English.
  SetSoftkey(3);
  EXPECT_EQ(LetterKeyPage::Layout(), kKeyLayoutGerman);
  LetterKeyPage* page = Page();
  TapCell(page->LetterRow(1), 5);  // z where English has y
  TapCell(page->LetterRow(0), 10);
  EXPECT_EQ(Text(), "z\xEC\x1F");
  SetSoftkey(2);
  EXPECT_EQ(LetterKeyPage::Layout(), kKeyLayoutFrench);
  SetSoftkey(7);
  EXPECT_EQ(LetterKeyPage::Layout(), kKeyLayoutEnglish);
}

TEST_F(LetterPageTest, ShiftIsOneShotCapsStays) {
  LetterKeyPage* page = Page();
  TapKey(page->LettersCapsKey());
  TapKey(page->LettersShiftKey());
  ASSERT_EQ(page->shiftFlag, 1);
  ASSERT_EQ(page->capsFlag, 1);
  // Layer 1 holds Q here, and caps turns it back into q. The tap uses up the shift but leaves caps
  // on.
  TapCell(page->LetterRow(1), 0);  // caps and shift, no caps layer: layer 1 swapped
  EXPECT_EQ(page->shiftFlag, 0);
  EXPECT_EQ(page->capsFlag, 1);
  TapCell(page->LetterRow(1), 0);  // caps alone: the other case of layer 0
  TapKey(page->LettersShiftKey());
  // Caps is still on, but the shifted 1 is an exclamation mark, which has no other case and is
  // typed unchanged.
  TapCell(page->LetterRow(0), 0);
  EXPECT_EQ(Text(), "qQ!");
  // Hiding the page ends the shift.
  TapKey(page->LettersShiftKey());
  // The shift is pressed again first, since the last tap had already used it up and the check
  // below would prove nothing.
  UiMessage hide;
  hide.type = kUiMsgHide;
  page->Message(hide);
  EXPECT_EQ(page->shiftFlag, 0);
}

TEST_F(LetterPageTest, CharacterSetsFillTheRowsAndPage) {
  LetterKeyPage* page = Page();
  // The arguments are the selection being left and the new one; 0 stands for the plain letters, to
  // which the last call of this test returns.
  page->OnSelect(0, kKeySelectGreek);
  EXPECT_TRUE(page->ShowsCharacterRows());
  EXPECT_EQ(page->CharacterRow(4)->Columns(), 8);
  EXPECT_EQ(page->CharacterRow(0)->Columns(), 12);
  EXPECT_FALSE(page->RowsCapsKey()->style & kKeyInert);
  TapCell(page->CharacterRow(0), 0);
  EXPECT_EQ(Text(), "\xED\x67");
  TapKey(page->PreviousSet());  // already the first set
  EXPECT_EQ(page->SetIndex(), 0);
  // Three presses from set 0 end at 2, the last of the three Greek sets. The pagers stop at either
  // end and do not wrap around.
  TapKey(page->NextSet());
  TapKey(page->NextSet());
  TapKey(page->NextSet());
  EXPECT_EQ(page->SetIndex(), 2);
  EXPECT_TRUE(page->CharacterRow(4)->style & kKeyInert);  // the empty fifth row
  // The pagers show where they can go.
  EXPECT_EQ(page->NextSet()->Bitmap(), KeyPagerImage(true, false));
  EXPECT_EQ(page->PreviousSet()->Bitmap(), KeyPagerImage(false, true));
  // Another kind of character starts again at its first set, although Greek was left at set 2.
  // Math characters have no case, so the caps key goes inert.
  page->OnSelect(kKeySelectGreek, kKeySelectMath);
  EXPECT_EQ(page->SetIndex(), 0);
  EXPECT_TRUE(page->RowsCapsKey()->style & kKeyInert);
  page->OnSelect(kKeySelectMath, kKeySelectSymbols);
  TapKey(page->NextSet());
  // The three keys after a tab are two cells wide: a press on the gap types the key.
  const UiRect gap = page->CharacterRow(3)->CellRect(3, 0);
  Tap(page->CharacterRow(3), gap.left + 3, gap.top + 3);
  EXPECT_EQ(MbString(Text().c_str()).LastChar(), 0xEE9E);
  page->OnSelect(kKeySelectSymbols, 0);
  EXPECT_FALSE(page->ShowsCharacterRows());
}

TEST_F(LetterPageTest, PagerPicturesAreDoubleArrows) {
  const UiBitmap* up = KeyPagerImage(false, true);
  auto row = [](const UiBitmap* b, int y) {
    std::string out;
    // A row is nine pixels in two bytes, high bit first, so the ninth pixel is the top bit of the
    // second byte.
    for (int x = 0; x < 9; ++x) out += (b->data[y * 2 + x / 8] & (0x80 >> (x % 8))) ? 'X' : '.';
    return out;
  };
  // Row 4 is the tip of the upper arrow, row 7 its base, row 8 the gap, and row 12 the base of the
  // lower arrow.
  EXPECT_EQ(row(up, 4), "....X....");
  EXPECT_EQ(row(up, 7), ".XXXXXXX.");
  EXPECT_EQ(row(up, 8), ".........");
  EXPECT_EQ(row(up, 12), ".XXXXXXX.");
  const UiBitmap* down = KeyPagerImage(true, false);
  // This arrow cannot move, so its base has just every second pixel set.
  EXPECT_EQ(row(down, 5), ".X.X.X.X.");
  EXPECT_EQ(row(KeyPagerImage(true, true), 13), "....X....");
}

TEST_F(LetterPageTest, RandomPressesTypeOnlyValidText) {
  LetterKeyPage* page = Page();
  std::mt19937 rng(11);
  for (int i = 0; i < 1500; ++i) {
    // The points reach about ten pixels past the page on each side. Pen down and pen up are chosen
    // independently, so releases without a press and repeated presses occur as well.
    const int x = int(rng() % 180) - 10, y = 120 + int(rng() % 120);
    UiMessage m;
    m.type = rng() % 2 ? kUiMsgPenDown : kUiMsgPenUp;
    m.SetPoint(UiPoint{int16_t(x), int16_t(y)});
    UiGetObjectManager()->Dispatch(m);
    if (rng() % 50 == 0) {
      static const uint16_t ids[] = {0, kKeySelectGreek, kKeySelectMath, kKeySelectSymbols};
      page->OnSelect(ids[rng() % 4], ids[rng() % 4]);
    }
    UiGetMessageQueue()->ProcessPending();
    // A press can take the input target away from the field. Without this the later keys would no
    // longer reach the text being checked.
    if (UiGetObjectManager()->GetInputTarget() != field) UiGetObjectManager()->SetFocus(field);
    // Every character of the field is a whole, displayable handheld character.
    const std::string t = Text();
    for (size_t at = 0; at < t.size();) {
      ASSERT_TRUE(MbIsDisplayable(t.c_str() + at)) << i << " " << at;
      const auto lead = static_cast<uint8_t>(t[at]);
      // Lead bytes 0xEC to 0xEE take a second byte with them; any other byte is a character by
      // itself. The step must match this, or the next check would start inside a character.
      at += lead >= 0xEC && lead <= 0xEE ? 2 : 1;
    }
  }
}
