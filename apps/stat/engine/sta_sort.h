// Sorting of statistics lists: the multi-list sort, which reorders a base list of any element
// kinds and carries further lists along, and the in-place heap sorts of the engine's work
// lists of reals.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_lists.h"

// Whether a list may not be rewritten by a sort beyond its lock flag. The statistics
// application installs its own test; with none installed only the lock flag protects.
using StaListProtectedHook = bool (*)(const char* folder, const char* name);
void StaSetListProtectedHook(StaListProtectedHook hook);
StaListProtectedHook StaGetListProtectedHook();

// Orders of the multi-list sort.
inline constexpr int kStaSortAscending = 0;
inline constexpr int kStaSortDescending = 2;

// Sorts base by its elements and reorders each of the count further lists the same way. No list
// is rewritten before every list and element passed its checks. Codes: 65 a list or folder
// missing, 43 a variable that is no list, 4 a store failure, 8 an empty base or a list named
// twice, 9 lengths that differ or an exhausted range stack, 47 a locked or protected list, 15 and
// 16 elements that cannot be ordered, the code of an error value as the base's first element,
// a pending break's code.
uint16_t StaMultiSort(int count, const StatListRef& base, const StatListRef* others, int order);
uint16_t StaMultiSortA(int count, const StatListRef& base, const StatListRef* others);
uint16_t StaMultiSortD(int count, const StatListRef& base, const StatListRef* others);

// The permutation that sorts base (index quicksort, median-of-three pivot, straight insertion
// below 7 elements, range stack in the work list "sta_stck"). partitions (optional) receives
// the number of partitioning steps taken.
uint16_t StaSortIndex(const StatListRef& base, uint16_t* permutation, int order, uint32_t* partitions = nullptr);

// Rewrites elements 0 … n-1 of list as elements permutation[0 … n-1] of its copy "sta_clso";
// 4 when the store fails.
uint16_t StaApplyOrder(const StatListRef& list, const uint16_t* permutation, uint32_t n);

// Heap sort in place of the first n 12-byte reals of a list, ascending; 0, 4 when the list does
// not hold n reals one after another, or a pending break's code.
uint16_t StaSortList(uint32_t n, const StatListRef& list);
// The same on key, moving the elements of carried with their keys; order 0 ascending, 1
// descending.
uint16_t StaSortPair(uint32_t n, const StatListRef& key, const StatListRef& carried, int order);
