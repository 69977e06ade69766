// The Graph Format and 3D Format dialogs, the "Select Data" dialog through
// which they pick a background picture and the lists of the graph tables, and
// the display texts of the picks remembered in "StupList" and "StupPict".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "program/prg_setup_dialogs.h"

// The display text of the variable named by elements first and first + 1 of
// the list variable name in "system": folder, backslash, name; message 224
// "(Undefined)" when the pair is missing, damaged or holds no folder.
std::string SetupPickText(const char* name, uint32_t first);

class SelectDataDialog : public Dialog {
 public:
  static constexpr uint16_t kFolderList = 2083;
  static constexpr uint16_t kNameList = 2084;
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kCancelId = 1003;

  // mode 0 lists (type 10), 1 pictures (type 77); the buffers (9 bytes at
  // least) get the folder and the name on OK.
  SelectDataDialog(int mode, char* folderOut, char* nameOut);
  int16_t Message(UiMessage& message) override;

  const std::vector<std::string>& Folders() const { return folders_; }
  const std::vector<std::string>& Names() const { return names_; }
  UiDropDownList* FolderList() const { return folderList_; }
  UiDropDownList* NameList() const { return nameList_; }

 private:
  void FillNames();
  int mode_;
  char* folderOut_;
  char* nameOut_;
  std::vector<std::string> folders_;
  std::vector<std::string> names_;
  UiDropDownList* folderList_ = nullptr;
  UiDropDownList* nameList_ = nullptr;
};

// A choice list whose last two entries are a remembered variable and the
// entry that opens "Select Data".
struct SetupPick {
  uint16_t listId;
  int indexFlag;   // the flag that keeps the list's index
  int chosenFlag;  // the flag that tells a variable was picked
  const char* variable;
  uint32_t firstElement;
  int mode;
  int lastMessage;
  std::vector<std::string> fixed;  // the entries before the remembered one
};

class SetupPickDialog : public SetupFormatDialog {
 public:
  using SetupFormatDialog::SetupFormatDialog;

 protected:
  UiDropDownList* AddPick(int labelMessage, const SetupPick& pick);
  // Rebuilds the list of pick and selects the remembered entry (flag set)
  // or the index the flag keeps.
  void RefillPick(const SetupPick& pick);
  void SelectionChanged(uint16_t id) override;
  // The index the list shows for Set: 0 to the remembered entry.
  uint16_t PickIndex(const SetupPick& pick) const;
  std::vector<SetupPick> picks_;

 private:
  bool busy_ = false;
};

// Two notebook pages: "Basic" (axes and the check boxes) and "Special" (the
// background, the table lists and the derivative row).
class GraphFormatDialog : public SetupPickDialog {
 public:
  static constexpr uint16_t kAxesList = 1060;
  static constexpr uint16_t kBackgroundList = 1061;
  static constexpr uint16_t kCellWidthList = 1062;
  static constexpr uint16_t kTableList = 1063;
  static constexpr uint16_t kSummaryList = 1064;
  static constexpr uint16_t kDerivativeList = 1065;
  static constexpr uint16_t kStatAutoBox = 1076;

  GraphFormatDialog();

 protected:
  void Apply() override;
  void ShowDefaults() override;
};

class Graph3DFormatDialog : public SetupPickDialog {
 public:
  static constexpr uint16_t kCoordinatesList = 1083;
  static constexpr uint16_t kAxesList = 1084;
  static constexpr uint16_t kLabelsList = 1085;
  static constexpr uint16_t kBackgroundList = 1086;
  static constexpr uint16_t kControllerBox = 1094;

  Graph3DFormatDialog();

 protected:
  void Apply() override;
  void ShowDefaults() override;
};
