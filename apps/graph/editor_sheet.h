// What the graph and sequence editors share: the base of their lines, the routines that
// stack, scroll, store and resize the lines of a sheet page, what their sheet books do alike
// (tabs, sheet names, the shared page), the runner of their small dialogs,
// the redraw requests to an open graph window, and a character pointer into an MbString.
#pragma once

#include <cstdint>
#include <string>

#include "ui/tool_icons.h"
#include "ui/ui_window.h"

class AppWindow;
struct UiMessage;
class MbString;
class MathEditControl;
struct UiFont;
class UiNotebook;
class UiObject;
struct UiMenuLongItem;

// One line of an editor sheet: a window with a label, an edit field or two and a selected
// flag, stacked with its siblings in a page's client window.
class EditorSheetLine : public UiWindow {
 public:
  explicit EditorSheetLine(const UiRect& rect);
  // A field's cursor moved (3850): the field keeps its caret in view.
  int16_t Message(UiMessage& message) override;
  virtual void SetSelected(int flag) = 0;
  virtual int IsSelected() const = 0;
  // Stores the line (report 1 shows the error box); 0 when nothing failed.
  virtual int Store(int report) = 0;
  // The line's first edit field (the one that takes the focus).
  virtual MathEditControl* MainField() const = 0;
  // The line's edit fields in order (at most two); count answered.
  virtual int Fields(MathEditControl** out) const = 0;

 protected:
  // Called by a line's layout once its fields stand at their places, left the leftmost of
  // them: a field longer than the line scrolls sideways between there and the line's right
  // edge, clipped at both so that it never covers the box and the labels; the field that
  // holds the caret is scrolled so that the caret shows.
  void FieldsPlaced(int left);

 private:
  // Moves field sideways so that its caret shows (edge: at the nearer edge, else centred),
  // and back once it ends short of the line's edge; redrawn when it moved.
  void KeepCaretInView(MathEditControl* field, bool edge);
};

// The font of the lines' labels (a font id); the font; the width of text in it (0 without a screen or text).
inline constexpr int kEditorLabelFont = 1;
const UiFont* EditorLabelFont();
int EditorLabelWidth(const char* text);
// Draws a line's label with its top-left at (x, y) on the screen, only when the label's rows
// lie wholly inside the line's clip: a line the sheet's edge cuts through keeps its label out of
// sight until it scrolls in whole, since half a name reads as another one.
void EditorDrawLabel(UiObject* line, int x, int y, const char* text);
// The linear text of an edit field (empty for none).
MbString EditorFieldText(MathEditControl* field);

// The lines of a page from top to bottom.
int EditorSheetLines(UiObject* page, EditorSheetLine** out, int capacity);
// Moves every line below line (all lines when line is null) to sit one pixel below its
// predecessor, re-checks the page's scroll bars and redraws.
void EditorSheetRestack(UiObject* page, UiObject* line);
// When the focused object is an edit field of the page that does not lie wholly inside the
// page's client rect, scrolls the page so that the field's top meets the page's top (align 1)
// or, when it fits, its bottom meets the page's bottom (align 0); re-checks the bars, redraws.
void EditorSheetScrollToFocus(UiObject* page, int align);
// The window's new rect given to its one child (the sheet book) and the book's page.
void EditorSheetResize(UiWindow* window, const UiRect& rect);
// The page (the shared client window) of the line holding object, or null.
UiWindow* EditorSheetPageOf(UiObject* object);
// The books' side: the one page window every sheet of book shows (vertical scroll bar as
// needed), made and given to pages sheets; the main field of the page's top line (null on an
// empty page); the book's new rect given to it and its page; the book invalidated and drawn
// while it is visible.
UiWindow* EditorSheetBookPage(UiNotebook* book, int pages);
MathEditControl* EditorSheetFirstField(UiObject* page);
// An editor window that holds the focus itself (as opening it leaves it) hands it on to the
// line the user works in (the window's remembered line, else the first one) when a key or a
// menu choice arrives, so that typing and the menus' insertions reach a line at once. A key is
// then handed to that line: true when the message was so taken.
bool EditorSheetFocusLine(AppWindow* window, UiObject* firstLine, UiMessage& m);
// That line: the window's remembered field, else firstLine; null when neither lies inside.
UiObject* EditorSheetLineToFocus(AppWindow* window, UiObject* firstLine);
void EditorSheetBookResize(UiNotebook* book, UiWindow* page, const UiRect& rect);
void EditorSheetBookRedraw(UiWindow* book);
// The field a move out of line reaches: up, the previous line's last field; down, the next
// line's main field. Null at either end of the page, or when line is not on page.
MathEditControl* EditorSheetFieldNear(UiObject* page, const EditorSheetLine* line, bool up);
// Stores every line of page. Report 1: with the error box, a pending interrupt (shown as
// error 1) or the first failing line ends the run, that line's main field taking the focus
// when focusFailed; report 0: quietly under a progress box that gains percentPerLine after
// each line, every line stored. 1 when a line failed (or an interrupt was pending), else 0.
int EditorSheetStoreAll(UiObject* page, int report, int percentPerLine, bool focusFailed);
// The index of the book's tab under point, counting tabs of equal width from the first
// visible one; -1 at or below the tab row's bottom, left of the book or right of the last tab.
int EditorSheetTabAt(const UiNotebook* book, UiPoint point);

// Sheet names live as elements of a list of the system folder ("Sheet" or "Sheet3D"); the
// element after the last sheet holds the word the default names were made with.
// Writes name, cut to a sheet name's size, over element index of list when that element can
// be read (it keeps its type); answers the text written.
std::string EditorSheetNameStore(const char* list, int index, const char* name);
// Renames sheet of book: its stored element as above, then its tab.
void EditorSheetRename(UiNotebook* book, const char* list, int sheet, const char* name);
// Asks for a sheet's new name in the rename dialog: false when it was cancelled, else name
// the text typed (at most 8 bytes; empty asks for the default name).
bool EditorSheetAskName(std::string* name);
// On opening a book: names still made with the stored word take the present language's word,
// which then replaces the stored one.
void EditorSheetNamesFollowLanguage(const char* list, int sheets);

// The runner of the editors' modal dialogs (the style, type, rename and store dialogs):
// answers the closing button id. Tests replace it; null puts the modal run back.
using EditorDialogRunner = int (*)(UiObject* dialog);
EditorDialogRunner EditorSetDialogRunner(EditorDialogRunner runner);
int EditorRunDialog(UiObject* dialog);

// Redraws the open graph window when its current drawing command is 3109 or 3110; nothing
// without an open graph window.
void GraphWindowRedrawIfDynamic();
// The same for the sequence graph commands 3135 and 3183 to 3185.
void SeqGraphRedrawIfShown();

// A pointer to character n of text (two-byte characters count as one), or to the empty text
// when n lies beyond its end.
const char* MbStringCharPtr(const MbString& text, int n);

// A menu record as the editors' tables list them: last entry first (the screen shows them in
// reverse order). A record with a submenu is a menu; command 0 with the separator flag a
// separator; the table ends with an all-zero record.
struct EditorMenuRecord {
  const char* text;  // null: the text of message
  int32_t message;
  uint16_t command;
  uint16_t flags;  // kEditorMenuSeparator, kEditorMenuRadio
  const EditorMenuRecord* submenu;
};
inline constexpr uint16_t kEditorMenuSeparator = 0x0001;
inline constexpr uint16_t kEditorMenuRadio = 0x0002;
// The toolkit's menu table (screen order) of records, made once and kept for the program's
// life.
const UiMenuLongItem* EditorMenuTable(const EditorMenuRecord* records);
// The record of command, searched depth first (a record's submenu before the record); null
// when absent.
const EditorMenuRecord* EditorMenuFind(const EditorMenuRecord* records, int command);

// A tool button showing command's picture from the one table (ui/tool_icons).
UiObject* EditorTableToolButton(uint16_t command);
