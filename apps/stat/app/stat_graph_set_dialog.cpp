// The "Set StatGraphs" dialog and its page.
#include "apps/stat/app/stat_graph_set_dialog.h"

#include <cstdio>
#include <cstring>

#include "apps/stat/app/stat_list_selector.h"
#include "apps/stat/app/stat_lists.h"
#include "storage/messages.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message.h"
#include "ui/ui_message_window.h"
#include "ui/ui_notebook.h"

namespace {

constexpr uint16_t kLabelStyle = 0x4041;
constexpr uint16_t kItemStyle = 0xA041;
constexpr uint16_t kButtonStyle = 0x8080;
// This is bit 13, the mask for the signal 13 that Message handles for the type list. Without it
// set in signalMask the list is not asked to report a choice.
constexpr uint16_t kChoiceSignalMask = 0x2000;
constexpr uint16_t kNotebookStyle = UiNotebook::kTextLabels | kUiFrameThin;
constexpr int kNameField = 9;

// Each control id owns 16 consecutive message numbers, so signal must stay within 0 to 15. For
// kTypeId 100 and signal 13 the result is kUiMsgSignalBase + 1613.
uint16_t Signal(uint16_t id, uint16_t signal) { return static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + signal); }

UiRect Rect(int l, int t, int r, int b) {
  return UiRect::Of(static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b));
}

// A label is a text button with its focus status taken away, so that focus does not stop on plain
// text.
UiTextButton* MakeLabel(const UiRect& rect, int message) {
  auto* label = new UiTextButton(rect, MsgGetText(message), 0, kLabelStyle);
  label->RemoveStatus(kUiCanFocus);
  return label;
}

// The type items in the order shown (ModBox is MedBox with "Show Outliers").
struct TypeItem {
  int message;
  uint16_t type;
};
// Type 6 has no item of its own, so positions and types drift apart: type 5 is at index 4 and type
// 7 at index 5. Changing the order or number of items means changing TypeIndex too.
constexpr TypeItem kTypeItems[] = {{630, 1},  {631, 2},  {632, 3},  {633, 4},  {634, 5},  {636, 7},
                                   {637, 8},  {638, 9},  {639, 10}, {640, 11}, {641, 12}, {642, 13},
                                   {643, 14}, {644, 15}, {645, 16}, {646, 17}, {647, 18}, {648, 19}};

// Turns a type into its position in kTypeItems. Type 6 shares index 4 with type 5, and later types
// lose one more place, so 7 gives 5 and 19 gives 17. Unknown types fall back to the first item.
int TypeIndex(uint32_t type) {
  if (type == 6) return 4;
  if (type >= 1 && type <= 5) return static_cast<int>(type) - 1;
  if (type >= 7 && type <= 19) return static_cast<int>(type) - 2;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// StatGraphPage

StatGraphPage::StatGraphPage(const UiRect& rect, StatGraphSetting* setting) : UiWindow(rect, 0), setting_(setting) {
  const int L = rect.left, T = rect.top;
  Add(MakeLabel(Rect(L + 2, T, L + 42, T + 15), 628), false);
  on_ = new UiRadioButton(L + 50, T + 1, MsgGetText(141), kOnId, 0x8000);
  off_ = new UiRadioButton(L + 100, T + 1, MsgGetText(140), kOffId, 0x8000);
  Add(on_, false);
  Add(off_, false);
  Add(MakeLabel(Rect(L + 2, T + 15, L + 42, T + 30), 152), false);
  // Counted inclusively, T + 16 to T + 91 is 76 pixel rows, the same open height that SelectType
  // gives to StatFoldList.
  type_ = new UiDropDownList(Rect(L + 50, T + 16, L + 140, T + 91), kTypeId, 2);
  type_->signalMask |= kChoiceSignalMask;
  for (const TypeItem& item : kTypeItems)
    type_->AddToEnd(new UiTextButton(0, 0, MsgGetText(item.message), item.type, kItemStyle), false);
  xLabel_ = MakeLabel(Rect(L + 2, T + 30, L + 42, T + 45), 587);
  Add(xLabel_, false);
  // The items must already be in the list here, because SelectType selects by index.
  SelectType();
  MakeXList();
  // Without a setting the page has neither radio button selected and no optional rows.
  if (setting_) {
    on_->SetSelected(setting_->on);
    off_->SetSelected(!setting_->on);
    LayoutRows(static_cast<int>(setting_->graphType));
  }
  Add(type_, false);
}

// Selects first and folds afterwards, since StatFoldList restores the full 76-row rectangle before
// folding.
void StatGraphPage::SelectType() {
  type_->SelectIndex(setting_ ? TypeIndex(setting_->graphType) : 0);
  StatFoldList(type_, 76);
}

// Builds a new selector instead of reselecting in the old one, because the selector's constructor
// is what adds an item for a stored list that the columns do not show. The old one leaves the
// window before it is deleted, so the window keeps no pointer to it.
void StatGraphPage::MakeXList() {
  const int L = realRect.left, T = realRect.top;
  if (xList_) {
    Remove(xList_, false);
    delete xList_;
    xList_ = nullptr;
  }
  const char* folder = setting_ ? setting_->xFolder : "";
  const char* name = setting_ ? setting_->xList : "";
  xList_ = new StatListSelector(Rect(L + 50, T + 31, L + 140, T + 106), kXListId, folder, name, false, true, nullptr);
  Add(xList_, false);
}

// Rows 1 to 3 are the fixed ones at offsets 0, 15 and 30, so the optional rows start at 45: row 5
// gives 60 and row 6 gives 75.
UiRect StatGraphPage::LabelRect(int row) const {
  const int offset = 45 + 15 * (row - 4);
  return Rect(realRect.left + 2, realRect.top + offset, realRect.left + 42, realRect.top + offset + 15);
}

// The rectangle is that of the open list, 76 pixel rows from one below the label's top, cut off at
// the page's bottom edge. With the page top at 0, row 4 spans 46 to 121 if the page is tall
// enough.
UiRect StatGraphPage::ControlRect(int row) const {
  const int offset = 45 + 15 * (row - 4);
  int bottom = realRect.top + offset + 76;
  if (bottom > realRect.bottom) bottom = realRect.bottom;
  return Rect(realRect.left + 50, realRect.top + offset + 1, realRect.left + 140, bottom);
}

// Deletes what the row holds and nulls both pointers, so clearing an empty row does nothing. The
// typed member that points to the same control (yList_, freq_, mark_ or outliers_) is left
// dangling, and the caller has to null it.
void StatGraphPage::ClearRow(Row* row) {
  for (UiObject** o : {reinterpret_cast<UiObject**>(&row->label), &row->control}) {
    if (!*o) continue;
    Remove(*o, false);
    delete *o;
    *o = nullptr;
  }
}

// Inverts the offsets of LabelRect and ControlRect. The integer division absorbs the extra pixel
// of ControlRect: on row 5 a control lies 61 below the page top, and (61 - 45) / 15 + 4 is 5.
int StatGraphPage::RowOf(const UiObject* control) const {
  if (!control) return 0;
  return (control->realRect.top - realRect.top - 45) / 15 + 4;
}

// Clearing comes before the range test, which is why row 0 serves as plain removal. The new
// selector reads its list from setting_, where Message has put earlier choices, so a choice
// survives a change of layout.
void StatGraphPage::SetYListRow(int row) {
  ClearRow(&yRow_);
  yList_ = nullptr;
  if (row < 4 || row > 6) return;
  yRow_.label = MakeLabel(LabelRect(row), 588);
  yList_ = new StatListSelector(ControlRect(row), kYListId, setting_ ? setting_->yFolder : "",
                                setting_ ? setting_->yList : "", false, true, nullptr);
  yRow_.control = yList_;
  Add(yRow_.label, false);
  Add(yList_, false);
}

void StatGraphPage::SetFreqRow(int row) {
  ClearRow(&freqRow_);
  freq_ = nullptr;
  if (row < 4 || row > 6) return;
  freqRow_.label = MakeLabel(LabelRect(row), 589);
  // This selector also offers "1". An empty freqList matches no list, so the selection stays at
  // index 0, where "1" stands; TakeList in turn stores "1" as empty names.
  freq_ = new StatListSelector(ControlRect(row), kFreqId, setting_ ? setting_->freqFolder : "",
                               setting_ ? setting_->freqList : "", true, true, nullptr);
  freqRow_.control = freq_;
  Add(freqRow_.label, false);
  Add(freq_, false);
}

void StatGraphPage::SetMarkRow(int row) {
  ClearRow(&markRow_);
  mark_ = nullptr;
  if (row < 4 || row > 6) return;
  markRow_.label = MakeLabel(LabelRect(row), 629);
  // With no setting the mark type is 1, the first item.
  mark_ = new StatMarkSelector(ControlRect(row), setting_ ? static_cast<int>(setting_->markType) : 1, kMarkId);
  markRow_.control = mark_;
  Add(markRow_.label, false);
  Add(mark_, false);
}

// This row has no separate label, since the check box carries its own text. A checked box stands
// for graph type 6 and an unchecked one for type 5.
void StatGraphPage::SetOutliersRow(int row) {
  ClearRow(&outliersRow_);
  outliers_ = nullptr;
  if (row < 4 || row > 6) return;
  const UiRect at = LabelRect(row);
  outliers_ = new UiCheckBox(at.left, at.top, MsgGetText(1634), kOutliersId, 0x8000);
  outliersRow_.control = outliers_;
  Add(outliers_, false);
  outliers_->SetChecked(setting_ && setting_->graphType == 6);
}

void StatGraphPage::LayoutRows(int t) {
  if (t < 1 || t > 19) return;
  // Zero means that the type lacks the row. Types 1 and 2, for example, get YList, Freq and Mark
  // on rows 4, 5 and 6, while types 9 to 17 get YList and Freq.
  int y = 0, f = 0, m = 0, o = 0;
  if (t == 1 || t == 2) {
    y = 4, f = 5, m = 6;
  } else if (t == 3) {
    m = 4;
  } else if (t == 4 || t == 7 || t == 8) {
    f = 4;
  } else if (t == 5 || t == 6) {
    f = 4, o = 5;
  } else if (t == 18 || t == 19) {
    y = 4;
  } else {
    y = 4, f = 5;
  }

  // Rows go first so that a control never stands on another's row while they move.
  SetYListRow(0);
  SetFreqRow(0);
  SetMarkRow(0);
  SetOutliersRow(0);
  SetYListRow(y);
  SetFreqRow(f);
  SetMarkRow(m);
  SetOutliersRow(o);
  PostRedraw();
  // A control that had the focus may just have been deleted, so a visible page gives it to the
  // type list, which stays through every layout.
  if (ObjectManager* manager = UiGetObjectManager(); manager && (status & kUiVisible)) manager->SetFocus(type_);
}

// Copies whole 9-byte fields, so no tail of a longer old name remains. A missing selector, or a
// selection that is no list variable, stores two empty names.
void StatGraphPage::TakeList(StatListSelector* selector, char* folder, char* name) {
  char f[kNameField] = {}, n[kNameField] = {};
  if (selector) selector->GetSelection(f, n);
  std::memcpy(folder, f, kNameField);
  std::memcpy(name, n, kNameField);
}

// Switches the page to another setting without writing the old one back, since Message has already
// stored each edit. A null setting leaves the controls as they are, and Message then passes
// everything to the base class.
void StatGraphPage::SetSetting(StatGraphSetting* setting) {
  setting_ = setting;
  if (!setting_) return;
  on_->SetSelected(setting_->on);
  off_->SetSelected(!setting_->on);
  SelectType();
  MakeXList();
  // LayoutRows returns early for a type outside 1 to 19, so the rows are removed here first;
  // otherwise those of the previous setting would stay.
  SetYListRow(0);
  SetFreqRow(0);
  SetMarkRow(0);
  SetOutliersRow(0);
  LayoutRows(static_cast<int>(setting_->graphType));
}

int16_t StatGraphPage::Message(UiMessage& m) {
  if (!setting_) return UiWindow::Message(m);
  if (m.type == Signal(kTypeId, 13)) {
    // The item's id is the graph type itself, so no lookup through kTypeItems is needed.
    const uint16_t type = type_->CurrentId();
    LayoutRows(type);
    setting_->graphType = type;
    return 0;
  }
  if (m.type == Signal(kXListId, 13)) {
    TakeList(xList_, setting_->xFolder, setting_->xList);
    return 0;
  }
  if (m.type == Signal(kYListId, 13)) {
    TakeList(yList_, setting_->yFolder, setting_->yList);
    return 0;
  }
  if (m.type == Signal(kFreqId, 13)) {
    TakeList(freq_, setting_->freqFolder, setting_->freqList);
    return 0;
  }
  if (m.type == Signal(kMarkId, 13)) {
    if (mark_) setting_->markType = mark_->CurrentId();
    return 0;
  }
  // Signals 9 and 10 of the box switch between types 6 and 5; the rows are the same for both, so
  // no new layout is needed.
  if (m.type == Signal(kOutliersId, 9)) {
    setting_->graphType = 6;
    return 0;
  }
  if (m.type == Signal(kOutliersId, 10)) {
    setting_->graphType = 5;
    return 0;
  }
  if (m.type == Signal(kOnId, 11)) {
    setting_->on = true;
    return 0;
  }
  if (m.type == Signal(kOffId, 11)) {
    setting_->on = false;
    return 0;
  }
  return UiWindow::Message(m);
}

// ---------------------------------------------------------------------------
// StatGraphSetDialog

StatGraphSetDialog::StatGraphSetDialog() : Dialog(3, 0, MsgGetText(627), nullptr, 2, 0) {
  // Array indexes start at 0 and record numbers at 1.
  for (int i = 0; i < kGraphs; ++i) settings_[i].Load(i + 1);
  const int L = clientRect.left, T = clientRect.top, R = clientRect.right, B = clientRect.bottom;
  notebook_ = new UiNotebook(Rect(L + 2, T + 1, R - 2, B - 20), kNotebookStyle, kGraphs, 8);
  notebook_->id = kNotebookId;
  for (int i = 0; i < kGraphs; ++i) {
    char tab[12];
    std::snprintf(tab, sizeof tab, "%d", i + 1);
    notebook_->SetPageText(i, tab);
  }
  notebook_->Layout();
  // The one page edits settings_ directly through this pointer, which SetSetting moves when the
  // tab changes.
  page_ = new StatGraphPage(Rect(L + 2, T + 2, R - 2, B - 45), &settings_[0]);
  notebook_->SetPageClient(0, page_);
  notebook_->SelectPage(0);
  Add(new UiPrompt(Rect(L + 30, B - 15, L + 69, B - 3), MsgGetText(100), kSetId, kButtonStyle), false);
  Add(new UiPrompt(Rect(L + 76, B - 15, L + 115, B - 3), MsgGetText(94), kCancelId, kButtonStyle), false);
  Add(notebook_, false);
}

StatGraphSetDialog::~StatGraphSetDialog() = default;

int16_t StatGraphSetDialog::Message(UiMessage& m) {
  if (m.type == Signal(kNotebookId, 8)) {
    const int next = notebook_->SelectedPage();
    if (next < 0 || next >= kGraphs || next == selected_) return 0;
    // selected_ must still name the old tab here, because the page is taken from there before it
    // is attached to the new one.
    notebook_->TakePageClient(selected_);
    selected_ = static_cast<uint8_t>(next);
    notebook_->SetPageClient(selected_, page_);
    page_->SetSetting(&settings_[selected_]);
    notebook_->ShowSelectedPage(true);
    return 0;
  }
  if (m.type == Signal(kSetId, 8)) {
    // All nine are stored, whichever tab is open, and the message still goes on to
    // Dialog::Message. Cancel has no branch here, so it stores nothing.
    for (int i = 0; i < kGraphs; ++i) settings_[i].Store(i + 1);
  }
  return Dialog::Message(m);
}

void StatDeleteGraphResults() {
  // The range holds 18 codes, two for each of the nine graphs.
  for (uint16_t code = 0xE464; code <= 0xE475; ++code)
    if (StaFindResultVar(code, nullptr)) StaDeleteResultVar(code);
}

int StatRunGraphSetDialog() {
  // Edits live in the dialog's own settings_, so whatever Set has not stored is gone with the
  // dialog.
  ModalHolder holder(new StatGraphSetDialog());
  return holder.Run();
}
