// The spreadsheet window (number 228): the grid and the edit line over one sheet, the menus
// and the tool line, the pick and reference modes of formula entry, the document kept in
// main memory, the dialogs, import and export, and the statistics of a range.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "apps/spreadsheet/cells/sprd_ref.h"
#include "apps/spreadsheet/ui/sprd_clip_undo.h"
#include "apps/spreadsheet/ui/sprd_grid_view.h"
#include "apps/stat/app/stat_sheet_host.h"
#include "ui/app_window.h"
#include "ui/mb_string.h"

class DataStream;
class StatCalcParams;
class SprdEditLine;
class SprdEntryField;
class SprdSheet;
class SprdToolLine;
class UiTextButton;
struct UiMenuLongItem;

// The Type menu's line, column and bar variants (clustered, stacked, 100% stacked).
extern const UiMenuLongItem kSprdLineKindMenu[4];
extern const UiMenuLongItem kSprdColumnKindMenu[4];
extern const UiMenuLongItem kSprdBarKindMenu[4];

// What a search keeps between Search and Search Again.
struct SprdSearchState {
  SprdCellRef found;
  bool again = false;
  bool byColumns = true;
  SprdCellRange range;
  MbString text;
  bool matchCase = false;
  bool entireCell = false;
  bool inValues = true;
};

class SprdWindow : public AppWindow, public SprdGridOwner, public SprdGraphUndoWindow, public StatSheetHost {
 public:
  static constexpr uint8_t kNumber = 228;
  static constexpr uint8_t kGraphWindow = 227;
  static constexpr uint8_t kCellViewer = 229;
  static constexpr uint8_t kResultWindow = 241;
  static constexpr uint8_t kDocumentType = 78;
  // The code the exchange program's document-saved notice gets: the bytes S, C, M, _.
  static constexpr uint32_t kSavedTag = 1598899027u;
  static constexpr uint16_t kMsgPickFocus = 2801;
  static constexpr uint16_t kMsgPickFocusOut = 2802;
  static constexpr uint16_t kMsgCommitAdvance = 1757;
  static constexpr uint16_t kMsgSheetChanged = 3887;

  // The application's window when application is set: the document is "SSSave" in
  // "system". sheet null: a new empty one.
  SprdWindow(const UiRect& rect, AppFrame* frame, SprdSheet* sheet, bool application);
  // A window over the document folder\name (the statistics application's): a new empty
  // sheet; without folder or name "SSSave" in "system".
  SprdWindow(const UiRect& rect, AppFrame* frame, const char* folder, const char* name);
  ~SprdWindow() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void Resize(const UiRect& rect) override;
  UiObject* CreateStatusLine() override;
  void SetupStatusLine(UiObject* statusLine) override;
  ToolBar* CreateToolBar() override;
  void DropBars() override;
  void OnBarsBuilt() override;
  // The sheet changed (the frame's notice 3887).
  void OnModelChanged() override;
  const UiMenuLongItem* MenuItems() const override;

  // --- SprdGridOwner
  void UpdateEditLine() override { ShowStatus(false); }
  void InsertEditText(const char* text) override;
  SprdEntryField* EntryField() override;
  bool FinishEdit() override { return Commit(false, false); }
  // A character typed on the grid starts editing the current cell with it.
  bool StartTyping(int code) override;

  // --- SprdGraphUndoWindow
  SprdSheet* GraphSheet() override { return sheet_; }
  void InstallGraphRecord(const SprdGraphStateRef& record) override;
  void ApplyGraphFlag(int flag) override;

  // --- StatSheetHost
  std::string SheetFolder() const override { return documentFolder_.Text(); }
  std::string SheetName() const override { return documentName_.Text(); }
  int LinkFlag() const override { return statRepeat_; }
  SprdRange Selection() const override;
  void MoveCursor(int row, int column) override;
  bool PasteText(const char* text) override;
  bool ParseRange(const char* text, SprdRange* range) const override;
  bool NarrowToData(SprdRange* range) const override;
  std::string RangeText(const SprdRange& range) const override;
  std::string CellText(int row, int column) const override;
  int32_t CopyColumnToList(const char* rangeText, int n, const char* folder) override;
  std::string RangeToMatrixText(const char* rangeText) override;
  // The calculation view's Link: the statistics command repeats after changes while it is 1.
  void SetLinkFlag(int on) override { statRepeat_ = on ? 1 : 0; }
  // The frame's active window other than this one takes the reference keypad over its tool
  // bar (on) or gives it back, so that cell references can be typed into its fields.
  void SetCellEntryLayout(bool on) override;
  // Posts this window the signal 8 of its control 2640: a scatter graph of the selection and
  // the statistics window on it.
  void PostToolSignal() override;

  // --- the window
  SprdSheet* Sheet() const { return sheet_; }
  SprdGridView* Grid() const { return grid_; }
  SprdEditLine* EditLine() const { return editLine_; }
  SprdToolLine* ToolLine() const { return toolLine_; }
  // Makes sheet (a new document nobody holds yet) the window's document.
  void SetDocument(SprdSheet* sheet);
  // After a change that may alter everything.
  // Redraws after a change of the sheet; unless told not to, the shown statistics run again.
  void Refresh(bool repeatStatistics = true);
  // The bar's reference text, the edit line's text and the tool line's states.
  void ShowStatus(bool force);
  // The bar's text as shown.
  std::string BarText() const;
  // Ends pick and reference mode, empties the edit line, the cursor on A1.
  void EndModes();
  // The edit line's text into the current cell: false when the cell refused it (the caret
  // then stands where compilation stopped).
  bool Commit(bool moveFocus, bool advance);
  void Cancel();
  void EndPick();
  bool ReferenceMode() const { return referenceMode_; }
  bool PickMode() const { return pickMode_; }
  // The Calc menu's function name of a command message type, or null.
  const char* CalcItemText(uint16_t type) const;

  // --- the graph
  void MakeGraph(int kind);
  // The graph window in the other pane over the sheet's graph: isNew for a graph just made.
  // Without the graph library installed the state only stays in the sheet.
  void OpenGraph(bool isNew);
  void ToggleCellViewer();

  // --- the document
  void WriteDocument(DataStream& stream);
  void ReadDocument(DataStream& stream);
  int SaveDocument();
  void SyncDocument();
  void SetDocumentVariable(const char* folder, const char* name);
  void FileCommand(int mode);
  const MbString& DocumentName() const { return documentName_; }
  const MbString& DocumentFolder() const { return documentFolder_; }
  const MbString& DialogName() const { return dialogName_; }
  const MbString& DialogFolder() const { return dialogFolder_; }

  // --- commands with dialogs
  void Search(bool again);
  void Sort(bool ascending, const SprdCellRange& range, int keyColumn);
  void ImportCommand();
  void ExportCommand();
  const SprdSearchState* SearchState() const { return searchState_.get(); }

  // --- statistics
  int RunStatistics(const SprdCellRange& range, int kind);
  void StatisticsCommand(int kind);
  // The repetition after a committed cell or a refresh.
  void RepeatStatistics(bool force);
  int StatKind() const { return statKind_; }
  // A regression of the graph window that showed its statistics names the kind repeated.
  void SetStatKind(int kind) { statKind_ = static_cast<int16_t>(kind); }
  SprdCellRange StatRange() const { return statRange_; }
  int StatRepeat() const { return statRepeat_; }
  void SetStatRepeat(int repeat) { statRepeat_ = repeat; }

  // The modes' command list switched off while a reference is typed.
  static const uint16_t* DisabledCommands(int* count);
  bool CommandEnabled(uint16_t command) const;

 private:
  void Build(SprdSheet* sheet);
  // Closes the graph window beside that shows the sheet, before the sheet is replaced.
  void CloseGraphOfSheet();
  void Notify();
  void SetReferenceMode(bool on);
  void LeaveReferenceMode();
  void GridRelease();
  void ClearAll();
  void NewDocument();
  void Copy();
  void Paste();
  void OptionsCommand();
  void DialogCommand(uint16_t command);
  void NumberFormatCommand();
  void GridAfterChange();
  void InsertFunctionName(const char* text);
  void TidyOldFolder();
  bool HandleCommand(uint16_t command, UiMessage& message);

  SprdSheet* sheet_ = nullptr;
  MbString documentName_;
  MbString documentFolder_;
  MbString dialogName_;
  MbString dialogFolder_;
  SprdGridView* grid_ = nullptr;
  SprdEditLine* editLine_ = nullptr;
  SprdToolLine* toolLine_ = nullptr;
  UiTextButton* barButton_ = nullptr;
  std::string barText_;
  bool isApplicationWindow_ = false;
  bool stateSaved_ = false;
  bool referenceMode_ = false;
  bool pickMode_ = false;
  bool committing_ = false;
  bool destroying_ = false;
  // Commands under way (a dialog's loop may run inside one).
  int commandsRunning_ = 0;
  MbString savedEditText_;
  int32_t savedCaret_ = 0;
  SprdCellRef savedCell_;
  SprdCellRange shownSelection_;
  std::unique_ptr<SprdSearchState> searchState_;
  SprdCellRange statRange_;
  int16_t statKind_ = 0;
  int32_t statRepeat_ = 1;
  // The tool line's states: bold, decimal mode, expression input, alignment command,
  // graph kind.
  bool boldShown_ = false;
  bool decimalShown_ = false;
  bool exprShown_ = false;
  uint16_t alignShown_ = 2617;
  int graphShown_ = 5;
  bool enabled_[2] = {true, true};
};

// Opens the graph window of a spreadsheet window; the graph library installs it.
using SprdGraphOpener = void (*)(SprdWindow* window, bool isNew);
void SprdSetGraphOpener(SprdGraphOpener opener);
SprdGraphOpener SprdGetGraphOpener();

// Opens the statistics result window by its menu command (3208 results only, 3210 with the
// output page) and has it show the loaded calculation params, as kind shown.
void SprdShowStatResults(int command, StatCalcParams params, int shown, int focus);

// Installs window 228 with the window-class registry, the sheet listener and progress box
// the window layer fills, and the statistics application's hook to the window.
void SprdInstallWindow();
