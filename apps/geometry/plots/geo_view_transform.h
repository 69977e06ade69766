// GeoViewTransform: the drawing surface of the geometry views. It binds a
// world window to a toolkit object on the screen, converts between world
// coordinates and screen pixels, and draws lines, rays, segments, arcs,
// discs, point symbols, text and labels in world coordinates.
#pragma once

#include <cstdint>

#include "apps/geometry/math/geo_point.h"
#include "apps/geometry/math/geo_rect.h"
#include "ui/ui_rect.h"

class UiObject;
struct UiSavedArea;

// Label position codes of LabelBox: where the text lies from its anchor.
enum GeoLabelCode : int32_t {
  kGeoLabelAbove = 0,
  kGeoLabelRight = 1,
  kGeoLabelBelow = 2,
  kGeoLabelLeft = 3,
  kGeoLabelUpperLeft = 4,
  kGeoLabelUpperRight = 5,
  kGeoLabelLowerLeft = 6,
  kGeoLabelLowerRight = 7,
  kGeoLabelAutomatic = 8,
};

// The mapping, with screen y growing downwards:
//   X = (x - origin.x) * sx,  Y = -(y - origin.y) * sy
// The target's screen rectangle is its client rectangle (its whole rectangle
// when it has no frame), as the toolkit holds it: left, top, right, bottom.
// The target is not owned and must outlive the drawing calls. Nothing here
// fails: a zero scale gives infinities through the safe quotient, points
// beyond 16 bits saturate, and whatever lies outside the view is clipped or
// left out.
class GeoViewTransform {
 public:
  // Clears the fields, stores the target and fits the view: FitEqual with
  // equal set, else FitStretch.
  GeoViewTransform(UiObject* target, const GeoRect& view, bool equal);
  virtual ~GeoViewTransform() = default;
  GeoViewTransform(const GeoViewTransform&) = delete;
  GeoViewTransform& operator=(const GeoViewTransform&) = delete;

  // ---- the virtual operations, in their order
  // Fit (view, equal), then OnRefit. The first argument is not used.
  virtual void Refit(int32_t ignored, bool equal);
  // What follows a refit; nothing here.
  virtual void OnRefit() {}
  virtual void SegmentToScreen(const GeoPointPair& segment, UiPoint* first, UiPoint* second) const;
  // The corners (xmin, ymax) and (xmax, ymin), in that order.
  virtual UiRect RectToScreen(const GeoRect& rect) const;
  // X and Y each plus 0.4090909090909, then cut to 16 bits with saturation.
  virtual UiPoint PointToScreen(const GeoPoint& p) const;
  virtual GeoPointPair SegmentFromScreen(UiPoint first, UiPoint second) const;
  // The corners (left, bottom) and (right, top), ordered.
  virtual GeoRect RectFromScreen(const UiRect& rect) const;
  virtual GeoPoint PointFromScreen(UiPoint p) const;
  // Called with 0 before and 1 after a plot draws, so that a derived surface
  // may group its output; nothing here.
  virtual void Batch(int32_t /*phase*/) {}

  // ---- fitting
  // FitEqual or FitStretch without OnRefit.
  void Fit(const GeoRect& view, bool equal);
  // Scales x and y apart so that the view fills the target rectangle exactly;
  // computed with the handheld's own decimal routines.
  void FitStretch(const GeoRect& view);
  // One scale for both axes, from the view's width; the requested centre
  // lands on the target's centre. When the scales are equal and the size is
  // that of the current view, only the position changes. A view that would
  // come out zero wide is not taken.
  void FitEqual(const GeoRect& view);
  // Keeps scale and centre for a target whose rectangle becomes (l, t, r, b).
  void ResizeKeepCentre(int32_t l, int32_t t, int32_t r, int32_t b);
  // origin = corner - (X / sx, -Y / sy) for the screen point (X, Y).
  void SetOriginFromCorner(const GeoPoint& corner, UiPoint screen);
  void SetOriginFromCorner(const GeoPoint& corner, const DecimalNumber& x, const DecimalNumber& y);

  // ---- mappings
  // PointToScreen without the added constant.
  UiPoint PointToScreenTruncated(const GeoPoint& p) const;
  GeoPoint PointFromScreenNumbers(const DecimalNumber& x, const DecimalNumber& y) const;
  GeoRect RectFromScreenNumbers(const DecimalNumber& x0, const DecimalNumber& y0, const DecimalNumber& x1,
                                const DecimalNumber& y1) const;

  // ---- drawing, in world coordinates unless said otherwise
  void DrawScreenLine(UiPoint a, UiPoint b);
  void DrawScreenLineDotted(UiPoint a, UiPoint b);
  void DrawScreenPolyline(const UiPoint* points, int32_t count);
  void DrawLine(const GeoPoint& p, const GeoPoint& q);
  // The part inside the view, when there is one.
  void DrawSegment(const GeoPointPair& segment);
  // As DrawSegment, invalidating the screen rectangle of the drawn piece
  // first; true when something was visible.
  bool DrawSegmentInvalidate(const GeoPointPair& segment);
  // The piece of a*x + b*y + c = 0 inside the view.
  void DrawLineInView(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c);
  // From p along the line a*x + b*y + c = 0 in the direction (b, -a) to the
  // view's border.
  void DrawRayToBorder(const GeoPoint& p, const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c);
  // An arc of ceil(r * sx) pixels about the centre, start to end in radians.
  void DrawArc(const GeoPoint& centre, const DecimalNumber& r, const DecimalNumber& start, const DecimalNumber& end);
  // A circle of ceil(r * sx) pixels in the current colour; with move set it
  // is filled, and the target's current position moves to the centre.
  void DrawDisc(const GeoPoint& centre, const DecimalNumber& r, bool move);
  // Only when the view holds p: size 0 or less one pixel, otherwise the
  // point symbol of that size (a filled square reaching size pixels from
  // the point). The second form draws in colour 1.
  void DrawPointSymbol(const GeoPoint& p, int32_t size);
  void DrawPointSymbolInk(const GeoPoint& p, int32_t size);
  // Only when the view holds p: the target's item drawing, the square of
  // half-size b about the point in mode a.
  void DrawIconAt(const GeoPoint& p, int32_t a, int32_t b);
  // The outline through count points.
  void DrawPolygon(const GeoPoint* points, int32_t count);
  // The target's current position becomes p's screen point, relative to the
  // target rectangle's top-left corner.
  void MoveTo(const GeoPoint& p);
  // Text (null as empty) with its top-left at p's screen point (DrawScreenText).
  void DrawText(const GeoPoint& p, const char* text);
  // Text with its top-left at the screen point s, in whole glyphs: one that runs past the
  // target's right edge ends in the overflow mark there, and a glyph the target's other edges
  // would cut is left out (the text scrolls past them by whole glyphs).
  void DrawScreenText(UiPoint s, const char* text);
  // Save the target's rectangle into area, and restore it from area.
  void ForwardTargetRect(UiSavedArea* area);
  void ForwardTarget(UiSavedArea* area, bool client);

  // ---- labels
  // The box of text placed by code (8 chooses LabelPositionInView) at
  // distance d from p's screen point, moved inside the target rectangle when it
  // reaches past an edge; any other code gives an empty box.
  UiRect LabelBox(const GeoPoint& p, const char* text, int32_t code, int32_t d) const;
  // The text in its box when the box meets the target rectangle; true when
  // drawn.
  bool DrawLabel(const GeoPoint& p, const char* text, int32_t code, int32_t d);
  bool DrawLabelOutward(const GeoPoint& p, const char* text, int32_t d);
  // The code that leans the label towards the middle of the view.
  int32_t LabelPositionInView(const GeoPoint& p) const;
  // The code that points the label away from the view's centre.
  int32_t LabelPositionOutward(const GeoPoint& p) const;
  // The code for the direction theta (radians, eighths of a turn from 0).
  static int32_t LabelPositionForAngle(const DecimalNumber& theta);

  // ---- state
  UiObject* Target() const { return target_; }
  const GeoRect& View() const { return view_; }
  GeoRect GetRect() const { return view_; }
  const DecimalNumber& ScaleX() const { return sx_; }
  const DecimalNumber& ScaleY() const { return sy_; }
  const GeoPoint& Origin() const { return origin_; }
  // The world length of one screen pixel across: 1 / sx (safe).
  DecimalNumber PixelWidth() const;
  // The target rectangle; empty without a target.
  UiRect TargetRect() const;
  // The target's pen width; 0 is drawn as 1.
  void SetLineWidth(int32_t width);
  int32_t LineWidth() const;

 private:
  // The box as placed by code, before it is kept inside the target rectangle.
  UiRect PlacedLabelBox(const GeoPoint& p, const char* text, int32_t code, int32_t d) const;
  void FitStretchTo(const GeoRect& view, const UiRect& rect);

  UiObject* target_ = nullptr;
  GeoRect view_;
  DecimalNumber sx_;
  DecimalNumber sy_;
  GeoPoint origin_;
};

// True when the x or the y of a and b differ.
bool UiPointDiffers(UiPoint a, UiPoint b);
// A line or a point symbol handed straight to the screen for target.
void ScreenLineFor(UiObject* target, UiPoint a, UiPoint b, uint8_t colour, int32_t pen);
void ScreenSymbolFor(UiObject* target, UiPoint p, int32_t size, uint8_t colour);
