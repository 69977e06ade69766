// A growable array of 12-byte decimal numbers with its stored form, and the
// value lists built on it: explicit (one array) or arithmetic (start, step
// and count), each with a caption.
#pragma once

#include <cstdint>
#include <memory>

#include "numtext/decimal.h"
#include "ui/mb_string.h"

class DataStream;

// count values in use out of capacity slots. Slots that Grow adds, and slots
// below count never set, hold zero.
class GeoNumberArray {
 public:
  GeoNumberArray() = default;
  GeoNumberArray(const GeoNumberArray& other);
  GeoNumberArray& operator=(const GeoNumberArray& other);
  virtual ~GeoNumberArray() = default;

  // False (the array unchanged) when the larger block cannot be had.
  bool Grow(int32_t n);
  // When n < capacity: capacity - n slots kept, count cut to them; otherwise
  // the block is freed and the array is empty.
  bool Shrink(int32_t n);
  // Grow or Shrink by the difference; true when nothing is to do.
  bool SetCapacity(int32_t n);
  // False outside 0 .. capacity - 1; count rises to index + 1.
  bool Set(int32_t index, const DecimalNumber& value);
  // False and undefined (zero for GetOrZero) outside 0 .. capacity - 1.
  bool Get(int32_t index, DecimalNumber* value) const;
  bool GetOrZero(int32_t index, DecimalNumber* value) const;
  // At position count; nothing when the array is full.
  void Append(const DecimalNumber& value);
  // A slot without a range check: index within 0 .. capacity - 1.
  DecimalNumber* ItemAt(int32_t index) { return &items_[index]; }
  const DecimalNumber* ItemAt(int32_t index) const { return &items_[index]; }
  void Reverse();
  void Clear();
  void Assign(const GeoNumberArray& other);

  // capacity, count, then count numbers; answers count.
  int32_t Save(DataStream& stream) const;
  // The stored form, trusting nothing: the count is cut to the capacity, a
  // count of more values than the bytes left hold (12 a value) fails the
  // stream, a capacity beyond them is cut to them before anything is
  // allocated, a negative capacity fails the stream, and a stream that
  // fails leaves the array empty.
  void Load(DataStream& stream);

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  void SetCount(int32_t count) { count_ = count < 0 ? 0 : count > capacity_ ? capacity_ : count; }

 private:
  bool Resize(int32_t capacity);

  int32_t count_ = 0;
  int32_t capacity_ = 0;
  std::unique_ptr<DecimalNumber[]> items_;
};

class GeoValueList {
 public:
  GeoValueList() = default;
  GeoValueList(const GeoValueList&) = default;
  GeoValueList& operator=(const GeoValueList&) = default;
  virtual ~GeoValueList() = default;

  virtual int32_t Count() const = 0;
  virtual DecimalNumber ValueAt(int32_t index) const = 0;
  // A new copy the caller owns.
  virtual GeoValueList* Clone() const = 0;

  // (1 - f) * ValueAt(i) + f * ValueAt(i + 1).
  DecimalNumber Interpolate(int32_t i, const DecimalNumber& f) const;

  MbString caption;
};

class GeoArrayValueList : public GeoValueList {
 public:
  int32_t Count() const override { return values.Count(); }
  // Zero outside the array.
  DecimalNumber ValueAt(int32_t index) const override;
  GeoValueList* Clone() const override { return new GeoArrayValueList(*this); }

  GeoNumberArray values;
};

class GeoRangeValueList : public GeoValueList {
 public:
  GeoRangeValueList(int32_t count, const DecimalNumber& start, const DecimalNumber& step)
      : count_(count), start_(start), step_(step) {}
  int32_t Count() const override { return count_; }
  // start + index * step for every index (beyond the list it extrapolates).
  DecimalNumber ValueAt(int32_t index) const override;
  GeoValueList* Clone() const override { return new GeoRangeValueList(*this); }

  void SetCount(int32_t count) { count_ = count; }
  const DecimalNumber& Start() const { return start_; }
  const DecimalNumber& Step() const { return step_; }
  // start, ValueAt(count - 1).
  void Range(DecimalNumber* first, DecimalNumber* last) const;
  // The segment of the list that holds value: true with index i and
  // fraction f when a segment i .. i + 1 exists. A listed value j >= 1 lands
  // at the end of the segment before it (j - 1, 1). A list whose step is
  // not positive locates nothing.
  bool Locate(const DecimalNumber& value, int32_t* index, DecimalNumber* fraction) const;

 private:
  int32_t count_;
  DecimalNumber start_;
  DecimalNumber step_;
};
