// Small services of the graph loops and of the program interpreter's graph commands.
#include "apps/graph/graph_services.h"

#include <cstring>

#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "cas/core/expr_handle.h"
#include "math2d/edit/clip_item.h"
#include "ui/drag_edit_field.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "storage/mcs_element.h"
#include "ui/app_frame.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_controls.h"

namespace {

constexpr int kOpProduct = 12;
constexpr int kOpQuotient = 122;
// Negative, so that neither result can be mistaken for the 0 or 1 of a tested pixel.
constexpr int kNoGraphWindow = -1;
constexpr int kOutside = -2;
constexpr int kElementMissing = 4;
constexpr uint8_t kNumberElement = 1;

// The graph window in the frame's active pane, or null.
GraphWindow* ActiveGraphWindow() {
  AppFrame* frame = CurrentAppFrame();
  AppWindow* active = frame ? frame->Active() : nullptr;
  if (!active || active->type != GraphWindow::kNumber) return nullptr;
  // The type number is compared first and the cast confirms it. A graph window without a plotter
  // counts as no graph window, so callers may use Plotter() unchecked.
  auto* window = dynamic_cast<GraphWindow*>(active);
  return window && window->Plotter() ? window : nullptr;
}

// The canvas pixel of a plot-area pixel of window: moved down by the half-height shift on a
// half-height window.
int TestCanvasPixel(const GraphWindow* window, int column, int row) {
  // The caller passes plot-area rows. The shift is added here alone, so a caller that had already
  // added it would test the wrong pixel.
  if (!window->FullHeight()) row += GraphHalfShift();
  return window->Plotter()->PixelShown(column, row) ? 1 : 0;
}

}  // namespace

int GraphPixelTest(int column, int row) {
  GraphWindow* window = ActiveGraphWindow();
  if (!window) return kNoGraphWindow;
  const PlotArea& a = window->Plotter()->area;
  // The program counts rows from 1 but columns from 0, so only the row limits move by one. With
  // top 0 and bottom 100, rows 1 to 101 are accepted and row 101 tests plot row 100.
  if (row > a.bottom + 1 || row < a.top + 1 || column < a.left || column > a.right) return kOutside;
  return TestCanvasPixel(window, column, row - 1);
}

int GraphPointTest(const DecimalNumber& x, const DecimalNumber& y) {
  GraphWindow* window = ActiveGraphWindow();
  if (!window) return kNoGraphWindow;
  const GraphPlotter* p = window->Plotter();
  const DecimalNumber* v = p->view.values;
  // The logarithms serve the range check only; the conversions to column and row below get x and y
  // as they came.
  const DecimalNumber px = p->LogX() ? PlotLog10(x) : x;
  const DecimalNumber py = p->LogY() ? PlotLog10(y) : y;
  // Anything that does not compare inside (error values and undefined included) is outside.
  const auto inside = [](const DecimalNumber& value, const DecimalNumber& low, const DecimalNumber& high) {
    // Both limits are inclusive. An undefined value could answer false to both comparisons and
    // pass as inside, which is why the finite test is needed as well.
    return !PlotLess(value, low) && !PlotLess(high, value) && PlotFinite(value);
  };
  if (!inside(px, v[kVwXMin], v[kVwXMax]) || !inside(py, v[kVwYMin], v[kVwYMax])) return kOutside;
  int32_t column = 0, row = 0;
  if (p->XToColumn(&column, x) != 0 || p->YToRow(&row, y) != 0) return kOutside;
  return TestCanvasPixel(window, column, row);
}

int MatrixElementToNumber(const char* folder, const char* name, int row, int column, DecimalNumber* out) {
  // Checked before the subtraction: row 0 would become -1 and, cast to unsigned, a huge index.
  if (row < 1 || column < 1) return kElementMissing;
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  if (McsGetMatrixElement(folder, name, static_cast<uint32_t>(row - 1), static_cast<uint32_t>(column - 1), &size,
                          &address, &type) != kMcsOk ||
      type != kNumberElement || size < sizeof(DecimalNumber) || !address) {
    return kElementMissing;
  }
  // Copied bytewise because the address is a plain byte pointer into storage. The size check above
  // keeps the read inside the element, and out is written on success only.
  std::memcpy(out, address, sizeof(DecimalNumber));
  return 0;
}

void BcdFromLogical(DecimalNumber* value) {
  switch (BcdClassify(value)) {
    case kDecimalTrue: BcdFromInt(1, value); break;
    case kDecimalFalse: BcdSetZero(value); break;
    default: break;
  }
}

int GraphEvalErrorFilter(int code, DecimalNumber* value) {
  switch (code) {
    case 0: return 0;
    case 3:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 27:
    case 53:
      // The loop goes on with an undefined value in place of the failed one, so a single bad point
      // does not end the curve.
      BcdSetUndefined(value);
      return 0;
    default: return 1;
  }
}

ExprHandle ExprHandleProduct(const ExprHandle& a, const ExprHandle& b) { return a.Apply2(kOpProduct, b); }

// The order of the operands counts here: a is the dividend and b the divisor.
ExprHandle ExprHandleQuotient(const ExprHandle& a, const ExprHandle& b) { return a.Apply2(kOpQuotient, b); }

bool GraphTakeDroppedText(UiObject* asker, MbString* out) {
  ObjectManager* manager = UiGetObjectManager();
  UiObject* owner = manager ? manager->CurrentInputTarget() : nullptr;
  if (!owner || owner == asker || !out) return false;
  ClipItem* item = nullptr;
  UiMessage m;
  m.type = UiDragEditField::kDataRequest;
  m.target = owner;
  m.source = asker;
  // The request carries the address of item, and the owner answers by putting a clip item there.
  // It stays null when the owner has nothing to give, hence the test after the call.
  m.SetPointer(&item);
  owner->Message(m);
  if (!item) return false;
  bool found = false;
  if (item->HasFormat(kClipText)) {
    MbString text;
    item->GetText(&text);
    // An empty text counts as none, so out keeps its old content.
    if (text.ByteLength() > 0) {
      *out = text;
      found = true;
    }
  }
  // The item belongs to this function once it has been handed over, so it is deleted whether or
  // not it held text.
  delete item;
  return found;
}

void GraphAddToolButtons(ToolBar* bar, const uint16_t* commands, size_t count) {
  // The corners are inclusive, so 0 to 20 by 0 to 14 gives 21 x 15 pixels. The command number
  // serves twice: it picks the icon and is the button's id.
  for (size_t i = 0; i < count; ++i)
    bar->AddToolButton(new UiIconButton(UiRect::Of(0, 0, 20, 14), UiToolIcon(commands[i]), commands[i]), false);
}
