// GeoPolylineCache: the screen points of a plot as it was last drawn, so that
// a curve figure can redraw it, pick it and mark it without evaluating the
// plot again. Points are packed into 32-bit words in chunks of 256, at most
// ten chunks; a pen-up point starts a new run of connected segments.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/ui_rect.h"

class GeoViewTransform;

struct GeoScreenSegment {
  UiPoint first;
  UiPoint second;
};

class GeoPolylineCache {
 public:
  static constexpr int32_t kChunkSize = 256;
  static constexpr int32_t kMaxChunks = 10;
  static constexpr uint32_t kPenUp = 0x40000000u;

  GeoPolylineCache();
  ~GeoPolylineCache();
  GeoPolylineCache(const GeoPolylineCache&) = delete;
  GeoPolylineCache& operator=(const GeoPolylineCache&) = delete;

  // Empties the cache and keeps the chunks for reuse.
  void Reset();
  // Frees every chunk, then as Reset.
  void Clear();
  // Frees empty chunks and cuts the others to the points they hold.
  void Trim();
  // 1, or 0 (nothing changed) when the chunks are used up or a chunk cannot
  // be had.
  int32_t Append(UiPoint p, int32_t penUp);
  // q after p, p first (pen up) unless it is the last point stored.
  int32_t AddSegment(UiPoint p, UiPoint q);
  int32_t GetPoint(int32_t chunk, int32_t index, UiPoint* out) const;
  int32_t IsPenUp(int32_t chunk, int32_t index) const;
  int32_t FirstSegment(GeoScreenSegment* out);
  // The next segment of a run; never one that ends on a pen-up point.
  int32_t NextSegment(GeoScreenSegment* out);
  // 1 when a stored segment keeps a visible part clipped to box.
  int32_t HitTest(const UiRect& box);
  void Draw(GeoViewTransform& canvas);
  // Squares of half-size 3 on about four segments spread along the curve.
  void DrawSelectionSquares(GeoViewTransform& canvas, int32_t mode);

  bool IsEmpty() const { return empty_ != 0; }
  int32_t PointCount() const;
  int32_t ChunkCount() const { return static_cast<int32_t>(chunks_.size()); }
  int32_t ChunkCapacity(int32_t chunk) const;

  static uint32_t Pack(UiPoint p, bool penUp);
  static UiPoint Unpack(uint32_t word);

 private:
  struct Chunk {
    int32_t capacity = 0;
    int32_t last = -1;
    std::unique_ptr<uint32_t[]> points;
  };
  const uint32_t* Word(int32_t chunk, int32_t index) const;
  bool LastPoint(UiPoint* out) const;

  int32_t empty_ = 1;
  int32_t writeChunk_ = -1;
  int32_t writePos_ = -1;
  int32_t readChunk_ = 0;
  int32_t readPos_ = 0;
  std::vector<std::unique_ptr<Chunk>> chunks_;
};
