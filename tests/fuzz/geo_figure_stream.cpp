// Fuzz target of the figure stream: the first byte is the stream's version,
// the rest a stored figure list, read into a document with linking. Whatever
// comes back is walked, picked, asked for draggers, drawn on a small screen,
// copied, deleted, undone, purged and saved again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_figure_factory.h"
#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "storage/mcs_image.h"
#include "storage/stream_file.h"
#include "ui/lcd_screen.h"
#include "ui/ui_object.h"
#include "ui/var_stream.h"

namespace {

// A small screen with one visible object to draw on, made once.
UiObject* DrawingTarget() {
  static LcdScreen* screen = nullptr;
  static UiObject* root = nullptr;
  if (!root) {
    McsFormat();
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
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  StreamResetByteOrder();
  UiObject* target = DrawingTarget();
  {
    GeoDocument doc;
    GeoFigureList& list = doc.Figures();
    {
      McsVarReader in(std::make_unique<MemoryStreamFile>(std::vector<uint8_t>(data + 1, data + size)));
      GeoRegisterFigureFactories(in);
      in.SwapCurrentVersion(data[0]);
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
    std::vector<GeoFigure*> first;
    if (GeoFigure* f = list.First()) first.push_back(f);
    doc.DeleteFigures(first);
    list.SwapDeletedStates();
    list.SwapDeletedStates();
    Draw(list, plain);
    doc.DeleteAllRelations();
    list.CommitAll();
    list.PurgeDeleted(&doc);
    Walk(list, plain);

    McsVarWriter out(std::make_unique<MemoryStreamFile>());
    list.SaveAll(out);
    out.StartWritingPass();
    list.SaveAll(out);
  }
  StreamResetByteOrder();
  return 0;
}
