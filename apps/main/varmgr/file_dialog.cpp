/*
 * Shows stored documents as a tree of folders in a modal dialog, and lets the user open or save
 * under a name as well as delete, rename, move, lock and search. FileDialogRun builds the dialog;
 * its Message then turns signals, menu commands and keys into a checked result or a RunCommand
 * call. The current choice lives in folder_ and file_: selections and commands write them,
 * RebuildTree looks them up to restore the selection, and RefreshLines copies them to the name
 * field and directory line. Validate has to run before StoreResult, because it moves the typed
 * text into file_. One document_ object serves validation, renaming and the tree walkers, so
 * Validate and Rename set its name and folder first.
 */
#include "apps/main/varmgr/file_dialog.h"

#include <algorithm>
#include <cstring>

#include "apps/main/varmgr/file_tree.h"
#include "apps/main/varmgr/var_rows.h"
#include "math2d/widgets/folder_choice_dialog.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_var_query.h"
#include "storage/mcs_variable.h"
#include "storage/mcs_variable_file.h"
#include "storage/messages.h"
#include "storage/sys_init.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/tool_icons.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_message_window.h"
#include "ui/ui_menu.h"
#include "ui/ui_status_line.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"
#include "ui/ui_title_bar.h"

namespace {

constexpr int kMsgFiles = 884;
constexpr int kMsgOpen = 143;
constexpr int kMsgSave = 1194;
constexpr int kMsgCancel = 94;
constexpr int kMsgErrorTitle = 340;
constexpr int kMsgNotFound = 370;
constexpr int kMsgOtherDataType = 1501;
constexpr int kMsgLockedOrProtected = 357;
constexpr int kMsgOverwrite = 144;
constexpr int kMsgNoItemsSelected = 1364;
constexpr int kMsgDeleteSelected = 1356;
constexpr int kMsgDelete = 123;
constexpr int kMsgRenameFolder = 186;
constexpr int kMsgRename = 175;
constexpr int kMsgCantRename = 187;
constexpr int kMsgMove = 136;
constexpr int kMsgMovePrompt = 194;
constexpr int kMsgSearch = 146;
constexpr int kMsgCreateFolder = 174;
constexpr int kMsgFolderPrompt = 129;
constexpr int kMsgInvalidName = 399;
constexpr int kMsgNameApostrophe = 398;
constexpr int kMsgReservedName = 361;
constexpr int kMsgFolderExists = 358;
constexpr int kMsgTooManyFolders = 420;
constexpr int kMsgCantCreate = 190;
constexpr int kMsgNameLabel = 1360;
constexpr int kMsgNext = 1363;
constexpr int kNameLength = FileDialog::kNameLength;

// A message type, unlike the text numbers above; its data word is the id of the tree item, which
// Message passes to OnSelected.
constexpr uint16_t kMsgItemSelected = 142;
constexpr uint16_t kSignalChosen = 13;
constexpr uint8_t kEntryLocked = 0x01;
// Stands in when the caller gives document type 0: document_ still needs a type, while the tree
// then shows every type.
constexpr uint8_t kDocumentFileType = 9;

constexpr uint16_t kDirItemId = 1;
constexpr int kMsgSearchMenu = 146;
constexpr int kMsgFileMenu = 53;
constexpr int kMsgUnlock = 177;
constexpr int kMsgLock = 176;
constexpr uint16_t kKeyEnter = 13;
constexpr uint16_t kKeyEscape = 27;
constexpr uint16_t kKeyDown = 607;
constexpr uint16_t kKeyBackspace = 8;
constexpr uint16_t kKeyDelete = 600;
// On this message the dialog asks for the dialog pane's rectangle anew; kMsgFrameSize below brings
// the rectangle with it.
constexpr uint16_t kMsgResize = 23;
constexpr uint16_t kMsgFrameSize = 3844;

// The menus in screen order: the bar left to right, each menu top to bottom.
const UiMenuLongItem kFileMenu[] = {
    {nullptr, kMsgDelete, FileDialog::kCmdDelete, kUiMenuEnabled, nullptr},
    {nullptr, kMsgRename, FileDialog::kCmdRename, kUiMenuEnabled, nullptr},
    {nullptr, kMsgLock, FileDialog::kCmdLock, kUiMenuEnabled, nullptr},
    {nullptr, kMsgUnlock, FileDialog::kCmdUnlock, kUiMenuEnabled, nullptr},
    {nullptr, kMsgMove, FileDialog::kCmdMove, kUiMenuEnabled, nullptr},
    {nullptr, kMsgCreateFolder, FileDialog::kCmdCreateFolder, kUiMenuEnabled, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};
// Search carries its command directly instead of a submenu. The command ids are shared with the
// tool buttons, so both ways end in RunCommand.
const UiMenuLongItem kMenuBar[] = {
    {nullptr, kMsgFileMenu, 0x7FFF, kUiMenuEnabled, kFileMenu},
    {nullptr, kMsgSearchMenu, FileDialog::kCmdSearch, kUiMenuEnabled, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

// The first object of the type in the tree below root, depth first.
UiObject* FindOfType(UiObject* root, uint8_t wanted, int depth) {
  // The depth limit bounds the recursion. Only objects below root are tested, never root itself.
  if (!root || depth > 16) return nullptr;
  for (UiObject* o = root->firstChild; o; o = o->next) {
    if (o->type == wanted) return o;
    if (UiObject* found = FindOfType(o, wanted, depth + 1)) return found;
  }
  return nullptr;
}

// Packs a control id and a signal number into one message type. The number must stay below 16: id
// 2 with signal 8 gives base + 40, which Message unpacks as 40 >> 4 = 2 and 40 & 15 = 8.
uint16_t SignalOf(uint16_t id, int n) { return static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + n); }

int Box(int title, const std::string& firstLine, const std::string& text, int style) {
  SysMessageBox box;
  box.title = MsgGetText(title);
  box.firstLine = firstLine;
  box.text = text;
  box.style = style;
  return SysShowMessageBox(box);
}

int ErrorBox(const std::string& text) { return Box(kMsgErrorTitle, "", text, kSysBoxStyleError); }

// A name that fills all kMcsNameSize bytes need not end in a null, so the length is bounded
// instead of trusting a terminator.
std::string Name8(const char* bytes) { return std::string(bytes, strnlen(bytes, kMcsNameSize)); }

UiRect ToUiRect(const SysRect& r) {
  return UiRect::Of(static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
                    static_cast<int16_t>(r.bottom));
}

// FillTree leaves this folder out of the tree, and CreateFolder refuses its name as reserved.
bool IsNotebookFolder(const std::string& name) { return FileNameUpper(name.c_str()) == "ENBK"; }

}  // namespace

// A memo record that cannot be read counts as no match, not as an error. The comparison is exact,
// and a null application or data type is taken as empty text, so it matches only a record whose
// field is empty too.
bool DocKindMatches(const char* folder, const char* name, const char* application, const char* dataType) {
  char app[13] = {}, kind[9] = {};
  if (McsReadMemoInfo(folder, name, app, kind) != 0) return false;
  const auto cut = [](const char* text) { return std::string(text ? text : "", strnlen(text ? text : "", 19)); };
  return cut(app) == cut(application) && cut(kind) == cut(dataType);
}

// FillTree asks this during each rebuild, so filling the tree reads the memo record of the
// documents that reach this test.
bool DocKindFilter::AcceptDocument(const char* folder, const McsVarEntry& entry) {
  return DocKindMatches(folder, Name8(entry.name).c_str(), application_.c_str(), dataType_.c_str());
}

// The string behind text supplies the first field content and receives the answer, so it must
// outlive the dialog. Cancelling leaves it as it was.
FileSearchDialog::FileSearchDialog(std::string* text)
    : Dialog(0, 1, MsgGetText(kMsgSearch), nullptr, 2, 0), text_(text) {
  const UiRect c = clientRect;
  auto* label = new UiTextButton(c.left + 4, c.top + 6, MsgGetText(kMsgNameLabel), 0, 65);
  label->RemoveStatus(kUiCanFocus);
  Add(label, false);
  field_ = new UiStringField(UiRect::Of(static_cast<int16_t>(label->realRect.right + 4), static_cast<int16_t>(c.top + 4),
                                        static_cast<int16_t>(c.right - 4), static_cast<int16_t>(c.top + 17)),
                             text ? text->c_str() : "", kFieldId, 258, kNameLength, false);
  // The mask bit asks the field to send signal 13, which Message handles below.
  field_->signalMask |= static_cast<uint16_t>(1u << kSignalChosen);
  Add(field_, false);
  const struct {
    int message;
    uint16_t id;
  } buttons[3] = {{kMsgSearch, kSearchId}, {kMsgNext, kNextId}, {kMsgCancel, kCancelId}};
  const int width = 40;
  // Three buttons leave four equal gaps. For a client width of 160 the gap is (160 - 120) / 4 =
  // 10, and the buttons start 10, 60 and 110 pixels from the left.
  const int gap = (c.Width() - 3 * width) / 4;
  for (int i = 0; i < 3; ++i) {
    const int left = c.left + gap + i * (width + gap);
    Add(new UiPrompt(UiRect::Of(static_cast<int16_t>(left), static_cast<int16_t>(c.bottom - 14),
                                static_cast<int16_t>(left + width - 1), static_cast<int16_t>(c.bottom - 2)),
                     MsgGetText(buttons[i].message), buttons[i].id, 0x8080),
        false);
  }
  SetFocusTarget(field_);
}

int16_t FileSearchDialog::Message(UiMessage& m) {
  if (m.type == SignalOf(kSearchId, 8) || m.type == SignalOf(kNextId, 8)) {
    // With an empty field the press is swallowed and the dialog stays open. Otherwise the text is
    // stored first, and the press goes on to Dialog::Message, which ends the run with the button's
    // id.
    if (!field_ || field_->Length() == 0) return kUiResultDone;
    if (text_) *text_ = field_->TextString();
  } else if (m.type == SignalOf(kFieldId, kSignalChosen)) {
    // Finishing the entry starts no search; it only drops the focus target, and only when there is
    // text.
    if (field_ && field_->Length() > 0) SetFocusTarget(nullptr);
    return kUiResultDone;
  }
  return Dialog::Message(m);
}

// Saving uses the dialog pane, other modes the full pane. Null string pointers are allowed: they
// read as empty names here, and StoreResult skips them. A mode outside 0 to 2 is clamped, so 5
// acts as 2.
FileDialog::FileDialog(MbString* fileName, MbString* folderName, int mode, uint8_t documentType)
    : Dialog(ToUiRect(mode == kModeSave ? SysGetDialogPaneRect() : SysGetFullPaneRect()), MsgGetText(kMsgFiles),
             nullptr, 0, 0),
      fileOut_(fileName),
      folderOut_(folderName),
      mode_(std::clamp(mode, 0, 2)),
      documentType_(documentType),
      document_(std::make_unique<McsVariableFile>(documentType == 0 ? kDocumentFileType : documentType)) {
  file_ = fileName ? fileName->Text() : "";
  folder_ = folderName ? folderName->Text() : "";
  if (folder_.empty()) folder_ = "main";
  auto* menu = new UiMenuBar(kMenuBar, 9);
  menu->SetTarget(this);
  // Under the title, with the client rect below it, as every decorated window carries its bar.
  AddDecoration(menu, false);
  // Read after the menu bar is added, because the bar takes its height from the client rect and
  // the controls below are placed from this copy.
  const UiRect c = clientRect;
  // The buttons on the bottom line, spread evenly.
  struct Button {
    int message;
    uint16_t id;
  };
  Button buttons[3];
  int n = 0;
  // A mode that is neither open nor save gets all three buttons, which fills the array; the other
  // two modes get one action and Cancel.
  if (mode_ != kModeSave) buttons[n++] = {kMsgOpen, kOpenId};
  if (mode_ != kModeOpen) buttons[n++] = {kMsgSave, kSaveId};
  buttons[n++] = {kMsgCancel, kCancelId};
  const int width = 40;
  // One gap more than there are buttons. With two buttons in a width of 160 the gap is (160 - 80)
  // / 3 = 26, so they start at 26 and 92, and the rounding remainder stays at the right.
  const int gap = (c.Width() - n * width) / (n + 1);
  for (int i = 0; i < n; ++i) {
    const int left = c.left + gap + i * (width + gap);
    Add(new UiPrompt(UiRect::Of(static_cast<int16_t>(left), static_cast<int16_t>(c.bottom - 14),
                                static_cast<int16_t>(left + width - 1), static_cast<int16_t>(c.bottom - 2)),
                     MsgGetText(buttons[i].message), buttons[i].id, 0x8080),
        false);
  }
  // The tool bar: four focusable picture buttons, below the menu bar's bottom line.
  const uint16_t toolIds[4] = {kCmdMain, kCmdCreateFolder, kCmdSearch, kCmdSearchNext};
  // Each button is 21 pixels wide on a step of 22, so the first covers columns 2 to 22 and the
  // second 24 to 44. The button's id is the command itself, which lets Message send a press
  // straight to RunCommand.
  for (int i = 0; i < 4; ++i) {
    auto* button = new UiIconButton(UiRect::Of(static_cast<int16_t>(clientRect.left + 2 + 22 * i),
                                               static_cast<int16_t>(clientRect.top + 1),
                                               static_cast<int16_t>(clientRect.left + 2 + 22 * i + 20),
                                               static_cast<int16_t>(clientRect.top + 15)),
                                    UiToolIcon(toolIds[i]), toolIds[i]);
    button->status |= kUiCanFocus;
    toolButtons_[i] = button;
    UiDecoratedWindow::Add(button, false);
  }
  // The directory line stands in for the frame's status line while the dialog lives.
  if (ObjectManager* manager = UiGetObjectManager()) {
    // The frame's line is taken out without being deleted, since the destructor puts it back. When
    // no line with a parent is found, directoryLine_ stays unset and the later code has to test
    // for it.
    savedStatus_ = FindOfType(manager, UiStatusLine::kType, 0);
    if (savedStatus_ && savedStatus_->parent) {
      statusParent_ = savedStatus_->parent;
      statusParent_->Remove(savedStatus_, false);
      directoryLine_ = new UiStatusLine();
      directoryLine_->AddItem(150, kDirItemId, "");
      statusParent_->Add(directoryLine_, true);
    } else {
      savedStatus_ = nullptr;
    }
  }
  field_ = new UiStringField(UiRect::Of(static_cast<int16_t>(c.left + 2), static_cast<int16_t>(c.bottom - 29),
                                        static_cast<int16_t>(c.right - 2), static_cast<int16_t>(c.bottom - 17)),
                             file_.c_str(), kFieldId, 258, kNameLength, false);
  field_->signalMask |= static_cast<uint16_t>(1u << kSignalChosen);
  Add(field_, false);
  // The tree fills the space between the tool bar, whose last row is 15 below the top, and the
  // name field, which starts 29 above the bottom. One free row remains on each side.
  tree_ = new FileTree(UiRect::Of(c.left, static_cast<int16_t>(c.top + 17), c.right, static_cast<int16_t>(c.bottom - 31)),
                       this, 0x10);
  tree_->id = kTreeId;
  Add(tree_, false);
  // Comes last, because it fills the tree and ends in RefreshLines, which writes to the name field
  // and the directory line made above.
  RebuildTree();
}

FileDialog::~FileDialog() {
  // Undoes the exchange made in the constructor: the directory line leaves its parent before it is
  // deleted, then the saved line returns. The parent is held by plain pointer and must still exist
  // at this point.
  if (statusParent_ && directoryLine_) {
    statusParent_->Remove(directoryLine_, false);
    delete directoryLine_;
    if (savedStatus_) statusParent_->Add(savedStatus_, true);
  }
}

void FileDialog::SetTitleText(const char* text) {
  UiObject* title = Title();
  // The type test protects the cast, as only an object of type 2 is treated as a title bar.
  if (title && title->type == 2) {
    static_cast<UiTitleBar*>(title)->SetText(text ? text : "");
    title->RepaintNow();
  }
}

// Takes ownership of the filter and deletes the one before it. The filter acts only while FillTree
// runs, hence the rebuild; null shows everything of the wanted type again.
void FileDialog::SetFilter(FileDialogFilter* filter) {
  filter_.reset(filter);
  RebuildTree();
}

int FileDialog::Run() {
  ModalHolder holder(this);
  return holder.Run();
}

int FileDialogRun(MbString* fileName, MbString* folderName, int mode, uint8_t documentType, const char* title,
                  FileDialogFilter* filter) {
  // Without a running user interface the call looks like a cancel, and the caller's strings stay
  // untouched. The filter is owned by this function in either case, so it is deleted here, where
  // no dialog takes it over.
  if (!UiSystemRunning()) {
    delete filter;
    return FileDialog::kCancelId;
  }
  auto* dialog = new FileDialog(fileName, folderName, mode, documentType);
  if (title) dialog->SetTitleText(title);
  if (filter) dialog->SetFilter(filter);
  return dialog->Run();
}

// Works at two levels. Without a folder name it adds the folders and calls itself once for each;
// with a name it adds that folder's documents. Both levels draw ids from the same counter, which
// keeps them unique in the whole tree: starting at 2, a first folder with three documents takes 2
// to 5 and the next folder gets 6. OnSelected depends on this.
void FileDialog::FillTree(FileTree* list, const char* folder, int* counter, int level) {
  if (!list || !counter) return;
  if (folder && folder[0]) {
    McsFolderEntry* entry = nullptr;
    if (McsFindFolder(folder, &entry) != kMcsOk || !entry) return;
    const int count = entry->count;
    if (count == 0) return;
    // Copies first: adding items may not move the store, but the filter may read it.
    std::vector<McsVarEntry> entries(static_cast<size_t>(count));
    std::memcpy(entries.data(), McsAddrToPtr(entry->directory), sizeof(McsVarEntry) * entries.size());
    for (const McsVarEntry& v : entries) {
      // The tests run from the entry alone to the document itself, so AcceptDocument, which may
      // read the store, is reached only by entries that passed the others.
      if (documentType_ != 0 && v.type != documentType_) continue;
      if (filter_ && (!filter_->AcceptEntry(v) || !filter_->AcceptDocument(folder, v))) continue;
      auto* item = new FileTreeItem(Name8(v.name).c_str(), static_cast<uint16_t>((*counter)++), level);
      item->SetLockMark((v.flags & kEntryLocked) != 0);
      list->AddToEnd(item, false);
    }
    return;
  }
  // Unused folder slots have an empty name and are passed over.
  for (int index = kMcsFolderMain; index <= kMcsLastUserFolder; ++index) {
    McsFolderEntry* entry = nullptr;
    if (McsGetFolderEntryByIndex(index, &entry) != kMcsOk || !entry || entry->name[0] == 0) continue;
    // Name and flags are copied out first, because the filter and the nested fill below go to the
    // store again; the entry is not read after them.
    const std::string name = Name8(entry->name);
    const uint8_t flags = entry->flags;
    if (IsNotebookFolder(name) || (filter_ && !filter_->AcceptFolder(name.c_str()))) continue;
    auto* item = new FileTreeItem(name.c_str(), static_cast<uint16_t>((*counter)++), level);
    item->SetLockMark((flags & kEntryLocked) != 0);
    // A folder gets its list even when no document passes the filter, so it still appears and can
    // be chosen as a target.
    auto* children = new FileTree(UiRect::Of(0, 0, 20, 20), this, 0);
    FillTree(children, name.c_str(), counter, level + 1);
    item->AttachChildList(children);
    list->AddToEnd(item, false);
  }
}

// Null means that the tree shows no such folder, which also covers one that a filter hides; it
// does not prove that the store lacks it.
FileTreeItem* FileDialog::FolderItemOf(const std::string& folder) {
  FileTreeItem* item = FileTreeFindByName(tree_, folder.c_str(), true, false);
  return item && item->IsFolder() ? item : nullptr;
}

void FileDialog::RebuildTree() {
  if (!tree_) return;
  // Ids start afresh with each rebuild, and CreateFolder goes on from where this leaves the
  // counter. Item pointers obtained before this call must not be used after it.
  counter_ = 2;
  FileTreeDestroyItems(tree_);
  FillTree(tree_, nullptr, &counter_, 0);
  tree_->Relayout();
  // The choice falls back step by step: the wanted folder, else main; in it the document called
  // file_, else the folder itself. A name not in the tree stays in file_, so a proposed name for a
  // new document survives the rebuild.
  FileTreeItem* folder = FolderItemOf(folder_);
  if (!folder) folder = FolderItemOf("main");
  if (folder) {
    folder->SetExpanded(true, false);
    FileTreeItem* document = file_.empty() ? nullptr : FileTreeFindByName(folder->ChildList(), file_.c_str(), false, false);
    FileTreeItem* chosen = document ? document : folder;
    if (FileTree* list = chosen->List()) list->Select(chosen);
  }
  tree_->Relayout();
  RefreshLines();
}

void FileDialog::RefreshLines() {
  // Repairs folder_ when its folder has left the tree, for instance after a deletion: the first
  // folder shown takes its place, or "main" when the tree is empty.
  if (!FolderItemOf(folder_)) {
    FileTreeItem* first = tree_ ? tree_->FirstItem() : nullptr;
    if (!first)
      folder_ = "main";
    else if (first->IsFolder())
      folder_ = first->Name();
    else
      folder_.clear();
  }
  FileTreeItem* selected = tree_ ? tree_->Selected() : nullptr;
  // With nothing selected there is no current document. The field is then rewritten from file_, so
  // text typed there but not yet taken over by Validate is lost.
  if (!selected) file_.clear();
  if (folder_.empty()) folder_ = "main";
  if (field_) {
    field_->SetText(file_.c_str());
    field_->RepaintNow();
  }
  directory_ = std::string("Dir:") + folder_;
  if (directoryLine_) directoryLine_->SetItemText(kDirItemId, directory_.c_str());
}

void FileDialog::OnSelected(uint16_t itemId) {
  // A new selection becomes the starting point, so the next repeated search goes on from it and
  // not from the top.
  searchRestarts_ = false;
  FileTreeItem* found = nullptr;
  for (FileTreeItem* item = tree_->FirstItem(); item && !found; item = FileTreeNextItem(item))
    if (item->id == itemId) found = item;
  // Items inside collapsed folders are not on the key order: look there too.
  if (!found)
    for (FileTreeItem* folder = tree_->FirstItem(); folder && !found; folder = static_cast<FileTreeItem*>(folder->NextSibling()))
      if (FileTree* children = folder->ChildList())
        for (FileTreeItem* item = children->FirstItem(); item; item = static_cast<FileTreeItem*>(item->NextSibling()))
          if (item->id == itemId) found = item;
  if (!found) return;
  // Choosing a folder changes only folder_. The name in file_ stays, which lets the user save the
  // same name into another folder.
  if (found->IsFolder()) {
    folder_ = found->Name();
  } else {
    file_ = found->Name();
    FileTree* list = found->List();
    FileTreeItem* folder = list ? list->ParentItem() : nullptr;
    if (folder) folder_ = folder->Name();
  }
  RefreshLines();
}

// Follows a refused Open or Save. With a closed folder selected and the name field empty, the
// button therefore opens the folder.
void FileDialog::ExpandSelectedFolder() {
  FileTreeItem* selected = tree_->Selected();
  if (selected && selected->IsFolder() && !selected->IsExpanded()) selected->SetExpanded(true);
}

bool FileDialog::Validate(bool save) {
  // The checks sit in a lambda so that each refusal passes through the single exit below, which
  // expands the selected folder.
  const bool accepted = [&] {
    // An empty name is refused without a box.
    if (!field_ || field_->Length() == 0) return false;
    file_ = field_->TextString();
    document_->SetName(file_.c_str());
    document_->SetFolder(folder_.c_str());
    if (const int32_t error = document_->ValidateNames()) {
      document_->SetErrorFlagged(error);
      std::string text;
      document_->ErrorText(&text);
      ErrorBox(text);
      return false;
    }
    if (!save) {
      if (!document_->Exists()) {
        ErrorBox(MsgGetText(kMsgNotFound));
        return false;
      }
      return true;
    }
    // A free name passes at once. A taken one must be shown in the tree, have the document's type,
    // be unlocked and then be confirmed; the overwrite question comes last so that it is asked
    // only when nothing else forbids saving.
    if (McsFindVariable(folder_.c_str(), file_.c_str()) == kMcsOk) {
      uint8_t type = 0;
      McsFindVariable(folder_.c_str(), file_.c_str(), &type);
      FileTreeItem* folder = FolderItemOf(folder_);
      FileTreeItem* item = folder ? FileTreeFindByName(folder->ChildList(), file_.c_str(), false, false) : nullptr;
      // A variable of that name that the tree does not show as a document is of another kind.
      if (!item || type != document_->Type()) {
        ErrorBox(MsgGetText(kMsgOtherDataType));
        return false;
      }
      if (item->IsLocked()) {
        ErrorBox(MsgGetText(kMsgLockedOrProtected));
        return false;
      }
      if (Box(0, "", MsgGetText(kMsgOverwrite), kSysBoxStyleConfirm) != kSysBoxOk) return false;
    }
    return true;
  }();
  if (!accepted) ExpandSelectedFolder();
  return accepted;
}

// Runs only after Validate has accepted, so a cancelled dialog leaves the caller's strings as they
// were.
void FileDialog::StoreResult() {
  if (fileOut_) *fileOut_ = MbString(file_.c_str());
  if (folderOut_) *folderOut_ = MbString(folder_.c_str());
}

void FileDialog::Delete() {
  FileTickStateWalker state(tree_);
  state.Run();
  if ((state.Result() == 0 || state.Result() == -2) && !state.FirstSelected()) {
    ErrorBox(MsgGetText(kMsgNoItemsSelected));
    return;
  }
  if (Box(kMsgDelete, "", MsgGetText(kMsgDeleteSelected), kSysBoxStyleConfirm) != kSysBoxOk) return;
  FileDeleteWalker walker(tree_, document_.get());
  walker.Run();
  if (walker.Error() != 0) {
    document_->SetErrorFlagged(walker.Error());
    std::string text;
    document_->ErrorText(&text);
    ErrorBox(text);
  }
  // The deleted items may include the current folder or the selection; this call picks a folder
  // that is still shown and clears the name if nothing is selected.
  RefreshLines();
}

void FileDialog::Rename() {
  FileTreeItem* item = tree_->Selected();
  if (!item) {
    ErrorBox(MsgGetText(kMsgNoItemsSelected));
    return;
  }
  char result[kNameLength * 2 + 1] = {};
  auto* dialog = new VarMgrRenameDialog(MsgGetText(item->IsFolder() ? kMsgRenameFolder : kMsgRename),
                                        item->Name().c_str(), result, sizeof result);
  // An empty new name is treated like a cancel.
  if (VarMgrRunDialog(dialog) != kSysBoxOk || result[0] == 0) return;
  const std::string typed = result;
  int32_t code = 0;
  // For a folder, document_ gets an empty name and stands for the folder itself, and MoveTo
  // receives only a new folder name. For a document it receives the new name together with the
  // unchanged folder.
  if (item->IsFolder()) {
    document_->SetName("");
    document_->SetFolder(item->Name().c_str());
    code = document_->MoveTo(nullptr, typed.c_str());
  } else {
    FileTree* list = item->List();
    FileTreeItem* folder = list ? list->ParentItem() : nullptr;
    // The folder comes from the item's place in the tree; folder_ is used only when the list has
    // no parent item.
    document_->SetFolder(folder ? folder->Name().c_str() : folder_.c_str());
    document_->SetName(item->Name().c_str());
    code = document_->MoveTo(typed.c_str(), document_->FolderText());
  }
  if (code != 0) {
    std::string text;
    document_->ErrorText(&text);
    Box(kMsgCantRename, "", text, kSysBoxStyleError);
    return;
  }
  // Must come before RebuildTree, which destroys the item. Storing the new name first also lets
  // the rebuild select the renamed entry.
  if (item->IsFolder()) folder_ = typed;
  else file_ = typed;
  RebuildTree();
}

void FileDialog::Move() {
  FileTickStateWalker state(tree_);
  state.Run();
  FileTreeItem* selected = tree_->Selected();
  // Either a ticked document or a selected one is enough; a selected folder alone is not.
  if (!state.HasTickedDocument() && !(selected && !selected->IsFolder())) {
    ErrorBox(MsgGetText(kMsgNoItemsSelected));
    return;
  }
  char target[FolderChoiceDialog::kResultBytes] = {};
  // The chooser starts at the current folder. The buffer is zeroed and its last byte is never
  // copied to, so the text stays terminated.
  std::strncpy(target, folder_.c_str(), sizeof target - 1);
  auto* chooser = new FolderChoiceDialog(target, MsgGetText(kMsgMove), MsgGetText(kMsgMovePrompt), false);
  ModalHolder holder(chooser);
  if (holder.Run() != FolderChoiceDialog::kOkId) return;
  FileMoveWalker walker(tree_, document_.get(), target);
  walker.Run();
  if (walker.Error() != 0) {
    document_->SetErrorFlagged(walker.Error());
    std::string text;
    document_->ErrorText(&text);
    ErrorBox(text);
  }
  // The target becomes the current folder even after an error, and the rebuild reads the store
  // again, so the tree shows what was really moved.
  folder_ = target;
  RebuildTree();
}

// With null the user is asked for the name; otherwise the given name is used without a prompt.
// True only when the folder was created.
bool FileDialog::CreateFolder(const char* typed) {
  char name[16] = {};
  if (typed) {
    std::strncpy(name, typed, sizeof name - 1);
  } else if (SysNameDialog(MsgGetText(kMsgCreateFolder), MsgGetText(kMsgFolderPrompt), name, kNameLength, 0,
                           sizeof name) != kSysBoxOk) {
    folder_ = name;
    return false;
  }
  // Zero means no objection so far. The checks run in turn, and the store is asked to create the
  // folder only while it is still zero.
  int reason = 0;
  if (std::strlen(name) > static_cast<size_t>(kNameLength)) {
    reason = kMsgInvalidName;
  } else {
    // Zero accepts the name. The two character results have messages of their own, and any other
    // result is reported as a reserved name.
    const int normal = McsNormaliseName(name);
    if (normal == '&')
      reason = kMsgInvalidName;
    else if (normal == '\'')
      reason = kMsgNameApostrophe;
    else if (normal != 0)
      reason = kMsgReservedName;
  }
  if (reason == 0 && (IsNotebookFolder(name) || McsIsReservedFolderName(name))) reason = kMsgReservedName;
  if (reason == 0) {
    const McsError e = McsCreateFolder(name);
    if (e == kMcsOk) {
      folder_ = name;
      // The item is appended directly, without a rebuild, so the folders the user has opened stay
      // open. It takes the next free id, and folder_ is already set for RefreshLines.
      auto* item = new FileTreeItem(name, static_cast<uint16_t>(counter_++), 0);
      item->AttachChildList(new FileTree(UiRect::Of(0, 0, 20, 20), this, 0));
      tree_->AddToEnd(item, false);
      tree_->Relayout();
      RefreshLines();
      return true;
    }
    if (e == kMcsErrFolderExists)
      reason = kMsgFolderExists;
    else if (e == 0x43)
      reason = kMsgTooManyFolders;
    else {
      // Errors without a message of their own here go to the system's box, and the "can't create"
      // box is skipped so that only one appears.
      SysShowExceptionError(e);
      return false;
    }
  }
  Box(kMsgCantCreate, name, MsgGetText(reason), kSysBoxStyleError);
  return false;
}

bool FileDialog::Search(bool fromTop) {
  // A null start searches from the beginning, otherwise the walk continues from the selected item.
  FileTreeItem* start = fromTop ? nullptr : tree_->Selected();
  FileFindWalker walker(tree_, searchText_.c_str(), start);
  FileTreeItem* found = walker.Run();
  if (!found) {
    Box(kMsgSearch, searchText_, MsgGetText(kMsgNotFound), kSysBoxStyleError);
    // Lets a repeated search wrap round in two steps. If the last match is already selected, the
    // next search reports "not found" and sets this flag; the one after it starts from the top. A
    // failed search from the top does not set it, as starting over would find nothing new.
    if (!fromTop) searchRestarts_ = true;
    return false;
  }
  FileTree* list = found->List();
  FileTreeItem* folder = list ? list->ParentItem() : nullptr;
  if (!folder && list && list != tree_) {
    // A collapsed folder's document: its folder is the item holding the list.
    for (FileTreeItem* f = tree_->FirstItem(); f; f = static_cast<FileTreeItem*>(f->NextSibling()))
      if (f->ChildList() == list) folder = f;
  }
  if (folder && !folder->IsExpanded()) folder->SetExpanded(true);
  if ((list = found->List()) != nullptr) list->Select(found);
  searchRestarts_ = false;
  // Called directly so that folder_, file_ and the lines follow the match at once.
  OnSelected(found->id);
  return true;
}

void FileDialog::RunCommand(uint16_t command) {
  switch (command) {
    case kCmdMain:
      file_.clear();
      folder_ = "main";
      RebuildTree();
      return;
    case kCmdDelete:
      Delete();
      return;
    case kCmdRename:
      Rename();
      return;
    case kCmdMove:
      Move();
      return;
    case kCmdSearch:
    case kCmdSearchNext: {
      // Repeats the remembered text without asking. If nothing has been searched for yet, this
      // command opens the dialog just as Search does.
      if (command == kCmdSearchNext && !searchText_.empty()) {
        Search(searchRestarts_);
        return;
      }
      // The dialog edits a copy, so cancelling or an empty text keeps the remembered search.
      std::string typed = searchText_;
      auto* dialog = new FileSearchDialog(&typed);
      ModalHolder holder(dialog);
      const int answer = holder.Run();
      if ((answer != FileSearchDialog::kSearchId && answer != FileSearchDialog::kNextId) || typed.empty()) return;
      searchText_ = typed;
      // The Search button starts from the top, Next from the selected item.
      Search(answer == FileSearchDialog::kSearchId);
      return;
    }
    case kCmdCreateFolder:
      CreateFolder(nullptr);
      return;
    case kCmdLock:
    case kCmdUnlock: {
      FileLockWalker walker(tree_, document_.get(), command == kCmdLock);
      walker.RunWithBoxes();
      return;
    }
    default:
      return;
  }
}

int16_t FileDialog::Message(UiMessage& m) {
  if (m.type == kMsgItemSelected) {
    OnSelected(m.data);
    return kUiResultDone;
  }
  if (m.type == SignalOf(kOpenId, 8) || m.type == SignalOf(kSaveId, 8)) {
    // A refusal ends the message here and keeps the dialog open. After acceptance the result is
    // stored before Dialog::Message sees the press and ends the run.
    if (!Validate(m.type == SignalOf(kSaveId, 8))) return kUiResultDone;
    StoreResult();
    return Dialog::Message(m);
  }
  if (m.type == SignalOf(kFieldId, kSignalChosen)) {
    UiMessage press;
    // Finishing the name acts as a press of the main button. In the mode that has both buttons
    // this is Open, not Save. The nested call cannot repeat itself, because it carries a button's
    // signal and not the field's.
    press.type = SignalOf(mode_ == kModeSave ? kSaveId : kOpenId, 8);
    return Message(press);
  }
  if (m.type >= kUiMsgSignalBase) {
    const uint16_t id = static_cast<uint16_t>((m.type - kUiMsgSignalBase) >> 4);
    const int signal = (m.type - kUiMsgSignalBase) & 15;
    // Commands are recognised by range alone, here and for kUiMsgCommand below, so a new command
    // id must lie between kCmdMain and kCmdUnlock, and no other control of the dialog may use an
    // id in that range.
    if (id >= kCmdMain && id <= kCmdUnlock && (signal == 8 || signal == 11)) {
      RunCommand(id);
      return kUiResultDone;
    }
  }
  switch (m.type) {
    case kUiMsgCommand: {
      const uint16_t code = m.CommandCode();
      if (code >= kCmdMain && code <= kCmdUnlock) {
        RunCommand(code);
        return kUiResultDone;
      }
      if (code == kKeyBackspace || code == kKeyDelete) {
        Delete();
        return kUiResultDone;
      }
      // These keys only move the focus to the name field; confirming takes a further step there.
      if (code == kKeyEnter || code == kKeyDown) {
        if (field_) UiSetFocus(field_);
        return kUiResultDone;
      }
      // Escape is turned into a press of Cancel and given straight to Dialog, so no result is
      // stored.
      if (code == kKeyEscape) {
        UiMessage press;
        press.type = SignalOf(kCancelId, 8);
        return Dialog::Message(press);
      }
      break;
    }
    case kUiMsgShow: {
      const int16_t r = Dialog::Message(m);
      // The tree is filled again on showing, so it reflects the store at that moment and not at
      // construction.
      RebuildTree();
      if (field_) UiSetFocus(field_);
      return r;
    }
    case kUiMsgFocusGained: {
      const int16_t r = Dialog::Message(m);
      FileTreeItem* folder = FolderItemOf(folder_);
      FileTreeItem* item =
          folder && !file_.empty() ? FileTreeFindByName(folder->ChildList(), file_.c_str(), false, false) : nullptr;
      // Selects the document named by file_ again when the focus returns; with an empty name or a
      // document not shown, the selection is left alone.
      if (item && item->List()) item->List()->Select(item);
      return r;
    }
    case kMsgResize:
      Resize(ToUiRect(SysGetDialogPaneRect()));
      return kUiResultDone;
    case kMsgFrameSize:
      Resize(m.Rect());
      return kUiResultDone;
    default:
      break;
  }
  return Dialog::Message(m);
}
