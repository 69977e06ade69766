// The figures copied to the clipboard, and the document's copy of its
// selection.
#include "apps/geometry/document/geo_clip_data.h"

#include <new>
#include <vector>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/measure/geo_figure_filter.h"
#include "apps/geometry/measure/geo_measure.h"

namespace {

// The measurement that fits the copies, held for one question.
MeasureRef ChooseMeasure(GeoFigureList* figures) {
  if (!figures) return MeasureRef();
  GeoFigureFilter filter(figures, kGeoPickAll);
  return MeasureRef(filter.GeoMeasureChoose());
}

}  // namespace

GeoClipData::GeoClipData(GeoDocument* document, GeoFigureList* figures, bool owns)
    : document_(document), figures_(figures), owns_(owns) {}

GeoClipData::~GeoClipData() {
  if (!owns_ || !figures_) return;
  // The copies may hold each other (paired relations): unlinked first, the
  // list's release then frees every one of them.
  std::vector<ShortRef> all;
  for (PtrListNode* node = figures_->FirstRawNode(); node; node = figures_->NextRawNode(node)) {
    if (GeoFigure* f = GeoFigureList::FigureAt(node)) all.emplace_back(f);
  }
  for (const ShortRef& ref : all) static_cast<GeoFigure*>(ref.Get())->Unlink();
  delete figures_;
}

bool GeoClipData::HasFormat(int format) const {
  switch (format) {
    case kClipText:
    case kClipMath:
    case kClipGeoFigures: return true;
    case kClipAttached: return attached != nullptr;
    default: return false;
  }
}

int GeoClipData::GetData(void* out, int format) const {
  if (format != kClipGeoFigures) return ClipItem::GetData(out, format);
  if (out) {
    auto* pair = static_cast<GeoClipFigures*>(out);
    pair->document = document_;
    pair->figures = figures_;
  }
  return format;
}

void GeoClipData::GetText(MbString* out) const {
  const MeasureRef measure = ChooseMeasure(figures_);
  if (measure) *out = measure->DefaultText();
}

void GeoClipData::GetMath(NodeRef* out) const {
  const MeasureRef measure = ChooseMeasure(figures_);
  if (measure) measure->BuildNode(out);
}

// ---- the document's copy of its selection

GeoClipData* GeoDocument::CopySelection() {
  GeoFigureList& objects = store_.Objects();
  objects.SetCopyMarkAll(false);
  objects.PropagateSelectionAll();
  // Twice: a figure whose parents got the mark only in the first pass (a
  // constraint on a figure built on the selection) follows in the second.
  objects.PropagateCopyMarks();
  objects.PropagateCopyMarks();
  auto* copies = new (std::nothrow) GeoFigureList();
  if (!copies) return nullptr;
  objects.CloneSelectedInto(*copies);
  auto* data = new (std::nothrow) GeoClipData(this, copies, true);
  if (!data) delete copies;
  return data;
}
