// GeoDocument: the least geometry document that the figures call: its
// figure list, adding figures and their helper relations, the deletion
// passes, the purge observer, the image lookup and the change record. The
// geometry application's document replaces it in place.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/geometry/figures/geo_figure_list.h"
#include "ui/dep_node.h"
#include "ui/mb_string.h"

class GeoFigure;

class GeoDocument {
 public:
  GeoDocument() = default;
  // Releases the images it keeps, then the figures.
  ~GeoDocument();
  GeoDocument(const GeoDocument&) = delete;
  GeoDocument& operator=(const GeoDocument&) = delete;

  GeoFigureList& Figures() { return figures_; }

  // Takes over a newly created figure: it becomes "created" (undo state 2),
  // joins the list and is attached (LinkToParents with this document).
  // Null is ignored (answer 0); 1 when added. Every relation passes the
  // relation check, which refuses none yet.
  int32_t AddFigure(GeoFigure* figure);
  // The same for a helper relation that a figure has just made.
  int32_t AddAuxiliaryFigure(GeoFigure* figure);

  // Deletes the figures and whatever goes with them: the given ones are
  // marked (other marks cleared first), then three times: the marks spread
  // from parents to dependents and to the parents' delete requests (at
  // least twice, until the number of marked figures stays), the figures
  // that stay keep their parents, and the marked and requested figures
  // become deleted.
  void DeleteFigures(const std::vector<GeoFigure*>& figures);
  // Deletes every relation that asks for it (helper relations whose figure
  // keeps them stay), then clears flags bit 0 and attribute bit 6 of every
  // remaining figure and lets it rebuild its helpers.
  void DeleteAllRelations();

  // The deletion observer: the labels of the figures purged for good.
  void OnFigurePurged(const MbString& label);
  const std::vector<MbString>& PurgedLabels() const { return purgedLabels_; }

  // The image of figure under the transformation figure transformation:
  // made the first time (the figure's CreateImage with the transformation's
  // record, then added as a figure) and the same one afterwards. Null when
  // there is none (no record, or the class has no image).
  GeoFigure* ImageOf(GeoFigure* figure, GeoFigure* transformation);
  // Records that image is the image of figure under transformation.
  void RegisterImage(GeoFigure* figure, GeoFigure* transformation, GeoFigure* image);

  // Records a changed figure; true when any change is pending.
  bool RecordChange(GeoFigure* figure);
  const std::vector<ShortRef>& PendingChanges() const { return changes_; }
  // The recomputation pass: nothing yet.
  void Recompute() {}

 private:
  struct Image {
    ShortRef figure;
    ShortRef transformation;
    ShortRef image;
  };
  // One round of propagation over the list: marks spread, parents asked.
  void PropagateUntilSettled();

  GeoFigureList figures_;
  std::vector<Image> images_;
  std::vector<MbString> purgedLabels_;
  std::vector<ShortRef> changes_;
};
