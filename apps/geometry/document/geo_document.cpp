// The least geometry document: adding figures, the deletion passes, the
// purge observer, the image lookup and the change record.
#include "apps/geometry/document/geo_document.h"

#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/math/geo_transform.h"

GeoDocument::~GeoDocument() {
  changes_.clear();
  images_.clear();
  figures_.DeleteAll();
}

int32_t GeoDocument::AddFigure(GeoFigure* figure) {
  if (!figure) return 0;
  // Keeps the figure alive through the attach step even when the list
  // refuses it.
  const ShortRef keep(figure);
  figure->SetUndoState(kGeoUndoCreated);
  if (!figures_.Add(figure)) return 0;
  figure->LinkToParents(this);
  return 1;
}

int32_t GeoDocument::AddAuxiliaryFigure(GeoFigure* figure) { return AddFigure(figure); }

void GeoDocument::PropagateUntilSettled() {
  // At least twice, and on while the count of marked figures still grows;
  // it can grow only as often as there are figures.
  const int32_t limit = figures_.CountAll() + 2;
  int32_t marked = figures_.CountMarked();
  for (int32_t round = 0; round < limit; ++round) {
    figures_.PropagateDeleteMarks();
    figures_.RequestParentsDeleteAll();
    const int32_t now = figures_.CountMarked();
    if (round >= 1 && now == marked) break;
    marked = now;
  }
}

void GeoDocument::DeleteFigures(const std::vector<GeoFigure*>& figures) {
  figures_.ClearDeleteMarks();
  for (GeoFigure* f : figures) {
    if (f && figures_.Contains(f)) f->SetStateBits(kGeoStateDeleteMark, true);
  }
  for (int pass = 0; pass < 3; ++pass) {
    PropagateUntilSettled();
    figures_.KeepParentsAll();
    figures_.DeleteMarked();
  }
}

void GeoDocument::DeleteAllRelations() {
  figures_.ClearDeleteMarks();
  figures_.RequestSelfDeleteAll();
  figures_.ClearHelpersDeleteRequestAll();
  for (int pass = 0; pass < 4; ++pass) figures_.PropagateDeleteMarks();
  figures_.DeleteMarked();
  std::vector<ShortRef> remaining;
  for (GeoFigure* f = figures_.First(); f; f = figures_.Next()) remaining.emplace_back(f);
  for (const ShortRef& ref : remaining) {
    auto* f = static_cast<GeoFigure*>(ref.Get());
    f->SetFlagBits(kGeoFlagMeasured, false);
    f->SetAttributeBits(kGeoAttrConstrained, false);
    f->RebuildHelpers(this);
  }
}

void GeoDocument::OnFigurePurged(const MbString& label) { purgedLabels_.push_back(label); }

GeoFigure* GeoDocument::ImageOf(GeoFigure* figure, GeoFigure* transformation) {
  if (!figure || !transformation) return nullptr;
  for (const Image& entry : images_) {
    if (entry.figure.Get() == figure && entry.transformation.Get() == transformation) {
      return static_cast<GeoFigure*>(entry.image.Get());
    }
  }
  GeoTransform record;
  if (!transformation->TransformRecord(&record)) return nullptr;
  GeoFigure* image = figure->CreateImage(record);
  if (!image) return nullptr;
  RegisterImage(figure, transformation, image);
  AddFigure(image);
  return image;
}

void GeoDocument::RegisterImage(GeoFigure* figure, GeoFigure* transformation, GeoFigure* image) {
  if (!figure || !transformation || !image) return;
  images_.push_back(Image{ShortRef(figure), ShortRef(transformation), ShortRef(image)});
}

bool GeoDocument::RecordChange(GeoFigure* figure) {
  if (figure) changes_.emplace_back(figure);
  return !changes_.empty();
}
