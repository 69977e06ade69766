// GeoRange: a closed interval of decimal numbers, with the range operations the
// geometry window, the figures, the differential-equation graph and the
// spreadsheet graphs share, and the choice of a round number inside a range.
#pragma once

#include "numtext/decimal.h"

class DataStream;

// min then max; nothing forces min not to exceed max. The default is 0 to 1.
// A plain value: copied byte for byte, passed and returned by value.
struct GeoRange {
  DecimalNumber min;
  DecimalNumber max;

  GeoRange();

  void Set(const DecimalNumber& lower, const DecimalNumber& upper);
  // min then max as 12-byte numbers. A stream that ends early is left failed
  // and both ends become zero, never half of a range.
  void Save(DataStream& stream) const;
  void Load(DataStream& stream);
  // The digits of each finite end normalised; special values are left alone.
  void NormalizeBoth();
  // Each finite end rounded to n significant digits.
  void RoundBoth(int n);
  // The range with the same centre and f times the width.
  GeoRange ScaleAboutCenter(const DecimalNumber& f) const;
  // Both ends finite with magnitude below 1e7, and max - min not below 1e-10.
  bool IsUsable() const;
};

// The smallest range holding both.
GeoRange GeoRangeUnion(const GeoRange& r, const GeoRange& s);
// The common part; max is raised to min when they do not meet.
GeoRange GeoRangeIntersection(const GeoRange& r, const GeoRange& s);
// A number in (lo, hi] with few significant digits: the middle multiple of the
// largest power of ten (or its half, quarter or tenth) that has one there; the
// midpoint when none has.
DecimalNumber GeoPickRoundValue(const GeoRange& range);
// True and *out the middle multiple of s in (lo, hi] (of two middle ones the
// upper); false and *out untouched when there is none.
bool GeoMiddleMultiple(const GeoRange& range, const DecimalNumber& s, DecimalNumber* out);
