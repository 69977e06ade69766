// The polyline cache: packed screen points in chunks, pen-up runs, and the
// segment walks that redraw, pick and mark the cached curve.
#include "apps/geometry/plots/geo_polyline_cache.h"

#include <new>

#include "apps/geometry/plots/geo_view_transform.h"
#include "ui/ui_object.h"

namespace {

constexpr uint32_t kField = 0x7FFF;

// Bit 14 is the sign of a 15-bit field. The mask also drops whatever bits lie above the field, so
// callers can pass a shifted word as it is.
int16_t SignExtend15(uint32_t v) {
  v &= kField;
  return static_cast<int16_t>((v & 0x4000) ? static_cast<int32_t>(v) - 0x8000 : static_cast<int32_t>(v));
}

}  // namespace

// x takes bits 0 to 14 and y bits 15 to 29. Coordinates must lie in -16384 to 16383 to come back
// unchanged: -1 is stored as 0x7FFF and read as 32767 - 32768 = -1, but 20000 would come back as
// -12768.
uint32_t GeoPolylineCache::Pack(UiPoint p, bool penUp) {
  const uint32_t x = static_cast<uint32_t>(static_cast<uint16_t>(p.x)) & kField;
  const uint32_t y = static_cast<uint32_t>(static_cast<uint16_t>(p.y)) & kField;
  return x | (y << 15) | (penUp ? kPenUp : 0);
}

UiPoint GeoPolylineCache::Unpack(uint32_t word) { return UiPoint{SignExtend15(word), SignExtend15(word >> 15)}; }

GeoPolylineCache::GeoPolylineCache() { Reset(); }

GeoPolylineCache::~GeoPolylineCache() { Clear(); }

// Empties the cache but keeps the chunks' memory, which Append then fills again from chunk 0. Each
// last must go to -1, or the walks would run on into points of the previous curve.
void GeoPolylineCache::Reset() {
  for (auto& chunk : chunks_) chunk->last = -1;
  writeChunk_ = writePos_ = -1;
  empty_ = 1;
}

void GeoPolylineCache::Clear() {
  while (!chunks_.empty()) chunks_.pop_back();
  Reset();
}

// Drops the unused chunks and shrinks the others to their exact point count. If a smaller block
// cannot be allocated, the chunk keeps its larger one and no points are lost.
void GeoPolylineCache::Trim() {
  std::vector<std::unique_ptr<Chunk>> kept;
  for (auto& chunk : chunks_) {
    if (chunk->last < 0) continue;
    const int32_t n = chunk->last + 1;
    if (n < chunk->capacity) {
      std::unique_ptr<uint32_t[]> block(new (std::nothrow) uint32_t[static_cast<size_t>(n)]);
      if (block) {
        for (int32_t i = 0; i < n; ++i) block[i] = chunk->points[i];
        chunk->points = std::move(block);
        chunk->capacity = n;
      }
    }
    kept.push_back(std::move(chunk));
  }
  chunks_ = std::move(kept);
  // The write position follows the chunks that stay: the last point stored
  // is in the last chunk.
  if (chunks_.empty()) {
    writeChunk_ = writePos_ = -1;
  } else {
    writeChunk_ = static_cast<int32_t>(chunks_.size()) - 1;
    // A shrunk last chunk is now full, so the next Append moves on to another chunk.
    writePos_ = chunks_.back()->last;
  }
}

// Returns 0 when the chunk limit is reached or memory runs out. The write position and the points
// already stored are then unchanged.
int32_t GeoPolylineCache::Append(UiPoint p, int32_t penUp) {
  int32_t chunk = writeChunk_;
  int32_t pos = writePos_ + 1;
  // Compares with the chunk's own capacity, not kChunkSize, because Trim may have shortened it.
  if (chunk < 0 || pos >= chunks_[chunk]->capacity) {
    chunk = writeChunk_ + 1;
    pos = 0;
    // A chunk left over from before a Reset is used again. A new one is allocated only past the
    // end of the list.
    if (chunk >= static_cast<int32_t>(chunks_.size())) {
      if (chunk >= kMaxChunks) return 0;
      auto fresh = std::unique_ptr<Chunk>(new (std::nothrow) Chunk);
      if (!fresh) return 0;
      fresh->points.reset(new (std::nothrow) uint32_t[kChunkSize]);
      if (!fresh->points) return 0;
      fresh->capacity = kChunkSize;
      chunks_.push_back(std::move(fresh));
    } else if (chunks_[chunk]->capacity < 1) {
      return 0;
    }
  }
  chunks_[chunk]->points[pos] = Pack(p, penUp != 0);
  chunks_[chunk]->last = pos;
  writeChunk_ = chunk;
  writePos_ = pos;
  empty_ = 0;
  return 1;
}

bool GeoPolylineCache::LastPoint(UiPoint* out) const {
  if (writeChunk_ < 0 || writePos_ < 0) return false;
  return GetPoint(writeChunk_, writePos_, out) != 0;
}

int32_t GeoPolylineCache::AddSegment(UiPoint p, UiPoint q) {
  UiPoint last;
  // A segment that starts where the last one ended adds one point instead of two. For A-B then
  // B-C, the cache holds A with pen up, B and C. Any other start opens a new run with a pen-up
  // point.
  if (LastPoint(&last) && last == p) return Append(q, 0);
  if (!Append(p, 1)) return 0;
  return Append(q, 0);
}

// The single bounds check for reading. Indexes past last give null even where the block has room,
// as those words hold no current point. Trim and Clear can free the block behind the returned
// pointer.
const uint32_t* GeoPolylineCache::Word(int32_t chunk, int32_t index) const {
  if (chunk < 0 || chunk >= static_cast<int32_t>(chunks_.size())) return nullptr;
  const Chunk& c = *chunks_[chunk];
  if (index < 0 || index > c.last) return nullptr;
  return &c.points[index];
}

int32_t GeoPolylineCache::GetPoint(int32_t chunk, int32_t index, UiPoint* out) const {
  const uint32_t* word = Word(chunk, index);
  if (!word) return 0;
  *out = Unpack(*word);
  return 1;
}

int32_t GeoPolylineCache::IsPenUp(int32_t chunk, int32_t index) const {
  const uint32_t* word = Word(chunk, index);
  return word && (*word & kPenUp) ? 1 : 0;
}

int32_t GeoPolylineCache::PointCount() const {
  int32_t n = 0;
  for (const auto& chunk : chunks_) n += chunk->last + 1;
  return n;
}

int32_t GeoPolylineCache::ChunkCapacity(int32_t chunk) const {
  if (chunk < 0 || chunk >= static_cast<int32_t>(chunks_.size())) return 0;
  return chunks_[chunk]->capacity;
}

// The cursor belongs to the cache, so only one walk can run at a time. Starting HitTest, Draw or
// DrawSelectionSquares inside another walk would move its position.
int32_t GeoPolylineCache::FirstSegment(GeoScreenSegment* out) {
  readChunk_ = readPos_ = 0;
  return NextSegment(out);
}

int32_t GeoPolylineCache::NextSegment(GeoScreenSegment* out) {
  // Each pass moves the cursor by one point, so the walk ends after the
  // last point whatever the pen bits say.
  for (;;) {
    UiPoint from;
    if (!GetPoint(readChunk_, readPos_, &from)) return 0;
    ++readPos_;
    // Stepping into the next chunk here joins its first point to the last point of this one, so a
    // chunk border leaves no gap in the curve.
    if (readPos_ > chunks_[readChunk_]->last) {
      ++readChunk_;
      readPos_ = 0;
    }
    UiPoint to;
    if (!GetPoint(readChunk_, readPos_, &to)) return 0;
    // A pen-up point ends no segment, but the next pass uses it as the start of one.
    if (IsPenUp(readChunk_, readPos_)) continue;
    out->first = from;
    out->second = to;
    return 1;
  }
}

int32_t GeoPolylineCache::HitTest(const UiRect& box) {
  GeoScreenSegment s;
  for (int32_t more = FirstSegment(&s); more; more = NextSegment(&s)) {
    bool visible = false;
    // Only the visible flag matters here, and the clipped segment is discarded.
    UiClipSegment(UiRect::Of(s.first.x, s.first.y, s.second.x, s.second.y), box, &visible);
    if (visible) return 1;
  }
  return 0;
}

void GeoPolylineCache::Draw(GeoViewTransform& canvas) {
  GeoScreenSegment s;
  for (int32_t more = FirstSegment(&s); more; more = NextSegment(&s)) canvas.DrawScreenLine(s.first, s.second);
}

void GeoPolylineCache::DrawSelectionSquares(GeoViewTransform& canvas, int32_t mode) {
  GeoScreenSegment s;
  int32_t n = 0;
  // The segments have to be counted first, because the spacing of the squares depends on the
  // total.
  for (int32_t more = FirstSegment(&s); more; more = NextSegment(&s)) ++n;
  const int32_t k = n / 4;
  int32_t countdown = k;
  UiObject* target = canvas.Target();
  for (int32_t more = FirstSegment(&s); more; more = NextSegment(&s)) {
    // Skips k segments, then marks one. With 20 segments k is 5, so segments 5, 11 and 17 get a
    // square. With fewer than 4, k is 0 and each segment gets one.
    if (countdown > 0) {
      --countdown;
      continue;
    }
    countdown = k;
    // The sums are computed as int, so adding two coordinates cannot overflow before the halving.
    const UiPoint mid{static_cast<int16_t>((s.first.x + s.second.x) / 2),
                      static_cast<int16_t>((s.first.y + s.second.y) / 2)};
    if (target) target->DrawSquareAt(mid, 3, mode);
  }
}
