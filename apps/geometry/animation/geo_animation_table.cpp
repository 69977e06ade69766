// The animation table: its document, the runs that fill its columns, the
// clip data of columns, the view with its tool, and the window.
#include "apps/geometry/animation/geo_animation_table.h"

#include <cstring>
#include <utility>
#include <new>
#include <string>

#include "apps/geometry/document/geo_animation.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/measure/geo_measure.h"
#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/text_node.h"
#include "numtext/decimal_value.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

// Room for the values of one pass: steps + 1 without overflow, none for a
// count that no run shows.
int32_t ColumnRoom(int32_t steps) {
  // Zero is the answer for "nothing to run", tested by both NewColumn and RunOnce. The upper bound
  // is checked before the addition, so the largest accepted count gives exactly kMaxRoom; a count
  // of 10 gives room for 11.
  if (steps < 1 || steps >= GeoAnimation::kMaxRoom) return 0;
  return steps + 1;
}

// Null only when the list object itself cannot be allocated, which callers must test. A room of
// zero still gives a valid, empty list with nothing reserved.
std::unique_ptr<GeoArrayValueList> NewColumn(int32_t room) {
  auto column = std::unique_ptr<GeoArrayValueList>(new (std::nothrow) GeoArrayValueList());
  if (column && room > 0) column->values.SetCapacity(room);
  return column;
}

// The frames of one once pass: each measured after the update; the pass
// ends where Step says so, and never after more frames than steps.
template <typename Record>
void RunOnce(GeoDocument& document, Record record) {
  GeoAnimation& animation = document.Animation();
  // A count that no column has room for runs nothing: its columns stay
  // empty.
  const int32_t room = ColumnRoom(animation.Steps());
  if (room == 0) return;
  // PrepareRun puts the items on their first bounds, sets the frame to 0 and drops a pending stop
  // request, which would otherwise make the first Step return false after a single value.
  animation.PrepareRun(&document);
  animation.SetMode(GeoAnimation::kOnce);
  // With 10 steps the room is 11 and the loop runs at most 10 times; the tenth Step brings the
  // frame to 10 and ends the pass by itself. The limit holds even if Step keeps returning true.
  for (int32_t i = 0; i < room - 1; ++i) {
    // The update carries the item positions set by PrepareRun or the previous Step into the
    // figures. Since recording comes before Step, the first value belongs to the starting position
    // and the position after the last Step is not measured.
    document.EndEdit();
    record();
    if (!animation.Step()) break;
  }
  // The last Step has moved the items once more after the last measurement. Settle gives them a
  // common position again, and the EndEdit after it brings the figures into line with that.
  animation.Settle();
  document.EndEdit();
}

constexpr uint16_t kOn = kUiMenuEnabled;
constexpr uint16_t kSeparator = kUiMenuGroupBreak | kUiMenuSeparator;
// The Edit menu in screen order, top to bottom.
const UiMenuLongItem kEditItems[] = {
    {"Delete", -1, GeoAnimationTableWindow::kDelete, kOn, nullptr},
    {"Clear", -1, GeoAnimationTableWindow::kClear, kOn, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"Cut", -1, GeoAnimationTableWindow::kCut, kOn, nullptr},
    {"Copy", -1, GeoAnimationTableWindow::kCopy, kOn, nullptr},
    {"Paste", -1, GeoAnimationTableWindow::kPaste, kOn, nullptr},
    {"Select All", -1, GeoAnimationTableWindow::kSelectAll, kOn, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"Move to Front", -1, GeoAnimationTableWindow::kMoveToFront, kOn, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
// The entry with a null label closes the list, here and in kEditItems, so new items go before it.
const UiMenuLongItem kMenuBar[] = {{"Edit", -1, 0, kOn, kEditItems}, {nullptr, -1, 0, 0, nullptr}};

// The cast relies on Clone of a value list returning a value list. The copy is owned from the
// moment it exists; a null result passes through and the callers test for it.
std::unique_ptr<GeoArrayValueList> CloneColumn(const GeoArrayValueList& column) {
  return std::unique_ptr<GeoArrayValueList>(static_cast<GeoArrayValueList*>(column.Clone()));
}

}  // namespace

// ---- the document

int32_t GeoAnimationTableDoc::LongestColumn() const {
  int32_t n = 0;
  for (const GeoColumnCell& c : cells_) {
    // Cells without a column are skipped, so a table with no columns, or only empty ones, gives 0.
    if (c.column && c.column->Count() > n) n = c.column->Count();
  }
  return n;
}

GeoColumnCell* GeoAnimationTableDoc::Cell(int32_t index) {
  // The null for an index out of range lets PenUp pass on ColumnAt's -1 untested. The pointer goes
  // into the vector, so it is valid only until columns are added, removed or reordered.
  return index >= 0 && index < ColumnCount() ? &cells_[static_cast<size_t>(index)] : nullptr;
}

// Takes over the column; null is ignored. The new cell starts with its flags at zero, so pasted
// and newly measured columns arrive unselected.
void GeoAnimationTableDoc::Append(std::unique_ptr<GeoArrayValueList> column) {
  if (!column) return;
  GeoColumnCell cell;
  cell.column = std::move(column);
  cells_.push_back(std::move(cell));
}

void GeoAnimationTableDoc::DeleteSelected() {
  // Cells own their columns and can only be moved. The unselected ones move over in their order;
  // after the swap the old vector, still holding the selected columns, is destroyed at the end of
  // the method.
  std::vector<GeoColumnCell> kept;
  for (GeoColumnCell& c : cells_) {
    if (!c.Selected()) kept.push_back(std::move(c));
  }
  cells_.swap(kept);
}

void GeoAnimationTableDoc::SelectAll() {
  for (GeoColumnCell& c : cells_) c.flags |= GeoColumnCell::kSelected;
}

// With A and C selected, the order A b C d becomes A C b d. The flags travel with the cells, so
// the moved columns stay selected.
void GeoAnimationTableDoc::MoveSelectedToFront() {
  std::vector<GeoColumnCell> front;
  std::vector<GeoColumnCell> back;
  for (GeoColumnCell& c : cells_) (c.Selected() ? front : back).push_back(std::move(c));
  for (GeoColumnCell& c : back) front.push_back(std::move(c));
  cells_.swap(front);
}

bool GeoAnimationTableDoc::AddMeasurementColumns(GeoDocument& document) {
  if (document.Animation().ItemCount() == 0) return false;
  GeoMeasure* m = document.CurrentMeasure().Get();
  if (!m) return false;
  // The run updates the document again and again while using the raw pointer, so a reference of
  // our own keeps the measurement alive until the columns are filled.
  const MeasureRef keep(m);
  // A room of zero does not stop the command: the run then measures nothing, and the columns are
  // still captioned and added, only empty.
  const int32_t room = ColumnRoom(document.Animation().Steps());
  if (m->IsPointValued()) {
    std::unique_ptr<GeoArrayValueList> x = NewColumn(room);
    std::unique_ptr<GeoArrayValueList> y = NewColumn(room);
    // Both lists must exist before the run starts. If either allocation fails, the table gains no
    // half of a pair and the animation has not been touched.
    if (!x || !y) return false;
    GeoTablePointRun(document, *m, x.get(), y.get());
    Append(std::move(x));
    Append(std::move(y));
    return true;
  }
  if (!m->IsNumeric()) return false;
  std::unique_ptr<GeoArrayValueList> column = NewColumn(room);
  if (!column) return false;
  GeoTableNumberRun(document, *m, column.get());
  Append(std::move(column));
  return true;
}

// ---- the runs

void GeoTableNumberRun(GeoDocument& document, GeoMeasure& measure, GeoArrayValueList* column) {
  // Values and caption are both taken for the measurement's current view, so the heading describes
  // the same reading as the numbers below it. The caption is set even when the run appended
  // nothing.
  RunOnce(document, [&] { column->values.Append(measure.Value(measure.View())); });
  column->caption = measure.Label(measure.View());
}

void GeoTablePointRun(GeoDocument& document, GeoMeasure& measure, GeoArrayValueList* x, GeoArrayValueList* y) {
  RunOnce(document, [&] {
    // The point is read once a frame, so both coordinates belong to the same position and the two
    // columns grow by one value together.
    const GeoPoint p = measure.PointValue();
    x->values.Append(p.x);
    y->values.Append(p.y);
  });
  x->caption = MbString("x");
  y->caption = MbString("y");
}

// ---- the clip data

GeoColumnClip* GeoColumnClip::FromSelection(const GeoAnimationTableDoc& document) {
  auto* clip = new (std::nothrow) GeoColumnClip();
  if (!clip) return nullptr;
  // Cells() exists only in a non-const form, hence the cast; the loop must not change the document
  // through it.
  for (const GeoColumnCell& c : const_cast<GeoAnimationTableDoc&>(document).Cells()) {
    if (!c.Selected() || !c.column) continue;
    GeoColumnCell copy;
    copy.column = CloneColumn(*c.column);
    // A column that cannot be copied is left out. So each cell of a clip has a column, which
    // GetData and GetMath rely on when they dereference without a test. The selection flag is not
    // copied.
    if (copy.column) clip->cells_.push_back(std::move(copy));
  }
  // An empty clip is turned into null, so Copy with nothing selected leaves the clipboard as it
  // was. A clip that is returned belongs to the caller.
  if (clip->cells_.empty()) {
    delete clip;
    return nullptr;
  }
  return clip;
}

bool GeoColumnClip::HasFormat(int format) const {
  return format == kClipText || format == kClipMath || format == kClipColumns || ClipItem::HasFormat(format);
}

int GeoColumnClip::GetData(void* out, int format) const {
  if (format != kClipColumns) return ClipItem::GetData(out, format);
  // Cells are added behind whatever the caller's vector already holds. They are fresh copies, so
  // the clip keeps its own columns and can be pasted repeatedly.
  if (auto* target = static_cast<std::vector<GeoColumnCell>*>(out)) {
    for (const GeoColumnCell& c : cells_) {
      GeoColumnCell copy;
      copy.column = CloneColumn(*c.column);
      if (copy.column) target->push_back(std::move(copy));
    }
  }
  return format;
}

void GeoColumnClip::GetText(MbString* out) const {
  // The linear text of the matrix tree.
  NodeRef tree;
  GetMath(&tree);
  *out = tree.IsSet() ? tree->ToLinearText(nullptr) : MbString();
}

void GeoColumnClip::GetMath(NodeRef* out) const {
  int32_t rows = 0;
  for (const GeoColumnCell& c : cells_) rows = c.column->Count() > rows ? c.column->Count() : rows;
  const auto cols = static_cast<int32_t>(cells_.size());
  // The output is left untouched here; GetText relies on this to see an unset tree and give an
  // empty text.
  if (rows == 0 || cols == 0) return;
  // One row a frame, one column a table column; cells past a shorter
  // column keep what the matrix makes of a missing cell.
  std::vector<NodeRef> cells(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  for (int32_t j = 0; j < cols; ++j) {
    const GeoArrayValueList& column = *cells_[static_cast<size_t>(j)].column;
    for (int32_t i = 0; i < column.Count(); ++i) {
      // The cells are stored row by row: with 2 columns, row 3 of column 1 goes to index 3 * 2 + 1
      // = 7.
      cells[static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j)] =
          NodeRef(new TextNode(column.ValueAt(i).ToText()));
    }
  }
  *out = NodeRef(new BracketNode(NodeRef(new MatrixGrid(std::move(cells), rows, cols))));
}

// ---- the view and its tool

GeoAnimationTableView::GeoAnimationTableView(const UiRect& rect, GeoAnimationTableDoc* document)
    : ToolPane(rect), document_(document) {
  Relayout();
  SetTool(new (std::nothrow) GeoAnimationTableTool());
}

void GeoAnimationTableView::Relayout() {
  GeoAnimationTableDoc* doc = Document();
  const int columns = doc ? doc->ColumnCount() : 0;
  UiRect r = realRect;
  // With columns present the left and top edges are kept, so a scrolled view stays where it was.
  // An empty table goes back to the origin.
  if (columns == 0) {
    r.left = r.top = 0;
  }
  // The products are formed in 64 bits and then held to the 16-bit coordinate range. Three columns
  // with 20 values measure 159 by 250; 700 columns would be 37100 wide, so the right edge stops at
  // 32767.
  const int64_t width = static_cast<int64_t>(kColumnWidth) * columns;
  const int64_t height = static_cast<int64_t>(kRowHeight) * (doc ? doc->LongestColumn() : 0) + 10;
  const auto clamp = [](int64_t v) { return static_cast<int16_t>(v > 0x7FFF ? 0x7FFF : v); };
  // Right and bottom are inclusive, hence the 1 taken off; a table without columns gets a right
  // edge equal to its left.
  r.right = clamp(r.left + (width > 0 ? width - 1 : 0));
  r.bottom = clamp(r.top + height - 1);
  Resize(r);
}

int32_t GeoAnimationTableView::ColumnAt(int x) const {
  GeoAnimationTableDoc* doc = Document();
  // Negative positions must be refused before the division, which rounds toward zero: -5 / 53 is 0
  // and would hit the first column. From there 52 still gives column 0 and 53 gives column 1.
  if (!doc || x < 0) return -1;
  const int32_t index = x / kColumnWidth;
  return index < doc->ColumnCount() ? index : -1;
}

void GeoAnimationTableView::Draw() {
  UiScreen* screen = UiGetScreen();
  GeoAnimationTableDoc* doc = Document();
  if (!screen || !doc || !(status & kUiVisible)) return;
  screen->BeginDraw(this);
  EraseClient();
  const int longest = doc->LongestColumn();
  const int bottom = kRowHeight * longest + 10;
  const UiFont* header = UiGetFont(kHeaderFont);
  const UiFont* values = UiGetFont(kValueFont);
  const Brush ink{1, 1, 0};
  // Positions relative to the view's client rectangle.
  const auto at = [](int px, int py) { return UiPoint{static_cast<int16_t>(px), static_cast<int16_t>(py)}; };
  // The window scrolls the view by pixels, past its rows and columns: a text the window's
  // edge crosses shows only its whole glyphs, no cut letters.
  const auto text = [this](UiPoint p, const char* s, const UiFont* font) {
    UiDrawWholeGlyphsAt(this, UiPoint{UiClamp16(p.x + 1), p.y}, s, UiTextColours{1, 0, 0}, font, -1);
  };
  for (int32_t j = 0; j < doc->ColumnCount(); ++j) {
    const GeoColumnCell& c = *doc->Cell(j);
    const int x = kColumnWidth * j;
    if (c.column) {
      text(at(x + 1, 1), c.column->caption.Text(), header);
      LineAt(x, kRowHeight, x + kColumnWidth, kRowHeight, ink, 1, kUiReplace);
      for (int32_t i = 0; i < c.column->Count(); ++i) {
        MbString value = c.column->ValueAt(i).ToFormattedText();
        // Only the text on screen is replaced; the stored value stays as it is, and GetMath writes
        // its own text from that.
        if (std::strcmp(value.Text(), "indeterminate") == 0) value = MbString("Undefined");
        // The first value sits at 13, just under the header line at 12, and each further row is 12
        // lower, so the third is at 37.
        text(at(x + 1, 13 + kRowHeight * i), value.Text(), values);
      }
    }
    LineAt(x, 0, x, bottom, ink, 1, kUiReplace);
    // The inversion has to come after the column's text and lines, because it flips what is
    // already drawn, header included.
    if (c.Selected()) {
      FillRectAt(UiRect::Of(x, 0, x + kColumnWidth, bottom), Brush{1, 1, Brush::kFill}, 0, kUiInvert);
    }
  }
  screen->EndDraw();
}

void GeoAnimationTableTool::PenDown(const PaneEvent& /*event*/) { pressed = 1; }

void GeoAnimationTableTool::PenUp(const PaneEvent& event) {
  // A lift that no press on this tool came before is ignored, so it cannot toggle a column.
  if (!pressed) return;
  pressed = 0;
  auto* view = dynamic_cast<GeoAnimationTableView*>(Pane());
  if (!view || !view->Document()) return;
  const int32_t index = view->ColumnAt(event.Point().x);
  // A tap right of the last column gives index -1 and a null cell, so nothing is toggled.
  if (GeoColumnCell* cell = view->Document()->Cell(index)) cell->flags ^= GeoColumnCell::kSelected;
  view->RepaintNow();
}

PenTool* GeoAnimationTableTool::Clone() const {
  auto* tool = new (std::nothrow) GeoAnimationTableTool();
  // The pressed state goes along, so a copy made between press and lift still completes the tap.
  if (tool) tool->pressed = pressed;
  return tool;
}

GeoColumnClip* GeoAnimationTableTool::QueryDragData() const {
  auto* view = dynamic_cast<GeoAnimationTableView*>(Pane());
  return view && view->Document() ? GeoColumnClip::FromSelection(*view->Document()) : nullptr;
}

// ---- the window

GeoAnimationTableWindow::GeoAnimationTableWindow(const UiRect& rect, AppWindow* geoWindow,
                                                 GeoAnimationTableDoc* document, AppFrame* frame)
    : AppWindow(rect, geoWindow, document, frame), geoWindow_(geoWindow) {
  SetScrollMode(kUiScrollVerticalAuto | kUiScrollHorizontalAuto);
  view_ = new GeoAnimationTableView(clientRect, document);
  // Draw returns at once unless this flag is set.
  view_->status |= kUiVisible;
  AddToEnd(view_, false);
}

void GeoAnimationTableWindow::Relayout() {
  // The view takes its new extent first; the window is then resized to the rectangle it already
  // has, so whatever it works out from the view uses the new size.
  if (view_) view_->Relayout();
  Resize(realRect);
  RepaintNow();
}

const UiMenuLongItem* GeoAnimationTableWindow::MenuItems() const { return kMenuBar; }

bool GeoAnimationTableWindow::Command(uint16_t code) {
  GeoAnimationTableDoc* doc = Document();
  if (!doc) return false;
  switch (code) {
    case kCut:
    case kCopy: {
      GeoColumnClip* clip = GeoColumnClip::FromSelection(*doc);
      if (clip) {
        // The frame takes the clip over; without a frame nobody else holds it, so it is deleted
        // here.
        if (Frame()) {
          Frame()->SetClipboard(clip);
        } else {
          delete clip;
        }
      }
      // Deleting comes after the clip was built, since FromSelection reads the very cells that are
      // removed here.
      if (code == kCut) doc->DeleteSelected();
      Relayout();
      return true;
    }
    case kPaste: {
      ClipItem* item = Frame() ? Frame()->GetClipboard() : nullptr;
      // GetData receives an untyped pointer, so the format test must come first: only format 5
      // says that the target is a vector of cells. The pasted columns go to the right end.
      if (item && item->HasFormat(kClipColumns)) {
        std::vector<GeoColumnCell> cells;
        item->GetData(&cells, kClipColumns);
        for (GeoColumnCell& c : cells) doc->Append(std::move(c.column));
      }
      Relayout();
      return true;
    }
    case kDelete:
      doc->DeleteSelected();
      Relayout();
      return true;
    // Selecting changes neither the number of columns nor the longest one, so a repaint is enough;
    // the same holds for moving columns to the front.
    case kSelectAll:
      doc->SelectAll();
      RepaintNow();
      return true;
    case kClear:
      doc->Clear();
      Relayout();
      return true;
    case kMoveToFront:
      doc->MoveSelectedToFront();
      RepaintNow();
      return true;
    default: return false;
  }
}

int16_t GeoAnimationTableWindow::Message(UiMessage& m) {
  if (m.type == kDragDataRequest) {
    // Only the view the pen went down on hands out its columns; what the
    // slot held before goes.
    auto** slot = static_cast<ClipItem**>(m.Pointer());
    auto* tool = view_ ? dynamic_cast<GeoAnimationTableTool*>(view_->CurrentTool()) : nullptr;
    if (slot && tool && UiIsPenTarget(view_)) {
      // Without a selected column there is no clip, and the asker's slot keeps what it held. A
      // clip placed there belongs to the asker.
      if (GeoColumnClip* clip = tool->QueryDragData()) {
        delete *slot;
        *slot = clip;
      }
    }
    return 0;
  }
  if (m.type == kUiMsgCommand) {
    // This command is for the geometry window and is passed on whole. Without that window Command
    // refuses the code, and the base class gets it.
    if (m.CommandCode() == kViewWindow && geoWindow_) return geoWindow_->Message(m);
    if (Command(m.CommandCode())) return 0;
  }
  // The edit keys.
  if (m.type == kUiMsgCut && Command(kCut)) return 0;
  if (m.type == kUiMsgCopy && Command(kCopy)) return 0;
  if (m.type == kUiMsgPaste && Command(kPaste)) return 0;
  return AppWindow::Message(m);
}

GeoAnimationTableWindow* GeoAnimationTableCommand(AppFrame* frame, AppWindow* geoWindow, GeoDocument* document) {
  if (!document || document->Animation().ItemCount() == 0) return nullptr;
  // The cast gives null for any other kind of window in that pane, and then a new table window is
  // made.
  auto* reused = frame ? dynamic_cast<GeoAnimationTableWindow*>(frame->OtherPane(geoWindow)) : nullptr;
  GeoAnimationTableDoc* table = reused ? reused->Document() : new (std::nothrow) GeoAnimationTableDoc();
  if (!table) return nullptr;
  // A new table has no other owner until a window takes it, so this reference releases it on each
  // early return below. For a reused window it is just one more reference.
  const DocumentRef keep(table);
  // The columns are filled before a window is created, so a failed measurement leaves no empty
  // window behind.
  if (!table->AddMeasurementColumns(*document)) return nullptr;
  if (reused) {
    reused->Relayout();
    return reused;
  }
  const UiRect rect = frame ? frame->OtherPaneRect(geoWindow) : AppLowerPaneRect();
  auto* window = new (std::nothrow) GeoAnimationTableWindow(rect, geoWindow, table, frame);
  if (!window) return nullptr;
  window->SetDependent(true);
  if (frame) frame->SetPaneWindow(geoWindow, window, true);
  return window;
}
