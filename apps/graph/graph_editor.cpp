// The graph editor: its sheet book, its window, the statistics drawing variant and the
// hand-over of a built-in function's text to the graph window.
#include "apps/graph/graph_editor.h"

#include <cstring>
#include <memory>
#include <string>

#include "apps/graph/app_open_window.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/function_dialogs.h"
#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_memory.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/stat_graph_plot.h"
#include "apps/graph/store_data_dialog.h"
#include "apps/graph/value_dialogs.h"
#include "cas/core/cas_settings.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/widgets/icon_drop_button.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_message_window.h"
#include "ui/ui_progress.h"
#include "ui/ui_screen.h"

namespace {

// Key under which the sheet names are kept. SheetName, SetSheetName and the constructor must pass
// the same one, or a renamed tab would not find its name again.
constexpr char kSheetList[] = "Sheet";
constexpr uint16_t kMsgNotice = 3841;
// Built by the same formula as Cmd(), so the notebook id inside it is (40936 - 136) / 16 = 2550.
constexpr uint16_t kPageSignal = 128 + GraphSheetBook::kId * 16 + 8;  // 40936
constexpr int kLineHeight = 14;
constexpr int kScrollBarRoom = 12;
constexpr int kFieldLimit = 500;

// Message type that carries command c. 3155 gives 3155 * 16 + 136 = 50616. The result has 16 bits,
// so 4087 is the highest command that fits; 4088 would wrap round.
constexpr uint16_t Cmd(int c) { return static_cast<uint16_t>(c * 16 + 136); }
// Reverses Cmd(): 50616 - 128 = 50488, which is 3155 * 16 + 8, hence 3155. Remainder 11 is taken
// as the same command as remainder 8. Other types give -1, which matches no case in the Message
// methods and so falls through to the base class.
int CommandOf(const UiMessage& m) {
  if (m.type < 128) return -1;
  const int rest = m.type - 128;
  return (rest % 16 == 8 || rest % 16 == 11) ? rest / 16 : -1;
}

// Queues the command instead of calling Message, so the current handler returns before the target
// acts on it. Without a queue or a target the command is dropped silently.
void Post(UiObject* target, int command) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q || !target) return;
  UiMessage m;
  m.type = Cmd(command);
  m.SetCommand(static_cast<uint16_t>(command));
  m.target = target;
  q->Push(m);
}

bool IsGraphType(int type) { return (type >= 3123 && type <= 3134) || type == 3199; }
// Position of a graph type as set-up flag 31 stores it: 3123 to 3134 become 0 to 11, and 3199,
// outside that run, becomes 12. Call it only for a type that IsGraphType accepts.
int TypeIndex(int type) { return type == 3199 ? 12 : type - 3123; }
// Inverse of TypeIndex: 7 gives 3130 and 12 gives 3199. A flag value outside 0 to 12 falls back to
// 3123.
int TypeOfFlag(int flag) { return flag == 12 ? 3199 : (flag >= 0 && flag <= 11 ? 3123 + flag : 3123); }

// The first n characters of a text.
std::string FirstChars(const MbString& text, int n) {
  // The cut is found by counting characters, not bytes, so a multi-byte character is never split.
  const char* start = text.Text();
  const char* end = MbStringCharPtr(text, n);
  return *end ? std::string(start, static_cast<size_t>(end - start)) : std::string(start);
}

// Turns a stored token text into the text a line shows, cut to kFieldLimit characters. A null or
// empty body gives an empty string, so BuildLines can pass the pointers of a slot that holds one
// body only.
std::string Display(const char* tokens) {
  if (!tokens || !*tokens) return "";
  MbString text;
  DetokenTextString(&text, tokens);
  return FirstChars(text, kFieldLimit);
}

void FocusObject(UiObject* object) {
  if (object)
    if (ObjectManager* m = UiGetObjectManager()) m->SetFocus(object);
}

// --- menus (records last first) -----------------------------------------------------------------

const EditorMenuRecord kSheetMenu[] = {
    {nullptr, 757, 3154, 0, nullptr},
    {nullptr, 758, 3156, 0, nullptr},
    {},
};
const EditorMenuRecord kInequalityMenu[] = {
    {nullptr, 1541, 3191, kEditorMenuRadio, nullptr},
    {nullptr, 1542, 3190, kEditorMenuRadio, nullptr},
    {},
};
// The "Built-In" items: the templates as their texts, the last first; without the sin, cos
// and tan templates (3 to 5) while the engine's symbolic block is 1.
const EditorMenuRecord* BuiltInMenu(bool reduced) {
  // Both lists are static because the menu records keep pointers to them. Each has one element
  // more than there are templates; the elements left unfilled stay empty and end the list, as the
  // {} does in the constant tables.
  static EditorMenuRecord full[BuiltInFunctionDialog::kTemplates + 1];
  static EditorMenuRecord fewer[BuiltInFunctionDialog::kTemplates + 1];
  static bool made = false;
  if (!made) {
    made = true;
    int n = 0, m = 0;
    for (int i = BuiltInFunctionDialog::kTemplates - 1; i >= 0; --i) {
      // The command is 3143 plus the template's index, which GraphEditorWindow::Message undoes
      // with command - 3143. Skipping templates in the reduced list therefore leaves the other
      // commands unchanged.
      const EditorMenuRecord r{BuiltInFunctionDialog::Template(i), -1, static_cast<uint16_t>(3143 + i), 0, nullptr};
      full[n++] = r;
      if (i < 3 || i > 5) fewer[m++] = r;
    }
  }
  return reduced ? fewer : full;
}

const EditorMenuRecord* GraphMenu(bool reduced) {
  // Row 0 holds the full menu and row 1 the reduced one. They are filled once and differ only in
  // the built-in submenu, so the returned pointers stay valid for the whole run.
  static EditorMenuRecord menus[2][6];
  static bool made = false;
  if (!made) {
    made = true;
    for (int k = 0; k < 2; ++k) {
      EditorMenuRecord* r = menus[k];
      r[0] = {nullptr, 672, 0, 0, kSheetMenu};
      r[1] = {nullptr, 1543, 0, 0, kInequalityMenu};
      r[2] = {nullptr, 756, 0, 0, BuiltInMenu(k == 1)};
      r[3] = {nullptr, 1534, 3197, 0, nullptr};
      r[4] = {nullptr, 749, 3089, 0, nullptr};
      r[5] = {};
    }
  }
  return menus[reduced ? 1 : 0];
}
const EditorMenuRecord kGMemMenu[] = {
    {nullptr, 145, 3141, 0, nullptr},
    {nullptr, 148, 3142, 0, nullptr},
    {},
};
const EditorMenuRecord kTypeMenu[] = {
    {nullptr, 1540, 3199, kEditorMenuRadio, nullptr}, {nullptr, 731, 3134, kEditorMenuRadio, nullptr},
    {nullptr, 730, 3132, kEditorMenuRadio, nullptr},  {nullptr, 729, 3130, kEditorMenuRadio, nullptr},
    {nullptr, 728, 3128, kEditorMenuRadio, nullptr},  {nullptr, 727, 3133, kEditorMenuRadio, nullptr},
    {nullptr, 726, 3131, kEditorMenuRadio, nullptr},  {nullptr, 725, 3129, kEditorMenuRadio, nullptr},
    {nullptr, 724, 3127, kEditorMenuRadio, nullptr},  {nullptr, 723, 3126, kEditorMenuRadio, nullptr},
    {nullptr, 722, 3124, kEditorMenuRadio, nullptr},  {nullptr, 721, 3125, kEditorMenuRadio, nullptr},
    {nullptr, 720, 3123, kEditorMenuRadio, nullptr},  {},
};
const EditorMenuRecord kEditMenu[] = {
    {nullptr, 48, 1914, 0, nullptr}, {nullptr, 0, 0, kEditorMenuSeparator, nullptr}, {nullptr, 47, 1030, 0, nullptr},
    {nullptr, 46, 1028, 0, nullptr}, {nullptr, 45, 1027, 0, nullptr},                   {nullptr, 44, 1026, 0, nullptr},
    {},
};
const EditorMenuRecord* EditorMenus(bool reduced) {
  static EditorMenuRecord menus[2][5];
  static bool made = false;
  if (!made) {
    made = true;
    for (int k = 0; k < 2; ++k) {
      EditorMenuRecord* r = menus[k];
      r[0] = {"\xEE\x83", 110, 0, 0, GraphMenu(k == 1)};
      r[1] = {nullptr, 666, 0, 0, kGMemMenu};
      r[2] = {nullptr, 719, 0, 0, kTypeMenu};
      r[3] = {nullptr, 41, 0, 0, kEditMenu};
      r[4] = {};
    }
  }
  return menus[reduced ? 1 : 0];
}

// The entries stand in the order of TypeIndex, so the value of set-up flag 31 serves directly as
// the selection of the button. Entry 12 is 3199, and entry 13, without icon or command, ends the
// list.
const IconChoice* TypeChoices() {
  static IconChoice choices[14];
  for (int i = 0; i < 13; ++i) {
    const int type = i == 12 ? 3199 : 3123 + i;
    choices[i] = {UiChoiceIcon(UiChooser::kGraphType, type), static_cast<uint16_t>(type)};
  }
  choices[13] = {nullptr, 0};
  return choices;
}

// The statistics graphs prepared for the graph window and not taken yet.
struct PendingPlots {
  // Owned by this holder until GraphTakePreparedStatPlots sets it to null; whatever is left at
  // exit is released by the destructor.
  StatGraphPlot** plots = nullptr;
  ~PendingPlots() { Free(); }
  void Free() {
    if (plots) StatPlotArrayRelease(plots);
    plots = nullptr;
  }
};
PendingPlots& PreparedPlots() {
  static PendingPlots pending;
  return pending;
}

// The built-in function text nobody has taken yet.
std::unique_ptr<char[]>& PendingText() {
  static std::unique_ptr<char[]> pending;
  return pending;
}

}  // namespace

const EditorMenuRecord* GraphEditorMenus(bool reduced) { return EditorMenus(reduced); }

// --- GraphSheetBook ----------------------------------------------------------------------------

std::string GraphSheetBook::DefaultSheetName(int sheet) {
  return std::string(MsgGetText(kSheetMessage)) + std::to_string(sheet + 1);
}

// Falls back to the numbered default both when the sheet has no stored element and when its stored
// name is empty.
std::string GraphSheetBook::SheetName(int sheet) {
  std::string name;
  if (!GraphSheetElement(kSheetList, sheet, &name) || name.empty()) return DefaultSheetName(sheet);
  return name;
}

// Prepares the tabs and the page but makes no lines. The creator adds the book to its window and
// then calls BuildLines, which looks at the parent to decide about the focus.
GraphSheetBook::GraphSheetBook(const UiRect& rect) : UiNotebook(rect, kTextLabels, kSheets, 8) {
  id = kId;
  const int sheet = Graph2DGetItem0();
  // The remembered sheet comes from stored data; a number outside the book opens sheet 0.
  sheet_ = sheet >= 0 && sheet < kSheets ? sheet : 0;
  // Has to run before the loop below reads the names for the tabs.
  EditorSheetNamesFollowLanguage(kSheetList, kSheets);
  for (int i = 0; i < kSheets; ++i) SetPageText(i, SheetName(i).c_str());
  type_ = TypeOfFlag(StupGetFlag(31));
  client_ = EditorSheetBookPage(this, kSheets);
  SelectPage(sheet_);
}

UiObject* GraphSheetBook::FocusTarget() { return EditorSheetFirstField(client_); }

void GraphSheetBook::Resize(const UiRect& rect) { EditorSheetBookResize(this, client_, rect); }

void GraphSheetBook::Redraw() { EditorSheetBookRedraw(this); }

// Replaces the lines of the page by new ones made from the stored slots of the current sheet. The
// lines are built from storage alone, so a caller that wants to keep what is being typed stores it
// first, as OnTabPress does.
void GraphSheetBook::BuildLines() {
  EditorSheetLine* old[kLinesPerSheet + 4];
  const int n = EditorSheetLines(client_, old, kLinesPerSheet + 4);
  for (int i = 0; i < n; ++i) client_->DestroyChild(old[i], false);
  int top = client_->clientRect.top;
  const int left = client_->clientRect.left, right = client_->realRect.right - kScrollBarRoom;
  for (int i = 1; i <= kLinesPerSheet; ++i) {
    // Slots count from 1 across all sheets: sheet 0 has slots 1 to kLinesPerSheet, and sheet 1
    // starts at kLinesPerSheet + 1.
    const int slot = sheet_ * kLinesPerSheet + i;
    const char* body = nullptr;
    const char* ytBody = nullptr;
    GraphFuncAttr attr{};
    GraphFuncLine* line = nullptr;
    const UiRect rect = UiRect::Of(left, top, right, top + kLineHeight);
    if (GraphFuncLookup(slot, &body, &ytBody, &attr) == 1) {
      // The texts are copied before anything can move main memory.
      const std::string main = Display(body), second = Display(ytBody);
      uint16_t type = 0;
      // The first two attribute bytes hold the type command. They are copied out because a byte
      // array need not be aligned for a 16-bit read.
      std::memcpy(&type, attr.bytes, 2);
      // A slot holding only ytN, or a word of no known type, still shows its text.
      if (!body && ytBody) type = kGraphTypeParametric;
      if (!IsGraphType(type)) type = kGraphTypeY;
      line = new GraphFuncLine(rect, main.c_str(), second.c_str(), slot, type);
      // Attribute byte 2 is the line style, 0 to 5; a larger value shows as style 0. Byte 3 is the
      // selection mark, set by any value but 0.
      line->SetStyleFlag(attr.bytes[2] <= 5 ? attr.bytes[2] : 0);
      line->SetSelectedFlag(attr.bytes[3] != 0);
    } else {
      // An empty slot gets the type chosen last, so a new function starts with the type the tool
      // bar shows.
      line = new GraphFuncLine(rect, nullptr, nullptr, slot, type_);
    }
    client_->Add(line, false);
    // Uses the bottom the line really has instead of adding kLineHeight, so a line that made
    // itself taller does not overlap the next one. One pixel stays free between lines.
    top = line->realRect.bottom + 1;
  }
  EditorSheetRestack(client_, nullptr);
  // Rebuilding destroyed the field that may have had the focus, so the first field of the sheet
  // takes it. A window that is not active must not pull the focus to itself.
  if (auto* window = dynamic_cast<AppWindow*>(parent); window && window->IsActive()) FocusObject(FocusTarget());
}

// Stores the lines of the page. Callers read 0 as success and give up a sheet change or the
// opening of a window on any other result.
int GraphSheetBook::StoreAll(int report) { return EditorSheetStoreAll(client_, report, 100 / kLinesPerSheet, false); }

int GraphSheetBook::TabAt(UiPoint p) const { return EditorSheetTabAt(this, p); }

// A press on another tab stores the lines and selects that page; the page signal then loads its
// lines. A press on the current tab only arms it, and the release over the same tab asks for a new
// name. When storing fails nothing is selected or armed, so the entry stays in view.
void GraphSheetBook::OnTabPress(UiPoint p) {
  armed_ = false;
  const int index = TabAt(p);
  if (index < 0) return;
  if (StoreAll(1) != 0) return;
  if (index == sheet_)
    armed_ = true;
  else
    SelectPage(index);
}

// Changes the sheet from code instead of by a tab. The stored sheet number is updated along with
// sheet_, since command 3121 compares the two. A number outside the book is ignored.
void GraphSheetBook::ShowSheet(int sheet) {
  if (sheet < 0 || sheet >= kSheets) return;
  SelectPage(sheet);
  sheet_ = sheet;
  Graph2DSetItem0(sheet_);
  BuildLines();
  Redraw();
}

// Always renames the sheet in sheet_; renaming another one means setting sheet_ for the time of
// the call.
void GraphSheetBook::SetSheetName(const std::string& name) {
  EditorSheetRename(this, kSheetList, sheet_, name.c_str());
}

void GraphSheetBook::RelayoutAfterResize() {
  EditorSheetRestack(client_, nullptr);
  EditorSheetScrollToFocus(client_, 0);
}

// Pen messages and the page signal are handled by type first, then the message is decoded as a
// command. What neither part knows goes to UiNotebook.
int16_t GraphSheetBook::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgPenDown:
      OnTabPress(m.Point());
      return 0;
    case kUiMsgPenUp:
      // The tab must be armed and the pen still over it, so sliding off the tab before lifting the
      // pen asks for no name.
      if (armed_ && TabAt(m.Point()) == sheet_) Post(this, 3155);
      armed_ = false;
      return 0;
    case kUiMsgPenLeave:
      armed_ = false;
      return 0;
    case kUiMsgCommand:
      // Commands 608 and 609 end here and never reach UiNotebook.
      if (m.CommandCode() == 608 || m.CommandCode() == 609) return 0;
      break;
    case kPageSignal:
      // The notebook has already changed its page, so the book only follows: it takes over the
      // number, remembers it and loads the lines of that sheet.
      sheet_ = SelectedPage();
      Graph2DSetItem0(sheet_);
      BuildLines();
      Redraw();
      return 0;
    default:
      break;
  }
  const int command = CommandOf(m);
  if (IsGraphType(command)) {
    type_ = command;
    ObjectManager* manager = UiGetObjectManager();
    // Read once before any line changes its type, because the test below needs the field that had
    // the focus at the start.
    UiObject* focus = manager ? manager->GetInputTarget() : nullptr;
    EditorSheetLine* lines[kLinesPerSheet + 4];
    const int n = EditorSheetLines(client_, lines, kLinesPerSheet + 4);
    for (int i = 0; i < n; ++i) {
      auto* line = static_cast<GraphFuncLine*>(lines[i]);
      const bool inSecond = focus && focus == line->SecondField();
      line->SetTypeIfEmpty(command);
      // The second field belongs to the parametric type. When its line has just become another
      // type, the focus moves to the main field so that typing does not go to a field no longer in
      // use.
      if (inSecond && line->Type() != kGraphTypeParametric) FocusObject(line->MainField());
    }
    RelayoutAfterResize();
    return 0;
  }
  switch (command) {
    case 3121:
      BuildLines();
      Redraw();
      return 0;
    case 1914:
      // Clears every slot of every sheet, while command 3157 below clears the current sheet alone.
      // The confirmation was already asked by the window.
      for (int slot = 1; slot <= kSheets * kLinesPerSheet; ++slot) GraphFuncDeleteSlot(slot);
      for (int i = 0; i < kSheets; ++i) {
        const int keep = sheet_;
        // sheet_ is pointed at each sheet in turn because SetSheetName works on it, and is put
        // back after each call.
        sheet_ = i;
        SetSheetName(DefaultSheetName(i));
        sheet_ = keep;
      }
      type_ = kGraphTypeY;
      sheet_ = 0;
      Graph2DSetItem0(0);
      SelectPage(0);
      BuildLines();
      Redraw();
      return 0;
    case 3155: {
      std::string text;
      // A cancelled dialog leaves the name alone, while an accepted empty text brings back the
      // default name.
      if (!EditorSheetAskName(&text)) return 0;
      SetSheetName(!text.empty() ? text : DefaultSheetName(sheet_));
      return 0;
    }
    case 3154:
      SetSheetName(DefaultSheetName(sheet_));
      return 0;
    case 3141:
    case 3142: {
      const bool recall = command == 3141;
      // The dialog writes the chosen folder and name into these buffers, so they are declared
      // before it and outlive it. Starting them at zero makes the test for an empty name valid
      // when nothing was entered.
      char folder[StoreDataDialog::kNameBytes + 1] = {};
      char name[StoreDataDialog::kNameBytes + 1] = {};
      std::unique_ptr<StoreDataDialog> dialog(
          new StoreDataDialog(MsgGetText(recall ? 87 : 89), folder, name, 80, recall));
      if (EditorRunDialog(dialog.get()) != 1002 || !name[0]) return 0;
      // The dialog goes away before the memory is touched or an error box appears.
      dialog.reset();
      // After a recall the window is asked by a posted 3188 to replace the book. Calling it
      // directly would destroy this book while its own Message is still running.
      const int code = recall ? GraphMemRecall(folder, name) : GraphMemStore(folder, name);
      if (code != 0)
        SysShowError(code, 0);
      else if (recall)
        Post(parent, 3188);
      return 0;
    }
    case 3157:
      for (int i = 1; i <= kLinesPerSheet; ++i) GraphFuncDeleteSlot(sheet_ * kLinesPerSheet + i);
      BuildLines();
      Redraw();
      SetSheetName(DefaultSheetName(sheet_));
      return 0;
    default:
      break;
  }
  return UiNotebook::Message(m);
}

// --- GraphEditorWindow -------------------------------------------------------------------------

GraphEditorWindow::GraphEditorWindow(const UiRect& rect, AppFrame* frame) : AppWindow(rect, nullptr, nullptr, frame) {
  type = kNumber;
  // Throws away a change mark left from before the window existed; the constructor reads the
  // current data anyway.
  McsTestAndClearAppChangeBit(kNumber);
  auto* book = new GraphSheetBook(clientRect);
  Add(book, false);
  // Order matters: the book needs its parent before the lines are built, and FocusTarget has a
  // first field to return only once there are lines.
  book->BuildLines();
  SetFocusTarget(book->FocusTarget());
}

// Mode 3204 gives the statistics variant; every other mode gives the plain editor.
AppWindow* GraphEditorWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow*) {
  if (mode == 3204) return new GraphEditorWindowAlt(rect, frame);
  return new GraphEditorWindow(rect, frame);
}

// Searches the children on each call instead of keeping a pointer, because ReplaceBook exchanges
// the book during the window's life.
GraphSheetBook* GraphEditorWindow::FindSheetBook() const {
  for (UiObject* c = firstChild; c; c = c->next)
    if (c->type == UiNotebook::kType)
      if (auto* book = dynamic_cast<GraphSheetBook*>(c)) return book;
  return nullptr;
}

void GraphEditorWindow::Resize(const UiRect& rect) { EditorSheetResize(this, rect); }

void GraphEditorWindow::SetActive() {
  AppWindow::SetActive();
  SetTypeSelector(StupGetFlag(31));
  // The way inequalities combine stands ticked in its menu as set-up flag 33 holds it.
  const bool orPlot = StupGetFlag(33) == 1;
  SetMenuItemSelected(3190, !orPlot);
  SetMenuItemSelected(3191, orPlot);
}

void GraphEditorWindow::SetInactive() {
  AppWindow::SetInactive();
  // The change mark is cleared on leaving as well, so changes made while this window was active
  // are not taken for new ones later.
  McsTestAndClearAppChangeBit(kNumber);
}

UiObject* GraphEditorWindow::CreateStatusLine() { return new AppStatusBar(0); }

void GraphEditorWindow::SetupStatusLine(UiObject* statusLine) {
  if (!AppStatusBar::RefreshIfBar(statusLine)) AppWindow::SetupStatusLine(statusLine);
}

void GraphEditorWindow::RefreshStatusBar() {
  AppStatusBar::RefreshIfBar(StatusLine());
}

void GraphEditorWindow::SetTypeSelector(int index) {
  // There is no selector before the tool bar is made, after DropBars and in the statistics
  // variant; the call then does nothing. An index outside 0 to 12 selects the first type.
  if (typeSelector_) typeSelector_->SetSelection(index >= 0 && index <= 12 ? index : 0);
}

ToolBar* GraphEditorWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  // The commands the graph window's bar offers too look the same here: the one table's.
  bar->AddToolButton(EditorTableToolButton(3097), false);
  bar->AddToolButton(EditorTableToolButton(3102), false);
  UiRect r = ToolButtonRect();
  typeSelector_ = new IconDropButton(r, TypeChoices(), 5, IconDropButton::kColumnsFixed, kUiCtlEnabled);
  SetTypeSelector(StupGetFlag(31));
  bar->AddToolButton(typeSelector_, false);
  for (uint16_t command : {1905, 3005, 3103}) bar->AddToolButton(EditorTableToolButton(command), false);
  return bar;
}

void GraphEditorWindow::DropBars() {
  // Cleared before the base class drops the bars, so that SetTypeSelector cannot reach a button
  // that is gone.
  typeSelector_ = nullptr;
  AppWindow::DropBars();
}

const UiMenuLongItem* GraphEditorWindow::MenuItems() const {
  // The block pointer is only compared with the value 1, never followed; 1 selects the menu
  // without the sin, cos and tan templates.
  return EditorMenuTable(EditorMenus(reinterpret_cast<uintptr_t>(CasGetSymbolicBlock()) == 1));
}

// Exchanges the whole book at the same place. The new one reads the sheet number, the names and
// the type again, which rebuilding the lines alone would not do; a recall, which may change all of
// these, needs it.
void GraphEditorWindow::ReplaceBook() {
  GraphSheetBook* old = FindSheetBook();
  const UiRect rect = old ? old->realRect : clientRect;
  if (old) DestroyChild(old, false);
  auto* book = new GraphSheetBook(rect);
  Add(book, false);
  book->BuildLines();
  if (IsActive()) FocusObject(book->FocusTarget());
  PostRedraw();
}

// Messages that are no plain commands are dealt with first: focus, leaving, notices, the page
// signal and delete. Then come the graph types and the single commands. The book gets those that
// concern its sheets, and the rest goes to AppWindow.
int16_t GraphEditorWindow::Message(UiMessage& m) {
  GraphSheetBook* book = FindSheetBook();
  if (!book) return AppWindow::Message(m);
  if (EditorSheetFocusLine(this, book->FocusTarget(), m)) return 0;
  if (m.type == kUiMsgQuitRequest || m.type == kUiMsgSaveRequest || m.type == kUiMsgAskLeave) {
    // The result is ignored on purpose of the flow: a line that cannot be stored does not hold up
    // leaving, and the base class still answers the request.
    book->StoreAll(0);
    return AppWindow::Message(m);
  }
  if (m.type == kMsgNotice) {
    // Notices only refresh the view. 1907 also puts the type for empty lines back to y before the
    // posted 3121 rebuilds them; 1911 touches the status bar alone; 1914 rebuilds the lines.
    if (m.data == 1907) {
      RefreshStatusBar();
      book->SetCurrentType(kGraphTypeY);
      Post(this, 3121);
    } else if (m.data == 1911) {
      RefreshStatusBar();
    } else if (m.data == 1914) {
      Post(this, 3121);
    }
    return AppWindow::Message(m);
  }
  if (m.type == kPageSignal) return book->Message(m);
  // This is Cmd(1029), since 1029 * 16 + 136 = 16600. It becomes message type 47 for the focused
  // field if that is a math edit control, and is used up even when no such field has the focus.
  if (m.type == 16600) {
    if (ObjectManager* manager = UiGetObjectManager())
      if (UiObject* focus = manager->GetInputTarget(); focus && focus->type == MathEditControl::kType) {
        UiMessage del;
        del.type = 47;
        del.target = focus;
        focus->Message(del);
      }
    return 0;
  }
  const int command = CommandOf(m);
  // Null when the status line is of another class, which is why each use below tests it.
  auto* bar = dynamic_cast<AppStatusBar*>(StatusLine());
  if (IsGraphType(command)) {
    // The type is remembered as its index, for example 3199 as 12, so that a later book or tool
    // bar starts with it. The book then applies it to its lines.
    StupSetFlag(31, static_cast<uint8_t>(TypeIndex(command)));
    SetTypeSelector(TypeIndex(command));
    if (bar) {
      if (command == 3199) {
        bar->EnterTextMode();
        bar->ShowRangeHint(1);
      } else {
        bar->LeaveTextMode();
      }
    }
    return book->Message(m);
  }
  switch (command) {
    case 3121:
      if (IsActive()) SetTypeSelector(StupGetFlag(31));
      // If the remembered sheet is still the one shown, new lines are enough. Otherwise something
      // else changed the sheet, and a new book opens at the remembered one.
      if (book->Sheet() == Graph2DGetItem0())
        book->Message(m);
      else
        ReplaceBook();
      return 0;
    case 3188:
      ReplaceBook();
      return 0;
    case 3122:
      book->StoreAll(1);
      return 0;
    case 3089: case 3097: case 3102: case 3103: case 3197: case 3005:
      // The other window works from the stored functions, so it opens only when every line could
      // be stored; after a failure the editor stays.
      if (book->StoreAll(1) == 0) AppOpenWindow(command, 0, 1);
      return 0;
    case 1914:
      // Nothing is changed unless the answer is 1002. The flag, selector and sheet number are
      // reset here, and the book then deletes the slots and names.
      if (SysConfirmClearAll() != 1002) return 0;
      StupSetFlag(31, 0);
      SetTypeSelector(0);
      Graph2DSetItem0(0);
      if (bar) bar->LeaveTextMode();
      return book->Message(m);
    case 3190: case 3191:
      StupSetFlag(33, command == 3191 ? 1 : 0);
      SetMenuItemSelected(3190, command == 3190);
      SetMenuItemSelected(3191, command == 3191);
      return 0;
    case 3156:
      // Confirmed here, carried out by the book: the posted 3157 clears the slots and the name of
      // its current sheet.
      if (ShowConfirmBox(MsgGetText(758), MsgGetText(161)) == 1002) Post(book, 3157);
      return 0;
    case 3143: case 3144: case 3145: case 3146: case 3147: case 3148:
    case 3149: case 3150: case 3151: case 3152: case 3153: {
      MbString result;
      std::unique_ptr<BuiltInFunctionDialog> dialog(new BuiltInFunctionDialog(command - 3143, &result));
      // The dialog fills result, which is declared first and so outlives it. 3143 opens template 0
      // and 3153 template 10.
      const int answer = EditorRunDialog(dialog.get());
      dialog.reset();
      if (answer == 1002 && result.ByteLength() > 0) GraphHandOverBuiltInText(result.Text());
      return 0;
    }
    case 3141: case 3142: case 3154:
      return book->Message(m);
    default:
      break;
  }
  return AppWindow::Message(m);
}

// --- the statistics drawing variant ------------------------------------------------------------

GraphEditorWindowAlt::GraphEditorWindowAlt(const UiRect& rect, AppFrame* frame) : GraphEditorWindow(rect, frame) {}

// This bar has no type selector. typeSelector_ is set to null so that the inherited handlers,
// which still call SetTypeSelector, have no effect on it.
ToolBar* GraphEditorWindowAlt::CreateToolBar() {
  if (!Frame()) return nullptr;
  typeSelector_ = nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  bar->AddToolButton(EditorTableToolButton(3091), false);
  bar->AddToolButton(EditorTableToolButton(212), false);
  static IconChoice tools[3];
  tools[0] = {UiToolIcon(3097), 3097};
  tools[1] = {UiToolIcon(3102), 3102};
  tools[2] = {nullptr, 0};
  UiRect r = ToolButtonRect();
  bar->AddToolButton(new IconDropButton(r, tools, 2, IconDropButton::kColumnsFixed, kUiCtlEnabled), false);
  bar->AddToolButton(EditorTableToolButton(1905), false);
  return bar;
}

int16_t GraphEditorWindowAlt::Message(UiMessage& m) {
  if (m.type == Cmd(3091)) {
    GraphSheetBook* book = FindSheetBook();
    // Storing comes first because the graphs are prepared from stored data; a line that fails to
    // store stops the drawing.
    if (!book || book->StoreAll(1) != 0) return 0;
    StatGraphPlot** plots = nullptr;
    // With graphs prepared, the window of command 3093 is opened with their address as its value.
    // With none, the plain graph window command 3097 is used and no value is passed.
    if (StaPlotArrayCreate(&plots, 0, nullptr, 1) && plots) {
      // The prepared graphs stay ours until the graph window takes them.
      if (!AppOpenWindow(3093, GraphHandOverStatPlots(plots), 1)) GraphFreePreparedStatPlots();
    } else {
      StatPlotArrayRelease(plots);
      AppOpenWindow(3097, 0, 1);
    }
    return 0;
  }
  return GraphEditorWindow::Message(m);
}

// --- the built-in function's text --------------------------------------------------------------

void GraphHandOverBuiltInText(const char* resultText) {
  GraphFreePendingBuiltInText();
  const MbString whole(resultText ? resultText : "");
  // Skips the first two characters, the left side and the equals sign: "y=x^2" is handed over as
  // "x^2".
  const char* tail = MbStringCharPtr(whole, 2);
  const size_t n = std::strlen(tail);
  std::unique_ptr<char[]> buffer(new char[n + 1]);
  std::memcpy(buffer.get(), tail, n + 1);
  // The address is read before the buffer moves into the holder. Moving a unique_ptr does not move
  // the buffer, so the number still identifies it in GraphTakeBuiltInText.
  const intptr_t value = reinterpret_cast<intptr_t>(buffer.get());
  PendingText() = std::move(buffer);
  // No window means no message: nobody will take the buffer.
  if (!AppOpenWindow(3090, value, 1)) GraphFreePendingBuiltInText();
}

// Hands the text over once. The number must be the address of the pending buffer; an old or
// foreign one gives null and leaves the buffer where it is. After success the caller owns the text
// and frees it with delete[].
char* GraphTakeBuiltInText(intptr_t value) {
  std::unique_ptr<char[]>& pending = PendingText();
  if (!pending || reinterpret_cast<intptr_t>(pending.get()) != value) return nullptr;
  return pending.release();
}

// Lets a caller look without taking: the holder stays the owner, and the pointer ends with the
// next hand-over or free.
const char* GraphPendingBuiltInText() { return PendingText().get(); }

void GraphFreePendingBuiltInText() { PendingText().reset(); }

intptr_t GraphHandOverStatPlots(StatGraphPlot** plots) {
  if (!plots) return 0;
  PendingPlots& pending = PreparedPlots();
  // An older set that was never taken is released here. Handing over the same array twice must not
  // release it, hence the comparison.
  if (pending.plots != plots) pending.Free();
  pending.plots = plots;
  return reinterpret_cast<intptr_t>(plots);
}

// Works like GraphTakeBuiltInText: only the matching number gets the array, and only once. The
// caller then has to release it with StatPlotArrayRelease.
StatGraphPlot** GraphTakePreparedStatPlots(intptr_t value) {
  PendingPlots& pending = PreparedPlots();
  if (!pending.plots || reinterpret_cast<intptr_t>(pending.plots) != value) return nullptr;
  StatGraphPlot** plots = pending.plots;
  pending.plots = nullptr;
  return plots;
}

void GraphFreePreparedStatPlots() { PreparedPlots().Free(); }
