// The 3D graph's drawing engine: the mesh sampled from the function, the integer projection,
// the canvas primitives, and the axes or box with their labels.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph3d/graph3d_window.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/plot_decimal.h"
#include "apps/main/picture.h"
#include "cas/applayer/graph_compile.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/app_entry.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_handle.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"
#include "storage/mcs_element.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_font.h"
#include "ui/object_manager.h"
#include "ui/ui_progress.h"
#include "ui/ui_screen.h"

namespace {

// Samples the function over a grid into mesh points in model coordinates, where each axis range
// spans -2048 to 2048, and draws them as a wire net on the canvas's curve layer. ComputeMesh does
// the slow part: it parses the texts, evaluates them at each grid point and leaves the mesh and
// boxCorners behind. DrawGraph only reads these, so a new angle or zoom needs no new evaluation.
// It takes the view's factors from Coefficients once and then calls Project for every point, which
// writes the screen position used by PlotPixel and DrawLine. InitPlotArea must have set the plot
// area before, as both clip to it.
constexpr int kAxesFlag = 28;
constexpr int kLabelsFlag = 29;
constexpr int kBackgroundFlagA = 19;
constexpr int kBackgroundFlagB = 20;
constexpr uint32_t kPictureNameSize = 12;
constexpr int kLineMargin = 20;
constexpr int64_t kScale = 32768;
constexpr int kLabelFont = 1;
// The codes that make a hole rather than end the sampling.
constexpr int kBreak = 1;

// The parsed image of a function text (display form): null with the engine's code.
struct Parsed {
  uint8_t* image = nullptr;
  ~Parsed() { CasHeapRelease(image); }
};

int ParseText(const MbString& display, Parsed* out) {
  MbString tokens;
  int code = 0;
  TokenTextString(&tokens, display, &code);
  if (code != 0) return code;
  out->image = CasParseTextToStored(tokens.Text(), CasHeapAllocate, &code);
  // A null image without a code still has to be reported as a failure, because callers take 0 to
  // mean that the image can be used.
  if (!out->image) return code ? code : kGraphErrorSyntax;
  return 0;
}

// The evaluation's code: the status, else the value's own error code.
int CodeOf(const DecimalNumber& value, int status) { return status ? status : BcdGetError(&value); }

// Both ends belong to the range. The finite test comes first so that an error value is never
// compared.
bool Inside(const DecimalNumber& v, const DecimalNumber& lo, const DecimalNumber& hi) {
  return PlotFinite(v) && !PlotLess(v, lo) && !PlotLess(hi, v);
}

// The progress box over the sampling, on the screen from the start and destroyed on every way
// out; the busy period with it.
class SamplingScope {
 public:
  explicit SamplingScope(AppWindow* window) {
    // A busy period already running (a program drawing) is left to its owner to end.
    started_ = SysBusyFlag() == 0;
    SysBeginBusy();
    const std::string title = std::string(MsgGetText(138)) + "\xEE\x8F";
    const std::string text = std::string(MsgGetText(142)) + "\xEE\x8F";
    box_ = new UiProgressWindow(title.c_str(), text.c_str(), 0, 0, 0, nullptr, window);
    if (AppFrame* frame = window->Frame()) {
      // Centred in the frame's lower pane.
      const UiRect pane = frame->Lower() ? frame->Lower()->realRect : frame->realRect;
      const UiRect r = box_->realRect;
      const int w = r.Width(), h = r.Height();
      // Right and bottom are inclusive, hence the + 1. In a pane from 0 to 159 a box 100 wide gets
      // left 30 and right 129, with 30 pixels free on both sides.
      const int left = (pane.left + pane.right + 1 - w) / 2, top = (pane.top + pane.bottom + 1 - h) / 2;
      box_->Resize(UiRect::Of(left, top, left + w - 1, top + h - 1));
    }
    if (ObjectManager* manager = UiGetObjectManager()) {
      manager->AddTopLevel(box_, true);
      shown_ = true;
    }
  }
  ~SamplingScope() {
    ObjectManager* manager = UiGetObjectManager();
    // A box handed to the object manager is destroyed through it; one that never was is still
    // owned here and deleted directly.
    if (shown_ && manager) manager->Destroy(box_);
    else delete box_;
    if (started_) SysEndBusy();
  }
  SamplingScope(const SamplingScope&) = delete;
  SamplingScope& operator=(const SamplingScope&) = delete;
  void SetPercent(int percent) {
    if (UiProgressBar* bar = box_->Bar()) bar->SetValue(static_cast<int16_t>(percent), shown_);
  }

 private:
  UiProgressWindow* box_ = nullptr;
  bool started_ = false;
  bool shown_ = false;
};

}  // namespace

// At most one turn is added or taken, so the angle must come in between -360 and 719: -10 becomes
// 350 and 360 becomes 0. Callers wrap after each small step.
void Graph3DWrapAngle360(int32_t* angle) {
  if (*angle < 0) *angle += 360;
  else if (*angle >= 360) *angle -= 360;
}

// The result runs from -180 to 179, so 180 itself becomes -180. One turn is the most it corrects,
// which covers -540 to 539.
void Graph3DWrapAngle180(int32_t* angle) {
  if (*angle < -180) *angle += 360;
  else if (*angle >= 180) *angle -= 360;
}

// The range is cut into 4096 units around its centre, so lo maps to -2048 and hi to 2048. For -4
// to 4 the unit is 8 / 4096 and the value 1 maps to 512.
Graph3DAxisScale::Graph3DAxisScale(const DecimalNumber& lo, const DecimalNumber& hi)
    : unit(PlotDiv(PlotSub(hi, lo), PlotInt(4096))), centre(PlotDiv(PlotAdd(lo, hi), PlotInt(2))) {}

bool Graph3DAxisScale::Model(const DecimalNumber& v, int16_t* out) const {
  const DecimalNumber m = PlotDiv(PlotSub(v, centre), unit);
  int16_t n = 0;
  // A value too far out for 16 bits fails like one that is not finite, and *out then keeps what it
  // held.
  if (!PlotFinite(m) || BcdToShort(&m, &n) != 0) return false;
  *out = n;
  return true;
}

// Works out the unit and the centre anew on each call; loops over many points keep a
// Graph3DAxisScale instead.
bool Graph3DAxisModel(const DecimalNumber& v, const DecimalNumber& lo, const DecimalNumber& hi, int16_t* out) {
  return Graph3DAxisScale(lo, hi).Model(v, out);
}

void AppWindowShowBitmap(AppWindow*, UiBitmap* bitmap) {
  if (UiScreen* s = UiGetScreen(); s && bitmap && bitmap->data) s->BeginBitmapDrawing(nullptr, bitmap);
}

void AppWindowReleaseBitmap() {
  if (UiScreen* s = UiGetScreen()) s->EndBitmapDrawing();
}

UiBitmap* Graph3DWindow::Bitmap() const { return canvas ? canvas->CurveLayer() : nullptr; }

void Graph3DWindow::InitPlotArea() {
  const int w = GraphScreenWidth(), h = GraphScreenHeight();
  plotArea.right = w - 5;
  plotArea.bottom = h - 64;
  // Left and top take the parity of right and bottom, which makes width and height even and gives
  // the area an exact middle pixel. A screen 320 wide gives right 315, left 1 and middle 158, the
  // same column Project uses as its centre.
  plotArea.left = (w - 5) & 1;
  plotArea.top = (h - 64) & 1;
  plotArea.width = plotArea.right - plotArea.left;
  plotArea.height = plotArea.bottom - plotArea.top;
}

void Graph3DWindow::PlotPixel(int x, int y) {
  UiBitmap* b = Bitmap();
  if (!b || !b->data) return;
  if (y < plotArea.top || y > plotArea.bottom || x < plotArea.left || x > plotArea.right) return;
  // The plot area lies inside the layer on every screen size; the test keeps a smaller layer
  // safe as well.
  if (x >= b->width || y >= b->height) return;
  // One bit per pixel, the leftmost in the highest bit: x = 10 is bit 0x20 of byte 1 in its row.
  // Bits are only ever set here, so lines can cross without erasing each other.
  b->data[static_cast<size_t>(y) * b->RowBytes() + x / 8] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

void Graph3DWindow::DrawLine(int x0, int y0, int x1, int y1) {
  // A line with an end more than 20 pixels outside the area is dropped whole, which also bounds
  // the length of the loop. Nearer ends are kept, and PlotPixel cuts off what lies outside.
  const Graph3DPlotArea& a = plotArea;
  for (int y : {y0, y1})
    if (y > a.bottom + kLineMargin || y < a.top - kLineMargin) return;
  for (int x : {x0, x1})
    if (x < a.left - kLineMargin || x > a.right + kLineMargin) return;
  int dx = x1 - x0, dy = y1 - y0;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  dx = std::abs(dx);
  dy = std::abs(dy);
  const bool yMajor = dy > dx;
  const int major = yMajor ? dy : dx, minor = yMajor ? dx : dy;
  int x = x0, y = y0;
  int err = major;
  // Each round steps first and plots after, so the start pixel is not drawn; DrawGraph has plotted
  // it as a mesh point. From (0,0) to (4,2) the pixels are (1,0), (2,1), (3,1) and (4,2). Equal
  // ends draw nothing.
  for (int k = 0; k < major; ++k) {
    err -= 2 * minor;
    if (err < 0) {
      err += 2 * major;
      if (yMajor) x += sx;
      else y += sy;
    }
    if (yMajor) y += sy;
    else x += sx;
    PlotPixel(x, y);
  }
}

void Graph3DWindow::Project(Graph3DViewTransform* t) const {
  // Points far outside the ranges (holes, which are still projected) would overflow 32 bits:
  // the sums are taken in 64 bits, which leaves every drawn point as it was.
  const int64_t x = t->x, y = t->y, z = t->z;
  const int64_t u = static_cast<int64_t>(t->cosTheta) * y - static_cast<int64_t>(t->sinTheta) * x;
  const int64_t w = static_cast<int64_t>(t->sinPhi) * z - static_cast<int64_t>(t->cosPhiCosTheta) * x -
                    static_cast<int64_t>(t->cosPhiSinTheta) * y;
  // The factors carry a scale of 32768, which this divisor takes out together with the zoom. With
  // zoomDivisor 16 a full factor turns 2048 model units into 128 pixels. The lower limit of 1
  // prevents a division by zero.
  const int64_t d = static_cast<int64_t>(std::max(zoomDivisor, 1)) * kScale;
  t->screenX = static_cast<int32_t>(u / d + ((GraphScreenWidth() - 4) >> 1));
  // Subtracted because screen rows count downwards while the model's vertical direction points up.
  t->screenY = static_cast<int32_t>(((GraphScreenHeight() - 63) >> 1) - w / d);
}

void Graph3DWindow::Coefficients(Graph3DViewTransform* t) const {
  DecimalNumber k;
  BcdSet32767(&k);
  k = PlotAdd(k, PlotInt(1));
  auto scaled = [&](int32_t degrees, bool sine) {
    DecimalNumber v = PlotInt(degrees);
    if (sine) BcdSin(&v, kAngleDegrees);
    else BcdCos(&v, kAngleDegrees);
    v = PlotMul(v, k);
    int32_t n = 0;
    BcdToInt(&v, &n);
    return n;
  };
  t->sinPhi = scaled(anglePhi, true);
  t->cosPhi = scaled(anglePhi, false);
  t->sinTheta = scaled(angleTheta, true);
  t->cosTheta = scaled(angleTheta, false);
  // Both factors are scaled by 32768, so one scale is divided out of the product: 16384 times
  // 32768 gives 16384, that is 0.5 times 1.
  t->cosPhiCosTheta = static_cast<int32_t>(static_cast<int64_t>(t->cosPhi) * t->cosTheta / kScale);
  t->cosPhiSinTheta = static_cast<int32_t>(static_cast<int64_t>(t->cosPhi) * t->sinTheta / kScale);
}

void Graph3DWindow::ClearCanvas() {
  UiBitmap* b = Bitmap();
  if (!b || !b->data) return;
  const size_t bytes = static_cast<size_t>((GraphScreenWidth() + 3) / 8) * (GraphScreenHeight() - 63);
  // The size comes from the screen, so it is limited to what the bitmap really holds.
  std::memset(b->data, 0, std::min(bytes, static_cast<size_t>(b->PixelBytes())));
  // The background needs both flags at 1, both name elements and a picture that loads. If one of
  // these is lacking the canvas simply stays blank and the graph is drawn on it.
  if (StupGetFlag(kBackgroundFlagA) != 1 || StupGetFlag(kBackgroundFlagB) != 1) return;
  char names[2][kPictureNameSize + 1] = {};
  for (uint32_t k = 0; k < 2; ++k) {
    uint8_t type = 0;
    if (McsReadListElement("system", "StupPict", kPictureNameSize, k, &type, names[k]) != kMcsOk) return;
  }
  Picture picture;
  if (picture.LoadVariable(names[0], names[1])) DrawPictureOnLayer(b, picture.Bitmap(), kPictureCopy);
}

void Graph3DWindow::DrawGraph() {
  ClearCanvas();
  UiBitmap* b = Bitmap();
  if (mesh && b && b->data) {
    Graph3DViewTransform t;
    Coefficients(&t);
    for (int i = 0; i < gridCount1; ++i)
      for (int j = 0; j < gridCount2; ++j) {
        Graph3DMeshPoint& p = mesh[static_cast<size_t>(i) * gridCount2 + j];
        t.x = p.x;
        t.y = p.y;
        t.z = p.z;
        // Hidden points are projected too, but neither plotted nor joined. Since i and j only
        // rise, the left and upper neighbours used below already have their screen positions for
        // this view.
        Project(&t);
        p.screenX = static_cast<int16_t>(t.screenX);
        p.screenY = static_cast<int16_t>(t.screenY);
        if (p.hidden) continue;
        PlotPixel(p.screenX, p.screenY);
        if (j > 0) {
          const Graph3DMeshPoint& q = mesh[static_cast<size_t>(i) * gridCount2 + j - 1];
          if (!q.hidden) DrawLine(q.screenX, q.screenY, p.screenX, p.screenY);
        }
        if (i > 0) {
          const Graph3DMeshPoint& q = mesh[static_cast<size_t>(i - 1) * gridCount2 + j];
          if (!q.hidden) DrawLine(q.screenX, q.screenY, p.screenX, p.screenY);
        }
      }
    // From here to AppWindowReleaseBitmap the screen's drawing calls go into the layer's bitmap,
    // whereas the net above was written straight into its bytes.
    AppWindowShowBitmap(this, b);
    UiScreen* s = UiGetScreen();
    auto at = [&](int x, int y, int z) {
      t.x = x;
      t.y = y;
      t.z = z;
      Project(&t);
      // Clamped rather than cut to 16 bits, so that a far corner stays on its own side instead of
      // wrapping round to the other.
      return UiPoint{static_cast<int16_t>(std::clamp(t.screenX, -32768, 32767)),
                     static_cast<int16_t>(std::clamp(t.screenY, -32768, 32767))};
    };
    auto line = [&](UiPoint p, UiPoint q) {
      if (s) s->Line(canvas, p.x, p.y, q.x, q.y, Brush{1, 0, 0}, 1, kUiReplace);
    };
    const int xl = boxCorners[0], xh = boxCorners[1], yl = boxCorners[2], yh = boxCorners[3];
    const int zl = boxCorners[4], zh = boxCorners[5];
    UiPoint labels[3];
    const int axes = StupGetFlag(kAxesFlag);
    if (axes == 2) {
      const UiPoint lll = at(xl, yl, zl), hhh = at(xh, yh, zh);
      const UiPoint hll = at(xh, yl, zl), lhl = at(xl, yh, zl), llh = at(xl, yl, zh);
      const UiPoint lhh = at(xl, yh, zh), hlh = at(xh, yl, zh), hhl = at(xh, yh, zl);
      // Three edges leave the low corner and three the high corner; the last six join the corners
      // between them, which makes the twelve edges of the box.
      line(lll, hll);
      line(lll, lhl);
      line(lll, llh);
      line(hhh, lhh);
      line(hhh, hlh);
      line(hhh, hhl);
      line(hll, hhl);
      line(hll, hlh);
      line(lhl, hhl);
      line(lhl, lhh);
      line(llh, hlh);
      line(llh, lhh);
      labels[0] = hll;
      labels[1] = lhl;
      labels[2] = llh;
    } else {
      // Model 0 is the middle of each range, not the value 0, so the axes cross at the centre of
      // the box. The end points are needed for the labels even when no axes are drawn.
      labels[0] = at(xh, 0, 0);
      labels[1] = at(0, yh, 0);
      labels[2] = at(0, 0, zh);
      if (axes == 1) {
        const UiPoint origin = at(0, 0, 0);
        for (const UiPoint& end : labels) line(origin, end);
      }
    }
    if (StupGetFlag(kLabelsFlag) == 1 && s) {
      static const char* const kNames[3] = {"x", "y", "z"};
      for (int k = 0; k < 3; ++k)
        s->DrawText(nullptr, labels[k], kNames[k], UiTextColours{1, 0, 1}, UiGetFont(kLabelFont), -1);
    }
    AppWindowReleaseBitmap();
  }
  // Also reached without a mesh, so that the cleared canvas is shown.
  Invalidate();
}

int Graph3DWindow::ComputeMesh() {
  // Two points in each direction are the least that works, because the steps below divide by the
  // count minus one.
  if (!mesh || gridCount1 < 2 || gridCount2 < 2) return 4;  // "Insufficient Memory"
  const bool parametric = functionType == kParametric;
  SamplingScope scope(this);
  const DecimalNumber* v = viewValues.values;
  DecimalNumber min1 = v[0], max1 = v[1], min2 = v[3], max2 = v[4];
  if (parametric) {
    min1 = v[10];
    max1 = v[11];
    min2 = v[12];
    max2 = v[13];
    // Parameter ranges may be given in either direction; swapped, they are sampled upwards.
    if (PlotLess(max1, min1)) std::swap(min1, max1);
    if (PlotLess(max2, min2)) std::swap(min2, max2);
  }
  const DecimalNumber step1 = PlotDiv(PlotSub(max1, min1), PlotInt(gridCount1 - 1));
  const DecimalNumber step2 = PlotDiv(PlotSub(max2, min2), PlotInt(gridCount2 - 1));

  // Each text is parsed once; a first evaluation at (min1, min2) then finds what a text cannot
  // do before the sampling starts (the codes are those of EvaluateAt).
  const int count = parametric ? 3 : 1;
  const MbString* texts[3] = {&functionText1, &functionText2, &functionText3};
  Parsed parsed[3];
  for (int k = 0; k < count; ++k) {
    if (const int code = ParseText(*texts[k], &parsed[k])) return code;
    DecimalNumber probe;
    if (const int code = Graph3DEvaluateImage(parsed[k].image, parametric, min1, min2, &probe)) return code;
  }
  const char* name1 = parametric ? "s" : "x";
  const char* name2 = parametric ? "t" : "y";
  // Declared after the parsed images and so destroyed before them, which means no handle outlives
  // the image it was assigned from.
  ExprHandle handles[3];
  for (int k = 0; k < count; ++k) handles[k].AssignStored(parsed[k].image, 0);
  ExprHandle variable1, variable2;
  const MbString n1(name1), n2(name2);
  variable1.AssignName(&n1);
  variable2.AssignName(&n2);
  CasQuickValuesReset();

  // The scalings are fixed for the whole mesh: the first variable's model coordinate is taken
  // once a row, the second's once a column.
  const Graph3DAxisScale axes[3] = {{v[0], v[1]}, {v[3], v[4]}, {v[6], v[7]}};
  std::vector<DecimalNumber> columnValue(static_cast<size_t>(gridCount2));
  std::vector<int16_t> columnModel(static_cast<size_t>(gridCount2));
  std::vector<uint8_t> columnFails(static_cast<size_t>(gridCount2));
  for (int j = 0; j < gridCount2; ++j) {
    // Each value is taken from the index rather than by adding the step again and again, so
    // rounding errors do not build up along the grid.
    columnValue[j] = PlotNormalized(PlotAdd(PlotMul(PlotInt(j), step2), min2));
    if (!parametric) columnFails[j] = axes[1].Model(columnValue[j], &columnModel[j]) ? 0 : 1;
  }

  int result = 0;
  for (int i = 0; i < gridCount1 && result == 0; ++i) {
    const DecimalNumber val1 = PlotNormalized(PlotAdd(PlotMul(PlotInt(i), step1), min1));
    const ExprHandle value1(val1);
    ExprHandle rows[3];
    for (int k = 0; k < count; ++k) {
      // The substitution works on the row's own handle, as handles[k] must keep both variables for
      // the rows to come. What remains depends on the second variable alone, and each point then
      // needs only one value put in.
      rows[k] = handles[k];
      rows[k].Substitute(variable1, value1);
    }
    int16_t rowModel = 0;
    const bool rowFails = !parametric && !axes[0].Model(val1, &rowModel);
    scope.SetPercent(static_cast<int>(static_cast<int64_t>(i) * gridCount2 * 100 / (gridCount2 * gridCount1)));
    for (int j = 0; j < gridCount2; ++j) {
      const DecimalNumber& val2 = columnValue[j];
      Graph3DMeshPoint& p = mesh[static_cast<size_t>(i) * gridCount2 + j];
      DecimalNumber values[3];
      int code = 0;
      // Tested at each point so that a long sampling can be interrupted. The break is handled as
      // an error code and goes through the same filter as a failed evaluation.
      if (SysPendingInterrupt() != 0) {
        BcdSetError(kBreak, &values[0]);
        code = kBreak;
      } else {
        SysSetBreakRequest(1);
        for (int k = 0; k < count; ++k) {
          int status = 0;
          values[k] = rows[k].EvalNumberAt1(variable2, val2, true, &status);
          if (CodeOf(values[k], status) == 0 && PlotIsZero(values[k])) {
            // The direct numeric road can lose a value to cancellation: a zero is asked of
            // the engine once more.
            DecimalNumber again = val1;
            const int c = CasApiEvalAtXY(parsed[k].image, name1, name2, &again, &val2, false);
            values[k] = again;
            if (c != 0 && BcdGetError(&values[k]) == 0) BcdSetError(static_cast<uint16_t>(c), &values[k]);
          }
          // The first component that fails decides the code; the others are still evaluated.
          if (code == 0) code = CodeOf(values[k], status);
        }
        SysSetBreakRequest(0);
      }
      if (code != 0) {
        DecimalNumber hole = values[0];
        // A nonzero answer ends the whole sampling with this code, and the outer loop stops on
        // result. With zero the point becomes a hole and the next one is taken.
        if (GraphEvalErrorFilter(code, &hole) != 0) {
          CasResetAfterError();
          result = code;
          break;
        }
        p.hidden = 1;
        p.x = p.y = p.z = 0;
        continue;
      }
      for (int k = 0; k < count; ++k) BcdFromLogical(&values[k]);
      bool hidden = false;
      if (!parametric) {
        p.x = rowModel;
        p.y = columnModel[j];
        hidden = rowFails || columnFails[j];
        const DecimalNumber& z = values[0];
        // A point outside the z range is hidden, so the surface ends at the last grid points
        // inside the range and is not cut exactly at its edge.
        if (!Inside(z, v[6], v[7]) || !axes[2].Model(z, &p.z)) hidden = true;
      } else {
        int16_t* out[3] = {&p.x, &p.y, &p.z};
        // The view values lie in groups of three with the low and high ends first, so axis k uses
        // elements 3k and 3k + 1. One component out of range hides the point.
        for (int k = 0; k < 3; ++k)
          if (!Inside(values[k], v[k * 3], v[k * 3 + 1]) || !axes[k].Model(values[k], out[k])) hidden = true;
      }
      p.hidden = hidden ? 1 : 0;
    }
  }
  if (result != 0) return result;
  // Each end is scaled within its own range and so lands on -2048 or 2048, for parameter ranges as
  // well. The fallback gives the same numbers, the odd entries being the high ends.
  const DecimalNumber ends[6] = {min1, max1, min2, max2, v[6], v[7]};
  const DecimalNumber* ranges[3][2] = {{&min1, &max1}, {&min2, &max2}, {&v[6], &v[7]}};
  for (int k = 0; k < 6; ++k)
    if (!Graph3DAxisModel(ends[k], *ranges[k / 2][0], *ranges[k / 2][1], &boxCorners[k]))
      boxCorners[k] = static_cast<int16_t>(k % 2 ? 2048 : -2048);
  CasApiEndCalc();
  return 0;
}
