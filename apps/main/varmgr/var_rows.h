// The Variable Manager's row control (one folder or variable with its check
// box) and its small dialogs: the type filter, the rename dialog and the text,
// picture and mathematics viewers.
#pragma once

#include <cstdint>
#include <string>

#include "apps/main/varmgr/var_listing.h"
#include "ui/dialog.h"
#include "ui/ui_controls.h"
#include "ui/ui_text_holder.h"

class Picture;
class UiItemList;
class UiStringField;
struct UiBitmap;

class VarMgrRow : public UiControl, public UiTextHolder {
 public:
  static constexpr uint8_t kType = 14;
  static constexpr uint16_t kStyle = 0x8000;
  // The left pixels whose tap ticks the box: the image and 2 pixels.
  static constexpr int kCheckZone = 10;
  // Signals to the window: 8 a second tap (open), 9 ticked, 10 tick cleared,
  // 11 selected, 12 deselected.
  static constexpr int kSignalOpen = 8;
  static constexpr int kSignalTicked = 9;
  static constexpr int kSignalCleared = 10;
  static constexpr int kSignalSelected = 11;
  static constexpr int kSignalDeselected = 12;

  VarMgrRow(const UiRect& rect, VarMgrFolderRecord* folder, uint16_t id);
  VarMgrRow(const UiRect& rect, VarMgrVarRecord* variable, uint16_t id);

  int16_t Message(UiMessage& message) override;
  void Draw() override;

  virtual void SetSelected(bool selected, bool notify);
  virtual bool IsSelected() const;
  virtual void SetTicked(bool ticked);
  virtual void SetLocked(bool locked);
  virtual void SetFound(bool found);
  virtual bool IsTicked() const { return ticked_; }

  bool IsFolderRow() const { return kind_ == 0; }
  void Bind(VarMgrFolderRecord* record) { folder_ = record; }
  void Bind(VarMgrVarRecord* record) { variable_ = record; }
  VarMgrFolderRecord* Folder() const { return folder_; }
  VarMgrVarRecord* Variable() const { return variable_; }
  bool Locked() const { return locked_; }
  bool Found() const { return found_; }
  // The bound record's name (at most 8 bytes); empty for an empty row.
  std::string Name() const;

 private:
  uint8_t kind_;
  VarMgrFolderRecord* folder_ = nullptr;
  VarMgrVarRecord* variable_ = nullptr;
  bool locked_ = false;
  bool found_ = false;
  bool ticked_ = false;
  bool selected_ = false;
};

// The 8 x 7 check-box images, one byte a row.
extern const uint8_t kVarMgrTickedBox[7];
extern const uint8_t kVarMgrEmptyBox[7];

// "Variable Type": the filter list; *result is 1 until an item is chosen.
class VarMgrTypeDialog : public Dialog {
 public:
  static constexpr uint16_t kListId = 2503;
  explicit VarMgrTypeDialog(uint8_t* result);
  int16_t Message(UiMessage& message) override;
  UiItemList* List() const { return list_; }

 private:
  uint8_t* result_;
  UiItemList* list_ = nullptr;
};

// The rename dialog: the old name, "To:" and a field of 8 characters. OK
// with text copies it into the caller's buffer (bufferSize bytes,
// terminated) and ends the run; OK on an empty field does nothing, and a
// text the buffer cannot hold whole (8 two-byte characters are 16 bytes) is
// refused with the name check's box, the dialog staying open.
class VarMgrRenameDialog : public Dialog {
 public:
  static constexpr uint16_t kFieldId = 2503;
  VarMgrRenameDialog(const char* title, const char* oldName, char* result, size_t bufferSize);
  int16_t Message(UiMessage& message) override;
  UiStringField* Field() const { return field_; }

 private:
  char* result_;
  size_t bufferSize_;
  UiStringField* field_ = nullptr;
};

// A read-only text filling the client area, scrolling vertically.
class VarMgrTextViewer : public Dialog {
 public:
  VarMgrTextViewer(const char* title, const char* text);
};

// The picture as an icon in the client area (the toolkit's types 46 and 872
// are not passed on).
class VarMgrPictureViewer : public Dialog {
 public:
  VarMgrPictureViewer(const char* title, const class Picture& picture);
  ~VarMgrPictureViewer() override;
  int16_t Message(UiMessage& message) override;

 private:
  UiBitmap* bitmap_ = nullptr;
};

// The command text shown in two-dimensional form, as the engine prints it.
class VarMgrMathViewer : public Dialog {
 public:
  VarMgrMathViewer(const char* title, const char* text);
};

// Runs a dialog modally and destroys it: the button's id (1002 OK, 1003
// Cancel, 1000 closed); 1005 when the window system is not running.
int VarMgrRunDialog(Dialog* dialog);
