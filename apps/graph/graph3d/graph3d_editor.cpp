// The 3D graph editor: its sheet book of Graph3DFunctionLines and its window.
#include "apps/graph/graph3d/graph3d_editor.h"

#include <cstring>
#include <memory>
#include <string>

#include "apps/graph/app_open_window.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/editor_sheet.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph3d/graph3d_line.h"
#include "apps/graph/graph3d/graph3d_store.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/value_dialogs.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/widgets/icon_drop_button.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_controls.h"
#include "ui/ui_message_window.h"
#include "ui/ui_progress.h"
#include "ui/ui_screen.h"

namespace {

constexpr char kSheetList[] = "Sheet3D";
constexpr uint16_t kMsgNotice = 3841;
// The press signal of the book's own id, in the same coding as Cmd. It announces a page change,
// and both the window and the book react to it.
constexpr uint16_t kPageSignal = 128 + Graph3DSheetBook::kId * 16 + 8;
constexpr int kLineHeight = 10;
constexpr int kScrollBarRoom = 12;
constexpr int kFieldLimit = 500;
constexpr uint16_t kTextButtonStyle = 0x8080;
constexpr char kCharS[] = "\xED\xB4";  // command 3000
constexpr char kCharT[] = "\xED\xB3";  // command 3001

// 136 is the signal base 128 plus the press signal 8, so command 3000 becomes type 48136.
constexpr uint16_t Cmd(int c) { return static_cast<uint16_t>(c * 16 + 136); }
// The reverse of Cmd, which also accepts signal 11: types 48136 and 48139 both give command 3000.
// Anything else gives -1, which matches no case in the switches that use it.
int CommandOf(const UiMessage& m) {
  if (m.type < 128) return -1;
  const int rest = m.type - 128;
  return (rest % 16 == 8 || rest % 16 == 11) ? rest / 16 : -1;
}

// The display text of a stored body, cut to the fields' limit on a character boundary.
std::string Display(const char* tokens) {
  // A body that does not expand is shown as empty, unlike GraphReadableFormula, which falls back
  // to the text itself.
  if (!tokens || !*tokens) return "";
  MbString text;
  DetokenTextString(&text, tokens);
  const char* start = text.Text();
  // end is the place where the limit falls; a zero byte there means that the whole text fits.
  const char* end = MbStringCharPtr(text, kFieldLimit);
  return *end ? std::string(start, static_cast<size_t>(end - start)) : std::string(start);
}

void FocusObject(UiObject* object) {
  if (object)
    if (ObjectManager* m = UiGetObjectManager()) m->SetFocus(object);
}

// May be null, with no object manager or with nothing focused, so callers test the result before
// they use it.
UiObject* FocusedObject() {
  ObjectManager* m = UiGetObjectManager();
  return m ? m->GetInputTarget() : nullptr;
}

// Menu records, the last item first.
const EditorMenuRecord kSheetMenu[] = {
    {nullptr, 758, 3156, 0, nullptr},
    {nullptr, 757, 3154, 0, nullptr},
    {},
};
const EditorMenuRecord kEditMenu[] = {
    {nullptr, 48, 1914, 0, nullptr}, {nullptr, 0, 0, kEditorMenuSeparator, nullptr},
    {nullptr, 47, 1030, 0, nullptr}, {nullptr, 46, 1028, 0, nullptr},
    {nullptr, 45, 1027, 0, nullptr}, {nullptr, 44, 1026, 0, nullptr},
    {nullptr, 0, 0, kEditorMenuSeparator, nullptr}, {nullptr, 123, 1029, 0, nullptr},
    {},
};
const EditorMenuRecord kMenus[] = {
    {nullptr, 672, 0, 0, kSheetMenu},
    {nullptr, 41, 0, 0, kEditMenu},
    {},
};

// The array is static because the drop button is given a pointer to it. The order matters: index 0
// is the Z form and 1 the parametric one, as SetTypeSelector assumes.
const IconChoice* TypeChoices() {
  static IconChoice choices[3];
  choices[0] = {UiChoiceIcon(UiChooser::kGraph3dType, kGraph3DTypeZ), kGraph3DTypeZ};
  choices[1] = {UiChoiceIcon(UiChooser::kGraph3dType, kGraph3DTypeParametric), kGraph3DTypeParametric};
  choices[2] = {nullptr, 0};
  return choices;
}

}  // namespace

// Queues the command instead of running it, so it is handled after the current message has
// finished. Both the type and the command code are set, since receivers may look at either.
// Without a queue or a target nothing is posted.
void AppPostCommand(int command, UiObject* target) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q || !target) return;
  UiMessage m;
  m.type = Cmd(command);
  m.SetCommand(static_cast<uint16_t>(command));
  m.target = target;
  q->Push(m);
}

UiObject* UiLastChild(UiObject* object) {
  UiObject* last = object ? object->firstChild : nullptr;
  while (last && last->next) last = last->next;
  return last;
}

// --- Graph3DSheetBook ----------------------------------------------------------------------------

std::string Graph3DSheetBook::SheetName(int sheet) {
  std::string name;
  if (GraphSheetElement(kSheetList, sheet, &name) && !name.empty()) return name;
  // Sheets count from 0 in the list but from 1 in the default name. The returned string is built
  // while the local buffer still exists.
  char out[kGraph3DNameSize + 1];
  return Graph3DDefaultSheetName(sheet + 1, out);
}

Graph3DSheetBook::Graph3DSheetBook(const UiRect& rect) : UiNotebook(rect, kTextLabels, kSheets, 8) {
  id = kId;
  status = static_cast<uint16_t>((status & ~0x02C0) | 0x4000);
  // This runs before the page labels are set, so SheetName reads the list as this call leaves it.
  EditorSheetNamesFollowLanguage(kSheetList, kSheets);
  for (int i = 0; i < kSheets; ++i) SetPageText(i, SheetName(i).c_str());
  client_ = EditorSheetBookPage(this, kSheets);
  const int sheet = Graph3DGetItem0();
  // A stored sheet outside the book opens the first one. No function lines are made here: the
  // window adds the book and then calls Fill, which looks for that window as its parent.
  SelectPage(sheet >= 0 && sheet < kSheets ? sheet : 0);
}

UiObject* Graph3DSheetBook::FocusTarget() { return EditorSheetFirstField(client_); }

void Graph3DSheetBook::Resize(const UiRect& rect) { EditorSheetBookResize(this, client_, rect); }

void Graph3DSheetBook::Redraw() { EditorSheetBookRedraw(this); }

// Rebuilds the current sheet from the stored functions: the old lines are destroyed, one new line
// is made per slot, and the stack is laid out again. Text not yet stored is lost with the old
// lines, so callers that want to keep it run StoreAll first.
void Graph3DSheetBook::Fill() {
  EditorSheetLine* old[kLinesPerSheet + 4];
  const int n = EditorSheetLines(client_, old, kLinesPerSheet + 4);
  // The window's focus target can be a field inside one of the lines about to be destroyed, so it
  // is dropped first.
  if (auto* window = dynamic_cast<AppWindow*>(parent)) window->SetFocusTarget(nullptr);
  for (int i = 0; i < n; ++i) client_->DestroyChild(old[i], false);
  int top = client_->clientRect.top;
  const int left = client_->clientRect.left, right = client_->realRect.right - kScrollBarRoom;
  const int sheet = Sheet();
  for (int i = 1; i <= kLinesPerSheet; ++i) {
    // Slots count from 1 through all sheets: the first line of sheet 1 has the slot kLinesPerSheet
    // + 1.
    const int slot = i + sheet * kLinesPerSheet;
    const UiRect rect = UiRect::Of(left, top, right, top + kLineHeight);
    const char* bodies[3] = {};
    GraphFuncAttr attr{};
    Graph3DFunctionLine* line = nullptr;
    int selected = 0;
    if (Graph3DReadFunction(slot, &bodies[0], &bodies[1], &bodies[2], &attr) == 1) {
      // The texts are copied before anything can move main memory.
      const std::string texts[3] = {Display(bodies[0]), Display(bodies[1]), Display(bodies[2])};
      uint16_t type = 0;
      // The first two attribute bytes hold the type and byte 3 the selected flag. memcpy avoids
      // reading a 16-bit word from a byte array that may not be aligned for it.
      std::memcpy(&type, attr.bytes, 2);
      // A slot found only through its parametric names is parametric whatever its word says.
      if (!bodies[0] || bodies[1] || bodies[2]) type = kGraph3DTypeParametric;
      char zName[kGraph3DNameSize];
      Graph3DFunctionName(slot, zName, kGraph3DTypeZ);
      // A body under the slot's Z name has the last word, over both the attribute and the test for
      // parametric bodies before it.
      if (GraphFuncFindBody(zName, nullptr, nullptr)) type = kGraph3DTypeZ;
      line = new Graph3DFunctionLine(rect, texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), slot, type);
      selected = attr.bytes[3];
    } else {
      // An empty slot takes the type last chosen in the book, so new entries follow the selector.
      line = new Graph3DFunctionLine(rect, nullptr, nullptr, nullptr, slot, type_);
    }
    client_->Add(line, false);
    if (selected) line->SetSelected(1);
    // The next line starts under the actual bottom of this one, not kLineHeight further down,
    // because a line may be taller than the rectangle it was given.
    top = line->realRect.bottom + 1;
  }
  RestackFrom(nullptr);
  // The focus is taken only for a visible book in the active window; a refill in the background
  // must not pull it away from another window.
  if (auto* window = dynamic_cast<AppWindow*>(parent); window && window->IsActive() && (status & kUiVisible))
    FocusObject(FocusTarget());
}

// OnTabPress and the window's command 3101 go on only when this returns 0; the requests to quit,
// save or leave carry on whatever it returns.
int Graph3DSheetBook::StoreAll(int report) { return EditorSheetStoreAll(client_, report, 100 / kLinesPerSheet, false); }

void Graph3DSheetBook::RestackFrom(UiObject* line) { EditorSheetRestack(client_, line); }

void Graph3DSheetBook::ScrollToFocus(int align) { EditorSheetScrollToFocus(client_, align); }

// Lays the lines out again after their heights have changed while one reference line keeps its
// place, so the line the user works in does not jump. The lines above are stacked upwards from it,
// and those below are left to RestackFrom.
void Graph3DSheetBook::RelayoutAfterResize() {
  EditorSheetLine* lines[kLinesPerSheet + 4];
  const int n = EditorSheetLines(client_, lines, kLinesPerSheet + 4);
  if (n == 0) return;
  // The reference line: the focused field's, else the first visible one.
  int ref = -1;
  // The focus is usually on a field inside a line, so the search climbs the parents until it meets
  // one of the lines.
  UiObject* focus = FocusedObject();
  for (int i = 0; i < n && ref < 0; ++i)
    for (UiObject* o = focus; o; o = o->parent)
      if (o == lines[i]) ref = i;
  for (int i = 0; i < n && ref < 0; ++i)
    if (lines[i]->realRect.bottom >= client_->clientRect.top) ref = i;
  if (ref < 0) ref = 0;
  for (int i = ref - 1; i >= 0; --i) {
    UiRect r = lines[i]->realRect;
    // Moves the line so that its bottom lies one above the next line's top: with that top at 40
    // and this bottom at 35, the offset is 4 and the bottom becomes 39. Going upwards, the
    // neighbour below is already in place.
    r.Offset(0, lines[i + 1]->realRect.top - 1 - r.bottom);
    lines[i]->Resize(r);
  }
  if (lines[0]->realRect.top > client_->clientRect.top) {
    // The first line left below the page top: the whole stack moves back up.
    const int dy = client_->clientRect.top - lines[0]->realRect.top;
    for (int i = 0; i <= ref; ++i) {
      UiRect r = lines[i]->realRect;
      r.Offset(0, dy);
      lines[i]->Resize(r);
    }
  }
  RestackFrom(lines[ref]);
}

int Graph3DSheetBook::TabUnder(UiPoint p) const { return EditorSheetTabAt(this, p); }

// A press on another tab switches sheets. A press on the current tab just arms it, and the release
// over the same tab then asks for a new name.
void Graph3DSheetBook::OnTabPress(UiPoint p) {
  armed_ = false;
  const int index = TabUnder(p);
  if (index < 0) return;
  // Storing comes before the switch because the page signal refills the sheet and destroys these
  // lines. If an entry is refused, the book stays on its sheet.
  if (StoreAll(1) != 0) return;
  if (index == Sheet())
    armed_ = true;
  else
    SelectPage(index);
}

void Graph3DSheetBook::SetSheetName(int sheet, const char* name) { EditorSheetRename(this, kSheetList, sheet, name); }

int16_t Graph3DSheetBook::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgPenDown:
      OnTabPress(m.Point());
      return 0;
    case kUiMsgPenUp:
      UiNotebook::Message(m);
      // The notebook handles the release first. The rename is posted, so its dialog opens after
      // this pen message is done.
      if (armed_ && TabUnder(m.Point()) == Sheet()) AppPostCommand(3155, this);
      armed_ = false;
      return 0;
    case kUiMsgPenLeave:
      // A pen that slides off the tab cancels the rename, even if it comes back before the
      // release.
      armed_ = false;
      break;
    case kUiMsgCommand:
      if (m.CommandCode() == 608 || m.CommandCode() == 609) return 0;
      break;
    case kPageSignal:
      // The sheet is saved at once, so a book created later by ReplaceBook opens on the same one.
      Graph3DSetItem0(Sheet());
      Fill();
      Redraw();
      return 0;
    default:
      break;
  }
  const int command = CommandOf(m);
  switch (command) {
    case kGraph3DTypeZ:
    case kGraph3DTypeParametric: {
      const int old = type_;
      // Kept for later as well: Fill gives this type to slots that hold no function.
      type_ = static_cast<uint16_t>(command);
      UiObject* focus = FocusedObject();
      EditorSheetLine* lines[kLinesPerSheet + 4];
      const int n = EditorSheetLines(client_, lines, kLinesPerSheet + 4);
      for (int i = 0; i < n; ++i) {
        auto* line = static_cast<Graph3DFunctionLine*>(lines[i]);
        // Noted before SetType changes the line. Going from parametric to Z, a cursor in the
        // second or third field moves to the main field, as the Z form works with that one.
        const bool inYZ = focus && (focus == line->Field(1) || focus == line->Field(2));
        line->SetType(command);
        if (inYZ && command == kGraph3DTypeZ && old == kGraph3DTypeParametric) FocusObject(line->MainField());
      }
      // Changing the type can change the height of the lines, so they are stacked again once all
      // of them have been switched.
      RelayoutAfterResize();
      return 0;
    }
    case 3121:
      Fill();
      Redraw();
      return 0;
    case 3155: {
      std::string text;
      // Cancelling changes nothing, whereas confirming an empty name brings back the default one.
      if (!EditorSheetAskName(&text)) return 0;
      if (!text.empty()) {
        SetSheetName(Sheet(), text.c_str());
      } else {
        char name[kGraph3DNameSize + 1];
        SetSheetName(Sheet(), Graph3DDefaultSheetName(Sheet() + 1, name));
      }
      return 0;
    }
    case 3154: {
      char name[kGraph3DNameSize + 1];
      SetSheetName(Sheet(), Graph3DDefaultSheetName(Sheet() + 1, name));
      return 0;
    }
    case 3157: {
      // Deletes just this sheet's slots: on sheet 1 they run from kLinesPerSheet + 1 to 2 *
      // kLinesPerSheet. Fill follows without StoreAll, which would write the texts still shown
      // back into the deleted slots.
      for (int i = 1; i <= kLinesPerSheet; ++i) Graph3DDeleteFunction(Sheet() * kLinesPerSheet + i);
      Fill();
      Redraw();
      char name[kGraph3DNameSize + 1];
      SetSheetName(Sheet(), Graph3DDefaultSheetName(Sheet() + 1, name));
      return 0;
    }
    case 1914: {
      // Unlike 3157, which the window confirms before it posts it, this command asks here; any
      // answer but 1002 leaves everything alone.
      if (SysConfirmClearAll() != 1002) return 0;
      for (int slot = 1; slot <= kSheets * kLinesPerSheet; ++slot) Graph3DDeleteFunction(slot);
      for (int i = 0; i < kSheets; ++i) {
        char name[kGraph3DNameSize + 1];
        SetSheetName(i, Graph3DDefaultSheetName(i + 1, name));
      }
      // Saved here as well, because no page signal follows when the first sheet is already open.
      Graph3DSetItem0(0);
      if (Sheet() != 0)
        SelectPage(0);  // its page signal refills the lines
      Fill();
      Redraw();
      return 0;
    }
    default:
      break;
  }
  return UiNotebook::Message(m);
}

// --- Graph3DEditorWindow -----------------------------------------------------------------------

Graph3DEditorWindow::Graph3DEditorWindow(const UiRect& rect, AppFrame* frame) : AppWindow(rect, nullptr, nullptr, frame) {
  type = kNumber;
  McsTestAndClearAppChangeBit(kNumber);
  auto* book = new Graph3DSheetBook(clientRect);
  Add(book, false);
  book->Fill();
  // Set after Fill, since the target is the first field of the lines that Fill has just made.
  SetFocusTarget(book->FocusTarget());
}

AppWindow* Graph3DEditorWindowMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  return new Graph3DEditorWindow(rect, frame);
}

Graph3DSheetBook* Graph3DEditorWindow::FindSheetBook() const {
  for (UiObject* c = firstChild; c; c = c->next)
    if (c->type == UiNotebook::kType)
      if (auto* book = dynamic_cast<Graph3DSheetBook*>(c)) return book;
  return nullptr;
}

void Graph3DEditorWindow::Resize(const UiRect& rect) { EditorSheetResize(this, rect); }

void Graph3DEditorWindow::SetActive() {
  AppWindow::SetActive();
  AppStatusBar::RefreshIfBar(StatusLine());
}

UiObject* Graph3DEditorWindow::CreateStatusLine() { return new AppStatusBar(0); }

void Graph3DEditorWindow::SetupStatusLine(UiObject* statusLine) {
  // A status line that is not an AppStatusBar is left to the base class.
  if (!AppStatusBar::RefreshIfBar(statusLine)) AppWindow::SetupStatusLine(statusLine);
}

// Any index other than 1 selects the Z form. The selector exists only while the tool bar does,
// hence the null test.
void Graph3DEditorWindow::SetTypeSelector(int index) {
  if (typeSelector_) typeSelector_->SetSelection(index == 1 ? 1 : 0);
}

ToolBar* Graph3DEditorWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  bar->AddToolButton(EditorTableToolButton(3101), false);
  UiRect r = ToolButtonRect();
  typeSelector_ = new IconDropButton(r, TypeChoices(), 2, IconDropButton::kColumnsFixed, kUiCtlEnabled);
  Graph3DSheetBook* book = FindSheetBook();
  // The bar can be made after the type was changed, so the selector starts from the book's current
  // type.
  SetTypeSelector(book && book->CurrentType() == kGraph3DTypeParametric ? 1 : 0);
  bar->AddToolButton(typeSelector_, false);
  for (uint16_t command : {3004, 1029, 203}) bar->AddToolButton(EditorTableToolButton(command), false);
  for (int k = 0; k < 2; ++k) {
    // The buttons carry commands 3000 and 3001, which Message passes to InsertVariable to type the
    // same characters.
    auto* letter = new UiPrompt(ToolButtonRect(), k == 0 ? kCharS : kCharT, static_cast<uint16_t>(3000 + k),
                                kTextButtonStyle);
    bar->AddToolButton(letter, false);
    // The bar places a button on the last one's edge; a letter drawn there would touch the
    // picture before it, so the letters keep one column apart.
    letter->MoveBy(1, 0);
  }
  return bar;
}

void Graph3DEditorWindow::DropBars() {
  // The selector is a button of the bar and goes with it; clearing the pointer first keeps
  // SetTypeSelector from touching it afterwards.
  typeSelector_ = nullptr;
  AppWindow::DropBars();
}

const UiMenuLongItem* Graph3DEditorWindow::MenuItems() const { return EditorMenuTable(kMenus); }

int Graph3DEditorWindow::InsertVariable(int command) {
  UiObject* focus = FocusedObject();
  // The type test must come before the cast below: the focus may be on any kind of object, and
  // only a MathEditControl can take the text. Returns 1 when a letter was inserted and 0
  // otherwise.
  if (!focus || focus->type != MathEditControl::kType || (command != 3000 && command != 3001)) return 0;
  static_cast<MathEditControl*>(focus)->InsertText(MbString(command == 3000 ? kCharS : kCharT));
  return 1;
}

// Puts a fresh book in place of the old one. The new book reads the saved sheet number and the
// stored functions; lines edited but not stored go with the old one.
void Graph3DEditorWindow::ReplaceBook() {
  Graph3DSheetBook* old = FindSheetBook();
  // Copied by value, because the old book is destroyed before its rectangle is used.
  const UiRect rect = old ? old->realRect : clientRect;
  if (old) DestroyChild(old, false);
  auto* book = new Graph3DSheetBook(rect);
  Add(book, false);
  book->Fill();
  if (IsActive()) FocusObject(book->FocusTarget());
  PostRedraw();
}

int16_t Graph3DEditorWindow::Message(UiMessage& m) {
  // Looked up for each message rather than kept, since ReplaceBook can put another book in its
  // place.
  Graph3DSheetBook* book = FindSheetBook();
  if (!book) return AppWindow::Message(m);
  // The focus coming onto the window itself (opened beside by a tool button, the book's page
  // had taken the focus chain as it was shown) goes on to the line the user works in: the
  // window types nothing itself.
  if (m.type == kUiMsgFocusMovesHere && m.target == this) {
    if (UiObject* line = EditorSheetLineToFocus(this, book->FocusTarget()); line && (line->status & kUiVisible)) {
      FocusObject(line);
      // The message counts as handled only if the focus really arrived; otherwise it goes on
      // through the tests below.
      if (FocusedObject() == line) return 1;
    }
  }
  if (EditorSheetFocusLine(this, book->FocusTarget(), m)) return 0;
  if (m.type == kUiMsgQuitRequest || m.type == kUiMsgSaveRequest || m.type == kUiMsgAskLeave) {
    book->StoreAll(0);
    return AppWindow::Message(m);
  }
  if (m.type == kMsgNotice) {
    if (m.data == 1907 || m.data == 1911)
      AppStatusBar::RefreshIfBar(StatusLine());
    return AppWindow::Message(m);
  }
  // The page signal can reach the window first, so it is passed on to the book, which saves the
  // sheet number and refills the lines.
  if (m.type == kPageSignal) return book->Message(m);
  // 16600 is Cmd(1029), and CommandOf also accepts 16603 for the same command. It becomes a
  // message of type 47 for the focused formula field, and is used up even when no such field has
  // the focus.
  if (m.type == 16600 || CommandOf(m) == 1029) {
    if (UiObject* focus = FocusedObject(); focus && focus->type == MathEditControl::kType) {
      UiMessage del;
      del.type = 47;
      del.target = focus;
      focus->Message(del);
    }
    return 0;
  }
  const int command = CommandOf(m);
  switch (command) {
    case kGraph3DTypeZ:
    case kGraph3DTypeParametric:
      // The selector and the book change together, so the icon matches the type wherever the
      // command came from.
      SetTypeSelector(command == kGraph3DTypeParametric ? 1 : 0);
      return book->Message(m);
    case 1914:
    case 3154:
      return book->Message(m);
    case 3000:
    case 3001:
      InsertVariable(command);
      return 0;
    case 3101:
      // The other window opens only when all lines were stored; a refused entry keeps the user in
      // the editor.
      if (book->StoreAll(1) == 0) AppOpenWindow(3101, 0, 1);
      return 0;
    case 203:
    case 3004:
      AppOpenWindow(command, 0, 1);
      return 0;
    case 3121:
      // If the saved sheet is still the one shown, refilling its lines is enough. Otherwise the
      // book is replaced, and the new one opens on the saved sheet.
      if (book->Sheet() == Graph3DGetItem0())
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
    case 3156:
      if (ShowConfirmBox(MsgGetText(758), MsgGetText(161)) == 1002) {
        // The question is asked here, and the book deletes without asking again when it receives
        // 3157.
        AppPostCommand(3157, book);
        SetTypeSelector(0);
      }
      return 0;
    default:
      break;
  }
  return AppWindow::Message(m);
}
