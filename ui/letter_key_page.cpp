/*
 * Builds a soft keyboard page from two groups of keys that share one area, the letters and the
 * character rows, and swaps them when the selector bar reports a choice. The constructor makes the
 * keys once and shows the letters; later changes only refill, show or hide them. What the
 * character rows show follows from table_, setCount_ and setIndex_, so a change to these, in
 * OnSelect or by a pager click in Message, is followed by FillRows, UpdatePagers and Refresh.
 */
#include "ui/letter_key_page.h"

#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

// A 9 x 18 picture, two bytes a row: two arrows of four rows each, the rows
// 1, 3, 5, 7 pixels wide centred on column 4 (reversed for the down-arrow);
// dotted keeps only the pixels whose row plus column is even.
struct PagerImage {
  uint8_t rows[18 * 2] = {};
  UiBitmap bitmap;
  PagerImage(bool down, bool solid) {
    // The up-arrows fill rows 4 to 7 and 9 to 12, the down-arrows rows 5 to 8 and 10 to 13, so one
    // picture is the other turned over within the 18 rows. The widest row ends at column 7, so the
    // second byte of each row stays 0.
    const int first = down ? 5 : 4;
    for (int arrow = 0; arrow < 2; ++arrow) {
      for (int i = 0; i < 4; ++i) {
        const int y = first + arrow * 5 + i;
        const int half = down ? 3 - i : i;
        for (int x = 4 - half; x <= 4 + half; ++x)
          if (solid || (x + y) % 2 == 0) rows[y * 2 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    bitmap.Borrow(rows, 9, 18);
  }
};

}  // namespace

// The four pictures are built at the first call and then kept, so the pointer stays valid. Their
// order matches the index: next and solid give 2 + 1 = 3, the last entry.
const UiBitmap* KeyPagerImage(bool next, bool solid) {
  static const PagerImage images[4] = {{false, false}, {false, true}, {true, false}, {true, true}};
  return &images[(next ? 2 : 0) + (solid ? 1 : 0)].bitmap;
}

SelectorBar* MakePageSelectorBar(UiWindow* page, SelectorListener* listener, const SelectorMessageItem* items,
                                 int count) {
  SelectorItem made[8];
  count = count > 8 ? 8 : count;
  for (int i = 0; i < count; ++i) made[i] = {MsgGetText(items[i].message), items[i].id};
  // Font 20 is swapped only while the bar's constructor runs, then put back for its other users.
  const UiFont* previous = UiInstalledFont(20);
  UiInstallFont(20, UiGetDefaultFont());
  const UiRect& c = page->clientRect;
  auto* bar = new SelectorBar(listener, UiRect::Of(page->realRect.left, c.top + 67, page->realRect.right, c.top + 81),
                              made, count);
  UiInstallFont(20, previous);
  return bar;
}

const char* const* LetterKeyPage::Layout() {
  switch (StupGetSoftkey()) {
    case 2:
      return kKeyLayoutFrench;
    case 3:
      return kKeyLayoutGerman;
    default:
      return kKeyLayoutEnglish;
  }
}

LetterKeyPage::LetterKeyPage(const UiRect& rect)
    : KeyPage(rect, 33), lettersGroup_(new KeyGroup(this)), rowsGroup_(new KeyGroup(this)) {
  const int l = clientRect.left, t = clientRect.top;
  static const SelectorMessageItem kItems[] = {
      {335, kKeySelectGreek}, {322, kKeySelectMath}, {326, kSelectorSpace}, {327, kKeySelectSymbols}, {95, kSelectorExe}};
  bar_ = MakePageSelectorBar(this, this, kItems, 5);
  static const uint16_t kEqual[] = {kKeySelectGreek, kKeySelectMath, kKeySelectSymbols};
  bar_->EqualizeWidths(kEqual, 3);
  bar_->Stretch(kSelectorSpace);
  Add(bar_, false);

  // The character rows with their pagers and caps key.
  for (int i = 0; i < 5; ++i) {
    charRows_[i] = new KeyGrid(this, UiPoint{int16_t(l + 1), int16_t(t + 13 * i)}, 12, 1, 12, 13, 0x8001);
    charRows_[i]->SetKeyFlags(kKeyJoined);
    rowsGroup_->Append(charRows_[i]);
  }
  previous_ = new KeyButton(UiRect::Of(l + 147, t, l + 158, t + 20), "", kKeyId, 0xA000);
  next_ = new KeyButton(UiRect::Of(l + 147, t + 23, l + 158, t + 43), "", kKeyId, 0xA000);
  previous_->SetRouted(false);
  next_->SetRouted(false);
  rowsCaps_ = new CapsKey(this, UiRect::Of(l + 147, t + 49, l + 158, t + 65), kKeyId, 0xA000);
  rowsGroup_->Append(previous_);
  rowsGroup_->Append(next_);
  rowsGroup_->Append(rowsCaps_);
  FillRows();
  UpdatePagers();

  // The letters in the layout of the setting, split over four rows.
  static const int kCount[4] = {11, 11, 11, 10};
  // Rows three and four start further right to leave room for the caps key (up to l + 15) and the
  // shift key (up to l + 21).
  static const int kLeft[4] = {1, 5, 15, 21};
  const char* const* layout = Layout();
  int start = 0;
  for (int row = 0; row < 4; ++row) {
    KeyGrid* g = new KeyGrid(this, UiPoint{int16_t(l + kLeft[row]), int16_t(t + 16 * row)}, kCount[row], 1, 13, 16,
                             0x8001);
    if (row == 0) g->SetKeyFlags(kKeyNotch);
    for (int layer = 0; layer < 4; ++layer) {
      if (!layout[layer]) continue;
      // A layer is one run of 43 characters, cut by character and not by byte: the rows start at
      // 0, 11, 22 and 33. A null layer is left unset.
      const MbString text(layout[layer]);
      MbString part;
      for (int i = start; i < start + kCount[row]; ++i) part.Append(MbString::FromChar(text.CharAt(i)));
      g->SetStringLayer(part.Text(), layer);
    }
    start += kCount[row];
    letterRows_[row] = g;
    lettersGroup_->Append(g);
  }
  lettersCaps_ = new CapsKey(this, UiRect::Of(l + 1, t + 32, l + 15, t + 48), kKeyId, 0xA000);
  lettersCaps_->SetKeyFlags(kKeyNotch);
  shift_ = new ShiftKey(this, UiRect::Of(l + 1, t + 48, l + 21, t + 64), kKeyId, 0xA000);
  shift_->SetKeyFlags(kKeyNotch);
  auto* del = new TextKey(UiRect::Of(l + 144, t, l + 157, t + 16), "\xEE\xA1", "\x08", kKeyId, 0xA000);
  lettersGroup_->Append(lettersCaps_);
  lettersGroup_->Append(shift_);
  lettersGroup_->Append(del);
  lettersGroup_->Show(false, false);
}

LetterKeyPage::~LetterKeyPage() {
  delete lettersGroup_;
  delete rowsGroup_;
}

// Each row gets as many columns as its string has characters, so a shorter row has fewer keys.
void LetterKeyPage::FillRows() {
  const KeyCharSet& set = table_[setIndex_];
  for (int i = 0; i < 5; ++i) {
    const char* row = set.rows[i];
    charRows_[i]->SetStringLayer(row, 0);
    charRows_[i]->SetColumns(MbString(row).CharCount());
  }
}

// An arrow is solid while there is a set that way: with three sets at index 0, the previous one is
// dotted and the next one solid.
void LetterKeyPage::UpdatePagers() {
  previous_->SetBitmap(KeyPagerImage(false, setIndex_ > 0));
  next_->SetBitmap(KeyPagerImage(true, setIndex_ < setCount_ - 1));
}

void LetterKeyPage::EndShift() {
  if (!shiftFlag) return;
  shiftFlag = 0;
  Refresh();
}

void LetterKeyPage::Resize(const UiRect& rect) {
  // The distance must be taken before the base call, while realRect still holds the old place.
  const int dx = rect.left - realRect.left, dy = rect.top - realRect.top;
  lettersGroup_->MoveHidden(dx, dy);
  rowsGroup_->MoveHidden(dx, dy);
  KeyPage::Resize(rect);
}

void LetterKeyPage::OnSelect(uint16_t oldId, uint16_t newId) {
  if (oldId == newId) return;
  auto groupFor = [&](uint16_t id) {
    return id >= kKeySelectGreek && id <= kKeySelectSymbols ? rowsGroup_ : lettersGroup_;
  };
  KeyGroup* from = groupFor(oldId);
  KeyGroup* to = groupFor(newId);
  if (to == rowsGroup_) {
    const uint16_t capsStyle = rowsCaps_->style;
    if (newId == kKeySelectGreek) {
      table_ = kKeySetsGreek, setCount_ = 3;
      rowsCaps_->SetStyle(capsStyle & static_cast<uint16_t>(~kKeyInert));
    } else {
      table_ = newId == kKeySelectMath ? kKeySetsMath : kKeySetsSymbols;
      setCount_ = newId == kKeySelectMath ? 3 : 2;
      rowsCaps_->SetStyle(capsStyle | kKeyInert);
    }
    // Go back to the first set before filling: an index of 2 left from the Greek table would lie
    // past the two symbol sets.
    setIndex_ = 0;
    FillRows();
    UpdatePagers();
  }
  shiftFlag = capsFlag = 0;
  if (from != to) {
    from->Hide(false);
    to->Show(false, false);
  }
  Refresh();
}

int16_t LetterKeyPage::Message(UiMessage& m) {
  if (m.type == kKeyClick && (m.source == previous_ || m.source == next_)) {
    // At either end the click is used up without effect: at index 2 of 3, next wants 3, which
    // fails the range test.
    const int wanted = setIndex_ + (m.source == next_ ? 1 : -1);
    if (wanted >= 0 && wanted < setCount_) {
      setIndex_ = static_cast<int16_t>(wanted);
      FillRows();
      UpdatePagers();
      Refresh();
    }
    return 0;
  }
  if (m.type == kUiMsgHide) shiftFlag = 0;
  return KeyPage::Message(m);
}
