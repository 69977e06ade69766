/*
 * Sums up one column of a graph table for a box plot, and keeps a growable list of integer pairs
 * in key order. The column's present values are copied out, sorted and then read by position, so
 * Compute, Median and Outlier rely on ascending values. The fences come from the quartiles, the
 * whiskers and outlier counts from walking inward from both ends. The pair list shares no state
 * with the summary.
 */
#include "apps/spreadsheet/graph/sprd_box_stats.h"

#include <algorithm>

#include "apps/spreadsheet/graph/sprd_graph_data.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_value.h"
#include "storage/setup_flags.h"

namespace {

constexpr int kQuartileFlag = 34;

DecimalNumber Half() {
  DecimalNumber h(5);
  BcdScale10(&h, -1);
  return h;
}

}  // namespace

void SprdBoxStats::Update(SprdGraphData* table, int column) {
  Load(table, column);
  Sort();
  Compute();
}

void SprdBoxStats::Load(SprdGraphData* table, int column) {
  const int n = table->CountPresent(column);
  count = n;
  values.assign(static_cast<size_t>(n), DecimalNumber());
  const int rows = table->GetRowCount();
  int k = 0;
  for (int row = 0; row < rows && k < n; ++row)
    if (table->IsPresent(row, column)) table->GetValue(&values[static_cast<size_t>(k++)], row, column);
  // A table whose presence changed between the count and the walk leaves no stale slot.
  count = k;
  values.resize(static_cast<size_t>(k));
}

void SprdBoxStats::Sort() {
  if (count < 2) return;
  std::stable_sort(values.begin(), values.end(),
                   [](const DecimalNumber& a, const DecimalNumber& b) { return a < b; });
}

// Takes the sorted values first to last, both included; an empty span gives the undefined kind.
// For 0 to 3, m is 4 and i is 2, so the result is the mean of values 1 and 2.
void SprdBoxStats::Median(DecimalNumber* out, int first, int last) const {
  const int m = last - first + 1;
  const int i = first + m / 2;
  if (m <= 0 || i < 0 || i >= count) {
    out->SetKind(kDecimalUndefined);
    return;
  }
  if (m % 2 == 1) {
    *out = values[static_cast<size_t>(i)];
    return;
  }
  const DecimalNumber half = Half();
  *out = half * values[static_cast<size_t>(i)] + half * values[static_cast<size_t>(i - 1)];
}

void SprdBoxStats::Compute() { Compute(StupGetFlag(kQuartileFlag) != 0); }

void SprdBoxStats::Compute(bool quartilesByPosition) {
  lowOutliers = highOutliers = 0;
  if (count == 0) return;
  const auto at = [this](int i) { return values[static_cast<size_t>(i)]; };
  if (count == 1) {
    minimum = maximum = q1 = q3 = median = upperWhisker = lowerWhisker = at(0);
  } else {
    minimum = at(0);
    maximum = at(count - 1);
    Median(&median, 0, count - 1);
    const int h = count / 2;
    if (quartilesByPosition) {
      // With 7 values, h is 3 and c is 2, so the quartiles are values 1 and 5. With 8, h is 4 and
      // c is 2, which again gives 1 and 5, where the halves rule would average 1 with 2 and 5 with
      // 6.
      const int c = count % 2 + count / 4;
      if (h % 2 == 1) {
        q1 = at(count / 4);
        q3 = at(c + h);
      } else {
        q1 = at(c - 1);
        q3 = at(c + h - 1);
      }
    } else {
      Median(&q1, 0, h - 1);
      Median(&q3, count % 2 == 0 ? h : h + 1, count - 1);
    }
  }
  const DecimalNumber d = q3 - q1;
  DecimalNumber t = DecimalNumber(3) * d;
  upperOuterFence = q3 + t;
  lowerOuterFence = q1 - t;
  // Quartiles 10 and 20 give outer fences at -20 and 50; halving t puts the inner ones at -5 and
  // 35.
  t = Half() * t;
  upperInnerFence = q3 + t;
  lowerInnerFence = q1 - t;
  for (int i = 0; i < count; ++i) {
    if (at(i) < lowerInnerFence) {
      ++lowOutliers;
      continue;
    }
    lowerWhisker = at(i);
    break;
  }
  for (int i = count - 1; i >= 0; --i) {
    if (at(i) > upperInnerFence) {
      ++highOutliers;
      continue;
    }
    upperWhisker = at(i);
    break;
  }
}

DecimalNumber SprdBoxStats::Outlier(int j) const {
  // With 10 values, 1 low and 2 high outliers, j = 1 gives 1 + 10 - 2 - 1 = 8, the first high one.
  int i = j < lowOutliers ? j : j + count - highOutliers - lowOutliers;
  if (j < 0 || j >= lowOutliers + highOutliers || i < 0 || i >= count) {
    DecimalNumber none;
    none.SetKind(kDecimalUndefined);
    return none;
  }
  return values[static_cast<size_t>(i)];
}

SprdIndexMap::SprdIndexMap(int32_t capacity, int32_t count) {
  if (capacity < 0) capacity = 0;
  count = std::clamp(count, 0, capacity);
  pairs_.assign(static_cast<size_t>(capacity), Pair());
  for (int32_t i = 0; i < count; ++i) pairs_[static_cast<size_t>(i)].key = i;
  count_ = count;
}

void SprdIndexMap::Grow() { pairs_.resize(pairs_.size() + 10, Pair()); }

void SprdIndexMap::Insert(int32_t key, int32_t value) {
  // Growing must come first, since it invalidates iterators into pairs_.
  if (count_ == Capacity()) Grow();
  const auto end = pairs_.begin() + count_;
  const auto pos = std::lower_bound(pairs_.begin(), end, key, [](const Pair& p, int32_t k) { return p.key < k; });
  std::move_backward(pos, end, end + 1);
  *pos = Pair{key, value};
  ++count_;
}

SprdIndexMap::Pair* SprdIndexMap::Find(int32_t key) {
  if (count_ == 0) return nullptr;
  // Starts at the slot the key would have if the keys ran from 0 without gaps, then walks toward
  // it, which needs the ascending order Insert keeps.
  int32_t i = std::clamp(key, 0, count_ - 1);
  if (pairs_[static_cast<size_t>(i)].key == key) return &pairs_[static_cast<size_t>(i)];
  if (key < pairs_[static_cast<size_t>(i)].key) {
    while (i > 0 && pairs_[static_cast<size_t>(i)].key > key) --i;
  } else {
    while (i < count_ - 1 && pairs_[static_cast<size_t>(i)].key < key) ++i;
  }
  return pairs_[static_cast<size_t>(i)].key == key ? &pairs_[static_cast<size_t>(i)] : nullptr;
}

SprdIndexMap::Pair SprdIndexMap::At(int32_t index) const {
  if (index < 0 || index >= count_) return Pair();
  return pairs_[static_cast<size_t>(index)];
}
