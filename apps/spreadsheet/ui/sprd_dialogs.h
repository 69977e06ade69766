// The spreadsheet's dialogs: the base that shows the reference keypad while it is open, the
// field kinds (cell, range, formula, variable name) with their checks, and the runners of
// Goto Cell, Column Width, Select Range, Fill Range, Search, Sort, Options, Number Format,
// Import and Export.
#pragma once

#include <cstdint>
#include <string>

#include "apps/spreadsheet/cells/sprd_ref.h"
#include "ui/field_panel.h"
#include "ui/mb_string.h"
#include "ui/value_fields.h"

struct CasHeapTree;
class SprdSheet;
class SprdToolLine;
class UiDropDownList;

// Runs a dialog modally; its result (1002 OK, 1003 Cancel). Tests replace it to fill the
// fields and press the buttons themselves.
using SprdDialogRunner = int (*)(FieldDialog* dialog);
SprdDialogRunner SprdSetDialogRunner(SprdDialogRunner runner);

// A spreadsheet dialog: the tool line shows the reference keypad while it is open, and pen
// input in the frame's status-bar rectangle (where the keypad is) is taken too.
class SprdDialog : public FieldDialog {
 public:
  SprdDialog(int titleMessage, SprdToolLine* toolLine);
  ~SprdDialog() override;
  bool AcceptsPoint(UiPoint point) const override;
  int16_t Message(UiMessage& message) override;
  // The dialog's own checks once every field passed; false keeps it open.
  virtual bool Accept() { return true; }
  // What OK does: the fields checked, then Accept.
  bool Ok();
  // A labelled row of the panel.
  void AddField(int labelMessage, UiObject* field);
  // Lays the rows out, with OK and Cancel below.
  void Finish();
  // The field with id, or null.
  UiObject* Field(uint16_t id) const;
  // Runs the dialog through the runner: true for OK.
  bool Run();

 private:
  SprdToolLine* toolLine_;
  bool shownKeypad_ = false;
};

// A parsed cell: 0, 1503 ("Cell out of range") for a reference outside the sheet, or 2 for a
// text that is no reference.
int SprdParseCellText(const char* text, SprdCellRef* cell);
// A parsed range (one reference, or two joined by a colon), corners sorted: codes as above.
int SprdParseRangeText(const char* text, SprdCellRange* range);

class SprdCellField : public TextField {
 public:
  SprdCellField(int width, const SprdCellRef& start, uint16_t id);
  int16_t Validate() override;
  SprdCellRef cell;
};

class SprdRangeField : public TextField {
 public:
  // limit: the most cells the range may hold (0: any).
  SprdRangeField(int width, const SprdCellRange& start, uint16_t id, int limit);
  int16_t Validate() override;
  SprdCellRange range;

 private:
  int limit_;
};

// A cell entry: compiled on OK; results 0 and 134 are accepted.
class SprdFormulaField : public TextField {
 public:
  SprdFormulaField(int width, const char* start, uint16_t id);
  int16_t Validate() override;
};

// A variable name, or folder\name. Export allows a variable that does not exist yet.
class SprdVarNameField : public TextField {
 public:
  SprdVarNameField(int width, uint16_t id, bool allowNew);
  int16_t Validate() override;
  // folder\name, or the name alone when the folder is empty.
  std::string Combined() const;
  std::string folder;
  std::string name;

 private:
  bool allowNew_;
};

// A drop-down of message texts, the first selected.
UiDropDownList* SprdMakeChoice(int width, uint16_t id, const int16_t* messages);

// The runners: true when the dialog ended with OK.
bool SprdGotoCellDialog(SprdToolLine* line, SprdCellRef* cell);
bool SprdSelectRangeDialog(SprdToolLine* line, SprdCellRange* range);
bool SprdColumnWidthDialog(SprdToolLine* line, int* width, SprdCellRange* range);
bool SprdFillRangeDialog(SprdToolLine* line, SprdCellRange* range, std::string* formula);
bool SprdSortDialog(SprdToolLine* line, SprdCellRange* range, bool* ascending, int* keyColumn);
bool SprdOptionsDialog(SprdToolLine* line, int* scrollBars, int* cursorMovement);
struct SprdSearchChoice {
  SprdCellRange range;
  MbString text;
  bool matchCase = false;
  bool entireCell = false;
  bool byColumns = true;
  bool inValues = true;
};
bool SprdSearchDialog(SprdToolLine* line, SprdSearchChoice* choice);
// The Number Format dialog, also the geometry application's (no window needed): mode 0
// Normal, 1 Fix, 2 Sci, 3 the set-up's; withDefault names item 0 "Default".
bool SprdNumberFormatDialog(int* mode, int* digits, bool withDefault);
// Fill Sequence: the expression of the variable from Low to High by Step, filled down from
// Start. Its checks: 43 "Wrong Argument Type" for an expression, bound or step that is a
// relation, list or matrix, or a variable that is no name or names a cell; 2 "Invalid
// Syntax" for a missing bound; 16 "Domain" for a step of 0.
struct SprdSequence {
  std::string expr;
  std::string var = "x";
  std::string low;
  std::string high;
  std::string step = "1";
  SprdCellRef start;
};
bool SprdFillSequenceDialog(SprdToolLine* line, SprdSequence* sequence);
// The check of a filled-in sequence: 0 or the code.
int SprdCheckSequence(const SprdSequence& sequence);
// The formula that computes the list, its High cut so that the list ends at row 999.
std::string SprdSequenceFormula(const SprdSequence& sequence);
// Evaluates a formula text as a cell would ("=" put in front): 0 and the value (a heap copy
// the caller frees with CasHeapRelease), or the code of its compilation or its error.
int SprdEvaluateText(const std::string& text, CasHeapTree** value);

// The chooser of the Import dialog's browse button (2637): the variable browser, which leaves
// the chosen name for delivery and answers 1000 when it is left without a choice. Tests
// replace it (null: the browser).
using SprdChooser = int (*)();
SprdChooser SprdSetChooser(SprdChooser chooser);
bool SprdImportDialog(SprdToolLine* line, SprdCellRef* cell, std::string* name);
bool SprdExportDialog(SprdToolLine* line, SprdCellRange* range, std::string* folder, std::string* name, int* type);
