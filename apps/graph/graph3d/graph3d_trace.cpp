// The 3D graph's trace and z-Cal: the evaluation at one point, the walk over the grid points,
// the point the user asks for, the read-outs and the stored coordinates.
#include <algorithm>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph3d/graph3d_window.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/number_readout.h"
#include "apps/graph/plot_decimal.h"
#include "cas/applayer/graph_compile.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/app_entry.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_screen.h"

namespace {

// Evaluates the graph's function at one point and keeps the outcome in a single trace record, from
// which the read-outs and the cursor are then updated. TracePoint goes from grid indexes to values
// and takes the screen place from the mesh. TraceTo goes from given values to a projected place
// and works the indexes out afterwards, so that the arrow keys can carry on from a typed point.
// Both report a failing evaluation themselves and return 2.
constexpr int kCoordinatesFlag = 27;  // 0 rectangular, 1 polar, 2 off
constexpr int kDigits = 9;
constexpr char kXc[] = "\xE4\x30";
constexpr char kYc[] = "\xE4\x31";
constexpr char kZc[] = "\xE4\x32";
constexpr char kRc[] = "\xE4\x33";
constexpr char kAngleC[] = "\xE4\x34";

struct Range {
  DecimalNumber lo, hi;
};

// The first and the second variable's range: x and y, or s and t from the smaller end (as the
// mesh was sampled, so that the cursor and the read-outs describe the same point).
void VariableRanges(const ViewWindow3DRecord& view, bool parametric, Range* r1, Range* r2) {
  const DecimalNumber* v = view.values;
  *r1 = parametric ? Range{v[10], v[11]} : Range{v[0], v[1]};
  *r2 = parametric ? Range{v[12], v[13]} : Range{v[3], v[4]};
  // Only s and t can arrive reversed: Build refuses an x or y range whose minimum is not below its
  // maximum.
  if (parametric) {
    if (PlotLess(r1->hi, r1->lo)) std::swap(r1->lo, r1->hi);
    if (PlotLess(r2->hi, r2->lo)) std::swap(r2->lo, r2->hi);
  }
}

// count points enclose count - 1 intervals: 25 points from -3 to 3 give 6 / 24 = 0.25. Build
// refuses counts below 2, which keeps the divisor above 0.
DecimalNumber Step(const Range& r, int count) { return PlotDiv(PlotSub(r.hi, r.lo), PlotInt(count - 1)); }

bool Inside(const DecimalNumber& v, const DecimalNumber& lo, const DecimalNumber& hi) {
  return PlotFinite(v) && !PlotLess(v, lo) && !PlotLess(hi, v);
}

// The grid index of v in r: 0 below, the last above, else (v - lo) / step, kept on the grid.
int32_t IndexOf(const DecimalNumber& v, const Range& r, int count) {
  if (PlotLess(r.hi, v)) return count - 1;
  if (PlotLess(v, r.lo)) return 0;
  // For v = 1 on -3 to 3 with 25 points this is 4 / 0.25 = 16. A quotient that is not finite or
  // does not convert gives index 0.
  const DecimalNumber q = PlotDiv(PlotSub(v, r.lo), Step(r, count));
  int32_t n = 0;
  if (!PlotFinite(q) || BcdToInt(&q, &n) != 0) return 0;
  return std::clamp<int32_t>(n, 0, count - 1);
}

}  // namespace

void Graph3DWindow::StoreCoordinate(const char* name, const DecimalNumber& value) {
  // The coordinates are overwritten in place; a missing one is left missing, quietly.
  McsWriteBytes("system", name, 0, sizeof(DecimalNumber), &value);
}

// Parses and evaluates the text chosen by which: 2 and 3 take the second and third, other values
// the first. With retry set and which not 0, a success moves on to the next text, so result ends
// up with the third one's value; the first failure stops the chain and returns its code.
int Graph3DWindow::EvaluateAt(DecimalNumber* result, const DecimalNumber& value1, const DecimalNumber& value2,
                              int which, int retry) {
  const bool parametric = functionType == kParametric;
  for (;;) {
    const MbString* text = &functionText1;
    if (which == 2) text = &functionText2;
    if (which == 3) {
      text = &functionText3;
      // Ends the chain here. Otherwise a success would raise which to 4, select the first text
      // again and keep looping.
      retry = 0;
    }
    MbString tokens;
    int code = 0;
    TokenTextString(&tokens, *text, &code);
    uint8_t* image = code == 0 ? CasParseTextToStored(tokens.Text(), CasHeapAllocate, &code) : nullptr;
    if (!image) {
      // No image and no code still has to count as a failure, so it becomes a syntax error.
      if (code == 0) code = kGraphErrorSyntax;
      BcdSetError(static_cast<uint16_t>(code), result);
      return code;
    }
    DecimalNumber r;
    code = Graph3DEvaluateImage(image, parametric, value1, value2, &r);
    // Released before the code is looked at, so the failing path frees the image too.
    CasHeapRelease(image);
    if (code != 0) {
      *result = r;
      return code;
    }
    if (which != 0 && retry) {
      ++which;
      continue;
    }
    *result = r;
    return 0;
  }
}

int Graph3DEvaluateImage(const uint8_t* image, bool parametric, const DecimalNumber& value1,
                         const DecimalNumber& value2, DecimalNumber* result) {
  DecimalNumber r = value1;
  int code = CasApiEvalAtXY(image, parametric ? "s" : "x", parametric ? "t" : "y", &r, &value2, false);
  if (code == 0) code = BcdGetError(&r);
  // The filter has the last word: when it returns 0 for a code, the evaluation counts as a success
  // and r goes on as the result.
  if (code != 0 && GraphEvalErrorFilter(code, &r) != 0) {
    BcdSetError(static_cast<uint16_t>(code), result);
    return code;
  }
  BcdFromLogical(&r);
  *result = r;
  return 0;
}

int Graph3DWindow::TracePoint(Graph3DTraceRecord* r, bool first) {
  const bool parametric = functionType == kParametric;
  Range r1, r2;
  VariableRanges(viewValues, parametric, &r1, &r2);
  r->step1 = Step(r1, gridCount1);
  r->step2 = Step(r2, gridCount2);
  if (first) {
    // With 25 points the start is index 12, the middle of the range: -3 + 12 * 0.25 = 0.
    r->index1 = gridCount1 >> 1;
    r->index2 = gridCount2 >> 1;
  }
  // Worked out from the index each time, not by adding steps to the last value, so rounding errors
  // do not pile up along the walk.
  const DecimalNumber value1 = PlotNormalized(PlotAdd(PlotMul(PlotInt(r->index1), r->step1), r1.lo));
  const DecimalNumber value2 = PlotNormalized(PlotAdd(PlotMul(PlotInt(r->index2), r->step2), r2.lo));
  DecimalNumber x = value1, y = value2, z;
  if (parametric) {
    for (int which : {1, 2}) {
      DecimalNumber& out = which == 1 ? x : y;
      if (const int code = EvaluateAt(&out, value1, value2, which, 0)) {
        SysShowError(code, 0);
        return 2;
      }
    }
  }
  // In polar mode these two are left alone and ShowReadouts stores the radius and the angle
  // instead.
  if (StupGetFlag(kCoordinatesFlag) != 1) {
    StoreCoordinate(kXc, x);
    StoreCoordinate(kYc, y);
  }
  if (const int code = EvaluateAt(&z, value1, value2, parametric ? 3 : 0, 0)) {
    SysShowError(code, 0);
    return 2;
  }
  StoreCoordinate(kZc, z);
  r->x = x;
  r->y = y;
  r->z = z;
  if (parametric) {
    r->s = value1;
    r->t = value2;
  }
  const bool onGrid = mesh && r->index1 >= 0 && r->index1 < gridCount1 && r->index2 >= 0 && r->index2 < gridCount2;
  // The mesh is laid out with the second index running fastest: indexes 2 and 3 on a 25 by 25 grid
  // give 2 * 25 + 3 = 53.
  const Graph3DMeshPoint* p = onGrid ? &mesh[static_cast<size_t>(r->index1) * gridCount2 + r->index2] : nullptr;
  r->screenX = p ? p->screenX : 0;
  r->screenY = p ? p->screenY : 0;
  const Graph3DPlotArea& a = plotArea;
  r->hidden = !p || p->hidden || !PlotFinite(z) || r->screenX <= a.left || r->screenX >= a.right ||
                      r->screenY <= a.top || r->screenY >= a.bottom
                  ? 1
                  : 0;
  return 0;
}

int Graph3DWindow::TraceStart() {
  if (!traceRecord) traceRecord = std::make_unique<Graph3DTraceRecord>();
  if (TracePoint(traceRecord.get(), true) != 0) return 2;
  if (StupGetFlag(kCoordinatesFlag) != 2) {
    viewFlags |= kReadoutsShown;
    CreateReadouts();
  }
  ShowReadouts(traceRecord.get());
  PlaceCursor();
  return 0;
}

// Returns 2 when tracing has to end, on key 27 or after a failed evaluation; HandleKey then calls
// EndModes. Other keys return 0.
int Graph3DWindow::TraceKey(int key) {
  if (key == 27) {
    DestroyCursorAndReadouts();
    return 2;
  }
  if (!traceRecord) return 0;
  Graph3DTraceRecord* r = traceRecord.get();
  switch (key) {
    // At the edge of the grid the index stays and the same point is evaluated again.
    case 606: if (r->index2 < gridCount2 - 1) ++r->index2; break;
    case 607: if (r->index2 > 0) --r->index2; break;
    case 608: if (r->index1 > 0) --r->index1; break;
    case 609: if (r->index1 < gridCount1 - 1) ++r->index1; break;
    default:
      // The key is handed on to the dialog as its initial input. The mode is still trace, so the
      // arrow keys work on from the typed point.
      if (IsTraceNeutralKey(key)) ZCalDialog(static_cast<uint16_t>(key));
      return 0;
  }
  if (TracePoint(r, false) != 0) return 2;
  ShowReadouts(r);
  PlaceCursor();
  return 0;
}

int Graph3DWindow::TraceTo(const DecimalNumber& value1, const DecimalNumber& value2) {
  const bool parametric = functionType == kParametric;
  DecimalNumber x = value1, y = value2, z;
  // Nothing is stored until every value has come: a text that fails leaves the coordinates.
  if (parametric) {
    for (int which : {1, 2}) {
      if (const int code = EvaluateAt(which == 1 ? &x : &y, value1, value2, which, 0)) {
        SysShowError(code, 0);
        return 2;
      }
    }
  }
  if (const int code = EvaluateAt(&z, value1, value2, parametric ? 3 : 0, 0)) {
    SysShowError(code, 0);
    return 2;
  }
  if (!traceRecord) traceRecord = std::make_unique<Graph3DTraceRecord>();
  Graph3DTraceRecord* r = traceRecord.get();
  r->x = x;
  r->y = y;
  r->z = z;
  if (StupGetFlag(kCoordinatesFlag) != 1) {
    StoreCoordinate(kXc, x);
    StoreCoordinate(kYc, y);
  }
  StoreCoordinate(kZc, z);
  Range r1, r2;
  VariableRanges(viewValues, parametric, &r1, &r2);
  r->step1 = Step(r1, gridCount1);
  r->step2 = Step(r2, gridCount2);
  r->index1 = IndexOf(value1, r1, gridCount1);
  r->index2 = IndexOf(value2, r2, gridCount2);
  const DecimalNumber* v = viewValues.values;
  Graph3DViewTransform t;
  int16_t mx = 0, my = 0, mz = 0;
  // The || chain stops at the first axis that fails, leaving the later model coordinates 0. The
  // projection still runs, but hidden keeps PlaceCursor from using its result.
  bool hidden = !Graph3DAxisModel(x, v[0], v[1], &mx) || !Graph3DAxisModel(y, v[3], v[4], &my) ||
                !Graph3DAxisModel(z, v[6], v[7], &mz);
  Coefficients(&t);
  t.x = mx;
  t.y = my;
  t.z = mz;
  Project(&t);
  r->screenX = t.screenX;
  r->screenY = t.screenY;
  const Graph3DPlotArea& a = plotArea;
  // A typed point need not lie on the grid, so no mesh point's hidden mark is used here; the view
  // ranges and the plot area decide alone.
  if (!Inside(x, v[0], v[1]) || !Inside(y, v[3], v[4]) || !Inside(z, v[6], v[7])) hidden = true;
  if (t.screenX < a.left || t.screenX > a.right || t.screenY < a.top || t.screenY > a.bottom) hidden = true;
  r->hidden = hidden ? 1 : 0;
  if (parametric) {
    r->s = value1;
    r->t = value2;
  }
  if (StupGetFlag(kCoordinatesFlag) != 2) {
    viewFlags |= kReadoutsShown;
    CreateReadouts();
  }
  ShowReadouts(r);
  PlaceCursor();
  return 0;
}

void Graph3DWindow::ShowReadouts(Graph3DTraceRecord* r) {
  const bool shown = (viewFlags & kReadoutsShown) != 0;
  const bool parametric = functionType == kParametric;
  auto show = [&](int k, const char* label, const DecimalNumber& value) {
    if (!shown || !readouts[k]) return;
    readouts[k]->SetLabelAndNumber(label, value, kDigits);
    if (UiScreen* s = UiGetScreen(); s && (readouts[k]->status & kUiVisible)) {
      s->Invalidate(readouts[k]->realRect);
      readouts[k]->Draw();
    }
  };
  if (StupGetFlag(kCoordinatesFlag) == 1) {
    DecimalNumber rr = PlotAdd(PlotMul(r->x, r->x), PlotMul(r->y, r->y));
    BcdSqrt(&rr);
    rr = PlotNormalized(rr);
    show(0, "rc=", rr);
    StoreCoordinate(kRc, rr);
    // Copies, because the angle comes back in the first argument and the record must keep its x.
    DecimalNumber ax = r->x, ay = r->y;
    BcdAngleOfPoint(&ax, &ay, static_cast<AngleUnit>(StupGetFlag(2)));
    show(1, "\xED\x6E" "c=", ax);
    StoreCoordinate(kAngleC, ax);
  } else if (parametric) {
    show(0, "sc=", r->s);
    show(1, "tc=", r->t);
    show(2, "xc=", r->x);
    show(3, "yc=", r->y);
  } else {
    show(0, "xc=", r->x);
    show(1, "yc=", r->y);
  }
  // Index 4 or 2 is the last value cell that CreateReadouts makes; the mode label sits one
  // further.
  show(parametric ? 4 : 2, "zc=", r->z);
}

int Graph3DWindow::HalfShift() const { return tallLayout ? 0 : GraphHalfShift(); }

void Graph3DWindow::PlaceCursor() {
  if (!canvas || !traceRecord) return;
  const bool fresh = !traceCursor;
  if (fresh) {
    traceCursor = new TraceCursor(0, 0, 0);
    canvas->Add(traceCursor, false);
    if (ObjectManager* m = UiGetObjectManager()) m->SetFocus(canvas);
  }
  const Graph3DTraceRecord& r = *traceRecord;
  const int half = TraceCursor::kSize / 2;
  const UiRect c = canvas->realRect;
  if (r.hidden) {
    // The point's place means nothing: the cursor stays where it was, on the canvas.
    if (!fresh && traceCursor->Placed()) return;
    // A cursor not yet placed has no earlier position to keep, so it starts in the middle of the
    // canvas.
    const int x = (c.left + c.right) / 2, y = (c.top + c.bottom) / 2;
    traceCursor->Place(UiRect::Of(x - half, y - half, x + half, y + half));
    return;
  }
  // screenY counts from the top of the full picture, so the half layout's shift is taken off to
  // get the place on the canvas.
  const int x = canvas->clientRect.left + r.screenX, y = canvas->clientRect.top + r.screenY - HalfShift();
  traceCursor->Place(UiRect::Of(x - half, y - half, x + half, y + half));
}

UiRect Graph3DWindow::ReadoutRect(int k) const {
  if (!canvas) return UiRect{};
  const UiRect& c = canvas->realRect;
  // Two cells to a row: k = 3 gives row 1, column 1. Only k = 5, the parametric mode label, asks
  // for column 2.
  return NumberReadout::RowRect(c.left, c.right, c.bottom, k / 2, k == 5 ? 2 : k % 2);
}

void Graph3DWindow::CreateReadouts() {
  if (!canvas) return;
  // The mode label takes readout4 (z type) or readout6 (parametric); the values take the rest.
  const int count = functionType == kParametric ? 5 : 3;
  for (int k = 0; k < count; ++k) {
    // Existing cells are kept, so each new z-Cal point can call this again.
    if (readouts[k]) continue;
    readouts[k] = new NumberReadout(ReadoutRect(k), "", kReadoutId, kReadoutStyle);
    canvas->Add(readouts[k], false);
  }
}

void Graph3DWindow::DestroyReadouts() {
  for (NumberReadout*& field : readouts) {
    if (field && canvas) canvas->DestroyChild(field, true);
    field = nullptr;
  }
}

void Graph3DWindow::DestroyCursorAndReadouts() {
  DestroyReadouts();
  if (traceCursor && canvas) canvas->DestroyChild(traceCursor, true);
  traceCursor = nullptr;
}
