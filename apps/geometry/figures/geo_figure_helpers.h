// Small helpers that the figure classes share: the canvas width for one
// drawing, finite numbers, the message texts, and the checked reading of a
// stored reference into a slot of a given class.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "storage/messages.h"
#include "ui/data_stream.h"

namespace geofig {

inline bool Finite(const DecimalNumber& x) { return DecClassifyQuick(x) == 4; }
inline bool Finite(const GeoPoint& p) { return Finite(p.x) && Finite(p.y); }

inline GeoPoint Pt(const DecimalNumber& x, const DecimalNumber& y) {
  GeoPoint p;
  p.SetXY(x, y);
  return p;
}

inline MbString Message(int number) { return MbString(MsgGetText(number)); }

// Sets the canvas's line width from the figure (attribute bits 12-14, 0
// read as 1) for one drawing and puts 1 back afterwards.
class WidthScope {
 public:
  WidthScope(GeoViewTransform& canvas, const GeoFigure& figure) : canvas_(canvas) {
    canvas_.SetLineWidth(figure.Width() == 0 ? 1 : figure.Width());
  }
  ~WidthScope() { canvas_.SetLineWidth(1); }
  WidthScope(const WidthScope&) = delete;
  WidthScope& operator=(const WidthScope&) = delete;

 private:
  GeoViewTransform& canvas_;
};

// The next stored reference as a T: *out the object (null for a null
// reference). False, with error 25 on the stream, when the slot holds an
// object of another class, or nothing where a figure is required.
template <typename T>
bool ReadSlot(DataStream& stream, T** out, bool required) {
  StreamObject* object = stream.ReadObject();
  *out = nullptr;
  if (stream.Failed()) return false;
  if (!object) {
    if (!required) return true;
    stream.SetErrorFlagged(kStreamErrBadLength);
    return false;
  }
  *out = dynamic_cast<T*>(object);
  if (!*out) {
    stream.SetErrorFlagged(kStreamErrBadLength);
    return false;
  }
  return true;
}

// A stored relation slot of a figure: null, or a relation between the
// figure and one of the figures it is built on (others, read before it). The
// relation keeps plain pointers, which must not name what the figure does
// not hold. Error 25 otherwise.
inline bool ReadOwnRelation(DataStream& stream, const GeoFigure* owner,
                            std::initializer_list<const GeoFigure*> others, GeoRelation** out) {
  if (!ReadSlot(stream, out, false)) return false;
  if (!*out) return true;
  const auto isOther = [&others](const GeoFigure* f) {
    for (const GeoFigure* o : others) {
      if (o && o == f) return true;
    }
    return false;
  };
  const GeoRelation* r = *out;
  if ((r->FirstParent() == owner && isOther(r->SecondParent())) ||
      (r->SecondParent() == owner && isOther(r->FirstParent()))) {
    return true;
  }
  *out = nullptr;
  stream.SetErrorFlagged(kStreamErrBadLength);
  return false;
}

inline bool SelectedOrCopyMarked(const GeoFigure* f) {
  return f && (f->IsSelected() || (f->Attributes() & kGeoAttrCopyMark) != 0);
}

inline void Mark(GeoFigure* f, uint16_t stateBit, bool on) {
  if (f) f->SetStateBits(stateBit, on);
}

}  // namespace geofig

namespace geofig {

inline DecimalNumber Constant(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

// pi and 2 pi cut after 15 digits, as the measurements use them.
inline const DecimalNumber& Pi() {
  static const DecimalNumber value = Constant("3.14159265358979");
  return value;
}
inline const DecimalNumber& TwoPi() {
  static const DecimalNumber value = Constant("6.28318530717958");
  return value;
}
inline const DecimalNumber& Half() {
  static const DecimalNumber value = Constant("0.5");
  return value;
}

}  // namespace geofig
