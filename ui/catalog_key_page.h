// CatalogKeyPage: the command catalogue of the soft keyboard: a list of the
// entries of one form (all, functions, commands, system variables, the
// user's), a letter index to jump in it, and keys that type the chosen entry.
#pragma once

#include <cstdint>

#include "numtext/catalog.h"
#include "ui/key_button.h"
#include "ui/key_page.h"
#include "ui/list_box.h"

// The entries of one catalogue kind, seven rows at a time.
class CatalogSource : public ListItemSource {
 public:
  // Fills once from the first entry at "A".
  explicit CatalogSource(int kind);
  uint16_t Count() const override { return static_cast<uint16_t>(total_ < 0 ? 0 : total_); }
  // Fills the rows from index when it lies outside those held.
  const char* Item(int index) const override;
  ListItemSource* Clone() const override;
  // The index of the first entry that does not come before key (a letter or '*').
  int FindLetter(char key);
  // Forgets the rows held, so that the next Item fills them again.
  void Empty() { start_ = end_ = 0; }
  int Kind() const { return kind_; }

 private:
  void Fill(int start, char key) const;

  int kind_;
  mutable int total_ = 0;
  mutable int start_ = 0;
  mutable int end_ = 0;
  mutable char page_[kCatalogPageBytes] = {};
};

class CatalogKeyPage : public KeyPage {
 public:
  static constexpr int kLetterGroups = 3;

  explicit CatalogKeyPage(const UiRect& rect);

  int16_t Message(UiMessage& message) override;
  void Draw() override;

  UiListBox* List() const { return list_; }
  KeyGrid* Letters() const { return letters_; }
  KeyButton* PreviousLetters() const { return previous_; }
  KeyButton* NextLetters() const { return next_; }
  KeyButton* InputKey() const { return input_; }
  UiComboBox* Forms() const { return forms_; }
  int Kind() const { return kind_; }
  int LetterGroup() const { return group_; }

 private:
  void SetLetterGroup(int group);
  void Reload(int kind);
  void TypeSelected();

  TextKey* sender_;
  KeyButton* previous_;
  KeyButton* next_;
  KeyGrid* letters_;
  UiListBox* list_;
  UiComboBox* forms_;
  KeyButton* input_;
  const char* formTexts_[6] = {};
  int16_t kind_ = kCatalogAll;
  int16_t group_ = 0;
};

// The letter pagers' triangles, 4 x 7: left or right, solid or dotted.
const UiBitmap* CatalogPagerImage(bool right, bool solid);
