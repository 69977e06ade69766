// The one- and two-way analyses of variance (OneWayANOVA, TwoWayANOVA) and the level
// numbering, stable index sort and effect-coded design rows of the two-way analysis.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_lists.h"
#include "numtext/decimal.h"

// The command record of OneWayANOVA.
struct StatOneWayAnovaParams {
  uint32_t angleUnit;  // copy of set-up flag 2; not read
  StatListRef factor;
  StatListRef dependent;
  DecimalNumber dfA, ssA, msA, f, p;
  DecimalNumber dfErr, ssErr, msErr;
};

// The command record of TwoWayANOVA.
struct StatTwoWayAnovaParams {
  uint32_t angleUnit;  // copy of set-up flag 2; not read
  StatListRef factorA;
  StatListRef factorB;
  StatListRef dependent;
  uint32_t replication;  // set by the kernel: 1 when every cell holds one observation
  DecimalNumber dfA, ssA, msA, fA, pA;
  DecimalNumber dfB, ssB, msB, fB, pB;
  DecimalNumber dfAB, ssAB, msAB, fAB, pAB;
  DecimalNumber dfErr, ssErr, msErr;
};

// Levels in order of first appearance grouped in the work lists "sta_cam1" to "sta_cam3" of
// "@APLWORK", which never outlive the call.
uint16_t StaOneWayANOVA(uint32_t ignored, StatOneWayAnovaParams* record);

// Sums of squares as differences of residual sums of nested least-squares fits on an
// effect-coded design matrix; "sta_cal1" to "sta_cal5" and "sta_cam1" never outlive the call.
uint16_t StaTwoWayANOVA(uint32_t ignored, StatTwoWayAnovaParams* record);

// Numbers the levels of both factors (1, 2, ... ascending) into the five named work lists of
// "@APLWORK" (the a values of A, the b values of B, the A levels, the B levels and the
// dependent values in (A, B) order) and checks that every cell holds an observation: 53 for a
// factor with one level, an empty cell or fewer observations than cells. The lists remain
// for the caller on success only.
uint16_t StaAnovaLevels(const StatTwoWayAnovaParams* record, const char* const names[5]);

// Sorts the list's count positions in index ascending by the list's values, stably (a
// bottom-up merge sort); nothing for fewer than 2 elements; 4 when an element cannot be read,
// 9 for more than 10000 elements.
uint16_t StaSortIndexByList(const StatListRef& list, uint16_t* index);

// The a * b entries of the design row of an observation in level i of A and j of B: the mean,
// the interaction codes, the A codes, the B codes (effect coding: the last level is -1 in
// every code of its factor).
uint16_t StaAnovaDesignRow(int i, int j, int a, int b, int16_t* row);
