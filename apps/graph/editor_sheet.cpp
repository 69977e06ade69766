// The editors' shared sheet routines, dialog runner and graph redraw requests.
#include "apps/graph/editor_sheet.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/graph/graph_window.h"
#include "apps/graph/value_dialogs.h"
#include "apps/graph/graph_settings.h"
#include "math2d/edit/math_edit_control.h"
#include "numtext/mbtext.h"
#include "ui/tool_icons.h"
#include "ui/app_frame.h"
#include "ui/app_view.h"
#include "ui/ui_controls.h"
#include "ui/ui_menu.h"
#include "ui/mb_string.h"
#include "storage/mcs_element.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_notebook.h"
#include "ui/ui_progress.h"
#include "ui/ui_caret.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

// Keeps a page's lines stacked, visible and stored, and serves the books and dialogs around them.
// The page's child list is the only record of its lines: routines that need them in order collect
// them afresh into a local array sorted by screen position. Changes of position end in a scroll
// bar check and a repaint, while redraws of the graph window are queued as commands. The dialog
// runner and the converted menu tables are the state that outlives a call.
constexpr int kMaxLines = 64;
constexpr uint16_t kMsgCursorMoved = 3850;

int DefaultRunner(UiObject* dialog) {
  auto* window = dynamic_cast<UiWindow*>(dialog);
  // An object that is not a window is never run and answers 1003, which the rename dialog's caller
  // treats as a cancel because it accepts 1002 alone.
  return window ? window->RunModal(true, false) : 1003;
}

EditorDialogRunner g_runner = DefaultRunner;

void Redraw(UiObject* page) {
  // The scroll bars are checked even on a hidden page; only the repaint depends on visibility.
  if (auto* w = dynamic_cast<UiWindow*>(page)) w->CheckScrollBars();
  if ((page->status & kUiVisible) && UiGetScreen()) {
    UiGetScreen()->Invalidate(page->realRect);
    page->RepaintNow();
  }
}

// The drawing command of the open graph window, 0 without one.
int GraphDrawingCommand(GraphWindow** window) {
  AppFrame* frame = CurrentAppFrame();
  if (!frame) return 0;
  auto* graph = dynamic_cast<GraphWindow*>(frame->FindWindowByNumber(GraphWindow::kNumber));
  if (!graph) return 0;
  *window = graph;
  return graph->currentCommand;
}

// Asks the graph window to run its drawing command again.
void PostDrawing(GraphWindow* window, int command) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  UiMessage m;
  // The command is packed as in a menu choice: 3109 gives 49880. Pushing it on the queue lets the
  // caller finish before the graph is drawn again.
  m.type = static_cast<uint16_t>(command * 16 + 136);
  m.SetCommand(static_cast<uint16_t>(command));
  m.target = window;
  q->Push(m);
}

}  // namespace

EditorSheetLine::EditorSheetLine(const UiRect& rect) : UiWindow(rect, 0) {
  // A line is a plain child: it owns no viewports and takes no focus itself.
  status = static_cast<uint16_t>((status & ~kUiTopLevel) & ~kUiCanFocus);
}

int16_t EditorSheetLine::Message(UiMessage& m) {
  // Only a direct child's cursor counts, and non-zero data asks for the nearer edge instead of
  // centring. The base class still gets the message afterwards.
  if (m.type == kMsgCursorMoved && m.source && m.source->parent == this)
    if (auto* field = dynamic_cast<MathEditControl*>(m.source)) KeepCaretInView(field, m.data != 0);
  return UiWindow::Message(m);
}

void EditorSheetLine::FieldsPlaced(int left) {
  if (clientRect.left != left) {
    clientRect.left = UiClamp16(left);
    // Moving the client edge changes what the fields may cover, so a visible line has its clipping
    // worked out again.
    if (status & kUiVisible) ClipAgainstParents();
  }
  for (UiObject* c = firstChild; c; c = c->next)
    if (auto* field = dynamic_cast<MathEditControl*>(c); field && UiCaretOwnerWithin(field))
      KeepCaretInView(field, true);
}

void EditorSheetLine::KeepCaretInView(MathEditControl* field, bool edge) {
  if (!field->cursorShown) return;
  // Repainting depends on the field having really moved, so ordinary cursor steps inside the
  // visible part cost no redraw of the line.
  if (ScrollChildSideways(field, field->CaretRect(), edge) && (status & kUiVisible)) RepaintNow();
}

int EditorSheetLines(UiObject* page, EditorSheetLine** out, int capacity) {
  int n = 0;
  if (!page) return 0;
  for (UiObject* c = page->firstChild; c && n < capacity; c = c->next)
    if (auto* line = dynamic_cast<EditorSheetLine*>(c)) out[n++] = line;
  // Child order need not be screen order, hence the sort; lines with equal tops stay in child
  // order. The capacity limit applies before it, so lines left out are the last children, not the
  // lowest ones.
  std::stable_sort(out, out + n, [](const EditorSheetLine* a, const EditorSheetLine* b) {
    return a->realRect.top < b->realRect.top;
  });
  return n;
}

void EditorSheetRestack(UiObject* page, UiObject* line) {
  if (!page) return;
  EditorSheetLine* lines[kMaxLines];
  const int n = EditorSheetLines(page, lines, kMaxLines);
  // The top line is the anchor and is never moved. A line that is null or not on the page leaves
  // the start at 1, which restacks everything below the anchor.
  int from = 1;
  if (line)
    for (int i = 0; i < n; ++i)
      if (lines[i] == line) from = i + 1;
  for (int i = std::max(from, 1); i < n; ++i) {
    // Read after the predecessor was moved, so one change of height travels down the page. A
    // predecessor ending at 40 puts this line's top at 41; from 30 it moves by 11.
    const int top = lines[i - 1]->realRect.bottom + 1;
    const int dy = top - lines[i]->realRect.top;
    if (dy == 0) continue;
    UiRect r = lines[i]->realRect;
    r.Offset(0, dy);
    lines[i]->Resize(r);
  }
  Redraw(page);
}

void EditorSheetScrollToFocus(UiObject* page, int align) {
  auto* window = dynamic_cast<UiWindow*>(page);
  ObjectManager* manager = UiGetObjectManager();
  if (!window || !manager) return;
  UiObject* focus = manager->GetInputTarget();
  // The edit fields of a page: math edit fields and one-line entry fields.
  constexpr uint8_t kStringFieldType = 22;
  if (!focus || (focus->type != MathEditControl::kType && focus->type != kStringFieldType) ||
      !page->IsAncestorOf(focus))
    return;
  const UiRect f = focus->realRect, c = page->clientRect;
  if (f.top >= c.top && f.bottom <= c.bottom) return;
  int dy;
  // A field taller than the page cannot fit, so its top is shown whatever align says. Otherwise,
  // in a page of 20 to 100, a field at 110 to 125 gets dy -25 and lands at 85 to 100.
  if (align == 1 || f.Height() > c.Height())
    dy = c.top - f.top;
  else
    dy = f.top < c.top ? c.top - f.top : c.bottom - f.bottom;
  window->ScrollBy(0, dy, false);
  Redraw(page);
}

void EditorSheetResize(UiWindow* window, const UiRect& rect) {
  if (!window) return;
  // The qualified call runs the base version even when the window's class overrides Resize, so an
  // override can call this routine without recursion.
  window->UiWindow::Resize(rect);
  for (UiObject* c = window->firstChild; c; c = c->next) {
    if (c->status & kUiNonClient) continue;
    c->Resize(window->clientRect);
  }
}

UiWindow* EditorSheetPageOf(UiObject* object) {
  for (UiObject* o = object; o; o = o->parent)
    if (dynamic_cast<EditorSheetLine*>(o)) return dynamic_cast<UiWindow*>(o->parent);
  return nullptr;
}

EditorDialogRunner EditorSetDialogRunner(EditorDialogRunner runner) {
  const EditorDialogRunner previous = g_runner;
  // Null is replaced here, so the runner can be called without a test. The previous one is
  // returned so that a caller can put it back.
  g_runner = runner ? runner : DefaultRunner;
  return previous;
}

int EditorRunDialog(UiObject* dialog) { return g_runner(dialog); }

void GraphWindowRedrawIfDynamic() {
  GraphWindow* window = nullptr;
  const int command = GraphDrawingCommand(&window);
  // A non-zero command implies that the window was found, so the pointer passed on is not null.
  if (command == 3109 || command == 3110) PostDrawing(window, command);
}

void SeqGraphRedrawIfShown() {
  GraphWindow* window = nullptr;
  const int command = GraphDrawingCommand(&window);
  if (command == 3135 || (command >= 3183 && command <= 3185)) PostDrawing(window, command);
}

const char* MbStringCharPtr(const MbString& text, int n) {
  const char* p = text.Text();
  for (int i = 0; i < n; ++i) {
    // The end is tested before each step, so a large n cannot run past the terminator. The pointer
    // leads into text's own buffer and is good only while that stays unchanged.
    if (!*p) return "";
    MbNextChar(&p);
  }
  return *p ? p : "";
}

const UiMenuLongItem* EditorMenuTable(const EditorMenuRecord* records) {
  // The cache key is the address of the records, not their content, so a table must stay in place
  // and unchanged once it has been converted.
  static std::map<const EditorMenuRecord*, const UiMenuLongItem*> made;
  // A deque does not move its elements when it grows at the end, so the data pointers already
  // handed out stay valid as more tables are added.
  static std::deque<std::vector<UiMenuLongItem>> tables;
  if (!records) return nullptr;
  if (auto it = made.find(records); it != made.end()) return it->second;
  int n = 0;
  while (records[n].command || records[n].text || records[n].submenu || records[n].flags) ++n;
  std::vector<UiMenuLongItem> table;
  for (int i = n - 1; i >= 0; --i) {
    const EditorMenuRecord& r = records[i];
    if (r.flags & kEditorMenuSeparator) {
      table.push_back({"", -1, 0, kUiMenuGroupBreak | kUiMenuSeparator, nullptr});
      continue;
    }
    uint16_t style = kUiMenuEnabled;
    if (r.flags & kEditorMenuRadio) style |= kUiMenuRadio;
    // The recursive call may add submenu tables to both statics; this table is still local then
    // and is stored only once complete. A record's own text takes precedence over its message
    // number.
    table.push_back({r.text, r.text ? -1 : r.message, r.command, style, EditorMenuTable(r.submenu)});
  }
  table.push_back({nullptr, -1, 0, 0, nullptr});
  tables.push_back(std::move(table));
  made[records] = tables.back().data();
  return tables.back().data();
}

namespace {
const EditorMenuRecord* FindRecord(const EditorMenuRecord* records, int command, int depth) {
  // The depth limit ends the search if submenus nest too deeply or refer back to themselves.
  if (!records || depth > 8) return nullptr;
  for (const EditorMenuRecord* r = records; r->command || r->text || r->submenu || r->flags; ++r) {
    if (const EditorMenuRecord* found = FindRecord(r->submenu, command, depth + 1)) return found;
    // A record that opens a submenu is never the answer, even when its command matches.
    if (!r->submenu && r->command == command) return r;
  }
  return nullptr;
}
}  // namespace

const EditorMenuRecord* EditorMenuFind(const EditorMenuRecord* records, int command) {
  return FindRecord(records, command, 0);
}

UiObject* EditorTableToolButton(uint16_t command) {
  return new UiIcon(ToolButtonRect(), UiToolIcon(command), command, kUiCtlEnabled, 12, true);
}

int EditorSheetStoreAll(UiObject* page, int report, int percentPerLine, bool focusFailed) {
  EditorSheetLine* lines[kMaxLines];
  const int n = EditorSheetLines(page, lines, kMaxLines);
  if (report) {
    for (int i = 0; i < n; ++i) {
      // Asked before each line, so lines stored before an interrupt stay stored; the run is not
      // undone.
      if (SysPendingInterrupt() != 0) {
        SysShowError(1, 0);
        return 1;
      }
      if (lines[i]->Store(1) != 0) {
        if (focusFailed)
          if (ObjectManager* m = UiGetObjectManager()) m->SetFocus(lines[i]->MainField());
        return 1;
      }
    }
    return 0;
  }
  std::string text = MsgGetText(142);
  text += "\xEE\x8F";
  std::unique_ptr<UiProgressWindow> box(new UiProgressWindow(MsgGetText(1194), text.c_str(), 0, 0, 0, nullptr, nullptr));
  int failed = 0;
  for (int i = 0; i < n; ++i) {
    if (lines[i]->Store(0) != 0) failed = 1;
    // The bar advances after failed lines too: with 5 percent per line it shows 5, 10, 15 and so
    // on.
    if (UiProgressBar* bar = box->Bar()) bar->SetValue(static_cast<int16_t>(percentPerLine * (i + 1)), false);
  }
  return failed;
}

int EditorSheetTabAt(const UiNotebook* book, UiPoint p) {
  const UiRect& r = book->realRect;
  // The width test prevents a division by zero. Points left of the book are refused here because
  // the division would round a small negative offset to 0 and report the first tab.
  if (p.y >= book->PageArea().top - 2 || p.y < r.top || book->TabWidth() <= 0 || p.x < r.left) return -1;
  // With the first visible tab 2 and tabs 40 wide, a point 90 pixels in gives 2 + 2 = 4.
  const int index = book->FirstTab() + (p.x - r.left) / book->TabWidth();
  if (index >= book->PageCount() || index >= book->FirstTab() + book->VisibleTabs()) return -1;
  return index;
}

std::string EditorSheetNameStore(const char* list, int index, const char* name) {
  char element[kSheetNameSize] = {};
  std::strncpy(element, name, kSheetNameSize - 1);
  uint8_t elementType = 0;
  char probe[kSheetNameSize];
  const auto at = static_cast<uint32_t>(index);
  // The read supplies the element type that the write must pass back; its text is discarded. If it
  // fails, nothing is written, but the cut name is still returned.
  if (McsReadListElement("system", list, kSheetNameSize, at, &elementType, probe) == kMcsOk)
    McsSetListElement("system", list, kSheetNameSize, at, elementType, element);
  return element;
}

void EditorSheetRename(UiNotebook* book, const char* list, int sheet, const char* name) {
  // The tab takes the returned text, so it shows the name as cut for storage.
  book->SetPageText(sheet, EditorSheetNameStore(list, sheet, name).c_str());
  book->Layout();
  book->RedrawTabs();
}

void EditorSheetNamesFollowLanguage(const char* list, int sheets) {
  std::string word;
  // The relabelling needs the old word, so it has to come before the store below overwrites that
  // element.
  if (GraphSheetElement(list, sheets, &word)) GraphSheetNamesRelabel(MbString(word.c_str()));
  EditorSheetNameStore(list, sheets, MsgGetText(kSheetMessage));
}

MathEditControl* EditorSheetFieldNear(UiObject* page, const EditorSheetLine* line, bool up) {
  EditorSheetLine* lines[kMaxLines];
  const int n = EditorSheetLines(page, lines, kMaxLines);
  MathEditControl* target = nullptr;
  for (int i = 0; i < n; ++i) {
    if (lines[i] != line) continue;
    if (up && i > 0) {
      MathEditControl* fields[2];
      const int count = lines[i - 1]->Fields(fields);
      // Moving up lands on the last field, so each line must answer at least one and no more than
      // the two that fit here.
      target = fields[count - 1];
    } else if (!up && i + 1 < n) {
      target = lines[i + 1]->MainField();
    }
  }
  return target;
}

UiWindow* EditorSheetBookPage(UiNotebook* book, int pages) {
  auto* page = new UiWindow(book->PageArea(), 0);
  page->SetScrollMode(kUiScrollVerticalAuto);
  // Every sheet index gets the same window, so changing tabs does not by itself change which lines
  // exist.
  for (int i = 0; i < pages; ++i) book->SetPageClient(i, page);
  return page;
}

UiObject* EditorSheetLineToFocus(AppWindow* window, UiObject* firstLine) {
  UiObject* line = window ? window->FocusTarget() : nullptr;
  // The remembered target is used only if it is a math edit field other than the window itself.
  if (!line || line == window || line->type != MathEditControl::kType) line = firstLine;
  return line && line != window && window->IsAncestorOf(line) ? line : nullptr;
}

bool EditorSheetFocusLine(AppWindow* window, UiObject* firstLine, UiMessage& m) {
  const bool key = m.type == kUiMsgCommand;
  // This recognises the packing command * 16 + 136: 49880 minus 128 leaves remainder 8.
  const bool choice = m.type >= 128 && (m.type - 128) % 16 == 8;
  if (!key && !choice && m.type != kUiMsgFocusGained) return false;
  ObjectManager* manager = UiGetObjectManager();
  if (!window || !manager || manager->CurrentInputTarget() != window) return false;
  UiObject* line = EditorSheetLineToFocus(window, firstLine);
  if (!line) return false;
  manager->SetFocus(line);
  // A menu choice moves the focus but answers false, so its normal handling goes on. A key is
  // passed on only if the line really took the focus.
  if (!key || manager->CurrentInputTarget() != line) return false;
  UiMessage copy = m;
  copy.target = line;
  line->Message(copy);
  return true;
}

MathEditControl* EditorSheetFirstField(UiObject* page) {
  EditorSheetLine* lines[kMaxLines];
  return EditorSheetLines(page, lines, kMaxLines) > 0 ? lines[0]->MainField() : nullptr;
}

void EditorSheetBookResize(UiNotebook* book, UiWindow* page, const UiRect& rect) {
  book->UiNotebook::Resize(rect);
  book->Layout();
  // The page area is read after the layout, so it reflects the book's new size.
  page->Resize(book->PageArea());
}

void EditorSheetBookRedraw(UiWindow* book) {
  if (!(book->status & kUiVisible)) return;
  if (UiScreen* s = UiGetScreen()) s->Invalidate(book->realRect);
  book->Draw();
}

const UiFont* EditorLabelFont() { return UiGetFont(kEditorLabelFont); }

int EditorLabelWidth(const char* text) {
  UiScreen* s = UiGetScreen();
  return s && text ? s->TextWidth(text, EditorLabelFont(), -1) : 0;
}

void EditorDrawLabel(UiObject* line, int x, int y, const char* text) {
  UiScreen* s = UiGetScreen();
  const UiFont* font = EditorLabelFont();
  if (!s || !font || !text) return;
  // The last row is y + height - 1: with a clip ending at 100, a font 9 high is drawn at y 92 but
  // not at 93.
  if (y < line->clipRect.top || y + font->height - 1 > line->clipRect.bottom) return;
  s->DrawText(line, UiPoint{UiClamp16(x), UiClamp16(y)}, text, UiTextColours{1, 0, 0}, font, -1);
}

MbString EditorFieldText(MathEditControl* field) {
  MbString text;
  MathEditControlGetText(field, &text);
  return text;
}

bool EditorSheetAskName(std::string* name) {
  constexpr int kNameBytes = 8;
  char text[ValueDialog::kTextBytes + 1] = {};
  std::unique_ptr<ValueDialog> dialog(new ValueDialog(MsgGetText(672), MsgGetText(162), text, kNameBytes));
  // On a cancel the caller's name is left untouched.
  if (EditorRunDialog(dialog.get()) != 1002) return false;
  dialog.reset();
  // The buffer is larger than a name, so the text is ended at 8 bytes whatever the dialog left in
  // it.
  text[kNameBytes] = '\0';
  *name = text;
  return true;
}
