// GraphFunction: one graph the graph window draws (a function of x or of y, a polar or
// parametric curve, an inequality, a shaded region between two functions, a statistics,
// table or sequence graph), its construction from each source, and its evaluation at values
// of its variable through the algebra engine's application entries.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

class StatGraphPlot;
struct GraphTraceState;

// Flags of a GraphFunction.
inline constexpr uint32_t kFnParametric = 0x0001;   // with kFnCurve
inline constexpr uint32_t kFnPolar = 0x0002;        // with kFnCurve
inline constexpr uint32_t kFnOwnsTexts = 0x0008;
inline constexpr uint32_t kFnGreater = 0x0010;      // inequality > or >= (bounded: region choice)
inline constexpr uint32_t kFnOrEqual = 0x0020;      // inequality >= or <= (bounded: region choice)
inline constexpr uint32_t kFnBounded = 0x0040;
inline constexpr uint32_t kFnInequality = 0x0080;
inline constexpr uint32_t kFnOfX = 0x0100;
inline constexpr uint32_t kFnOfY = 0x0200;
inline constexpr uint32_t kFnCurve = 0x0400;        // polar or parametric
inline constexpr uint32_t kFnPoints = 0x0800;       // statistics, table or sequence-table graph
inline constexpr uint32_t kFnConic = 0x1000;        // a conic (its equation in name, kind 13)
inline constexpr uint32_t kFnList = 0x2000;         // the count holds the number of strands
inline constexpr uint32_t kFnHasBar = 0x4000;       // the text contains "|"
inline constexpr uint32_t kFnShadePair = 0x8000;
inline constexpr uint32_t kFnOwnsStatPlot = 0x10000;
inline constexpr uint32_t kFnPiecewise = 0x20000;
inline constexpr uint32_t kFnTrigToExp = 0x40000;
inline constexpr uint32_t kFnSequenceOfX = 0x80000;  // explicit sequence formula drawn as a function of x

// The graph sheet's types (the graph editor's commands 3123 to 3134 and 3199) as flags; any
// other number is returned unchanged.
uint32_t GraphSheetTypeToFlags(int type);
// The same mapping without the shade pair 3199.
uint32_t GraphTypeToFlags(int type);

// The names the graph functions are evaluated for.
inline constexpr char kGraphVarX[] = "x";
inline constexpr char kGraphVarY[] = "y";
inline constexpr char kGraphVarT[] = "t";
inline constexpr char kGraphVarTheta[] = "\xED\x6E";

// Which sequence (0 a, 1 b, 2 c) is the n-th (from 0) defined one of the current sequence
// type (3140 when "Sequence" element 0 is set, else set-up flag 30 + 3136); 0 when none is.
int SequenceSelectedIndex(int n);
// r and theta (in the angle unit of set-up flag 2) to x = r cos theta, y = r sin theta.
void PolarToRect(const DecimalNumber& r, const DecimalNumber& theta, DecimalNumber* x, DecimalNumber* y);
// r(theta) of a compiled polar function: the engine's code after the graph filter (an accepted
// code leaves r undefined).
int GraphEvalPolar(DecimalNumber* r, const DecimalNumber& theta, int strand, const uint8_t* compiled);

class GraphFunction {
 public:
  struct ShadePair {};
  struct Parametric {};
  struct TableGraph {};
  struct SequenceGraph {};

  // From one expression (graph sheet functions, program commands): the text is copied with
  // kFnOwnsTexts, else kept (the caller keeps it alive); the strands of a list are counted.
  GraphFunction(uint32_t flags, const char* text, int functionNumber, int style);
  // The region between the two functions of a list of two expressions, over lower to upper.
  GraphFunction(ShadePair, uint32_t flags, const char* text, int style, const DecimalNumber& lower,
                const DecimalNumber& upper);
  // x = xt(t), y = yt(t); a missing half is an empty text.
  GraphFunction(Parametric, uint32_t flags, const char* xt, const char* yt, int functionNumber, int style);
  // A graph drawn from the function table "FResult": source type 20 with graphFlag, else 21.
  GraphFunction(TableGraph, int graphFlag, uint32_t flags, const char* text, const char* text2, int functionNumber,
                int style);
  // A statistics graph; takes plot (data graphs keep it, formula graphs delete it).
  explicit GraphFunction(StatGraphPlot* plot);
  // A sequence graph from "SqResult": sequence index 1 a, 2 b, 3 c, its type 3136 to 3140.
  GraphFunction(SequenceGraph, const char* text, int sequenceIndex, int sequenceType, int sumFlag, int connectFlag,
                int explicitFlag, int start);
  ~GraphFunction();
  GraphFunction(const GraphFunction&) = delete;
  GraphFunction& operator=(const GraphFunction&) = delete;

  // The name of the variable the function is evaluated for: "y", "x", "t" or theta.
  const char* VariableName() const;
  // The function's value at var = value of its compiled expression, strand from 1 (lists);
  // no variable is written. The engine's code after the graph filter; TRUE and FALSE count as
  // 1 and 0.
  int EvalAtVariable(DecimalNumber* out, const DecimalNumber& value, int strand, const uint8_t* compiled) const;
  // The two values of a shade pair at x.
  int EvalPairAtVariable(DecimalNumber* first, DecimalNumber* second, const DecimalNumber& value, int strand,
                         const uint8_t* compiled) const;
  // y = f(x) (x = f(y)) compiled and evaluated, writing "xc" and "yc"; an explicit sequence
  // formula with sequence number n > 0 is evaluated as a function of x.
  int EvalAt(DecimalNumber* out, const DecimalNumber& value, int strand, int sequenceNumber) const;
  // The point of a polar or parametric curve at a parameter value, writing the parameter
  // variables ("tc"; "rc" and "θc"), "xc" and "yc". r may be null.
  int EvalAtParameter(DecimalNumber* x, DecimalNumber* y, DecimalNumber* r, const DecimalNumber& parameter,
                      int strand) const;
  // The same point without writing any variable.
  int EvalPairAtParameter(DecimalNumber* x, DecimalNumber* y, const DecimalNumber& parameter, int strand) const;
  // --- Trace points and slopes (trace_services.cpp, sketch_lines.cpp) ---
  // Point n (from 1) of a statistics, table (tableIndex among the table's functions) or
  // sequence graph, writing "xc" and "yc" (or "Fvaluec"); a cell that is no number reads as
  // undefined. 0, or 4 for a graph without data.
  int DataPointCoordinates(int n, DecimalNumber* x, DecimalNumber* y, int tableIndex) const;
  // Central differences at the record's point into its derivative fields: 0 (codes 3, 17
  // and 29 count as success, their error values kept in the fields) or the code.
  int DerivativeAt(GraphTraceState* record, int strand) const;
  int PolarRadiusDerivativeAt(GraphTraceState* record, int strand) const;
  int PolarDerivativesAt(GraphTraceState* record, int strand) const;
  int ParametricDerivativesAt(GraphTraceState* record, int strand) const;
  // The slope of a y= or x= graph at the record's point (for Tangent first the engine's
  // derivative must be defined there: 27 otherwise); 0 or the code.
  int SlopeAtPoint(GraphTraceState* record, int strand, int b) const;
  // The slope by family; graphs without one give b.
  int SlopeForSketch(GraphTraceState* record, int strand, int b) const;

  // Recounts the strands of a list expression (variable "y", "x", "t" or theta): 0, 9 for a
  // parametric pair of unequal lists, or the engine's code.
  int RecountStrands();
  // The number of strands the function draws: 2 for a shade pair, the count of a list, else 1.
  int Strands() const;

  // --- Fields, in their order ------------------------------------------
  char* text = nullptr;           // the expression (xt of a parametric pair, a list of two for a shade pair)
  int32_t count = 0;              // strands of a list, rows of a table or sequence graph, points of a statistics graph
  int32_t word1 = 0;              // the statistics driver's box row; the start index of a sequence graph
  int32_t functionNumber = 0;     // sheet x 20 + slot, 0 unnamed; a sequence graph's sequence index
  int32_t sourceType = 0;         // statistics type 1 to 19, 20 or 21 table, 22 sequence table
  StatGraphPlot* statPlot = nullptr;
  char* text2 = nullptr;          // yt of a parametric pair
  const char* name = nullptr;     // a statistics graph's name, a conic's equation (owned for kind 13)
  uint16_t markType = 0;
  int32_t lineStyle = 0;
  uint32_t flags = 0;
  uint8_t kind = 0;
  uint8_t readoutKind = 0;
  uint32_t extraFlags = 0;        // bit 0, bit 1 as the source sets them, bit 2 derivative read-out, bit 3 small box
  uint16_t boundState = 0;
  // The bounds of a shade pair or a bounded function (the stored layout shares their bytes with
  // the words above; here they have their own).
  DecimalNumber lowerBound{};
  DecimalNumber upperBound{};
  // Pushed by a drawing command for the time of its operation, dropped when the operation ends.
  bool temporary = false;
  // A conic's kind (2 to 17, see graph_conic.h); 0 for other graphs.
  int32_t conicKind = 0;

 private:
  void TakeTexts(const char* first, const char* second);
  void SetKindsFromFlags();
  void MarkTextContents();
};

// The step of the numeric derivatives at value: 10^(e - 8), e the value's exponent (10^-8 at
// 0): 0, or 3 when the power fails.
int DerivativeStep(const DecimalNumber& value, DecimalNumber* h);

// The number of rows of a matrix in "system" (0 when missing).
int32_t GraphMatrixRows(const char* name);
// The text with sequence index n's term name ("an", "bn" or "cn" by SequenceSelectedIndex(n -
// 1)) replaced by "x" and the multiplication dot by "*", for evaluation as a function of x.
// False when the result does not fit.
bool SequenceTextAsFunctionOfX(const char* text, int n, char* out, int capacity);
