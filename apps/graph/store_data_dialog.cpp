// The store and recall data dialog.
#include "apps/graph/store_data_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "apps/graph/value_dialogs.h"
#include "math2d/widgets/folder_list.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_var_query.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_item_list.h"

namespace {

constexpr uint8_t kTypeList = 10;
constexpr uint8_t kTypePicture = 77;
constexpr uint8_t kTypeGraphMemory = 80;
constexpr uint16_t kLabelStyle = 0x41;
constexpr uint16_t kButtonStyle = 0x8080;
constexpr uint16_t kNameFieldStyle = 8450;
constexpr uint16_t kEntryStyle = 0xA041;
constexpr uint16_t kChoiceSignalMask = 0x2000;  // signal 13: an item picked
constexpr uint16_t kSignalPress = 8;
constexpr uint16_t kSignalExe = 13;
constexpr int kMsgFolder = 129;
constexpr int kMsgName = 162;

// Each control id owns a block of 16 message numbers, so a signal must stay below 16. A press of
// OK, id 1002 and signal 8, lies 16 * 1002 + 8 = 16040 above the base.
uint16_t Signal(uint16_t id, uint16_t signal) { return static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + signal); }

UiTextButton* Label(int x, int y, const char* text) {
  auto* label = new UiTextButton(x, y, text ? text : "", 0, kLabelStyle);
  label->RemoveStatus(kUiCanFocus);
  return label;
}

// The rows from the client's top: the type word on the first, the folder list below it, the
// name 20 pixels lower and the buttons under the name field.
constexpr int kFolderRow = 13;
constexpr int kRowsApart = 20;
// 13 + 20 + 12 + 4 + 16 = 65 pixels; the constructor stretches a shorter client area to this
// height.
constexpr int kClientHeight = kFolderRow + kRowsApart + 12 + 4 + 16;

// Stops at a zero byte or after 8 bytes, so a name that fills its whole field without a terminator
// is read correctly.
std::string Name8(const char* bytes) { return std::string(bytes, strnlen(bytes, 8)); }

// "list1" to "list6", letter case ignored: the digit, else 0.
int SystemListDigit(const std::string& name) {
  // The length test comes first and makes the fixed indexes below valid. "LIST3" gives 3, while
  // "list7" and "list12" give 0 and count as ordinary names.
  if (name.size() != 5) return 0;
  for (int i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != "list"[i]) return 0;
  return name[4] >= '1' && name[4] <= '6' ? name[4] - '0' : 0;
}

}  // namespace

// Keeps the two buffer pointers and writes through them only when OK is accepted, so the buffers
// must outlive the dialog. Any type other than list or picture is turned into graph memory here,
// and the later comparisons rely on that.
StoreDataDialog::StoreDataDialog(const char* title, char* folder, char* name, uint8_t type, bool recall)
    : Dialog(0, 1, title, nullptr, 2, 0),
      folder_(folder),
      name_(name),
      type_(type == kTypeList || type == kTypePicture ? type : kTypeGraphMemory),
      recall_(recall),
      records_(kFolderListBytes) {
  // The smallest dialog, made as tall as its rows need.
  if (const int missing = kClientHeight - clientRect.Height(); missing > 0) {
    UiRect taller = realRect;
    taller.bottom = static_cast<int16_t>(taller.bottom + missing);
    Resize(taller);
  }
  // Read after the resize, because every position below is measured from the final client area.
  const int L = clientRect.left, T = clientRect.top, R = clientRect.right, B = clientRect.bottom;
  const int folderRow = T + kFolderRow, nameRow = folderRow + kRowsApart;
  // The wider of the two labels sets the left edge, so the folder and name controls line up
  // whatever the message texts are.
  const int left = L + 4 + std::max(UiTextWidthInFont(MsgGetText(kMsgFolder), 6),
                                    UiTextWidthInFont(MsgGetText(kMsgName), 6)) + 4;
  // Children go in front of each other: the name row, the folder row, the type word, the
  // buttons last, so that the name control comes first.
  auto* ok = new UiPrompt(UiRect::Of(L + 30, B - 15, L + 69, B - 3), MsgGetText(93), kOkId, kButtonStyle);
  auto* cancel = new UiPrompt(UiRect::Of(L + 76, B - 15, L + 115, B - 3), MsgGetText(94), kCancelId, kButtonStyle);
  ok->RemoveStatus(kUiCanFocus);
  cancel->RemoveStatus(kUiCanFocus);
  Add(ok, false);
  Add(cancel, false);
  Add(Label(L + 4, T + 1, type_ == kTypePicture ? "PICT" : type_ == kTypeList ? "LIST" : "GMEM"), false);
  // Exactly one of names_ and nameField_ is created and the other stays null. Both use kNameId, so
  // Message handles them in one branch.
  if (recall_) {
    names_ = new UiDropDownList(UiRect::Of(left, nameRow, R - 4, nameRow + 60), kNameId, 2);
    names_->signalMask |= kChoiceSignalMask;
    Add(names_, false);
  } else {
    nameField_ = new SelectAllField(UiRect::Of(left, nameRow - 2, R - 4, nameRow + 10), "", kNameId, kNameFieldStyle,
                                    kNameBytes, true);
    Add(nameField_, false);
  }
  Add(Label(L + 4, nameRow, MsgGetText(kMsgName)), false);
  folders_ = new UiDropDownList(UiRect::Of(left, folderRow, R - 4, folderRow + 60), kFolderListId, 2);
  // Bit 13 lets the list report a pick; Message waits for that signal to refill the names.
  folders_->signalMask |= kChoiceSignalMask;
  Add(folders_, false);
  Add(Label(L + 4, folderRow, MsgGetText(kMsgFolder)), false);

  const uint16_t count = VarMgrListFolders(records_.data(), 1);
  char current[kMcsNameBufferSize] = {};
  McsGetCurrentFolder(current);
  int selected = 0;
  // Ends at the reported count, at the capacity of records_ or at the first empty record. No
  // record is skipped, so an item's index in the list is also its record's index, which
  // SelectedFolder depends on.
  for (int i = 0; i < count && i < kFolderListMaxRecords; ++i) {
    const char* record = reinterpret_cast<const char*>(&records_[static_cast<size_t>(i) * kFolderRecordBytes]);
    if (!record[0]) break;
    const std::string text = Name8(record);
    folders_->AddToEnd(new UiTextButton(0, 0, text.c_str(), static_cast<uint16_t>(i + 1), kEntryStyle), false);
    // Preselects the current folder; if none matches, the first one stays selected.
    if (std::strncmp(record, current, kNameBytes) == 0) selected = i;
  }
  if (folders_->ItemCount() > 0) folders_->SelectIndex(selected);
  folders_->Fold();
  // Must follow the folder selection above, since the names are read from the selected folder.
  if (recall_) FillNames();
  // The cast gives both branches of the conditional a common pointer type.
  SetFocusTarget(recall_ ? static_cast<UiObject*>(folders_) : nameField_);
}

// The result points into records_ and may lack a terminator within its 8 name bytes, so callers
// pass it through Name8. It is null when no folder is selected.
const char* StoreDataDialog::SelectedFolder() const {
  const uint16_t index = folders_->CurrentIndex();
  if (index == UiItemListBase::kNone || index >= kFolderListMaxRecords) return nullptr;
  return reinterpret_cast<const char*>(&records_[static_cast<size_t>(index) * kFolderRecordBytes]);
}

// Rebuilds the name list from the selected folder's directory, keeping only entries of the
// dialog's type. It does nothing when storing, where names_ is null. A folder that is missing or
// empty leaves the list empty.
void StoreDataDialog::FillNames() {
  if (!names_) return;
  names_->Clear();
  const char* record = SelectedFolder();
  McsFolderEntry* entry = nullptr;
  if (record && McsFindFolder(Name8(record).c_str(), &entry) == kMcsOk && entry && entry->count) {
    const auto* directory = reinterpret_cast<const McsVarEntry*>(McsAddrToPtr(entry->directory));
    // Ids count only the entries that match, so they run from 1 without gaps and are not directory
    // positions.
    uint16_t itemId = 1;
    for (int i = 0; i < entry->count; ++i) {
      if (directory[i].type != type_) continue;
      const std::string text = Name8(directory[i].name);
      names_->AddToEnd(new UiTextButton(0, 0, text.c_str(), itemId++, kEntryStyle), false);
    }
  }
  names_->SelectIndex(names_->ItemCount() > 0 ? 0 : -1);
  names_->Fold();
  // With no names to pick, the display is emptied explicitly.
  if (names_->ItemCount() == 0 && names_->Display()) names_->Display()->SetText("");
}

// Works on local copies and fills the caller's buffers only at the end, so each false return
// leaves them as they were. Message then keeps the press of OK from reaching the base dialog.
bool StoreDataDialog::Accept() {
  const char* record = SelectedFolder();
  if (!record) return false;
  std::string folder = Name8(record);
  std::string name;
  if (recall_) {
    const uint16_t index = names_->CurrentIndex();
    if (index == UiItemListBase::kNone) return false;
    auto* item = dynamic_cast<UiTextButton*>(names_->ItemAt(index));
    if (!item || !item->Text()) return false;
    name = Name8(item->Text());
  } else {
    const std::string typed = nameField_->TextString();
    if (typed.empty()) return false;
    // At most 8 bytes, never half of a two-byte character.
    name = TextCutToBytes(typed.c_str(), kNameBytes);
    // System lists go to the folder "system" under a two-byte name, whatever folder is selected,
    // and skip the name check. For "list3" the digit is 3 and the second byte is 0x5D + 3 - 1 =
    // 0x5F.
    if (const int digit = type_ == kTypeList ? SystemListDigit(name) : 0) {
      folder = "system";
      name = std::string{'\xE4', static_cast<char>(0x5D + digit - 1)};
    } else {
      char checked[32] = {};
      // The name has at most 8 bytes, so the zeroed buffer keeps it terminated. It is read back
      // afterwards because the check receives a writable buffer.
      std::memcpy(checked, name.c_str(), name.size());
      if (SysCheckNameWithMessage(checked)) {
        if (ObjectManager* manager = UiGetObjectManager()) manager->SetFocus(nameField_);
        return false;
      }
      name = Name8(checked);
    }
    // Asked only when storing, and for system lists too; recall does not test the lock. A refusal
    // returns the focus to the name field for another try.
    if (McsVarRefuseLocked(folder.c_str(), name.c_str())) {
      if (ObjectManager* manager = UiGetObjectManager()) manager->SetFocus(nameField_);
      return false;
    }
  }
  // Clearing first terminates the copied text, which is at most 8 bytes long. Both buffers must
  // hold at least kMcsNameBufferSize bytes.
  std::memset(folder_, 0, kMcsNameBufferSize);
  std::memcpy(folder_, folder.data(), folder.size());
  std::memset(name_, 0, kMcsNameBufferSize);
  std::memcpy(name_, name.data(), name.size());
  return true;
}

// OK reaches the base dialog only after Accept succeeds; otherwise the message ends here. Cancel
// goes straight to the base class, so the caller's buffers stay unchanged.
int16_t StoreDataDialog::Message(UiMessage& m) {
  if (m.type == Signal(kOkId, kSignalPress)) {
    if (!Accept()) return 0;
    return Dialog::Message(m);
  }
  if (m.type == Signal(kFolderListId, kSignalExe)) {
    // When storing, nothing needs refreshing, as Accept reads the selected folder itself.
    if (recall_) FillNames();
    return 0;
  }
  if (m.type == Signal(kNameId, kSignalExe)) {
    // The next EXE presses OK.
    if (ObjectManager* manager = UiGetObjectManager()) manager->SetFocus(this);
    return 0;
  }
  return Dialog::Message(m);
}
