// The Setup menu's dialogs and the reset of the set-up data.
#include "program/prg_setup_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>
#include <cstring>

#include "cas/commands/finance/fin_services.h"
#include "cas/core/cas_settings.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_entry_box.h"
#include "math2d/widgets/folder_list.h"
#include "numtext/decimal.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "program/prg_graph_format_dialogs.h"
#include "program/prg_graph_services.h"
#include "storage/mcs_folder.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/app_view.h"
#include "ui/app_window.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message_window.h"
#include "ui/ui_notebook.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kRowHeight = 14;
constexpr int kListLeft = 72;
// A label, or a heading, above a row's controls: a text the user reads, not a control.
constexpr int kLabelHeight = 10;
constexpr uint16_t kLabelStyle = 0x4000 | kUiCtlLeft;
constexpr uint16_t kHeadingStyle = 0x4000;
// A list on a row of its own starts under its label's text, a little in.
constexpr int kStackedListIndent = 12;
// What a folded list takes beside its text: the frame and the arrow.
constexpr int kListChrome = 14;
constexpr uint16_t kSelectionSignal = 13;
constexpr uint16_t kChoiceSignalMask = 0x2000;  // signal 13: the choice changed
constexpr int kPresFileCount = 20;
constexpr int kPresEntryBytes = 100;
constexpr uint8_t kNoPresFile = 255;
// The window that shows the presentation files, told when the choice is stored.
constexpr uint8_t kPresentationWindow = 220;
constexpr uint16_t kPresChoiceChanged = 16136;

// The list messages, each list ended by 0.
constexpr int16_t kNumberFormats[] = {235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245,
                                      246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 256, 0};
constexpr int16_t kAngles[] = {257, 258, 1525, 0};
constexpr int16_t kCables[] = {292, 294, 0};
constexpr int16_t kSpeeds[] = {296, 297, 298, 0};
constexpr int16_t kOnOff[] = {141, 140, 0};

// A choice list that keeps "no selection" when it is shown (the toolkit's
// list would select its first entry), so that a stored value outside the
// list is not shown as, and written back as, the first entry by mistake.
class SetupChoiceList : public UiDropDownList {
 public:
  using UiDropDownList::UiDropDownList;
  int16_t Message(UiMessage& m) override {
    if (m.type != kUiMsgShow || current_) return UiDropDownList::Message(m);
    const int16_t result = UiDropDownList::Message(m);
    current_ = nullptr;
    if (Display()) Display()->SetText("");
    return result;
  }
};

// The width of the widest entry of a list, as its folded face shows it.
int WidestEntry(UiDropDownList* list) {
  int widest = 0;
  for (UiObject* c = list->firstChild; c; c = c->next)
    if (c->type == 17) {
      auto* item = static_cast<UiTextButton*>(c);
      if (item->Text()) widest = std::max(widest, UiMeasureText(item->Text(), item->GetFont(), -1));
    }
  return widest;
}

uint16_t FlagIndex(uint8_t value, uint16_t count) { return value < count ? value : SetupFormatDialog::kNone; }

constexpr uint16_t kNotebookStyle = UiNotebook::kTextLabels | kUiFrameThin;
constexpr int kNotebookTabMargin = 8;
// The notebook stops above the row of buttons.
constexpr int kButtonRowRoom = 20;

}  // namespace

// ---------------------------------------------------------------------------
// The common frame

SetupFormatDialog::SetupFormatDialog(int titleMessage) : Dialog(3, 1, MsgGetText(titleMessage), nullptr, 2, 0) {
  container_ = this;
  row_ = clientRect.top + 4;
}

UiNotebook* SetupFormatDialog::AddNotebook(const std::vector<int>& pageMessages) {
  const int pages = static_cast<int>(pageMessages.size());
  const UiRect r = UiRect::Of(clientRect.left + 2, row_, clientRect.right - 2, clientRect.bottom - kButtonRowRoom);
  auto* book = new UiNotebook(r, kNotebookStyle, pages, kNotebookTabMargin);
  for (int p = 0; p < pages; ++p) book->SetPageText(p, MsgGetText(pageMessages[static_cast<size_t>(p)]));
  // The page area is known once the tabs are measured; the pages are built
  // on it so that their rows need not move when they are shown. A page hands
  // its controls' signals on up to the dialog, which handles them.
  book->Layout();
  for (int p = 0; p < pages; ++p) book->SetPageClient(p, new UiWindow(book->PageArea(), 0));
  Add(book, false);
  notebook_ = book;
  row_ = book->realRect.bottom + 4;
  BeginPage(0);
  return book;
}

void SetupFormatDialog::BeginPage(int page) {
  UiObject* client = notebook_ ? notebook_->PageClient(page) : nullptr;
  if (!client) return;
  container_ = client;
  row_ = client->clientRect.top + 4;
}

void SetupFormatDialog::Put(UiObject* child) {
  // The dialog places its own children; a page keeps them in row order.
  if (container_ == this) {
    Add(child, false);
  } else {
    container_->AddToEnd(child, false);
  }
}

UiObject* SetupFormatDialog::FindControl(uint16_t id) const {
  if (UiObject* o = const_cast<SetupFormatDialog*>(this)->Find(id, true)) return o;
  // The pages not shown are not children of the notebook.
  for (int p = 0; notebook_ && p < notebook_->PageCount(); ++p) {
    UiObject* client = notebook_->PageClient(p);
    if (!client || client->parent) continue;
    if (UiObject* o = client->Find(id, true)) return o;
  }
  return nullptr;
}

int16_t SetupFormatDialog::Message(UiMessage& m) {
  if (m.type == kSetSignal) {
    Apply();
  } else if (m.type == kDefaultSignal) {
    ShowDefaults();
    if (UiObject* set = Find(kSetId, false)) {
      if (ObjectManager* manager = UiGetObjectManager()) manager->SetFocus(set);
    }
  } else if (m.type >= kUiMsgSignalBase) {
    uint16_t child = 0, signal = 0;
    if (UiSignalSplit(m.type, &child, &signal) && signal == kSelectionSignal && List(child)) SelectionChanged(child);
  }
  return Dialog::Message(m);
}

UiDropDownList* SetupFormatDialog::List(uint16_t id) const {
  UiObject* o = FindControl(id);
  return o && o->type == 164 ? static_cast<UiDropDownList*>(o) : nullptr;
}

UiCheckBox* SetupFormatDialog::Check(uint16_t id) const {
  UiObject* o = FindControl(id);
  return o && o->type == 15 ? static_cast<UiCheckBox*>(o) : nullptr;
}

uint16_t SetupFormatDialog::SelectedIndex(uint16_t id) const {
  UiDropDownList* list = List(id);
  return list ? list->CurrentIndex() : kNone;
}

void SetupFormatDialog::Select(UiDropDownList* list, uint16_t index) {
  if (!list) return;
  if (index == kNone || index >= list->ItemCount()) {
    list->SelectIndex(-1);
    list->Fold();
    if (list->Display()) list->Display()->SetText("");
    return;
  }
  list->SelectIndex(index);
  list->Fold();
}

void SetupFormatDialog::AddLabel(int message) {
  const UiRect& area = container_->clientRect;
  Put(new UiTextButton(UiRect::Of(area.left + 4, row_, area.right - 4, row_ + kLabelHeight - 1), MsgGetText(message),
                       0, kHeadingStyle));
  row_ += kRowHeight;
}

UiDropDownList* SetupFormatDialog::Place(int labelMessage, UiDropDownList* list) {
  const UiRect& area = container_->clientRect;
  const char* text = MsgGetText(labelMessage);
  auto* label = new UiTextButton(UiRect::Of(area.left + 4, row_, area.right - 4, row_ + kLabelHeight - 1), text, 0,
                                 kLabelStyle);
  // A label wider than its column, or an entry wider than the list beside it, puts the
  // list on a row of its own under the label, as wide as the page allows.
  const int besideWidth = area.right - 4 - (area.left + kListLeft) + 1;
  const bool beside = UiMeasureText(text, label->GetFont(), -1) <= kListLeft - 6 &&
                      WidestEntry(list) <= besideWidth - kListChrome;
  if (beside) {
    label->Resize(UiRect::Of(area.left + 4, row_, area.left + kListLeft - 2, row_ + kLabelHeight - 1));
  } else {
    row_ += kLabelHeight + 1;
  }
  Put(label);
  const int left = beside ? area.left + kListLeft : area.left + kStackedListIndent;
  list->Resize(UiRect::Of(left, row_, area.right - 4, list->realRect.bottom - list->realRect.top + row_));
  list->signalMask |= kChoiceSignalMask;
  Put(list);
  list->SelectIndex(-1);
  row_ += kRowHeight;
  return list;
}

UiDropDownList* SetupFormatDialog::AddChoice(int labelMessage, uint16_t id, const int16_t* messages) {
  const UiRect& area = container_->clientRect;
  auto* list = new SetupChoiceList(UiRect::Of(area.left + kListLeft, row_, area.right - 4, row_ + 60), id, 2);
  list->FillFromMessages(messages);
  return Place(labelMessage, list);
}

UiDropDownList* SetupFormatDialog::AddTextChoice(int labelMessage, uint16_t id, const std::vector<std::string>& texts) {
  // The entries copy their texts.
  std::vector<const char*> pointers;
  for (const std::string& t : texts) pointers.push_back(t.c_str());
  pointers.push_back(nullptr);
  const UiRect& area = container_->clientRect;
  auto* list = new SetupChoiceList(UiRect::Of(area.left + kListLeft, row_, area.right - 4, row_ + 60), id, 2);
  list->FillFromTexts(pointers.data());
  return Place(labelMessage, list);
}

UiCheckBox* SetupFormatDialog::AddCheck(int message, uint16_t id) {
  const UiRect& area = container_->clientRect;
  const UiRect row = UiRect::Of(area.left + 8, row_, area.right - 4, row_ + 10);
  auto* box = new UiCheckBox(row, MsgGetText(message), id, kUiCtlEnabled);
  // A text longer than the row is broken onto as many lines as it takes.
  const int room = row.Width() - UiCheckBoxImage(false, true)->width - 2;
  const int more = static_cast<int>(UiBreakTextLines(box->Text(), box->GetFont(), room).size()) - 1;
  const int lineHeight = box->GetFont() ? box->GetFont()->height : UiFontHeight(5);
  if (more > 0) box->Resize(UiRect::Of(row.left, row.top, row.right, row.bottom + more * lineHeight));
  Put(box);
  row_ += kRowHeight - 2 + more * lineHeight;
  return box;
}

void SetupFormatDialog::AddButtons() {
  static constexpr struct {
    int message;
    uint16_t id;
  } kButtons[] = {{100, kSetId}, {94, kCancelId}, {2109, kDefaultId}};
  // Each button as wide as the widest of the three texts needs.
  int width = 39;
  for (const auto& b : kButtons) width = std::max(width, UiTextWidthInFont(MsgGetText(b.message), 3) + 5);
  const int gap = std::min(8, (clientRect.Width() - 4 - 3 * width) / 2);
  const int row = 3 * width + 2 * gap;
  const int left = clientRect.left + (clientRect.Width() - row) / 2;
  const int top = clientRect.bottom - 16;
  for (int i = 0; i < 3; ++i) {
    const int x = left + i * (width + gap);
    Add(new UiPrompt(UiRect::Of(x, top, x + width - 1, clientRect.bottom - 3), MsgGetText(kButtons[i].message),
                     kButtons[i].id, 0x8080),
        false);
  }
}

// ---------------------------------------------------------------------------
// Basic Format

uint16_t BasicFormatDialog::NumberFormatIndex(uint8_t kind, uint8_t digits) {
  switch (kind) {
    case 0: return digits == 1 ? 0 : digits == 2 ? 1 : kNone;
    case 1: return digits <= 9 ? static_cast<uint16_t>(2 + digits) : kNone;
    case 2: return digits <= 9 ? static_cast<uint16_t>(12 + digits) : kNone;
    default: return kNone;
  }
}

BasicFormatDialog::BasicFormatDialog() : SetupFormatDialog(220) {
  // The listing's records are 22 bytes with the name in the first 8.
  std::vector<uint8_t> records(kFolderListBytes);
  const uint16_t n = VarMgrListFolders(records.data(), 0);
  for (int i = 0; i < n && i < kFolderListMaxRecords - 1; ++i) {
    const char* name = reinterpret_cast<const char*>(&records[static_cast<size_t>(i) * kFolderRecordBytes]);
    if (!name[0]) break;
    folders_.emplace_back(name, strnlen(name, 8));
  }
  AddTextChoice(121, kFolderList, folders_);
  AddChoice(1426, kNumberList, kNumberFormats);
  AddChoice(230, kAngleList, kAngles);
  AddLabel(231);
  AddCheck(232, kComplexBox);
  AddCheck(233, kDecimalBox);
  // The symbolic block keeps the assistant's setting out of the user's reach.
  assistant_ = CasGetSymbolicBlock() == nullptr;
  if (assistant_) AddCheck(234, kAssistantBox);
  AddCheck(1527, kDescendingBox);
  AddCheck(1576, kRealBox);
  AddCheck(304, kQOnDataBox);
  AddButtons();
  ShowStored();
}

BasicFormatDialog::~BasicFormatDialog() { CasConvertAngleVariables(); }

void BasicFormatDialog::ShowStored() {
  char current[9] = {};
  uint16_t folder = kNone;
  if (McsGetCurrentFolder(current) == 0) {
    for (size_t i = 0; i < folders_.size(); ++i)
      if (folders_[i] == std::string(current, strnlen(current, 8))) folder = static_cast<uint16_t>(i);
  }
  Select(List(kFolderList), folder);
  Select(List(kNumberList), NumberFormatIndex(StupGetFlag(0), StupGetFlag(1)));
  const uint8_t angle = StupGetFlag(2);
  Select(List(kAngleList), angle == 1 ? 0 : angle == 0 ? 1 : angle == 2 ? 2 : kNone);
  Check(kComplexBox)->SetChecked(StupGetFlag(3) == 2);
  Check(kDecimalBox)->SetChecked(StupGetFlag(4) != 0);
  if (assistant_) Check(kAssistantBox)->SetChecked(StupGetFlag(5) != 0);
  Check(kDescendingBox)->SetChecked(StupGetFlag(32) == 0);
  Check(kRealBox)->SetChecked(StupGetFlag(37) != 0);
  Check(kQOnDataBox)->SetChecked(StupGetFlag(34) != 0);
}

void BasicFormatDialog::ShowDefaults() {
  uint16_t mainIndex = kNone;
  for (size_t i = 0; i < folders_.size(); ++i)
    if (folders_[i] == "main") mainIndex = static_cast<uint16_t>(i);
  Select(List(kFolderList), mainIndex);
  Select(List(kNumberList), 0);
  Select(List(kAngleList), 0);
  Check(kComplexBox)->SetChecked(false);
  Check(kDecimalBox)->SetChecked(false);
  if (assistant_) Check(kAssistantBox)->SetChecked(false);
  Check(kDescendingBox)->SetChecked(true);
  Check(kRealBox)->SetChecked(false);
  Check(kQOnDataBox)->SetChecked(false);
}

void BasicFormatDialog::Apply() {
  const uint16_t folder = SelectedIndex(kFolderList);
  if (folder < folders_.size()) McsSetCurrentFolder(folders_[folder].c_str());
  // A format outside the 22 shows no selection; Set then writes Normal 1.
  const uint16_t format = SelectedIndex(kNumberList);
  if (format == kNone || format == 0) {
    StupSetFlag(0, 0), StupSetFlag(1, 1);
  } else if (format == 1) {
    StupSetFlag(0, 0), StupSetFlag(1, 2);
  } else if (format < 12) {
    StupSetFlag(0, 1), StupSetFlag(1, static_cast<uint8_t>(format - 2));
  } else {
    StupSetFlag(0, 2), StupSetFlag(1, static_cast<uint8_t>(format - 12));
  }
  // An angle unit outside the three shows no selection and writes Radian.
  static constexpr uint8_t kAngleFlag[] = {1, 0, 2};
  const uint16_t angle = SelectedIndex(kAngleList);
  StupSetFlag(2, angle < 3 ? kAngleFlag[angle] : 1);
  StupSetFlag(3, Check(kComplexBox)->IsChecked() ? 2 : 1);
  StupSetFlag(4, Check(kDecimalBox)->IsChecked() ? 1 : 0);
  if (assistant_) StupSetFlag(5, Check(kAssistantBox)->IsChecked() ? 1 : 0);
  StupSetFlag(32, Check(kDescendingBox)->IsChecked() ? 0 : 1);
  StupSetFlag(37, Check(kRealBox)->IsChecked() ? 1 : 0);
  StupSetFlag(34, Check(kQOnDataBox)->IsChecked() ? 1 : 0);
}

// ---------------------------------------------------------------------------
// "Screen Copy To"

std::vector<int> PresListedFiles() {
  std::vector<int> listed;
  for (int i = 0; i < kPresFileCount; ++i) {
    char folder[9] = {};
    if (!PresReadFileEntry(i, folder) || !folder[0]) continue;
    if (!PresIsPresentationFolder(folder) || PresFolderIsLocked(folder)) continue;
    listed.push_back(i);
  }
  return listed;
}

void PresFileListFill(UiDropDownList* list) {
  if (!list) return;
  std::vector<std::string> texts{MsgGetText(290)};
  for (int i : PresListedFiles()) {
    char folder[9] = {};
    PresReadFileEntry(i, folder);
    char entry[kPresEntryBytes];
    std::snprintf(entry, sizeof entry, "P%d: %s", i + 1, folder);
    texts.emplace_back(entry);
  }
  std::vector<const char*> pointers;
  for (const std::string& t : texts) pointers.push_back(t.c_str());
  pointers.push_back(nullptr);
  list->FillFromTexts(pointers.data());
}

void PresFileListSelect(UiDropDownList* list) {
  uint8_t number = kNoPresFile;
  if (!PresGetFileNumber(&number)) number = kNoPresFile;
  uint16_t index = 0;
  if (number != kNoPresFile) {
    // The entry of the file among those listed; a file left out of the list
    // (locked or gone) counts as none.
    const std::vector<int> listed = PresListedFiles();
    for (size_t i = 0; i < listed.size(); ++i)
      if (listed[i] == number) index = static_cast<uint16_t>(i + 1);
  }
  if (index != 0) {
    if (StupGetFlag(46) == 0) StupSetFlag(46, 1);
  } else if (StupGetFlag(46) != 0) {
    StupSetFlag(46, 0);
  }
  if (list) {
    list->SelectIndex(index < list->ItemCount() ? index : 0);
    list->Fold();
  }
}

void PresFileListApply(UiDropDownList* list) {
  if (!list) return;
  const uint16_t index = list->CurrentIndex();
  const std::vector<int> listed = PresListedFiles();
  // The entry's own table position: entries left out before it do not shift it.
  uint8_t number = kNoPresFile;
  if (index != UiItemListBase::kNone && index >= 1 && index <= listed.size())
    number = static_cast<uint8_t>(listed[index - 1]);
  PresSetFileNumber(number);
  StupSetFlag(46, number != kNoPresFile ? 1 : 0);
  if (AppFrame* frame = CurrentAppFrame()) {
    AppWindow* active = frame->Active();
    if (active && active->type == kPresentationWindow) {
      UiMessage m;
      m.type = kPresChoiceChanged;
      m.target = active;
      UiGetMessageQueue()->Push(m);
    }
  }
}

// ---------------------------------------------------------------------------
// Communication and Presentation

CommunicationDialog::CommunicationDialog(int noWakeup) : SetupFormatDialog(11), wakeup_(noWakeup != 1) {
  auto* copy = AddTextChoice(289, kScreenCopyList, {});
  PresFileListFill(copy);
  AddChoice(291, kCableList, kCables);
  AddChoice(295, kSpeedList, kSpeeds);
  if (wakeup_) AddChoice(299, kWakeupList, kOnOff);
  AddButtons();
  PresFileListSelect(copy);
  const uint8_t cable = StupGetFlag(47);
  Select(List(kCableList), cable == 0 ? 0 : cable <= 2 ? 1 : kNone);
  Select(List(kSpeedList), FlagIndex(StupGetFlag(48), 3));
  if (wakeup_) {
    const uint8_t wake = StupGetFlag(49);
    Select(List(kWakeupList), wake == 1 ? 0 : wake == 0 ? 1 : kNone);
  }
}

void CommunicationDialog::ShowDefaults() {
  Select(List(kScreenCopyList), 0);
  Select(List(kCableList), 1);
  Select(List(kSpeedList), 2);
  if (wakeup_) Select(List(kWakeupList), 0);
}

void CommunicationDialog::Apply() {
  PresFileListApply(List(kScreenCopyList));
  // Lists without a selection write their default.
  StupSetFlag(47, SelectedIndex(kCableList) == 0 ? 0 : 2);
  const uint16_t speed = SelectedIndex(kSpeedList);
  StupSetFlag(48, static_cast<uint8_t>(speed < 3 ? speed : 2));
  if (wakeup_) StupSetFlag(49, SelectedIndex(kWakeupList) == 1 ? 0 : 1);
}

PresentationDialog::PresentationDialog() : SetupFormatDialog(10) {
  auto* copy = AddTextChoice(289, kScreenCopyList, {});
  PresFileListFill(copy);
  std::vector<std::string> speeds;
  for (int i = 1; i <= 10; ++i) speeds.push_back(std::to_string(i));
  AddTextChoice(284, kSpeedList, speeds);
  AddCheck(285, kHalfScreenBox);
  AddCheck(287, kRepeatBox);
  AddCheck(288, kPageNumberBox);
  AddButtons();
  PresFileListSelect(copy);
  const uint8_t speed = StupGetFlag(44);
  Select(List(kSpeedList), speed >= 1 && speed <= 10 ? static_cast<uint16_t>(speed - 1) : kNone);
  Check(kHalfScreenBox)->SetChecked(StupGetFlag(41) != 0);
  Check(kRepeatBox)->SetChecked(StupGetFlag(43) != 0);
  Check(kPageNumberBox)->SetChecked(StupGetFlag(45) != 0);
}

void PresentationDialog::ShowDefaults() {
  Select(List(kScreenCopyList), 0);
  Select(List(kSpeedList), 3);
  Check(kHalfScreenBox)->SetChecked(false);
  Check(kRepeatBox)->SetChecked(false);
  Check(kPageNumberBox)->SetChecked(true);
}

void PresentationDialog::Apply() {
  PresFileListApply(List(kScreenCopyList));
  const uint16_t speed = SelectedIndex(kSpeedList);
  StupSetFlag(44, static_cast<uint8_t>(speed < 10 ? speed + 1 : 4));
  StupSetFlag(41, Check(kHalfScreenBox)->IsChecked() ? 1 : 0);
  StupSetFlag(43, Check(kRepeatBox)->IsChecked() ? 1 : 0);
  StupSetFlag(45, Check(kPageNumberBox)->IsChecked() ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Advanced Format

namespace {

constexpr int16_t kTransforms[] = {1592, 1589, 1591, 1588, 1590, 0};
constexpr int16_t kFftScalings[] = {1594, 1588, 1592, 0};
constexpr int kDisplayHeight = 26;
// Free lines between the rows of the Advanced Format dialog: its tallest pair of formulas
// leaves room for no more.
constexpr int kRowsApart = 1;

// Command text: 0xEE53 integral, 0xEE51 sum, 0xEE50 square root, 0xEE01 the
// imaginary unit, 0xEE02 e, 0xEE04 pi, 0xEE05 infinity. The transform of
// f(t) at w under each convention, F(w) = sqrt(|b| / (2 pi)^(1 - a)) times
// the integral of f(t) e^(i b w t), with (a, b) the convention's parameters.
const char* const kTransformFormulas[] = {
    // Signal Processing (0, -2 pi)
    "\xEE\x53(f(t)\xEE\x02^(-2\xEE\x04\xEE\x01wt),t,-\xEE\x05,\xEE\x05)",
    // Classical Physics (-1, 1)
    "1/(2\xEE\x04)\xEE\x53(f(t)\xEE\x02^(\xEE\x01wt),t,-\xEE\x05,\xEE\x05)",
    // Probability (1, 1)
    "\xEE\x53(f(t)\xEE\x02^(\xEE\x01wt),t,-\xEE\x05,\xEE\x05)",
    // Pure Math (1, -1)
    "\xEE\x53(f(t)\xEE\x02^(-\xEE\x01wt),t,-\xEE\x05,\xEE\x05)",
    // Modern Physics (0, 1)
    "1/\xEE\x50(2\xEE\x04)\xEE\x53(f(t)\xEE\x02^(\xEE\x01wt),t,-\xEE\x05,\xEE\x05)",
};
// The discrete transform of x(n), n = 0 to N - 1, at k under each scaling.
const char* const kFftFormulas[] = {
    // Data Analysis: 1/N, the positive exponent (N in brackets: a name would run on into the sum)
    "1/(N)\xEE\x51(x(n)\xEE\x02^(2\xEE\x04\xEE\x01kn/N),n,0,N-1)",
    // Pure Math: 1/sqrt(N)
    "1/\xEE\x50(N)\xEE\x51(x(n)\xEE\x02^(2\xEE\x04\xEE\x01kn/N),n,0,N-1)",
    // Signal Processing: no factor, the negative exponent
    "\xEE\x51(x(n)\xEE\x02^(-2\xEE\x04\xEE\x01kn/N),n,0,N-1)",
};

}  // namespace

const char* AdvancedFormatDialog::TransformFormula(uint16_t index) {
  return index < std::size(kTransformFormulas) ? kTransformFormulas[index] : "";
}

const char* AdvancedFormatDialog::FftFormula(uint16_t index) {
  return index < std::size(kFftFormulas) ? kFftFormulas[index] : "";
}

MathResultBox* AdvancedFormatDialog::AddDisplay(uint16_t id) {
  const UiRect r = UiRect::Of(clientRect.left + 4, Row(), clientRect.right - 4, Row() + kDisplayHeight);
  auto* box = new MathResultBox(r, static_cast<int16_t>(id), 0);
  // The formula only shows the chosen convention: a user may select and copy it, never type
  // into it.
  if (MathEditControl* control = box->GetControl()) control->SetReadOnly(true);
  Add(box, false);
  SkipRows(kDisplayHeight + 4);
  return box;
}

AdvancedFormatDialog::AdvancedFormatDialog() : SetupFormatDialog(1631) {
  AddLabel(1596);
  AddChoice(1587, kTransformList, kTransforms);
  transformBox_ = AddDisplay(kTransformDisplay);
  AddLabel(1597);
  AddChoice(1593, kFftList, kFftScalings);
  fftBox_ = AddDisplay(kFftDisplay);
  AddCheck(1595, kPositiveBox);
  AddButtons();
  const int field = StupGetFlag35Field(0);
  Select(List(kTransformList), field >= 0 && field < 5 ? static_cast<uint16_t>(field) : kNone);
  Select(List(kFftList), FlagIndex(StupGetFlag(36), 3));
  Check(kPositiveBox)->SetChecked(StupGetFlag35Field(1) != 0);
  RefreshFormulas();
}

void AdvancedFormatDialog::ShowFormula(MathResultBox* box, const char* text) {
  MathEditControl* control = box ? box->GetControl() : nullptr;
  if (!control) return;
  // The formulas hold the imaginary unit, which the engine reads only in the
  // complex mode: that mode is set for the reading and the flags put back.
  bool shown = false;
  if (*text) {
    StupFlagsGuard keep;
    StupSetFlag(3, 2);
    shown = control->SetExpressionFromText(text, true, 0);
  }
  // A text the engine cannot show as mathematics stays plain text.
  if (!shown) control->SetText(MbString(text), true);
  box->RepaintNow();
  FollowDisplays();
}

int16_t AdvancedFormatDialog::Message(UiMessage& m) {
  // A display that took its formula's height tells its dialog.
  constexpr uint16_t kDisplayResized = 3848;
  if (m.type == kDisplayResized) FollowDisplays();
  return SetupFormatDialog::Message(m);
}

void AdvancedFormatDialog::FollowDisplays() {
  // The rows are stacked again from the top with the least room between them: the two
  // formulas with their headings, labels and lists take nearly the whole screen.
  std::vector<UiObject*> rows;
  for (UiObject* c = firstChild; c; c = c->next)
    if (c->realRect.top >= clientRect.top && c->id != kSetId && c->id != kCancelId && c->id != kDefaultId)
      rows.push_back(c);
  std::stable_sort(rows.begin(), rows.end(),
                   [](const UiObject* a, const UiObject* b) { return a->realRect.top < b->realRect.top; });
  bool moved = false;
  int next = clientRect.top + kRowsApart + 1;
  for (size_t i = 0; i < rows.size();) {
    // Controls that share a row move together.
    const int top = rows[i]->realRect.top;
    int bottom = next;
    for (; i < rows.size() && rows[i]->realRect.top == top; ++i) {
      UiObject* c = rows[i];
      const UiRect& r = c->realRect;
      const int dy = next - top;
      if (dy != 0) {
        c->Resize(UiRect::Of(r.left, r.top + dy, r.right, r.bottom + dy));
        moved = true;
      }
      // A folded list is one line high whatever room its unfolded list takes.
      const auto* list = dynamic_cast<const UiDropDownList*>(c);
      bottom = std::max<int>(bottom, list && list->Display() ? list->Display()->realRect.bottom : c->realRect.bottom);
    }
    next = bottom + kRowsApart + 1;
  }
  if (UiScreen* s = UiGetScreen(); moved && s && (status & kUiVisible)) {
    s->Invalidate(clientRect);
    Draw();
  }
}

void AdvancedFormatDialog::RefreshFormulas() {
  ShowFormula(transformBox_, TransformFormula(SelectedIndex(kTransformList)));
  ShowFormula(fftBox_, FftFormula(SelectedIndex(kFftList)));
}

void AdvancedFormatDialog::SelectionChanged(uint16_t id) {
  if (id == kTransformList || id == kFftList) RefreshFormulas();
}

void AdvancedFormatDialog::ShowDefaults() {
  Select(List(kTransformList), 1);
  Select(List(kFftList), 0);
  Check(kPositiveBox)->SetChecked(true);
  RefreshFormulas();
}

void AdvancedFormatDialog::Apply() {
  // Lists without a selection write their defaults.
  const uint16_t transform = SelectedIndex(kTransformList);
  StupSetFlag35Field(0, transform < 5 ? transform : 1);
  const uint16_t fft = SelectedIndex(kFftList);
  StupSetFlag(36, static_cast<uint8_t>(fft < 3 ? fft : 0));
  StupSetFlag35Field(1, Check(kPositiveBox)->IsChecked() ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Geometry Format

namespace {

constexpr int16_t kAxes[] = {141, 2013, 140, 0};
constexpr uint16_t kGeometryDefaults[] = {4, 1, 0, 2};  // Fix 2, Degree, Radian, Off
constexpr uint16_t kGeometryLists[] = {GeometryFormatDialog::kNumberList, GeometryFormatDialog::kMeasureAngleList,
                                       GeometryFormatDialog::kFunctionAngleList, GeometryFormatDialog::kAxesList};

}  // namespace

GeometryFormatDialog::GeometryFormatDialog() : SetupFormatDialog(1679) {
  AddChoice(1426, kNumberList, kNumberFormats);
  AddChoice(1727, kMeasureAngleList, kAngles);
  AddChoice(1728, kFunctionAngleList, kAngles);
  AddChoice(226, kAxesList, kAxes);
  AddCheck(1208, kGridBox);
  previewBox_ = new UiPrompt(UiRect::Of(clientRect.left + 8, clientRect.bottom - 40, clientRect.right - 8,
                                        clientRect.bottom - 26),
                             "", kPreview, 0x2000 | kUiFrameThin | kUiCtlEnabled);
  // A text to read: drawn as an enabled prompt (a disabled one is struck through), never pressed.
  previewBox_->RemoveStatus(kUiCanFocus | kUiPenInput);
  Add(previewBox_, false);
  AddButtons();
  // A list option holds the chosen entry's id, the index + 1.
  for (int n = 0; n < 4; ++n) {
    const int option = StupGetPackedOption(n);
    Select(List(kGeometryLists[n]), option >= 1 ? static_cast<uint16_t>(option - 1) : kNone);
  }
  Check(kGridBox)->SetChecked(StupGetPackedOption(4) == 1);
  RefreshPreview();
}

void GeometryFormatDialog::RefreshPreview() {
  const uint16_t unit = SelectedIndex(kMeasureAngleList);
  const uint16_t format = SelectedIndex(kNumberList);
  DecimalNumber angle(90);
  if (unit == 0) angle = DecHalfPi();
  if (unit == 2) angle = DecimalNumber(100);
  char text[kNumTextSciSize + 8] = {};
  // An unset list shows its default: Fix 2 and Degree.
  const uint16_t f = format < 22 ? format : kGeometryDefaults[0];
  if (unit > 2) angle = DecimalNumber(90);
  if (f == 0) {
    BcdToTextNormal(&angle, text, 2);
  } else if (f == 1) {
    BcdToTextNormal(&angle, text, 3);
  } else if (f < 12) {
    BcdToTextFix(&angle, text, f - 2);
  } else {
    BcdToTextSci(&angle, text, f - 12);
  }
  preview_ = text;
  if (previewBox_) {
    previewBox_->SetText(preview_.c_str());
    previewBox_->RepaintNow();
  }
}

void GeometryFormatDialog::SelectionChanged(uint16_t id) {
  if (id == kMeasureAngleList || id == kNumberList || id == kFunctionAngleList) RefreshPreview();
}

void GeometryFormatDialog::ShowDefaults() {
  for (int n = 0; n < 4; ++n) Select(List(kGeometryLists[n]), kGeometryDefaults[n]);
  Check(kGridBox)->SetChecked(false);
  RefreshPreview();
}

void GeometryFormatDialog::Apply() {
  for (int n = 0; n < 4; ++n) {
    const uint16_t index = SelectedIndex(kGeometryLists[n]);
    const uint16_t count = static_cast<uint16_t>(List(kGeometryLists[n])->ItemCount());
    StupSetPackedOption(n, (index < count ? index : kGeometryDefaults[n]) + 1);
  }
  StupSetPackedOption(4, Check(kGridBox)->IsChecked() ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Financial Format

namespace {

constexpr int16_t kFinPayment[] = {1869, 1868, 0};
constexpr int16_t kFinDays[] = {1863, 1862, 0};
constexpr int16_t kFinOdd[] = {1865, 1866, 140, 0};
constexpr int16_t kFinFrequency[] = {1871, 1872, 0};
constexpr int16_t kFinInterval[] = {1875, 1874, 0};
constexpr int16_t kFinProfit[] = {1877, 1878, 0};
constexpr int16_t kFinBreakEven[] = {1880, 1881, 0};
constexpr int16_t kFinDate[] = {2098, 2097, 2096, 0};
struct FinRow {
  int setting;
  int label;
  const int16_t* items;
  uint16_t count;
};
constexpr FinRow kFinBasic[] = {{0, 1870, kFinPayment, 2}, {1, 1864, kFinDays, 2}, {7, 2095, kFinDate, 3}};
constexpr FinRow kFinSpecial[] = {{2, 1867, kFinOdd, 3},
                                  {3, 1873, kFinFrequency, 2},
                                  {4, 1876, kFinInterval, 2},
                                  {5, 1879, kFinProfit, 2},
                                  {6, 1882, kFinBreakEven, 2}};
// The list index of each setting's default (the financial application's own).
constexpr uint16_t kFinDefaults[9] = {1, 1, 2, 0, 0, 0, 0, 0, 1};

// The stored form of three settings is the other way round from their lists:
// 1 is "Beginning of period", "360 days" and "Term", the lists' first entries.
bool FinReversed(int setting) { return setting == 0 || setting == 1 || setting == 4; }

int32_t FinIndexToStored(int setting, uint16_t index) { return FinReversed(setting) ? 1 - index : index; }

uint16_t FinStoredToIndex(int setting, int32_t stored, uint16_t count) {
  // A date format other than 1 or 2 shows as the first.
  if (setting == 7) return stored == 1 || stored == 2 ? static_cast<uint16_t>(stored) : 0;
  if (stored < 0 || stored >= count) return SetupFormatDialog::kNone;
  return static_cast<uint16_t>(FinReversed(setting) ? 1 - stored : stored);
}

uint16_t FinListId(int setting) { return static_cast<uint16_t>(FinancialFormatDialog::kFirstList + setting); }

}  // namespace

FinancialFormatDialog::FinancialFormatDialog() : SetupFormatDialog(1568) {
  const CasFinServices& fin = CasGetFinServices();
  auto get = [&](int i) { return fin.FinGetFormatSetting ? fin.FinGetFormatSetting(i) : -1; };
  AddNotebook({268, 269});
  for (const FinRow& row : kFinBasic) AddChoice(row.label, FinListId(row.setting), row.items);
  AddCheck(2099, kAutoCopyBox);
  BeginPage(1);
  for (const FinRow& row : kFinSpecial) AddChoice(row.label, FinListId(row.setting), row.items);
  AddButtons();
  for (const FinRow* rows : {kFinBasic, kFinSpecial}) {
    const size_t n = rows == kFinBasic ? std::size(kFinBasic) : std::size(kFinSpecial);
    for (size_t k = 0; k < n; ++k)
      Select(List(FinListId(rows[k].setting)), FinStoredToIndex(rows[k].setting, get(rows[k].setting), rows[k].count));
  }
  Check(kAutoCopyBox)->SetChecked(get(8) == 1);
}

void FinancialFormatDialog::ShowDefaults() {
  for (int i = 0; i < 8; ++i) Select(List(FinListId(i)), kFinDefaults[i]);
  Check(kAutoCopyBox)->SetChecked(kFinDefaults[8] == 1);
}

void FinancialFormatDialog::Apply() {
  const CasFinServices& fin = CasGetFinServices();
  if (!fin.FinSetFormatSetting) return;
  for (int i = 0; i < 8; ++i) {
    UiDropDownList* list = List(FinListId(i));
    const uint16_t index = list ? list->CurrentIndex() : kNone;
    const bool valid = list && index < list->ItemCount();
    fin.FinSetFormatSetting(i, FinIndexToStored(i, valid ? index : kFinDefaults[i]));
  }
  fin.FinSetFormatSetting(8, Check(kAutoCopyBox)->IsChecked() ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Reset and the factory

int SetupResetConfirm() {
  if (ShowConfirmBox(MsgGetText(497), MsgGetText(300)) != 1002) return 1003;
  if (ShowConfirmBox(MsgGetText(497), MsgGetText(301)) != 1002) return 1003;
  StupResetFlags();
  // The engine's own Decimal flag follows the set-up's, as after the program command.
  CasSetDecimalFlag(StupGetFlag(4) == 1 ? 1 : 0);
  const PrgGraphServices& graph = PrgGetGraphServices();
  if (graph.viewWindowInitialize) graph.viewWindowInitialize();
  if (graph.graph3DViewWindowDefaults) graph.graph3DViewWindowDefaults();
  return 1002;
}

UiWindow* PrgSetupDialogFor(uint16_t command) {
  switch (command) {
    case kAppCmdBasicFormat: return new BasicFormatDialog();
    case kAppCmdCommunication: return new CommunicationDialog(0);
    case kAppCmdPresentation: return new PresentationDialog();
    case kAppCmdGeometryFormat: return new GeometryFormatDialog();
    case kAppCmdAdvancedFormat: return new AdvancedFormatDialog();
    case kAppCmdGraphFormat: return new GraphFormatDialog();
    case kAppCmd3dFormat: return new Graph3DFormatDialog();
    case kAppCmdFinancialFormat: return new FinancialFormatDialog();
    default: return nullptr;
  }
}

void PrgInstallSetupDialogs() {
  AppSetSetupFormatDialogHook(PrgSetupDialogFor);
  AppSetDefaultSetupHook(SetupResetConfirm);
}
