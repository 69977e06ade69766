// The Variable Manager's two windows: the folder window (VarMgrWindow) and
// the variable list of one folder (VarMgrVarListWindow), both run modally,
// with the searches, the marks and the hand-over of a chosen name through
// "Deliver".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/main/varmgr/var_listing.h"
#include "ui/dialog.h"

class UiScrollBar;
class UiTextButton;
class UiDropDownList;
class VarMgrRow;
class VarMgrWindow;

constexpr int kVarMgrRows = 16;
constexpr uint16_t kVarMgrScrollId = 2501;
constexpr uint16_t kVarMgrCurrentListId = 2502;
constexpr uint16_t kVarMgrCloseId = 1000;
constexpr uint16_t kVarMgrFolderInputId = 1022;
constexpr uint16_t kVarMgrVarInputId = 2504;

// The message a menu command arrives as.
constexpr uint16_t VarMgrCommandMessage(uint16_t command) { return static_cast<uint16_t>(16 * command + 136); }

class VarMgrVarListWindow : public Dialog {
 public:
  VarMgrVarListWindow(VarMgrWindow* folderWindow, const char* folder);
  // Clears the cursor marks of the shown folder's variables.
  ~VarMgrVarListWindow() override;
  int16_t Message(UiMessage& message) override;

  // Relists the variables under the filter and rebinds the rows.
  void Refresh();
  // Hands the cursor variable's name over: 0 done, -1 no cursor variable,
  // else the store's code.
  int Input();
  void Command(uint16_t command);
  void ScrollTo(int position);
  // Takes a filter code as the "Variable Type" dialog's OK does: the folder's
  // ticks and cursor marks are cleared and the rows relisted.
  void SetFilter(int filter);

  const std::string& FolderName() const { return folder_; }
  int Filter() const { return filter_; }
  int Position() const { return position_; }
  const VarMgrVarList& List() const { return list_; }
  VarMgrRow* Row(int i) const { return rows_[i]; }
  std::string CountText() const;
  bool HasRows() const { return rows_[0] != nullptr; }

 private:
  void RowSignal(int row, int signal);
  void MoveCursor(int row, int direction);
  std::string RowName(int row) const;

  VarMgrWindow* folderWindow_;
  std::string folder_;
  int filter_ = kVarFilterAll;
  int position_ = 0;
  VarMgrVarList list_;
  UiTextButton* folderLabel_ = nullptr;
  UiTextButton* countLabel_ = nullptr;
  UiScrollBar* scroll_ = nullptr;
  VarMgrRow* rows_[kVarMgrRows] = {};
};

class VarMgrWindow : public Dialog {
 public:
  VarMgrWindow();
  // Clears every tick, cursor and found mark the window could have set.
  ~VarMgrWindow() override;
  int16_t Message(UiMessage& message) override;

  void Refresh();
  void RefreshCurrentList();
  // Hands the cursor folder's name over: 0 done, -1 none, else the store's code.
  int Input();
  void Command(uint16_t command);
  void ScrollTo(int position);
  // Opens the folder's variable list and runs it; true when it handed a name over.
  bool OpenFolder(const char* folder);
  void SetHiddenView(bool on);

  int Position() const { return position_; }
  int Count() const { return count_; }
  VarMgrRow* Row(int i) const { return rows_[i]; }
  UiScrollBar* ScrollBar() const { return scroll_; }
  const VarMgrFolderRecord* Records() const { return records_.data(); }
  // The variable list window while it runs (tests drive it through this).
  VarMgrVarListWindow* OpenList() const { return openList_; }

 private:
  void RowSignal(int row, int signal);
  void MoveCursor(int row, int direction);
  void EndWith(int result);

  std::vector<VarMgrFolderRecord> records_;
  int count_ = 0;
  int position_ = 0;
  bool hiddenView_ = false;
  UiDropDownList* current_ = nullptr;
  UiScrollBar* scroll_ = nullptr;
  VarMgrRow* rows_[kVarMgrRows] = {};
  VarMgrVarListWindow* openList_ = nullptr;
};

// The number of ticked folders (indexes 2 to 89); the name of the last one
// with the cursor mark into cursor (9 bytes, empty when none).
int VarMgrCountMarkedFolders(char* cursor);
// Clears the found mark of every listed folder (89 record slots).
void VarMgrClearFoundMarks(const VarMgrFolderRecord* records);
// Clears the found marks, then marks every listed folder that holds a
// variable of that name: the number found.
int VarMgrMarkFoldersHolding(const VarMgrFolderRecord* records, const char* name);

// The text VarMgrViewVariable shows for a variable, and how: 0 nothing to
// show, 1 the text viewer, 2 the math viewer, 3 the picture viewer (text
// empty), or a negative system error code to show instead.
int VarMgrVariableText(const char* folder, const char* name, std::string* text);
// Shows the variable's contents in the viewer its type asks for.
void VarMgrViewVariable(const char* folder, const char* name);

// The Debug menu's memory commands (the debug byte shows the menu).
// "DataAutoSet": fills main memory with test data, then "Data Set End".
void VarMgrDebugDataSet();
// "OTHR_MEMSet": variables of other types in the current folder.
void VarMgrDebugOtherMemory();
// "MemoryFullSet": lists of 500 reals named "Full0000" on until one is refused.
void VarMgrDebugMemoryFull();
// "MCS Free Size": the free bytes and " Bytes".
void VarMgrDebugFreeSize();
// "Make Big Size Variable": the longest list "BigVal" of 60-byte strings that fits.
void VarMgrDebugBigVariable();

// Runs the Variable Manager over the frame (the maker of the toolkit's
// Variable Manager hook): 1000 closed, 1022 a name in "Deliver".
int VarMgrRun();
// Installs the maker behind the toolkit's Variable Manager hook.
void AppVarMgrInstallWindow();
