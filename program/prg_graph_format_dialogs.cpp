// Graph Format, 3D Format, "Select Data" and the picks of "StupList" and "StupPict".
#include "program/prg_graph_format_dialogs.h"

#include <algorithm>
#include <cstring>

#include "math2d/widgets/folder_list.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_item_list.h"

namespace {

// Size of one name element in the pick variables. It is checked before an element is read and
// passed when one is written, so the char buffers handed to both calls are this long too.
constexpr uint32_t kPickElementBytes = 12;
// The type tag an element must carry to be read as a name, and the one given to it when a pick is
// written.
constexpr uint8_t kStringElement = 5;
constexpr int kPickNameBytes = 8;
// Compared with the low four bits of a message type. A list must also have bit 13 of its
// signalMask set, which is the 0x2000 added in the constructor below.
constexpr uint16_t kSelectionSignal = 13;
// The heading and the labels of "Select Data": plain texts, enabled since a disabled text
// is drawn struck through.
constexpr uint16_t kSelectDataTextStyle = kUiCtlEnabled | 0x0081;

// The name held by one 12-byte string element: up to 8 bytes and a zero
// inside the element; false for a missing, short, foreign or unterminated one.
bool ReadPickElement(const char* variable, uint32_t index, std::string* out) {
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  // The element's size and type are fetched first, so that the copy into the 12-byte buffer below
  // happens only for an element of exactly that size.
  if (McsGetListElement("system", variable, index, &size, &address, &type) != kMcsOk) return false;
  if (type != kStringElement || size != kPickElementBytes || !address) return false;
  char bytes[kPickElementBytes];
  if (McsReadListElement("system", variable, kPickElementBytes, index, &type, bytes) != kMcsOk) return false;
  // The search stops at the buffer's end, so an element without a zero is refused rather than read
  // past. A zero at offset 9 or later is refused too, as the name would exceed 8 bytes. out is
  // written only on success.
  const void* end = std::memchr(bytes, 0, kPickElementBytes);
  if (!end) return false;
  const size_t length = static_cast<size_t>(static_cast<const char*>(end) - bytes);
  if (length > kPickNameBytes) return false;
  out->assign(bytes, length);
  return true;
}

// The fixed entries, the remembered pick and the entry that opens "Select Data" (its message
// ends in the ellipsis already).
std::vector<std::string> WithPickEntries(std::vector<std::string> texts, const std::string& pick, int lastMessage) {
  // With n fixed entries the pick lands at index n and the opening entry at n + 1; RefillPick,
  // PickIndex and SelectionChanged all count on this order. texts is a copy, so the caller's fixed
  // entries stay unchanged.
  texts.push_back(pick);
  texts.push_back(MsgGetText(lastMessage));
  return texts;
}

void Fill(UiDropDownList* list, const std::vector<std::string>& texts) {
  std::vector<const char*> pointers;
  for (const std::string& t : texts) pointers.push_back(t.c_str());
  // The null pointer marks the end of the array, so an empty vector still hands over a valid,
  // empty list.
  pointers.push_back(nullptr);
  list->Clear();
  list->FillFromTexts(pointers.data());
}

// A modal run that tests can drive: the dialog's result.
int RunSelectData(int mode, char* folder, char* name) {
  auto* dialog = new SelectDataDialog(mode, folder, name);
  return dialog->DoModal();
}

}  // namespace

// A pick takes two neighbouring elements, the folder at first and the variable at first + 1. With
// first 2, elements 2 and 3 are read. If either can't be read, or the folder is empty, message 224
// is shown in place of a path.
std::string SetupPickText(const char* name, uint32_t first) {
  std::string folder, variable;
  if (!ReadPickElement(name, first, &folder) || !ReadPickElement(name, first + 1, &variable) || folder.empty())
    return MsgGetText(224);
  return folder + "\\" + variable;
}

// ---------------------------------------------------------------------------
// Select Data

SelectDataDialog::SelectDataDialog(int mode, char* folderOut, char* nameOut)
    : Dialog(1, 1, MsgGetText(88), nullptr, 2, 0), mode_(mode == 1 ? 1 : 0), folderOut_(folderOut), nameOut_(nameOut) {
  int row = clientRect.top + 4;
  auto* heading = new UiPrompt(UiRect::Of(clientRect.left + 4, row, clientRect.right - 4, row + 10),
                               mode_ ? "PICT" : "LIST", 0, kSelectDataTextStyle);
  heading->RemoveStatus(kUiCanFocus);
  Add(heading, false);
  row += 14;
  std::vector<uint8_t> records(kFolderListBytes);
  const uint16_t n = VarMgrListFolders(records.data(), 1);
  // Stops at the reported count, at the buffer's record limit less one, or at the first empty
  // name, whichever comes first.
  for (int i = 0; i < n && i < kFolderListMaxRecords - 1; ++i) {
    const char* name = reinterpret_cast<const char*>(&records[static_cast<size_t>(i) * kFolderRecordBytes]);
    if (!name[0]) break;
    // strnlen limits the name to 8 bytes, so one that fills its field without a closing zero is
    // still taken correctly. Message relies on this limit when it copies the name out.
    folders_.emplace_back(name, strnlen(name, 8));
  }
  // The labels' column is as wide as the wider label ("Folder:" needs more than a fixed
  // column gave it); the lists start beside it.
  static constexpr int kLabelMessages[2] = {129, 162};
  int labelWidth = 0;
  for (int message : kLabelMessages)
    labelWidth = std::max(labelWidth, UiMeasureText(MsgGetText(message), UiGetFont(3), -1) + 3);
  const int listLeft = clientRect.left + 4 + labelWidth + 2;
  for (int k = 0; k < 2; ++k) {
    auto* label = new UiPrompt(UiRect::Of(clientRect.left + 4, row, clientRect.left + 4 + labelWidth - 1, row + 10),
                               MsgGetText(kLabelMessages[k]), 0, kSelectDataTextStyle);
    label->RemoveStatus(kUiCanFocus);
    Add(label, false);
    // The rectangle reaches 60 below row although the next row starts only 14 lower; both lists
    // are folded once they are filled.
    auto* list = new UiDropDownList(UiRect::Of(listLeft, row, clientRect.right - 4, row + 60),
                                    k == 0 ? kFolderList : kNameList, 2);
    // Bit 13 lets the list send kSelectionSignal, which Message needs to refill the names when
    // another folder is selected.
    list->signalMask |= 0x2000;
    Add(list, false);
    (k == 0 ? folderList_ : nameList_) = list;
    row += 14;
  }
  // The folder list must be filled and its current folder selected before FillNames runs, because
  // FillNames reads the selected index.
  Fill(folderList_, folders_);
  char current[9] = {};
  McsGetCurrentFolder(current);
  for (size_t i = 0; i < folders_.size(); ++i)
    if (folders_[i] == std::string(current, strnlen(current, 8))) folderList_->SelectIndex(static_cast<int>(i));
  folderList_->Fold();
  FillNames();
  static constexpr struct {
    int message;
    uint16_t id;
  } kButtons[] = {{93, kOkId}, {94, kCancelId}};
  for (int i = 0; i < 2; ++i) {
    // Buttons are 39 wide at a pitch of 47, so they start at 30 and 77 with a gap of 8.
    const int x = clientRect.left + 30 + i * 47;
    Add(new UiPrompt(UiRect::Of(x, clientRect.bottom - 15, x + 39, clientRect.bottom - 3),
                     MsgGetText(kButtons[i].message), kButtons[i].id, 0x8080),
        false);
  }
}

// Keeps names_ in step with the rows of the name list, since Message uses the row index to look up
// the name. names_ is cleared first, so a folder that no longer exists gives an empty list, and OK
// then has nothing to accept.
void SelectDataDialog::FillNames() {
  names_.clear();
  const uint16_t folder = folderList_->CurrentIndex();
  if (folder < folders_.size() && McsFindFolder(folders_[folder].c_str()) == kMcsOk) {
    std::vector<char> slots(static_cast<size_t>(kMcsListLimit) * kMcsNameBufferSize, 0);
    // Type 77 is listed in the mode headed PICT, type 10 in the one headed LIST.
    const int n = McsListVariablesOfType(folders_[folder].c_str(), mode_ ? 77 : 10, slots.data());
    for (int i = 0; i < n && i < kMcsListLimit; ++i) {
      const char* name = slots.data() + static_cast<size_t>(i) * kMcsNameBufferSize;
      names_.emplace_back(name, strnlen(name, kPickNameBytes));
    }
  }
  Fill(nameList_, names_);
  if (!names_.empty()) nameList_->SelectIndex(0);
  nameList_->Fold();
}

int16_t SelectDataDialog::Message(UiMessage& m) {
  // The folder list's id puts its signals above the toolkit's signal range,
  // so the type is split here.
  if (m.type >= kUiMsgSignalBase) {
    // The id sits above the low four bits and the signal within them: id 5 with signal 13 arrives
    // as the base plus 93. Taking the signal straight from m.type relies on the base being a
    // multiple of 16.
    const uint16_t child = static_cast<uint16_t>((m.type - kUiMsgSignalBase) >> 4);
    const uint16_t signal = m.type & 15;
    if (child == kFolderList && signal == kSelectionSignal) {
      FillNames();
      return 0;
    }
    if (child == kOkId && signal == 8) {
      const uint16_t folder = folderList_->CurrentIndex(), name = nameList_->CurrentIndex();
      // Nothing to choose: the dialog stays open.
      if (folder >= folders_.size() || name >= names_.size()) return 0;
      // Both output buffers must hold at least 9 bytes. They are zeroed first and the names have
      // at most 8, so a closing zero always remains. The copy comes before Dialog::Message handles
      // the button, so the names are in place when the modal run ends.
      std::memset(folderOut_, 0, kPickNameBytes + 1);
      std::memset(nameOut_, 0, kPickNameBytes + 1);
      std::memcpy(folderOut_, folders_[folder].data(), folders_[folder].size());
      std::memcpy(nameOut_, names_[name].data(), names_[name].size());
    }
  }
  return Dialog::Message(m);
}

// ---------------------------------------------------------------------------
// Picks

UiDropDownList* SetupPickDialog::AddPick(int labelMessage, const SetupPick& pick) {
  // The order of the AddPick calls matters: Apply finds its picks as picks_[0], picks_[1] and so
  // on.
  picks_.push_back(pick);
  // Placed with its entries: one wider than the room beside the label puts the list on a row
  // of its own.
  UiDropDownList* list = AddTextChoice(labelMessage, pick.listId,
                                       WithPickEntries(pick.fixed, SetupPickText(pick.variable, pick.firstElement),
                                                       pick.lastMessage));
  // Adding the list only supplies its texts; this call also selects the entry that the stored
  // flags ask for.
  RefillPick(pick);
  return list;
}

// Rebuilds the entries and selects from the stored flags, not from what the list showed before.
// With seven fixed entries, a stored 7 selects the remembered pick only if chosenFlag is 1; a
// stored 3 selects the fourth fixed entry, and a stored 8 selects none.
void SetupPickDialog::RefillPick(const SetupPick& pick) {
  UiDropDownList* list = List(pick.listId);
  if (!list) return;
  Fill(list, WithPickEntries(pick.fixed, SetupPickText(pick.variable, pick.firstElement), pick.lastMessage));
  const uint16_t remembered = static_cast<uint16_t>(pick.fixed.size());
  const uint8_t stored = StupGetFlag(pick.indexFlag);
  if (StupGetFlag(pick.chosenFlag) == 1 && stored == remembered) {
    Select(list, remembered);
  } else {
    // A stored index past the fixed entries (or the remembered one without a pick) shows none.
    Select(list, stored < remembered ? stored : kNone);
  }
}

// Gives the index that may be stored. The entry that opens "Select Data", an undefined pick and a
// list without a selection all give kNone, which Apply turns into a default.
uint16_t SetupPickDialog::PickIndex(const SetupPick& pick) const {
  const uint16_t index = SelectedIndex(pick.listId);
  const uint16_t remembered = static_cast<uint16_t>(pick.fixed.size());
  if (index < remembered) return index;
  if (index == remembered && StupGetFlag(pick.chosenFlag) == 1) return index;
  return kNone;
}

void SetupPickDialog::SelectionChanged(uint16_t id) {
  // Calls that arrive while a list is being refilled or "Select Data" is running return here, so
  // the handler does not start over inside itself.
  if (busy_) return;
  for (const SetupPick& pick : picks_) {
    if (pick.listId != id) continue;
    const uint16_t index = SelectedIndex(id);
    const uint16_t remembered = static_cast<uint16_t>(pick.fixed.size());
    if (index == remembered && StupGetFlag(pick.chosenFlag) == 0) {
      // "(Undefined)" cannot be chosen.
      busy_ = true;
      // The list goes back to the index held in the flags, which may differ from the entry
      // selected just before.
      RefillPick(pick);
      busy_ = false;
    } else if (index == remembered + 1) {
      busy_ = true;
      // The full 12 bytes of each buffer are written as an element, so they are zeroed beforehand;
      // the dialog itself fills only the first 9.
      char folder[kPickElementBytes] = {}, name[kPickElementBytes] = {};
      // The conditions run in order: nothing is written unless the dialog ends with 1002, and
      // chosenFlag is set only after both elements are stored.
      if (RunSelectData(pick.mode, folder, name) == 1002 &&
          McsSetListElement("system", pick.variable, kPickElementBytes, pick.firstElement, kStringElement, folder) ==
              kMcsOk &&
          McsSetListElement("system", pick.variable, kPickElementBytes, pick.firstElement + 1, kStringElement, name) ==
              kMcsOk) {
        StupSetFlag(pick.chosenFlag, 1);
        // The pick is shown chosen; Set writes the list's index.
        Fill(List(id), WithPickEntries(pick.fixed, SetupPickText(pick.variable, pick.firstElement), pick.lastMessage));
        // Selected directly, because RefillPick would go by the index flag, which still holds the
        // old value until Apply runs.
        Select(List(id), remembered);
      } else {
        RefillPick(pick);
      }
      busy_ = false;
    }
    return;
  }
}

// ---------------------------------------------------------------------------
// Graph Format

namespace {

// Message numbers of the entries, ended by 0. Their order fixes the row numbers that AxesIndex and
// kAxesFlag translate.
constexpr int16_t kAxesOnNumberOff[] = {141, 2013, 140, 0};
constexpr int16_t kCells[] = {263, 264, 265, 0};
constexpr int16_t kOnOffList[] = {141, 140, 0};
struct GraphBox {
  uint16_t id;
  int message;
  int flag;
};
// The constructor, ShowDefaults and Apply all loop over this table, so a new check box needs only
// a row here unless it is on by default. The order is the order in which the boxes are added.
constexpr GraphBox kGraphBoxes[] = {{1069, 271, 15}, {1070, 227, 17}, {1074, 273, 23},
                                    {1075, 278, 25}, {1067, 270, 13}, {1068, 225, 14},
                                    {1071, 272, 18}, {1072, 274, 21}, {1073, 276, 22}};

// Returns seven entries, rows 0 to 6, so the remembered pick is row 7 and the opening entry row 8.
// The limit of 7 in Apply depends on this count.
std::vector<std::string> ListNames(int firstMessage) {
  std::vector<std::string> out{MsgGetText(firstMessage)};
  for (int i = 1; i <= 6; ++i) out.push_back("list" + std::to_string(i));
  return out;
}

// Both format dialogs use this pick, so they share flags 19 and 20 and the first two elements of
// "StupPict". It has one fixed entry, which makes the remembered picture row 1.
SetupPick BackgroundPick(uint16_t id) { return {id, 19, 20, "StupPict", 0, 1, 280, {MsgGetText(140)}}; }

// On 1, Number 2, Off 0 in list order.
uint16_t AxesIndex(uint8_t flag) { return flag == 1 ? 0 : flag == 2 ? 1 : flag == 0 ? 2 : SetupFormatDialog::kNone; }

}  // namespace

GraphFormatDialog::GraphFormatDialog() : SetupPickDialog(221) {
  AddNotebook({268, 269});
  AddChoice(226, kAxesList, kAxesOnNumberOff);
  for (const GraphBox& b : kGraphBoxes) {
    AddCheck(b.message, b.id);
    SkipRows(-1);
  }
  BeginPage(1);
  AddPick(277, BackgroundPick(kBackgroundList));
  AddChoice(259, kCellWidthList, kCells);
  AddPick(260, {kTableList, 8, 9, "StupList", 0, 0, 267, ListNames(302)});
  AddPick(262, {kSummaryList, 11, 12, "StupList", 2, 0, 267, ListNames(155)});
  AddChoice(303, kDerivativeList, kOnOffList);
  AddCheck(275, kStatAutoBox);
  AddButtons();
  // Selections are made only after the controls exist, since List and Check look them up by id.
  Select(List(kAxesList), AxesIndex(StupGetFlag(16)));
  for (const GraphBox& b : kGraphBoxes) Check(b.id)->SetChecked(StupGetFlag(b.flag) == 1);
  const uint8_t cells = StupGetFlag(6);
  Select(List(kCellWidthList), cells < 3 ? cells : kNone);
  // The rows run On, Off, the reverse of the flag's values: 1 selects row 0 and 0 selects row 1.
  const uint8_t derivative = StupGetFlag(10);
  Select(List(kDerivativeList), derivative == 1 ? 0 : derivative == 0 ? 1 : kNone);
  // This flag is inverted: 0 means checked. Apply inverts it again when writing.
  Check(kStatAutoBox)->SetChecked(StupGetFlag(24) == 0);
}

// Changes the controls only; the flags keep their values until Apply. The rows chosen here match
// the values Apply falls back to when a list has no selection.
void GraphFormatDialog::ShowDefaults() {
  Select(List(kAxesList), 1);
  for (const GraphBox& b : kGraphBoxes) Check(b.id)->SetChecked(b.id == 1067 || b.id == 1068);
  Select(List(kBackgroundList), 0);
  Select(List(kCellWidthList), 1);
  Select(List(kTableList), 0);
  Select(List(kSummaryList), 0);
  Select(List(kDerivativeList), 0);
  Check(kStatAutoBox)->SetChecked(true);
}

void GraphFormatDialog::Apply() {
  // The inverse of AxesIndex: rows 0, 1 and 2 become flags 1, 2 and 0. Change the two together.
  static constexpr uint8_t kAxesFlag[] = {1, 2, 0};
  const uint16_t axes = SelectedIndex(kAxesList);
  StupSetFlag(16, axes < 3 ? kAxesFlag[axes] : 2);
  for (const GraphBox& b : kGraphBoxes) StupSetFlag(b.flag, Check(b.id)->IsChecked() ? 1 : 0);
  // Lists without a selection write their defaults.
  const uint16_t background = PickIndex(picks_[0]);
  StupSetFlag(19, static_cast<uint8_t>(background <= 1 ? background : 0));
  const uint16_t cells = SelectedIndex(kCellWidthList);
  StupSetFlag(6, static_cast<uint8_t>(cells < 3 ? cells : 1));
  const uint16_t table = PickIndex(picks_[1]);
  // Rows 0 to 6 are the fixed entries and 7 the remembered pick. kNone is above 7 and so becomes
  // 0.
  StupSetFlag(8, static_cast<uint8_t>(table <= 7 ? table : 0));
  const uint16_t summary = PickIndex(picks_[2]);
  StupSetFlag(11, static_cast<uint8_t>(summary <= 7 ? summary : 0));
  // Only row 1 writes 0, so a list without a selection counts as On.
  StupSetFlag(10, SelectedIndex(kDerivativeList) == 1 ? 0 : 1);
  StupSetFlag(24, Check(kStatAutoBox)->IsChecked() ? 0 : 1);
}

// ---------------------------------------------------------------------------
// 3D Format

namespace {
constexpr int16_t kCoordinates[] = {282, 283, 140, 0};
constexpr int16_t kAxes3d[] = {141, 115, 140, 0};
}  // namespace

Graph3DFormatDialog::Graph3DFormatDialog() : SetupPickDialog(222) {
  AddChoice(225, kCoordinatesList, kCoordinates);
  AddChoice(226, kAxesList, kAxes3d);
  AddChoice(227, kLabelsList, kOnOffList);
  AddPick(277, BackgroundPick(kBackgroundList));
  AddCheck(273, kControllerBox);
  AddButtons();
  // The coordinate rows equal the flag's values and need no table, unlike the axes and labels
  // below.
  const uint8_t coordinates = StupGetFlag(27);
  Select(List(kCoordinatesList), coordinates < 3 ? coordinates : kNone);
  Select(List(kAxesList), AxesIndex(StupGetFlag(28)));
  const uint8_t labels = StupGetFlag(29);
  Select(List(kLabelsList), labels == 1 ? 0 : labels == 0 ? 1 : kNone);
  // Flag 23 also belongs to a box in kGraphBoxes, so setting it in either dialog changes what the
  // other shows.
  Check(kControllerBox)->SetChecked(StupGetFlag(23) == 1);
}

// As in the graph dialog, only controls change. Here the axes default to row 2, which Apply stores
// as 0, while the graph dialog defaults to row 1, stored as 2.
void Graph3DFormatDialog::ShowDefaults() {
  Select(List(kCoordinatesList), 0);
  Select(List(kAxesList), 2);
  Select(List(kLabelsList), 1);
  Select(List(kBackgroundList), 0);
  Check(kControllerBox)->SetChecked(false);
}

void Graph3DFormatDialog::Apply() {
  const uint16_t coordinates = SelectedIndex(kCoordinatesList);
  StupSetFlag(27, static_cast<uint8_t>(coordinates < 3 ? coordinates : 0));
  static constexpr uint8_t kAxesFlag[] = {1, 2, 0};
  const uint16_t axes = SelectedIndex(kAxesList);
  StupSetFlag(28, axes < 3 ? kAxesFlag[axes] : 0);
  // Only row 0 writes 1; a list without a selection is stored as 0, the same as the default row.
  StupSetFlag(29, SelectedIndex(kLabelsList) == 0 ? 1 : 0);
  // The background is the only pick this dialog adds, hence index 0. Row 1 is the remembered
  // picture, and kNone falls back to 0.
  const uint16_t background = PickIndex(picks_[0]);
  StupSetFlag(19, static_cast<uint8_t>(background <= 1 ? background : 0));
  StupSetFlag(23, Check(kControllerBox)->IsChecked() ? 1 : 0);
}
