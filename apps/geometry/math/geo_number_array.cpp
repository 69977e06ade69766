// Number arrays and value lists.
#include "apps/geometry/math/geo_number_array.h"

#include <new>

#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_function.h"
#include "ui/data_stream.h"

namespace {

// Stores decimal numbers in an owned block with separate count and capacity, and offers lists of
// values by index on top of it. Every change of capacity to a positive size goes through Resize,
// which Grow, Shrink, SetCapacity, Assign and Load reach. Append never enlarges the block, so room
// must be made first. The value lists share Interpolate, which asks the concrete list for two
// neighbouring values.
constexpr int64_t kStoredNumberSize = 12;

}  // namespace

GeoNumberArray::GeoNumberArray(const GeoNumberArray& other) { Assign(other); }

GeoNumberArray& GeoNumberArray::operator=(const GeoNumberArray& other) {
  if (this != &other) Assign(other);
  return *this;
}

bool GeoNumberArray::Resize(int32_t capacity) {
  if (capacity <= 0) {
    Clear();
    return true;
  }
  std::unique_ptr<DecimalNumber[]> block(new (std::nothrow) DecimalNumber[static_cast<size_t>(capacity)]);
  // The old block is still in place here, so a failed allocation costs no data.
  if (!block) return false;
  const int32_t keep = capacity < capacity_ ? capacity : capacity_;
  for (int32_t i = 0; i < keep; ++i) block[i] = items_[i];
  items_ = std::move(block);
  capacity_ = capacity;
  if (count_ > capacity_) count_ = capacity_;
  return true;
}

bool GeoNumberArray::Grow(int32_t n) {
  if (n <= 0) return n == 0;
  // Compares by subtraction, because capacity_ + n itself could overflow.
  if (n > INT32_MAX - capacity_) return false;
  return Resize(capacity_ + n);
}

bool GeoNumberArray::Shrink(int32_t n) {
  if (n < capacity_) return Resize(capacity_ - n);
  Clear();
  return true;
}

bool GeoNumberArray::SetCapacity(int32_t n) {
  if (n == capacity_) return true;
  if (n > capacity_) return Grow(n - capacity_);
  // A negative n counts as 0 and frees the block. Going from capacity 10 to 4 calls Shrink(6),
  // which resizes to 4.
  return Shrink(capacity_ - (n < 0 ? 0 : n));
}

bool GeoNumberArray::Set(int32_t index, const DecimalNumber& value) {
  if (index < 0 || index >= capacity_) return false;
  items_[index] = value;
  // Setting slot 5 when the count is 2 makes the count 6, so slots 2 to 4 come into use with
  // whatever they hold.
  if (count_ < index + 1) count_ = index + 1;
  return true;
}

bool GeoNumberArray::Get(int32_t index, DecimalNumber* value) const {
  // The limit is the capacity, not the count: a spare slot can be read and answers true.
  if (index < 0 || index >= capacity_) {
    *value = GeoUndefinedValue();
    return false;
  }
  *value = items_[index];
  return true;
}

bool GeoNumberArray::GetOrZero(int32_t index, DecimalNumber* value) const {
  if (index < 0 || index >= capacity_) {
    *value = DecimalNumber();
    return false;
  }
  *value = items_[index];
  return true;
}

void GeoNumberArray::Append(const DecimalNumber& value) {
  // A full array drops the value without telling the caller.
  if (count_ >= capacity_) return;
  items_[count_++] = value;
}

void GeoNumberArray::Reverse() {
  for (int32_t i = 0, j = count_ - 1; i < j; ++i, --j) std::swap(items_[i], items_[j]);
}

void GeoNumberArray::Clear() {
  items_.reset();
  count_ = 0;
  capacity_ = 0;
}

void GeoNumberArray::Assign(const GeoNumberArray& other) {
  // Without this test Clear would destroy the source before it is copied.
  if (this == &other) return;
  Clear();
  if (other.capacity_ > 0 && Resize(other.capacity_)) {
    // Spare slots are copied as well, while the count is set only after the block was obtained; if
    // that fails the array stays empty.
    for (int32_t i = 0; i < capacity_; ++i) items_[i] = other.items_[i];
    count_ = other.count_;
  }
}

int32_t GeoNumberArray::Save(DataStream& stream) const {
  stream.WriteInt32(capacity_);
  stream.WriteInt32(count_);
  for (int32_t i = 0; i < count_; ++i) stream.WriteNumber(items_[i]);
  return count_;
}

void GeoNumberArray::Load(DataStream& stream) {
  // A stream that had already failed on entry leaves the present contents alone, since this comes
  // before Clear.
  if (stream.Failed()) return;
  Clear();
  int32_t capacity = stream.ReadInt32();
  int32_t count = stream.ReadInt32();
  if (stream.Failed()) return;
  if (capacity < 0) {
    stream.SetErrorGeneral();
    return;
  }
  if (count < 0) count = 0;
  if (count > capacity) count = capacity;
  // Before anything is allocated: the values must be there, and no more
  // slots are made than the rest of the stream could fill (only spare slots
  // beyond the stored values can be lost).
  const int64_t fits = stream.MaxReadable() / kStoredNumberSize;
  if (count > fits) {
    stream.SetErrorGeneral();
    return;
  }
  // The count is known to fit by now. With 72 bytes left, 6 numbers fit, so a stored capacity of
  // 100 with count 5 becomes 6.
  if (capacity > fits) capacity = static_cast<int32_t>(fits > count ? fits : count);
  if (!SetCapacity(capacity)) {
    stream.SetErrorGeneral();
    return;
  }
  for (int32_t i = 0; i < count && stream.Ok(); ++i) stream.ReadNumber(&items_[i]);
  if (stream.Failed()) {
    Clear();
    return;
  }
  // Set last, so the count never covers slots that were not read.
  count_ = count;
}

DecimalNumber GeoValueList::Interpolate(int32_t i, const DecimalNumber& f) const {
  // Values 10 and 20 with f = 0.25 give 12.5. f is not clamped, so outside 0 to 1 the line through
  // both values is continued.
  return geo::Mul(geo::One() - f, ValueAt(i)) + geo::Mul(f, ValueAt(i + 1));
}

DecimalNumber GeoArrayValueList::ValueAt(int32_t index) const {
  DecimalNumber value;
  values.GetOrZero(index, &value);
  // Slots past the count were never set: zero, as outside the array.
  if (index >= values.Count()) return DecimalNumber();
  return value;
}

DecimalNumber GeoRangeValueList::ValueAt(int32_t index) const {
  return start_ + geo::Mul(DecimalNumber(index), step_);
}

void GeoRangeValueList::Range(DecimalNumber* first, DecimalNumber* last) const {
  *first = start_;
  *last = ValueAt(count_ - 1);
}

bool GeoRangeValueList::Locate(const DecimalNumber& value, int32_t* index, DecimalNumber* fraction) const {
  const DecimalNumber d = value - start_;
  // The start needs its own case: the tolerance subtracted further down would put it in segment
  // -1.
  if (geo::Abs(d) < geo::Tol()) {
    *index = 0;
    *fraction = DecimalNumber();
    return count_ > 1;
  }
  if (!(step_ > geo::Zero())) return false;
  const DecimalNumber q = geo::Div(d, step_);
  // The tolerance pulls a listed value into the segment before it. With start 0, step 2 and count
  // 4, value 4 gives q = 2, k = 1 and fraction 1, while value 5 gives k = 2 and fraction 0.5.
  const DecimalNumber k = DecFloor(q - geo::Tol());
  // Has to be settled before DecToInt, which needs a finite number.
  if (!GeoIsFiniteValue(k)) return false;
  *index = DecToInt(k);
  *fraction = q - k;
  if (*index < 0) return false;
  // The last segment starts at count - 2. Both outputs are already written when this answers
  // false, so callers must go by the result.
  return *index <= count_ - 2;
}
