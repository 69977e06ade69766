// Verify's window: the rows, their layout, the status bar, the menus and the tool bar, the
// commands, and the documents in main memory.
#include "apps/main/verify/verify_window.h"

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>

#include "apps/main/app_manager.h"
#include "apps/main/history_window.h"
#include "apps/main/status_panel.h"
#include "apps/main/varmgr/file_dialog.h"
#include "cas/applayer/action_menu.h"
#include "cas/core/cas_error.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_entry_box.h"
#include "math2d/nodes/text_node.h"
#include "math2d/widgets/icon_drop_button.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/data_stream.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/var_stream.h"

namespace {

// This pair goes into the stream header on writing, is what the reader loads against, and also
// filters the file dialog in DocumentCommand, so the three places must keep using the same
// strings.
constexpr char kApplication[] = "Verify";
constexpr char kDataType[] = "Data";
constexpr uint8_t kFieldType = 88;
constexpr int kCodeMemory = 4;
constexpr int kSignWidth = 8;
constexpr uint16_t kStatusFieldId = 2;
constexpr uint16_t kMsgLayout = 23;
constexpr uint16_t kMsgResized = 3848;
constexpr uint16_t kMsgKeyUp = 606;
constexpr uint16_t kMsgKeyDown = 607;
// The window stays in the layout scroll mode; Resize switches to the as-needed mode only for the
// length of the base resize.
constexpr uint8_t kScrollLayout = 1;
constexpr uint8_t kScrollAsNeeded = 10;
// A document's rows are bounded by the memory that holds them; this bounds a damaged one.
constexpr size_t kMaxDocumentRows = 4096;

// Turns a command number into the message type it arrives as: 500 gives 8136 and 501 gives 8152,
// so neighbours lie 16 apart. It is constexpr because Message uses it in case labels. Numbers
// above 4087 would overflow the 16 bits.
constexpr uint16_t Command(uint16_t c) { return static_cast<uint16_t>(c * 16 + 136); }

// A one-bit picture from rows of '.' and 'X', kept for the program's life.
const UiBitmap* Picture(std::initializer_list<const char*> rows) {
  // Deques, because push_back leaves their existing elements in place: each bitmap borrows the
  // bytes of its pixel vector, and callers keep the returned bitmap pointer.
  static std::deque<std::vector<uint8_t>> pixels;
  static std::deque<UiBitmap> bitmaps;
  // The first row sets the width, so the list must not be empty. Shorter rows are filled with
  // clear bits and longer ones cut. Six columns need (6 + 7) / 8 = 1 byte per row.
  const int width = static_cast<int>(std::string(*rows.begin()).size());
  const int rowBytes = (width + 7) / 8;
  std::vector<uint8_t> p(static_cast<size_t>(rowBytes) * rows.size(), 0);
  int y = 0;
  for (const char* row : rows) {
    // The leftmost column is the highest bit: ".XXXXX" becomes 0x7C and "X....." becomes 0x80.
    for (int x = 0; x < width && row[x]; ++x)
      if (row[x] == 'X') p[static_cast<size_t>(y * rowBytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    ++y;
  }
  pixels.push_back(std::move(p));
  bitmaps.emplace_back();
  bitmaps.back().Borrow(pixels.back().data(), width, static_cast<int>(rows.size()));
  return &bitmaps.back();
}

// The judged row's sign: the equivalence of the line with the reference.
// A judged row's sign beside its line box: no taller than the box, so that it stays off the
// next row's sign when the line is lower than the picture (whose ink lies in its top rows).
UiRect SignRect(int left, const UiRect& box) {
  // Edges are inclusive: the sign covers left to left + 6, which leaves one free column before the
  // line at left + 8. A box from 20 to 28 gives a sign ending at 28, a box from 20 to 50 one
  // ending at 32.
  return UiRect::Of(left, box.top, left + kSignWidth - 2, std::min<int>(box.top + 12, box.bottom));
}

// The static pointer makes the picture once; without it each call would add another bitmap to the
// deques in Picture, which are never emptied.
const UiBitmap* JudgeSign() {
  static const UiBitmap* b =
      Picture({"......", "......", "......", "..X...", ".XXXXX", "X.....", ".XXXXX", "..X...", "......",
               "......", "......", "......", "......"});
  return b;
}

// The selectors: the chosen entry's id is the command (500 to 502, 503 and 504).
const IconChoice* ModeChoices() {
  // The order matters: an entry's position, its command minus 500 and the mode value are the same
  // number, which SetSelection and Message both rely on. The null entry ends the list and is not
  // in the count of 3 that CreateToolBar passes.
  static const IconChoice choices[] = {
      {UiToolIcon(500), 500}, {UiToolIcon(501), 501}, {UiToolIcon(502), 502}, {nullptr, 0}};
  return choices;
}
// Same scheme as the modes: position and command minus 503 both equal the option value, 0 or 1.
const IconChoice* OptionChoices() {
  static const IconChoice choices[] = {{UiToolIcon(503), 503}, {UiToolIcon(504), 504}, {nullptr, 0}};
  return choices;
}

// The command number serves twice, to pick the picture and as the icon's id.
UiIcon* ToolIcon(uint16_t command) {
  return new UiIcon(ToolButtonRect(), UiToolIcon(command), command, kUiCtlEnabled, 12, true);
}

// Message handles 1029, 1030 and 1914 itself; 3846 and 1026 to 1028 have no case there and go on
// to AppWindow. The entry with no text and number -1 closes the table.
const UiMenuLongItem kEditMenu[] = {
    {nullptr, 52, 3846, kUiMenuEnabled, nullptr},
    {"", -1, 0, kUiMenuGroupBreak | kUiMenuSeparator, nullptr},
    {nullptr, 44, 1026, kUiMenuEnabled, nullptr},
    {nullptr, 45, 1027, kUiMenuEnabled, nullptr},
    {nullptr, 46, 1028, kUiMenuEnabled, nullptr},
    {nullptr, 47, 1030, kUiMenuEnabled, nullptr},
    {nullptr, 123, 1029, kUiMenuEnabled, nullptr},
    {"", -1, 0, kUiMenuGroupBreak | kUiMenuSeparator, nullptr},
    {nullptr, 48, 1914, kUiMenuEnabled, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// 1039 clears the rows after a confirmation, while 1040 and 1041 both go to DocumentCommand, which
// tells opening from saving by the number.
const UiMenuLongItem kFileMenu[] = {
    {nullptr, 137, 1039, kUiMenuEnabled, nullptr},
    {nullptr, 143, 1040, kUiMenuEnabled, nullptr},
    {nullptr, 1194, 1041, kUiMenuEnabled, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// The bar of a symbolic block: "Action", "Edit", "File".
const UiMenuLongItem* MenuBarFor(int block) {
  // Each call appends a bar that is never freed, and the returned pointer stays good as later bars
  // are added. MenuItems therefore calls this once per block and keeps the results.
  static std::deque<std::vector<UiMenuLongItem>> bars;
  bars.push_back({{nullptr, 1243, 0, kUiMenuEnabled, ActionMenuInScreenOrder(block)},
                  {nullptr, 41, 0, kUiMenuEnabled, kEditMenu},
                  {nullptr, 53, 0, kUiMenuEnabled, kFileMenu},
                  {nullptr, -1, 0, 0, nullptr}});
  return bars.back().data();
}

// Gives null when nothing has the focus or when the focused object is not of the field type, so
// callers need a fallback: CurrentRow asks the window's focus child, and command 2201 takes the
// message's source.
UiObject* FocusedField() {
  ObjectManager* manager = UiGetObjectManager();
  UiObject* focused = manager ? manager->CurrentInputTarget() : nullptr;
  return focused && focused->type == kFieldType ? focused : nullptr;
}

NodeRef EmptyTextNode() { return NodeRef(new TextNode(MbString(""))); }

// The buffer starts zeroed and its last byte is set to zero again after the call, so the string
// ends within the buffer even when the error text fills it.
NodeRef ErrorTextNode(int code) {
  char buffer[kCasErrorTextSize] = {};
  CasErrorText(buffer, sizeof buffer, code);
  buffer[sizeof buffer - 1] = '\0';
  return NodeRef(new TextNode(MbString(buffer)));
}

void ShowMessageBox(int message) {
  SysMessageBox box;
  box.title = MsgGetText(340);
  box.text = MsgGetText(message);
  SysShowMessageBox(box);
}

}  // namespace

// --- the document ------------------------------------------------------------------------------

int VerifyReadDocument(DataStream& in, VerifyDocument* out) {
  // Returns 0 or the number of a message to show. The layout is the header, a version byte, a mode
  // byte, then a kind byte and a node per row, closed by a kind byte of 0.
  StreamHeader header(kApplication, kDataType, 1, 0);
  header.Load(in);
  if (in.Failed()) return VerifyWindow::kMsgInvalidDataType;
  VerifyDocument document;
  const uint8_t version = in.ReadByte();
  document.mode = in.ReadByte();
  // Versions up to the current one are accepted and newer ones refused. The mode is bounded here
  // because VerifyLoad stores it without going through SetMode.
  if (in.Failed() || version > VerifyWindow::kStoreVersion || document.mode > 2)
    return VerifyWindow::kMsgInvalidDataType;
  for (;;) {
    const uint8_t kind = in.ReadByte();
    if (in.Failed()) return VerifyWindow::kMsgInvalidDataType;
    if (kind == 0) break;
    // An unknown kind is refused before its node is read, since the bytes after it could not be
    // placed. The row limit stops a damaged stream from growing the list without end.
    if ((kind != VerifyWindow::kPlainRow && kind != VerifyWindow::kJudgedRow) ||
        document.rows.size() >= kMaxDocumentRows)
      return VerifyWindow::kMsgInvalidDataType;
    NodeRef node(MathNode::LoadNodeChecked(&in));
    if (in.Failed()) return VerifyWindow::kMsgInvalidDataType;
    // A node that comes back empty while the stream is still good becomes a row with the text of
    // error 4, so the row keeps its place and the rows after it are still read.
    document.rows.emplace_back(kind, node.Raw() ? node : ErrorTextNode(kCodeMemory));
  }
  // The result is handed over only after the closing 0 was read; on any failure the caller's
  // document is untouched. A null out merely checks the stream.
  if (out) *out = std::move(document);
  return 0;
}

// Must mirror VerifyReadDocument byte for byte. It keeps no state of its own, so VerifySave can
// run it twice over one document.
void VerifyWriteDocument(DataStream& out, const VerifyDocument& document) {
  StreamHeader(kApplication, kDataType, 1, 0).Save(out);
  out.WriteByte(VerifyWindow::kStoreVersion);
  out.WriteByte(document.mode);
  for (const auto& [kind, node] : document.rows) {
    if (out.Failed()) return;
    out.WriteByte(kind);
    // SaveNode is called through the handle, so a row without an expression is written as an empty
    // text node instead of a null pointer being followed.
    NodeRef shown = node.Raw() ? node : EmptyTextNode();
    shown->SaveNode(&out);
  }
  out.WriteByte(0);
}

// A snapshot of the rows in order. A row without a field gets an empty handle, which the writer
// turns into an empty text.
VerifyDocument VerifyWindow::Document() const {
  VerifyDocument document;
  document.mode = mode_;
  for (const VerifyRow* row : rows_) {
    MathEditControl* field = FieldOf(row);
    document.rows.emplace_back(row->kind, field ? field->GetExpression() : NodeRef());
  }
  return document;
}

// Returns 0 on success, else the message number to show. The inner block ends the reader's life
// before any row is touched.
int VerifyWindow::VerifyLoad(const char* folder, const char* name) {
  VerifyDocument document;
  {
    McsVarReader in(name ? name : "", folder ? folder : "", kDocumentType);
    StreamResetByteOrder();
    if (!in.Exists()) return kMsgNotFound;
    if (const int failure = VerifyReadDocument(in, &document)) return failure;
  }
  // Read whole before anything is replaced: a document that fails leaves the rows.
  RemoveAllRows();
  reference_.clear();
  mode_ = document.mode;
  bool first = true;
  for (const auto& [kind, node] : document.rows) {
    VerifyRow* row = AddRow(kind, node);
    // The reference is the text of the first plain row, wherever it stands: with the kinds judged,
    // plain, plain it comes from the second row, and the third leaves it alone.
    if (kind == kPlainRow && first) {
      reference_ = RowText(row);
      first = false;
    }
  }
  // A document may hold no rows at all; the window needs at least one, since rows_.front() is used
  // just below.
  if (rows_.empty()) AddRow(kPlainRow, EmptyTextNode());
  if (modeButton_) modeButton_->SetSelection(mode_);
  loaded_ = true;
  Relayout();
  SetCurrentRow(rows_.front());
  UpdateStatusBar();
  return 0;
}

// Returns 1 when written and 0 on failure, the reverse of VerifyLoad, where 0 is success.
int VerifyWindow::VerifySave(const char* folder, const char* name) {
  // Taken once, so that the run before StartWritingPass and the run after it put out the same
  // bytes.
  const VerifyDocument document = Document();
  McsVarWriter out(name ? name : "", folder ? folder : "", kDocumentType);
  StreamResetByteOrder();
  VerifyWriteDocument(out, document);
  out.StartWritingPass();
  if (out.Failed() || !out.IsWritingPass()) return 0;
  VerifyWriteDocument(out, document);
  out.Close();
  return out.Failed() ? 0 : 1;
}

// --- construction --------------------------------------------------------------------------------

VerifyWindow::VerifyWindow(AppFrame* frame, const char* folder, const char* name, const UiRect& rect)
    : AppWindow(rect, nullptr, nullptr, frame), folder_(folder ? folder : ""), name_(name ? name : "") {
  type = kNumber;
  SetScrollMode(kScrollLayout);
  // An empty name skips the load, and a failed load returns before adding rows, so in both cases
  // the list is still empty and gets one plain and one judged row.
  if (name_.empty() || VerifyLoad(folder_.c_str(), name_.c_str()) != 0) {
    AddRow(kPlainRow, EmptyTextNode());
    AddRow(kJudgedRow, EmptyTextNode());
    SetCurrentRow(rows_.front());
  }
  // Runs after the rows exist, because Resize ends in Relayout, which places them within the
  // window's rectangle.
  VerifyWindow::Resize(realRect);
  if (UiScreen* s = UiGetScreen()) s->Invalidate(realRect);
  UiPostRedraw(this);
}

VerifyWindow::~VerifyWindow() {
  // Set before the row records are deleted: OnChildRemoving then leaves the list alone if children
  // are removed later in the destruction.
  destroying_ = true;
  for (VerifyRow* row : rows_) delete row;
  rows_.clear();
}

AppWindow* VerifyWindowMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  return new VerifyWindow(frame, "", "", rect);
}

// --- rows ------------------------------------------------------------------------------------------

MathEditControl* VerifyWindow::FieldOf(const VerifyRow* row) { return row && row->box ? row->box->GetControl() : nullptr; }

std::string VerifyWindow::RowText(const VerifyRow* row) {
  MbString text;
  MathEditControlGetText(FieldOf(row), &text);
  return std::string(text.Text(), static_cast<size_t>(text.ByteLength()));
}

// True only for a field that exists and cannot be edited. VerifyJudgeLine shows such a row again
// and passes over it without judging.
bool VerifyWindow::IsTextRow(const VerifyRow* row) {
  const MathEditControl* field = FieldOf(row);
  return field && !field->IsEditable();
}

// Places a new row just below the lowest line box. With a client top of 20 and no rows it spans 20
// to 34; after a row ending at 34 it spans 35 to 49. Every listed row must already have its box.
UiRect VerifyWindow::NewRowRect() const {
  int bottom = clientRect.top - 1;
  for (const VerifyRow* row : rows_) bottom = std::max<int>(bottom, row->box->realRect.bottom);
  UiRect r = clientRect;
  r.top = static_cast<int16_t>(bottom + 1);
  r.bottom = static_cast<int16_t>(r.top + 14);
  r.right = static_cast<int16_t>(clientRect.right - 1);
  return r;
}

// Appends at the end of the list and returns the row; any kind other than judged is taken as
// plain. Rows below or above are not moved, so callers follow with Relayout or Redisplay.
VerifyRow* VerifyWindow::AddRow(uint8_t kind, const NodeRef& expression) {
  auto* row = new VerifyRow;
  row->kind = kind == kJudgedRow ? kJudgedRow : kPlainRow;
  // Asked for before the row joins the list, because NewRowRect reads the box of every listed row
  // and this one has none yet.
  UiRect r = NewRowRect();
  if (row->kind == kJudgedRow) {
    row->sign = new UiIcon(UiRect::Of(r.left, r.top, r.left + kSignWidth - 2, r.top + 12), JudgeSign(), kSignId,
                           0xA000, 12, false);
    row->sign->status &= static_cast<uint16_t>(~0x40);
    Add(row->sign, false);
    r.left = static_cast<int16_t>(r.left + kSignWidth);
  }
  row->box = new MathEntryBox(r, 0, kLineId, 0, false, kLineLimit, kLineLimit);
  row->box->id = static_cast<uint16_t>(kLineId);
  if (MathEditControl* field = FieldOf(row)) {
    field->id = static_cast<uint16_t>(kLineId);
    // EXE in a row reaches the window as signal 8 of the field: command 2201.
    field->signalMask |= 0x100;
  }
  rows_.push_back(row);
  // Gives the field an empty text first, so a null expression still leaves a row that can be shown
  // and edited.
  ShowRowText(row, "");
  if (expression.Raw()) {
    MathEditControl* field = FieldOf(row);
    // The field gets a clone, so the caller's tree is not shared with it. If the field refuses the
    // clone, the row shows the text of error 4 instead.
    if (field && !field->SetExpression(NodeRef(expression->Clone()), false))
      field->SetExpression(ErrorTextNode(kCodeMemory), true);
  }
  row->box->FitControl();
  // Only after FitControl, since the sign's lower edge depends on the final height of the box.
  if (row->sign) row->sign->Resize(SignRect(row->sign->realRect.left, row->box->realRect));
  Add(row->box, false);
  return row;
}

void VerifyWindow::ShowRowText(VerifyRow* row, const std::string& text) {
  MathEditControl* field = FieldOf(row);
  if (!field) return;
  // Text that cannot be turned into an expression is kept as a plain text node, so the user's
  // characters are not lost. Empty text skips the parsing and takes the same path.
  if (text.empty() || !field->SetExpressionFromText(text.c_str(), true, 0))
    field->SetExpression(NodeRef(new TextNode(MbString(text.c_str()))), true);
  field->CursorToStart();
  if (row->box) row->box->FitControl();
}

// The one place where a single row leaves the list: DeleteRow only destroys the line box and
// relies on this call for the rest. Losing just the sign leaves the row standing without it.
void VerifyWindow::OnChildRemoving(UiObject* child) {
  if (!destroying_) {
    for (VerifyRow* row : rows_) {
      if (row->sign == child) row->sign = nullptr;
      if (row->box == child) row->box = nullptr;
    }
    // A row whose line box went is no row any more.
    auto gone = std::find_if(rows_.begin(), rows_.end(), [](const VerifyRow* r) { return !r->box; });
    if (gone != rows_.end()) {
      VerifyRow* row = *gone;
      // The row leaves the list and its sign pointer is cleared before DestroyChild, because
      // destroying the sign brings control back into this method, which must not meet the
      // half-removed row.
      rows_.erase(gone);
      if (row->sign) {
        UiIcon* sign = row->sign;
        row->sign = nullptr;
        DestroyChild(sign, false);
      }
      delete row;
    }
  }
  AppWindow::OnChildRemoving(child);
}

void VerifyWindow::DeleteRow(VerifyRow* row) {
  // The list is searched by pointer value alone, so null or a row already gone does nothing. After
  // a successful call the row is freed and iterators into rows_ are invalid; PrepareRun restarts
  // its loops for that reason.
  if (!row || std::find(rows_.begin(), rows_.end(), row) == rows_.end()) return;
  // OnChildRemoving takes the row out of the list with its sign.
  if (row->box) DestroyChild(row->box, false);
}

void VerifyWindow::RemoveAllRows() {
  while (!rows_.empty()) {
    const size_t before = rows_.size();
    DeleteRow(rows_.back());
    // DeleteRow does nothing for a row without a box. Such a row is taken out by hand here,
    // otherwise the loop would never end.
    if (rows_.size() == before) {
      delete rows_.back();
      rows_.pop_back();
    }
  }
}

// Accepts the line box, its edit control or anything nested in the box, so a focused object or a
// message's source can be passed in directly.
VerifyRow* VerifyWindow::RowOfField(const UiObject* field) {
  if (!field) return nullptr;
  for (VerifyRow* row : rows_)
    if (row->box && (row->box == field || FieldOf(row) == field || row->box->IsAncestorOf(field))) return row;
  return nullptr;
}

// Null both for the last row and for a row not in the list; VerifyJudgeLine takes null as the cue
// to append a new row.
VerifyRow* VerifyWindow::NextRow(const VerifyRow* row) {
  auto it = std::find(rows_.begin(), rows_.end(), row);
  if (it == rows_.end() || it + 1 == rows_.end()) return nullptr;
  return *(it + 1);
}

// When a menu or button has taken the focus, the window's own focus child still tells which row
// was in use.
VerifyRow* VerifyWindow::CurrentRow() {
  VerifyRow* row = RowOfField(FocusedField());
  if (!row) row = RowOfField(FocusChild());
  return row;
}

void VerifyWindow::SetCurrentRow(VerifyRow* row) {
  MathEditControl* field = FieldOf(row);
  if (!field) return;
  SetFocusTarget(field);
  // While the window is hidden only its focus target is recorded; taking the input focus and
  // scrolling wait until it is visible.
  if (status & kUiVisible) {
    UiSetFocus(field);
    ScrollToShow(row->box->realRect);
  }
}

// Stacks the rows without gaps. Moving rows can change the scroll bars and with them the client
// area, so the pass is repeated, at most three times, until nothing moves or CheckScrollBars
// returns false.
void VerifyWindow::Relayout() {
  for (int round = 0; round < 3; ++round) {
    bool moved = false;
    int top = clientRect.top + 1;
    // A first row above the client area means the list is scrolled, and that offset is kept. With
    // a client top of 20, a first row at -30 stays there, while one at 40 is pulled up to 21.
    if (!rows_.empty() && rows_.front()->box) top = std::min<int>(rows_.front()->box->realRect.top, top);
    for (VerifyRow* row : rows_) {
      const UiRect r = row->box->realRect;
      UiRect want = r;
      want.left = static_cast<int16_t>(clientRect.left + (row->kind == kJudgedRow ? kSignWidth : 0));
      want.top = static_cast<int16_t>(top);
      // Only the position and width are imposed; the height remains the one FitControl gave the
      // box.
      want.bottom = static_cast<int16_t>(top + (r.bottom - r.top));
      want.right = static_cast<int16_t>(clientRect.right - 1);
      if (want.left != r.left || want.top != r.top || want.right != r.right || want.bottom != r.bottom) {
        if (UiScreen* s = UiGetScreen()) s->Invalidate(r);
        row->box->Resize(want);
        moved = true;
      }
      if (row->sign) {
        const UiRect s = SignRect(clientRect.left, row->box->realRect);
        if (s.left != row->sign->realRect.left || s.top != row->sign->realRect.top ||
            s.bottom != row->sign->realRect.bottom) {
          row->sign->Resize(s);
          moved = true;
        }
      }
      // Read again from the box rather than from the wanted rectangle, so the next row follows the
      // size the box really has after Resize.
      top = row->box->realRect.bottom + 1;
    }
    if (!moved) break;
    if (!CheckScrollBars()) {
      UiPostRedraw(this);
      break;
    }
  }
}

void VerifyWindow::Resize(const UiRect& rect) {
  SetScrollMode(kScrollAsNeeded);
  UiWindow::Resize(rect);
  SetScrollMode(kScrollLayout);
  Relayout();
}

// Does not touch the focus. Callers that choose a row do so with SetCurrentRow, which scrolls by
// the row's rectangle.
void VerifyWindow::Redisplay() {
  Relayout();
  if (UiScreen* s = UiGetScreen()) s->Invalidate(realRect);
  UiPostRedraw(this);
  UpdateStatusBar();
}

void VerifyWindow::SetMode(uint8_t mode) {
  // Values above 2 fall back to 1. The button may not exist yet; CreateToolBar later gives it the
  // stored mode.
  mode_ = mode <= 2 ? mode : 1;
  if (modeButton_) modeButton_->SetSelection(mode_);
}

void VerifyWindow::SetOption(uint8_t option) {
  // With option 1 a run starts at the current row, with 0 at the first row; PrepareRun makes that
  // choice.
  option_ = option ? 1 : 0;
  if (optionButton_) optionButton_->SetSelection(option_);
}

// Resets the mode to 1 but keeps the option and the document's folder and name, so a later save
// request still writes to the same document.
void VerifyWindow::ClearAll() {
  RemoveAllRows();
  reference_.clear();
  SetMode(1);
  AddRow(kPlainRow, EmptyTextNode());
  Redisplay();
  SetCurrentRow(rows_.front());
  SoftKeyboardShow();
}

void VerifyWindow::DeleteCurrent() {
  VerifyRow* row = CurrentRow();
  if (!row) return;
  if (row == rows_.front()) {
    // The first row stays: it is emptied and the reference goes with its text.
    ShowRowText(row, "");
    reference_.clear();
  } else {
    // Both neighbours are looked up before DeleteRow frees the row. The focus goes to the next
    // row, or to the previous one when the last row was deleted.
    VerifyRow* next = NextRow(row);
    auto it = std::find(rows_.begin(), rows_.end(), row);
    VerifyRow* previous = it != rows_.begin() ? *(it - 1) : nullptr;
    DeleteRow(row);
    SetCurrentRow(next ? next : previous);
  }
  Redisplay();
}

// --- the shell -------------------------------------------------------------------------------------

std::string VerifyWindow::StatusText() const {
  if (reference_.empty()) return MsgGetText(1410);
  return std::string(MsgGetText(1411)) + reference_;
}

UiObject* VerifyWindow::CreateStatusLine() {
  auto* bar = new LabeledFieldPanel;
  bar->AddField(bar->realRect.right - bar->realRect.left - 4, kStatusFieldId, "");
  return bar;
}

void VerifyWindow::SetupStatusLine(UiObject*) { UpdateStatusBar(); }

// Does nothing when the window has no status line or one of another class, so it can be called
// before the bar is made.
void VerifyWindow::UpdateStatusBar() {
  auto* bar = dynamic_cast<LabeledFieldPanel*>(StatusLine());
  if (!bar) return;
  // A long reference ends in the ellipsis within the field rather than cut at the bar's edge.
  if (StatusField* field = bar->Field(kStatusFieldId))
    field->SetText(UiFitText(StatusText().c_str(), field->GetFont(), field->clientRect.Width() - 1).Text());
  UiPostRedraw(bar);
}

const UiMenuLongItem* VerifyWindow::MenuItems() const {
  // The three bars are built on the first call, while the block is asked for on each call, so the
  // menu follows a change of block. The block must be 0 to 2, as it indexes the array directly.
  static const UiMenuLongItem* bars[3] = {MenuBarFor(0), MenuBarFor(1), MenuBarFor(2)};
  return bars[HistorySymbolicBlock()];
}

ToolBar* VerifyWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  bar->AddToolButton(ToolIcon(1038), false);
  bar->AddToolButton(ToolIcon(1039), false);
  UiRect modeRect = ToolButtonRect();
  modeButton_ = new IconDropButton(modeRect, ModeChoices(), 3, IconDropButton::kColumnsFixed, kUiCtlEnabled);
  // The mode may have been set before the bar existed, for instance by a document loaded in the
  // constructor, so the new button takes it over here.
  modeButton_->SetSelection(mode_);
  bar->AddToolButton(modeButton_, false);
  UiRect optionRect = ToolButtonRect();
  optionButton_ = new IconDropButton(optionRect, OptionChoices(), 2, IconDropButton::kColumnsFixed, kUiCtlEnabled);
  optionButton_->SetSelection(option_);
  bar->AddToolButton(optionButton_, false);
  return bar;
}

void VerifyWindow::DropBars() {
  // The buttons belong to the tool bar that is about to go. Clearing the pointers first keeps
  // SetMode and SetOption from reaching them afterwards.
  modeButton_ = nullptr;
  optionButton_ = nullptr;
  AppWindow::DropBars();
}

// 1040 opens, 1041 saves, and the remaining command, 1038 from the tool bar, offers both; what
// follows depends on the dialog's answer, not on the command.
void VerifyWindow::DocumentCommand(uint16_t command) {
  const int mode = command == 1040 ? FileDialog::kModeOpen : command == 1041 ? FileDialog::kModeSave
                                                                              : FileDialog::kModeOpenSave;
  // The dialog starts from the current names and changes these copies, so a cancelled dialog or a
  // failed load leaves folder_ and name_ as they were.
  MbString file(name_.c_str()), folder(folder_.c_str());
  auto* dialog = new FileDialog(&file, &folder, mode, kDocumentType);
  dialog->SetTitleText(MsgGetText(1409));
  dialog->SetFilter(new DocKindFilter(kApplication, kDataType));
  const int answer = dialog->Run();
  const std::string chosenFile(file.Text(), static_cast<size_t>(file.ByteLength()));
  const std::string chosenFolder(folder.Text(), static_cast<size_t>(folder.ByteLength()));
  if (answer == FileDialog::kOpenId) {
    // Loading replaces all rows, so it is confirmed first; any answer but OK leaves the rows and
    // names unchanged.
    if (SysConfirmClearAll() != kSysBoxOk) return;
    if (const int failure = VerifyLoad(chosenFolder.c_str(), chosenFile.c_str())) {
      ShowMessageBox(failure);
      return;
    }
    folder_ = chosenFolder;
    name_ = chosenFile;
  } else if (answer == FileDialog::kSaveId) {
    if (!VerifySave(chosenFolder.c_str(), chosenFile.c_str())) {
      // Nothing is read back from a document that was not written: the rows stay.
      SysShowError(kCodeMemory, 0);
      return;
    }
    folder_ = chosenFolder;
    name_ = chosenFile;
    // The document just written is read back, so the rows show what was really stored.
    if (const int failure = VerifyLoad(folder_.c_str(), name_.c_str())) ShowMessageBox(failure);
  }
  Redisplay();
}

int16_t VerifyWindow::Message(UiMessage& m) {
  // These bounds are commands 300 and 478 in message form: 300 * 16 + 136 = 4936 and 478 * 16 +
  // 136 = 7784. The handler gets the raw message type and the focused field, which may be null.
  if (m.type >= 4936 && m.type <= 7784) {
    CasActionMenuCommand(FocusedField(), m.type);
    return 0;
  }
  switch (m.type) {
    case kMsgLayout:
      Relayout();
      return UiObject::Message(m);
    case kMsgResized:
      Relayout();
      UiPostRedraw(this);
      break;
    // Saves under the current name and then lets AppWindow handle the message too. Rows of a
    // window without a name are not stored.
    case kUiMsgQuitRequest:
    case kUiMsgSaveRequest:
      // The open document keeps the rows as they stand when the window goes.
      if (!name_.empty()) VerifySave(folder_.c_str(), name_.c_str());
      break;
    case AppManager::kMsgWindowButtonOpened:
      if (KeyboardNotebook* keyboard = SoftKeyboardPanel()) keyboard->SelectPage(kKeyboardPage);
      if (!rows_.empty()) SetCurrentRow(rows_.front());
      return 0;
    case kUiMsgCommand:
      // Up and down move one row. At either end, or with no current row, the key is still used up
      // and goes no further.
      if (m.data == kMsgKeyUp || m.data == kMsgKeyDown) {
        VerifyRow* current = CurrentRow();
        auto it = std::find(rows_.begin(), rows_.end(), current);
        if (it == rows_.end()) return 0;
        if (m.data == kMsgKeyUp && it != rows_.begin()) SetCurrentRow(*(it - 1));
        if (m.data == kMsgKeyDown && it + 1 != rows_.end()) SetCurrentRow(*(it + 1));
        return 0;
      }
      break;
    case Command(1029):
      DeleteCurrent();
      return 0;
    case Command(1030): {
      MathEditControl* field = FieldOf(CurrentRow());
      // An empty row is left alone, so nothing is selected where there is no text.
      if (field && !RowText(CurrentRow()).empty()) {
        field->CursorToStart();
        field->SelectAll();
      }
      return 0;
    }
    case Command(1914):
    case Command(1039):
      if (SysConfirmClearAll() == kSysBoxOk) ClearAll();
      return 0;
    case Command(1038):
    case Command(1040):
    case Command(1041):
      // Undoes Command: 1040 arrives as 16776, and (16776 - 136) / 16 is 1040 again.
      DocumentCommand(static_cast<uint16_t>((m.type - 136) / 16));
      return 0;
    case Command(500):
    case Command(501):
    case Command(502):
      // Messages lie 16 apart, so 502 arrives as 8168 and (8168 - 8136) / 16 gives mode 2.
      SetMode(static_cast<uint8_t>((m.type - Command(500)) / 16));
      return 0;
    case Command(503):
    case Command(504):
      SetOption(static_cast<uint8_t>((m.type - Command(503)) / 16));
      return 0;
    case Command(2201):
      // If neither the focused field nor the source belongs to a row, JudgeRun falls back to
      // CurrentRow.
      JudgeRun(FocusedField() ? FocusedField() : m.source);
      return 0;
    // The Action menu is Main's Interactive menu, and its Command submenu carries this entry
    // as Main's does.
    case Command(2401):
      SysConfirmClearAllVariables();
      return 0;
    default:
      break;
  }
  return AppWindow::Message(m);
}
