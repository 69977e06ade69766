// The folder choice dialog (the one folder chooser of the handheld software:
// "To:" and the list of folders), the walk that moves the Variable Manager's
// selected items into a folder, and the rearrangement of that window's
// children on a resize. The Variable Manager's tree, items and file objects
// belong to it; here are only the small interfaces these operations walk.
#pragma once

#include <cstdint>
#include <string>

#include "math2d/widgets/folder_list.h"
#include "ui/dialog.h"

class UiItemList;

class FolderChoiceDialog : public Dialog {
 public:
  static constexpr uint16_t kEntryId = 1000;
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kCancelId = 1003;
  static constexpr uint16_t kListId = 2503;
  static constexpr int kResultBytes = 9;

  // result: the caller's 9 bytes, given the preselected folder's name.
  // showAll lists "library" and "eNbk" too.
  FolderChoiceDialog(char* result, const char* title, const char* initialText, bool showAll);
  int16_t Message(UiMessage& message) override;

  UiItemList* FolderList() const { return list_; }
  // The folder name of a list entry id (index + 1), empty for another id.
  std::string EntryName(uint16_t entryId) const;

 private:
  void Choose(uint16_t entryId);
  uint8_t folderNames_[kFolderListBytes] = {};
  char* result_;
  UiItemList* list_ = nullptr;
};

// An item of the Variable Manager's tree.
class VarMgrItem {
 public:
  static constexpr uint8_t kTreeItemType = 95;
  static constexpr uint8_t kMovedFlag = 0x08;
  virtual ~VarMgrItem() = default;
  virtual uint8_t TypeByte() const = 0;
  virtual bool IsSelected() const = 0;
  virtual bool IsLocked() const = 0;
  virtual bool IsVariable() const = 0;
  virtual bool IsFolder() const = 0;
  // The first item of its own list (a folder's items); null for none.
  virtual VarMgrItem* FirstChild() const = 0;
  virtual VarMgrItem* NextSibling() const = 0;
  virtual std::string Name() const = 0;
  virtual uint8_t Flags() const = 0;
  virtual void SetFlags(uint8_t flags) = 0;
};

// The file object that names one variable and moves it.
class VarMgrFileObject {
 public:
  virtual ~VarMgrFileObject() = default;
  virtual void SetName(const std::string& name) = 0;
  virtual void SetFolderPath(const std::string& path) = 0;
  // true when moved; result() then names what was moved.
  virtual bool MoveTo(int destinationFolder) = 0;
  virtual int32_t Result() const = 0;
};

// The operation over the tree: the path of the items being visited, the file
// object, the destination and what the last successful move gave.
class ItemMoveOperation {
 public:
  static constexpr int kDepthLimit = 64;
  ItemMoveOperation(VarMgrFileObject* file, int destinationFolder, bool withFolders, bool flagMoved);
  virtual ~ItemMoveOperation() = default;

  // Items of type byte 95 go to ApplyToItem.
  virtual bool Visit(VarMgrItem* item);
  virtual bool ApplyToSelected(VarMgrItem* first);
  virtual bool ApplyToItem(VarMgrItem* item);
  virtual void MoveByName(const std::string& name);
  virtual void EnterFolder(const VarMgrItem* folder);

  const std::string& Path() const { return path_; }
  bool HasMoved() const { return hasMoved_; }
  int32_t Moved() const { return moved_; }

 private:
  bool WalkSelected(VarMgrItem* first, int depth);
  VarMgrFileObject* file_;
  int destination_;
  bool withFolders_;
  bool flagMoved_;
  std::string path_;
  bool hasMoved_ = false;
  int32_t moved_ = 0;
};

// What MoveSelectedTo asks of the Variable Manager's window.
class VarMgrWindowOps {
 public:
  virtual ~VarMgrWindowOps() = default;
  virtual bool AnySelected() const = 0;
  virtual VarMgrItem* FirstItem() const = 0;
  virtual VarMgrFileObject* FileObject() = 0;
  virtual void SetCurrentVariable(int32_t moved) = 0;
  virtual void RefreshLabels() = 0;
  virtual void PostRedraw() = 0;
};

// Moves the selected items into the destination folder; with nothing
// selected the "No Items Selected" box under "ERROR!" and nothing moved.
bool MoveSelectedTo(VarMgrWindowOps* window, int destinationFolder);

// The Variable Manager window's resize: the window keeps its top-left; the
// list grows by the change of the right and bottom edges and its tree items
// (type 95) take its client width; the object below grows by dx and moves by
// dy; the buttons and the further object move by (dx / 2, dy).
void ResizeVarMgrWindow(UiObject* window, const UiRect& rect, UiObject* list, UiObject* below,
                        UiObject* const* bottomRow, int bottomCount);
