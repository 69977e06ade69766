// The Set Calculation dialog.
#include "apps/stat/app/set_calc_dialog.h"

#include <cctype>
#include <cstring>
#include <string>

#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_list_selector.h"
#include "apps/stat/app/stat_result_codes.h"
#include "apps/stat/app/stat_result_page.h"
#include "apps/stat/app/stat_lists.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message.h"
#include "ui/ui_message_window.h"

namespace {

// Builds the rows that a calculation kind needs, runs that calculation when OK is pressed and
// shows its results on a modal page. The constructor leaves the selectors of unused rows null, and
// the later steps test those pointers to see which options apply. A signal from the x, y or
// frequency selector rebuilds the residual selector, so that its choices follow the other three.
// On OK, Message calls Run, which hands the selections to a StatCalc and copies its values into
// the dialog's arrays. Message then records the calculation for the graph and opens the page that
// matches the kind.
constexpr uint16_t kLabelStyle = 0x4041;
constexpr uint16_t kItemStyle = 0xA041;
constexpr uint16_t kButtonStyle = 0x8080;
constexpr uint16_t kChoiceSignalMask = 0x2000;
constexpr int kStupFlagLinearForm = 51;
constexpr int kNameField = 9;
constexpr int kPageOffset = 5;

// Each control id owns a block of 16 message types, so a signal must stay below 16 or it would
// read as one of the next id. OK (1002) with signal 8 gives the base plus 16040.
uint16_t Signal(uint16_t id, uint16_t signal) { return static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + signal); }

// The listed kinds map to kind + 542, for example 13 to 555. Kind 14 and unknown kinds share 545
// with kind 3.
int NameMessage(int kind) {
  switch (kind) {
    case 1: return 543;
    case 2: return 544;
    case 4: return 546;
    case 5: return 547;
    case 6: return 548;
    case 7: return 549;
    case 8: return 550;
    case 9: return 551;
    case 10: return 552;
    case 11: return 553;
    case 12: return 554;
    case 13: return 555;
    default: return 545;
  }
}

bool IsRegression(int kind) { return kind >= 3 && kind <= 14; }

UiRect Rect(int l, int t, int r, int b) {
  return UiRect::Of(static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b));
}

// The casts matter because tolower is undefined for negative char values. Texts of different
// length fail where the shorter one ends, as its terminator differs from the other's character.
bool SameText(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    if (!*a) return true;
  }
}

}  // namespace

SetCalcDialog::SetCalcDialog(SetCalcParams* params)
    : Dialog(2, 0, MsgGetText(656), nullptr, 2, 0), params_(params) {
  const int kind = params_ ? params_->kind : 1;
  const int L = clientRect.left, T = clientRect.top, R = clientRect.right, B = clientRect.bottom;
  // Where "system\residual" stands among the list names (letter case ignored).
  {
    // This selector is never added to the dialog; it only supplies the item texts and goes away at
    // the end of the block.
    StatListSelector probe(Rect(L, T, R, T + 60), kXListId, false, nullptr, 0);
    int index = -1;
    for (int k = 0; k < probe.ItemCount() && index < 0; ++k) {
      auto* item = dynamic_cast<UiTextButton*>(probe.ItemAt(k));
      if (item && item->Text() && SameText(item->Text(), "system\\residual")) index = k;
    }
    // Positions become 1-based here, so the sixth item gives 6, and 0 is left to mean that the
    // list was not found.
    residualIndex_ = index + 1;
  }
  // The array starts zeroed, so the entry after this one already ends the exclusions.
  residualExclusions_[0] = static_cast<uint16_t>(residualIndex_);
  const uint16_t* listExclusions = residualIndex_ > 0 ? residualExclusions_ : nullptr;

  auto* name = new UiTextButton(Rect(L + 7, T + 2, R - 4, T + 13), MsgGetText(NameMessage(kind)), 0, kLabelStyle);
  name->RemoveStatus(kUiCanFocus);
  Add(name, false);
  auto* ok = new UiPrompt(Rect(L + 30, B - 15, L + 69, B - 3), MsgGetText(93), kOkId, kButtonStyle);
  auto* cancel = new UiPrompt(Rect(L + 76, B - 15, L + 115, B - 3), MsgGetText(94), kCancelId, kButtonStyle);
  Add(ok, false);
  Add(cancel, false);

  // Row 0 holds the calculation name. The counter advances only for controls that exist, so no
  // gaps appear: kind 3 puts its residual row at 5 (T + 77), kind 12, which has no frequency, at 4
  // (T + 62).
  int row = 1;
  const int listLeft = L + 50;
  auto rowTop = [&](int r) { return T + 2 + kRowHeight * r; };
  const int xRow = row++;
  x_ = new StatListSelector(Rect(listLeft, rowTop(xRow), R - 4, rowTop(xRow) + 60), kXListId, false, listExclusions, 0);
  if (kind != 1) {
    const int r = row++;
    y_ = new StatListSelector(Rect(listLeft, rowTop(r), R - 4, rowTop(r) + 60), kYListId, false, listExclusions, 1);
    AddRow(r, 588, y_);
  }
  // For kinds 12 and 13 freq_ stays null, and Run then calculates with a frequency of one.
  if (kind != 12 && kind != 13) {
    const int r = row++;
    freq_ = new StatListSelector(Rect(listLeft, rowTop(r), R - 4, rowTop(r) + 60), kFreqId, true, listExclusions, 0);
    AddRow(r, 589, freq_);
  }
  if (IsRegression(kind)) {
    const int r = row++;
    formula_ = new UiDropDownList(Rect(L + 100, rowTop(r), R - 4, rowTop(r) + 60), kFormulaId, 2);
    formula_->signalMask |= kChoiceSignalMask;
    formula_->AddToEnd(new UiTextButton(0, 0, MsgGetText(140), 1, kItemStyle), false);
    // Item 0 is the entry added above, so the position of each later item equals its function
    // number: y5 is item 5 with id 6. Run relies on this when it passes the position to
    // CopyFormula.
    for (int n = 1; n <= kGraphFunctions; ++n) {
      const std::string text = "y" + std::to_string(n);
      formula_->AddToEnd(new UiTextButton(0, 0, text.c_str(), static_cast<uint16_t>(n + 1), kItemStyle), false);
    }
    formula_->SelectIndex(0);
    StatFoldList(formula_, 61);
    AddRow(r, 590, formula_);
    residualTop_ = rowTop(row++);
    // The starting x and y choices are the first and the second list.
    residualExclusions_[0] = 1;
    residualExclusions_[1] = 2;
    // If "system\residual" was not found this entry is 0 and ends the exclusions after the first
    // two.
    residualExclusions_[2] = static_cast<uint16_t>(residualIndex_);
    residualExclusions_[3] = 0;
    residual_ = MakeResidualSelector();
    auto* label = new UiTextButton(Rect(L + 7, residualTop_, L + 99, residualTop_ + 12), MsgGetText(591), 0,
                                   kLabelStyle);
    label->RemoveStatus(kUiCanFocus);
    Add(label, false);
    Add(residual_, false);
  }
  AddRow(xRow, 587, x_);
  SetFocusTarget(x_);
}

SetCalcDialog::~SetCalcDialog() { delete calc_; }

// Only the label is positioned here. The control must already have been built with the top of the
// same row, since its left edge sets the label's width.
void SetCalcDialog::AddRow(int row, int message, UiObject* control) {
  const int L = clientRect.left, T = clientRect.top;
  const int top = T + 2 + kRowHeight * row;
  // The label takes the row up to its control, which starts further right on some rows.
  auto* label = new UiTextButton(Rect(L + 7, top, control->realRect.left - 2, top + 12), MsgGetText(message), 0,
                                 kLabelStyle);
  label->RemoveStatus(kUiCanFocus);
  Add(label, false);
  Add(control, false);
}

// Needs residualTop_ and the exclusions to be set beforehand. The caller adds the returned
// selector to the dialog.
StatListSelector* SetCalcDialog::MakeResidualSelector() {
  const int L = clientRect.left, R = clientRect.right;
  return StaResidualListSelector(Rect(L + 100, residualTop_, R - 4, residualTop_ + 60), kResidualId, 0,
                                 residualExclusions_);
}

// The old selector is replaced by a new one, and the previous choice and the input focus are then
// carried over. Without a residual row there is nothing to do.
void SetCalcDialog::RefreshResidualSelector() {
  if (!residual_) return;
  // The chosen lists by their item ids, which stay the same whatever is left out.
  int n = 0;
  if (x_ && x_->CurrentIndex() != UiItemListBase::kNone) residualExclusions_[n++] = x_->CurrentId();
  if (y_ && y_->CurrentIndex() != UiItemListBase::kNone) residualExclusions_[n++] = y_->CurrentId();
  // Item 0 of the frequency selector is not counted as a list. At most five of the eight entries
  // are used, the closing 0 included.
  if (freq_ && freq_->CurrentIndex() != UiItemListBase::kNone && freq_->CurrentIndex() > 0)
    residualExclusions_[n++] = freq_->CurrentId();
  if (residualIndex_ > 0) residualExclusions_[n++] = static_cast<uint16_t>(residualIndex_);
  residualExclusions_[n] = 0;

  // Both values must be read before the old selector is deleted below.
  const uint16_t index = residual_->CurrentIndex();
  const uint16_t identity = residual_->CurrentId();
  ObjectManager* manager = UiGetObjectManager();
  UiObject* focus = manager ? manager->GetInputTarget() : nullptr;
  Remove(residual_, false);
  // A focus on the old selector is dropped, because the pointer would dangle after the delete.
  if (focus == residual_) focus = nullptr;
  delete residual_;
  residual_ = MakeResidualSelector();
  Add(residual_, false);
  // Positions shift when the exclusions change, so the choice is looked up by id. If the chosen
  // residual list has just been picked as x, its id is gone and item 1 is taken instead. With item
  // 0 or no selection the new selector keeps its initial state.
  if (index != UiItemListBase::kNone && index > 0) {
    int chosen = 1;  // "On"
    for (int k = 0; k < residual_->ItemCount(); ++k)
      if (residual_->ItemAt(k)->id == identity) chosen = k;
    residual_->SelectIndex(chosen);
    StatFoldList(residual_, 61);
  }
  if (manager && focus) manager->SetFocus(focus);
}

// Both buffers must hold kNameField bytes. They are cleared first, so a null selector yields empty
// names.
void SetCalcDialog::SelectedList(StatListSelector* selector, char* folder, char* name) const {
  std::memset(folder, 0, kNameField);
  std::memset(name, 0, kNameField);
  if (selector) selector->GetSelection(folder, name);
}

// Each step runs only while the code is still 0, but the work lists are deleted on every path. A
// failure in the residual or formula step comes after StoreResults has already succeeded.
int SetCalcDialog::Run() {
  const int kind = params_ ? params_->kind : 1;
  // A second press of OK starts from a new StatCalc, so a pointer obtained from Calc() does not
  // survive another run.
  delete calc_;
  calc_ = new StatCalc();
  calc_->valid = 0;
  char folder[kNameField], name[kNameField];
  SelectedList(x_, folder, name);
  calc_->SetXList(folder, name, true);
  if (kind != 1) {
    SelectedList(y_, folder, name);
    calc_->SetYList(folder, name, true);
  }
  if (freq_) {
    // A true result means the frequency is the number one and no list is passed. Otherwise the
    // names are read again through SelectedList.
    const bool one = freq_->ParseSelection(folder, name);
    if (!one) SelectedList(freq_, folder, name);
    if (params_) params_->freqIsOne = one ? 1 : 0;
    calc_->SetFreq(one ? nullptr : folder, one ? nullptr : name, one, true);
  } else {
    calc_->SetFreq(nullptr, nullptr, true, true);
  }
  calc_->SetKind(kind, true);
  uint16_t code = calc_->Run(true);
  if (code == 0) code = calc_->StoreResults();
  if (code == 0) {
    // All three arrays are filled whatever the kind; Message later picks the one its page shows.
    for (int k = 0; k < 14; ++k) oneVar_[k] = calc_->values[k];
    for (int k = 0; k < 16; ++k) twoVar_[k] = calc_->values[k];
    for (int k = 0; k < 14; ++k) regression_[k] = calc_->values[k];
    if (residual_) {
      const uint16_t index = residual_->CurrentIndex();
      // Item 0 or no selection removes the stored residuals, item 1 writes only the "system" list,
      // and items from 2 on write the chosen list first and then the "system" one, which is
      // skipped if the first fails.
      if (index == 0 || index == UiItemListBase::kNone) {
        StaDeleteResultVar(stat_result::kResidual);
      } else {
        if (index >= 2) {
          residual_->ParseSelection(folder, name);
          code = calc_->MakeResidualList(folder, name);
        }
        if (code == 0) {
          char residualName[4] = {};
          StaResultVarName(stat_result::kResidual, residualName);
          code = calc_->MakeResidualList("system", residualName);
        }
      }
    }
    if (code == 0 && formula_) {
      const uint16_t index = formula_->CurrentIndex();
      if (index != UiItemListBase::kNone && !calc_->CopyFormula(index)) code = kStatErrorInsufficientMemory;
    }
  }
  calc_->DeleteWorkLists();
  resultCode_ = code;
  return code;
}

int16_t SetCalcDialog::Message(UiMessage& m) {
  if (m.type == Signal(kXListId, 13) || m.type == Signal(kYListId, 13) || m.type == Signal(kFreqId, 13)) {
    RefreshResidualSelector();
    return 0;
  }
  if (m.type == Signal(kOkId, 8)) {
    // The previous graph record is cleared before the run, so a failed calculation leaves none; it
    // is set again only after success.
    StaClearPreviousRegGraph();
    const int code = Run();
    if (code != 0) {
      SysShowError(code, 0);
    } else {
      char folder[kNameField], name[kNameField];
      SelectedList(x_, folder, name);
      // The names must be in calc_ before StaSetPreviousRegGraph receives it below.
      calc_->SetXList(folder, name, false);
      if (y_) {
        SelectedList(y_, folder, name);
        calc_->SetYList(folder, name, false);
      }
      if (freq_ && !params_->freqIsOne) {
        SelectedList(freq_, folder, name);
        calc_->SetFreq(folder, name, false, false);
      }
      StaSetPreviousRegGraph(*calc_);
      const int kind = params_->kind;
      StatResultPage* page = nullptr;
      if (kind == 1) {
        page = new StatResultPage(kPageOffset, 0, StatResultForm::kOneVariable, oneVar_, 1);
      } else if (kind == 2) {
        page = new StatResultPage(kPageOffset, 0, StatResultForm::kTwoVariable, twoVar_, 2);
      } else {
        // Only the page changes form here: the calculation itself ran as kind 3.
        const int shown = kind == 3 && StupGetFlag(kStupFlagLinearForm) == 1 ? 14 : kind;
        page = new StatResultPage(kPageOffset, 0, StatResultForm::kRegression, regression_, shown);
      }
      page->RunModal();
    }
  }
  // OK reaches the base class after a failed run too, once the error has been shown.
  return Dialog::Message(m);
}

// params is declared before the holder and so outlives the dialog, which keeps a pointer to it.
int StatRunCalcDialog(int kind) {
  SetCalcParams params;
  params.kind = static_cast<int16_t>(kind);
  ModalHolder holder(new SetCalcDialog(&params));
  return holder.Run();
}
