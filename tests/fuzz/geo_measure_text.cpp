// Fuzz target of the measurement box's typed texts: on a small fixed
// construction, the first two bytes choose a measurement kind and one of its
// views, and each line of the rest is typed into the box (Apply), with a
// Release between. Afterwards the document must save, load back and save
// again to the same bytes once the step is committed. The engine evaluates
// under a step budget.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "fuzz_step_budget.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"
#include "storage/stream_file.h"
#include "ui/var_stream.h"

namespace {

// The returned pointer is used after AddFigure as a parent of later figures, so a point must be in
// the store before anything is built on it. The pinned flag is set before the point is added.
GeoPointFigure* At(GeoDocument& doc, int x, int y, bool pinned) {
  GeoPoint p;
  p.SetXY(DecimalNumber(x), DecimalNumber(y));
  auto* f = new GeoPointFigure(p);
  if (pinned) f->SetFlagBits(kGeoFlagMeasured, true);
  doc.Store().AddFigure(f);
  return f;
}

// Hands back the pointer with its own type, so that a new figure can go straight into the
// constructor of a measurement.
template <typename T>
T* Add(GeoDocument& doc, T* f) {
  doc.Store().AddFigure(f);
  return f;
}

// Save runs once before StartWritingPass and once after it, and both runs must see the same
// document. The content is copied out while the writer still holds its file; with no file the
// result is empty.
std::vector<uint8_t> Saved(GeoDocument& doc) {
  McsVarWriter out(std::make_unique<MemoryStreamFile>());
  doc.Save(out);
  out.StartWritingPass();
  doc.Save(out);
  auto* file = static_cast<MemoryStreamFile*>(out.File());
  return file ? file->Content() : std::vector<uint8_t>();
}

// The measurements of the construction, one per kind that holds values.
std::vector<MeasureRef> Measurements(GeoDocument& doc) {
  GeoPointFigure* a = At(doc, 0, 0, true);
  GeoPointFigure* b = At(doc, 3, 0, false);
  GeoPointFigure* c = At(doc, 0, 2, false);
  GeoPointFigure* d = At(doc, -2, -1, false);
  auto* seg = Add(doc, new GeoSegmentFigure(a, b));
  auto* seg2 = Add(doc, new GeoSegmentFigure(a, c));
  auto* vec = Add(doc, new GeoVectorFigure(c, b));
  auto* line = Add(doc, new GeoLineFigure(DecimalNumber(1), DecimalNumber(1), DecimalNumber(-1)));
  auto* circle = Add(doc, new GeoCircleFigure(a, c));
  auto* circle2 = Add(doc, new GeoFreeCircleFigure());
  circle2->SetCircleValue(DecimalNumber(4), DecimalNumber(0), DecimalNumber(1));
  // C++ leaves the order of these two At calls open, so either point may enter the store first.
  auto* conic = Add(doc, new GeoCentreConicFigure(d, At(doc, -4, -1, false), At(doc, -2, 0, false)));
  auto* curve = Add(doc, new GeoFunctionFigure(MbString("x")));
  // Closes and commits the construction, so that the typed texts start from a finished step.
  doc.EndEdit();
  doc.Store().Commit();
  std::vector<MeasureRef> out;
  const auto keep = [&out](GeoMeasure* m) { out.emplace_back(m); };
  // The order here is what the first input byte selects: with 15 entries, byte 17 gives 17 % 15 =
  // 2, the LineMeasure. Inserting an entry changes what stored inputs mean.
  keep(new SegmentMeasure(seg));
  keep(new VectorMeasure(vec));
  keep(new LineMeasure(line));
  keep(new CircleMeasure(circle));
  keep(new ConicMeasure(conic));
  keep(new PointMeasure(b));
  keep(new FunctionCurveMeasure(curve));
  keep(new PointFigureMeasure(d, line));
  keep(new CircleLineMeasure(line, circle));
  keep(new CirclePairMeasure(circle, circle2));
  keep(new LinePairMeasure(line, seg));
  keep(new SegmentPairMeasure(seg, seg2));
  keep(new PointPairMeasure(b, c));
  keep(new PointCurveMeasure(d, conic));
  keep(new ConicLineMeasure(conic, line));
  return out;
}

// Chosen by the second byte whatever the measurement's kind, so a view may not fit its kind. With
// 16 entries, byte 37 gives 37 % 16 = 5, kDirectionView.
const MeasureView kViews[] = {kAngleView,     kAreaView,      kPerimeterView,   kEqualLengthView,
                              kCoordinatesView, kDirectionView, kEquationView,  kIncidenceView,
                              kLengthView,    kNameView,      kRadiusView,      kSlopeView,
                              kSupplementaryAngleView, kTangencyView, kScaleFactorView, kRotationAngleView};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Both selector bytes must be present, or size - 2 below would wrap around.
  if (size < 2 || size > 1024) return 0;
  static bool ready = false;
  if (!ready) {
    McsFormat();
    StupResetFlags();
    InstallHandheldSoftware();
    FuzzInstallStepBudget();
    ready = true;
  }
  StreamResetByteOrder();
  {
    GeoDocument doc;
    // Declared after the document, so the references are dropped before it is destroyed.
    std::vector<MeasureRef> measures = Measurements(doc);
    GeoMeasure* m = measures[data[0] % measures.size()].Get();
    m->SetValue(kViews[data[1] % (sizeof(kViews) / sizeof(kViews[0]))]);
    std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    size_t start = 0;
    // The <= lets an empty line through: "3\n" types "3", then an empty text with start at 2, and
    // ends with start at 3. Lines after the fourth are ignored.
    for (int line = 0; line < 4 && start <= rest.size(); ++line) {
      size_t end = rest.find('\n', start);
      if (end == std::string::npos) end = rest.size();
      const std::string text = rest.substr(start, end - start);
      start = end + 1;
      FuzzRestartStepBudget();
      doc.BeginEdit();
      // The text of an earlier line may still be applied; it is released within the same edit that
      // applies the new one.
      if (m->IsApplied(doc.Store())) m->Release(doc.Store());
      // Passing c_str() cuts the text at its first zero byte.
      m->Apply(doc.Store(), MbString(text.c_str()));
      doc.EndEdit();
      m->Text(m->View());
    }
    // Saved as a finished step: an open step's new figures are read back as
    // committed ones.
    doc.BeginEdit();
    const std::vector<uint8_t> bytes = Saved(doc);
    GeoDocument back;
    {
      McsVarReader in(std::make_unique<MemoryStreamFile>(bytes));
      // Steps over the class code in front of the document, which Load does not expect.
      in.ReadInt32();
      back.Load(in);
      if (in.Failed()) {
        std::fprintf(stderr, "the saved document does not load: error %d\n", static_cast<int>(in.ErrorCode()));
        __builtin_trap();
      }
    }
    if (Saved(back) != bytes) {
      std::fprintf(stderr, "the document read back saves other bytes\n");
      __builtin_trap();
    }
  }
  StreamResetByteOrder();
  return 0;
}
