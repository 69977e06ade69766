// The wizard's page base, type page and input page.
#include "apps/stat/app/wizard/stat_wizard_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "apps/stat/app/stat_cell_value.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_sheet_host.h"
#include "apps/stat/app/wizard/stat_wizard_rows.h"
#include "cas/core/app_entry.h"
#include "cas/core/expr_handle.h"
#include "numtext/number_text.h"
#include "program/prg_stat_table.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_string_field.h"

namespace {

// Rows of the input page lie this many pixels apart. The two-way page uses spacings of its own, 14
// for list rows and 11 for sheet rows.
constexpr int kRowStep = 13;
constexpr int kControlLeft = 77;
constexpr int kControlRight = 145;
// The control type by which the input page tells choice rows from text rows. Its Message moves the
// focus between rows just for signals from controls of another type.
constexpr uint8_t kChoiceType = 164;
// The id under which the input page presses its parent's button when signal 13 comes from the last
// row.
constexpr uint16_t kNextId = 502;
constexpr uint8_t kSheetWindow = 228;

UiRect Rect(int l, int t, int r, int b) {
  return UiRect::Of(static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                    static_cast<int16_t>(b));
}

// Packs a sender's id and its signal into one message type, with 16 signals to an id, so n must
// stay within 0 to 15 or it would run into the next id. With the base of 128, id 502 and signal 8
// give 128 + 8032 + 8 = 8168, which SplitSignal turns back into 502 and 8.
constexpr uint16_t Signal(int id, int n) { return static_cast<uint16_t>(kUiMsgSignalBase + id * 16 + n); }

// The sender's id and signal of a child's signal; false below 128.
bool SplitSignal(const UiMessage& m, int* id, int* signal) {
  if (m.type < kUiMsgSignalBase) return false;
  *id = (m.type - kUiMsgSignalBase) / 16;
  *signal = (m.type - kUiMsgSignalBase) % 16;
  return true;
}

// The commands of the four types, as label-table entries (command + 4).
const std::vector<int>& TypeCommands(int typeEntry) {
  // The order here is the order of the choices on the page, and the first entry is the command
  // chosen when the type changes. Entry 15 at the head of the intervals, for example, means
  // command 11. The lists are static because callers receive references to them.
  static const std::vector<int> tests = {4, 5, 6, 7, 8, 9, 10, 11, 60, 12, 13, 14};
  static const std::vector<int> intervals = {15, 16, 17, 18, 19, 20};
  static const std::vector<int> distributions = {21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 57, 58};
  static const std::vector<int> inverses = {23, 37, 36, 38, 39, 40, 41, 59};
  switch (typeEntry) {
    case 49: return intervals;
    case 50: return distributions;
    case 51: return inverses;
    // Entry 48 lands here, and so does any unexpected entry. The result is therefore never empty,
    // which FillCommands relies on when it takes the front element.
    default: return tests;
  }
}

// The not-equal sign, "<" and ">" of the condition rows.
const char* const kConditions[] = {"\xEE\x11", "<", ">"};
// Position matters: index 1 is what ArgumentText writes as "On" and Pooled reports as 1, while
// index 0 gives "Off".
constexpr int kPooledEntries[] = {56, 55};
// Runs parallel to the letters "C", "L", "R" and the numbers 0, -1, 1 in ArgumentText, so the
// three tables must be reordered together.
constexpr int kTailEntries[] = {53, 52, 54};

// Kinds 6, 7 and 9 are fixed choices in both modes. Kinds 3, 4 and 8 pick a stored list, so with a
// sheet they become text rows that take a cell range instead.
bool IsChoiceKind(int kind, bool sheetMode) {
  if (kind == 6 || kind == 7 || kind == 9) return true;
  return !sheetMode && (kind == 3 || kind == 4 || kind == 8);
}

// Compares with the label text, byte for byte, so a caller's name must be spelled as the label is.
// A null name matches nothing.
bool SameName(const StatArgDescriptor& d, const char* name) {
  return name && std::strcmp(StatWizArgLabel(d), name) == 0;
}

std::string NumberText(const DecimalNumber& x) {
  char text[64] = {};
  BcdToTextStandard(&x, text);
  return text;
}

// A list element as a number: a real, or a kept expression evaluated; 32 for another kind.
int ReadElement(const char* folder, const char* name, int m, DecimalNumber* value) {
  // The plain read is tried first, and its result stands unless it reports a wrong data type. That
  // one code leads on to the slower path, which looks at the cell itself.
  const int code = StaListReadReal(folder, name, m, value);
  if (code != kStatErrorInvalidDataType) return code;
  StatCellValue cell;
  if (!StaListReadCell(folder, name, m, &cell) || cell.Kind() != 18) return kStatErrorInvalidDataType;
  const uint8_t* stored = cell.Data();
  ComplexDecimal z{};
  // The evaluation fills a complex number, and its real part becomes the element's value. A
  // nonzero code goes back to the caller before *value is assigned here.
  const int evaluated = CasApiEvalStoredToNumber(&stored, &z, 0);
  if (evaluated) return evaluated;
  *value = z.re;
  return 0;
}

}  // namespace

// Bounds-checks the command and treats a table slot without a name as no command. Callers must be
// ready for null; the input page then builds no rows and its Calculate returns 45.
const StatCommandEntry* StatWizCommand(int command) {
  if (command < 0 || command >= kStatCommandCount) return nullptr;
  const StatCommandEntry& e = PrgStatCommandTable()[static_cast<size_t>(command)];
  return e.name ? &e : nullptr;
}

// Literal label text wins over a message number. A descriptor with neither, or a message without
// text, gives an empty string, so the result can be passed to strcmp without a null test.
const char* StatWizArgLabel(const StatArgDescriptor& d) {
  if (d.labelText) return d.labelText;
  const char* text = d.labelMessage ? MsgGetText(d.labelMessage) : nullptr;
  return text ? text : "";
}

// Builds the name under which a sheet column is stored as a list: 0 gives "cells00" and 12 gives
// "cells12". The number must be the one passed to CopyColumnToList, as the values are read back
// under this name.
std::string StatCellsName(unsigned n) {
  // Room for "cells", the ten digits of the largest 32-bit number and the closing zero.
  char text[16];
  std::snprintf(text, sizeof text, "cells%02u", n);
  return text;
}

// Checks that a row's text stays one argument once ArgumentText has joined the rows with commas.
// It scans the text once with a stack of open brackets: "{1,2}" passes because its comma lies
// inside braces, while "1,2", "(1]" and an unclosed quote fail. Empty text passes.
bool StatWizSingleArgument(const std::string& text) {
  std::vector<char> open;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Bytes 0xEC to 0xEE lead a two-byte character. The second byte is skipped, also inside
    // quotes, so that one which happens to equal a bracket, comma or quote isn't taken for it.
    if (c >= 0xEC && c <= 0xEE && i + 1 < text.size()) {
      // A store arrow assigns wherever it stands, brackets or not.
      if (!quoted && c == 0xEE && static_cast<unsigned char>(text[i + 1]) == 0x0F) return false;
      ++i;
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == '(' || c == '[' || c == '{') {
      open.push_back(static_cast<char>(c));
    } else if (c == ')' || c == ']' || c == '}') {
      // A closing bracket must match the innermost open one, so "([)]" fails although its counts
      // balance.
      const char want = c == ')' ? '(' : c == ']' ? '[' : '{';
      if (open.empty() || open.back() != want) return false;
      open.pop_back();
    } else if (c == '\r' || c == '\n') {
      // A line break is refused even inside brackets, unlike the comma and colon below, which
      // count just at the outer level.
      return false;
    } else if (open.empty() && (c == ',' || c == ':')) {
      return false;
    }
  }
  return !quoted && open.empty();
}

// Finds the spreadsheet that the wizard works with, or null when there is none. The Calculate
// methods take that null as the sign to read lists instead of cell ranges, whatever sheetMode_
// says.
StatSheetHost* StatWizSheet() {
  AppFrame* frame = CurrentAppFrame();
  if (!frame) return nullptr;
  AppWindow* active = frame->Active();
  // The order is the preference: the pane beside the active window, then the active window, then
  // the upper one. All three are tried directly before any owner chain is followed. That walk
  // stops after four windows or at a window that owns itself, so it can't loop forever.
  AppWindow* candidates[] = {active ? frame->OtherPane(active) : nullptr, active, frame->Upper()};
  for (AppWindow* w : candidates)
    if (w && w->type == kSheetWindow)
      if (StatSheetHost* host = StatSheetHostOf(w)) return host;
  // A sheet whose graph opened the results waits behind them, as their owner: the results
  // still go into it.
  for (AppWindow* w : candidates)
    for (int depth = 0; w && depth < 4; ++depth, w = w->Owner() == w ? nullptr : w->Owner())
      if (w->type == kSheetWindow)
        if (StatSheetHost* host = StatSheetHostOf(w)) return host;
  return nullptr;
}

// Replaces a list variable with the given values. The first storage error ends the loop, and
// whichever error it was, the caller gets the code for insufficient memory; the list may then be
// partly filled.
int StatWizWriteList(const char* folder, const char* name, const std::vector<DecimalNumber>& values) {
  // An old list of the same name goes first, so that no elements of a longer earlier list remain
  // behind the new ones.
  McsDeleteVariable(folder, name);
  McsError e = McsCreateList(folder, name, 12, static_cast<uint32_t>(values.size()), 1);
  // Elements are written with indexes from 0, whereas the reading loops in Gather and PrepareSheet
  // count from 1.
  for (uint32_t k = 0; e == kMcsOk && k < values.size(); ++k)
    e = McsSetListElement(folder, name, 12, k, 1, &values[k]);
  return e == kMcsOk ? 0 : kStatErrorInsufficientMemory;
}

// ---------------------------------------------------------------------------
// StatWizardPage

StatWizardPage::StatWizardPage(const UiRect& rect) : UiWindow(rect, 2) { rowPosition_ = clientRect.top + 5; }

StatWizardPage::~StatWizardPage() = default;

// The window takes its new size first, since LayoutRows derives the list heights from clientRect.
void StatWizardPage::Resize(const UiRect& rect) {
  UiWindow::Resize(rect);
  LayoutRows();
}

// Tells the parent that the help text may have changed, naming this page as the source; the
// message itself carries no text. Without a parent nothing is sent.
void StatWizardPage::NotifyHelpChanged() {
  if (!parent) return;
  UiMessage m;
  m.type = kStatPageHelpChanged;
  m.target = parent;
  m.source = this;
  parent->Message(m);
}

// ---------------------------------------------------------------------------
// StatWizardTypePage

namespace {

// The option group passes its buttons' signals on to the page.
class StatOptionForwarder : public UiWindow {
 public:
  using UiWindow::UiWindow;
  // The copy keeps the original type and source and changes just the target, so the page can still
  // split the button's id out of it. Messages below the signal base, and signals while there is no
  // parent, get the normal window handling.
  int16_t Message(UiMessage& message) override {
    if (message.type >= kUiMsgSignalBase && parent) {
      UiMessage copy = message;
      copy.target = parent;
      return parent->Message(copy);
    }
    return UiWindow::Message(message);
  }
};

}  // namespace

std::vector<int> StatWizardTypePage::CommandsOfType(int typeEntry) { return TypeCommands(typeEntry); }

StatWizardTypePage::StatWizardTypePage(const UiRect& rect, int startType, bool sheetMode)
    : StatWizardPage(rect), inputMode_(sheetMode ? kStatInputVariable : kStatInputList), sheetMode_(sheetMode) {
  // The row offsets below, 14 for the commands and 11 more for the input mode, are repeated in
  // Resize as 14 and 25. Change both places together.
  const int L = clientRect.left, B = clientRect.bottom;
  static constexpr int kTypes[] = {48, 49, 50, 51};
  typeRow_ = new StatChoiceRow(Rect(L + 50, rowPosition_, L + 152, B - 2), kTypeRowId, StatCalcLabelText(47), kTypes,
                               4);
  typeRow_->SetControlStyle(64);
  typeRow_->AttachTo(this);
  rowPosition_ += 14;
  // Starts without choices and isn't attached yet; FillCommands does both once a type is known.
  commandRow_ = new StatChoiceRow(Rect(L + 10, rowPosition_, L + 152, B - 2), kCommandRowId, nullptr,
                                  static_cast<const int*>(nullptr), 0);
  rowPosition_ += 11;
  static constexpr int kListModes[] = {44, 45};
  static constexpr int kSheetModes[] = {44, 45, 61};
  {
    auto* group = new StatOptionGroupRow(L + 10, rowPosition_, nullptr, sheetMode ? kSheetModes : kListModes,
                                         sheetMode ? 3 : 2);
    // The group forwards its buttons' signals to the page.
    UiObject* plain = group->Control();
    // The buttons move from the group's own control into the forwarder, which takes over its
    // rectangle. Each one is removed from the front and added at the end, so their order stays the
    // same. The group may be deleted only after this, when it no longer holds them.
    auto* forwarder = new StatOptionForwarder(plain->realRect, 0);
    while (UiObject* c = plain->firstChild) {
      plain->Remove(c, false);
      forwarder->AddToEnd(c, false);
    }
    // The container itself must not take the focus; its buttons keep their own focus status.
    forwarder->status &= static_cast<uint16_t>(~kUiCanFocus);
    delete group;
    modeRow_ = new StatWizardRow(forwarder);
  }
  // Button ids are the label entry plus 500, so mode 44 selects button 544. Message subtracts the
  // same 500.
  modeRow_->SelectOption(static_cast<uint16_t>(inputMode_ + 500));
  // Must come last, because it runs through FillCommands and UpdateModeRow, which use all three
  // rows. A start type outside 0 to 3 falls back to the first type.
  ChooseType(startType < 0 || startType > 3 ? 0 : startType);
}

StatWizardTypePage::~StatWizardTypePage() {
  delete typeRow_;
  delete commandRow_;
  delete modeRow_;
}

// Takes a position from 0 to 3, not a label entry. Selecting the row shows the type, and the
// explicit FillCommands brings the commands in line: type 2 fills the list of entry 50.
void StatWizardTypePage::ChooseType(int type) {
  typeRow_->Select(type);
  FillCommands(48 + type);
}

// Swaps the command list and resets the choice to its first command, then refreshes what depends
// on it. For entry 49 the front element is 15, so command_ becomes 11. Message calls this on a
// type change, so an earlier command choice isn't kept.
void StatWizardTypePage::FillCommands(int typeEntry) {
  const std::vector<int>& list = TypeCommands(typeEntry);
  commandRow_->FillChoices(list.data(), static_cast<int>(list.size()));
  if (!commandRow_->Adopted()) commandRow_->AttachTo(this);
  commandRow_->SelectFirst();
  command_ = list.front() - 4;
  LayoutRows();
  UpdateModeRow();
}

// Shows the input mode row just for commands whose dataChoice is 1, and never with a sheet. The
// Adopted tests make repeated calls harmless: the row is attached or detached, and the page
// redrawn, only when its visibility changes.
void StatWizardTypePage::UpdateModeRow() {
  const StatCommandEntry* e = StatWizCommand(command_);
  const bool show = e && e->dataChoice == 1 && !sheetMode_;
  if (show && !modeRow_->Adopted()) {
    // The focus is noted before the row is attached and given back afterwards if it lies within
    // this page, so the row's appearance doesn't pull the user away from the command list.
    UiObject* focus = UiGetObjectManager()->CurrentInputTarget();
    modeRow_->AttachTo(this);
    if (focus && Contains(focus)) UiGetObjectManager()->SetFocus(focus);
    // The row comes and goes with the command: the page shows it, or its place, at once.
    PostRedraw();
  } else if (!show && modeRow_->Adopted()) {
    modeRow_->DetachFrom(this);
    PostRedraw();
  }
  // With a sheet the input mode is fixed, whatever was chosen earlier.
  if (sheetMode_) inputMode_ = kStatInputVariable;
}

void StatWizardTypePage::LayoutRows() {
  if (!typeRow_) return;
  // The lists may open to 8 pixels below the page.
  typeRow_->SetListHeight(clientRect.bottom + 8 - typeRow_->ControlRect().top);
  commandRow_->SetListHeight(clientRect.bottom + 8 - commandRow_->ControlRect().top);
}

void StatWizardTypePage::Resize(const UiRect& rect) {
  // Calls the window's Resize and not StatWizardPage's, which would lay out the lists before the
  // rows have moved. LayoutRows runs at the end instead, once the control positions are right.
  UiWindow::Resize(rect);
  if (!typeRow_) return;
  const int top = clientRect.top + 5;
  typeRow_->MoveToY(top);
  commandRow_->MoveToY(top + 14);
  modeRow_->MoveToY(top + 25);
  LayoutRows();
}

std::string StatWizardTypePage::HelpText() const {
  const StatCommandEntry* e = StatWizCommand(command_);
  const char* text = e ? MsgGetText(e->titleMessage) : nullptr;
  return text ? text : "";
}

// Cuts the help to 22 bytes and then to its first line, if a carriage return falls within them.
// The ellipsis is added in either case, also to an empty text.
void StatWizardTypePage::ShortHelp(std::string* out) const {
  std::string text = HelpText().substr(0, 22);
  const size_t cr = text.find('\r');
  if (cr != std::string::npos) text.resize(cr);
  *out = text + "\xEE\x8F";  // the handheld's ellipsis (kUiEllipsisCode)
}

void StatWizardTypePage::FocusFirst() { typeRow_->FocusControl(); }

// Handles the signals of the three rows and leaves the rest to the window. State is updated before
// the parent is told, so a parent that asks for the help text or the command during the
// notification gets the new one.
int16_t StatWizardTypePage::Message(UiMessage& message) {
  int id = 0, signal = 0;
  if (SplitSignal(message, &id, &signal)) {
    if (id == kCommandRowId && signal == 13) {
      // Choice ids are the label entry plus 500 and entries are the command plus 4, hence 504: id
      // 515 is command 11.
      command_ = commandRow_->Choice()->CurrentId() - 504;
      UpdateModeRow();
      NotifyHelpChanged();
      return 0;
    }
    // The two mode buttons that can be pressed without a sheet; the ids lead straight to modes 44
    // and 45.
    if ((id == 544 || id == 545) && signal == 11) {
      inputMode_ = id - 500;
      return 0;
    }
    if (id == kTypeRowId && signal == 13) {
      FillCommands(typeRow_->Choice()->CurrentId() - 500);
      if (parent) {
        // The type change is passed on with the page as its source. The parent gets it after
        // FillCommands, when command_ already belongs to the new type.
        UiMessage copy = message;
        copy.target = parent;
        copy.source = this;
        parent->Message(copy);
      }
      NotifyHelpChanged();
      return 0;
    }
  }
  if (message.type == kUiMsgFocusMovesHere) {
    // The window moves the focus first; the help notice follows once that has settled.
    const int16_t r = UiWindow::Message(message);
    NotifyHelpChanged();
    return r;
  }
  return UiWindow::Message(message);
}

// ---------------------------------------------------------------------------
// StatWizardInputPage

StatWizardInputPage::StatWizardInputPage(const UiRect& rect, int command, int inputMode, bool sheetMode)
    : StatWizardPage(rect), entry_(StatWizCommand(command)), command_(command), inputMode_(inputMode),
      sheetMode_(sheetMode) {
  // -1 marks a row whose value doesn't come from copied cells. PrepareSheet sets the real numbers.
  for (int& c : cellsIndex_) c = -1;
  listHeight_ = clientRect.Height() - 14;
  // The two-way analysis builds its rows in stages of its own, so here its page stays empty.
  if (!entry_ || command == kStatCmdTwoWayAnova) return;
  const int L = clientRect.left;
  int listRows = 0;
  int anova = 0;
  for (int k = 0; k < entry_->inputCount && k < kMaxRows; ++k) {
    // Counts table inputs, hidden ones included. A row keeps the index of its input in rows_,
    // hidden inputs leave null there, and the control id is that index plus 1. Message, HelpText
    // and the argument builders depend on this match.
    rowCount_ = k + 1;
    if (!Shown(k)) continue;
    const StatArgDescriptor& d = entry_->inputs[k];
    const char* label = StatWizArgLabel(d);
    const int y = rowPosition_;
    const auto id = static_cast<uint16_t>(k + 1);
    StatWizardRow* row = nullptr;
    if (IsChoiceKind(d.kind, sheetMode_)) {
      const UiRect r = Rect(L + kControlLeft, y, L + kControlRight, y + 55);
      switch (d.kind) {
        // The running count gives each such row a different starting list, so two list rows don't
        // begin on the same one.
        case 3: row = new StatListRow(r, id, label, listRows++, false, false); break;
        case 4: row = new StatListRow(r, id, label, 0, true, false); break;
        case 6: row = new StatChoiceRow(r, id, label, kConditions, 3); break;
        case 7: row = new StatChoiceRow(r, id, label, kPooledEntries, 2); break;
        case 8:
          row = new StatListRow(r, id, label, 0, false, true);
          // ANOVA rows are also kept in a dense array of at most six, which the one-way Calculate
          // and ListSource index. The pointers are shared; rows_ owns the rows.
          if (anova < 6) anovaRows_[anova++] = row;
          break;
        default: row = new StatChoiceRow(r, id, label, kTailEntries, 3); break;
      }
      // The list rows chose their own list (the n-th list row list n).
      if (d.kind != 3 && d.kind != 4 && d.kind != 8) row->SelectFirst();
    } else {
      const char* text = "";
      const bool normal = command == 17 || command == 18 || command == kStatCmdInvNormCD;
      // Starting values for particular arguments, recognised by message number or label bytes.
      // Other text rows start empty.
      if (command == kStatCmdLinRegTTest && d.labelMessage == 2076) text = "1";
      if (normal && d.labelText && std::strcmp(d.labelText, "\xED\x78") == 0) text = "1";
      if (normal && d.labelText && std::strcmp(d.labelText, "\xED\x72") == 0) text = "0";
      row = new StatEntryRow(L + kControlLeft, y, kControlRight - kControlLeft + 1, label, text, id, false, false,
                             L);
      if (d.kind == 8 && anova < 6) anovaRows_[anova++] = row;
    }
    rows_[k] = row;
    row->AttachTo(this);
    rowPosition_ += kRowStep;
  }
  // The extent comes after the last row, when rowPosition_ is the bottom of the content.
  AddExtent(rowPosition_);
  LayoutRows();
  focusedRow_ = NextShownRow(-1, 1);
  if (focusedRow_ < 0) focusedRow_ = 0;
}

// The page owns its rows. Hidden inputs left null slots, which delete accepts.
StatWizardInputPage::~StatWizardInputPage() {
  for (StatWizardRow*& row : rows_) {
    delete row;
    row = nullptr;
  }
}

// Adds two one-pixel, unfocusable children, one at the top and one at the bottom of the content,
// and then has the scroll bars checked. Both must stay out of the focus order, as they aren't
// inputs.
void StatWizardInputPage::AddExtent(int bottom) {
  const int L = clientRect.left;
  auto* top = new UiTextButton(Rect(L, clientRect.top, L + 1, clientRect.top + 1), "", 0, 0x6041);
  auto* low = new UiTextButton(Rect(L, bottom, L + 1, bottom + 1), "", 0, 0x6041);
  for (UiTextButton* b : {top, low}) {
    b->RemoveStatus(kUiCanFocus);
    AddToEnd(b, false);
  }
  SetScrollMode(kUiScrollVerticalAuto);
  CheckScrollBars();
}

// Decides by the input's group: group 3 is never shown, group 2 is hidden in list mode and group 1
// in variable mode. The constructor and ArgumentText both use it, so the arguments match the rows
// on the page.
bool StatWizardInputPage::Shown(int k) const {
  if (!entry_ || k < 0 || k >= entry_->inputCount) return false;
  const int group = entry_->inputs[k].group;
  if (group == 3) return false;
  if (inputMode_ == kStatInputList && group == 2) return false;
  if (inputMode_ == kStatInputVariable && group == 1) return false;
  return true;
}

// Steps over the null slots of hidden inputs in either direction and returns -1 at the end.
// Starting from -1 with step 1 finds the first row.
int StatWizardInputPage::NextShownRow(int k, int step) const {
  for (int n = k + step; n >= 0 && n < kMaxRows; n += step)
    if (rows_[n]) return n;
  return -1;
}

// Records the row before its control gets the focus, so that help asked for during the focus
// change is that of the new row. The row is scrolled into view first.
void StatWizardInputPage::FocusRow(int k) {
  StatWizardRow* row = Row(k);
  if (!row) return;
  focusedRow_ = k;
  ScrollToShow(row->ControlRect());
  row->FocusControl();
}

// Returns to the row that last had the focus, or to the first row if that slot holds none.
void StatWizardInputPage::FocusFirst() {
  if (!Row(focusedRow_)) focusedRow_ = NextShownRow(-1, 1);
  FocusRow(focusedRow_);
}

void StatWizardInputPage::LayoutRows() {
  for (StatWizardRow* row : rows_)
    if (row && row->Choice()) row->SetListHeight(clientRect.Height() - 13);
}

std::string StatWizardInputPage::HelpText() const {
  if (!entry_ || focusedRow_ < 0 || focusedRow_ >= entry_->inputCount) return "";
  const char* text = MsgGetText(entry_->inputs[focusedRow_].helpMessage);
  return text ? text : "";
}

// Accepts the row's control or anything inside it, since the focus may rest on an inner part.
// Gives -1 if the focus lies elsewhere.
int StatWizardInputPage::RowOfFocus() const {
  UiObject* focus = UiGetObjectManager()->CurrentInputTarget();
  for (int k = 0; k < kMaxRows; ++k) {
    StatWizardRow* row = rows_[k];
    if (row && row->Control() && focus && (focus == row->Control() || row->Control()->Contains(focus))) return k;
  }
  return -1;
}

// For text rows, signal 13 goes to the next row and, after the last one, presses the parent's
// button. Signals 12 and 11 go down and up and stop at the ends. Choice rows are left to the
// window, as is a page with navigable_ set to 0.
int16_t StatWizardInputPage::Message(UiMessage& message) {
  int id = 0, signal = 0;
  if (navigable_ && SplitSignal(message, &id, &signal) && id >= 1 && id <= kMaxRows && rows_[id - 1]) {
    StatWizardRow* row = rows_[id - 1];
    const bool choice = row->Control() && row->Control()->type == kChoiceType;
    if (signal == 13 && !choice) {
      const int next = NextShownRow(id - 1, 1);
      if (next < 0) {
        if (parent) {
          UiMessage press;
          press.type = Signal(kNextId, 8);
          press.target = parent;
          press.source = this;
          parent->Message(press);
        }
      } else {
        FocusRow(next);
      }
      NotifyHelpChanged();
      return 0;
    }
    if ((signal == 12 || signal == 11) && !choice) {
      const int to = NextShownRow(id - 1, signal == 12 ? 1 : -1);
      if (to >= 0) FocusRow(to);
      NotifyHelpChanged();
      return 0;
    }
  }
  // A choice about to open reports its rectangle. The height is replaced by that of a full list,
  // so the page scrolls far enough for the opened list and not just for the closed control.
  if (message.type == kStatChoiceOpening) {
    UiRect r = message.Rect();
    r.bottom = static_cast<int16_t>(r.top + listHeight_);
    ScrollToShow(r);
    return 0;
  }
  if (message.type == kUiMsgFocusMovesHere) {
    const int16_t result = UiWindow::Message(message);
    // Read after the window has moved the focus. If no row holds it, the last known row stays
    // current.
    const int k = RowOfFocus();
    if (k >= 0) focusedRow_ = k;
    NotifyHelpChanged();
    return result;
  }
  return UiWindow::Message(message);
}

// Joins the shown rows into the argument list for calculation c. Form 0 gives command syntax with
// the cell values written out; form 1 gives function syntax with cell references. *bad is set when
// a typed text isn't a single argument, but the text is still added.
std::string StatWizardInputPage::ArgumentText(int c, int form, bool* bad) {
  std::string out;
  bool first = true;
  // The sheet matters only in sheet mode or after PrepareSheet has found cells. Otherwise it stays
  // null, and the rows' own text is used below.
  StatSheetHost* sheet = sheetMode_ || calculations_ ? StatWizSheet() : nullptr;
  for (int k = 0; entry_ && k < entry_->inputCount && k < kMaxRows; ++k) {
    StatWizardRow* row = rows_[k];
    if (!Shown(k) || !row) continue;
    if (!first) out += ",";
    first = false;
    const int kind = entry_->inputs[k].kind;
    if (kind == 6) {
      const int index = row->GetIndex() < 0 ? 0 : row->GetIndex();
      choiceIndex_ = index;
      out += "\"" + std::string(kConditions[index % 3]) + "\"";
    } else if (kind == 7) {
      out += row->GetIndex() == 1 ? "On" : "Off";
    } else if (kind == 9) {
      const int index = row->GetIndex() < 0 ? 0 : row->GetIndex();
      static const char* const kLetters[] = {"\"C\"", "\"L\"", "\"R\""};
      static const char* const kNumbers[] = {"0", "-1", "1"};
      out += form == 0 ? kLetters[index % 3] : kNumbers[index % 3];
      // Stores a label entry (53, 52 or 54), whereas the condition rows above store the plain
      // index 0 to 2. A reader of choiceIndex_ has to know which kind of row set it.
      choiceIndex_ = kTailEntries[index % 3];
    } else if (!sheet || cellsIndex_[k] < 0) {
      const std::string text = row->GetText();
      if (!row->Choice() && !StatWizSingleArgument(text) && bad) *bad = true;
      out += text;
    } else if (command_ == kStatCmdLinRegTTest || command_ == kStatCmdChiGofTest) {
      // These two commands work on whole columns, so they get the name of the copied list and not
      // one value per calculation.
      out += "library\\" + StatCellsName(static_cast<unsigned>(cellsIndex_[k]));
    } else {
      const std::vector<std::string>& values = cellValues_[static_cast<size_t>(cellsIndex_[k])];
      // A single cell serves all calculations, so its element 0 is used again; a longer column
      // supplies element c.
      const size_t e = oneValue_[k] ? 0 : static_cast<size_t>(c);
      if (form == 0) {
        out += e < values.size() ? values[e] : "";
      } else {
        SprdRange range{};
        if (sheet->ParseRange(row->GetText().c_str(), &range)) {
          // A one-row range stays fixed and a longer one moves down with the calculation: for rows
          // 2 to 5 and c = 2 the reference is to row 4.
          const int r = range.row1 == range.row2 ? range.row1 : range.row1 + c;
          SprdRange cell{static_cast<int16_t>(r), range.column1, static_cast<int16_t>(r), range.column1};
          out += sheet->RangeText(cell);
        }
      }
    }
  }
  return out;
}

// Copies the text rows' ranges into lists in "library" and works out how many calculations they
// ask for. calculations_ ends as 0 without cells, 1 with single cells only, and otherwise the
// common column length. Columns of 5 and 1 give 5; columns of 5 and 4 return 9. A failed copy
// returns 8.
int StatWizardInputPage::PrepareSheet(StatSheetHost* sheet) {
  for (int& c : cellsIndex_) c = -1;
  std::memset(oneValue_, 0, sizeof oneValue_);
  calculations_ = 0;
  cellValues_.clear();
  if (!sheet) return 8;
  unsigned n = 0;
  for (int k = 0; k < kMaxRows; ++k) {
    StatWizardRow* row = rows_[k];
    if (!row || row->Choice()) continue;
    const std::string name = StatCellsName(n);
    const int32_t count = sheet->CopyColumnToList(row->GetText().c_str(), static_cast<int>(n), "library");
    if (count < 0) return 8;
    // The row holds no cells, so it keeps index -1 and counts as typed text. n isn't advanced, so
    // the used names stay consecutive and match the positions in cellValues_.
    if (count == 0) continue;
    std::vector<std::string> values;
    for (int m = 1; m <= count; ++m) {
      DecimalNumber x{};
      // An unreadable element becomes an empty string instead of being dropped, so later values
      // keep their calculation numbers.
      values.push_back(StaListReadReal("library", name.c_str(), m, &x) == 0 ? NumberText(x) : "");
    }
    cellValues_.push_back(values);
    cellsIndex_[k] = static_cast<int>(n++);
    if (count == 1) {
      oneValue_[k] = 1;
      if (calculations_ == 0) calculations_ = 1;
      continue;
    }
    if (calculations_ > 1 && calculations_ != count) return 9;
    calculations_ = count;
  }
  return 0;
}

// Runs one command line and then loads its results into the record. A failed run returns before
// Load, so the record doesn't pick up results that aren't its own; resultsValid is set only when
// both steps succeed.
int StatWizardInputPage::RunText(const std::string& text, StatCalcParams* record) {
  int code = 0;
  ExprHandle handle(MbString(text.c_str()), &code, 1, 0, 1);
  if (code) return code;
  const int loaded = record->Load();
  if (!loaded) record->resultsValid = 1;
  return loaded;
}

// Runs the command once, or once per sheet row when the ranges hold several values. PrepareSheet
// must come first, as it sets the count and the values that ArgumentText reads. The first error
// ends the run; records before it are filled, and the texts include the failed one.
int StatWizardInputPage::Calculate(std::vector<StatCalcParams>* records) {
  if (!entry_) return 45;
  int count = 1;
  StatSheetHost* sheet = StatWizSheet();
  if (sheet) {
    if (const int e = PrepareSheet(sheet)) return e;
    // The two commands that take whole columns run once, however long the columns are.
    if (command_ != kStatCmdLinRegTTest && command_ != kStatCmdChiGofTest && calculations_ > 0)
      count = calculations_;
  } else {
    // Clears the count of an earlier run with a sheet, so ArgumentText and ArgValueText don't go
    // back to old cells.
    calculations_ = 0;
  }
  records->assign(static_cast<size_t>(count), StatCalcParams());
  commandTexts_.clear();
  functionTexts_.clear();
  for (int c = 0; c < count; ++c) {
    bool bad = false;
    const std::string args = ArgumentText(c, 0, &bad);
    // No flag is needed here, as the first pass has already checked the same row texts.
    const std::string functionArgs = ArgumentText(c, 1, nullptr);
    commandTexts_.push_back(std::string(entry_->name) + " " + args);
    functionTexts_.push_back(std::string(entry_->name) + "f(" + functionArgs + ")");
    if (bad) return 2;
    if (const int e = RunText(commandTexts_.back(), &(*records)[static_cast<size_t>(c)])) return e;
  }
  return 0;
}

// Spreads the selected columns over the text rows, one column to a row from left to right. With
// three columns selected, the first three text rows get a range each.
void StatWizardInputPage::FillFromSelection() {
  StatSheetHost* sheet = StatWizSheet();
  if (!sheet || !entry_) return;
  SprdRange sel = sheet->Selection();
  // A selection without data becomes an empty range, which makes the test for "any" fail below.
  if (!sheet->NarrowToData(&sel)) sel = SprdRange{};
  int column = sel.column1;
  const bool any = sel.row1 > 0 && sel.column1 > 0;
  for (int k = 0; k < kMaxRows; ++k) {
    StatWizardRow* row = rows_[k];
    if (!row || row->Choice()) continue;
    const int kind = entry_->inputs[k].kind;
    if (kind == 6 || kind == 7 || kind == 9) continue;
    if (any && column <= sel.column2) {
      SprdRange r{sel.row1, static_cast<int16_t>(column), sel.row2, static_cast<int16_t>(column)};
      row->SetText(sheet->RangeText(r).c_str());
      // Rows beyond the selection lose an old range, known by its colon, while a typed number
      // stays.
      ++column;
    } else if (row->GetText().find(':') != std::string::npos) {
      row->SetText("");
    }
  }
  // Runs after the columns are dealt out, so it replaces whatever the "df" row got. The value is
  // the number of selected rows less one: rows 1 to 6 give 5.
  if (command_ == kStatCmdChiGofTest && any) {
    for (int k = 0; k < entry_->inputCount && k < kMaxRows; ++k)
      if (rows_[k] && SameName(entry_->inputs[k], "df"))
        rows_[k]->SetText(std::to_string(sel.row2 - sel.row1).c_str());
  }
}

// Gives an argument as used in one calculation: the copied cell value where there is one,
// otherwise the row's text. A single cell answers for any calculation number. An unknown or hidden
// argument gives an empty string.
std::string StatWizardInputPage::ArgValueText(const char* name, int calculation) const {
  if (!entry_) return "";
  for (int k = 0; k < entry_->inputCount && k < kMaxRows; ++k) {
    if (!SameName(entry_->inputs[k], name) || !rows_[k]) continue;
    const bool fromSheet = (command_ == kStatCmdLinRegTTest || command_ == kStatCmdChiGofTest || calculations_ != 0);
    if (fromSheet && cellsIndex_[k] >= 0 && StatWizSheet()) {
      const auto& values = cellValues_[static_cast<size_t>(cellsIndex_[k])];
      const size_t e = oneValue_[k] ? 0 : static_cast<size_t>(calculation);
      if (e < values.size()) return values[e];
    }
    return rows_[k]->GetText();
  }
  return "";
}

std::string StatWizardInputPage::RowText(const char* name) const {
  for (int k = 0; entry_ && k < entry_->inputCount && k < kMaxRows; ++k)
    if (rows_[k] && SameName(entry_->inputs[k], name)) return rows_[k]->GetText();
  return "";
}

// Finds the list behind the row with this label message. In sheet mode, for the two whole-column
// commands, the name may come back as "1": the row then holds that constant or no copied cells,
// and the name is not that of a "cells" list.
bool StatWizardInputPage::ListRowSource(int labelMessage, std::string* folder, std::string* name) const {
  for (int k = 0; entry_ && k < entry_->inputCount && k < kMaxRows; ++k) {
    if (!rows_[k] || entry_->inputs[k].labelMessage != labelMessage) continue;
    if (sheetMode_ && (command_ == kStatCmdLinRegTTest || command_ == kStatCmdChiGofTest)) {
      *folder = "library";
      *name = rows_[k]->GetText() == "1" || cellsIndex_[k] < 0 ? "1"
                                                                 : StatCellsName(static_cast<unsigned>(cellsIndex_[k]));
      return true;
    }
    rows_[k]->GetListSource(folder, name);
    return true;
  }
  return false;
}

std::string StatWizardInputPage::CommandText(int i) const {
  return i >= 0 && i < static_cast<int>(commandTexts_.size()) ? commandTexts_[static_cast<size_t>(i)] : "";
}

std::string StatWizardInputPage::FunctionText(int i) const {
  return i >= 0 && i < static_cast<int>(functionTexts_.size()) ? functionTexts_[static_cast<size_t>(i)] : "";
}

// Uses the same rule as ArgumentText, index 1 for "On", so the two agree. Commands without such a
// row report 0.
int StatWizardInputPage::Pooled() const {
  for (int k = 0; entry_ && k < entry_->inputCount && k < kMaxRows; ++k)
    if (entry_->inputs[k].kind == 7 && rows_[k]) return rows_[k]->GetIndex() == 1 ? 1 : 0;
  return 0;
}

// Gives the source of one ANOVA row, or false if the row is unused: an empty text with a sheet, an
// index of 0 or less with lists. The outputs are written only on success.
bool StatWizardInputPage::ListSource(int index, std::string* folder, std::string* name) const {
  if (index < 0 || index >= 6 || !anovaRows_[index]) return false;
  if (sheetMode_) {
    if (anovaRows_[index]->GetText().empty()) return false;
    *folder = "system";
    *name = StatCellsName(static_cast<unsigned>(index));
    return true;
  }
  std::string f, n;
  anovaRows_[index]->GetListSource(&f, &n);
  if (anovaRows_[index]->GetIndex() <= 0) return false;
  *folder = f;
  *name = n;
  return true;
}

// ---------------------------------------------------------------------------
// ChiTest

StatWizardChiTestPage::StatWizardChiTestPage(const UiRect& rect, bool sheetMode)
    : StatWizardInputPage(rect, kStatCmdChiTest, kStatInputList, sheetMode) {}

// The whole selection goes into the single row, since the test takes a matrix and not one column
// per argument.
void StatWizardChiTestPage::FillFromSelection() {
  StatSheetHost* sheet = StatWizSheet();
  if (!sheet || !rows_[0]) return;
  rows_[0]->SetText(sheet->RangeText(sheet->Selection()).c_str());
}

// With a sheet, the range is turned into matrix text and the command runs once; without one, the
// base class does the work. The function text is cleared, as this path builds none.
int StatWizardChiTestPage::Calculate(std::vector<StatCalcParams>* records) {
  StatSheetHost* sheet = StatWizSheet();
  if (!sheet) return StatWizardInputPage::Calculate(records);
  records->assign(1, StatCalcParams());
  commandTexts_.assign(1, std::string("ChiTest ") + sheet->RangeToMatrixText(rows_[0] ? rows_[0]->GetText().c_str()
                                                                                        : ""));
  functionTexts_.clear();
  calculations_ = 0;
  return RunText(commandTexts_[0], &records->front());
}

// ---------------------------------------------------------------------------
// The analyses of variance

namespace {

// One level's values gathered from a list.
int Gather(const char* folder, const char* name, std::vector<DecimalNumber>* out) {
  // Elements are numbered from 1. Values read before an error stay in the output, so a caller must
  // drop them when the code isn't 0.
  const int length = StaListLength(folder, name);
  for (int m = 1; m <= length; ++m) {
    DecimalNumber x{};
    if (const int e = ReadElement(folder, name, m, &x)) return e;
    out->push_back(x);
  }
  return 0;
}

DecimalNumber Level(int n) {
  DecimalNumber x{};
  BcdFromText(std::to_string(n).c_str(), &x);
  return x;
}

// The values of a row's range copied by the spreadsheet into "cells%02u" of "system".
int GatherRange(StatSheetHost* sheet, const std::string& text, unsigned n, std::vector<DecimalNumber>* out) {
  SprdRange range{};
  if (!sheet->ParseRange(text.c_str(), &range)) return 2;
  // Narrowing comes before the copy, so a range that reaches past the data brings over just its
  // used part. Return code 2 means the text isn't a range, 9 that it holds no data and 8 that the
  // copy failed.
  if (!sheet->NarrowToData(&range)) return 9;
  const int32_t count = sheet->CopyColumnToList(sheet->RangeText(range).c_str(), static_cast<int>(n), "system");
  if (count < 0) return 8;
  if (count == 0) return 9;
  return Gather("system", StatCellsName(n).c_str(), out);
}

}  // namespace

StatWizardOneWayAnovaPage::StatWizardOneWayAnovaPage(const UiRect& rect, bool sheetMode)
    : StatWizardInputPage(rect, kStatCmdOneWayAnova, kStatInputList, sheetMode) {}

// Stacks the filled rows into two parallel lists, one of level numbers and one of data, and runs
// the command on them. Rows holding {5,6} and {7} give AnovaA = {1,1,2} and AnovaD = {5,6,7}. With
// no row in use it returns 45.
int StatWizardOneWayAnovaPage::Calculate(std::vector<StatCalcParams>* records) {
  records->assign(1, StatCalcParams());
  commandTexts_.assign(1, "OneWayANOVA library\\AnovaA,library\\AnovaD");
  functionTexts_.clear();
  calculations_ = 0;
  // Old lists go first, so a run that stops early can't leave the previous analysis behind.
  McsDeleteVariable("library", "AnovaA");
  McsDeleteVariable("library", "AnovaD");
  StatSheetHost* sheet = StatWizSheet();
  std::vector<DecimalNumber> levels, data;
  int level = 0;
  for (int k = 0; k < 6; ++k) {
    StatWizardRow* row = anovaRows_[k];
    if (!row) continue;
    std::vector<DecimalNumber> values;
    if (sheet) {
      const std::string text = row->GetText();
      if (text.empty()) continue;
      if (const int e = GatherRange(sheet, text, static_cast<unsigned>(k), &values)) return e;
    } else {
      std::string folder, name;
      if (row->GetIndex() <= 0) continue;
      row->GetListSource(&folder, &name);
      if (const int e = Gather(folder.c_str(), name.c_str(), &values)) return e;
    }
    // Counted after the unused rows are skipped, so levels have no gaps: if the first and third
    // rows are filled, they are levels 1 and 2.
    ++level;
    for (const DecimalNumber& x : values) {
      levels.push_back(Level(level));
      data.push_back(x);
    }
  }
  if (level == 0) return 45;
  if (const int e = StatWizWriteList("library", "AnovaA", levels)) return e;
  if (const int e = StatWizWriteList("library", "AnovaD", data)) return e;
  return RunText(commandTexts_[0], &records->front());
}

StatWizardTwoWayAnovaPage::StatWizardTwoWayAnovaPage(const UiRect& rect, bool sheetMode)
    : StatWizardInputPage(rect, kStatCmdTwoWayAnova, kStatInputList, sheetMode) {
  // The base page's moves between rows are switched off, and scrolling works both ways because the
  // sheet's grid can be wider than the page.
  navigable_ = 0;
  SetScrollMode(kUiScrollVerticalAuto | kUiScrollHorizontalAuto);
  BuildSizeStage();
}

// Detaches the cells while the page is still whole. The slots are null afterwards, so the base
// destructor has nothing left to delete.
StatWizardTwoWayAnovaPage::~StatWizardTwoWayAnovaPage() { DropCellRows(); }

std::string StatWizardTwoWayAnovaPage::HelpText() const {
  const char* text = MsgGetText(2175 + stage_);
  return text ? text : "";
}

void StatWizardTwoWayAnovaPage::ClearChildren() {
  UiObject* c = firstChild;
  // The next child is noted before the current one is destroyed. The scroll bars are children too
  // and must survive. Cell rows have to be dropped beforehand, because rows_ still owns them.
  while (c) {
    UiObject* next = c->next;
    if (c != VBar() && c != HBar()) DestroyChild(c, false);
    c = next;
  }
}

void StatWizardTwoWayAnovaPage::DropCellRows() {
  for (StatWizardRow*& row : rows_) {
    if (row) row->DetachFrom(this);
    delete row;
    row = nullptr;
  }
  rowCount_ = 0;
}

void StatWizardTwoWayAnovaPage::BuildSizeStage() {
  const int L = clientRect.left, T = clientRect.top;
  auto* title = new UiTextButton(L + 5, T + 5, MsgGetText(2177), 0, 0x6041);
  title->RemoveStatus(kUiCanFocus);
  AddToEnd(title, false);
  struct SizeRow {
    int y;
    std::vector<std::pair<int, int>> sizes;
  };
  static const SizeRow kRows[] = {{18, {{2, 2}, {2, 3}, {2, 4}, {2, 5}}},
                                  {27, {{2, 6}, {2, 7}, {2, 8}, {2, 9}}},
                                  {40, {{3, 3}, {3, 4}, {3, 5}, {3, 6}}},
                                  {53, {{4, 4}}}};
  UiRadioButton* chosen = nullptr;
  // A row goes no higher than the row above it ends: the buttons are taller than the first
  // rows' spacing.
  int top = T;
  for (const SizeRow& r : kRows) {
    top = std::max(T + r.y, top);
    int x = L + 5, bottom = top;
    // The id holds both sizes as digits: 2 by 3 is 523, and Message takes it apart as 23 / 10 = 2
    // and 23 % 10 = 3. A size above 9 in the second place would break this. The largest tables
    // have 18 cells, and rows_ needs that many slots.
    for (const auto& [a, b] : r.sizes) {
      const std::string text = std::to_string(a) + "\xEE\x10" + std::to_string(b);
      auto* button = new UiRadioButton(x, top, text.c_str(), static_cast<uint16_t>(b + 10 * a + 500), 0xA000);
      AddToEnd(button, false);
      if (a == a_ && b == b_) chosen = button;
      x = button->realRect.right + 5;
      bottom = std::max<int>(bottom, button->realRect.bottom);
    }
    top = bottom + 1;
  }
  if (chosen) chosen->style |= kUiCtlPressed;
  CheckScrollBars();
}

void StatWizardTwoWayAnovaPage::BuildDataStage() {
  const int L = clientRect.left, T = clientRect.top;
  StatSheetHost* sheet = StatWizSheet();
  int bottom = T + 14;
  if (!sheet) {
    auto* title = new UiTextButton(L + 5, T + 5, MsgGetText(2177), 0, 0x6041);
    title->RemoveStatus(kUiCanFocus);
    AddToEnd(title, false);
  } else {
    for (const auto& [x, y, text] :
         {std::tuple<int, int, const char*>{L + 15, T + 2, "B"}, std::tuple<int, int, const char*>{L + 3, T + 14, "A"}}) {
      auto* band = new UiTextButton(x, y, text, 0, 0x6041);
      band->RemoveStatus(kUiCanFocus);
      AddToEnd(band, false);
    }
  }
  int n = 0;
  for (int i = 1; i <= a_; ++i) {
    // n numbers the cells along the rows of the table, and Calculate recovers both levels from it.
    // With lists the cells stand one below the other; with a sheet they form a grid, where cell
    // (2,3) starts at L + 107 and T + 25.
    for (int j = 1; j <= b_; ++j, ++n) {
      const std::string label = "(" + std::to_string(i) + "," + std::to_string(j) + ")";
      StatWizardRow* row;
      if (!sheet) {
        const int y = T + 14 + 14 * n;
        row = new StatListRow(Rect(L + kControlLeft, y, L + kControlRight, y + 55), static_cast<uint16_t>(n + 1),
                              label.c_str(), 0, false, true);
        row->SelectFirst();
        bottom = y + 14;
      } else {
        const int y = T + 14 + 11 * (i - 1);
        row = new StatEntryRow(L + 15 + 46 * (j - 1), y, 46, "", "", static_cast<uint16_t>(n + 1), false, false, L);
        bottom = y + 12;
      }
      rows_[n] = row;
      row->AttachTo(this);
    }
  }
  rowCount_ = n;
  AddExtent(bottom);
  // Works only because NextStage has already set stage_ to 1; FillFromSelection does nothing in
  // the size stage.
  if (sheet) FillFromSelection();
  LayoutRows();
}

void StatWizardTwoWayAnovaPage::FillFromSelection() {
  StatSheetHost* sheet = StatWizSheet();
  if (!sheet || stage_ != 1) return;
  SprdRange sel = sheet->Selection();
  if (!sheet->NarrowToData(&sel)) return;
  // Columns fill the cells in order of n. In a 2 by 2 table, four columns go to (1,1), (1,2),
  // (2,1) and (2,2). Surplus columns are ignored, and cells without a column keep their text.
  for (int n = 0; n < rowCount_ && sel.column1 + n <= sel.column2; ++n) {
    const auto column = static_cast<int16_t>(sel.column1 + n);
    if (rows_[n]) rows_[n]->SetText(sheet->RangeText(SprdRange{sel.row1, column, sel.row2, column}).c_str());
  }
}

// Moves from the choice of size to the cells. The size buttons go first, and stage_ changes before
// the build, which depends on it.
void StatWizardTwoWayAnovaPage::NextStage() {
  if (stage_ != 0) return;
  ClearChildren();
  stage_ = 1;
  BuildDataStage();
  CheckScrollBars();
  PostRedraw();
}

void StatWizardTwoWayAnovaPage::PreviousStage() {
  if (stage_ != 1) return;
  // The rows must be detached and deleted before ClearChildren, which would otherwise destroy
  // controls that they still hold. The chosen size is kept, so its button shows as pressed again.
  DropCellRows();
  ClearChildren();
  stage_ = 0;
  BuildSizeStage();
  PostRedraw();
}

int16_t StatWizardTwoWayAnovaPage::Message(UiMessage& message) {
  int id = 0, signal = 0;
  if (stage_ == 0 && SplitSignal(message, &id, &signal) && signal == 11 && id >= 522 && id <= 549) {
    a_ = (id - 500) / 10;
    b_ = (id - 500) % 10;
    return 0;
  }
  return StatWizardInputPage::Message(message);
}

// Builds three parallel lists, two of levels and one of data, from the cells and runs the command
// once. The first cell that can't be read ends the run with its code, before any of the new lists
// is written.
int StatWizardTwoWayAnovaPage::Calculate(std::vector<StatCalcParams>* records) {
  records->assign(1, StatCalcParams());
  commandTexts_.assign(1, "TwoWayANOVA library\\AnovaA,library\\AnovaB,library\\AnovaD");
  functionTexts_.clear();
  calculations_ = 0;
  for (const char* name : {"AnovaA", "AnovaB", "AnovaD"}) McsDeleteVariable("library", name);
  StatSheetHost* sheet = StatWizSheet();
  std::vector<DecimalNumber> as, bs, data;
  for (int n = 0; n < rowCount_ && n < kMaxRows; ++n) {
    StatWizardRow* row = rows_[n];
    if (!row) continue;
    std::vector<DecimalNumber> values;
    if (sheet) {
      const std::string text = row->GetText();
      if (text.empty()) continue;
      if (const int e = GatherRange(sheet, text, static_cast<unsigned>(n), &values)) return e;
    } else {
      std::string folder, name;
      if (row->GetIndex() <= 0) continue;
      row->GetListSource(&folder, &name);
      if (const int e = Gather(folder.c_str(), name.c_str(), &values)) return e;
    }
    for (const DecimalNumber& x : values) {
      // Levels come from the cell's position, so a skipped blank cell doesn't renumber the others.
      // With b_ = 3, cell n = 4 gives 4 / 3 + 1 = 2 and 4 % 3 + 1 = 2, the cell labelled (2,2).
      as.push_back(Level(n / b_ + 1));
      bs.push_back(Level(n % b_ + 1));
      data.push_back(x);
    }
  }
  if (const int e = StatWizWriteList("library", "AnovaA", as)) return e;
  if (const int e = StatWizWriteList("library", "AnovaB", bs)) return e;
  if (const int e = StatWizWriteList("library", "AnovaD", data)) return e;
  return RunText(commandTexts_[0], &records->front());
}
