// The Setup menu's dialogs: the common frame (Set writes, Default only moves
// the controls, Cancel writes nothing), Basic Format, Advanced Format, Communication,
// Presentation, Geometry Format and Financial Format, the "Screen Copy To" list
// of presentation files, the two-step reset of the set-up data, and the factory
// the application views call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialog.h"

class UiCheckBox;
class UiDropDownList;
class UiNotebook;
class UiPrompt;

class SetupFormatDialog : public Dialog {
 public:
  static constexpr uint16_t kSetId = 1023;
  static constexpr uint16_t kCancelId = 1003;
  static constexpr uint16_t kDefaultId = 1034;
  static constexpr uint16_t kSetSignal = kUiMsgSignalBase + 16 * kSetId + 8;          // 16504
  static constexpr uint16_t kDefaultSignal = kUiMsgSignalBase + 16 * kDefaultId + 8;  // 16680
  static constexpr uint16_t kNone = 0xFFFF;

  explicit SetupFormatDialog(int titleMessage);
  int16_t Message(UiMessage& message) override;

  // The selected index of the list with id, kNone when none (or no such list).
  uint16_t SelectedIndex(uint16_t id) const;
  // Controls are found on every notebook page, the hidden ones included.
  UiDropDownList* List(uint16_t id) const;
  UiCheckBox* Check(uint16_t id) const;
  // The notebook of a dialog with pages, else null.
  UiNotebook* Notebook() const { return notebook_; }

 protected:
  // Reads the controls and writes the settings (Set).
  virtual void Apply() = 0;
  // Puts the controls to the default values; nothing is written.
  virtual void ShowDefaults() = 0;
  // A list's selection changed (signal 13).
  virtual void SelectionChanged(uint16_t) {}

  // A label and a choice list of message texts (0-terminated) on the next row.
  UiDropDownList* AddChoice(int labelMessage, uint16_t id, const int16_t* messages);
  UiDropDownList* AddTextChoice(int labelMessage, uint16_t id, const std::vector<std::string>& texts);
  UiCheckBox* AddCheck(int message, uint16_t id);
  void AddLabel(int message);
  int Row() const { return row_; }
  void SkipRows(int pixels) { row_ += pixels; }
  // A notebook from the next row down to the buttons, one page per label
  // message; the rows that follow go to page 0 until BeginPage.
  UiNotebook* AddNotebook(const std::vector<int>& pageMessages);
  // The rows that follow go to the notebook's page, from its top.
  void BeginPage(int page);
  // The Set, Cancel and Default buttons along the bottom, on the dialog itself.
  void AddButtons();
  // Selects index, or clears the selection for kNone or an index past the entries.
  static void Select(UiDropDownList* list, uint16_t index);

 private:
  UiDropDownList* Place(int labelMessage, UiDropDownList* list);
  UiObject* FindControl(uint16_t id) const;
  void Put(UiObject* child);
  // Where the rows go: the dialog, or the notebook page being filled.
  UiObject* container_ = nullptr;
  UiNotebook* notebook_ = nullptr;
  int row_ = 0;
};

class BasicFormatDialog : public SetupFormatDialog {
 public:
  static constexpr uint16_t kFolderList = 1083;
  static constexpr uint16_t kNumberList = 1084;
  static constexpr uint16_t kAngleList = 1085;
  static constexpr uint16_t kComplexBox = 1086;
  static constexpr uint16_t kDecimalBox = 1087;
  static constexpr uint16_t kAssistantBox = 1088;
  static constexpr uint16_t kDescendingBox = 1089;
  static constexpr uint16_t kRealBox = 1090;
  static constexpr uint16_t kQOnDataBox = 1091;

  BasicFormatDialog();
  // Brings the angle-valued variables to the unit now set.
  ~BasicFormatDialog() override;

  // The list index of a number format (flags 0 and 1), kNone outside the 22.
  static uint16_t NumberFormatIndex(uint8_t kind, uint8_t digits);
  const std::vector<std::string>& Folders() const { return folders_; }

 protected:
  void Apply() override;
  void ShowDefaults() override;

 private:
  void ShowStored();
  std::vector<std::string> folders_;
  bool assistant_ = false;
};

class CommunicationDialog : public SetupFormatDialog {
 public:
  static constexpr uint16_t kScreenCopyList = 1083;
  static constexpr uint16_t kCableList = 1084;
  static constexpr uint16_t kSpeedList = 1085;
  static constexpr uint16_t kWakeupList = 1086;

  // noWakeup 1 leaves out the "Wakeup Enable" row; the Setup menu passes 0.
  explicit CommunicationDialog(int noWakeup);

 protected:
  void Apply() override;
  void ShowDefaults() override;

 private:
  bool wakeup_ = true;
};

class PresentationDialog : public SetupFormatDialog {
 public:
  static constexpr uint16_t kScreenCopyList = 1083;
  static constexpr uint16_t kSpeedList = 1084;
  static constexpr uint16_t kHalfScreenBox = 1094;
  static constexpr uint16_t kRepeatBox = 1096;
  static constexpr uint16_t kPageNumberBox = 1097;

  PresentationDialog();

 protected:
  void Apply() override;
  void ShowDefaults() override;
};

class MathResultBox;

class AdvancedFormatDialog : public SetupFormatDialog {
 public:
  static constexpr uint16_t kTransformList = 1083;
  static constexpr uint16_t kFftList = 1084;
  static constexpr uint16_t kPositiveBox = 1085;
  static constexpr uint16_t kTransformDisplay = 1098;
  static constexpr uint16_t kFftDisplay = 1099;

  AdvancedFormatDialog();
  // The command text of the defining formula of a transform convention
  // (index in list order) and of an FFT scaling; empty for another index.
  static const char* TransformFormula(uint16_t index);
  static const char* FftFormula(uint16_t index);
  MathResultBox* TransformDisplay() const { return transformBox_; }
  MathResultBox* FftDisplay() const { return fftBox_; }
  int16_t Message(UiMessage& m) override;

 protected:
  void Apply() override;
  void ShowDefaults() override;
  void SelectionChanged(uint16_t id) override;

 private:
  MathResultBox* AddDisplay(uint16_t id);
  void ShowFormula(MathResultBox* box, const char* text);
  void RefreshFormulas();
  // Stacks the rows again once a display took its formula's height.
  void FollowDisplays();
  MathResultBox* transformBox_ = nullptr;
  MathResultBox* fftBox_ = nullptr;
};

class GeometryFormatDialog : public SetupFormatDialog {
 public:
  static constexpr uint16_t kMeasureAngleList = 1083;
  static constexpr uint16_t kNumberList = 1084;
  static constexpr uint16_t kAxesList = 1085;
  static constexpr uint16_t kGridBox = 1086;
  static constexpr uint16_t kFunctionAngleList = 1087;
  static constexpr uint16_t kPreview = 1088;

  GeometryFormatDialog();
  // The right angle in the chosen unit and number format, as the preview shows it.
  const std::string& PreviewText() const { return preview_; }

 protected:
  void Apply() override;
  void ShowDefaults() override;
  void SelectionChanged(uint16_t id) override;

 private:
  void RefreshPreview();
  UiPrompt* previewBox_ = nullptr;
  std::string preview_;
};

class FinancialFormatDialog : public SetupFormatDialog {
 public:
  // Setting i's list has id kFirstList + i (the date format is setting 7);
  // setting 8 is the check box. Settings 0, 1, 7 and 8 are on the notebook
  // page "Basic", 2 to 6 on "Special".
  static constexpr uint16_t kFirstList = 1083;
  static constexpr uint16_t kAutoCopyBox = 1092;

  FinancialFormatDialog();

 protected:
  void Apply() override;
  void ShowDefaults() override;
};

// The "Screen Copy To" list: "Outer Device", then one entry "P<n>: <folder>"
// per listed presentation file (an existing presentation folder whose two
// variables are not locked).
void PresFileListFill(UiDropDownList* list);
// Selects the current presentation file's entry (flag 46 brought in line).
void PresFileListSelect(UiDropDownList* list);
// Stores the selection: the file number (255 for "Outer Device") and flag 46.
void PresFileListApply(UiDropDownList* list);
// The table positions (0 to 19) of the listed files, in list order after "Outer Device".
std::vector<int> PresListedFiles();

// Two confirmations, then every set-up flag and both view windows reset:
// 1002 when reset, else 1003.
int SetupResetConfirm();

// The set-up dialog of a Setup menu command, or null for a command it has none for.
UiWindow* PrgSetupDialogFor(uint16_t command);
// Installs the factory and SetupResetConfirm in the application views' hooks.
void PrgInstallSetupDialogs();
