// The probability application's window (number 231): each run of the setup dialog appends
// a text box describing the run and math boxes with its results (the shown one and its
// hidden partner, which the table-first choice exchanges). The runs can be written to a
// document variable and read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/probability/prob_simulation.h"
#include "math2d/nodes/math_node.h"
#include "ui/app_window.h"
#include "ui/dialog.h"

class DataStream;
class MathResultBox;
class UiRadioButton;
class UiStringField;

// "Probability": the mode, the dice fields or the container's six counts, its trials and
// whether balls go back. OK hands the fields back through Read.
class ProbSetupDialog : public Dialog {
 public:
  static constexpr uint16_t kOneDieId = 800;
  static constexpr uint16_t kContainerId = 803;
  static constexpr uint16_t kTrialsId = 804;
  static constexpr uint16_t kFacesId = 805;
  static constexpr uint16_t kFirstBallId = 806;
  static constexpr uint16_t kReplaceYesId = 812;
  static constexpr uint16_t kReplaceNoId = 813;
  static constexpr uint16_t kContainerTrialsId = 814;
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kCancelId = 1003;

  explicit ProbSetupDialog(const ProbSetup& start);
  int16_t Message(UiMessage& message) override;

  // The dialog's choices into *setup: 0, or 43 for a count or an empty field that is not
  // an integer (the texts are kept as typed).
  int Read(ProbSetup* setup) const;
  // Shows the controls of the dice (false) or of the container (true).
  void ShowControls(bool container);

 private:
  UiRadioButton* modes_[4] = {};
  UiRadioButton* replace_[2] = {};
  UiStringField* trials_ = nullptr;
  UiStringField* faces_ = nullptr;
  UiStringField* balls_[kProbKinds] = {};
  UiStringField* containerTrials_ = nullptr;
  std::vector<UiObject*> diceControls_;
  std::vector<UiObject*> containerControls_;
};

class ProbWindow : public AppWindow {
 public:
  static constexpr uint8_t kNumber = 231;
  static constexpr uint8_t kMathBox = 'R';
  static constexpr uint8_t kTextBox = '[';
  static constexpr uint8_t kContentsAttribute = 3;
  static constexpr int kMaxRuns = 30;
  static constexpr uint8_t kFormat = 3;
  // Load failures, as message numbers.
  static constexpr int kLoadInvalid = 366;
  static constexpr int kLoadMissing = 370;

  // One box of a run; a hidden partner has no view.
  struct Box {
    uint8_t kind = kTextBox;
    uint8_t attribute = 0;
    NodeRef content;
    MathResultBox* view = nullptr;
  };

  // folder and name: the document the save-state messages write (no name: none).
  ProbWindow(const UiRect& rect, AppFrame* frame, const char* folder, const char* name);
  ~ProbWindow() override;

  int16_t Message(UiMessage& message) override;
  // "File" (new, open, save), "Edit" (a run again, the focused run deleted, all cleared) and
  // "View" (the frequency table or the outcome list shown first).
  const UiMenuLongItem* MenuItems() const override;
  // The bar: the document file dialog (open or save, 1038), New, one more run and Delete.
  ToolBar* CreateToolBar() override;
  void Resize(const UiRect& rect) override;
  void OnChildRemoving(UiObject* child) override;
  void SetupStatusLine(UiObject* statusLine) override;
  void OnBarsBuilt() override;

  // The setup dialog until a run succeeds or the dialog is left: true with a run added.
  bool SetupLoop();
  // The defaults put back, then the setup loop.
  bool NewRun();
  // The boxes of one finished run appended (and the oldest run trimmed past 30).
  void AppendRun(const ProbSetup& setup, const NodeRef& shown, const NodeRef& hidden);
  // The run that holds the focus removed (its 3 or 5 boxes); the focus to the last run.
  void DeleteRun();
  // Clears every box; the run counter back to 0.
  void ClearRuns();
  // Makes the shown result of the focused run (else the last) agree with the table-first
  // choice.
  void CheckSelectText();

  // The runs written to a variable (type 78): 0 or the store's failure.
  int SaveDocument(const std::string& folder, const std::string& name);
  // Replaces the runs by the document's only when all of it reads: 0, 370 for no such
  // variable, 366 for another format or a damaged document.
  int LoadDocument(const std::string& folder, const std::string& name);
  // The document file dialog in mode 0 (open), 1 (save) or 2 (both): Open loads the chosen
  // document when runs exist and the clearing is confirmed, Save writes the runs.
  void FileCommand(int mode);
  // The stream form of the runs, and its reader into boxes (false: damaged).
  void WriteBoxes(DataStream& stream) const;
  static bool ReadBoxes(DataStream& stream, std::vector<Box>* boxes);

  const std::vector<Box>& Boxes() const { return boxes_; }
  int32_t RunCount() const { return runs_; }
  ProbSetup& Setup() { return setup_; }
  bool TableFirst() const { return setup_.tableFirst; }
  void SetTableFirst(bool on);
  // The status line's text: the title of the run that holds the focus.
  const std::string& StatusText() const { return statusText_; }
  // The box that holds the focus (an index into Boxes()), or -1.
  int FocusedBox() const;
  void FocusBox(int index);
  void Relayout();
  const std::string& DocumentName() const { return name_; }

 private:
  void AddBox(uint8_t kind, uint8_t attribute, const NodeRef& content, bool shown);
  void RemoveBoxes(size_t first, size_t count);
  void RebuildViews();
  // First box of the run that holds box index.
  size_t RunStart(size_t index) const;
  size_t RunLength(size_t start) const;
  void MoveFocus(int step);
  void UpdateStatus();

  std::vector<Box> boxes_;
  int32_t runs_ = 0;
  ProbSetup setup_;
  std::string folder_;
  std::string name_;
  std::string statusText_;
  bool destroying_ = false;
};

// The application's entry: the window over the document folder\name; a non-empty loadText
// loads that document first, and a window that loaded it asks for no run; otherwise the
// setup loop runs.
AppWindow* ProbAppRun(const UiRect& rect, AppFrame* frame, const char* folder, const char* name,
                      const char* loadText);
// Registers the probability window; called by the handheld software's installer.
void ProbInstall();
