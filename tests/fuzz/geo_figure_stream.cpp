// Fuzz target of the figure stream: the first byte is the stream's version
// (bits 0-6) and, in bit 7, whether a label manager comes first; the rest a
// stored label manager (loaded, asked for every category's name and saved
// again) and a stored figure list, read into a document with linking. The
// graph figures' expressions run through the algebra engine under a step
// budget. Whatever
// comes back is walked, picked, asked for draggers and measures, drawn on a
// small screen, made into polygons, copied, deleted, undone, purged and saved
// again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_constraint_figures.h"
#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_figure_factory.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/figures/geo_label_manager.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_polygon_figure.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "app/startup/startup.h"
#include "storage/mcs_image.h"
#include "storage/stream_file.h"
#include "storage/sys_services.h"
#include "ui/lcd_screen.h"
#include "ui/ui_object.h"
#include "ui/var_stream.h"

namespace {

constexpr int kStepBudget = 20000;
int steps = 0;

// The user's break once the budget is spent, where the handheld's break key is: the store's
// interrupt query, which the engine asks as the plots' stepping does. A break the engine alone
// saw failed every later point of a plot, which stepped on to its end: a fifth of a second.
uint16_t StepBudget() { return ++steps > kStepBudget ? 1 : 0; }

// A small screen with one visible object to draw on, made once.
UiObject* DrawingTarget() {
  static LcdScreen* screen = nullptr;
  static UiObject* root = nullptr;
  if (!root) {
    McsFormat();
    InstallHandheldSoftware();
    SysSetInterruptSource(StepBudget);
    screen = new LcdScreen(nullptr, UiRect::Of(0, 0, 63, 47));
    root = new UiObject(UiRect::Of(0, 0, 63, 47));
    root->status |= kUiVisible | kUiTopLevel;
    UiSetScreen(screen);
    screen->RebuildViewports(root);
  }
  return root;
}

void Draw(GeoFigureList& list, GeoViewTransform& canvas) {
  UiScreen* screen = UiGetScreen();
  screen->BeginDraw(canvas.Target());
  screen->Invalidate(screen->ScreenRect());
  list.DrawAll(canvas);
  list.DrawSelectionAll(canvas);
  screen->EndDraw();
}

void Walk(GeoFigureList& list, GeoViewTransform& canvas) {
  std::vector<ShortRef> figures;
  for (GeoFigure* f = list.First(); f; f = list.Next()) figures.emplace_back(f);
  for (const ShortRef& ref : figures) {
    auto* f = static_cast<GeoFigure*>(ref.Get());
    f->RecountConstraints();
    ConstraintRecord* record = nullptr;
    if (f->CreateDragger(&record, true) && record) {
      record->SetChildFreedom();
      record->Bind();
      delete record;
    }
    f->NameText();
    f->SnapText();
    f->HitTestChecked(canvas.View(), 0);
    GeoRect bounds;
    f->GetBounds(bounds, 1);
    f->IsDefined();
    DecimalNumber t;
    f->NearestPoint(GeoPoint{}, &t);
    f->PointAt(t);
    f->GetDirection();
    f->IsRelatedTo(f);
    f->DrawMark(canvas, 0);
    // What the measurements and tools of each family ask.
    if (auto* polygon = dynamic_cast<GeoPolygonFigure*>(f)) {
      polygon->Area();
      polygon->Perimeter();
      const auto corners = polygon->Vertices();
      // Every pair of edges is compared: kept to polygons of a size a
      // user draws, so that a run stays quick.
      if (corners.size() <= 64 && polygon->Sides().size() <= 8) polygon->IsSelfIntersecting();
      if (corners.size() >= 2) corners[0]->FindJoin(corners[1], list.CountAll());
    } else if (auto* arc = dynamic_cast<GeoArcFigure*>(f)) {
      arc->SegmentArea();
      GeoPoint samples[8];
      arc->Sample(samples, 8, true);
    } else if (auto* conic = dynamic_cast<GeoConicFigure*>(f)) {
      conic->Area();
      conic->Perimeter();
      conic->TangentLine(GeoPoint{}, DecimalNumber());
    } else if (auto* parameter = dynamic_cast<GeoRelation53*>(f)) {
      parameter->GetFirstBoundText();
      parameter->SetFromFraction(DecimalNumber());
      parameter->CurrentFraction();
    } else if (auto* value = dynamic_cast<GeoRelation29*>(f)) {
      value->ComputeRelationValue();
    } else if (auto* triple = dynamic_cast<GeoTripleConstraint*>(f)) {
      triple->DraggerOrder();
    } else if (auto* graph = dynamic_cast<GeoGraphFigure*>(f)) {
      graph->IsDefinitionValid();
      DecimalNumber w;
      graph->TangentAt(GeoPoint{}, &t, &w);
      graph->Snapshot();
      graph->Translate(DecimalNumber(1), DecimalNumber(-1));
      graph->SwapSnapshot();
      graph->SwapSnapshot();
      graph->Snapshot();
      if (auto* locus = dynamic_cast<GeoTraceLocus*>(f)) {
        locus->AppendPoint(DecimalNumber(1), DecimalNumber(2));
        locus->Reserve(locus->PointCount() + 1);
      }
      graph->DrawMark(canvas, 1);
    }
    f->FindPairedFigure(f);
    f->HasOwningConstraintOn(f);
  }
  list.SumAreas();
  list.SumPerimeters();
  list.SelectAll(true);
  delete GeoPolygonFigure::CreateFromSelection(list);
  list.SelectAll(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  StreamResetByteOrder();
  UiObject* target = DrawingTarget();
  steps = 0;
  {
    GeoDocument doc;
    GeoFigureList& list = doc.Store().Objects();
    {
      McsVarReader in(std::make_unique<MemoryStreamFile>(std::vector<uint8_t>(data + 1, data + size)));
      GeoRegisterFigureFactories(in);
      in.SwapCurrentVersion(data[0] & 0x7F);
      if (data[0] & 0x80) {
        GeoLabelManager labels;
        labels.Load(in);
        for (int32_t category = -1; category <= 9; ++category) {
          const MbString name = labels.NextLabel(category);
          labels.GiveBackLabel(category, name);
          labels.GiveBack(name);
        }
        labels.Reset();
        McsVarWriter out(std::make_unique<MemoryStreamFile>());
        labels.Save(out);
      }
      list.LoadAll(in, true);
    }
    StreamResetByteOrder();

    GeoRange x, y;
    list.FigureExtent(&x, &y);
    GeoRect view;
    view.SetFromRanges(x, y);
    GeoViewTransform fitted(target, view, false);
    GeoRect fixed;
    fixed.Set(DecimalNumber(-8), DecimalNumber(-6), DecimalNumber(8), DecimalNumber(6));
    GeoViewTransform plain(target, fixed, true);
    Draw(list, fitted);
    Draw(list, plain);
    Walk(list, plain);

    list.SelectAll(true);
    list.PropagateSelectionAll();
    list.PropagateCopyMarks();
    {
      GeoFigureList copies;
      list.CloneSelectedInto(copies);
      Draw(copies, plain);
    }
    list.SelectAll(false);

    // Delete the first figure and what goes with it, undo, redo, then take
    // every relation away and purge.
    if (GeoFigure* f = list.First()) doc.Store().DeleteOne(f);
    list.SwapDeletedStates();
    list.SwapDeletedStates();
    Draw(list, plain);
    doc.Store().ClearConstraints();
    list.CommitAll();
    list.PurgeDeleted(&doc.Labels());
    Walk(list, plain);

    McsVarWriter out(std::make_unique<MemoryStreamFile>());
    list.SaveAll(out);
    out.StartWritingPass();
    list.SaveAll(out);
  }
  StreamResetByteOrder();
  return 0;
}
