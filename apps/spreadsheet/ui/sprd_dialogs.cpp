// The spreadsheet's dialogs and their field kinds.
#include "apps/spreadsheet/ui/sprd_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apps/main/varmgr/var_windows.h"
#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_globals.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/cells/sprd_value_text.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/expr_handle.h"
#include "numtext/decimal_builtin.h"
#include "apps/spreadsheet/ui/sprd_edit_line.h"
#include "apps/spreadsheet/ui/sprd_grid_view.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/ui_screen.h"

namespace {

// This number is both a message and a return code: SprdParseCellText returns it, and the Validate
// methods compare against it to choose ErrorBox over SysShowError.
constexpr int kMsgCellOutOfRange = 1503;
constexpr int kCodeSyntax = 2;
constexpr int kMsgVarNotFound = 1620;
constexpr int kMsgFolderNotFound = 1621;
constexpr int kMsgCannotImport = 1622;
// The type bytes SprdVarNameField accepts for an existing variable; a found variable of another
// type is refused with kMsgCannotImport.
constexpr uint8_t kImportable[] = {1, 2, 3, 4, 5, 6, 10, 12, 18};

// While this is null, SprdDialog::Run goes through RunModal; otherwise the runner takes the dialog
// and its result is compared with 1002 in the same way.
SprdDialogRunner g_runner = nullptr;

void ErrorBox(int message) {
  SysMessageBox box;
  box.title = MsgGetText(340);
  box.text = MsgGetText(message);
  SysShowMessageBox(box);
}

// The common empty check and the engine codes, shown through the system's error box like
// every other message of these dialogs: 134 once shown.
int16_t EmptyCheck(const UiStringField& field, bool acceptsEmpty) {
  // The text is tested untrimmed, so a field holding only spaces passes here and is left to
  // whatever parsing follows.
  if (acceptsEmpty || !field.TextString().empty()) return 0;
  ErrorBox(1455);
  return 134;
}
// Turns a code into a validation result and makes sure it is shown once: 0 and 134 pass through
// silently, while a code such as 2 is shown and comes back as 134.
int16_t Shown(int code) {
  if (code == 0 || code == 134) return static_cast<int16_t>(code);
  SysShowError(code, 0);
  return 134;
}

// Field ids: 201 on, apart from the ids of the drop-downs' items and the buttons.
constexpr uint16_t Id(int n) { return static_cast<uint16_t>(200 + n); }

// A null text counts as empty. Only spaces are stripped, so a tab at either end stays in the text.
std::string Trimmed(const char* text) {
  std::string t = text ? text : "";
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// Letters then digits, each with an optional "$" before: a reference in form, whatever its
// size.
bool LooksLikeReference(const std::string& t) {
  // Serves only to choose the error for a text that ParseRefText has already refused; it accepts
  // "$A$12" and "ZZZ99999" alike, since no size is checked.
  size_t i = 0;
  if (i < t.size() && t[i] == '$') ++i;
  const size_t letters = i;
  while (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i]))) ++i;
  if (i == letters) return false;
  if (i < t.size() && t[i] == '$') ++i;
  const size_t digits = i;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
  // At least one digit is needed and nothing may follow: "A" ends with i equal to digits, and
  // "A1B" stops before the end of the text.
  return i > digits && i == t.size();
}

bool Importable(uint8_t type) {
  for (uint8_t t : kImportable)
    if (t == type) return true;
  return false;
}

// The match is exact and case-sensitive, so "List1" is not one of these names.
bool IsReservedList(const std::string& name) {
  static const char* const kLists[] = {"list1", "list2", "list3", "list4", "list5", "list6"};
  for (const char* l : kLists)
    if (name == l) return true;
  return false;
}

}  // namespace

// The former runner is returned so that a caller can put it back afterwards; null restores
// RunModal.
SprdDialogRunner SprdSetDialogRunner(SprdDialogRunner runner) {
  const SprdDialogRunner previous = g_runner;
  g_runner = runner;
  return previous;
}

// ---------------------------------------------------------------------------
// Parsing

int SprdParseCellText(const char* text, SprdCellRef* cell) {
  // Returns 0 and writes *cell only on success; on failure the caller's cell keeps its value.
  const std::string t = Trimmed(text);
  const char* stop = nullptr;
  SprdCellRef ref;
  if (!t.empty() && ParseRefText(t.c_str(), &stop, &ref) == kSprdParseEnd) {
    *cell = ref.Magnitudes();
    return 0;
  }
  // The parse has failed by now, so the shape of the text picks the code: a refused "A99999"
  // reports 1503, while "A1B" or an empty text reports 2.
  return LooksLikeReference(t) ? kMsgCellOutOfRange : kCodeSyntax;
}

// Accepts one cell or two joined by a colon. *range is written only after both ends have parsed,
// and the first end that fails decides the code.
int SprdParseRangeText(const char* text, SprdCellRange* range) {
  const std::string t = Trimmed(text);
  // Without a colon this is npos, and substr(0, npos) below then takes the whole text as the first
  // cell.
  const size_t colon = t.find(':');
  SprdCellRef first, second;
  const int a = SprdParseCellText(t.substr(0, colon).c_str(), &first);
  if (a != 0) return a;
  // A lone cell becomes a range of one: "B2" gives the corners B2 and B2.
  second = first;
  if (colon != std::string::npos) {
    const int b = SprdParseCellText(t.substr(colon + 1).c_str(), &second);
    if (b != 0) return b;
  }
  range->SetFromRefs(first, second);
  // The corners may be typed in either order, so they are sorted here, before callers read the
  // first and last columns or count cells.
  range->SortCorners();
  return 0;
}

// ---------------------------------------------------------------------------
// Fields

namespace {

// A text field with the common empty check only.
class SprdTextField : public TextField {
 public:
  SprdTextField(int width, const char* text, uint16_t idValue, int16_t maximum)
      : TextField(width, text, idValue, kValueStyle, maximum) {}
  int16_t Validate() override { return EmptyCheck(*this, AcceptsEmpty()); }
};

// A radio button or check box of these dialogs: Tab reaches it and EXE chooses it; it is drawn
// in reverse while it has the focus.
template <class Base>
class FocusableChoice : public Base {
 public:
  FocusableChoice(const char* text, uint16_t idValue) : Base(0, 0, text, idValue, kUiCtlEnabled) {
    this->AddStatus(kUiCanFocus);
  }
  int16_t Message(UiMessage& m) override {
    // The base class handles the message first, so the redraw that follows sees the focus status
    // it left behind.
    const int16_t result = Base::Message(m);
    if (m.type == kUiMsgFocusGained || m.type == kUiMsgFocusLost) this->Redraw();
    return result;
  }
  void Draw() override {
    // Both colours are set on each draw, for either state, because the object keeps them between
    // draws and would otherwise stay reversed after losing the focus.
    const bool focused = (this->status & kUiFocusChain) != 0;
    this->colours[0] = focused ? 1 : 0;
    this->colours[2] = focused ? 0 : 1;
    Base::Draw();
  }
};

UiRadioButton* MakeRadio(int message, uint16_t idValue) {
  return new FocusableChoice<UiRadioButton>(MsgGetText(message), idValue);
}
UiCheckBox* MakeCheckBox(int message, uint16_t idValue) {
  return new FocusableChoice<UiCheckBox>(MsgGetText(message), idValue);
}

}  // namespace

SprdCellField::SprdCellField(int width, const SprdCellRef& start, uint16_t idValue)
    : TextField(width, start.Magnitudes().ToText().Text(), idValue, kValueStyle, 16), cell(start) {}

// Replaces cell only when the whole text parses, so after a failure it still holds the last
// accepted value, or the starting one.
int16_t SprdCellField::Validate() {
  if (const int16_t empty = EmptyCheck(*this, AcceptsEmpty())) return empty;
  SprdCellRef parsed;
  const int code = SprdParseCellText(TextString().c_str(), &parsed);
  // 1503 is a message number and not an engine code, so it must not reach Shown, which would pass
  // it to SysShowError.
  if (code == kMsgCellOutOfRange) {
    ErrorBox(kMsgCellOutOfRange);
    return kFieldShownFailure;
  }
  if (code != 0) return Shown(code);
  cell = parsed;
  return 0;
}

SprdRangeField::SprdRangeField(int width, const SprdCellRange& start, uint16_t idValue, int limit)
    : TextField(width, start.ToText().Text(), idValue, kValueStyle, 32), range(start), limit_(limit) {}

// Works like SprdCellField::Validate, with a size check added; range changes only once both have
// passed.
int16_t SprdRangeField::Validate() {
  if (const int16_t empty = EmptyCheck(*this, AcceptsEmpty())) return empty;
  SprdCellRange parsed;
  const int code = SprdParseRangeText(TextString().c_str(), &parsed);
  if (code == kMsgCellOutOfRange) {
    ErrorBox(kMsgCellOutOfRange);
    return kFieldShownFailure;
  }
  if (code != 0) return Shown(code);
  // A limit of 0 means no limit, and a range of exactly the limit passes: with 500, A1:B250 counts
  // 250 * 2 = 500 and is accepted, while A1:B251 counts 502 and is refused.
  if (limit_ > 0 && parsed.RowCount() * parsed.ColumnCount() > limit_) {
    SprdCheckRangeSize();
    return kFieldShownFailure;
  }
  range = parsed;
  return 0;
}

SprdFormulaField::SprdFormulaField(int width, const char* start, uint16_t idValue)
    : TextField(width, start ? start : "", idValue, kValueStyle, kValueMaximum) {}

int16_t SprdFormulaField::Validate() {
  if (const int16_t empty = EmptyCheck(*this, AcceptsEmpty())) return empty;
  // The probe cell is thrown away; setting it serves only to learn whether the text can be taken
  // as a cell's content. The formula itself stays in the field's text.
  SprdCell probe;
  const int code = probe.SetFromText(TextString().c_str());
  if (code == 0 || code == kFieldShownFailure) return 0;
  return Shown(code);
}

// With allowNew false the name must normally belong to an existing variable of an importable type;
// with true it may be new. The maximum of 17 fits a folder of 8, a backslash and a name of 8.
SprdVarNameField::SprdVarNameField(int width, uint16_t idValue, bool allowNew)
    : TextField(width, "", idValue, kValueStyle, 17), allowNew_(allowNew) {}

// An empty folder means the name stands alone, as for "list1" in an export; otherwise the result
// has the form "main\abc".
std::string SprdVarNameField::Combined() const { return folder.empty() ? name : folder + "\\" + name; }

// Splits the text into folder and name, then checks length, spelling, folder and variable in that
// order. Unlike the other fields it writes folder and name before the checks, so they are
// meaningful only after a result of 0.
int16_t SprdVarNameField::Validate() {
  if (const int16_t empty = EmptyCheck(*this, AcceptsEmpty())) return empty;
  const std::string text = Trimmed(TextString().c_str());
  // The split is at the first backslash: "main\abc" gives folder "main" and name "abc", and later
  // backslashes stay in the name. Without one, the current folder is used.
  const size_t slash = text.find('\\');
  if (slash == std::string::npos) {
    char current[9] = {};
    McsGetCurrentFolder(current);
    folder = current;
    name = text;
  } else {
    folder = text.substr(0, slash);
    name = text.substr(slash + 1);
  }
  // A reserved list belongs to no folder here, so a folder typed before it is dropped and the
  // remaining checks are skipped.
  if (allowNew_ && IsReservedList(name)) {
    folder.clear();
    return 0;
  }
  // The array starts zeroed and takes at most eight bytes, so it always ends in a zero, which
  // strncpy alone would not ensure.
  char buffer[32] = {};
  std::strncpy(buffer, name.c_str(), 8);
  if (!allowNew_) {
    char normal[32] = {};
    std::strncpy(normal, name.c_str(), 8);
    // Both conditions are needed: only a name that normalises with 35 and is not found under the
    // empty folder is accepted here. The name then stays as typed, and the folder, existence and
    // type checks below do not run.
    if (McsNormaliseName(normal) == 35 && McsFindVariable("", normal) != kMcsOk) {
      folder.clear();
      return 0;
    }
  }
  // A name longer than a variable's is refused under "Invalid Name" before the store's own
  // check, which would take its first eight bytes.
  for (const std::string* part : {&name, &folder}) {
    // Eight bytes pass and nine are refused; the box shows the offending part itself, the name
    // being tested before the folder.
    if (part->size() <= 8) continue;
    SysMessageBox box;
    box.title = MsgGetText(399);
    box.text = *part;
    SysShowMessageBox(box);
    return kFieldShownFailure;
  }
  if (SysCheckNameWithMessage(buffer) != 0) return kFieldShownFailure;
  // The name is read back from the buffer given to the check, so any change made there is kept;
  // the folder is treated the same way below.
  name = buffer;
  char folderBuffer[32] = {};
  std::strncpy(folderBuffer, folder.c_str(), 8);
  if (SysCheckNameWithMessage(folderBuffer) != 0) return kFieldShownFailure;
  folder = folderBuffer;
  // The folder has to exist even when the variable may be new.
  if (McsFindFolder(folder.c_str()) != kMcsOk) {
    ErrorBox(kMsgFolderNotFound);
    return kFieldShownFailure;
  }
  // An existing variable is no error for an export; ExportDialog::Accept asks about overwriting it
  // later.
  if (allowNew_) return 0;
  uint8_t type = 0;
  if (McsFindVariable(folder.c_str(), name.c_str(), &type) != kMcsOk) {
    ErrorBox(kMsgVarNotFound);
    return kFieldShownFailure;
  }
  if (!Importable(type)) {
    ErrorBox(kMsgCannotImport);
    return kFieldShownFailure;
  }
  return 0;
}

namespace {

// A drop-down that unfolds at most rows items high (the rest scroll).
void FitListHeight(UiDropDownList* list, int rows) {
  // The list is first fitted to its content, so that UnfoldedHeight below is the full height
  // against which the shorter one is compared.
  list->FitHeight(false);
  int height = 13;
  for (int i = 0; i < rows && i < list->ItemCount(); ++i) height += list->ItemAt(i)->realRect.Height();
  // The height is 13 plus the first rows items: seven items of 9 lines give 13 + 63 = 76. If the
  // list is already no taller than that, it is left as it is.
  if (height >= list->UnfoldedHeight()) return;
  // A folded list takes its unfolded height from its rectangle when it folds.
  const UiRect r = list->realRect;
  // Rectangles include their last line, hence the - 1: a top of 20 and a height of 76 end at 95.
  list->Resize(UiRect::Of(r.left, r.top, r.right, r.top + height - 1));
  list->Fold();
}

}  // namespace

// The messages must end with 0, as the arrays of the callers do. The first item is selected to
// begin with, and callers select another where needed.
UiDropDownList* SprdMakeChoice(int width, uint16_t idValue, const int16_t* messages) {
  auto* list = new SizedDropDownList(width, 40, idValue, 2);
  list->FillFromMessages(messages);
  list->FitHeight(false);
  list->SelectIndex(0);
  return list;
}

// ---------------------------------------------------------------------------
// The dialog base

SprdDialog::SprdDialog(int titleMessage, SprdToolLine* toolLine)
    : FieldDialog(UiRect::Of(4, 40, 155, 180), MsgGetText(titleMessage), 0), toolLine_(toolLine) {
  // The keypad is opened only if it was hidden, and that is remembered, so the destructor closes
  // only what this dialog opened.
  if (toolLine_ && !toolLine_->KeypadShown()) {
    toolLine_->ShowKeypad(true);
    shownKeypad_ = true;
  }
}

SprdDialog::~SprdDialog() {
  if (shownKeypad_ && toolLine_) toolLine_->ShowKeypad(false);
}

// Points on the tool line are accepted as well as the dialog's own, so the line stays usable while
// the dialog is up. A tool line without a parent is left out.
bool SprdDialog::AcceptsPoint(UiPoint point) const {
  if (FieldDialog::AcceptsPoint(point)) return true;
  return toolLine_ && toolLine_->parent && toolLine_->realRect.ContainsPoint(point.x, point.y);
}

// Rows have to be added before Finish, which lays out and measures what the panel holds at that
// moment.
void SprdDialog::AddField(int labelMessage, UiObject* field) { Panel()->AddRowById(labelMessage, field, 0); }

// Must be called once the rows are in and before Run. A dialog that fits keeps the panel's own
// layout; only one that is too tall goes through the closing up below.
void SprdDialog::Finish() {
  FieldPanel* panel = Panel();
  panel->LayoutFitWithButtons();
  // The dialog opens in the pane above the keyboard; taller than the room from the screen's
  // top down to that pane's bottom (Fill Sequence's six rows), it lost its title off the top.
  // Its rows then close up to one blank line apart and the buttons come up under them.
  const UiRect area = AppUpperPaneRect();
  if (realRect.Height() <= area.bottom + 1) return;
  std::vector<UiObject*> rows, buttons;
  // Children with the ids 1002 and 1003 are the buttons; each other child, labels included,
  // belongs to a row.
  for (UiObject* c = panel->firstChild; c; c = c->next)
    (c->id == 1002 || c->id == 1003 ? buttons : rows).push_back(c);
  if (rows.empty() || buttons.empty()) return;
  // The order of the children need not follow their place on screen, so they are sorted by top;
  // the loop below relies on members of one row standing next to each other.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const UiObject* a, const UiObject* b) { return a->realRect.top < b->realRect.top; });
  auto move = [](UiObject* o, int dy) {
    const UiRect r = o->realRect;
    o->Resize(UiRect::Of(r.left, r.top + dy, r.right, r.bottom + dy));
  };
  constexpr int kRowGap = 1, kButtonGap = 3;
  // Chosen so that the first row does not move: with its top at 20 this is 18, and dy becomes 18 +
  // 1 + 1 - 20 = 0.
  int below = rows.front()->realRect.top - kRowGap - 1;  // the last line taken so far
  for (size_t i = 0; i < rows.size();) {
    // A row: the label and the field beside it share their top.
    const int top = rows[i]->realRect.top, dy = below + kRowGap + 1 - top;
    int bottom = top;
    for (; i < rows.size() && rows[i]->realRect.top == top; ++i) {
      bottom = std::max<int>(bottom, rows[i]->realRect.bottom);
      move(rows[i], dy);
    }
    below = bottom + dy;
  }
  // The buttons move together by one distance, taken from the first of them: rows ending at 50 put
  // its top at 54, with three blank lines between.
  const int buttonTop = buttons.front()->realRect.top, dy = below + kButtonGap + 1 - buttonTop;
  // Nothing was gained if the buttons would not move up, so the panel and the dialog keep their
  // size.
  if (dy >= 0) return;
  for (UiObject* b : buttons) move(b, dy);
  const UiRect p = panel->realRect;
  // Here dy is negative, so panel and dialog both lose at the bottom exactly the lines the buttons
  // moved up. The panel is placed again only after both sizes are right.
  panel->Resize(UiRect::Of(p.left, p.top, p.right, p.bottom + dy));
  const UiRect d = realRect;
  Resize(UiRect::Of(d.left, d.top, d.right, d.bottom + dy));
  panel->FitToUpperPane();
}

UiObject* SprdDialog::Field(uint16_t idValue) const { return Panel() ? Panel()->Find(idValue, true) : nullptr; }

int16_t SprdDialog::Message(UiMessage& m) {
  if (m.type == kUiMsgFocusGained) {
    // The dialog itself given the focus hands it to the panel's top field, not to the
    // front-most child (a drop-down is kept in front so that it unfolds over the rows below).
    ObjectManager* manager = UiGetObjectManager();
    // Read before the base class handles the message, since that may pass the focus on and the
    // dialog would no longer be the input target.
    const bool own = manager && manager->CurrentInputTarget() == this;
    const int16_t result = FieldDialog::Message(m);
    if (own && Panel())
      if (UiObject* top = Panel()->NearestTopBelow(Panel()->realRect.top - 1)) UiSetFocus(top);
    return result;
  }
  // The panel has checked the fields when OK reaches the dialog.
  if (m.type == kUiMsgSignalBase + 1002 * 16 + 8 && !Accept()) return 0;
  // An OK that Accept refused never gets this far, which keeps the dialog open; an accepted one
  // goes on to the base class like other messages.
  return FieldDialog::Message(m);
}

// Goes through the same two stages as the OK button. The fields must be validated first, because
// Accept in the derived dialogs reads values that Validate stores.
bool SprdDialog::Ok() { return Panel()->Validator().ValidateAll() == 0 && Accept(); }

bool SprdDialog::Run() {
  // 1002 is the id of the OK button; any other result counts as a cancel.
  const int result = g_runner ? g_runner(this) : RunModal(true, false);
  return result == 1002;
}

// ---------------------------------------------------------------------------
// The runners

bool SprdGotoCellDialog(SprdToolLine* line, SprdCellRef* cell) {
  SprdDialog dialog(1420, line);
  auto* field = new SprdCellField(80, *cell, Id(1));
  dialog.AddField(117, field);
  dialog.Finish();
  // As in the other dialogs below, the caller's values are written only after OK, so a cancel
  // leaves them untouched.
  if (!dialog.Run()) return false;
  *cell = field->cell;
  return true;
}

bool SprdSelectRangeDialog(SprdToolLine* line, SprdCellRange* range) {
  SprdDialog dialog(1419, line);
  auto* field = new SprdRangeField(60, *range, Id(1), 0);
  dialog.AddField(1437, field);
  dialog.Finish();
  if (!dialog.Run()) return false;
  *range = field->range;
  return true;
}

bool SprdColumnWidthDialog(SprdToolLine* line, int* width, SprdCellRange* range) {
  SprdDialog dialog(1427, line);
  auto* number = new NumberField(60, DecimalNumber(*width), Id(1));
  number->SetRangeInt(10, 80);
  SprdCellRange columns;
  // Only the columns matter here, so the range is shown in row 1: a selection of B3:D9 appears as
  // B1:D1, and comes back that way unless edited.
  columns.Set(1, range->FirstColumn(), 1, range->LastColumn());
  auto* field = new SprdRangeField(60, columns, Id(2), 0);
  dialog.AddField(1436, number);
  dialog.AddField(1437, field);
  dialog.Finish();
  if (!dialog.Run()) return false;
  *width = number->GetInt();
  *range = field->range;
  return true;
}

bool SprdFillRangeDialog(SprdToolLine* line, SprdCellRange* range, std::string* formula) {
  SprdDialog dialog(1418, line);
  auto* text = new SprdFormulaField(90, formula->c_str(), Id(1));
  // At most 500 cells can be filled at once; the field refuses a larger range when it validates.
  auto* field = new SprdRangeField(90, *range, Id(2), 500);
  dialog.AddField(1438, text);
  dialog.AddField(1437, field);
  dialog.Finish();
  if (!dialog.Run()) return false;
  *formula = text->TextString();
  *range = field->range;
  return true;
}

bool SprdSortDialog(SprdToolLine* line, SprdCellRange* range, bool* ascending, int* keyColumn) {
  SprdDialog dialog(1607, line);
  auto* field = new SprdRangeField(60, *range, Id(1), 0);
  // The items copy their texts, in the range's order, so that the chosen index counts from
  // the range's first column.
  std::vector<std::string> texts;
  for (int c = range->FirstColumn(); c <= range->LastColumn(); ++c)
    texts.push_back(std::string(MsgGetText(1608)) + " " + SprdColumnLetters(c).Text());
  // The pointers are collected in a second pass, because strings added to texts could move the
  // earlier ones and leave pointers to them dangling. The closing null ends the list.
  std::vector<const char*> items;
  for (const std::string& text : texts) items.push_back(text.c_str());
  items.push_back(nullptr);
  auto* key = new SizedDropDownList(60, 40, Id(2), 2);
  key->FillFromTexts(items.data());
  FitListHeight(key, 7);
  key->SelectIndex(0);
  UiRadioButton* up = MakeRadio(1610, Id(3));
  UiRadioButton* down = MakeRadio(1611, Id(4));
  dialog.AddField(1437, field);
  dialog.AddField(1609, key);
  dialog.AddField(0, up);
  dialog.AddField(0, down);
  (*ascending ? up : down)->SetSelected(true);
  dialog.Finish();
  // On OK the range is stored first, since the key column counts from it: index 1 in a range
  // starting at column 3 gives column 4. The order is ascending unless the second radio button is
  // selected.
  if (!dialog.Run()) return false;
  *range = field->range;
  *ascending = !down->IsSelected();
  *keyColumn = range->FirstColumn() + key->CurrentIndex();
  return true;
}

bool SprdOptionsDialog(SprdToolLine* line, int* scrollBars, int* cursorMovement) {
  SprdDialog dialog(1430, line);
  static constexpr int16_t kOnOff[] = {1447, 1448, 0};
  static constexpr int16_t kMovement[] = {1448, 1449, 1450, 0};
  // Two sevenths of the client width, both edges included: 150 dots give 300 / 7 = 42.
  const int width = (dialog.clientRect.right - dialog.clientRect.left + 1) * 2 / 7;
  UiDropDownList* bars = SprdMakeChoice(width, Id(1), kOnOff);
  UiDropDownList* movement = SprdMakeChoice(width, Id(2), kMovement);
  // A nonzero setting selects index 0 and comes back as 1, so another nonzero value is normalised
  // by an OK.
  bars->SelectIndex(*scrollBars ? 0 : 1);
  // A value outside 0 to 2 falls back to the first item, so the list is not given an index it does
  // not have.
  movement->SelectIndex(*cursorMovement >= 0 && *cursorMovement <= 2 ? *cursorMovement : 0);
  dialog.AddField(1431, bars);
  dialog.AddField(1432, movement);
  dialog.Finish();
  if (!dialog.Run()) return false;
  *scrollBars = bars->CurrentIndex() == 0 ? 1 : 0;
  *cursorMovement = movement->CurrentIndex();
  return true;
}

bool SprdSearchDialog(SprdToolLine* line, SprdSearchChoice* choice) {
  SprdDialog dialog(146, line);
  auto* text = new SprdTextField(90, choice->text.Text(), Id(1), 64);
  auto* field = new SprdRangeField(90, choice->range, Id(2), 0);
  // In these two lists index 0 stands for true, by columns and in values; reordering the messages
  // would also need the selections and the == 0 tests below changed.
  static constexpr int16_t kBy[] = {1460, 1459, 0};
  static constexpr int16_t kIn[] = {1604, 1605, 0};
  UiDropDownList* by = SprdMakeChoice(90, Id(3), kBy);
  UiDropDownList* in = SprdMakeChoice(90, Id(4), kIn);
  by->SelectIndex(choice->byColumns ? 0 : 1);
  in->SelectIndex(choice->inValues ? 0 : 1);
  UiCheckBox* matchCase = MakeCheckBox(1602, Id(5));
  UiCheckBox* entire = MakeCheckBox(1603, Id(6));
  matchCase->SetChecked(choice->matchCase);
  entire->SetChecked(choice->entireCell);
  dialog.AddField(146, text);
  dialog.AddField(1437, field);
  dialog.AddField(1600, by);
  dialog.AddField(1601, in);
  dialog.AddField(0, matchCase);
  dialog.AddField(0, entire);
  dialog.Finish();
  if (!dialog.Run()) return false;
  choice->text = text->TextString().c_str();
  choice->range = field->range;
  choice->byColumns = by->CurrentIndex() == 0;
  choice->inValues = in->CurrentIndex() == 0;
  choice->matchCase = matchCase->IsChecked();
  choice->entireCell = entire->IsChecked();
  return true;
}

namespace {

// Number Format also takes message 3844: it moves to the point the message carries.
class NumberFormatDialog : public SprdDialog {
 public:
  static constexpr uint16_t kMsgMove = 3844;
  // Without a tool line the dialog neither opens the keypad nor accepts points outside itself.
  NumberFormatDialog() : SprdDialog(1426, nullptr) {}
  int16_t Message(UiMessage& m) override {
    if (m.type == kMsgMove) {
      const UiPoint to = m.Point();
      // MoveBy takes a distance, so the present corner is subtracted: from (4, 40) to a target of
      // (10, 50) it moves by 6 and 10.
      MoveBy(to.x - realRect.left, to.y - realRect.top);
      if (ObjectManager* manager = UiGetObjectManager()) UiPostRedraw(manager);
      return 0;
    }
    return SprdDialog::Message(m);
  }
};

}  // namespace

bool SprdNumberFormatDialog(int* mode, int* digits, bool withDefault) {
  NumberFormatDialog dialog;
  int16_t items[24] = {};
  items[0] = static_cast<int16_t>(withDefault ? 1048 : 1577);
  // Fills items 1 to 22 with messages 235 to 256; item 23 stays 0 from the initialiser and ends
  // the list for SprdMakeChoice.
  for (int i = 1; i < 23; ++i) items[i] = static_cast<int16_t>(235 + i - 1);
  UiDropDownList* list = SprdMakeChoice(90, Id(1), items);
  // The list's order must agree with NumFormatToIndex and NumFormatFromIndex, which turn mode and
  // digits into an index and back.
  list->SelectIndex(NumFormatToIndex(*mode, *digits));
  dialog.AddField(0, list);
  dialog.Finish();
  if (!dialog.Run()) return false;
  NumFormatFromIndex(list->CurrentIndex(), mode, digits);
  return true;
}

namespace {

// While this is null, the import dialog's browse button runs VarMgrRun; a chooser set here takes
// its place and has to answer kSysBoxClosed when nothing was chosen.
SprdChooser g_chooser = nullptr;
constexpr int kBrowseWidth = 13;

// Import: the variable browser beside the name field chooses a variable.
class ImportDialog : public SprdDialog {
 public:
  static constexpr uint16_t kBrowseId = 2637;
  explicit ImportDialog(SprdToolLine* line) : SprdDialog(1613, line) {}
  int16_t Message(UiMessage& m) override {
    // Signals carry the sender's id as base + id * 16 + 8, so this button's lies 42200 above the
    // base; the OK button's follows the same pattern with 1002.
    if (m.type == kUiMsgSignalBase + kBrowseId * 16 + 8) {
      Browse();
      return 0;
    }
    return SprdDialog::Message(m);
  }
  // Empties the name field and gives it the focus before the browser runs, so that a chosen name
  // replaces the old text instead of joining it. The old text is kept aside for a browser closed
  // without a choice.
  void Browse() {
    const std::string before = variable->TextString();
    variable->SetText("");
    UiSetFocus(variable);
    const int result = g_chooser ? g_chooser() : VarMgrRun();
    if (result == kSysBoxClosed) {
      variable->SetText(before.c_str());
    } else {
      variable->UiDeliverBufferTake(variable);
    }
    variable->RepaintNow();
  }
  SprdVarNameField* variable = nullptr;
};

}  // namespace

SprdChooser SprdSetChooser(SprdChooser chooser) {
  const SprdChooser previous = g_chooser;
  g_chooser = chooser;
  return previous;
}

bool SprdImportDialog(SprdToolLine* line, SprdCellRef* cell, std::string* name) {
  ImportDialog dialog(line);
  dialog.variable = new SprdVarNameField(90, Id(1), false);
  auto* field = new SprdCellField(90, *cell, Id(2));
  dialog.AddField(1614, dialog.variable);
  dialog.AddField(117, field);
  dialog.Finish();
  // The browse button takes the right end of the name field's place: put beside the field it
  // ran past the panel's edge, its dots cut.
  const UiRect r = dialog.variable->realRect;
  // With the right edge at 150 the field now ends at 135 and the button covers 138 to 150, 13 dots
  // wide with two free between. This has to follow Finish, which settles the field's rectangle.
  dialog.variable->Resize(UiRect::Of(r.left, r.top, r.right - kBrowseWidth - 2, r.bottom));
  auto* browse = new UiTextButton(UiRect::Of(r.right - kBrowseWidth + 1, r.top, r.right, r.bottom), "...",
                                  ImportDialog::kBrowseId, kUiCtlEnabled | kUiFrameThin);
  dialog.Panel()->Add(browse, false);
  // The name comes back through Combined, with its folder in front unless Validate cleared it.
  if (!dialog.Run()) return false;
  *cell = field->cell;
  *name = dialog.variable->Combined();
  return true;
}

namespace {

// Export's own checks after both fields passed: the dialog stays open on any of them.
class ExportDialog : public SprdDialog {
 public:
  explicit ExportDialog(SprdToolLine* line) : SprdDialog(1615, line) {}
  // The type and overwriting, after the fields.
  bool Accept() override {
    const int type = kind->CurrentIndex();
    // A reserved list can only take type 0, the first entry of kTypes; the other two are refused
    // before any question about overwriting.
    if (IsReservedList(variable->name) && type != 0) {
      ErrorBox(1628);
      return false;
    }
    // Type 2 holds a single value, so it is refused for a range of more than one cell.
    if (type == 2 && range->range.RowCount() * range->range.ColumnCount() > 1) {
      ErrorBox(1625);
      return false;
    }
    // A reserved list counts as existing without a lookup, so exporting to one always asks for
    // confirmation.
    const bool exists =
        IsReservedList(variable->name) || McsFindVariable(variable->folder.c_str(), variable->name.c_str()) == kMcsOk;
    if (!exists) return true;
    SysMessageBox box;
    box.title = MsgGetText(144);
    box.text = MsgGetText(1626);
    box.style = kSysBoxStyleConfirm;
    // Anything but OK in the confirmation keeps the dialog open, so that another name can be
    // typed.
    return SysShowMessageBox(box) == kSysBoxOk;
  }
  SprdVarNameField* variable = nullptr;
  UiDropDownList* kind = nullptr;
  SprdRangeField* range = nullptr;
};

}  // namespace

bool SprdExportDialog(SprdToolLine* line, SprdCellRange* range, std::string* folder, std::string* name, int* type) {
  ExportDialog dialog(line);
  // The position in this list is the type that Accept tests and the caller receives, so the order
  // of the messages matters.
  static constexpr int16_t kTypes[] = {1618, 1619, 1617, 0};
  dialog.variable = new SprdVarNameField(90, Id(1), true);
  dialog.kind = SprdMakeChoice(90, Id(2), kTypes);
  dialog.range = new SprdRangeField(90, *range, Id(3), 0);
  // A single cell starts with type 2, the type Accept allows only for one cell; a larger range
  // starts with type 0.
  if (range->RowCount() * range->ColumnCount() == 1) dialog.kind->SelectIndex(2);
  dialog.AddField(1614, dialog.variable);
  dialog.AddField(1616, dialog.kind);
  dialog.AddField(1437, dialog.range);
  dialog.Finish();
  if (!dialog.Run()) return false;
  *range = dialog.range->range;
  *folder = dialog.variable->folder;
  *name = dialog.variable->name;
  *type = dialog.kind->CurrentIndex();
  return true;
}

// ---------------------------------------------------------------------------
// Fill Sequence

namespace {

constexpr int kCodeWrongType = 43;
constexpr int kCodeDomain = 16;

// A relation, a list or a matrix in a text, outside quotes.
bool RelationListOrMatrix(const std::string& t) {
  // Signs between quotes do not count: "a=b" in quotes passes, while x=1 or {1,2} is reported.
  // After an unclosed quote the rest of the text is skipped.
  bool quoted = false;
  for (char ch : t) {
    if (ch == '"') quoted = !quoted;
    if (quoted) continue;
    if (ch == '=' || ch == '<' || ch == '>' || ch == '{' || ch == '[') return true;
    if (static_cast<unsigned char>(ch) >= 0x80) {
      // The handheld's relation signs and brackets are two-byte characters; leave them to
      // the engine's own check.
      continue;
    }
  }
  return false;
}

// One to eight letters, digits or underscores, starting with a letter. A name that parses as a
// cell reference, such as "a1", is refused, since the formula would read it as a cell.
bool IsPlainName(const std::string& t) {
  if (t.empty() || t.size() > 8 || !std::isalpha(static_cast<unsigned char>(t[0]))) return false;
  for (char ch : t)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
  SprdCellRef ref;
  const char* stop = nullptr;
  return ParseRefText(t.c_str(), &stop, &ref) != kSprdParseEnd;
}

}  // namespace

// Evaluates a text by making it the only cell of a scratch sheet and recalculating. On 0 the
// caller owns *value and must release it with CasHeapRelease; on any other code it is null.
int SprdEvaluateText(const std::string& text, CasHeapTree** value) {
  *value = nullptr;
  SprdSheet scratch(1, 1);
  SprdCell* cell = scratch.NewCellAt(1, 1);
  // The leading "=" makes the text a formula, so "2+3" is entered as "=2+3"; one already there is
  // not doubled.
  const std::string formula = (!text.empty() && text[0] == '=') ? text : "=" + text;
  if (const int code = cell->SetFromText(formula.c_str())) {
    // The cell has not been put in the sheet yet, so it must be deleted here; after SetCell it is
    // left to the sheet.
    delete cell;
    return code == kFieldShownFailure ? kCodeSyntax : code;
  }
  scratch.SetCell(1, 1, cell);
  scratch.SetAllDirty();
  scratch.Recalculate();
  const SprdCell* done = scratch.CellObjectAt(1, 1);
  const CasHeapTree* result = done ? done->Value() : nullptr;
  if (!result) return kCodeSyntax;
  // A result that is itself an error value is returned as its code, so callers need not look
  // inside the tree.
  if (const int code = IsCellError(result)) return code;
  *value = CasCloneHeapTree(result, CasHeapAllocate);
  // The result was cloned because the original belongs to the scratch sheet, which goes away on
  // return; 4 reports that the clone came back null.
  return *value ? 0 : 4;
}

// Returns the code of the first check that fails, in the order expression, variable, bounds, step.
// The bounds are tested only for being present and for their signs; the step is also evaluated.
int SprdCheckSequence(const SprdSequence& s) {
  const std::string expr = Trimmed(s.expr.c_str());
  const std::string var = Trimmed(s.var.c_str());
  const std::string low = Trimmed(s.low.c_str()), high = Trimmed(s.high.c_str()), step = Trimmed(s.step.c_str());
  std::string body = expr;
  // One leading "=" is dropped so that "=x^2" and "x^2" are the same expression; left in, it would
  // be taken for a relation just below.
  if (!body.empty() && body[0] == '=') body.erase(body.begin());
  if (body.empty() || RelationListOrMatrix(body)) return kCodeWrongType;
  {
    SprdCell probe;
    if (const int code = probe.SetFromText(("=" + body).c_str()); code != 0 && code != kFieldShownFailure) return code;
  }
  if (!IsPlainName(var)) return kCodeWrongType;
  for (const std::string* bound : {&low, &high}) {
    if (bound->empty()) return kCodeSyntax;
    if (RelationListOrMatrix(*bound)) return kCodeWrongType;
  }
  // An empty step is allowed and stands for 1 in SprdSequenceFormula.
  if (!step.empty()) {
    if (RelationListOrMatrix(step)) return kCodeWrongType;
    CasHeapTree* value = nullptr;
    const int code = SprdEvaluateText(step, &value);
    if (code != 0) return code;
    const DecimalNumber number = ExprHandle(value).GetNumber();
    const bool zero = BcdToDouble(&number) == 0.0;
    // The number is copied out before the tree is released. A step that evaluates to zero, such as
    // "2-2", is refused because the sequence would never advance.
    CasHeapRelease(value);
    if (zero) return kCodeDomain;
  }
  return 0;
}

// Builds the text of a seq( call: x^2 over x from 1 to 5 gives "seq(x^2,x,1,5)", and a step of 2
// gives "seq(x^2,x,1,5,2)".
std::string SprdSequenceFormula(const SprdSequence& s) {
  std::string body = Trimmed(s.expr.c_str());
  if (!body.empty() && body[0] == '=') body.erase(body.begin());
  const std::string var = Trimmed(s.var.c_str()), low = Trimmed(s.low.c_str());
  std::string high = Trimmed(s.high.c_str());
  const std::string step = Trimmed(s.step.c_str());
  const std::string stepText = step.empty() ? "1" : step;
  // When the count of steps is a whole positive number that runs past the last row, the
  // list ends at row 999.
  CasHeapTree* q = nullptr;
  // The parentheses keep each text whole, so that a bound like "a+1" is subtracted as one value.
  // If the count cannot be evaluated, the upper bound is simply left as typed.
  if (SprdEvaluateText("((" + high + ")-(" + low + "))/(" + stepText + ")", &q) == 0 && q) {
    const DecimalNumber n = ExprHandle(q).GetNumber();
    CasHeapRelease(q);
    const double steps = BcdToDouble(&n);
    // Only the size of the row number counts, so a row stored with a minus sign gives the same
    // limit.
    const int row = std::abs(static_cast<int>(s.start.row));
    if (steps > 0 && steps == std::floor(steps) && steps + row > kSprdRows) {
      // From 1 to 2000 by 1, starting in row 1, there are 1999 steps and 1999 + 1 exceeds 999, so
      // the bound becomes "998*(1)+(1)", which is 999 and fills rows 1 to 999.
      high = std::to_string(kSprdRows - row) + "*(" + stepText + ")+(" + low + ")";
    }
  }
  std::string formula = "seq(" + body + "," + var + "," + low + "," + high;
  if (!step.empty()) formula += "," + step;
  return formula + ")";
}

namespace {

class SequenceDialog : public SprdDialog {
 public:
  explicit SequenceDialog(SprdToolLine* line) : SprdDialog(1417, line) {}
  // Runs after the fields' own checks, on a fresh reading of the texts; a failing code is shown
  // here and the dialog stays open.
  bool Accept() override {
    const int code = SprdCheckSequence(Read());
    if (code == 0) return true;
    SysShowError(code, 0);
    return false;
  }
  // The texts are taken as typed and trimmed later by the functions that use them, but the start
  // cell is the one its field last accepted, so it is current only after validation. All six
  // pointers must be set.
  SprdSequence Read() const {
    SprdSequence s;
    s.expr = expr->TextString();
    s.var = var->TextString();
    s.low = low->TextString();
    s.high = high->TextString();
    s.step = step->TextString();
    s.start = start->cell;
    return s;
  }
  TextField* expr = nullptr;
  TextField* var = nullptr;
  TextField* low = nullptr;
  TextField* high = nullptr;
  TextField* step = nullptr;
  SprdCellField* start = nullptr;
};

}  // namespace

bool SprdFillSequenceDialog(SprdToolLine* line, SprdSequence* sequence) {
  SequenceDialog dialog(line);
  dialog.expr = new SprdTextField(90, sequence->expr.c_str(), Id(1), 256);
  dialog.var = new SprdTextField(90, sequence->var.c_str(), Id(2), 16);
  dialog.low = new SprdTextField(90, sequence->low.c_str(), Id(3), 64);
  dialog.high = new SprdTextField(90, sequence->high.c_str(), Id(4), 64);
  dialog.step = new SprdTextField(90, sequence->step.c_str(), Id(5), 64);
  // Without this the common empty check would refuse an empty step before SprdCheckSequence could
  // accept it.
  dialog.step->SetAcceptsEmpty(true);
  dialog.start = new SprdCellField(90, sequence->start, Id(6));
  // Bounds are checked by the dialog with the engine's codes, not by the empty check.
  dialog.low->SetAcceptsEmpty(true);
  dialog.high->SetAcceptsEmpty(true);
  dialog.AddField(1439, dialog.expr);
  dialog.AddField(1440, dialog.var);
  dialog.AddField(1441, dialog.low);
  dialog.AddField(1442, dialog.high);
  dialog.AddField(1443, dialog.step);
  dialog.AddField(1444, dialog.start);
  dialog.Finish();
  if (!dialog.Run()) return false;
  *sequence = dialog.Read();
  return true;
}
