// StatCalc, the driver of the list-based statistics calculations (one- and two-variable
// statistics, the regressions and the box-plot quartiles): its lists, its runs on the engine, the
// result variables it stores and clears, the residual list and the copy of a regression formula
// into a graph function.
#pragma once

#include <cstdint>

#include "apps/stat/engine/sta_lists.h"
#include "numtext/decimal.h"

class StatPlotData;

inline constexpr int kStatCalcValueCount = 18;
inline constexpr int kStatNameField = 9;  // 8 bytes of name and a terminator
// Numeric copies of lists that hold stored expressions, in "@APLWORK".
inline constexpr char kStatWorkListX[] = "staHCALX";
inline constexpr char kStatWorkListY[] = "staHCALY";
inline constexpr char kStatWorkListFreq[] = "staHCALF";
// The result variables that ClearResults deletes, in its order.
inline constexpr int kStatClearedResultCount = 89;
extern const uint16_t kStatClearedResults[kStatClearedResultCount];

class StatCalc {
 public:
  // Empty names, kind 0, frequencies 1, every value zero, valid 0.
  StatCalc();
  // The list references point into the object's own name buffers.
  StatCalc(const StatCalc&) = delete;
  StatCalc& operator=(const StatCalc&) = delete;

  // With clear, ClearResults first. Copies folder and name (null, or a text longer than 8 bytes,
  // gives the empty text).
  void SetXList(const char* folder, const char* name, bool clear);
  void SetYList(const char* folder, const char* name, bool clear);
  // With clear, ClearResults first. Folder and name both given: copies them and takes freqIsOne;
  // otherwise empty names and freqIsOne 1. Answers freqIsOne.
  uint8_t SetFreq(const char* folder, const char* name, bool freqIsOne, bool clear);
  // Sets kind, then ClearResults when clear.
  void SetKind(int kind, bool clear);
  // The current names (9-byte buffers), so that a caller can restore them after a run that
  // pointed them at the work lists.
  void GetXListName(char* folder, char* name) const;
  void GetYListName(char* folder, char* name) const;
  void GetFreqName(char* folder, char* name, uint8_t* freqIsOne) const;

  // valid 0; "STATCALC" kind 0 with options 0; the result variables of kStatClearedResults
  // deleted (HStart, HStep and the slope's standard error stay); the result page's linear form
  // choice reset; "STATANS" deleted, whose deletion's code is the answer.
  int ClearResults();
  // DeleteWorkLists and PrepareWorkLists (its code ends the run), a busy period, ClearResults
  // when clear, then the run of kind (1 to 14, 20, 21; another kind answers 0). A failure deletes
  // the work lists and answers its code; a success keeps them until the caller deletes them.
  uint16_t Run(bool clear);
  // Writes "STATCALC" (kind, options 0) and, for kinds 1 to 14, the results as result variables
  // (an error value leaves its variable absent). The first write that fails for want of memory
  // (the "STATCALC" record's included) deletes the work lists and every result: valid 0, answer
  // 4. Otherwise 0.
  uint16_t StoreResults();
  // Deletes "staHCALX" and "staHCALY", and "staHCALF" unless the frequency name is empty or "1".
  void DeleteWorkLists();
  // StaReadList of the x list (kinds 2 to 14 also the y list, kinds 1 to 11, 14, 20 and 21 the
  // frequency list unless it is empty or "1") into the work lists; a list that was copied is
  // replaced by its copy in "@APLWORK". The first failure's code.
  uint16_t PrepareWorkLists(int kind);
  // Positions 0 to 13 (one-variable statistics and regressions) into dst.
  void CopyValues(DecimalNumber* dst) const;
  // Positions 0 to 9 into dst[0..9] and the two flag bytes of position 10 into the first two
  // bytes of dst[10] (the rest of it zero): the box plots' summary.
  void CopyBoxValues(DecimalNumber* dst) const;
  // *code = the number's error code; true for 1 (Break) and 4 (Insufficient Memory).
  static bool IsFatal(const DecimalNumber& number, uint16_t* code);

  // The runs: each sets kind, valid 1 on success and 0 on failure, and answers a code.
  // One-variable statistics: with tolerant, a quartile that fails with a code other than 1
  // and 4 leaves its error value and the run goes on.
  uint16_t RunOneVar(bool tolerant);
  uint16_t RunTwoVar();
  // Degree 1 runs as kind 14 when set-up flag 51 is 1, else as kind 3; degrees 2 to 4 as 5 to 7.
  uint16_t RunPolyReg(int degree);
  uint16_t RunMedMed();
  uint16_t RunLogReg();
  uint16_t RunExpReg();
  uint16_t RunAbExpReg();
  uint16_t RunPowerReg();
  uint16_t RunSinReg();
  uint16_t RunLogisticReg();
  // Kind 20 (box plot) or, modified, 21 (box plot with outlier fences and whisker ends).
  uint16_t RunQuartileCalc(bool modified);

  // The fitted model's value at x for the current kind, every step normalised (the undefined
  // value for a kind that is no regression).
  void PredictAt(const DecimalNumber& x, DecimalNumber* out) const;
  // Deletes the result variable "residual"; for a named target prepares it (a list that cannot
  // be deleted is created empty) and, after a successful regression, writes y - PredictAt(x) as
  // its element i for each element i of the x list (frequencies are not used; an element that
  // cannot be read gives the undefined value). A failed write or a break removes every result:
  // 47 when the target is locked, 1 after a break, else 4. Otherwise 0.
  uint16_t MakeResidualList(const char* folder, const char* name);
  // Stores the fitted model of a regression (kinds 3 to 14) as the graph function y<n> (n from 1
  // to 100), selected and drawn as y = f(x), and tells the open editors. True when stored, and
  // when there was nothing to do (another kind, or n = 0); false when no text could be built or
  // stored.
  bool CopyFormula(int functionNumber);

  // The flags of the modified box plot: whether a lower (upper) whisker end was found or the
  // fence lies on the extreme.
  uint8_t LowFlag() const { return values[10].bytes[0]; }
  uint8_t HighFlag() const { return values[10].bytes[1]; }
  // Frequencies take part: freqIsOne is 0 and a frequency list is named (not "1").
  bool UsesFrequencies() const;

  char xFolder[kStatNameField];
  char xName[kStatNameField];
  char yFolder[kStatNameField];
  char yName[kStatNameField];
  char freqFolder[kStatNameField];
  char freqName[kStatNameField];
  int16_t kind;
  StatListRef xList;
  StatListRef yList;
  StatListRef freqList;
  uint8_t freqIsOne;
  // Results by kind: 1: n, mean, Σx, Σx², population and sample deviation, minimum, Q1, median,
  // Q3, maximum, number of modes, frequency of the mode. 2: 0 to 5 as 1 for x, then ȳ, Σy, Σy²,
  // the y deviations, Σxy, minX, maxX, minY, maxY. Regressions: 0 to 4 the coefficients a to e
  // (kind 14: 0 the slope, 1 the intercept), 5 r, 6 r², 7 MSe; kind 4 also 8 to 13 the summary
  // points x₁, x₂, x₃, y₁, y₂, y₃. Box plots: 1 minimum, 3 Q1, 4 median, 5 Q3, 7 maximum; kind
  // 21 also 2 and 6 the whisker ends, 8 and 9 the fences and the two flag bytes at 10.
  DecimalNumber values[kStatCalcValueCount];
  uint8_t valid;
};

// The statistics graph type that draws a calculation kind: 3 and 14 give 9 (LinearR), 4 to 13
// give 10 to 19; 1, 2, 20, 21 and every other kind 0.
int StaGraphTypeForKind(int kind);

// The curve formula of a regression graph (types 9 to 19) from coefficients a to e (at least
// five), each printed in the standard number format, into the plot's formula: 1. When a
// coefficient is no finite number, or a type has no formula, the formula is empty and the
// answer 0. LinearR takes the form A+B*x when set-up flag 51 is 1, else A*x+B.
int StaRegFormulaText(int graphType, const DecimalNumber* coefficients, StatPlotData* plot);

// Points the "Previous Reg" setting (record 0 of "STATSYS") at the calculation: on, with the
// kind's graph type and the calculation's three lists; off for a kind without a graph type.
// Kinds 1 and 2 leave it as it was, as does a "STATSYS" without record 0.
void StaSetPreviousRegGraph(const StatCalc& calc);
// Turns the "Previous Reg" setting off.
void StaClearPreviousRegGraph();
