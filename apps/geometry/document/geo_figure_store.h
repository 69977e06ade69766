// GeoFigureStore: the figures and constraints of a geometry document, their
// deletion with everything built on them, one level of undo, the commit of an
// editing step, the groups of segments marked equal, and the update pass that
// decides in which order the figures are recomputed and records the records
// that recompute them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "apps/geometry/figures/geo_figure_list.h"
#include "apps/geometry/math/geo_transform.h"
#include "apps/geometry/relations/geo_relation_list.h"
#include "numtext/decimal.h"
#include "ui/dep_node.h"

class ConstraintRecord;
class DataStream;
class GeoDocument;
class GeoFigure;
class GeoLabelManager;

// Handed every dilation that fixes the first size of a construction, undone
// (inverted) or redone; the window moves its view by it.
class GeoDilationListener {
 public:
  virtual ~GeoDilationListener() = default;
  virtual void OnDilation(const GeoTransform& t) = 0;
};

// The figures waiting to be determined: in kind-code order, a figure going
// before those of its own kind; or at the very front. Holds each figure.
class GeoUpdateQueue {
 public:
  void Clear();
  void Push(GeoFigure* figure, bool first);
  // The front figure, taken off the queue, into *out; false when empty.
  bool Take(ShortRef* out);
  bool Empty() const { return front_.empty() && byKind_.empty(); }

 private:
  std::vector<ShortRef> front_;                    // last pushed in front
  std::map<int32_t, std::vector<ShortRef>> byKind_;  // last pushed in front
};

class GeoFigureStore {
 public:
  // The update pass's steps (seeding, choosing, determining) stop after
  // this many per object of the store and end the pass with a failure.
  static constexpr int32_t kStepsPerObject = 256;
  // A pass that ran out of steps answers this.
  static constexpr int32_t kOutOfSteps = 2;

  explicit GeoFigureStore(GeoDocument* document);
  // Every object's release hook, then both lists emptied.
  virtual ~GeoFigureStore();
  GeoFigureStore(const GeoFigureStore&) = delete;
  GeoFigureStore& operator=(const GeoFigureStore&) = delete;

  // Another figure the update pass may hold when it finds none; none here.
  virtual GeoFigure* ExtraCandidate() { return nullptr; }

  GeoFigureList& Objects() { return objects_; }
  GeoFigureList& Figures() { return figures_; }
  GeoRelationList* RelationLog() { return log_.get(); }

  void Clear();
  // The object list (oldest first, each object fixed up after loading),
  // then the figure list; the list readers' refusals (a parent read after
  // its figure, so no cycle, a figure twice) and a figure that is no object
  // set error 25. A failed stream leaves the store empty. Answers the
  // stream's error code.
  int32_t Load(DataStream& stream);
  // Clears every copy memo, then both lists, the objects oldest first.
  void Save(DataStream& stream);
  int32_t Count() const { return objects_.Count(); }

  void AddObject(GeoFigure* object);
  // Null adds nothing. A constraint equal to a stored one gives that one;
  // otherwise the object is added and appended to the figure list.
  GeoFigure* AddFigure(GeoFigure* object);
  GeoFigure* FindDuplicate(const GeoFigure* constraint);
  // The first equal-length mark (31, 32) joining a and b.
  GeoFigure* FindLink(const GeoFigure* a, const GeoFigure* b);

  void DeleteSelected();
  void DeleteOne(GeoFigure* object);
  // Deletes at once: the removed objects leave the object list now.
  void RemoveNow(GeoFigure* object);
  void Commit();
  void Undo();
  // Solves when dirty, then recomputes; 0 success.
  int32_t Update();
  int32_t Solve();
  void Reanchor(GeoFigure* object);
  void ClearMarks();
  void RenumberEqualLengthGroups();
  GeoFigure* FindMarkedEqualLength();
  void RefreshCurves();
  // The constraints that only constrain go; every other object loses its
  // pin, a circle its fixed size, and rebuilds its helper relations.
  void ClearConstraints();

  // A transformation of type 22 to 25 made from figure with the values the
  // window gives (an angle, a factor), bound to it by a constraint of type
  // 41; null when the figure cannot carry one.
  GeoFigure* AddTransformation(GeoFigure* figure, uint32_t type, const DecimalNumber& value);
  // The image of f under the transformation figure t: the one made before,
  // or a new one joined to both by a pair of constraints of type 40. Null
  // when t is no transformation or f has no image.
  GeoFigure* AddImage(GeoFigure* t, GeoFigure* f);
  // Joins an image that a figure made itself to its source.
  void JoinImage(GeoFigure* t, GeoFigure* source, GeoFigure* image);
  GeoFigure* AddEqualLengthMark(GeoFigure* a, GeoFigure* b);
  void SetRadius(GeoFigure* circle, const DecimalNumber& value);
  // Registers a size change from current to requested; the new size count.
  int32_t RegisterSizeChange(const DecimalNumber& requested, const DecimalNumber& current);

  void SetLabelManager(GeoLabelManager* labels) { labels_ = labels; }
  GeoLabelManager* LabelManager() const { return labels_; }
  void SetListener(std::unique_ptr<GeoDilationListener> listener) { listener_ = std::move(listener); }
  void MarkDirty() { dirty_ = 1; }

  int32_t UndoState() const { return undoState_; }
  int32_t LastResult() const { return lastResult_; }
  int32_t Dirty() const { return dirty_; }
  int32_t StepCounter() const { return stepCounter_; }
  int32_t SizeCount() const { return sizeCount_; }
  bool DilationValid() const { return dilationValid_ != 0; }
  const GeoTransform& StepDilation() const { return stepDilation_; }

 private:
  // The three deletion passes over the marked objects.
  void Propagate();
  // The update pass; 0 every object determined.
  int32_t RunPass(GeoRelationList* log);
  // Asks for the object's record, binds it and queues the object when it is
  // undefined or the record can solve; true when queued.
  bool Offer(GeoFigure* object);
  // The choice of a held object (step 4); null when none fits.
  GeoFigure* Choose();
  bool TryHold(GeoFigure* object, bool forced);
  int32_t Priority(GeoFigure* object) const;
  // Determines the object and what it consumes, with a work list.
  void Determine(GeoFigure* object);
  bool Spend() { return ++steps_ <= budget_; }
  void RecountSizes();
  void ReleaseAll();

  GeoDocument* document_;
  int32_t undoState_ = 0;
  int32_t lastResult_ = 0;
  int32_t dirty_ = 0;
  GeoFigureList objects_;
  GeoFigureList figures_;
  GeoUpdateQueue queue_;
  std::unique_ptr<GeoRelationList> log_;
  int32_t stepCounter_ = 1;
  int32_t savedStepCounter_ = 1;
  GeoTransform stepDilation_;
  int32_t dilationValid_ = 1;
  std::unique_ptr<GeoDilationListener> listener_;
  int32_t sizeCount_ = 0;
  int32_t savedSizeCount_ = 0;
  GeoLabelManager* labels_ = nullptr;
  // The pass's step budget, and where its choice starts looking.
  int64_t steps_ = 0;
  int64_t budget_ = 0;
  size_t scanStart_ = 0;
  std::vector<GeoFigure*> candidates_;
  // Whether the pass's objects hold a constraint of type 28, of type 33.
  bool has28_ = false;
  bool has33_ = false;
};
