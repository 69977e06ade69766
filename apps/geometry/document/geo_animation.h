// GeoAnimation: the animated points of a document (parameter relations of
// type code 53 that move a point along a curve from t0 to t1 in a number of
// steps) and its traces (points whose positions during a run are recorded
// into locus figures of the document); the run protocol the window drives
// and the animation's stored form.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/geometry/figures/geo_figure_list.h"
#include "ui/dep_node.h"

class DataStream;
class GeoDocument;
class GeoRelation53;
class GeoTraceLocus;

// One trace: the point, the locus that receives its positions, the state (0
// committed, 1 removed by the current operation, 2 added by it).
struct GeoTraceEntry {
  ShortRef point;
  ShortRef locus;
  int32_t state = 0;
  // The locus got the room of the run; without it nothing is recorded.
  bool hasRoom = false;
};

class GeoAnimation {
 public:
  static constexpr int32_t kDefaultSteps = 20;
  // The most points a locus is given room for: the screen's polygon takes
  // no more. Steps read from a file beyond it leave the loci empty.
  static constexpr int32_t kMaxRoom = 32767;
  // How a pass ends.
  static constexpr int32_t kOnce = 0;
  static constexpr int32_t kRepeat = 1;
  static constexpr int32_t kToAndFro = 2;

  // The mode a run starts in (the document passes 2).
  explicit GeoAnimation(int32_t mode) : mode_(mode) {}
  GeoAnimation(const GeoAnimation&) = delete;
  GeoAnimation& operator=(const GeoAnimation&) = delete;
  ~GeoAnimation();

  // ---- the run
  // Every item's step size (t1 - t0) / (n - 1); a new count ends a run at
  // its next step.
  void SetSteps(int32_t n);
  // Every item back to t0, frame 0, forwards.
  void Reset();
  // One frame; false when the run is over (steps below 2 end it at once).
  bool Step();
  // All items to their mean position, the frame from it.
  void Settle();
  void SetFrame(int32_t k);
  // The frame clamped into 0 .. steps - 1 (kept so).
  int32_t CurrentFrame();
  // Reset, the traces made ready, tracing on.
  void PrepareRun(GeoDocument* document);
  void SetAllPositions(const DecimalNumber& u);

  // ---- items
  void AddItem(GeoFigure* item);
  // The i-th element (deleted ones counted): given back its plain
  // constraint and deleted through the store.
  void RemoveItem(int32_t index, GeoDocument* document);
  void RemoveAllItems(GeoDocument* document);
  int32_t ItemCount() const;
  // The i-th live item, null past the end.
  GeoRelation53* Item(int32_t index) const;

  // ---- traces
  void AddTrace(GeoFigure* point, GeoDocument* document);
  // The i-th shown trace: its locus deleted (kept when other figures stand
  // on it), state 1.
  void RemoveTrace(int32_t index, GeoDocument* document);
  void ClearTraces(GeoDocument* document);
  void PrepareTraces(GeoDocument* document);
  void RecordTraces();
  // At the start of every document operation: the deleted items go, the
  // removed entries go, the others are committed.
  void PurgeTraces();
  // Undo and redo: added and removed entries change places.
  void SwapTraceStates();
  // The entries the edit window shows (state not 1, point not deleted).
  int32_t TraceCount() const;
  const GeoTraceEntry* Trace(int32_t index) const;
  const std::vector<GeoTraceEntry>& Entries() const { return traces_; }

  // ---- the edit window
  bool NeedsRebuild();
  void SetEditorDirty(bool on) { editorDirty_ = on; }
  bool EditorDirty() const { return editorDirty_; }

  // ---- clearing
  bool Clear(GeoDocument* document = nullptr);
  void ClearAndFree(GeoDocument* document);

  // Steps, the item list, the traces kept (point and locus each).
  void Save(DataStream& stream);
  // Nothing when the stream has failed; the steps as saved (no range
  // check), the items, the traces; then Settle. Items and traces refer to
  // the document's objects, read before: an item that is no parameter
  // relation among objects, or a point or locus of a trace that is not of
  // its class among them, fails the stream with error 25.
  void Load(DataStream& stream, GeoFigureList* objects = nullptr);
  // Items and traces let go without a document (a failed load).
  void Drop();

  int32_t Steps() const { return steps_; }
  int32_t Mode() const { return mode_; }
  void SetMode(int32_t mode) { mode_ = mode; }
  int32_t Direction() const { return direction_; }
  int32_t Frame() const { return frame_; }
  bool Tracing() const { return tracing_; }
  bool StopRequested() const { return stopRequested_; }
  GeoFigureList& Items() { return items_; }

 private:
  // The room of a locus for the current steps; 0 when it cannot be given.
  int32_t Room() const;
  void SetRecording(bool on);
  void StepItems();
  bool Shown(const GeoTraceEntry& e) const;

  GeoFigureList items_;
  std::vector<GeoTraceEntry> traces_;
  int32_t mode_;
  int32_t direction_ = 1;
  int32_t steps_ = kDefaultSteps;
  int32_t frame_ = 0;
  int32_t itemCountSeen_ = 0;
  int32_t traceCountSeen_ = 0;
  bool tracing_ = false;
  bool editorDirty_ = false;
  bool stopRequested_ = false;
};
