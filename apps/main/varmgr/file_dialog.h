// The document file dialog: the folders of main memory as a file tree with
// the caller's documents under each, a name field and Open, Save or Cancel;
// besides choosing, it creates, renames, deletes, moves, locks and unlocks,
// and finds items by name. The dialog writes no document: the caller reads
// the chosen names from its two strings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/dialog.h"
#include "ui/ui_bitmap.h"

class FileTree;
class FileTreeItem;
class McsVariableFile;
class MbString;
class UiStatusLine;
class UiStringField;
struct McsVarEntry;

// Which folders and documents the dialog shows; the base accepts all.
class FileDialogFilter {
 public:
  virtual ~FileDialogFilter() = default;
  // Kept for the filters' common form; the dialog does not call it.
  virtual bool Accept(const char*) { return true; }
  virtual bool AcceptFolder(const char*) { return true; }
  virtual bool AcceptDocument(const char*, const McsVarEntry&) { return true; }
  virtual bool AcceptEntry(const McsVarEntry&) { return true; }
};

// Whether the document names the application and data type: both stored
// texts, cut at 19 bytes, equal the given ones; a document that does not
// read is refused.
bool DocKindMatches(const char* folder, const char* name, const char* application, const char* dataType);

// The filter that lists the documents of one application: AcceptDocument
// answers DocKindMatches with the two texts.
class DocKindFilter : public FileDialogFilter {
 public:
  DocKindFilter(const char* application, const char* dataType)
      : application_(application ? application : ""), dataType_(dataType ? dataType : "") {}
  bool AcceptDocument(const char* folder, const McsVarEntry& entry) override;

 private:
  std::string application_;
  std::string dataType_;
};

// "Search": "Name:", a field holding the search text, and Search (1006),
// Next (1007) and Cancel (1003) on the bottom line. Search or Next with text
// copies it into the result and closes; with an empty field they do nothing.
class FileSearchDialog : public Dialog {
 public:
  static constexpr uint16_t kFieldId = 3002;
  static constexpr uint16_t kSearchId = 1006;
  static constexpr uint16_t kNextId = 1007;
  static constexpr uint16_t kCancelId = 1003;
  explicit FileSearchDialog(std::string* text);
  int16_t Message(UiMessage& message) override;
  UiStringField* Field() const { return field_; }

 private:
  std::string* text_;
  UiStringField* field_ = nullptr;
};

class FileDialog : public Dialog {
 public:
  static constexpr int kModeOpen = 0;
  static constexpr int kModeSave = 1;
  static constexpr int kModeOpenSave = 2;
  static constexpr uint16_t kOpenId = 1002;
  static constexpr uint16_t kSaveId = 1006;
  static constexpr uint16_t kCancelId = 1003;
  static constexpr uint16_t kFieldId = 2;
  static constexpr uint16_t kTreeId = 3;
  // Commands.
  static constexpr uint16_t kCmdMain = 100;
  static constexpr uint16_t kCmdDelete = 101;
  static constexpr uint16_t kCmdRename = 102;
  static constexpr uint16_t kCmdMove = 103;
  static constexpr uint16_t kCmdSearch = 104;
  static constexpr uint16_t kCmdSearchNext = 105;
  static constexpr uint16_t kCmdCreateFolder = 106;
  static constexpr uint16_t kCmdLock = 107;
  static constexpr uint16_t kCmdUnlock = 108;
  static constexpr int kNameLength = 8;

  // fileName and folderName are the caller's; an empty folder becomes "main".
  FileDialog(MbString* fileName, MbString* folderName, int mode, uint8_t documentType);
  ~FileDialog() override;

  int16_t Message(UiMessage& message) override;

  void SetTitleText(const char* text);
  // The dialog owns the filter.
  void SetFilter(FileDialogFilter* filter);
  // Runs modally: 1002 Open, 1006 Save or 1003 Cancel.
  int Run();

  // Adds the folder's documents (with a folder) or every shown folder with
  // its documents (without) to list; ids come from *counter.
  virtual void FillTree(FileTree* list, const char* folder, int* counter, int level);
  virtual int NameLength() const { return kNameLength; }

  void RebuildTree();
  void RefreshLines();
  // The checks of Open (save false) or Save; true when accepted.
  bool Validate(bool save);
  // The commands of the menus, tool bar and keys.
  void RunCommand(uint16_t command);
  // The first item after the selection (or from the top) whose name holds
  // the search text, upper-cased; "Not Found" otherwise.
  bool Search(bool fromTop);
  void SetSearchText(const char* text) { searchText_ = text ? text : ""; }
  // Creates a folder from a typed name (the name dialog, or `typed` for
  // callers that have one); true when created.
  bool CreateFolder(const char* typed);

  FileTree* Tree() const { return tree_; }
  UiStringField* NameField() const { return field_; }
  UiObject* ToolButton(int index) const { return index >= 0 && index < 4 ? toolButtons_[index] : nullptr; }
  // "Dir:" and the folder name.
  const std::string& DirectoryLine() const { return directory_; }
  const std::string& FolderName() const { return folder_; }
  const std::string& FileName() const { return file_; }

 private:
  void OnSelected(uint16_t itemId);
  void StoreResult();
  void Delete();
  void Rename();
  void Move();
  FileTreeItem* FolderItemOf(const std::string& folder);
  void ExpandSelectedFolder();
  MbString* fileOut_;
  MbString* folderOut_;
  std::string file_;
  std::string folder_;
  std::string directory_;
  std::string searchText_;
  int mode_;
  uint8_t documentType_;
  std::unique_ptr<McsVariableFile> document_;
  std::unique_ptr<FileDialogFilter> filter_;
  FileTree* tree_ = nullptr;
  UiStringField* field_ = nullptr;
  int counter_ = 2;
  UiObject* toolButtons_[4] = {};
  UiObject* savedStatus_ = nullptr;
  UiObject* statusParent_ = nullptr;
  UiStatusLine* directoryLine_ = nullptr;
  bool searchRestarts_ = false;
};

// Runs the document file dialog for documents of documentType with title and
// an optional filter (the dialog owns it): 1002 Open, 1006 Save or 1003
// Cancel (also without a running window system), the chosen name and folder
// left in the two strings.
int FileDialogRun(MbString* fileName, MbString* folderName, int mode, uint8_t documentType, const char* title,
                  FileDialogFilter* filter = nullptr);
