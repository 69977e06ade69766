// finCalc: the financial calculations from command text and programs. The value list is
// checked element by element before any routine runs; options come from the format
// settings or from a fourth argument of integers and keywords.
#include <cstring>
#include <string>

#include "cas/commands/finance/fin_commands.h"
#include "cas/commands/finance/fin_services.h"
#include "cas/commands/finance/fin_text.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_settings.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/decimal_results.h"
#include "cas/core/expr_node.h"
#include "cas/core/result_finish.h"
#include "cas/core/tree_search.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_round.h"

namespace {

// Runs finCalc from argument check to result node. CasFinCalc reads kind and variable as numbers
// or keywords, checks them against the tables, and hands the call to FinCalcThreadLists, which
// makes one call per element when values are themselves lists. FinCalcDispatch then turns the
// value list into decimals, settles the options and calls the routine for the kind through the
// CasFinServices table. Kind 2 skips the threading, and kinds 98 and 99 go to the distribution
// kernels. Each step takes over the node and returns either it, a result or an error node.
constexpr int kOpFinCalc = 239;
// Equals the largest entry of kValueCount, the ten values of kind 16; a larger entry there needs a
// larger array.
constexpr int kMaxValues = 10;
constexpr int kMaxCash = 80;

// Variables per kind (kinds 0 to 16); 0 for a kind that computes nothing.
constexpr int kVariableCount[17] = {2, 6, 4, 5, 2, 3, 3, 4, 2, 7, 3, 4, 3, 5, 0, 1, 4};
// Values per kind.
constexpr int kValueCount[17] = {3, 7, 1, 7, 2, 3, 3, 6, 7, 7, 3, 4, 3, 5, 0, 6, 10};

struct Keyword {
  const char* text;
  int value;
};

// Variable keywords by kind, matched whole.
const Keyword kVariables[14][8] = {
    {{"si", 0}, {"sfv", 1}},
    {{"n", 0}, {"ir", 1}, {"i%", 1}, {"pv", 2}, {"pmt", 3}, {"fv", 4}, {"fi", 5}},
    {{"npv", 0}, {"irr", 1}, {"pbp", 2}, {"nfv", 3}},
    {{"bal", 0}, {"int", 1}, {"prn", 2}, {"sint", 3}, {"sprn", 4}},
    {{"eff", 0}, {"apr", 1}},
    {{"cst", 0}, {"sl", 1}, {"mgn", 2}},
    {{"d", 0}, {"d2", 1}, {"d1", 2}},
    {{"sl", 0}, {"fp", 1}, {"syd", 2}, {"db", 3}},
    {{"prc", 0}, {"yld", 1}},
    {{"prc", 0}, {"vcu", 1}, {"fc", 2}, {"prf", 3}, {"qbe", 4}, {"sbe", 5}, {"r%", 6}},
    {{"sal", 0}, {"sbe", 1}, {"mos", 2}},
    {{"sal", 0}, {"vc", 1}, {"fc", 2}, {"dol", 3}},
    {{"eit", 0}, {"itr", 1}, {"dfl", 2}},
    {{"sal", 0}, {"vc", 1}, {"fc", 2}, {"itr", 3}, {"dcl", 4}},
};

// Kinds 15, 16, 98 and 99 have no word here and can be asked for by number alone.
const Keyword kKinds[] = {{"si", 0}, {"ci", 1}, {"cf", 2},  {"am", 3},   {"ic", 4},   {"cs", 5},  {"dc", 6},
                          {"dp", 7}, {"bc", 8}, {"bev", 9}, {"mos", 10}, {"dol", 11}, {"dfl", 12}, {"dcl", 13}};

// Option keywords. Each two-way keyword selects the choice it names, as the routines read
// it: "360" the 360-day year (1), "begin" payments at the beginning (1), "ratio" r% (1),
// "sales" SBE (1), "term" by term (1); their partners 0.
const Keyword kOptionWords[] = {{"360", 1},  {"365", 0},    {"begin", 1}, {"end", 0},   {"ratio", 1},
                                {"profit", 0}, {"sales", 1}, {"quantity", 0}, {"ci", 0}, {"si", 1},
                                {"off", 2},  {"annual", 0}, {"semi", 1},  {"term", 1},  {"date", 0}};

// The first argument and the cell after it; no argument for an empty list.
ExprCell* FirstArg(const ExprNode* n, ExprNode** arg) {
  *arg = nullptr;
  // Loops over arguments test the element before each pass and stop when the returned cell is
  // null; the null set above makes an empty list run no pass at all.
  if (!n || n->argc <= 0) return nullptr;
  return CasFirstArgAndRest(n, arg);
}

// Kind 14 passes here and is refused later through its zero in kVariableCount.
bool IsValidKind(int kind) { return (kind >= 0 && kind <= 16) || kind == 98 || kind == 99; }

// The match is exact and case counts, so callers lower the text first; -1 means no entry. Rows of
// kVariables with fewer than eight words end in null texts, which are stepped over.
int LookUp(const Keyword* table, size_t n, const char* text) {
  for (size_t i = 0; i < n; ++i)
    if (table[i].text && std::strcmp(table[i].text, text) == 0) return table[i].value;
  return -1;
}

// Argument k as an int (integer value) or as text (string); false for anything else.
bool IntOrText(ExprNode* node, int k, int* value, std::string* text) {
  // A typed -1 comes out as -2: it then counts as an out-of-range number instead of being taken
  // for a text that still has to be looked up.
  if (CasArgIsInteger(node, k)) {
    DecimalNumber d;
    if (CasNodeToDecimalCode(CasGetArg(node, k), &d) != 0) return false;
    *value = d.ToIntSaturated();
    if (*value == -1) *value = -2;  // -1 is reserved for "parse the text"
    return true;
  }
  const ExprNode* arg = CasGetArg(node, k);
  if (arg && arg->op == kOpString) {
    *text = CasLeafText(arg);
    *value = -1;
    return true;
  }
  return false;
}

ExprNode* Fail(ExprNode* node, int code) { return CasErrorFree1(node, code); }

DecimalNumber Dec(int n) { return DecimalNumber(n); }

// YYYYMMDD into its parts: a positive integer below 10^8, else 16.
int FinSplitDateValue(const DecimalNumber& date, int* y, int* m, int* d) {
  // 20240315 gives 2024, 3, 15. The integer part must equal the value, which refuses fractions;
  // month and day are merely split off, so whether they name a real day is not decided here.
  DecimalNumber whole = date;
  BcdIntPart(&whole);
  if (BcdGetError(&date) || !(whole == date) || !(date > Dec(0)) || !(date < DecimalNumber(99999999)))
    return kCasDomain;
  const int32_t n = date.ToIntSaturated();
  *y = n / 10000;
  *m = n / 100 % 100;
  *d = n % 100;
  return 0;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool ValidDate(int y, int m, int d, int firstYear, int lastYear) {
  // The month range is tested first because the month becomes the index into kLength.
  if (y < firstYear || y > lastYear || m < 1 || m > 12 || d < 1) return false;
  static constexpr int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int length = m == 2 && LeapYear(y) ? 29 : kLength[m - 1];
  return d <= length;
}

// Month, day, year at values[first..first+2]: positive (16) integers (43), a real date (16).
int DateFromParts(const DecimalNumber* v, int first, int firstYear, int lastYear, int* y, int* m, int* d) {
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    const DecimalNumber& x = v[first + i];
    // The order of the tests picks the error: -2.5 fails as not positive before its fraction is
    // seen, 2.5 fails as no integer, 100000 as too large to be a part of a date.
    if (!(x > Dec(0))) return kCasDomain;
    DecimalNumber whole = x;
    BcdIntPart(&whole);
    if (!(whole == x)) return kCasWrongType;
    if (x > DecimalNumber(99999)) return kCasDomain;
    parts[i] = x.ToIntSaturated();
  }
  *m = parts[0], *d = parts[1], *y = parts[2];
  return ValidDate(*y, *m, *d, firstYear, lastYear) ? 0 : kCasDomain;
}

// What a, b and c mean depends on the kind. The settings and the option list have to fill the same
// member for the same kind, since FinCalcDispatch passes them on by position.
struct Options {
  int a = 0, b = 0, c = 0;
};

// Options from the format settings; false when the settings are not installed.
bool OptionsFromSettings(int kind, int variable, Options* o) {
  const CasFinServices& s = CasGetFinServices();
  if (!s.FinGetFormatSetting) return false;
  switch (kind) {
    case 0:
    case 6:
    case 15:
      o->a = s.FinGetFormatSetting(1);
      break;
    case 1:
      o->a = s.FinGetFormatSetting(0);
      o->b = s.FinGetFormatSetting(2);
      break;
    case 3:
      o->a = s.FinGetFormatSetting(0);
      break;
    case 8:
    case 16:
      o->a = s.FinGetFormatSetting(1);
      o->b = s.FinGetFormatSetting(3);
      // Kind 16 takes c from the variable instead of a setting: 0 and 1 stand for c = 0, 2 and 3
      // for c = 1, and within each pair the first asks for the price and the second for the yield.
      o->c = kind == 8 ? s.FinGetFormatSetting(4) : (variable <= 1 ? 0 : 1);
      break;
    case 9:
      o->a = s.FinGetFormatSetting(5);
      o->b = s.FinGetFormatSetting(6);
      break;
    default:
      break;
  }
  return true;
}

// One option element: an integer from 0 to `highest` or a keyword; 0, 43 or 16.
int OptionElement(ExprNode* list, int k, int highest, int* out) {
  int value = 0;
  std::string text;
  if (!IntOrText(list, k, &value, &text)) return kCasWrongType;
  if (value == -1) {
    FinLowerCase(text.data());
    value = LookUp(kOptionWords, sizeof kOptionWords / sizeof kOptionWords[0], text.c_str());
  }
  // An unknown word is still -1 here and fails like a number out of range. "off" has the value 2,
  // so it passes where highest is 2, the second slot of kind 1.
  if (value < 0 || value > highest) return kCasDomain;
  *out = value;
  return 0;
}

// Options from a fourth argument (not the cash list of kind 2).
int OptionsFromList(ExprNode* list, int kind, int variable, Options* o) {
  if (!list || list->op != kOpList) return kCasWrongType;
  struct Slot {
    int* target;
    int highest;
  };
  // Each slot names the member an element is stored in and its largest value; the number of slots
  // filled is the exact length the list must have.
  Slot slots[3];
  int n = 0;
  switch (kind) {
    case 0:
    case 6:
      slots[n++] = {&o->a, 1};
      break;
    case 1:
      slots[n++] = {&o->a, 1};
      slots[n++] = {&o->b, 2};
      break;
    case 3:
      slots[n++] = {&o->a, 1};
      break;
    case 8:
      slots[n++] = {&o->a, 1};
      slots[n++] = {&o->b, 1};
      slots[n++] = {&o->c, 1};
      break;
    case 9:
      // Variables 0 to 2 take both options, 3 and 6 take b alone, matching what the routines of
      // kind 9 are given in FinCalcDispatch.
      if (variable <= 2) {
        slots[n++] = {&o->a, 1};
        slots[n++] = {&o->b, 1};
      } else if (variable == 4 || variable == 5) {
        slots[n++] = {&o->a, 1};  // QBE and SBE both depend on the profit option
      } else {
        slots[n++] = {&o->b, 1};
      }
      break;
    default:
      return 0;  // the format settings stand
  }
  if (list->argc != n) return kCasArgCount;
  for (int k = 0; k < n; ++k)
    if (int code = OptionElement(list, k, slots[k].highest, slots[k].target)) return code;
  return 0;
}

// value must stay a reference: callers run the routine that fills r inside the status argument of
// the same call, and a by-value parameter could be copied before the routine had run.
ExprNode* Result(ExprNode* node, int status, const DecimalNumber& value) {
  if (status != 0) return Fail(node, status);
  CasFreeTree(node);
  return CasDecimalNode(value);
}

ExprNode* Triple(ExprNode* node, int status, const DecimalNumber* values) {
  if (status != 0) return Fail(node, status);
  CasFreeTree(node);
  ExprNode* list = CasNewNode(kOpList, 0);
  for (int i = 0; i < 3; ++i) CasAppendArg(list, CasDecimalNode(values[i]));
  return list;
}

}  // namespace

int FinParseKindAndVar(char* kindText, char* varText, int* kind, int* variable) {
  // -1 marks an entry that came as text; numbers pass through unchanged. "CI" with "PMT" is
  // lowered in place and becomes kind 1, variable 3. A kind that is not found leaves -1, which
  // CasFinCalc refuses.
  if (*kind == -1 && kindText) {
    FinLowerCase(kindText);
    *kind = LookUp(kKinds, sizeof kKinds / sizeof kKinds[0], kindText);
    // "sim" or "b": a text of the wrong length names no kind.
    if (*kind < 0) return 0;
  }
  // kVariables has rows for kinds 0 to 13, so the kind must be known and in that range before it
  // is used as the index.
  if (*variable == -1 && varText && *kind >= 0 && *kind <= 13) {
    FinLowerCase(varText);
    *variable = LookUp(kVariables[*kind], 8, varText);
  }
  return 0;
}

// The caller must have checked kind and variable before: kind indexes kValueCount here, and
// variable is added to selector bases without a further test.
ExprNode* FinCalcDispatch(ExprNode* node, int kind, int variable) {
  const CasFinServices& s = CasGetFinServices();
  // Values, each checked before it is kept.
  ExprNode* values = CasApprox(CasCopyTree(CasGetArg(node, 2)));
  if (!values || values->op != kOpList) {
    if (values) CasFreeTree(values);
    return Fail(node, kCasWrongType);
  }
  DecimalNumber v[kMaxValues];
  int count = 0;
  ExprNode* element = nullptr;
  for (ExprCell* cell = FirstArg(values, &element); element; cell = CasNextArg(cell, &element)) {
    if (element->op == kOpUndefinedName) {
      CasFreeTree(values);
      return Fail(node, kCasUndefined);
    }
    // Outside kind 16 a list has seven values at most, so an eighth is refused inside the loop as
    // a wrong type; a list that is too short gets through to the count check below.
    const bool allowed = count < kMaxValues && (count != 7 || kind == 16);
    if (element->op != kOpDecimal || !allowed) {
      CasFreeTree(values);
      return Fail(node, count == 9 ? kCasArgCount : kCasWrongType);
    }
    v[count++] = CasLeafDecimal(element);
    if (!cell) break;
  }
  CasFreeTree(values);
  if (count != kValueCount[kind]) return Fail(node, kCasArgCount);

  Options o;
  // The settings are read first as defaults, and an option list then overwrites the members it
  // covers.
  if (!OptionsFromSettings(kind, variable, &o)) return Fail(node, kCasDomain);
  DecimalNumber cash[kMaxCash];
  int cashCount = 0;
  if (node->argc == 4) {
    // For kind 2 the fourth argument is the cash list and is required; kinds 15 and 16 leave a
    // fourth argument unread, and the rest take it as options.
    if (kind == 2) {
      ExprNode* list = CasApprox(CasCopyTree(CasGetArg(node, 3)));
      if (!list || list->op != kOpList) {
        if (list) CasFreeTree(list);
        return Fail(node, kCasWrongType);
      }
      for (ExprCell* cell = FirstArg(list, &element); element && cashCount < kMaxCash;
           cell = CasNextArg(cell, &element)) {
        if (element->op != kOpDecimal) {
          CasFreeTree(list);
          return Fail(node, kCasWrongType);
        }
        cash[cashCount++] = CasLeafDecimal(element);
        if (!cell) break;
      }
      CasFreeTree(list);
    } else if (kind != 15 && kind != 16) {
      if (int code = OptionsFromList(CasGetArg(node, 3), kind, variable, &o)) return Fail(node, code);
    }
  } else if (kind == 2) {
    return Fail(node, kCasArgCount);
  }

  DecimalNumber r;
  DecimalNumber three[3];
  // A service table entry may be null, so each case tests its kind's pointers before calling one;
  // a kind with one of them missing fails as a whole, even if the variable asked for would use
  // another.
  const auto missing = [&node]() { return Fail(node, kCasDomain); };
  switch (kind) {
    case 0:
      if (!s.FinSimpleInterest || !s.FinSimpleFutureValue) return missing();
      return Result(node, variable == 0 ? s.FinSimpleInterest(&r, v[0], v[1], v[2], o.a)
                                        : s.FinSimpleFutureValue(&r, v[0], v[1], v[2], o.a),
                    r);
    case 1:
      if (!s.FinTvmSolve) return missing();
      // Variables become selector codes from a base of the kind: 33 to 38 here, 49 to 52 for kind
      // 2, 65 to 69 for kind 3, 129 to 132 for kind 7.
      return Result(node, s.FinTvmSolve(static_cast<uint8_t>(33 + variable), &r, v[0], v[1], v[2], v[3], v[4], v[5],
                                        v[6], o.a, o.b),
                    r);
    case 2:
      if (!s.FinCashFlowSolve) return missing();
      return Result(node, s.FinCashFlowSolve(static_cast<uint8_t>(49 + variable), &r, v[0],
                                             static_cast<uint16_t>(cashCount), cash),
                    r);
    case 3:
      if (!s.FinAmortSolve) return missing();
      return Result(node, s.FinAmortSolve(static_cast<uint8_t>(65 + variable), &r, v[0], v[1], v[5], v[6], o.a, v[2],
                                          v[3], v[4]),
                    r);
    case 4:
      if (!s.FinEffFromApr || !s.FinAprFromEff) return missing();
      return Result(node, variable == 0 ? s.FinEffFromApr(&r, v[0], v[1]) : s.FinAprFromEff(&r, v[0], v[1]), r);
    case 5:
      if (!s.FinCostFromMargin || !s.FinSellFromMargin || !s.FinMarginFromCost) return missing();
      // As in kinds 10 to 13, the list has a place for each variable at its own number, and the
      // place of the one solved for is not read: cst is computed from v[2] and v[1].
      if (variable == 0) return Result(node, s.FinCostFromMargin(&r, v[2], v[1]), r);
      if (variable == 1) return Result(node, s.FinSellFromMargin(&r, v[0], v[2]), r);
      return Result(node, s.FinMarginFromCost(&r, v[0], v[1]), r);
    case 6: {
      if (!s.FinDaysBetween || !s.FinDateShift) return missing();
      int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
      // The date being solved for is not split, so its place in the list may hold a number that is
      // no date: variable 2 gives the first date, variable 1 the second.
      if (variable != 2 && FinSplitDateValue(v[0], &y1, &m1, &d1)) return Fail(node, kCasDomain);
      if (variable != 1 && FinSplitDateValue(v[1], &y2, &m2, &d2)) return Fail(node, kCasDomain);
      if (variable == 0) {
        s.FinDaysBetween(&r, y1, m1, d1, y2, m2, d2, o.a);
        return Result(node, 0, r);
      }
      const uint8_t sel = variable == 1 ? 114 : 115;
      // A failure of the shift is put into r as a decimal error and returned as the result, not as
      // a failed call.
      if (uint16_t code = s.FinDateShift(sel, o.a, &y1, &m1, &d1, &y2, &m2, &d2, v[2])) {
        BcdSetError(code, &r);
      } else {
        // Packed back the way FinSplitDateValue reads it: 2024, 3, 15 gives 20240315.
        r = variable == 1 ? Dec(y2 * 10000 + m2 * 100 + d2) : Dec(y1 * 10000 + m1 * 100 + d1);
      }
      return Result(node, 0, r);
    }
    case 7:
      if (!s.FinDepreciation) return missing();
      return Triple(node,
                    s.FinDepreciation(static_cast<uint8_t>(129 + variable), &three[0], &three[1], &three[2], v[0],
                                      v[1], v[2], v[3], v[4], v[5]),
                    three);
    case 8:
    case 16: {
      if (!s.FinBondPrice || !s.FinBondYield) return missing();
      FinBondDates dates{};
      // Index of the value n. Kind 8 has one packed number per date, so n follows at 2; kind 16
      // spends three values on each date, so n is at 6.
      int base = 2;
      if (kind == 8) {
        // With c = 1 kind 8 leaves the dates zero and does not split the first two values.
        if (o.c == 0 && (FinSplitDateValue(v[0], &dates.y1, &dates.m1, &dates.d1) ||
                         FinSplitDateValue(v[1], &dates.y2, &dates.m2, &dates.d2)))
          return Fail(node, kCasDomain);
      } else {
        if (int code = DateFromParts(v, 0, 1902, 2097, &dates.y1, &dates.m1, &dates.d1)) return Fail(node, code);
        if (int code = DateFromParts(v, 3, 1902, 2097, &dates.y2, &dates.m2, &dates.d2)) return Fail(node, code);
        base = 6;
      }
      const DecimalNumber& n = v[base];
      const DecimalNumber& rdv = v[base + 1];
      const DecimalNumber& cpn = v[base + 2];
      const bool price = kind == 8 ? variable == 0 : (variable == 0 || variable == 2);
      if (price) {
        // Kind 8 lists price and yield in separate places, 5 and 6; kind 16 has one last place, 9,
        // that holds whichever of the two is known.
        const DecimalNumber& yld = kind == 8 ? v[base + 4] : v[base + 3];
        const uint16_t code = s.FinBondPrice(&three[0], &three[1], &three[2], rdv, cpn, yld, n, dates, o.a, o.b, o.c);
        // FinBondPrice fills three results; kind 16 returns all of them, kind 8 the first.
        if (kind == 16) return Triple(node, code, three);
        return Result(node, code, three[0]);
      }
      const DecimalNumber& prc = v[base + 3];
      return Result(node, s.FinBondYield(&r, rdv, cpn, prc, n, dates, o.a, o.b, o.c), r);
    }
    case 9: {
      // Places follow the variable numbers of kind 9, so v[variable] is the one not passed to its
      // own routine.
      const DecimalNumber &prc = v[0], &vcu = v[1], &fc = v[2], &prf = v[3], &qbe = v[4], &sbe = v[5], &rp = v[6];
      if (!s.FinBevPrice || !s.FinBevUnitCost || !s.FinBevFixedCost || !s.FinBevProfit || !s.FinBevQuantity ||
          !s.FinBevSales || !s.FinBevRatio)
        return missing();
      uint16_t code = 0;
      switch (variable) {
        case 0: code = s.FinBevPrice(&r, fc, prf, qbe, rp, sbe, vcu, o.b, o.a); break;
        case 1: code = s.FinBevUnitCost(&r, fc, prc, prf, qbe, rp, sbe, o.b, o.a); break;
        case 2: code = s.FinBevFixedCost(&r, prc, prf, qbe, rp, sbe, vcu, o.b, o.a); break;
        case 3: code = s.FinBevProfit(&r, fc, prc, qbe, sbe, vcu, o.b); break;
        case 4: code = s.FinBevQuantity(&r, fc, prc, prf, rp, vcu, o.a); break;
        case 5: code = s.FinBevSales(&r, fc, prc, prf, rp, vcu, o.a); break;
        default: code = s.FinBevRatio(&r, fc, prc, qbe, sbe, vcu, o.b); break;
      }
      return Result(node, code, r);
    }
    case 10:
      if (!s.FinMosSales || !s.FinMosBreakEven || !s.FinMosMargin) return missing();
      if (variable == 0) return Result(node, s.FinMosSales(&r, v[2], v[1]), r);
      if (variable == 1) return Result(node, s.FinMosBreakEven(&r, v[0], v[2]), r);
      return Result(node, s.FinMosMargin(&r, v[0], v[1]), r);
    case 11:
      if (!s.FinDolSales || !s.FinDolVarCost || !s.FinDolFixedCost || !s.FinDolDegree) return missing();
      if (variable == 0) return Result(node, s.FinDolSales(&r, v[3], v[2], v[1]), r);
      if (variable == 1) return Result(node, s.FinDolVarCost(&r, v[3], v[2], v[0]), r);
      if (variable == 2) return Result(node, s.FinDolFixedCost(&r, v[3], v[1], v[0]), r);
      return Result(node, s.FinDolDegree(&r, v[2], v[1], v[0]), r);
    case 12:
      if (!s.FinDflEbit || !s.FinDflInterest || !s.FinDflDegree) return missing();
      if (variable == 0) return Result(node, s.FinDflEbit(&r, v[2], v[1]), r);
      if (variable == 1) return Result(node, s.FinDflInterest(&r, v[2], v[0]), r);
      return Result(node, s.FinDflDegree(&r, v[1], v[0]), r);
    case 13:
      if (!s.FinDclSales || !s.FinDclVarCost || !s.FinDclFixedCost || !s.FinDclInterest || !s.FinDclDegree)
        return missing();
      if (variable == 0) return Result(node, s.FinDclSales(&r, v[4], v[2], v[3], v[1]), r);
      if (variable == 1) return Result(node, s.FinDclVarCost(&r, v[4], v[2], v[3], v[0]), r);
      if (variable == 2) return Result(node, s.FinDclFixedCost(&r, v[4], v[3], v[0], v[1]), r);
      if (variable == 3) return Result(node, s.FinDclInterest(&r, v[4], v[2], v[1], v[0]), r);
      return Result(node, s.FinDclDegree(&r, v[0], v[2], v[3], v[1]), r);
    case 15: {
      if (!s.FinDaysBetween) return missing();
      int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
      if (int code = DateFromParts(v, 0, 1901, 2099, &y1, &m1, &d1)) return Fail(node, code);
      if (int code = DateFromParts(v, 3, 1901, 2099, &y2, &m2, &d2)) return Fail(node, code);
      s.FinDaysBetween(&r, y1, m1, d1, y2, m2, d2, o.a);
      return Result(node, 0, r);
    }
    default:
      return Fail(node, kCasDomain);
  }
}

namespace {

// While the engine evaluates for an application or a program, a call that
// still names a variable waits, unevaluated, for the variable's value.
bool WaitsForAVariable(const ExprNode* call) {
  return (CasInAppEval() || CasProgramEvalFlag() != 0) && CasContainsOp(call, kOpName);
}

// One call of the value list as it stands: the distribution kernels or the
// financial routines.
ExprNode* Calculate(ExprNode* call, int kind, int variable) {
  if (WaitsForAVariable(call)) return call;
  return kind == 98 || kind == 99 ? FinDistributionCalc(call, kind, variable) : FinCalcDispatch(call, kind, variable);
}

}  // namespace

ExprNode* FinCalcThreadLists(ExprNode* node, int kind, int variable) {
  // values points into node, so node must live until the last row is built.
  ExprNode* values = CasGetArg(node, 2);
  int length = -1;
  ExprNode* element = nullptr;
  for (ExprCell* cell = FirstArg(values, &element); element; cell = CasNextArg(cell, &element)) {
    if (element->op == kOpList) {
      if (element->argc <= 0 || (length >= 0 && element->argc != length)) return Fail(node, kCasDimension);
      length = element->argc;
    }
    if (!cell) break;
  }
  if (length < 0) return Calculate(node, kind, variable);
  ExprNode* results = CasNewNode(kOpList, 0);
  // {100, {5, 6}, 360} becomes two calls, with {100, 5, 360} and {100, 6, 360}; scalars repeat.
  for (int i = 0; i < length; ++i) {
    // Built as a finCalc node so that a call left waiting for a variable can stand among the
    // results as it is.
    ExprNode* call = CasNewNode(kOpFinCalc, 0);
    CasAppendArg(call, CasCopyTree(CasGetArg(node, 0)));
    CasAppendArg(call, CasCopyTree(CasGetArg(node, 1)));
    ExprNode* row = CasNewNode(kOpList, 0);
    for (ExprCell* cell = FirstArg(values, &element); element; cell = CasNextArg(cell, &element)) {
      CasAppendArg(row, CasCopyTree(element->op == kOpList ? CasGetArg(element, i) : element));
      if (!cell) break;
    }
    CasAppendArg(call, row);
    ExprNode* answer = Calculate(call, kind, variable);
    // The first error replaces the whole answer; results already computed are dropped.
    if (answer->op == kOpError) {
      CasFreeTree(results);
      CasFreeTree(node);
      return answer;
    }
    CasAppendArg(results, answer);
  }
  CasFreeTree(node);
  return results;
}

ExprNode* CasFinCalc(ExprNode* node) {
  if (!node) return CasMakeError(kCasUndefined);
  if (node->argc != 3 && node->argc != 4) return Fail(node, kCasArgCount);
  int kind = 0;
  int variable = 0;
  std::string kindText, varText;
  if (!IntOrText(node, 0, &kind, &kindText) || !IntOrText(node, 1, &variable, &varText))
    return Fail(node, kCasWrongType);
  if (kind == -1 || variable == -1) FinParseKindAndVar(kindText.data(), varText.data(), &kind, &variable);
  if (!IsValidKind(kind)) return Fail(node, kCasDomain);
  // These kinds lie outside kVariableCount, so they must leave before it is indexed; their
  // variable is passed on without a range check.
  if (kind == 98 || kind == 99) {
    const ExprNode* list = CasGetArg(node, 2);
    if (!list || list->op != kOpList) return Fail(node, kCasWrongType);
    return FinCalcThreadLists(node, kind, variable);
  }
  if (kVariableCount[kind] == 0) return Fail(node, kCasDomain);
  if (variable < 0 || variable >= kVariableCount[kind]) return Fail(node, kCasDomain);
  const ExprNode* values = CasGetArg(node, 2);
  if (!values || values->op != kOpList) return Fail(node, kCasWrongType);
  if (kind == 2) {
    // The cash list rides in the options argument: never threaded.
    if (WaitsForAVariable(node)) return node;
    int16_t code = 0;
    // Kind 2 gets a finishing pass here before the dispatch, and its error code is turned into an
    // error node. Names still undefined afterwards, in the values or in the cash list, end the
    // call.
    node = CasFinishResult(node, &code);
    if (code != 0) return Fail(node, code);
    if (CasContainsOp(node, kOpUndefinedName)) return Fail(node, kCasUndefined);
    return FinCalcDispatch(node, kind, variable);
  }
  return FinCalcThreadLists(node, kind, variable);
}
