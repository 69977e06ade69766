// The five-number summary of one column for the box-and-whisker table, and the histogram's
// bin list of (bin number, count) pairs kept in bin order.
#pragma once

#include <cstdint>
#include <vector>

#include "numtext/decimal.h"

class SprdGraphData;

class SprdBoxStats {
 public:
  SprdBoxStats() = default;
  virtual ~SprdBoxStats() = default;

  // Load, Sort and Compute; the quartile rule follows set-up flag 34.
  void Update(SprdGraphData* table, int column);
  // The column's present values in row order.
  void Load(SprdGraphData* table, int column);
  // Ascending; equal values keep their order.
  void Sort();
  void Median(DecimalNumber* out, int first, int last) const;
  void Compute();
  // The quartiles by positions when quartilesByPosition (flag 34 set), else as the medians
  // of the lower and upper halves.
  void Compute(bool quartilesByPosition);
  // Low outliers first, then the high ones.
  DecimalNumber Outlier(int j) const;

  DecimalNumber minimum, maximum, lowerWhisker, upperWhisker, q1, q3, median;
  DecimalNumber upperInnerFence, lowerInnerFence, upperOuterFence, lowerOuterFence;
  std::vector<DecimalNumber> values;
  int32_t lowOutliers = 0;
  int32_t highOutliers = 0;
  int32_t count = 0;
};

class SprdIndexMap {
 public:
  struct Pair {
    int32_t key = 0;
    int32_t value = 0;
  };

  // Room for capacity pairs; the first count get the keys 0 to count - 1.
  SprdIndexMap(int32_t capacity, int32_t count);

  // Before any pair with an equal key.
  void Insert(int32_t key, int32_t value);
  Pair* Find(int32_t key);
  // A copy of pair index; a zero pair outside the map.
  Pair At(int32_t index) const;
  void Grow();

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return static_cast<int32_t>(pairs_.size()); }

 private:
  std::vector<Pair> pairs_;
  int32_t count_ = 0;
};
