// GeoRelationList: the document's list of construction records
// (ConstraintRecord), parents before their children, with the passes the
// update runs over it; the shape tests and the side sign that the records of
// circles, points and lines share.
#pragma once

#include <cstdint>

#include "ui/ptr_list.h"

class ConstraintRecord;
class GeoFigure;
class GeoRelation;

// The list owns its records: DeleteAll and the destructor delete them.
class GeoRelationList : public PtrList {
 public:
  GeoRelationList() = default;
  ~GeoRelationList() override;

  // Puts the record first; a null record is ignored (0).
  int Prepend(void* record) override;
  int InsertFirst(ConstraintRecord* record) { return Prepend(record); }

  // The list's own walk: Begin answers the first record (null when empty),
  // Next the following one, null after the last. The list must not change
  // during a walk.
  ConstraintRecord* Begin();
  ConstraintRecord* Next();

  void BindAll();
  void SetFreedomAll();
  // Recompute where the parents are defined, SetUndefined elsewhere.
  void RecomputeAll();
  void DeleteAll();

 private:
  PtrListNode* cursor_ = nullptr;
  bool walking_ = false;
};

// Shapes of a figure's curve record (its DisplayCode): 5 circle and 7 point
// are circular, 6 line and 10 a circle turned straight are straight.
bool GeoIsCircularShape(const GeoFigure* figure);
bool GeoIsStraightShape(const GeoFigure* figure);

// Whether a live relation of the type code ties a and b; walks the shorter
// of their constraint lists, so that a figure with thousands of constraints
// costs nothing when asked about one with few.
bool GeoFiguresTied(const GeoFigure* a, const GeoFigure* b, uint32_t type);
// Whether a and b are tied by any constraint that is not yet determined.
bool GeoFiguresTiedOpen(const GeoFigure* a, const GeoFigure* b);

// The side sign of a constraint from the shapes of its two ends: two
// circular ends: -1 when the centres are at least both radii apart, else +1;
// one circular and one straight: +1 when the line's value at the centre is
// below 0, else -1; two straight ends: for distinct parallels +1 when the
// second line's value at the first's foot from the origin is below 0, else
// -1; crossing or equal lines and every other shape: -1.
int32_t GeoConstraintSide(const GeoRelation* constraint);
