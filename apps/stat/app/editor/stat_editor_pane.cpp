// The list editor's pane: construction, layout, the entry line and the commit of an entry.
#include "apps/stat/app/editor/stat_editor_pane.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "apps/stat/app/editor/base_converter_dialog.h"
#include "apps/stat/app/editor/stat_list_grid.h"
#include "apps/stat/app/stat_list_sys.h"
#include "apps/stat/app/stat_lists.h"
#include "cas/core/app_store.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_memory.h"
#include "numtext/mbtext.h"
#include "numtext/prg_services.h"
#include "numtext/prgtext.h"
#include "numtext/tokens.h"
#include "numtext/tokreader.h"
#include "program/prg_arguments.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_message_window.h"
#include "ui/ui_screen.h"
#include "ui/ui_text_view.h"

namespace {

// Connects the list grid with the entry line below it. Keys and pastes that reach the pane are
// passed to the entry field, whose signals come back to Message; Up, Down, EXE or a move of the
// grid then leads to Commit. Commit lets CommitEntry choose by the current row: row 0 takes a list
// name, the formula row a formula, other rows a single value. On success the grid moves and the
// entry line is read again from storage; on an error the typed text normally stays open for
// correction. The field's modified flag and its focus-chain bit decide whether an edit is open and
// whether it still needs a commit.
constexpr int kCellFont = 21;
constexpr char kSystem[] = "system";
constexpr char kLibrary[] = "library";
constexpr uint8_t kListType = 10;
constexpr uint16_t kKeyExe = 13;
constexpr uint16_t kKeyEsc = 27;
constexpr int kErrFolder = 111;
constexpr int kErrInvalidReference = 33;
constexpr int kErrDataType = 32;
constexpr int kErrLocked = 47;
constexpr int kErrMemory = 4;

// A child's signal n arrives as message type 128 + 16 * id + n. For the entry field's id 101 the
// base is 128 + 1616 = 1744, so its signal 9 is type 1753.
constexpr uint16_t Signal(uint16_t id, int n) { return static_cast<uint16_t>(128 + 16 * id + n); }
constexpr uint16_t kFieldFocusGained = Signal(StatEntryField::kId, 1);  // 1745
constexpr uint16_t kFieldFocusLost = Signal(StatEntryField::kId, 2);    // 1746
constexpr uint16_t kFieldChanged = Signal(StatEntryField::kId, 9);      // 1753
constexpr uint16_t kFieldUp = Signal(StatEntryField::kId, 11);          // 1755
constexpr uint16_t kFieldDown = Signal(StatEntryField::kId, 12);        // 1756
constexpr uint16_t kFieldExe = Signal(StatEntryField::kId, 13);         // 1757

// Paints one object at once instead of waiting for the next redraw. It does nothing without a
// screen or for an object that is not visible, so the entry line can be refreshed while the pane
// is still being built.
void DrawNow(UiObject* object) {
  UiScreen* s = UiGetScreen();
  if (!s || !object || !(object->status & kUiVisible)) return;
  s->Invalidate(object->realRect);
  s->BeginDraw(object);
  object->Draw();
  s->EndDraw();
}

// Text that cannot be turned back into readable form is returned in its token form, so the caller
// gets something to show either way. The buffer is cut to the length the conversion reports.
std::string Readable(const char* tokens) {
  std::string out(kTokBufferSize, '\0');
  int length = 0;
  if (PrgDetokenize(tokens, out.data(), &length) != 0) return tokens;
  out.resize(static_cast<size_t>(length));
  return out;
}

// The engine's answer to a text in token form, the tree freed on every path.
struct Evaluation {
  int outcome = 3;
  int16_t code = 0;
  ComplexDecimal z = {};
  // Owned by this struct: the tree is released when the Evaluation goes out of scope, so code that
  // reads it must not free it.
  uint8_t* tree = nullptr;
  ~Evaluation() {
    if (tree) CasFree(tree);
  }
};

// Null means that dialogs run through the toolkit's modal loop.
StatDialogRunner g_dialogRunner = nullptr;

}  // namespace

StatDialogRunner StatEditorSetDialogRunner(StatDialogRunner runner) {
  const StatDialogRunner previous = g_dialogRunner;
  g_dialogRunner = runner;
  return previous;
}

// Takes over a dialog made with new. With a runner installed it is deleted here after the answer;
// otherwise the ModalHolder has charge of it. Callers must not touch the pointer afterwards.
int StatEditorRunDialog(UiWindow* dialog) {
  if (g_dialogRunner) {
    const int answer = g_dialogRunner(dialog);
    delete dialog;
    return answer;
  }
  ModalHolder holder(dialog);
  return holder.Run();
}

// ---------------------------------------------------------------------------
// StatEntryField

StatEntryField::StatEntryField(const UiRect& rect, uint16_t id) : UiStringField(rect, "", id, kStyle, -1, false) {
  SetFont(UiGetFont(kCellFont));
  // Bit n of the mask stands for signal n: 0x0206 is bits 1, 2 and 9 (2 + 4 + 512), for focus
  // gained, focus lost and changed text. Bits 11 to 13 add Up, Down and EXE, which the pane needs
  // to start a commit.
  signalMask |= 0x0206 | (1u << 11) | (1u << 12) | (1u << 13);
}

int16_t StatEntryField::Message(UiMessage& m) {
  // Cleared before the base class handles ESC: if the field loses the focus as a result, the pane
  // finds it unmodified and ends the edit instead of keeping it open.
  if (m.type == kUiMsgCommand && m.data == kKeyEsc) modified_ = false;
  // The state before the base class runs is compared with the state after it, so a signal goes out
  // on a real change and not when a focus message repeats the present state.
  const bool had = Editing();
  const int16_t result = UiStringField::Message(m);
  if (m.type == kUiMsgFocusGained && !had && Editing()) CheckSendSignal(1);
  if (m.type == kUiMsgFocusLost && had && !Editing()) CheckSendSignal(2);
  return result;
}

void StatEntryField::SaveUndo() {
  // The key, paste and focus paths may all call this in one edit. The first call wins; a later one
  // would replace the original text with a half-typed one.
  if (undoSaved_) return;
  RememberText();
  undoSaved_ = true;
}

void StatEntryField::EndEdit() {
  // Clearing undoSaved_ lets the next SaveUndo remember a new text. The displayed text is not set
  // here, so callers refresh the entry line themselves where they need to.
  ForgetText();
  undoSaved_ = false;
  modified_ = false;
}

void StatEntryField::SetCursorAtByte(int position) {
  const char* text = Text() ? Text() : "";
  // An offset equal to the length is valid and puts the cursor after the last character. A
  // negative or larger one selects the whole text.
  if (position < 0 || position > static_cast<int>(std::strlen(text))) {
    SelectAll();
    return;
  }
  // The field counts characters while error positions count bytes. With a two-byte character at
  // the start, byte offset 3 becomes character 2.
  SetCursor(MbCountCharsBetween(text, text + position));
}

// ---------------------------------------------------------------------------
// StatRedefineListDialog

StatRedefineListDialog::StatRedefineListDialog() : Dialog(1, 1, MsgGetText(123), nullptr, 2, 0) {
  const UiRect c = clientRect;
  // The question is broken at words onto the lines of the area: on one line it ran far past it.
  auto* text = new UiTextView(UiRect::Of(c.left + 3, c.top + 3, c.right - 3, c.bottom - 30), 0, UiTextView::kWordBreak,
                              MsgGetText(659), 1000);
  text->RemoveStatus(kUiCanFocus);
  Add(text, false);
  // The id 1002 is the answer that ParseListName takes as consent; any other answer leaves the
  // variable alone.
  auto* ok = new UiPrompt(UiRect::Of(c.left + 30, c.bottom - 15, c.left + 69, c.bottom - 3), MsgGetText(93), 1002,
                          0x8080);
  auto* cancel = new UiPrompt(UiRect::Of(c.left + 76, c.bottom - 15, c.left + 115, c.bottom - 3), MsgGetText(94),
                              1003, 0x8080);
  Add(ok, false);
  Add(cancel, false);
}

// ---------------------------------------------------------------------------
// StatEditorPane: construction and layout

StatEditorPane::StatEditorPane(const UiRect& rect, UiObject* owner, int widthMode, int column, int row)
    : UiWindow(rect, 0), owner_(owner) {
  RemoveStatus(kUiCanFocus);
  if (widthMode == 0) {
    const int flag = StupGetFlag(6);
    // Set-up flag 6 holds 0 for two columns and 2 for four; other values give three.
    // StatEditorWindow::RefreshFromSettings uses the same mapping, and the two must agree.
    widthMode = flag == 0 ? 2 : flag == 2 ? 4 : 3;
  }
  const UiRect r = realRect;
  grid_ = new StatListGrid(UiRect::Of(r.left, r.top, r.right, r.bottom - 16), widthMode, column, row);
  Add(grid_, false);
  // Filled: a shorter prompt ("list=" after "[   1]=") paints over the longer one's letters.
  prompt_ = new UiTextButton(UiRect::Of(r.left, r.bottom - 13, r.left + 44, r.bottom), promptText_, kPromptId,
                             0x8040 | kUiFrameFilled);
  prompt_->SetFont(UiGetFont(kCellFont));
  prompt_->RemoveStatus(kUiCanFocus);
  Add(prompt_, false);
  entry_ = new StatEntryField(UiRect::Of(r.left + 44, r.bottom - 14, r.right, r.bottom - 1), StatEntryField::kId);
  Add(entry_, false);
  // Has to come last, because it reads the grid and writes to both the prompt and the entry field.
  RefreshEntryLine();
}

void StatEditorPane::Resize(const UiRect& rect) {
  UiWindow::Resize(rect);
  // Without a grid there are no children to place yet.
  if (!grid_) return;
  const UiRect r = realRect;
  grid_->Resize(UiRect::Of(r.left, r.top, r.right, r.bottom - 18));
  prompt_->Resize(UiRect::Of(r.left + 2, r.bottom - 16, r.left + 44, r.bottom - 2));
  entry_->Resize(UiRect::Of(r.left + 46, r.bottom - 16, r.right - 2, r.bottom - 2));
  // An open edit must keep its cell marked after the new layout, but only a cell that is in view
  // can be marked.
  if (Editing()) {
    grid_->FormatAll();
    if (grid_->CurrentInView()) grid_->MarkEditedCell();
  }
}

bool StatEditorPane::Editing() const { return entry_ && entry_->Editing(); }

// ---------------------------------------------------------------------------
// The entry line

void StatEditorPane::RefreshEntryLine() {
  // Rebuilds the prompt and the text from what is stored for the current cell. Typed text that was
  // not committed is lost, so the modified flag is cleared with it.
  entry_->SetModified(false);
  const int column = grid_->CurrentColumn(), row = grid_->CurrentRow();
  char folder[9] = {}, name[9] = {};
  const bool assigned = ListSysGetColumn(column, folder, name);
  std::string text;
  if (row == 0) {
    std::snprintf(promptText_, sizeof promptText_, "list=");
    if (assigned) {
      text = Readable(name);
      // Names in the system folder are shown bare, others with their folder: x in folder main
      // reads main\x, a form that ParseListName accepts again.
      if (strcasecmp(folder, kSystem) != 0) text = std::string(folder) + "\\" + text;
    }
  } else if (!assigned) {
    // A column without a list shows an empty prompt and no text in all rows but row 0, where a
    // list name can be typed.
    promptText_[0] = '\0';
  } else if (row == StatListGrid::kFormulaRow) {
    std::snprintf(promptText_, sizeof promptText_, "Cal=");
    if (const char* formula = grid_->Formula(column)) text = formula;
  } else {
    // The number is padded to four places, so row 12 gives "[  12]=" and the prompt keeps its
    // width up to row 9999.
    std::snprintf(promptText_, sizeof promptText_, "[%4d]=", row);
    // The grid's one scratch cell is also filled by CommitValue. The shown text is therefore
    // copied into a string here and not kept as a pointer.
    StatCellValue& cell = grid_->Scratch();
    if (ListSysReadCell(column, row, &cell))
      if (const char* shown = cell.EditText()) text = shown;
  }
  prompt_->SetText(promptText_);
  entry_->SetText(text.c_str());
  if (UiScreen* s = UiGetScreen()) s->Invalidate(realRect);
  DrawNow(prompt_);
  DrawNow(entry_);
}

void StatEditorPane::FocusEntry() { UiSetFocus(entry_); }

void StatEditorPane::CancelEdit() {
  // Drops the edit without a commit. EndEdit clears the modified flag first, so the focus-lost
  // signal that may follow takes the pane's unmodified branch.
  entry_->SetText("");
  entry_->EndEdit();
  // Read before the bit is removed, because Editing() is nothing but that bit.
  const bool had = Editing();
  entry_->RemoveStatus(kUiFocusChain);
  if (had) {
    // The field must forget its edit state too; it sees the loss only while it holds the chain.
    entry_->AddStatus(kUiFocusChain);
    UiObject::SendFocusLost(entry_);
    entry_->RemoveStatus(kUiFocusChain);
  }
  // The manager may still hold the field as its input target; it has to forget it, or later keys
  // could go on to a field whose edit is over.
  if (ObjectManager* manager = UiGetObjectManager())
    if (manager->CurrentInputTarget() == entry_) manager->ForgetObject(entry_);
  grid_->FormatAll();
  grid_->FocusCurrentCell(false);
  RefreshEntryLine();
}

bool StatEditorPane::CancelEditIfEditing(bool force) {
  // With force the display is reset even when no edit is open. The result tells whether CancelEdit
  // ran.
  if (!force && !Editing()) return false;
  CancelEdit();
  return true;
}

bool StatEditorPane::IsEntryKey(const UiMessage& m) {
  if (m.type != kUiMsgCommand) return false;
  const uint16_t code = m.data;
  // Accepts backspace and printable ASCII, so EXE (13) and ESC (27) do not open an edit.
  if (code == 8 || (code >= 32 && code <= 126)) return true;
  const uint8_t lead = static_cast<uint8_t>(code >> 8), second = static_cast<uint8_t>(code & 0xFF);
  // Two-byte characters need a lead byte from 0xEC to 0xEE and a second byte outside the gap 0xEC
  // to 0xEF: 0xEC41 is accepted, 0xECEF is not.
  return (lead == 0xEC || lead == 0xED || lead == 0xEE) &&
         ((second >= 0x01 && second <= 0xEB) || (second >= 0xF0 && second <= 0xFE));
}

// ---------------------------------------------------------------------------
// Names

int StatEditorPane::ParseListName(const char* text, char* folder, char* name, int* error) {
  // Both output buffers must hold 9 bytes. The name is parsed, its folder checked, and then it is
  // resolved as a system or a plain name. kNameNew means that no variable is in the way and the
  // caller may create the list; this method creates nothing itself.
  PrgVarName parsed{};
  *error = PrgParseVarName(text, static_cast<int>(std::strlen(text)), &parsed, 0, false);
  if (*error != 0) return kNameError;
  if (parsed.folder[0] && McsFindFolder(parsed.folder) != kMcsOk) {
    *error = kErrFolder;
    return kNameError;
  }
  // A system name must already exist as a list; it is never offered for creation or redefinition.
  if (parsed.kind == kPrgVarSystem) {
    uint8_t type = 0;
    if (McsFindVariable(kSystem, parsed.name, &type) != kMcsOk) {
      *error = kErrInvalidReference;
      return kNameError;
    }
    if (type != kListType) {
      *error = kErrLocked;
      return kNameError;
    }
    std::snprintf(folder, 9, "%s", kSystem);
    std::memcpy(name, parsed.name, 9);
    return kNameList;
  }
  if (parsed.kind != kPrgVarPlain) {
    *error = kErrLocked;
    return kNameError;
  }
  std::memcpy(name, parsed.name, 9);
  if (parsed.folder[0]) {
    std::memcpy(folder, parsed.folder, 9);
  } else {
    char current[9] = {};
    McsGetCurrentFolder(current);
    std::memcpy(folder, current, 9);
    folder[8] = '\0';
    // Without a typed folder the current one is meant. The library folder is taken only when the
    // name is absent from the current folder and present in the library.
    if (McsFindVariable(folder, name) != kMcsOk && McsFindVariable(kLibrary, name) == kMcsOk)
      std::snprintf(folder, 9, "%s", kLibrary);
  }
  // A name that spells a token is stored under the token's two bytes, high byte first: token
  // 0xED12 becomes the bytes ED 12. It then belongs to the system folder, whichever folder was
  // chosen above.
  if (const uint16_t token = TokenFromText(name)) {
    name[0] = static_cast<char>(token >> 8);
    name[1] = static_cast<char>(token & 0xFF);
    name[2] = '\0';
    std::snprintf(folder, 9, "%s", kSystem);
    uint8_t type = 0;
    // The error stays 0 here, and CommitName turns that into kErrInvalidReference.
    if (McsFindVariable(kSystem, name, &type) != kMcsOk) return kNameError;
    return type == kListType ? kNameList : kNameNotList;
  }
  uint8_t type = 0;
  if (McsFindVariable(folder, name, &type) != kMcsOk) return kNameNew;
  if (type == kListType) return kNameList;
  uint8_t flags = 0;
  // Checked before the question is asked, so the user is not asked about a variable that would be
  // refused anyway.
  McsGetVariableFlags(folder, name, &flags);
  if (flags & 0x01) {
    *error = kErrLocked;
    return kNameError;
  }
  // The dialog takes the focus and gives it back. With the check off,
  // StatEditorWindow::FocusGained returns early and does not validate the list or cancel the edit
  // being committed.
  focusCheck_ = false;
  const int answer = StatEditorRunDialog(new StatRedefineListDialog);
  focusCheck_ = true;
  if (answer != 1002) return kNameCancelled;
  // The old variable must be gone before kNameNew is returned, because CommitName then creates a
  // list under the same name.
  if (McsDeleteVariable(folder, name) != kMcsOk) {
    *error = kErrLocked;
    return kNameError;
  }
  return kNameNew;
}

// ---------------------------------------------------------------------------
// The commit

int StatEditorPane::CommitName(const char* text, int*) {
  char folder[9] = {}, name[9] = {};
  int error = 0;
  const int column = grid_->CurrentColumn();
  switch (ParseListName(text, folder, name, &error)) {
    case kNameNew:
      // A new list is created first and then assigned to the column by the next case.
      if (!StaListCreateUnlessSystem(folder, name)) return kErrMemory;
      [[fallthrough]];
    case kNameList:
      if (!ListSysSetColumn(column, folder, name)) return kErrMemory;
      // The stored formula belonged to the column's former list, so it goes once another is
      // assigned.
      grid_->SetFormula(column, nullptr);
      return 0;
    case kNameNotList:
      return kErrDataType;
    case kNameCancelled:
      // Declining the question counts as done: the column keeps its list and no error is shown.
      return 0;
    default:
      return error ? error : kErrInvalidReference;
  }
}

namespace {

// Text into token form and evaluated: 0, or the tokeniser's code with its position.
int Evaluate(const char* text, Evaluation* e, int* errorPosition, bool approximate) {
  std::vector<char> tokens(kTokBufferSize, 0);
  int length = 0, position = 0;
  // The length is checked before tokenising, with room left for the final zero. Position -1 makes
  // the field select the whole text.
  if (std::strlen(text) >= static_cast<size_t>(kTokBufferSize)) {
    *errorPosition = -1;
    return kErrMemory;
  }
  if (const int code = TextToTokens(text, tokens.data(), &length, &position)) {
    *errorPosition = position;
    return code;
  }
  e->outcome = CasApiEvalText(tokens.data(), &e->z, &e->tree, &e->code, approximate);
  // Zero says only that the text was tokenised; a failed evaluation is reported through
  // e->outcome, which callers must still check.
  return 0;
}

}  // namespace

int StatEditorPane::CommitValue(const char* text, int* errorPosition) {
  const int column = grid_->CurrentColumn(), row = grid_->CurrentRow();
  Evaluation e;
  if (const int code = Evaluate(text, &e, errorPosition, StupGetFlag(4) != 0)) return code;
  StatCellValue& cell = grid_->Scratch();
  if (e.outcome == kCasTextNumber) {
    // A number is stored as complex or real by this test. A real part of class 240 is not stored;
    // its error is returned, with the engine's own code taking precedence.
    if (BcdComplexIsReal(&e.z) == 2) {
      cell.SetComplex(e.z);
    } else if (BcdClassify(&e.z.re) == 240) {
      return e.code ? e.code : BcdGetError(&e.z.re);
    } else {
      cell.SetReal(e.z.re);
    }
  } else if (e.outcome == kCasTextTree) {
    const int kind = CasApiStoredKind(e.tree);
    // Kind 10 is the list kind that CommitFormula asks for; a single cell cannot take it, nor kind
    // 12.
    if (kind == 10 || kind == 12) return kErrDataType;
    cell.SetText(e.tree, true);
  } else if (e.outcome == kCasTextError) {
    return e.code ? e.code : kErrDataType;
  } else {
    return kErrDataType;
  }
  // A refused write must not leave the padding it made before the element.
  const int before = ListSysColumnLength(column);
  // With a length of 3, a write to row 7 that fails after padding the list to 6 elements has
  // elements 6, 5 and 4 deleted again. Going from the end keeps the remaining numbers valid.
  if (ListSysWriteCell(column, row, cell)) return 0;
  char folder[9] = {}, name[9] = {};
  if (before >= 0 && ListSysGetColumn(column, folder, name))
    for (int n = ListSysColumnLength(column); n > before; --n)
      if (!StaListDeleteElement(folder, name, n)) break;
  return kErrMemory;
}

int StatEditorPane::CommitFormula(const char* text, int* errorPosition) {
  const int column = grid_->CurrentColumn();
  char folder[9] = {}, name[9] = {};
  // A column without a list has nowhere to put the result, so the text is ignored without an
  // error.
  if (!ListSysGetColumn(column, folder, name)) return 0;
  {
    std::vector<char> tokens(kTokBufferSize, 0);
    int length = 0, position = 0;
    // The access code is compared in token form and without regard to case. Text too long for the
    // buffer skips this test and is refused by Evaluate.
    if (std::strlen(text) < static_cast<size_t>(kTokBufferSize) &&
        TextToTokens(text, tokens.data(), &length, &position) == 0 && strcasecmp(tokens.data(), kStatConverterCode) == 0) {
      focusCheck_ = false;
      RunBaseConverter();
      focusCheck_ = true;
    }
  }
  Evaluation e;
  if (const int code = Evaluate(text, &e, errorPosition, StupGetFlag(4) != 0)) return code;
  if (e.outcome == kCasTextError) return e.code ? e.code : kErrDataType;
  // Only a list is accepted: a formula that comes to a single number, such as 2+3, gives a data
  // type error.
  if (e.outcome != kCasTextTree || CasApiStoredKind(e.tree) != 10) return kErrDataType;
  if (const int code = CasApiStoreListVar(folder, name, e.tree, StupGetFlag(4) != 0)) return code;
  // The formula text is kept only after its values were stored, so a failed store leaves the
  // former formula in place.
  grid_->SetFormula(column, text);
  // The new list may be longer than the scroll bar allows. Its range has to grow before the
  // layout, or the last rows could not be reached.
  if (grid_->RowRangeMax() > grid_->RowBar()->Info().maximum) {
    grid_->SetRowScroll(grid_->RowBar()->Info().position, grid_->RowRangeMax());
    DrawNow(grid_->RowBar());
    grid_->Layout();
    grid_->Redraw();
  }
  grid_->EnsureVisible(false);
  DrawNow(grid_->ColumnBar());
  return 0;
}

int StatEditorPane::CommitEntry(int* errorPosition) {
  *errorPosition = -1;
  const std::string text = entry_->TextString();
  const int column = grid_->CurrentColumn(), row = grid_->CurrentRow();
  // Empty text clears the column's assignment in row 0 and the formula in the formula row. In a
  // value row it changes nothing and still counts as success.
  if (text.empty()) {
    if (row == 0) {
      ListSysClearColumn(column);
      grid_->SetFormula(column, nullptr);
      grid_->FocusCurrentCell(false);
      RefreshEntryLine();
      grid_->Layout();
      grid_->Redraw();
    } else if (row == StatListGrid::kFormulaRow) {
      grid_->SetFormula(column, nullptr);
    }
    return 0;
  }
  SysBeginBusy();
  int code = 0;
  // A protected column refuses values and formulas, but row 0 stays open so that another list can
  // be assigned.
  if (row != 0 && ListSysColumnIsProtected(column))
    code = kErrLocked;
  else if (row == 0)
    code = CommitName(text.c_str(), errorPosition);
  else if (row == StatListGrid::kFormulaRow)
    code = CommitFormula(text.c_str(), errorPosition);
  else
    code = CommitValue(text.c_str(), errorPosition);
  SysEndBusy();
  return code;
}

void StatEditorPane::Commit(uint16_t type) {
  int position = -1;
  const int code = CommitEntry(&position);
  if (code == 0) {
    grid_->FormatCell(-1, -1, false);
    entry_->SetModified(false);
    // The grid is already moving by itself, so the edit just ends here; kMsgAfterMove refreshes
    // the entry line for the new cell.
    if (type == StatListGrid::kMsgBeforeMove) {
      entry_->EndEdit();
      return;
    }
    bool moved = false;
    // Up moves with code 606, Down and EXE with 607. After a name was emptied in row 0 the cell
    // stays where it is.
    if (type == kFieldUp)
      moved = grid_->MoveRow(606, false);
    else if (!(grid_->CurrentRow() == 0 && entry_->TextString().empty()))
      moved = grid_->MoveRow(607, false);
    grid_->FocusCurrentCell(false);
    if (moved) {
      grid_->RenumberRows(true);
      grid_->Redraw();
    }
    entry_->EndEdit();
    // Follows the move, so that the line shows the new current cell and not the one just
    // committed.
    RefreshEntryLine();
    return;
  }
  grid_->SetCommitFailed(true);
  // With the flag clear, a move message that arrives while the error is shown cannot start a
  // second commit. A loss of focus may then refill the field, so the typed text is kept aside and
  // put back below.
  entry_->SetModified(false);
  const std::string kept = entry_->TextString();
  // Moves are held off while the error window is up. If they are off already, no second window
  // appears.
  if (grid_->MovesEnabled()) {
    grid_->SetMovesEnabled(false);
    SysShowError(code, 0);
    grid_->SetMovesEnabled(true);
  }
  // Correcting the text cannot help with a locked target, so the edit is dropped and the stored
  // contents are shown again.
  if (code == kErrLocked) {
    grid_->FormatCell(-1, -1, false);
    grid_->SetCommitFailed(false);
    entry_->SetModified(false);
    UiObject::SendFocusLost(entry_);
    entry_->EndEdit();
    grid_->FocusCurrentCell(false);
    RefreshEntryLine();
    grid_->Redraw();
    return;
  }
  // The typed text comes back with the cursor at the error, or wholly selected for -1. Marking it
  // modified makes the next move or EXE try again.
  entry_->SetText(kept.c_str());
  FocusEntry();
  entry_->SetCursorAtByte(position);
  entry_->SetModified(true);
}

// ---------------------------------------------------------------------------
// Messages

int16_t StatEditorPane::Message(UiMessage& m) {
  switch (m.type) {
    case StatListGrid::kMsgPenUp:
      grid_->ImportMatrix();
      return UiWindow::Message(m);
    case kUiMsgCommand: {
      const uint16_t key = m.data;
      if (key == kKeyExe) return 0;
      if (key >= 606 && key <= 609) {
        RefreshEntryLine();
        grid_->Redraw();
        return 0;
      }
      // During an edit the field handles the keys; commands that still reach the pane are
      // swallowed.
      if (Editing()) return 0;
      if (IsEntryKey(m)) {
        // The old text is saved before the field takes the focus, and then the same key is passed
        // on, so the character that opens the edit is not lost.
        entry_->SaveUndo();
        FocusEntry();
        UiMessage copy = m;
        copy.target = entry_;
        return entry_->Message(copy);
      }
      return UiWindow::Message(m);
    }
    case kUiMsgPaste: {
      entry_->SaveUndo();
      FocusEntry();
      UiMessage copy = m;
      copy.target = entry_;
      entry_->Message(copy);
      // Set directly, so that a paste is committed later whether or not the field reports a
      // change.
      entry_->SetModified(true);
      return 0;
    }
    case kFieldFocusGained:
      entry_->SaveUndo();
      // The cell must be back in view before it can be marked as the edited one.
      if (!grid_->CurrentInView()) {
        grid_->EnsureVisible(false);
        grid_->RenumberRows(true);
        grid_->FormatAll();
        grid_->Redraw();
      }
      grid_->MarkEditedCell();
      return 0;
    case kFieldFocusLost:
      // A modified text survives the loss of focus, so the kMsgBeforeMove that may follow can
      // still commit it.
      if (!entry_->Modified()) {
        entry_->EndEdit();
        grid_->FormatAll();
        RefreshEntryLine();
      }
      return 0;
    case Signal(StatEntryField::kId, 8):
    case Signal(StatEntryField::kId, 10):
      return 0;
    case kFieldChanged:
      entry_->SetModified(true);
      return 0;
    case kFieldUp:
    case kFieldDown:
    case kFieldExe:
      Commit(m.type);
      return 0;
    case StatListGrid::kMsgBeforeMove:
      grid_->SetCommitFailed(false);
      // While moves are held off, this message only turns them on again, without a commit.
      if (!grid_->MovesEnabled()) {
        grid_->SetMovesEnabled(true);
        return 0;
      }
      if (entry_->Modified()) {
        Commit(m.type);
      } else {
        RefreshEntryLine();
        grid_->Redraw();
      }
      return 0;
    case StatListGrid::kMsgAfterMove:
      grid_->FocusCurrentCell(false);
      RefreshEntryLine();
      return 0;
    case StatListGrid::kMsgScrolled:
      // Outside an edit the focus follows the current cell, or is cleared when that is scrolled
      // away. During an edit the field keeps the focus and just the marking is renewed.
      if (!Editing()) {
        if (grid_->CurrentInView())
          grid_->FocusCurrentCell(false);
        else
          grid_->ClearCellFocus();
      } else {
        grid_->FormatAll();
        if (grid_->CurrentInView()) grid_->MarkEditedCell();
      }
      return 0;
    default:
      return UiWindow::Message(m);
  }
}
