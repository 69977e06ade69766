// The folder choice dialog, the move of the selected items and the Variable Manager window's resize.
#include "math2d/widgets/folder_choice_dialog.h"

#include <cstring>

#include "math2d/widgets/caption_box.h"
#include "storage/mcs_folder.h"
#include "storage/messages.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message_window.h"
#include "ui/ui_string_field.h"

namespace {

// Lets the user pick a folder, walks a tree of items handing them to a file object that moves
// them, and rearranges a window's children after a resize. The dialog writes the folder name into
// the caller's buffer at construction and again at each selection in the list, so that buffer must
// outlive it. The move keeps a folder path while it descends, and the file object receives that
// path with each name. The resize derives its changes from the old rectangle before anything is
// altered.
constexpr uint16_t kSelectionSignal = 13;
constexpr uint16_t kEntryStyle = 0xA041;
constexpr int kNameBytes = 8;

// The limit lets a name that fills all 8 bytes without a terminator be compared. "library" has 7
// letters, so its terminator counts as well and "library2" does not match.
bool SameName(const char* a, const char* b) { return std::strncmp(a, b, kNameBytes) == 0; }

}  // namespace

FolderChoiceDialog::FolderChoiceDialog(char* result, const char* title, const char* initialText, bool showAll)
    : Dialog(1, 1, title, nullptr, 2, 0), result_(result) {
  const int L = clientRect.left, T = clientRect.top, R = clientRect.right, B = clientRect.bottom;
  Add(new UiStringField(UiRect::Of(L + 5, T + 5, R - 5, T + 35), initialText ? initialText : "", kEntryId, 1025, 64,
                        true),
      false);
  auto* ok = new UiPrompt(UiRect::Of(L + 30, B - 15, L + 69, B - 3), MsgGetText(93), kOkId, 0x8080);
  Add(ok, false);
  Add(new UiPrompt(UiRect::Of(L + 76, B - 15, L + 115, B - 3), MsgGetText(94), kCancelId, 0x8080), false);
  auto* label = new UiTextButton(L + 10, T + 38, MsgGetText(151), 0, 65);
  label->RemoveStatus(kUiCanFocus);
  Add(label, false);
  // The list starts where the label ends, so its place follows the width of the label's text.
  const int left = label->realRect.right;
  list_ = new UiItemList(UiRect::Of(left, T + 38, left + 67, ok->realRect.top - 3), kListId, 2);
  // 0x2000 is bit 13, the number of kSelectionSignal, which Message waits for.
  list_->signalMask |= 0x2000;
  list_->SetScrollMode(2);
  Add(list_, false);

  VarMgrListFolders(folderNames_, 1);
  char current[kResultBytes] = {};
  McsGetCurrentFolder(current);
  // A current folder that the shortened list would leave out is replaced by "main".
  if (!showAll && (SameName(current, "library") || SameName(current, "eNbk"))) {
    std::memset(current, 0, sizeof current);
    std::memcpy(current, "main", 4);
  }
  int remembered = -1;
  for (int i = 0; i < kFolderListMaxRecords; ++i) {
    const char* name = reinterpret_cast<const char*>(&folderNames_[static_cast<size_t>(i) * kFolderRecordBytes]);
    if (!name[0]) break;
    if (!showAll && (SameName(name, "library") || SameName(name, "eNbk"))) continue;
    char text[kResultBytes] = {};
    std::memcpy(text, name, kNameBytes);
    // The id is the record's number plus 1, not the position in the list, so leaving out records
    // does not upset the lookup by id. If record 0 is left out, record 1 gets id 2 but stands at
    // list index 0, and that index is what remembered holds.
    list_->AddToEnd(new UiTextButton(0, 0, text, static_cast<uint16_t>(i + 1), kEntryStyle), false);
    if (SameName(name, current)) remembered = list_->ItemCount() - 1;
  }
  if (remembered >= 0) list_->SelectIndex(remembered);
  // The result gets the current folder's name even when no entry matched it and nothing was
  // selected.
  if (result_) {
    std::memset(result_, 0, kResultBytes);
    std::memcpy(result_, current, kNameBytes);
  }
}

std::string FolderChoiceDialog::EntryName(uint16_t entryId) const {
  if (entryId < 1 || entryId > kFolderListMaxRecords) return "";
  // Ids start at 1: id 3 reads the record at byte 2 * 22 = 44.
  const char* name = reinterpret_cast<const char*>(&folderNames_[static_cast<size_t>(entryId - 1) * kFolderRecordBytes]);
  return std::string(name, strnlen(name, kNameBytes));
}

void FolderChoiceDialog::Choose(uint16_t entryId) {
  // An id out of range, such as the 0 passed without a list, leaves the earlier result in place.
  if (!result_ || entryId < 1 || entryId > kFolderListMaxRecords) return;
  std::memset(result_, 0, kResultBytes);
  std::memcpy(result_, &folderNames_[static_cast<size_t>(entryId - 1) * kFolderRecordBytes], kNameBytes);
  result_[kNameBytes] = 0;
}

// Each id spans 16 signal numbers, so the awaited type is the base plus 16 * 2503 + 13 = 40061,
// cut to 16 bits. That signal ends here; everything else goes to Dialog.
int16_t FolderChoiceDialog::Message(UiMessage& m) {
  // The list's id puts its signals above the toolkit's signal range: split here.
  if (m.type == static_cast<uint16_t>(kUiMsgSignalBase + 16 * kListId + kSelectionSignal)) {
    Choose(list_ ? list_->CurrentId() : 0);
    return 0;
  }
  return Dialog::Message(m);
}

// ---------------------------------------------------------------------------
// Moving the selected items

ItemMoveOperation::ItemMoveOperation(VarMgrFileObject* file, int destinationFolder, bool withFolders, bool flagMoved)
    : file_(file), destination_(destinationFolder), withFolders_(withFolders), flagMoved_(flagMoved) {}

bool ItemMoveOperation::Visit(VarMgrItem* item) {
  // Items of another type count as success, so they do not spoil the result of the walk.
  if (!item || item->TypeByte() != VarMgrItem::kTreeItemType) return true;
  return ApplyToItem(item);
}

void ItemMoveOperation::EnterFolder(const VarMgrItem* folder) {
  if (folder) path_ += "\\" + folder->Name();
}

bool ItemMoveOperation::ApplyToSelected(VarMgrItem* first) { return WalkSelected(first, 0); }

bool ItemMoveOperation::WalkSelected(VarMgrItem* first, int depth) {
  bool result = true;
  for (VarMgrItem* child = first; child;) {
    // Taken before the visit, because moving the item may take it out of the tree.
    VarMgrItem* following = child->NextSibling();
    if (child->TypeByte() == VarMgrItem::kTreeItemType && child->IsSelected() && child->FirstChild() &&
        depth < kDepthLimit) {
      // The path grows only for the descent. Under a selected folder "a" the items are visited
      // with "\a"; then the old path returns for the folder itself and its later siblings.
      const std::string saved = path_;
      EnterFolder(child);
      // The call stands left of && so that an earlier failure does not stop the rest of the walk.
      result = WalkSelected(child->FirstChild(), depth + 1) && result;
      path_ = saved;
    }
    result = Visit(child) && result;
    child = following;
  }
  return result;
}

// True means that the item qualified, not that the file object moved it; HasMoved tells whether a
// move succeeded. A refused item keeps its flags. A folder is refused unless withFolders_ is set,
// which makes the answer of the whole walk false.
bool ItemMoveOperation::ApplyToItem(VarMgrItem* item) {
  if (!item) return false;
  if (!item->IsVariable() && !(withFolders_ && item->IsFolder())) return false;
  if (item->IsLocked()) return false;
  const uint8_t flags = item->Flags();
  item->SetFlags(flagMoved_ ? static_cast<uint8_t>(flags | VarMgrItem::kMovedFlag)
                            : static_cast<uint8_t>(flags & ~VarMgrItem::kMovedFlag));
  MoveByName(item->Name());
  return true;
}

void ItemMoveOperation::MoveByName(const std::string& name) {
  if (!file_) return;
  // The name and path must be set before MoveTo, which receives only the destination. A failed
  // move leaves the result of the last successful one.
  file_->SetName(name);
  file_->SetFolderPath(path_);
  if (file_->MoveTo(destination_)) {
    moved_ = file_->Result();
    hasMoved_ = true;
  }
}

bool MoveSelectedTo(VarMgrWindowOps* window, int destinationFolder) {
  if (!window) return false;
  if (!window->AnySelected()) {
    ShowMessageBox(MsgGetText(340), MsgGetText(1364), false);
    return false;
  }
  ItemMoveOperation op(window->FileObject(), destinationFolder, false, false);
  const bool all = op.ApplyToSelected(window->FirstItem());
  // The current variable changes only if something moved, while the labels and the window are
  // refreshed in either case.
  if (op.HasMoved()) window->SetCurrentVariable(op.Moved());
  window->RefreshLabels();
  window->PostRedraw();
  return all;
}

// ---------------------------------------------------------------------------
// The window's resize

namespace {

// The list stays the same through the recursion, so nested items take their width from it and not
// from the item that holds them.
int FitTreeItems(UiObject* list, UiObject* object, int depth) {
  for (UiObject* child = object->firstChild; child; child = child->next) {
    if (child->status & kUiNonClient) continue;
    if (child->type == VarMgrItem::kTreeItemType) {
      UiRect r = child->realRect;
      r.right = UiClamp16(r.left + list->clientRect.Width());
      child->Resize(r);
    }
    if (depth < kApplyDepth) FitTreeItems(list, child, depth + 1);
  }
  return 1;
}

}  // namespace

void ResizeVarMgrWindow(UiObject* window, const UiRect& rect, UiObject* list, UiObject* below,
                        UiObject* const* bottomRow, int bottomCount) {
  if (!window) return;
  // Measured before the window's Resize, while realRect still holds the old edges. They equal the
  // growth when rect keeps the window's top-left.
  const int dx = rect.right - window->realRect.right, dy = rect.bottom - window->realRect.bottom;
  UiRect r = window->realRect;
  // Edges are inclusive: a left of 10 and a width of 100 give a right of 109.
  r.right = UiClamp16(r.left + rect.Width() - 1);
  r.bottom = UiClamp16(r.top + rect.Height() - 1);
  window->Resize(r);
  if (list) {
    UiRect l = list->realRect;
    l.right = UiClamp16(l.right + dx);
    l.bottom = UiClamp16(l.bottom + dy);
    list->Resize(l);
    // Runs after the list's own Resize, since it reads the list's client width.
    FitTreeItems(list, list, 0);
  }
  if (below) {
    UiRect b = below->realRect;
    b.right = UiClamp16(b.right + dx);
    below->Resize(b);
    // Starts from the rectangle just widened, so the move keeps the new width.
    MoveControlBy(below, 0, dy);
  }
  // Half the widening keeps the row's place relative to the middle; the division drops the
  // fraction, so a dx of 5 moves it by 2. Null entries are passed over by MoveControlBy.
  for (int i = 0; i < bottomCount && bottomRow; ++i) MoveControlBy(bottomRow[i], dx / 2, dy);
}
