// The financial application's vocabulary: the calculation kinds with their names, the value
// fields with their labels, and per page the fields in page order (with their help texts and
// the sort of control each gets) and the format settings the page depends on. All of it is
// constant data; texts are message numbers.
#pragma once

#include <cstdint>

#include "apps/finance/fin_format.h"
#include "apps/finance/fin_routines.h"

constexpr int32_t kFinKindCount = 16;
constexpr int32_t kFinFieldIdCount = 64;
constexpr int32_t kFinTableEnd = -1;

// Fifteen kind names followed by the application's own name ("Financial").
extern const int32_t kFinKindNames[kFinKindCount];
// The text of entry kind of kFinKindNames; "" outside 0 to 15.
const char* FinKindName(int32_t kind);
// The menu command of a calculation (2900 + kind); 0 for the start page and outside.
int32_t FinKindCommand(int32_t kind);

enum FinFieldId : int32_t {
  kFinDays = 0, kFinRate = 1, kFinPv = 2, kFinSi = 3, kFinSfv = 4, kFinN = 5, kFinPmt = 6, kFinFv = 7,
  kFinPy = 8, kFinCy = 9, kFinCash = 10, kFinNpv = 11, kFinIrr = 12, kFinPbp = 13, kFinNfv = 14,
  kFinPm1 = 15, kFinPm2 = 16, kFinBal = 17, kFinInt = 18, kFinPrn = 19, kFinSumInt = 20, kFinSumPrn = 21,
  kFinEff = 22, kFinApr = 23, kFinCost = 24, kFinSell = 25, kFinMargin = 26,
  kFinD1Month = 27, kFinD1Day = 28, kFinD1Year = 29, kFinD2Month = 30, kFinD2Day = 31, kFinD2Year = 32,
  kFinD2FromD1 = 34, kFinD1FromD2 = 35, kFinJ = 36, kFinYr1 = 37, kFinSl = 38, kFinFp = 39, kFinSyd = 40,
  kFinDb = 41, kFinRdv = 42, kFinCpn = 43, kFinBondPrc = 44, kFinYld = 45, kFinUnitPrc = 46, kFinVcu = 47,
  kFinFc = 48, kFinPrf = 49, kFinQbe = 50, kFinSbe = 51, kFinRatio = 52, kFinSal = 53, kFinMosSbe = 54,
  kFinMos = 55, kFinVc = 56, kFinDol = 57, kFinEbit = 58, kFinLevInt = 59, kFinDfl = 60, kFinDcl = 61,
  kFinQtySold = 62, kFinQtyMade = 63,
};

// The label message of a field id (the date's day and year parts and the unused 33 have
// none: 0); 0 outside 0 to 63.
int32_t FinFieldLabelMessage(int32_t id);

// One field of a page, in page order; id -1 ends the table.
struct FinFieldEntry {
  int32_t id;
  int32_t label;  // message number, 0 for none
  int32_t help;   // message number
};

// One format setting of a page; index -1 ends the table.
struct FinSettingEntry {
  int32_t index;                // FinFormatSetting
  const int32_t* shortLabels;   // tool-bar labels by option, ended by 0
  int32_t title;                // message number
  const uint16_t* longTexts;    // Format-tab texts by option, ended by 0
};

// The tables of a kind 0 to 15 (the start page's are empty); null outside.
const FinFieldEntry* FinFieldTable(int32_t kind);
const FinSettingEntry* FinSettingTable(int32_t kind);

// The control a field of a page gets.
enum FinControlSort : uint8_t {
  kFinNoControl = 0,      // a solve label without a value field (34, 35)
  kFinInputNumber = 1,    // NumberField
  kFinInputInteger = 2,   // IntegerField with a range
  kFinSolveNumber = 3,    // FinNumberField
  kFinSolveInteger = 4,   // FinIntegerField
  kFinDatePart = 5,       // one of a date's three integer fields
  kFinCashEntry = 6,      // the Cash entry of the Cash Flow page
};
struct FinControlInfo {
  FinControlSort sort = kFinNoControl;
  int32_t low = 0, high = 0;  // the integer range of integer fields and date parts
};
// The control of field id on the page of kind; kFinNoControl when the page lacks the field.
FinControlInfo FinFieldControl(int32_t kind, int32_t id);
// True when the field can be solved for (it has a solve label 3200 + id).
bool FinFieldSolvable(int32_t kind, int32_t id);

// Look-ups over a field table, each a scan to the -1 entry.
const FinFieldEntry* FinFindField(const FinFieldEntry* table, int32_t id);
// The label text ("" when the field has no label or is absent).
const char* FinFieldLabelText(const FinFieldEntry* table, int32_t id);
// The help message, 0 when absent.
int32_t FinFieldHelp(const FinFieldEntry* table, int32_t id);
int32_t FinFieldCount(const FinFieldEntry* table);
// The entry after / before field id; null at the ends and for an absent id.
const FinFieldEntry* FinNextField(const FinFieldEntry* table, int32_t id);
const FinFieldEntry* FinPreviousField(const FinFieldEntry* table, int32_t id);

// Look-ups over a setting table.
const FinSettingEntry* FinFindSetting(const FinSettingEntry* table, int32_t index);
// 1 for the first entry; 0 when absent.
int32_t FinSettingPosition(const FinSettingEntry* table, int32_t index);
int32_t FinSettingCount(const FinSettingEntry* table);
// The entry at position k (from 1); null beyond the table.
const FinSettingEntry* FinSettingAt(const FinSettingEntry* table, int32_t k);
// The number of options of an entry (its short labels).
int32_t FinSettingOptionCount(const FinSettingEntry* entry);
