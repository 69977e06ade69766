// GeoConic: a conic of the geometry figures described by points (a centre or
// vertex and two further points) and a kind; its analysis from and back into
// the equation a*x^2 + b*y^2 + 2h*x*y + 2g*x + 2f*y + c = 0 (the coefficients
// always travel in the order a, b, h, g, f, c), its curve parameter, foci and
// tangency, and the conics made from foci.
#pragma once

#include <cstdint>
#include <type_traits>

#include "apps/geometry/math/geo_line.h"
#include "apps/geometry/math/geo_matrix.h"

struct GeoTransform;

// Kinds of GeoConic.
inline constexpr int32_t kGeoConicEllipse = 0;
inline constexpr int32_t kGeoConicHyperbola = 1;
inline constexpr int32_t kGeoConicParabola = 2;
inline constexpr int32_t kGeoConicLinePair = 3;  // two lines through P0
inline constexpr int32_t kGeoConicNone = 4;

// P0 the centre (the vertex of a parabola); P1 and P2 the ends of the two
// semi-axes of an ellipse or hyperbola, the focus and (0, 0) of a parabola,
// or a point of each line of a pair. The default is the unit circle: P0
// (0, 0), P1 (1, 0), P2 (0, 1), kind 0. A plain value the conic analysis may
// extend.
struct GeoConic {
  GeoPoint P0;
  GeoPoint P1;
  GeoPoint P2;
  int32_t kind;

  GeoConic();
  void Set(const GeoPoint& p0, const GeoPoint& p1, const GeoPoint& p2, int32_t k);
  // The parabola of focus f and the normalised directrix l: P0 the midpoint
  // of f and its foot on l, P1 = f, P2 = (0, 0), kind 2.
  void SetParabola(const GeoPoint& f, const GeoLine& l);
  // For a parabola: P1, and the line through 2*P0 - P1 whose unit normal is
  // P0 - P1 (pointing away from the focus).
  void FocusAndDirectrix(GeoPoint* focus, GeoLine* directrix) const;
  // P1 - P0 and P2 - P0.
  void AxisVectors(GeoPoint* u, GeoPoint* v) const;
  // Moves all three points by t.
  void Translate(const GeoPoint& t);
  // The three points exactly equal and the same kind.
  bool operator==(const GeoConic& other) const;

  GeoConic(const GeoConic& other) = default;
  GeoConic& operator=(const GeoConic& other) = default;

  // --- Analysis (near zero: below 1e-10 throughout) ---

  // The conic of the six coefficients: P0, P1 and P2 start at (0, 0), then
  // Analyse; kind 4 when it fails.
  static GeoConic FromCoefficients(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& h,
                                   const DecimalNumber& g, const DecimalNumber& f, const DecimalNumber& c);
  // The same with a = m00, b = m11, h = m01, g = m02, f = m12, c = m22.
  static GeoConic FromMatrix(const GeoMatrix3& m);
  // Classifies the equation and fills the record: an ellipse or hyperbola
  // gets its centre P0 and the ends of its semi-axes, P1 on the axis that
  // meets the curve (the vertex of a hyperbola); a parabola its vertex P0 and
  // focus P1 (P2 left as it was); two lines through P0 a point of each. The
  // kind is always written. False, the record partly written, for an
  // equation without a real curve of these kinds: a parabola whose squared
  // or linear term vanishes after the turn, an eigenvalue near zero, an
  // ellipse without real points, a line pair without real lines.
  bool Analyse(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& h, const DecimalNumber& g,
               const DecimalNumber& f, DecimalNumber c);
  // The parabola branch of Analyse (a*b - h*h near zero).
  bool AnalyseParabola(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& h,
                       const DecimalNumber& g, const DecimalNumber& f, const DecimalNumber& c);
  // The transformation carrying the kind's standard curve onto the conic: the
  // unit circle (kind 0, and kinds 3 and 4), the hyperbola x^2 - y^2 = 1
  // (kind 1), the parabola y = x^2 (kind 2).
  void StandardTransform(GeoTransform* out) const;
  // The conic matrix. Kinds 0 to 2: the standard curve's matrix carried
  // through StandardTransform; kind 3: the product of the two lines; any
  // other kind: *m as passed in carried through StandardTransform (callers
  // pass the default unit circle, which makes the ellipse P0, P1, P2).
  void ToMatrix(GeoMatrix3* m) const;
  // In place: carried through t and analysed again; kind 4 when that fails.
  void Transform(const GeoTransform& t);
  // FromMatrix of the matrix carried through t.
  GeoConic Transformed(const GeoTransform& t) const;
  // The six coefficients of ToMatrix.
  void Coefficients(DecimalNumber* a, DecimalNumber* b, DecimalNumber* h, DecimalNumber* g, DecimalNumber* f,
                    DecimalNumber* c) const;
  // The equation as the measurement shows it, e.g. "4·x^2+9·y^2-36=0": the
  // coefficients scaled by (p*q)^2 for the semi-axes p and q (unless that is
  // near zero), each to 4 digits, terms whose text is "0" left out.
  void EquationText(MbString* out) const;
  // |P1 - P0| and |P2 - P0|, the second negated for a hyperbola.
  void SemiAxes(DecimalNumber* first, DecimalNumber* second) const;
  // A hyperbola's (negative) second semi-axis, else the smaller of the two
  // (the second on ties): the size GeoConicFromFoci takes as b.
  DecimalNumber MinorSemiAxis() const;

  // --- Curve parameter, foci and tangency ---

  // The parameter t of a point of the conic, measured on the standard
  // curve: an ellipse 0 to 1 (one turn from P1), a hyperbola 0 to 6 on the
  // right branch and -6 to 0 on the left (asinh of the height limited to
  // -3..3, plus or minus 3), a parabola the abscissa; 0 for other kinds.
  DecimalNumber ParameterOf(const GeoPoint& p) const;
  // The point of parameter t (the inverse of ParameterOf); (0, 0) carried
  // onto the conic for other kinds. *flag is always 0.
  void PointAt(GeoPoint* out, const DecimalNumber& t, int32_t* flag) const;
  // The point the figures snap to: an ellipse's point on the ray from the
  // centre through p, a hyperbola's on p's branch at the same height along
  // the conjugate axis, a parabola's straight above or below p in the frame
  // of its axis; p itself when there is none or for other kinds.
  GeoPoint NearestPoint(const GeoPoint& p) const;
  // The foci of an ellipse or hyperbola along its longer (focal) axis; P0
  // twice for other kinds.
  void Foci(GeoPoint* f1, GeoPoint* f2) const;
  // True when the line's coefficient triple lies on the dual conic (within
  // 1e-10); false when the conic's matrix cannot be inverted (a line pair).
  bool IsTangent(const GeoLine& l) const;
  // ToMatrix of both within t entry by entry.
  bool NearlyEqual(const GeoConic& other, const DecimalNumber& t) const;
};

static_assert(std::is_trivially_copyable_v<GeoConic> && sizeof(GeoConic) == 76);

// An ellipse (kind 0) or hyperbola (any other kind, the kind copied) of foci
// f1 and f2 and semi-axis b across the focal axis: P0 the midpoint, P1 the
// end of the focal semi-axis (towards f2), P2 = P0 + b times the unit normal
// of f2 - f1. A hyperbola with b beyond the half focal distance gets an
// undefined P1.
GeoConic GeoConicFromFoci(const GeoPoint& f1, const GeoPoint& f2, const DecimalNumber& b, int32_t kind);
// The conic of the kind with foci f1 and f2 through p; impossible data give
// undefined coordinates.
GeoConic GeoConicFromFociThroughPoint(const GeoPoint& f1, const GeoPoint& f2, const GeoPoint& p, int32_t kind);
// GeoConic::SetParabola of the focus and the normalised directrix.
GeoConic GeoParabolaFromFocusDirectrix(const GeoPoint& focus, const GeoLine& directrix);
