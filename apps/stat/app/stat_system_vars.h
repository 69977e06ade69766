// The statistics system variables of "system": "STATANS" (the last hypothesised value),
// "STATCALC" (the last calculation's kind and options) and "STATSYS" (the statistics graph
// settings), with the tables of calculation kinds, options and graph types.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

inline constexpr char kStatAnsName[] = "STATANS";
inline constexpr char kStatCalcName[] = "STATCALC";
inline constexpr char kStatSysName[] = "STATSYS";
inline constexpr uint8_t kStatRecordType = 78;

// StatCalcKind: what the last calculation was (kinds 20 and 21 are never stored; 123 unused).
enum StatCalcKind : uint32_t {
  kStatCalcNone = 0,
  kStatCalcOneVariable = 1,
  kStatCalcTwoVariable = 2,
  kStatCalcLinearAxB = 3,  // y = a*x + b
  kStatCalcMedMed = 4,
  kStatCalcQuadR = 5,
  kStatCalcCubicR = 6,
  kStatCalcQuartR = 7,
  kStatCalcLogR = 8,
  kStatCalcExpR = 9,
  kStatCalcAbExpR = 10,
  kStatCalcPowerR = 11,
  kStatCalcSinR = 12,
  kStatCalcLogisticR = 13,
  kStatCalcLinearApBx = 14,  // y = a + b*x
  kStatCalcMedBox = 20,
  kStatCalcModBox = 21,
  kStatCalcOneSampleZTest = 100,
  kStatCalcTwoSampleZTest = 101,
  kStatCalcOnePropZTest = 102,
  kStatCalcTwoPropZTest = 103,
  kStatCalcOneSampleTTest = 104,
  kStatCalcTwoSampleTTest = 105,
  kStatCalcLinRegTTest = 106,
  kStatCalcChiTest = 107,
  kStatCalcTwoSampleFTest = 108,
  kStatCalcOneWayAnova = 109,
  kStatCalcTwoWayAnova = 110,             // with the interaction rows (18 results)
  kStatCalcTwoWayAnovaNoInteraction = 111,  // 13 results
  kStatCalcOneSampleZInt = 112,
  kStatCalcTwoSampleZInt = 113,
  kStatCalcOnePropZInt = 114,
  kStatCalcTwoPropZInt = 115,
  kStatCalcOneSampleTInt = 116,
  kStatCalcTwoSampleTInt = 117,
  kStatCalcNormPD = 118,
  kStatCalcNormCD = 119,
  kStatCalcInvNormCD = 120,
  kStatCalcTPD = 121,
  kStatCalcTCD = 122,
  kStatCalcChiPD = 124,
  kStatCalcChiCD = 125,
  kStatCalcFPD = 126,
  kStatCalcFCD = 127,
  kStatCalcBinomialPD = 128,
  kStatCalcBinomialCD = 129,
  kStatCalcPoissonPD = 130,
  kStatCalcPoissonCD = 131,
  kStatCalcGeoPD = 132,
  kStatCalcGeoCD = 133,
  kStatCalcInvChiCD = 134,
  kStatCalcInvTCD = 135,
  kStatCalcInvFCD = 136,
  kStatCalcInvBinomialCD = 137,
  kStatCalcInvPoissonCD = 138,
  kStatCalcInvGeoCD = 139,
  kStatCalcHypergeoPD = 140,
  kStatCalcHypergeoCD = 141,
  kStatCalcInvHypergeoCD = 142,
  kStatCalcChiGofTest = 143,
};

// StatCalcOptions bits, combined by OR.
inline constexpr uint32_t kStatOptSourceMask = 0x03;
inline constexpr uint32_t kStatOptSourceVariable = 1;  // summary values
inline constexpr uint32_t kStatOptSourceList = 2;      // lists
inline constexpr uint32_t kStatOptNotPooled = 0x04;
inline constexpr uint32_t kStatOptPooled = 0x08;
inline constexpr uint32_t kStatOptOneTail = 0x10;   // InvNormCD Left or Right
inline constexpr uint32_t kStatOptCentral = 0x20;   // InvNormCD Central
inline constexpr uint32_t kStatOptGreater = 0x100;  // alternative ">"
inline constexpr uint32_t kStatOptLess = 0x200;     // alternative "<"

// The alternative of options: 2 ">", 3 "<", otherwise 1 (two-sided).
int StatCalcAlternative(uint32_t options);

// StatGraphType: the graph of a "STATSYS" record.
enum StatGraphType : uint32_t {
  kStatGraphNone = 0,
  kStatGraphScatter = 1,
  kStatGraphXyLine = 2,
  kStatGraphNPPlot = 3,
  kStatGraphHistogram = 4,
  kStatGraphMedBox = 5,
  kStatGraphModBox = 6,
  kStatGraphNDist = 7,
  kStatGraphBroken = 8,
  kStatGraphLinearR = 9,
  kStatGraphMedMed = 10,
  kStatGraphQuadR = 11,
  kStatGraphCubicR = 12,
  kStatGraphQuartR = 13,
  kStatGraphLogR = 14,
  kStatGraphExpR = 15,
  kStatGraphAbExpR = 16,
  kStatGraphPowerR = 17,
  kStatGraphSinR = 18,
  kStatGraphLogisticR = 19,
};

// The regression graph of a calculation kind (3 to 14); kNone for the others.
StatGraphType StatCalcGraphType(uint32_t kind);

// StatMarkType.
enum StatMarkType : uint32_t { kStatMarkSquare = 1, kStatMarkCross = 2, kStatMarkLdot = 3, kStatMarkDot = 4 };

// ---------------------------------------------------------------------------
// "STATANS": type 1, one number.

// Creates "STATANS" when missing (or not a 12-byte number), then writes the number.
bool StatAnsStoreValue(const DecimalNumber& value);
bool StatAnsReadValue(DecimalNumber* value);
int StatAnsDelete();
// Bytes the variables take in memory (data and the 20-byte entry), 0 when missing.
uint32_t StatAnsSize();
uint32_t StatCalcSize();

// ---------------------------------------------------------------------------
// "STATCALC": type 78, u32 kind, u32 options. Missing or not 8 bytes of type 78 reads as 0, 0.

bool StatCalcWrite(uint32_t kind, uint32_t options);
uint32_t StatCalcReadKind();
uint32_t StatCalcReadSecond();
bool StatCalcReset();

// ---------------------------------------------------------------------------
// "STATSYS": type 78, u16 record count N, u16 "Graph Function" switch, N records of 60 bytes.
// Record 0 is the regression graph, records 1 to 9 StatGraph1 to StatGraph9.

inline constexpr int kStatSysRecords = 10;
inline constexpr uint32_t kStatSysRecordSize = 60;

// The switch: false when "STATSYS" is missing or damaged.
bool StatSysGetFlag();
bool StatSysSetFlag(bool on);

// One graph record in memory; names are 8 bytes and a terminator.
class StatGraphSetting {
 public:
  static constexpr int kNameField = 9;

  StatGraphSetting() { SetDefaults(); }
  // Off, Scatter, "system" with list1, list2 and no frequency list, Square marks.
  void SetDefaults();
  // 0 loaded; -1 when record r does not lie inside "STATSYS" (below its count and within its
  // bytes): the setting holds the defaults then; the store's code when "STATSYS" is missing
  // or is no type-78 record of at least 4 bytes (the setting is unchanged).
  int Load(int r);
  // 0 stored; -1 or the store's code as for Load.
  int Store(int r) const;

  bool on = false;
  uint32_t graphType = kStatGraphScatter;
  char xFolder[kNameField] = {};
  char yFolder[kNameField] = {};
  char freqFolder[kNameField] = {};
  char xList[kNameField] = {};
  char yList[kNameField] = {};
  char freqList[kNameField] = {};
  uint32_t markType = kStatMarkSquare;
};

// Leaves an intact "STATSYS" of N records as it is; otherwise writes it anew with the
// defaults (record 0 off with no graph, record 1 on, the others off, all Scatter). 0 or the
// store's code.
int StatSysCreate(int records);
// Deletes "STATSYS", then StatSysCreate.
int StatSysReset(int records);
