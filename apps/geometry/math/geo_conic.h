// GeoConic: a conic of the geometry figures described by points (a centre or
// vertex and two further points) and a kind.
#pragma once

#include <cstdint>
#include <type_traits>

#include "apps/geometry/math/geo_line.h"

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
};

static_assert(std::is_trivially_copyable_v<GeoConic> && sizeof(GeoConic) == 76);
