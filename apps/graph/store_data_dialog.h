// The dialog through which the graph applications ask where to store something under a name
// of the user's choice, or which stored variable to read back: a folder and a name, nothing
// more; the caller stores or reads.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/dialog.h"

class SelectAllField;
class UiDropDownList;

class StoreDataDialog : public Dialog {
 public:
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kCancelId = 1003;
  static constexpr uint16_t kFolderListId = 2083;
  static constexpr uint16_t kNameId = 2084;
  static constexpr int kNameBytes = 8;

  // folder and name: the caller's buffers (9 bytes each) that OK fills. type: 10 a list,
  // 77 a picture, anything else a graph memory (80). recall: pick an existing variable of
  // the type instead of typing a name.
  StoreDataDialog(const char* title, char* folder, char* name, uint8_t type, bool recall);

  int16_t Message(UiMessage& message) override;
  UiDropDownList* FolderList() const { return folders_; }
  UiDropDownList* NameList() const { return names_; }
  SelectAllField* NameField() const { return nameField_; }
  uint8_t Type() const { return type_; }

 private:
  void FillNames();
  bool Accept();
  const char* SelectedFolder() const;

  char* folder_;
  char* name_;
  uint8_t type_;
  bool recall_;
  std::vector<uint8_t> records_;
  UiDropDownList* folders_ = nullptr;
  UiDropDownList* names_ = nullptr;
  SelectAllField* nameField_ = nullptr;
};
