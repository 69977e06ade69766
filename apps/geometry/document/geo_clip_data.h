// GeoClipData: what Copy and Cut of the geometry window hand the clipboard:
// copies of the figures, the document they came from, and the value of the
// measurement that fits them as a text and as a math tree.
#pragma once

#include "apps/geometry/figures/geo_figure_list.h"
#include "math2d/edit/clip_item.h"

class GeoDocument;

// Clip format 4: the figures for a paste into a geometry window.
constexpr int kClipGeoFigures = 4;

// What format 4 writes: the two words of the source and the copies.
struct GeoClipFigures {
  GeoDocument* document = nullptr;
  GeoFigureList* figures = nullptr;
};

class GeoClipData : public ClipItem {
 public:
  // The copies (may be null) come from document; with owns set the item
  // destroys them.
  GeoClipData(GeoDocument* document, GeoFigureList* figures, bool owns);
  ~GeoClipData() override;

  // 0, 1 and 4; 2 only with an attached object.
  bool HasFormat(int format) const override;
  // Format 4 into a GeoClipFigures; every other format as the base answers
  // it (8 as 0, 9 as 1, 11 the picture of the math tree).
  int GetData(void* out, int format) const override;
  // The value text of the measurement chosen for the copies; empty when
  // none fits.
  void GetText(MbString* out) const override;
  // The same measurement's math tree; unset when none fits.
  void GetMath(NodeRef* out) const override;

  GeoDocument* Document() const { return document_; }
  GeoFigureList* Figures() const { return figures_; }
  bool OwnsFigures() const { return owns_; }

 private:
  GeoDocument* document_;
  GeoFigureList* figures_;
  bool owns_;
};
