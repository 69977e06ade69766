// LetterKeyPage: the typewriter page of the soft keyboard in its national
// layout, and the character rows of the αβγ, MATH and SMBL sets.
#pragma once

#include <cstdint>

#include "ui/key_button.h"
#include "ui/key_page.h"
#include "ui/key_tables.h"
#include "ui/selector_bar.h"

// Selector ids of the letter page.
constexpr uint16_t kKeySelectGreek = 2252;
constexpr uint16_t kKeySelectMath = 2253;
constexpr uint16_t kKeySelectSymbols = 2254;
// The id of individual keys; their clicks arrive as this signal.
constexpr uint16_t kKeyId = 3000;
constexpr uint16_t kKeyClick = kKeyId * 16 + 136;

// Builds the selector bar of a page along (page left, T + 67) to (page right,
// T + 81) with font 20 set to the default font; the items' captions are
// message numbers.
struct SelectorMessageItem {
  int message;
  uint16_t id;
};
SelectorBar* MakePageSelectorBar(UiWindow* page, SelectorListener* listener, const SelectorMessageItem* items,
                                 int count);

class LetterKeyPage : public KeyPage, public SelectorListener {
 public:
  explicit LetterKeyPage(const UiRect& rect);
  ~LetterKeyPage() override;

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  void EndShift() override;
  void OnSelect(uint16_t oldId, uint16_t newId) override;

  // The layout the "softkey" setting chooses: 2 French, 3 German, else English.
  static const char* const* Layout();

  KeyGrid* LetterRow(int i) const { return letterRows_[i]; }
  KeyGrid* CharacterRow(int i) const { return charRows_[i]; }
  KeyButton* PreviousSet() const { return previous_; }
  KeyButton* NextSet() const { return next_; }
  CapsKey* RowsCapsKey() const { return rowsCaps_; }
  CapsKey* LettersCapsKey() const { return lettersCaps_; }
  ShiftKey* LettersShiftKey() const { return shift_; }
  SelectorBar* Bar() const { return bar_; }
  bool ShowsCharacterRows() const { return rowsGroup_->IsShown(); }
  int SetIndex() const { return setIndex_; }
  int SetCount() const { return setCount_; }

 private:
  void FillRows();
  void UpdatePagers();

  KeyGroup* lettersGroup_;
  KeyGroup* rowsGroup_;
  KeyGrid* charRows_[5] = {};
  KeyGrid* letterRows_[4] = {};
  KeyButton* previous_ = nullptr;
  KeyButton* next_ = nullptr;
  CapsKey* rowsCaps_ = nullptr;
  CapsKey* lettersCaps_ = nullptr;
  ShiftKey* shift_ = nullptr;
  SelectorBar* bar_ = nullptr;
  const KeyCharSet* table_ = kKeySetsGreek;
  int16_t setCount_ = 3;
  int16_t setIndex_ = 0;
};

// The pager pictures of the character rows, 9 x 18: previous (double up-arrow)
// or next (double down-arrow), solid or dotted.
const UiBitmap* KeyPagerImage(bool next, bool solid);
