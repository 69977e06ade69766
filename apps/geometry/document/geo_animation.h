// The least animation a document carries until animations are built: the
// number of steps, the (empty) item list and no traces, saved and loaded in
// the animation's own layout.
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_figure_list.h"

class DataStream;
class GeoLabelManager;

class GeoAnimation {
 public:
  static constexpr int32_t kDefaultSteps = 20;

  // The mode a run starts in (the document passes 2).
  explicit GeoAnimation(int32_t mode) : mode_(mode) {}
  GeoAnimation(const GeoAnimation&) = delete;
  GeoAnimation& operator=(const GeoAnimation&) = delete;

  // Steps, the item list, the count of traces kept (none here).
  void Save(DataStream& stream);
  // Nothing when the stream has failed; otherwise steps, the item list and
  // the traces, each trace's point and locus read and left to the stream.
  void Load(DataStream& stream);
  // The items deleted for good; no traces to purge.
  void PurgeTraces();
  void SwapTraceStates() {}
  bool Clear() { return true; }

  int32_t Steps() const { return steps_; }
  int32_t Mode() const { return mode_; }
  GeoFigureList& Items() { return items_; }

 private:
  int32_t mode_;
  int32_t steps_ = kDefaultSteps;
  GeoFigureList items_;
};
