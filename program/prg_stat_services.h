// The statistics engine's kernels and the statistics application's services
// as the statistics commands reach them. Both live above the interpreter:
// their installers fill these tables at start-up, and a command whose entry
// is not installed answers 104 ("Exception Error Occurred.").
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

using PrgStatD = const DecimalNumber&;

// Calculation records of the proportion tests and intervals, in the field
// order of the statistics engine's records: set-up flag 2, the condition
// (-1 ">", 0 not equal, 1 "<") where there is one, the numbers in argument
// order, then the results.
struct PrgOnePropZTestRecord {
  uint32_t angleUnit;
  int32_t condition;
  DecimalNumber p0, x, n;
  DecimalNumber z, prob, pHat;
};
struct PrgTwoPropZTestRecord {
  uint32_t angleUnit;
  int32_t condition;
  DecimalNumber x1, x2, n1, n2;
  DecimalNumber z, prob, pHat1, pHat2, pHat;
};
struct PrgOnePropZIntRecord {
  uint32_t angleUnit;
  DecimalNumber level, x, n;
  DecimalNumber lower, upper, pHat;
};
struct PrgTwoPropZIntRecord {
  uint32_t angleUnit;
  DecimalNumber level, x1, x2, n1, n2;
  DecimalNumber lower, upper, pHat1, pHat2;
};

// A list as the kernels name it: folder and name.
struct PrgStatListRef {
  const char* folder;
  const char* name;
};

// Records of the one-sample tests and intervals on list data or summary
// values, in the engine's field order: the numbers, the summary values, the
// list and frequency (freqSwitch 0 for frequency 1), then the results.
struct PrgOneSampleZTestRecord {
  uint32_t angleUnit;
  int32_t condition;
  DecimalNumber mu0, sigma, mean, n;
  PrgStatListRef list, freq;
  uint16_t freqSwitch;
  DecimalNumber z, prob, meanOut, sx, nOut;
};
struct PrgOneSampleTTestRecord {
  uint32_t angleUnit;
  int32_t condition;
  DecimalNumber mu0, mean, sx, n;
  PrgStatListRef list, freq;
  uint16_t freqSwitch;
  DecimalNumber t, prob, meanOut, sxOut, nOut;
};
struct PrgOneSampleZIntRecord {
  uint32_t angleUnit;
  DecimalNumber level, sigma, mean, n;
  PrgStatListRef list, freq;
  uint16_t freqSwitch;
  DecimalNumber lower, upper, sx, meanOut, nOut;
};
struct PrgOneSampleTIntRecord {
  uint32_t angleUnit;
  DecimalNumber level, mean, sx, n;
  PrgStatListRef list, freq;
  uint16_t freqSwitch;
  DecimalNumber lower, upper, sxOut, meanOut, nOut;
};

// Records of the two-sample tests and intervals (the list fields in the
// engine's order, which differs between them).
struct PrgTwoSampleZTestRecord {
  uint32_t angleUnit;
  int32_t condition;
  DecimalNumber sigma1, sigma2, mean1, mean2, n1, n2;
  PrgStatListRef list1, freq1, list2, freq2;
  uint16_t freqSwitch1, freqSwitch2;
  DecimalNumber z, prob, mean1Out, mean2Out, sx1, sx2, n1Out, n2Out;
};
struct PrgTwoSampleZIntRecord {
  uint32_t angleUnit;
  DecimalNumber level, sigma1, sigma2, mean1, mean2, n1, n2;
  PrgStatListRef list1, list2, freq1, freq2;
  uint16_t freqSwitch1, freqSwitch2;
  DecimalNumber lower, upper, sx1, sx2, mean1Out, mean2Out, n1Out, n2Out;
};
struct PrgTwoSampleTTestRecord {
  uint32_t angleUnit;
  int32_t condition;
  DecimalNumber mean1, mean2, sx1, sx2, n1, n2;
  PrgStatListRef list1, freq1, list2, freq2;
  uint16_t freqSwitch1, freqSwitch2;
  uint32_t pooled;
  DecimalNumber t, prob, df, mean1Out, mean2Out, sx1Out, sx2Out, n1Out, n2Out, sp;
};
struct PrgTwoSampleTIntRecord {
  uint32_t angleUnit;
  DecimalNumber level, mean1, mean2, sx1, sx2, n1, n2;
  PrgStatListRef list1, list2, freq1, freq2;
  uint16_t freqSwitch1, freqSwitch2;
  uint32_t pooled;
  DecimalNumber lower, upper, df, sx1Out, sx2Out, mean1Out, mean2Out, n1Out, n2Out, sp;
};

struct PrgTwoSampleFTestRecord {
  uint32_t angleUnit;
  int32_t condition;
  PrgStatListRef list1, list2, freq1, freq2;
  uint16_t freqSwitch1, freqSwitch2;
  DecimalNumber sx1, sx2, n1, n2;
  DecimalNumber f, prob, sx1Out, sx2Out, mean1Out, mean2Out, n1Out, n2Out;
};

// The slope test of a linear regression: list data only, one frequency list
// weighting both x and y; the fitted line is y = a + b·x.
struct PrgLinRegTTestRecord {
  uint32_t angleUnit;
  int32_t condition;
  PrgStatListRef x, y, freq;
  uint16_t freqSwitch;
  DecimalNumber t, prob, df, a, b, s, r, r2, seb;
};

struct PrgChiGOFTestRecord {
  uint32_t angleUnit;
  PrgStatListRef observed, expected, contributions;
  DecimalNumber df;
  DecimalNumber chiSquare, prob, dfOut;
};

struct PrgOneWayANOVARecord {
  uint32_t angleUnit;
  PrgStatListRef factor, dependent;
  DecimalNumber dfA, ssA, msA, f, prob;
  DecimalNumber dfErr, ssErr, msErr;
};
struct PrgTwoWayANOVARecord {
  uint32_t angleUnit;
  PrgStatListRef factorA, factorB, dependent;
  uint32_t replication;  // set by the kernel: 0 when the interaction rows were computed
  DecimalNumber dfA, ssA, msA, fA, probA;
  DecimalNumber dfB, ssB, msB, fB, probB;
  DecimalNumber dfAB, ssAB, msAB, fAB, probAB;
  DecimalNumber dfErr, ssErr, msErr;
};

struct PrgChiTestRecord {
  uint32_t angleUnit;
  PrgStatListRef matrix;
  DecimalNumber chiSquare, prob, df;
};

// The distribution kernels, each with its own parameter order (the command's
// numbers in order, then the results); a null lower bound means from 0.
struct PrgStatKernels {
  uint16_t (*StaNormPDValue)(PrgStatD x, PrgStatD sigma, PrgStatD mu, DecimalNumber* r) = nullptr;
  uint16_t (*StaNormCDValue)(PrgStatD lower, PrgStatD upper, PrgStatD sigma, PrgStatD mu, DecimalNumber* r,
                             DecimalNumber* zLower, DecimalNumber* zUpper) = nullptr;
  // Tail -1 left, 0 central, 1 right; with x2 and the central tail, the two bounds.
  uint16_t (*StaInvNormValue)(int32_t tail, PrgStatD area, PrgStatD sigma, PrgStatD mu, DecimalNumber* x1,
                              DecimalNumber* x2) = nullptr;
  uint16_t (*StaTPDValue)(PrgStatD x, PrgStatD df, DecimalNumber* r) = nullptr;
  uint16_t (*StaTCDValue)(PrgStatD lower, PrgStatD upper, PrgStatD df, DecimalNumber* r, DecimalNumber* tLower,
                          DecimalNumber* tUpper) = nullptr;
  uint16_t (*StaChiPDValue)(PrgStatD x, PrgStatD df, DecimalNumber* r) = nullptr;
  uint16_t (*StaChiCDValue)(PrgStatD lower, PrgStatD upper, PrgStatD df, DecimalNumber* r) = nullptr;
  uint16_t (*StaFPDValue)(PrgStatD x, PrgStatD n, PrgStatD d, DecimalNumber* r) = nullptr;
  uint16_t (*StaFCDValue)(PrgStatD lower, PrgStatD upper, PrgStatD n, PrgStatD d, DecimalNumber* r) = nullptr;
  uint16_t (*StaBinomialPDValue)(PrgStatD x, PrgStatD n, PrgStatD p, DecimalNumber* r) = nullptr;
  uint16_t (*StaBinomialCD)(const DecimalNumber* lower, PrgStatD x, PrgStatD n, PrgStatD p,
                            DecimalNumber* r) = nullptr;
  uint16_t (*StaPoissonPDValue)(PrgStatD x, PrgStatD lambda, DecimalNumber* r) = nullptr;
  uint16_t (*StaPoissonCD)(const DecimalNumber* lower, PrgStatD x, PrgStatD lambda, DecimalNumber* r) = nullptr;
  uint16_t (*StaGeoPDValue)(PrgStatD x, PrgStatD p, DecimalNumber* r) = nullptr;
  uint16_t (*StaGeoCD)(const DecimalNumber* lower, PrgStatD x, PrgStatD p, DecimalNumber* r) = nullptr;
  uint16_t (*StaInvChiCD)(PrgStatD area, PrgStatD df, DecimalNumber* r) = nullptr;
  uint16_t (*StaInvTCD)(PrgStatD area, PrgStatD df, DecimalNumber* r) = nullptr;
  uint16_t (*StaInvFCD)(PrgStatD area, PrgStatD n, PrgStatD d, DecimalNumber* r) = nullptr;
  uint16_t (*StaInvBinomialCD)(PrgStatD prob, PrgStatD n, PrgStatD p, DecimalNumber* r) = nullptr;
  uint16_t (*StaInvPoissonCD)(PrgStatD prob, PrgStatD lambda, DecimalNumber* r) = nullptr;
  uint16_t (*StaInvGeoCD)(PrgStatD prob, PrgStatD p, DecimalNumber* r) = nullptr;
  uint16_t (*StaHypergeoPD)(PrgStatD x, PrgStatD n, PrgStatD M, PrgStatD N, DecimalNumber* r) = nullptr;
  uint16_t (*StaHypergeoCD)(const DecimalNumber* lower, PrgStatD x, PrgStatD n, PrgStatD M, PrgStatD N,
                            DecimalNumber* r) = nullptr;
  uint16_t (*StaInvHypergeoCD)(PrgStatD prob, PrgStatD n, PrgStatD M, PrgStatD N, DecimalNumber* r) = nullptr;
  // The record kernels.
  uint16_t (*StaOnePropZTest)(PrgOnePropZTestRecord* r) = nullptr;
  uint16_t (*StaTwoPropZTest)(PrgTwoPropZTestRecord* r) = nullptr;
  uint16_t (*StaOnePropZInt)(PrgOnePropZIntRecord* r) = nullptr;
  uint16_t (*StaTwoPropZInt)(PrgTwoPropZIntRecord* r) = nullptr;
  // The one-sample kernels; dataSource 0 summary values, 1 list data.
  uint16_t (*StaOneSampleZTest)(uint32_t dataSource, PrgOneSampleZTestRecord* r) = nullptr;
  uint16_t (*StaOneSampleTTest)(uint32_t dataSource, PrgOneSampleTTestRecord* r) = nullptr;
  uint16_t (*StaOneSampleZInt)(uint32_t dataSource, PrgOneSampleZIntRecord* r) = nullptr;
  uint16_t (*StaOneSampleTInt)(uint32_t dataSource, PrgOneSampleTIntRecord* r) = nullptr;
  uint16_t (*StaTwoSampleZTest)(uint32_t dataSource, PrgTwoSampleZTestRecord* r) = nullptr;
  uint16_t (*StaTwoSampleZInt)(uint32_t dataSource, PrgTwoSampleZIntRecord* r) = nullptr;
  uint16_t (*StaTwoSampleTTest)(uint32_t dataSource, PrgTwoSampleTTestRecord* r) = nullptr;
  uint16_t (*StaTwoSampleTInt)(uint32_t dataSource, PrgTwoSampleTIntRecord* r) = nullptr;
  uint16_t (*StaTwoSampleFTest)(uint32_t dataSource, PrgTwoSampleFTestRecord* r) = nullptr;
  uint16_t (*StaLinRegTTest)(PrgLinRegTTestRecord* r) = nullptr;
  uint16_t (*StaChiGOFTest)(PrgChiGOFTestRecord* r) = nullptr;
  uint16_t (*StaOneWayANOVA)(PrgOneWayANOVARecord* r) = nullptr;
  uint16_t (*StaTwoWayANOVA)(PrgTwoWayANOVARecord* r) = nullptr;
  uint16_t (*StaChiTest)(PrgChiTestRecord* r) = nullptr;
  // Sorts the list folders[0]\names[0] ascending (descending) and reorders
  // the count - 1 further lists with it.
  uint16_t (*StaMultiSortA)(int count, const char* const* folders, const char* const* names) = nullptr;
  uint16_t (*StaMultiSortD)(int count, const char* const* folders, const char* const* names) = nullptr;
};

// One list calculation as a program asks for it: kinds 1 one-variable, 2
// two-variable, 3 to 13 the regressions (3 linear, run in the form set-up
// flag 51 chooses). An empty frequency name means frequency 1; function is
// the graph function y1 to y100 that receives the fitted formula (0 none);
// residual copies the residuals into "residual" of "system".
struct PrgStatCalcRequest {
  int kind = 0;
  PrgStatListRef x{}, y{}, freq{};
  int function = 0;
  bool residual = false;
};

// One statistics graph's record of "STATSYS" (0 the regression graph, 1 to
// 9 StatGraph1 to StatGraph9): the graph type 1 Scatter ... 19 LogisticR,
// the mark 1 Square, 2 Cross, 3 Ldot, 4 Dot; names of 8 bytes at most.
struct PrgStatGraphRecord {
  bool on = false;
  uint32_t graphType = 1;
  char xFolder[9] = {}, xList[9] = {};
  char yFolder[9] = {}, yList[9] = {};
  char freqFolder[9] = {}, freqList[9] = {};
  uint32_t markType = 1;
};

// The statistics application's services.
struct PrgStatHooks {
  // Deletes the statistics result variables and "STATANS" (and resets "STATCALC").
  int (*clearResults)() = nullptr;
  // Writes "STATCALC": the calculation's kind and its second value.
  bool (*calcWrite)(uint32_t kind, uint32_t second) = nullptr;
  // Writes "STATANS".
  bool (*ansStoreValue)(const DecimalNumber& value) = nullptr;
  // Checks a list argument before a kernel reads it; a list holding
  // expressions is copied as numbers into work (*copied 1), which the kernel
  // is given instead. 0 or the reader's code (43, 16, 32, 65, 9, 4, 1 ...).
  uint16_t (*readList)(const PrgStatListRef& source, const PrgStatListRef& work, uint8_t* copied) = nullptr;
  // Shows changed lists in the list editor when it is open.
  void (*listEditorRefresh)() = nullptr;
  // The calculation parameters of the application's calculation driver:
  // loaded, given the request's lists, frequency and kind, run, the results
  // stored (with the residual list and the formula copy) and the previous
  // parameters restored. 0 or the calculation's code.
  int (*statCalcParams)(const PrgStatCalcRequest& request) = nullptr;
  // StatCalcParams::Load of the last calculation into the record the
  // statistics result window shows: 0, or 33 when it was not filled.
  int (*calcParamsLoad)() = nullptr;
  // StatWindowSetCalcKind: opens the statistics result window with that
  // record (menu command 3208).
  void (*windowSetCalcKind)(int command) = nullptr;
  // StatGraphSetting::Load and Store of record 0 to 9 of "STATSYS": 0 or
  // the store's code. Load moves no variable data (a missing "STATSYS"
  // reads as its defaults); Store makes it anew when it is missing.
  int (*graphSettingLoad)(int record, PrgStatGraphRecord* setting) = nullptr;
  int (*graphSettingStore)(int record, const PrgStatGraphRecord& setting) = nullptr;
  // StatSysSetFlag: the "Graph Function" switch of "STATSYS".
  bool (*sysSetFlag)(bool on) = nullptr;
  // ListSysReset: the list editor's columns back to list1 to list6.
  bool (*listSysReset)() = nullptr;
  // The statistics list editor (window 212): whether it is shown, its
  // columns reset, and its opening (0 or a code).
  bool (*listEditorShown)() = nullptr;
  void (*listEditorResetColumns)() = nullptr;
  int (*listEditorOpen)() = nullptr;
};

void PrgSetStatKernels(const PrgStatKernels& kernels);
const PrgStatKernels& PrgGetStatKernels();
void PrgSetStatHooks(const PrgStatHooks& hooks);
const PrgStatHooks& PrgGetStatHooks();
