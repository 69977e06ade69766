// GeoFigureList: the counted list of the figures of a document, a graph or a
// figure's dependents, with the walks that hide deleted figures and the
// passes the document runs over all figures; GeoSortedFigureList, the form
// kept in KindCode order; GeoFigurePointerList, plain pointers.
#pragma once

#include <cstdint>

#include "apps/geometry/math/geo_range.h"
#include "apps/geometry/math/geo_rect.h"
#include "apps/geometry/math/geo_transform.h"
#include "numtext/decimal.h"
#include "ui/dep_node.h"
#include "ui/ptr_list.h"

class DataStream;
class GeoDocument;
class GeoFigure;
class GeoFigureList;
class GeoLabelManager;
class GeoViewTransform;

// One element: the counted reference that keeps a figure alive.
struct GeoFigureHolder {
  ShortRef ref;
  GeoFigure* Figure() const;
};

// A walk over a list that does not touch the list's own cursor: each step
// skips deleted figures. The list must not change during the walk.
class GeoFigureListIter {
 public:
  explicit GeoFigureListIter(const GeoFigureList& list);
  GeoFigure* Next();

 private:
  const GeoFigureList* list_;
  PtrListNode* node_ = nullptr;
  bool started_ = false;
};

// Each element is a GeoFigureHolder that the list owns. The walks First,
// Next and their kin share one cursor of the list: a walk must not be
// nested in another walk of the same list (an inner walk ends the outer
// one, harmlessly). Removing the element under the cursor ends the walk.
// The passes over all figures work on a copy of the members taken first,
// so what a figure's operation does to the list cannot derail them.
class GeoFigureList : private PtrList {
 public:
  GeoFigureList() = default;
  // Releases every figure.
  ~GeoFigureList() override;

  // ---- virtual operations (after PtrList's Prepend and destructor)
  // Appends (the sorted list: in KindCode order). False when the holder
  // could not be made or figure is null.
  virtual bool Add(GeoFigure* figure);
  virtual bool AddFirst(GeoFigure* figure);

  // ---- walks
  GeoFigure* First();
  GeoFigure* Next();
  GeoFigure* FirstRaw();
  GeoFigure* NextRaw();
  GeoFigure* FirstActive();
  GeoFigure* NextActive();

  // ---- membership
  // Releases the figure's reference; nothing when it is not held.
  void Remove(GeoFigure* figure);
  void Replace(GeoFigure* oldFigure, GeoFigure* newFigure);
  // Any element, deleted or not.
  bool Contains(const GeoFigure* figure) const;
  // The first element's figure into *out, removed from the list.
  bool TakeFirst(ShortRef* out);
  // A new element after node (appended without a node or in an empty list).
  bool InsertAfter(PtrListNode* node, GeoFigure* figure);
  void DeleteAll();
  // Figures that are not deleted; those with the delete mark.
  int32_t Count() const;
  int32_t CountMarked() const;
  // Every element, deleted ones included.
  int32_t CountAll() const { return PtrList::Count(); }

  // ---- passes over the figures that are not deleted, in list order
  void PropagateDeleteMarks();
  void PropagateCopyMarks();
  void UnlinkAll();
  void RequestParentsDeleteAll();
  void KeepParentsAll();
  void RequestSelfDeleteAll();
  void ClearHelpersDeleteRequestAll();
  void PropagateSelectionAll();
  void ClearCloneLinks();
  void TransformAll(const GeoTransform& t);
  void DrawSelectionAll(GeoViewTransform& canvas);
  void DrawAll(GeoViewTransform& canvas);
  void SetCopyMarkAll(bool on);
  void SelectAll(bool on);
  void ClearDeleteMarks();
  // A delete request becomes a delete mark; a marked figure becomes deleted.
  void DeleteMarked();

  // ---- nodes, for walks that must not move the cursor (the list must not
  // change meanwhile): the first node, the next one (null after the last),
  // and a node's figure
  PtrListNode* FirstRawNode() const { return Tail() ? Tail()->next : nullptr; }
  PtrListNode* NextRawNode(const PtrListNode* node) const { return node && node != Tail() ? node->next : nullptr; }
  static GeoFigure* FigureAt(const PtrListNode* node);

  // ---- other operations
  bool ContainsSameAs(const GeoFigure* figure);
  // Some element has a type-27 dependent relation whose other parent is a
  // and one whose other parent is b.
  bool HasRelationsToBoth(const GeoFigure* a, const GeoFigure* b);
  // The union of the figures' bounds into *rect; false (rect untouched)
  // when no figure gives bounds.
  bool Bounds(GeoRect* rect, bool selectedOnly, int32_t mode);
  // The x and y ranges that show every figure (see the cpp for the limits).
  void FigureExtent(GeoRange* x, GeoRange* y);
  void CloneSelectedInto(GeoFigureList& target);
  // Over the defined, visible polygons (8), and circles (5) and ellipses
  // (3, 61) with flags bit 3.
  int32_t CountAreas();
  DecimalNumber SumAreas();
  DecimalNumber SumPerimeters();
  // Every figure, deleted or not: Snapshot, undo state 0.
  void CommitAll();
  // Deleted and created change places; every other figure swaps its
  // snapshot and becomes normal. True when any figure was deleted or created.
  bool SwapDeletedStates();
  // Removes the deleted figures for good (after Unlink and SetChanged),
  // giving each non-empty label back to labels when given. True when any went.
  bool PurgeDeleted(GeoLabelManager* labels);
  // Format byte 3, each figure that is not deleted, a null reference.
  void SaveAll(DataStream& stream);
  // Reads what SaveAll wrote (the format byte only when the stream's version
  // is above 3; it is the version while the figures are read), adding each
  // figure and, with link, linking it to its parents. Stops at the first
  // error and answers its code (0 when none), keeping the figures read
  // before. Besides the stream's own errors, error 25 refuses an object that
  // is no figure, a figure read twice, a deleted figure, a figure whose
  // parents are not in the list before it (so no figure can be its own
  // ancestor), and a figure that is not created while a parent is. Without
  // ordered only the first three are refused: the caller checks the parents
  // of a whole document at once (a list kept newest first holds dependents
  // before their parents).
  int32_t LoadAll(DataStream& stream, bool link, bool ordered = true);

 protected:
  PtrListNode* NodeOf(const GeoFigure* figure) const;
  bool AppendFigure(GeoFigure* figure);

 private:
  friend class GeoFigureListIter;
  template <typename Fn>
  void ForEachLive(Fn fn);
  template <typename Fn>
  void ForEachAll(Fn fn);
  // The cursor's next node, or null at the end of the list.
  PtrListNode* StepCursor();
  GeoFigure* WalkFrom(PtrListNode* node, bool skipVisited);

  PtrListNode* cursor_ = nullptr;
};

// A figure's dependents: kept in ascending KindCode order, a new figure
// going before those of its own kind.
class GeoSortedFigureList : public GeoFigureList {
 public:
  bool Add(GeoFigure* figure) override;
  // True when the element's KindCode is not below the figure's.
  static bool Precedes(const GeoFigure* figure, const GeoFigure* element);
};

// The geometry application's list of plain figure pointers: it holds no
// references and frees nothing but its nodes.
class GeoFigurePointerList : public PtrList {};
