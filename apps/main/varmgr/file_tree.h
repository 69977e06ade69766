// The file tree: folders and documents as a vertical list of items, each with
// a check box, an icon and a name; a folder's own list of items shows below it
// while it is expanded. The walkers apply one operation to the ticked items
// (or, with nothing ticked, to the selected one) through a document object.
#pragma once

#include <cstdint>
#include <string>

#include "math2d/widgets/folder_choice_dialog.h"
#include "ui/ui_controls.h"
#include "ui/ui_text_holder.h"
#include "ui/ui_window.h"

class FileTreeItem;
class StreamFile;

// A list of file-tree items laid out top to bottom (type 94). The owner
// receives what the items post; a folder's child list has the owner of the
// list its folder lies in.
class FileTree : public UiWindow {
 public:
  static constexpr uint8_t kType = 94;

  FileTree(const UiRect& rect, UiObject* owner, uint16_t style);
  ~FileTree() override;

  int16_t Message(UiMessage& message) override;

  UiObject* Owner() const { return owner_; }
  // The items in list order; null for none.
  FileTreeItem* FirstItem() const;
  FileTreeItem* LastItem() const;
  int ItemCount() const;
  // The folder item whose child list this is, while the folder shows it.
  FileTreeItem* ParentItem() const;
  // The tree this list belongs to (itself at the top).
  FileTree* Root();
  // The selected item of the whole tree; null for none.
  FileTreeItem* Selected() { return Root()->selected_; }
  FileTreeItem* FocusItem() const { return focus_; }
  // Makes item the focus item with the input focus, posts its selection,
  // deselects the previous one and scrolls the item into view.
  void Select(FileTreeItem* item);
  // Places each visible item below the previous one, then the lists above.
  void Relayout();
  // The bottom of the last item less the top of the client rect.
  int ContentHeight() const;
  // The selection is forgotten when its item goes.
  void Forget(const FileTreeItem* item);
  // Posts a message of type `type` with the item's id to the owner.
  void PostToOwner(uint16_t type, const FileTreeItem* item);

 private:
  UiObject* owner_;
  FileTreeItem* focus_ = nullptr;
  FileTreeItem* selected_ = nullptr;
};

class FileTreeItem : public UiControl, public UiTextHolder, public VarMgrItem {
 public:
  static constexpr uint8_t kType = 95;
  static constexpr int kFont = 6;
  static constexpr uint16_t kTickedBit = 0x0400;
  static constexpr uint16_t kExpandedBit = 0x1000;
  static constexpr uint8_t kLockMark = 0x08;
  // What items post to their list's owner, with the id as data.
  static constexpr uint16_t kMsgSelected = 142;
  static constexpr uint16_t kMsgTickCleared = 137;
  static constexpr uint16_t kMsgTickSet = 138;
  static constexpr uint16_t kMsgCollapsed = 139;
  static constexpr uint16_t kMsgExpanded = 140;
  // Press state bits.
  static constexpr uint8_t kPressCheck = 0x01;
  static constexpr uint8_t kPressIcon = 0x02;
  static constexpr uint8_t kPressDown = 0x04;
  // Check-box width and marker width.
  static constexpr int kBoxWidth = 8;
  static constexpr int kMarkerWidth = 7;

  FileTreeItem(const char* name, uint16_t id, int level);
  ~FileTreeItem() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;

  virtual bool IsTicked() const { return (style & kTickedBit) != 0; }
  // Over the child list: 1 all ticked, 0 none, -1 some, -2 no item.
  virtual int TickState() const;
  bool IsSelected() const override { return selected_; }
  virtual bool IsExpanded() const { return (style & kExpandedBit) != 0; }
  bool IsFolder() const override { return children_ != nullptr; }
  virtual void SetTicked(bool ticked);
  virtual void SetSelected(bool selected);
  // Shows or hides the child list; `post` posts 140 or 139 to the owner.
  virtual void SetExpanded(bool expanded, bool post = true);
  // Takes the list (the item owns it); its items are one level deeper.
  virtual void AttachChildList(FileTree* list);

  // The user's tick: the item and every item below it.
  void SetTickedDeep(bool ticked);
  // Draws the item again with the folders above it, whose boxes show their contents' ticks.
  void RedrawWithFolders();
  void SetLockMark(bool locked);
  FileTree* ChildList() const { return children_; }
  // The list holding the item, or null.
  FileTree* List() const;
  int Level() const { return level_; }
  // The height of one text line of the item.
  int LineHeight() const;
  // Grows or shrinks to its text line plus the shown child list.
  void FitToChildList();
  uint8_t PressState() const { return press_; }

  // The interface of the move walk over the Variable Manager's tree.
  uint8_t TypeByte() const override { return kType; }
  bool IsLocked() const override { return (flags_ & kLockMark) != 0; }
  bool IsVariable() const override { return children_ == nullptr; }
  VarMgrItem* FirstChild() const override;
  VarMgrItem* NextSibling() const override;
  std::string Name() const override;
  uint8_t Flags() const override { return flags_; }
  void SetFlags(uint8_t flags) override { flags_ = flags; }

 private:
  int TickStateAt(int depth) const;
  int16_t OnKey(uint16_t key);
  void SelectInList();
  void PostTick();
  FileTree* children_ = nullptr;
  int level_;
  int ownWidth_ = 1;
  uint8_t flags_ = 0;
  uint8_t press_ = 0;
  bool selected_ = false;
  bool tickChanged_ = false;
  bool expandChanged_ = false;
};

// The next and previous item in the order the keys move through the tree.
FileTreeItem* FileTreeNextItem(FileTreeItem* item);
FileTreeItem* FileTreePreviousItem(FileTreeItem* item);

// The first item named `name` (same length, equal bytes, or equal after
// upper-casing); searching inside looks into expanded folders' lists taller
// than 3 pixels too.
FileTreeItem* FileTreeFindByName(FileTree* list, const char* name, bool searchInside, bool ignoreCase);

// Name comparisons: equality byte by byte, equality of the upper-case forms
// (two-byte letters included), and the position of `part` inside `text` (-1
// when absent).
bool FileNameEquals(const char* a, const char* b);
bool FileNameEqualsNoCase(const char* a, const char* b);
int FileNameFind(const char* text, const char* part, bool ignoreCase);
std::string FileNameUpper(const char* text);

// The base of the walkers: the tree, the document object, the path of the
// folders the walk is inside (joined by "\"), the error, and whether the walk
// acts on the selection (no item of the tree is ticked).
class FileTreeWalker {
 public:
  static constexpr int kDepthLimit = 32;
  // The error of a walk that met lists nested deeper than the limit.
  static constexpr int32_t kErrTooDeep = -1;

  FileTreeWalker(FileTree* tree, StreamFile* document);
  virtual ~FileTreeWalker() = default;

  // Walks the whole tree.
  void Run();
  int32_t Error() const { return error_; }
  const std::string& Path() const { return path_; }
  bool ActsOnSelection() const { return onSelection_; }

 protected:
  // Whether the walk goes into the folder's child list.
  virtual bool WalksInto(FileTreeItem* folder) const;
  virtual void Visit(FileTreeItem* item) = 0;
  // Whether the walk first looks for a tick to decide between the ticked
  // items and the selection.
  virtual bool ChoosesBySelection() const { return true; }
  // Ticked, or selected when acting on the selection.
  bool Chosen(const FileTreeItem* item) const;
  void Fail(int32_t code) {
    if (error_ == 0) error_ = code;
  }
  FileTree* tree_;
  StreamFile* document_;
  std::string path_;

 private:
  void WalkList(FileTree* list, int depth);
  int32_t error_ = 0;
  bool onSelection_ = false;
};

// 1 every item ticked, 0 none, -1 some, -2 no item; the first selected item
// and whether a ticked document exists.
class FileTickStateWalker : public FileTreeWalker {
 public:
  explicit FileTickStateWalker(FileTree* tree);
  int Result() const;
  FileTreeItem* FirstSelected() const { return firstSelected_; }
  bool HasTickedDocument() const { return tickedDocument_; }

 protected:
  bool WalksInto(FileTreeItem* folder) const override;
  void Visit(FileTreeItem* item) override;
  bool ChoosesBySelection() const override { return false; }

 private:
  int ticked_ = 0;
  int total_ = 0;
  FileTreeItem* firstSelected_ = nullptr;
  bool tickedDocument_ = false;
};

// Deletes the chosen documents and folders; a deleted item leaves its list.
class FileDeleteWalker : public FileTreeWalker {
 public:
  using FileTreeWalker::FileTreeWalker;
  int Deleted() const { return deleted_; }

 protected:
  bool WalksInto(FileTreeItem* folder) const override;
  void Visit(FileTreeItem* item) override;

 private:
  int deleted_ = 0;
};

// Moves the chosen documents into `folder`.
class FileMoveWalker : public FileTreeWalker {
 public:
  FileMoveWalker(FileTree* tree, StreamFile* document, const char* folder);
  int Moved() const { return moved_; }

 protected:
  void Visit(FileTreeItem* item) override;

 private:
  std::string target_;
  int moved_ = 0;
};

// Locks or unlocks the chosen documents.
class FileLockWalker : public FileTreeWalker {
 public:
  FileLockWalker(FileTree* tree, StreamFile* document, bool lock);
  // "No Items Selected" when nothing is ticked or selected; else the walk,
  // then the document object's error in a box. The error or 0.
  int32_t RunWithBoxes();

 protected:
  bool WalksInto(FileTreeItem* folder) const override;
  void Visit(FileTreeItem* item) override;

 private:
  bool lock_;
};

// The first item after `start` (from the top without one), in tree order,
// whose upper-case name holds the upper-case text.
class FileFindWalker {
 public:
  FileFindWalker(FileTree* tree, const char* text, FileTreeItem* start);
  FileTreeItem* Run();

 private:
  FileTreeItem* Walk(FileTree* list, int depth);
  FileTree* tree_;
  std::string text_;
  FileTreeItem* start_;
  bool passedStart_;
};

// Deletes every item of the list (the tree is left empty).
void FileTreeDestroyItems(FileTree* list);
