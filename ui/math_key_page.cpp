/*
 * Builds the keys of two soft-keyboard pages and switches their panels when the selector bar
 * reports a new id. Keys that stay in place are added straight to the page; those that come and go
 * sit in groups, which NewGroup records for moving and deletion. OnSelect asks GroupForId for the
 * old and the new panel, lets Prepare load the new one, then hides and shows. MathKeyPage reuses
 * one grid for its function and CALC panels by swapping tables, while TemplateKeyPage keeps
 * separate groups for its basic, CALC and ADV templates.
 */
#include "ui/math_key_page.h"

#include "ui/key_tables.h"
#include "ui/letter_key_page.h"
#include "ui/template_icon_font.h"

// Only makes the grid; the caller still has to Add it to the page or Append it to a group.
KeyGrid* SelectorKeyPage::Grid(int x, int y, int columns, int rows, int w, int h, KeyPage* owner) {
  auto* g = new KeyGrid(owner, UiPoint{int16_t(x), int16_t(y)}, columns, rows, w, h, 0x8001);
  g->SetKeyFlags(kKeyJoined);
  return g;
}

SelectorKeyPage::SelectorKeyPage(const UiRect& rect) : KeyPage(rect, 33) {
  top_ = NewGroup();
  shortTop_ = NewGroup();
}

SelectorKeyPage::~SelectorKeyPage() {
  for (KeyGroup* g : groups_) delete g;
}

// groups_ is what the destructor deletes and Resize moves, so a panel group made without this call
// would miss both.
KeyGroup* SelectorKeyPage::NewGroup() {
  groups_.push_back(new KeyGroup(this));
  return groups_.back();
}

void SelectorKeyPage::BuildCommonKeys() {
  const int l = clientRect.left, t = clientRect.top, r = clientRect.right;
  // The two top rows, delete, operators, ans and the digits.
  KeyGrid* top = Grid(l + 1, t, 12, 1, 12, 13, nullptr);
  top->SetStringLayer("\xEE\x04\xED\x6E\xEE\x01\xEE\x05(),\xEE\x0F\xED\xB8\xED\xB9\xED\xBA\xED\xB4", 0);
  top_->Append(top);
  // Starts at l + 97, which is l + 1 plus eight 12-wide columns: the brackets, the comma and
  // 0xEE0F take the place of the long row's last four keys.
  KeyGrid* shortTop = Grid(l + 97, t, 4, 1, 12, 13, nullptr);
  shortTop->SetStringLayer("(),\xEE\x0F", 0);
  shortTop_->Append(shortTop);
  auto* del = new TextKey(UiRect::Of(l + 145, t, r - 1, t + 13), "\xEE\xA1", "\x08", kKeyId, 0xA000);
  del->SetKeyFlags(kKeyJoined);
  Add(del, false);
  KeyGrid* operators = Grid(r - 25, t + 15, 2, 3, 12, 13, nullptr);
  // The two strings differ only in the fourth key: 0xEE15 in the first, a plain slash in the
  // second.
  operators->SetStringLayer2("^=\xEE\x10\xEE\x15+-", "^=\xEE\x10/+-", 0);
  Add(operators, false);
  auto* ans = new TextKey(UiRect::Of(r - 25, t + 54, r - 1, t + 67), "ans", "ans", kKeyId, 0xA000);
  ans->SetKeyFlags(kKeyJoined);
  Add(ans, false);
  digits_ = Grid(r - 70, t + 15, 3, 4, 14, 13, nullptr);
  digits_->SetStringLayer("7894561230.\xEE\x03", 0);
  Add(digits_, false);
}

void SelectorKeyPage::BuildOptnAndVar() {
  const int l = clientRect.left, t = clientRect.top;
  optnGroup_ = NewGroup();
  varGroup_ = NewGroup();
  static const char* const kRelationCaptions[12] = {"\xEE\x11", "<", ">", "\xEE\x12", "\xEE\x13", "\xED\xFA",
                                                    "\x22",     "#", "|", "\xEE\x0B", "n",        "\xED\xFB"};
  // Matches the captions except for the tenth key, whose text adds an opening parenthesis.
  static const char* const kRelationTexts[12] = {"\xEE\x11", "<", ">", "\xEE\x12", "\xEE\x13", "\xED\xFA",
                                                 "\x22",     "#", "|", "\xEE\x0B(", "n",       "\xED\xFB"};
  KeyGrid* relations = Grid(l + 1, t + 15, 6, 2, 14, 13, nullptr);
  relations->SetTableLayer(kRelationCaptions, kRelationTexts, 0);
  KeyGrid* sequences = Grid(l + 1, t + 41, 3, 2, 27, 13, nullptr);
  sequences->SetTableLayer(kMathOptnCaptions, kMathOptnTexts, 0);
  optnGroup_->Append(relations);
  optnGroup_->Append(sequences);

  // Begins at t + 1 and so covers the top row's left part; five 16-wide columns end at l + 81,
  // clear of the short row at l + 97.
  varLetters_ = Grid(l + 1, t + 1, 5, 4, 16, 11, this);
  MbString letters, more;
  // 0xEDA1 to 0xEDB4 are 20 characters, filling the 5 x 4 grid; the next loop's six fill the 3 x 2
  // grid.
  for (uint16_t c = 0xEDA1; c <= 0xEDB4; ++c) letters.Append(MbString::FromChar(c));
  for (uint16_t c = 0xEDB5; c <= 0xEDBA; ++c) more.Append(MbString::FromChar(c));
  varLetters_->SetStringLayer(letters.Text(), 0);
  // Continues the letters below their fourth row (t + 1 + 4 * 11 = t + 45) from the third column
  // on; the caps key takes the two columns to its left.
  KeyGrid* uz = Grid(l + 33, t + 45, 3, 2, 16, 11, this);
  uz->SetStringLayer(more.Text(), 0);
  varCaps_ = new CapsKey(this, UiRect::Of(l + 1, t + 51, l + 31, t + 65), kKeyId, 0xA000);
  varGroup_->Append(varLetters_);
  varGroup_->Append(uz);
  varGroup_->Append(varCaps_);
}

// Equal ids are ignored. Prepare runs before the new panel is shown, so the panel appears with its
// final tables.
void SelectorKeyPage::OnSelect(uint16_t oldId, uint16_t newId) {
  if (oldId == newId) return;
  KeyGroup* from = GroupForId(oldId);
  KeyGroup* to = GroupForId(newId);
  Prepare(newId);
  // Hide must come before Show because both ids can share a group: from functions to CALC on
  // MathKeyPage, from and to are the same, and the other order would leave no panel.
  from->Hide(false);
  to->Show(false, false);
  if ((oldId == kKeySelectVar) != (newId == kKeySelectVar)) {
    // The variable letters leave room only for the short top row.
    if (newId == kKeySelectVar) {
      top_->Hide(false);
      shortTop_->Show(false, false);
    } else {
      shortTop_->Hide(false);
      top_->Show(false, false);
    }
  }
  // Caps last only while VAR is selected and shift only while TRIG is, so neither carries over
  // into another panel.
  if (newId != kKeySelectVar) capsFlag = 0;
  if (newId != kKeySelectTrig) shiftFlag = 0;
  Refresh();
}

// The groups need only the shift of the top left corner, measured against realRect before
// KeyPage::Resize gets the new rectangle.
void SelectorKeyPage::Resize(const UiRect& rect) {
  const int dx = rect.left - realRect.left, dy = rect.top - realRect.top;
  for (KeyGroup* g : groups_) g->MoveHidden(dx, dy);
  KeyPage::Resize(rect);
}

int16_t SelectorKeyPage::Message(UiMessage& m) {
  if (m.type == kUiMsgHide) shiftFlag = 0;
  return KeyPage::Message(m);
}

// ---------------------------------------------------------------------------
// MathKeyPage

MathKeyPage::MathKeyPage(const UiRect& rect) : SelectorKeyPage(rect) {
  const int l = clientRect.left, t = clientRect.top;
  BuildCommonKeys();
  static const SelectorMessageItem kItems[] = {
      {323, kKeySelectTrig}, {328, kKeySelectCalc}, {324, kKeySelectOptn}, {329, kKeySelectVar}, {95, kSelectorExe}};
  // The last argument is the number of entries in kItems and has to change with it.
  bar_ = MakePageSelectorBar(this, this, kItems, 5);
  bar_->Fill(kSelectorExe);
  Add(bar_, false);

  functionGroup_ = NewGroup();
  functions_ = Grid(l + 1, t + 15, 3, 4, 27, 13, nullptr);
  functions_->SetTableLayer(kMathFunctionCaptions, kMathFunctionTexts, 0);
  functionGroup_->Append(functions_);

  trigGroup_ = NewGroup();
  KeyGrid* units = Grid(l + 59, t + 15, 2, 1, 12, 13, nullptr);
  units->SetStringLayer("\xEE\x06\xEE\x07", 0);
  hyp_ = new ShiftKey(this, UiRect::Of(l + 1, t + 15, l + 23, t + 28), kKeyId, 0xA000);
  hyp_->SetCaptions("hyp", nullptr);
  hyp_->SetKeyFlags(kKeyJoined);
  trig_ = Grid(l + 1, t + 28, 2, 3, 41, 13, this);
  trig_->SetTableLayer(kMathTrigCaptions, kMathTrigTexts, 0);
  // The same six keys carry a second layer for the hyp forms, next to the plain ones in layer 0.
  trig_->SetTableLayer(kMathHypCaptions, kMathHypTexts, 1);
  trigGroup_->Append(units);
  trigGroup_->Append(hyp_);
  trigGroup_->Append(trig_);

  BuildOptnAndVar();
  // Opens with the full top row and the function panel; the other panels wait for OnSelect.
  top_->Show(false, false);
  functionGroup_->Show(false, false);
}

// CALC has no case of its own: it shares functionGroup_ with the default ids, and Prepare tells
// them apart by the table it loads.
KeyGroup* MathKeyPage::GroupForId(uint16_t id) {
  switch (id) {
    case kKeySelectTrig:
      return trigGroup_;
    case kKeySelectOptn:
      return optnGroup_;
    case kKeySelectVar:
      return varGroup_;
    default:
      return functionGroup_;
  }
}

// Reloads the grid for each id that lands on functionGroup_, so going from CALC by way of OPTN to
// functions brings the function table back. TRIG, OPTN and VAR leave it alone.
void MathKeyPage::Prepare(uint16_t newId) {
  if (GroupForId(newId) != functionGroup_) return;
  if (newId == kKeySelectCalc) {
    functions_->SetTableLayer(kMathCalcCaptions, kMathCalcTexts, 0);
  } else {
    functions_->SetTableLayer(kMathFunctionCaptions, kMathFunctionTexts, 0);
  }
}

// ---------------------------------------------------------------------------
// TemplateKeyPage

TemplateKeyPage::TemplateKeyPage(const UiRect& rect) : SelectorKeyPage(rect) {
  const int l = clientRect.left, t = clientRect.top;
  BuildCommonKeys();
  static const SelectorMessageItem kItems[] = {{328, kKeySelectTemplateCalc},
                                               {1598, kKeySelectAdvanced},
                                               {324, kKeySelectOptn},
                                               {329, kKeySelectVar},
                                               {95, kSelectorExe}};
  bar_ = MakePageSelectorBar(this, this, kItems, 5);
  bar_->Fill(kSelectorExe);
  Add(bar_, false);

  basicGroup_ = NewGroup();
  calcGroup_ = NewGroup();
  advancedGroup_ = NewGroup();
  struct Layout {
    int x, y, columns, rows, w;
    const KeyTemplateRecord* records;
    KeyGroup* group;
  };
  // Not static, unlike kItems: the entries hold this page's own groups, and a second page would
  // otherwise append to the first one's. The basic panel stacks two grids, the second at 16 + 17 =
  // 33, with 3 * 28 and 4 * 21 both 84 wide.
  const Layout layouts[4] = {{1, 16, 3, 1, 28, kTemplateBasicTop, basicGroup_},
                             {1, 33, 4, 2, 21, kTemplateBasic, basicGroup_},
                             {1, 16, 3, 3, 28, kTemplateCalc, calcGroup_},
                             {1, 16, 3, 3, 28, kTemplateAdvanced, advancedGroup_}};
  for (int i = 0; i < 4; ++i) {
    const Layout& g = layouts[i];
    templates_[i] = Grid(l + g.x, t + g.y, g.columns, g.rows, g.w, 17, nullptr);
    templates_[i]->SetTemplateLayer(g.records, 0);
    templates_[i]->SetFont(UiTemplateIconFont());
    g.group->Append(templates_[i]);
  }
  BuildOptnAndVar();
  top_->Show(false, false);
  basicGroup_->Show(false, false);
}

// OPTN, VAR and the default only return their group and leave hiding and showing to OnSelect.
// Going from CALC to ADV, the first call shows CALC and the second hides it again and shows ADV,
// after which OnSelect repeats the hide and show.
KeyGroup* TemplateKeyPage::GroupForId(uint16_t id) {
  switch (id) {
    case kKeySelectOptn:
      return optnGroup_;
    case kKeySelectVar:
      return varGroup_;
    case kKeySelectTemplateCalc:
      basicGroup_->Hide(false);
      advancedGroup_->Hide(false);
      calcGroup_->Show(false, false);
      return calcGroup_;
    case kKeySelectAdvanced:
      calcGroup_->Hide(false);
      basicGroup_->Hide(false);
      advancedGroup_->Show(false, false);
      return advancedGroup_;
    default:
      return basicGroup_;
  }
}

// Asks the groups directly, since GroupForId would itself show CALC or ADV and so change the
// answer. The ids must map to the same groups as there.
bool TemplateKeyPage::Shows(uint16_t id) const {
  switch (id) {
    case kKeySelectOptn:
      return optnGroup_->IsShown();
    case kKeySelectVar:
      return varGroup_->IsShown();
    case kKeySelectTemplateCalc:
      return calcGroup_->IsShown();
    case kKeySelectAdvanced:
      return advancedGroup_->IsShown();
    default:
      return basicGroup_->IsShown();
  }
}
