// HistoryWindow: Main's window (number 203), a scrolling column of entries, each an
// expression line followed by its result line. Executing a line evaluates it in the engine
// (or in Main's number base), puts the result below it and opens a fresh empty line at the
// end; the lines live in a variable of main memory from one use of the window to the next.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math2d/nodes/math_node.h"
#include "ui/app_window.h"

class DataStream;
class IconDropButton;
class MathEditControl;
class MathEntryBox;
class MbString;
class RtfWriter;

// Main's number base: 0 (normal evaluation), 2, 8, 10 or 16.
int MainNumberBase();
void MainSetNumberBase(int base);
// 1 after the history was stored by a real (not trial) store.
uint8_t HistorySaved();
void HistorySetSaved(uint8_t saved);
// The line marker of a number base (2 -> 5, 8 -> 6, 10 -> 4, 16 -> 7, else 0) and back.
uint8_t HistoryMarkerOfBase(int base);
int HistoryBaseOfMarker(uint8_t marker);

class HistoryWindow : public AppWindow {
 public:
  static constexpr uint8_t kNumber = 203;
  static constexpr uint8_t kLineType = 82;
  static constexpr int16_t kLineId = 2201;
  static constexpr int kMaxLines = 60;
  static constexpr int kLineLimit = 15360;
  // The stored history's data plus its directory entry may not pass this.
  static constexpr int kHistoryLimit = 20480;
  static constexpr uint8_t kStoreVersion = 3;
  static constexpr uint8_t kVariableType = 6;
  // Line kinds and markers.
  static constexpr int kExpressionLine = 0;
  static constexpr int kResultLine = 1;
  static constexpr uint8_t kMarkerDirect = 3;

  // folder and name of the stored history: null for "@APLWORK" and "History" (a pending
  // string pair of the toolkit takes precedence).
  HistoryWindow(const UiRect& rect, AppFrame* frame, const char* folder = nullptr, const char* name = nullptr);
  ~HistoryWindow() override;

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  void OnChildRemoving(UiObject* child) override;
  UiObject* CreateStatusLine() override;
  const UiMenuLongItem* MenuItems() const override;
  ToolBar* CreateToolBar() override;
  void DropBars() override;
  void OnBarsBuilt() override { UpdateStatusBar(); }
  // The number-base button on a position (0 none, 1 binary, 2 octal, 3 decimal, 4 hexadecimal)
  // and the window button on the position last chosen.
  void ShowBasePosition(int position);
  IconDropButton* BaseButton() const { return baseButton_; }
  IconDropButton* WindowButton() const { return windowButton_; }
  void SetupStatusLine(UiObject* statusLine) override;

  // Evaluates a line; true when it was handled.
  virtual bool EvaluateLine(MathEntryBox* line);
  virtual void UpdateStatusBar();

  // --- the line model
  MathEntryBox* AddLine(const NodeRef& expression, int kind, uint8_t marker);
  // R is the line after the expression line; true when the result replaced the last
  // entry's result.
  bool StoreResult(MathEntryBox* after, const NodeRef& expression, uint8_t marker);
  // The line whose field holds the focus (recomputing the current index), or null.
  MathEntryBox* CurrentLine();
  void SetCurrentLine(MathEntryBox* line);
  MathEntryBox* PreviousLine(MathEntryBox* line) const;
  MathEntryBox* NextLine(MathEntryBox* line) const;
  MathEntryBox* LineAtPoint(UiPoint point) const;
  MathEntryBox* FindLineOfField(const UiObject* field) const;
  void DeleteEntry();
  void ClearAll();
  void Relayout();
  // The line of field (or the first line) with "Answer" set from the result above it.
  MathEntryBox* SetAnswerFromPrevious(const UiObject* field);
  void ReexecuteFrom(const UiObject* field);
  void EvaluateDirect();
  // The oldest entry (two lines) removed.
  void TrimOldest();

  // Every line to the writer as a picture paragraph, first to last.
  void WriteRichText(RtfWriter* writer);

  // --- storage
  int SaveHistory(bool trial);
  int LoadHistory();
  bool SaveLines(DataStream& stream, bool trial);
  bool LoadLines(DataStream& stream);
  // 1 to go on, 0 refused after error 4. Measures without touching the stored variable.
  int CheckHistorySpace(int expressionLength, int resultLength, MathEntryBox* after, const NodeRef& result);
  // The size rule on its own: the stored size S, the growth G and the free memory F.
  static bool HistorySpaceAllows(int32_t storedSize, int32_t growth, int64_t freeBytes);
  // The growth of a result E replacing the result of line L (null: none).
  static int32_t HistoryGrowth(int resultLength, const NodeRef& result, MathEntryBox* replaced);

  const std::vector<MathEntryBox*>& Lines() const { return lines_; }
  int32_t LineCount() const { return lineCount_; }
  int32_t CurrentIndex() const { return currentIndex_; }
  bool Evaluated() const { return evaluated_; }
  const std::string& Folder() const { return folder_; }
  const std::string& Name() const { return name_; }
  static int LineKind(const MathEntryBox* line);
  static MathEditControl* FieldOf(const MathEntryBox* line);
  // The line's linear text with its select wrappers removed.
  static std::string LineText(const MathEntryBox* line);

 protected:
  // The evaluation step of EvaluateLine: the line's text evaluated into *out (a window that
  // evaluates otherwise replaces it); false when no result text came.
  virtual bool EvaluateStep(MathEntryBox* line, MbString* out);
  // Whether EvaluateLine works in Main's number base.
  virtual bool UsesNumberBases() const { return true; }

 private:
  void ReplaceLineExpression(MathEntryBox* line, const NodeRef& expression, uint8_t marker);
  void PutExpression(MathEntryBox* line, const NodeRef& expression);
  void RemoveLine(MathEntryBox* line);
  void DestroyAllLines();
  void Redisplay();
  void AfterEntryCommand(MathEntryBox* line, bool toggle);
  void AfterInteractiveCommand();
  void SelectWhole(MathEntryBox* line);
  void StoreIfUnsaved();
  UiRect NewLineRect() const;

  std::vector<MathEntryBox*> lines_;
  int32_t lineCount_ = 0;
  int32_t currentIndex_ = 0;
  bool evaluated_ = false;
  bool destroying_ = false;
  std::string folder_;
  std::string name_;
  IconDropButton* baseButton_ = nullptr;
  IconDropButton* windowButton_ = nullptr;
  int windowIconPosition_ = 0;
};

// The menu bar's table for a symbolic block (0 full, 1 no Interactive menu, 2 reduced), in
// screen order; the block as the history window reads it.
const UiMenuLongItem* HistoryMenuTable(int block);
int HistorySymbolicBlock();
// The engine's Action table of a symbolic block (1 short, 2 medium, else full) as a menu in
// screen order; Verify's Action menu is the same.
const UiMenuLongItem* ActionMenuInScreenOrder(int block);

// The maker of window 203 for the window-class registry.
AppWindow* HistoryWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);
