// Sorting of statistics lists.
#include "apps/stat/engine/sta_sort.h"

#include <cstring>
#include <utility>
#include <vector>

#include "apps/main/numeric/sta_list_routines.h"
#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_work.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

namespace {

constexpr char kStackWork[] = "sta_stck";
constexpr char kCopyWork[] = "sta_clso";
constexpr uint8_t kStackElementType = 6;
constexpr uint8_t kRealType = 1;
constexpr uint8_t kComplexType = 2;
constexpr uint8_t kCompareFailed = 240;

StaListProtectedHook g_protectedHook = nullptr;

// The list's tags with the multi-sort's codes for a failed query.
uint16_t SortTags(const StatListRef& list, uint8_t* tags) {
  switch (McsGetListElementTypes(list.folder, list.name, tags)) {
    case kMcsOk: return 0;
    case kMcsErrFolderNotFound:
    case kMcsErrVarNotFound: return kStaUndefinedVariable;
    case kMcsErrNotListOrMatrix: return kStaWrongArgumentType;
    default: return kStaInsufficientMemory;
  }
}

bool Protected(const StatListRef& list) {
  if (McsIsVariableLocked(list.folder, list.name) == 1) return true;
  return g_protectedHook != nullptr && g_protectedHook(list.folder, list.name);
}

bool SameList(const StatListRef& a, const StatListRef& b) {
  return std::strcmp(a.folder, b.folder) == 0 && std::strcmp(a.name, b.name) == 0;
}

// The index sort's comparison of two elements of the base list.
class Orderer {
 public:
  // Made once main memory holds everything the sort needs: a list of reals is then compared in
  // place, since nothing the sort does moves it, while finding each element afresh would walk
  // the list's layout on every comparison. Other lists may evaluate stored expressions, which
  // moves memory, so they are read element by element.
  Orderer(const StatListRef& list, int order)
      : list_(list), descending_(order != kStaSortAscending), reals_(StaRealArray(list.folder, list.name)) {}
  // Whether element a must come before element b; false with code_ set on a failure.
  bool Before(uint16_t a, uint16_t b) {
    if (code_ != 0) return false;
    uint16_t code = 0;
    const uint16_t c = reals_ != nullptr ? StaCompareReals(reals_[a], reals_[b], &code)
                                         : StaCompareElements(list_.folder, list_.name, a, b, 0, 0, &code);
    if (c == kCompareFailed) {
      code_ = code != 0 ? code : kStaDomain;
      return false;
    }
    return descending_ ? c == 4 : c == 2;
  }
  uint16_t code() const { return code_; }

 private:
  StatListRef list_;
  bool descending_;
  const DecimalNumber* reals_;
  uint16_t code_ = 0;
};

// The range stack as an array of 32-bit entries in the work list; rebuilt on every access since
// main memory may move between comparisons (stored expressions are evaluated there).
class RangeStack {
 public:
  explicit RangeStack(uint32_t capacity) : capacity_(capacity) {}
  uint16_t Push(uint32_t left, uint32_t right) {
    if (depth_ + 2 > capacity_) return kStaInvalidDimension;
    if (uint16_t code = Write(depth_, left)) return code;
    if (uint16_t code = Write(depth_ + 1, right)) return code;
    depth_ += 2;
    return 0;
  }
  uint16_t Pop(uint32_t* left, uint32_t* right) {
    depth_ -= 2;
    if (uint16_t code = Read(depth_, left)) return code;
    return Read(depth_ + 1, right);
  }
  bool Empty() const { return depth_ == 0; }

 private:
  static uint8_t* Area() {
    uint32_t count = 0;
    uint8_t* area = nullptr;
    if (McsGetUniformElements(kStaWorkFolder, kStackWork, 4, kStackElementType, &count, &area) != kMcsOk) {
      return nullptr;
    }
    return area;
  }
  static uint16_t Write(uint32_t at, uint32_t value) {
    uint8_t* area = Area();
    if (area == nullptr) return kStaInsufficientMemory;
    std::memcpy(area + 4 * at, &value, 4);
    return 0;
  }
  static uint16_t Read(uint32_t at, uint32_t* value) {
    const uint8_t* area = Area();
    if (area == nullptr) return kStaInsufficientMemory;
    std::memcpy(value, area + 4 * at, 4);
    return 0;
  }
  uint32_t capacity_;
  uint32_t depth_ = 0;
};

// The quicksort proper on 1-based positions of p (p[pos - 1]).
uint16_t IndexSort(Orderer& ord, uint16_t* p, uint32_t n, RangeStack& stack, uint32_t* partitions) {
  auto at = [p](uint32_t pos) -> uint16_t& { return p[pos - 1]; };
  uint32_t l = 1, r = n;
  for (;;) {
    // An order that is not consistent (elements of malformed digits) can let a scan pass the
    // range's left end and leave an empty range, r = l - 1: it needs no sorting either.
    if (r < l || r - l < 6) {  // fewer than 7 elements
      for (uint32_t j = l + 1; j <= r; ++j) {
        const uint16_t a = at(j);
        uint32_t i = j;
        while (i > l && ord.Before(a, at(i - 1))) {
          at(i) = at(i - 1);
          --i;
        }
        at(i) = a;
        if (ord.code()) return ord.code();
      }
      if (stack.Empty()) return 0;
      if (uint16_t code = stack.Pop(&l, &r)) return code;
      continue;
    }
    if (partitions != nullptr) ++*partitions;
    const uint32_t k = (l + r) / 2;
    std::swap(at(k), at(l + 1));
    if (ord.Before(at(r), at(l + 1))) std::swap(at(l + 1), at(r));
    if (ord.Before(at(r), at(l))) std::swap(at(l), at(r));
    if (ord.Before(at(l), at(l + 1))) std::swap(at(l + 1), at(l));
    if (ord.code()) return ord.code();
    // at(l + 1) <= pivot <= at(r) now bound both scans; the explicit limits only guard a
    // comparison that is not a consistent order.
    const uint16_t pivot = at(l);
    uint32_t i = l + 1, j = r;
    for (;;) {
      do ++i;
      while (i < r && ord.Before(at(i), pivot));
      do --j;
      while (j > l && ord.Before(pivot, at(j)));
      if (ord.code()) return ord.code();
      if (j < i) break;
      std::swap(at(i), at(j));
    }
    at(l) = at(j);
    at(j) = pivot;
    if (r - i + 1 >= j - l) {
      if (uint16_t code = stack.Push(i, r)) return code;
      r = j - 1;
    } else {
      if (uint16_t code = stack.Push(l, j - 1)) return code;
      l = i;
    }
    if (uint16_t code = StaPollInterrupt()) return code;
  }
}

// The heap sort shared by both in-place sorts: descending keeps the smallest at the root.
uint16_t HeapSort(DecimalNumber* key, DecimalNumber* carried, uint32_t n, bool descending) {
  if (n < 2) return 0;
  auto before = [descending](const DecimalNumber& a, const DecimalNumber& b) {
    return descending ? sta_ops::Greater(a, b) : sta_ops::Less(a, b);
  };
  auto sift = [&](uint32_t root, uint32_t end) {  // 0-based, heap of positions [0, end)
    for (;;) {
      uint32_t child = 2 * root + 1;
      if (child >= end) return;
      // A tie goes to the right child.
      if (child + 1 < end && !before(key[child + 1], key[child])) ++child;
      if (!before(key[root], key[child])) return;
      std::swap(key[root], key[child]);
      if (carried != nullptr) std::swap(carried[root], carried[child]);
      root = child;
    }
  };
  for (uint32_t k = n / 2; k-- > 0;) {
    sift(k, n);
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  for (uint32_t end = n - 1; end > 0; --end) {
    std::swap(key[0], key[end]);
    if (carried != nullptr) std::swap(carried[0], carried[end]);
    sift(0, end);
    if (uint16_t code = StaPollInterrupt()) return code;
  }
  return 0;
}

DecimalNumber* Reals(const StatListRef& list, uint32_t n) {
  uint32_t count = 0;
  DecimalNumber* data = StaRealArray(list.folder, list.name, &count);
  return data != nullptr && count >= n ? data : nullptr;
}

}  // namespace

void StaSetListProtectedHook(StaListProtectedHook hook) { g_protectedHook = hook; }

StaListProtectedHook StaGetListProtectedHook() { return g_protectedHook; }

uint16_t StaSortIndex(const StatListRef& base, uint16_t* permutation, int order, uint32_t* partitions) {
  uint32_t n = 0;
  if (McsGetListLength(base.folder, base.name, &n) != kMcsOk) return kStaInsufficientMemory;
  if (n == 0 || n > kStaListLimit) return n == 0 ? kStaIncorrectArgument : kStaInvalidDimension;
  StaWorkScope work{kStackWork};
  if (McsCreateList(kStaWorkFolder, kStackWork, 4, n + 1, kStackElementType) != kMcsOk) {
    return kStaInsufficientMemory;
  }
  for (uint32_t k = 0; k < n; ++k) permutation[k] = static_cast<uint16_t>(k);
  Orderer ord(base, order);
  RangeStack stack(n + 1);
  return IndexSort(ord, permutation, n, stack, partitions);
}

uint16_t StaApplyOrder(const StatListRef& list, const uint16_t* permutation, uint32_t n) {
  StaWorkScope work{kCopyWork};
  McsDeleteVariable(kStaWorkFolder, kCopyWork);
  if (McsCopyVariable(list.folder, list.name, kStaWorkFolder, kCopyWork) != kMcsOk) return kStaInsufficientMemory;
  if (n > 0 && Reals(list, n) != nullptr) {
    // Reals move as one block. The first write goes through the store, which refuses a list
    // it may not change and marks memory changed; the rest overwrite same-sized elements in
    // place, which moves nothing.
    const DecimalNumber* from = Reals({kStaWorkFolder, kCopyWork}, n);
    if (from == nullptr) return kStaInsufficientMemory;
    const DecimalNumber first = from[permutation[0]];
    if (McsSetListElement(list.folder, list.name, sizeof first, 0, kRealType, &first) != kMcsOk) {
      return kStaInsufficientMemory;
    }
    from = Reals({kStaWorkFolder, kCopyWork}, n);
    DecimalNumber* to = Reals(list, n);
    if (from == nullptr || to == nullptr) return kStaInsufficientMemory;
    for (uint32_t i = 1; i < n; ++i) to[i] = from[permutation[i]];
    return 0;
  }
  std::vector<uint8_t> element;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t size = 0;
    uint8_t* address = nullptr;
    uint8_t type = 0;
    if (McsGetListElement(kStaWorkFolder, kCopyWork, permutation[i], &size, &address, &type) != kMcsOk) {
      return kStaInsufficientMemory;
    }
    // The element's bytes leave main memory before the write, which may move them.
    element.assign(address, address + size);
    if (McsSetListElement(list.folder, list.name, size, i, type, element.data()) != kMcsOk) {
      return kStaInsufficientMemory;
    }
  }
  return 0;
}

uint16_t StaMultiSort(int count, const StatListRef& base, const StatListRef* others, int order) {
  uint8_t tags = 0;
  if (uint16_t code = SortTags(base, &tags)) return code;
  uint32_t n = 0;
  if (McsGetListLength(base.folder, base.name, &n) != kMcsOk) return kStaInsufficientMemory;
  {
    uint32_t size = 0;
    uint8_t* address = nullptr;
    uint8_t type = 0;
    const McsError error = McsGetListElement(base.folder, base.name, 0, &size, &address, &type);
    if (error == kMcsErrElementIndex) return kStaIncorrectArgument;
    if (error != kMcsOk) return kStaInsufficientMemory;
    if ((type == kRealType || type == kComplexType) && size >= sizeof(DecimalNumber)) {
      DecimalNumber first;
      std::memcpy(&first, address, sizeof first);
      if (BcdClassify(&first) == kDecimalError) {
        const uint16_t code = BcdGetError(&first);
        return code != 0 ? code : kStaCalculation;
      }
    }
  }
  if (Protected(base)) return kStaLockedOrProtected;
  SysBeginBusy();
  for (int k = 0; k < count; ++k) {
    const StatListRef& list = others[k];
    if (SameList(list, base)) return kStaIncorrectArgument;
    for (int e = 0; e < k; ++e) {
      if (SameList(list, others[e])) return kStaIncorrectArgument;
    }
    if (uint16_t code = SortTags(list, &tags)) return code;
    uint32_t length = 0;
    if (McsGetListLength(list.folder, list.name, &length) != kMcsOk) return kStaInsufficientMemory;
    if (length != n) return kStaInvalidDimension;
    if (Protected(list)) return kStaLockedOrProtected;
  }
  if (uint16_t code = StaPollInterrupt()) return code;
  std::vector<uint16_t> permutation(n);
  if (uint16_t code = StaSortIndex(base, permutation.data(), order)) return code;
  if (n == 1) {
    if (uint16_t code = StaCheckSortable(base.folder, base.name, 1)) return code;
  }
  for (int k = 0; k < count; ++k) {
    if (uint16_t code = StaCheckSortable(others[k].folder, others[k].name, n)) return code;
  }
  if (uint16_t code = StaApplyOrder(base, permutation.data(), n)) return code;
  for (int k = 0; k < count; ++k) {
    if (uint16_t code = StaApplyOrder(others[k], permutation.data(), n)) return code;
  }
  return 0;
}

uint16_t StaMultiSortA(int count, const StatListRef& base, const StatListRef* others) {
  return StaMultiSort(count, base, others, kStaSortAscending);
}

uint16_t StaMultiSortD(int count, const StatListRef& base, const StatListRef* others) {
  return StaMultiSort(count, base, others, kStaSortDescending);
}

uint16_t StaSortList(uint32_t n, const StatListRef& list) {
  if (n < 2) return 0;
  DecimalNumber* key = Reals(list, n);
  if (key == nullptr) return kStaInsufficientMemory;
  return HeapSort(key, nullptr, n, false);
}

uint16_t StaSortPair(uint32_t n, const StatListRef& key, const StatListRef& carried, int order) {
  SysBeginBusy();
  if (n < 2) return 0;
  DecimalNumber* keys = Reals(key, n);
  DecimalNumber* values = Reals(carried, n);
  if (keys == nullptr || values == nullptr) return kStaInsufficientMemory;
  return HeapSort(keys, values, n, order == 1);
}
