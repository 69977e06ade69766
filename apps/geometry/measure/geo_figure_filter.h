// GeoFigureFilter: the questions that picking and measuring ask of a figure
// list (which classes may be picked, the figure under the pen, the two
// figures under the pen, the counts of the selection, the measurement that
// fits the selection); GeoSharedHandle, the counted holder in which the
// document hands its filters out.
#pragma once

#include <cstdint>

class GeoFigure;
class GeoFigureList;
class GeoMeasure;
struct GeoRect;

// A block shared by counted handles: a new block has a count of 0.
class GeoSharedBlock {
 public:
  GeoSharedBlock() = default;
  GeoSharedBlock(const GeoSharedBlock&) = delete;
  GeoSharedBlock& operator=(const GeoSharedBlock&) = delete;
  virtual ~GeoSharedBlock() = default;
  int32_t SharedCount() const { return sharedCount_; }

 private:
  friend class GeoSharedHandle;
  int32_t sharedCount_ = 0;
};

// A counted handle to a shared block (null allowed): making one from a block
// or a handle adds one to the count; the release of the last frees it.
class GeoSharedHandle {
 public:
  GeoSharedHandle() = default;
  explicit GeoSharedHandle(GeoSharedBlock* block) : block_(block) { Retain(); }
  GeoSharedHandle(const GeoSharedHandle& other) : block_(other.block_) { Retain(); }
  ~GeoSharedHandle() { Release(); }
  GeoSharedHandle& operator=(const GeoSharedHandle& other);
  // Nothing for a null block; a count below 2 frees the block, else the
  // count goes down by one. The handle is left null.
  void Release();
  GeoSharedBlock* Get() const { return block_; }
  explicit operator bool() const { return block_ != nullptr; }

 private:
  void Retain() {
    if (block_) ++block_->sharedCount_;
  }
  GeoSharedBlock* block_ = nullptr;
};

// Class mask bits by figure type code.
constexpr uint32_t kGeoPickPairs = 0x001;
constexpr uint32_t kGeoPickPoints = 0x002;     // 7
constexpr uint32_t kGeoPickLines = 0x004;      // 6, 11
constexpr uint32_t kGeoPickSegments = 0x008;   // 10
constexpr uint32_t kGeoPickCircles = 0x010;    // 1, 4, 5
constexpr uint32_t kGeoPickCurves = 0x020;     // 2, 3, 17-20, 61, 64
constexpr uint32_t kGeoPickVectors = 0x040;    // 13
constexpr uint32_t kGeoPickBoxes = 0x080;      // 57, 58, 59
constexpr uint32_t kGeoPickExpressions = 0x100;  // 15
constexpr uint32_t kGeoPickAll = 0x1FF;

// The class bit of a figure type code; 0 for codes of no class.
uint32_t GeoFigureClassBit(uint32_t typeCode);

class GeoFigureFilter : public GeoSharedBlock {
 public:
  // Over list (not owned), which may be null (then nothing is found).
  explicit GeoFigureFilter(GeoFigureList* list, uint32_t classMask = kGeoPickAll)
      : list_(list), classMask_(classMask) {}

  // ---- the virtual operations, in their order
  // The class bit of the figure's type code is in the mask.
  virtual bool Accepts(const GeoFigure* figure) const;
  // Whether a candidate under the pen replaces the best so far: none yet,
  // then points, then a segment touched at its midpoint, then a measurement
  // box that asks for it; otherwise the first found stays.
  virtual bool Prefer(const GeoFigure* candidate, const GeoFigure* best, const GeoRect& penArea) const;
  // The figures under the pen for a two-figure operation: 1 a point (alone),
  // 3 one figure, 4 two figures that can meet, 0 none.
  virtual int32_t PickPair(const GeoRect& penArea, int32_t tolerance, GeoFigure** first, GeoFigure** second);
  // The preferred visible, ready, accepted figure under the pen, or null.
  virtual GeoFigure* PickAt(const GeoRect& penArea, int32_t tolerance);
  // A new measurement of the selection (count 0), or null.
  virtual GeoMeasure* GeoMeasureChoose();

  // The visible selected figures: their number, the first two kept (from the
  // third on, a polygon replaces the second when the first is a polygon,
  // else the first).
  int32_t CountSelected(GeoFigure** first, GeoFigure** second) const;
  // The visible selected measurement boxes (57): their number, the first two.
  int32_t CountSelectedBoxes(GeoFigure** first, GeoFigure** second) const;

  GeoFigureList* List() const { return list_; }
  uint32_t ClassMask() const { return classMask_; }
  void SetClassMask(uint32_t mask) { classMask_ = mask; }

 private:
  void PairStep(GeoFigure* figure, const GeoRect& penArea, int* kept, GeoFigure** first, GeoFigure** second) const;

  GeoFigureList* list_;
  uint32_t classMask_;
};

// The document's filters come in this holder.
class GeoFilterHandle : public GeoSharedHandle {
 public:
  GeoFilterHandle() = default;
  explicit GeoFilterHandle(GeoFigureFilter* filter) : GeoSharedHandle(filter) {}
  GeoFigureFilter* operator->() const { return static_cast<GeoFigureFilter*>(Get()); }
  GeoFigureFilter* Filter() const { return static_cast<GeoFigureFilter*>(Get()); }
};
