// The services of the trace and the analysis commands: which functions a command may take and
// the stepping between them, the points of the data graphs, the numeric derivatives, the
// read-outs, the parameter grid, the first visible point, the hand-over to the table window,
// the command titles and the end of a search range.
#include <algorithm>
#include <cstring>

#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/number_readout.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/stat_graph_plot.h"
#include "cas/applayer/graph_compile.h"
#include "cas/applayer/heap_tree.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/app_frame.h"
#include "ui/ui_message.h"

namespace {

constexpr char kSystem[] = "system";
constexpr char kTable[] = "FResult";
constexpr char kSequenceResults[] = "SqResult";
constexpr int kHistogram = 4;
constexpr int kBoxPlot = 5;
constexpr int kBoxPlotOutliers = 6;
constexpr int kBrokenLine = 8;
constexpr int kTableGraph = 20;
constexpr int kTableGraphAlt = 21;
constexpr int kSequenceTable = 22;
constexpr uint32_t kSumBit = 0x1;
constexpr uint32_t kDerivativeBit = 0x4;
constexpr int kNoData = 4;
// Being 3, this is one of the soft derivative codes: when the step itself cannot be computed,
// DerivativeFailed puts the error in the fields and still returns 0.
constexpr int kPowerFailed = 3;
constexpr int kRangeError = 28;
// FindFirstVisiblePoint refuses a curve whose step count is not below this: 32765 steps are
// walked, 32766 bring the range error.
constexpr int kStepLimit = 32766;
constexpr uint32_t kAny = 0xFFFFFFFFu;
constexpr uint16_t kTableWindow = 205;
constexpr uint16_t kTraceValueMessage = 51112;
constexpr uint16_t kTraceValueCommand = 3186;
constexpr int kKeyUp = 606;
constexpr int kKeyRight = 609;
constexpr int kValueDigits = 9;
constexpr int kSlopeDigits = 6;
constexpr int kBoxDigits = 6;

// A cell that cannot be read comes back as an undefined number instead of a code, so the callers
// can combine cells without checking each one.
DecimalNumber Cell(const char* matrix, int row, int column) {
  DecimalNumber d;
  if (MatrixElementToNumber(kSystem, matrix, row, column, &d) != 0) BcdSetUndefined(&d);
  return d;
}

bool IsError(const DecimalNumber& d) { return BcdClassify(&d) == kDecimalError; }

// The codes of the derivatives that leave an error value in the read-outs without a box.
bool SoftDerivativeCode(int code) { return code == 3 || code == 17 || code == 29; }

// Both slopes as the error code, or undefined for code 0.
void SetSlopes(DecimalNumber* a, DecimalNumber* b, int code) {
  // Either pointer may be null, which lets a caller with an odd number of fields pass the last one
  // alone.
  for (DecimalNumber* d : {a, b}) {
    if (!d) continue;
    if (code) BcdSetError(static_cast<uint16_t>(code), d);
    else BcdSetUndefined(d);
  }
}

// The code of an input that cannot be differentiated at: its error, -1 for a value that is
// not finite, 0 for a finite number.
int InputState(const DecimalNumber& d) {
  // The error test comes first because an error value has its own code to hand on. The callers
  // turn -1 into code 0, so a value that is merely not finite gives undefined slopes and a
  // successful return.
  if (IsError(d)) return BcdGetError(&d);
  return PlotFinite(d) ? 0 : -1;
}

// An evaluation's code turned into the derivative result: the fields get the error.
int DerivativeFailed(int code, DecimalNumber* a, DecimalNumber* b, DecimalNumber* c = nullptr) {
  // The fields are filled even when the caller gets 0. Code 17 leaves error 17 in every field
  // passed and returns 0; a code outside the soft three is stored the same way but also returned.
  // Code 0 makes the fields undefined and returns 0.
  SetSlopes(a, b, code);
  if (c) SetSlopes(c, nullptr, code);
  return SoftDerivativeCode(code) ? 0 : code;
}

const char* SequenceLabel(int kind) {
  // The literals are split after \x51 because a hex escape takes in every hex digit that follows,
  // and the a, b or c of the name would become part of it.
  static const char* const labels[] = {"an=", "bn=", "cn=", "\xEE\x51" "an=", "\xEE\x51" "bn=", "\xEE\x51" "cn=",
                                       "anE=", "bnE=", "cnE=", "\xEE\x51" "anE=", "\xEE\x51" "bnE=",
                                       "\xEE\x51" "cnE="};
  // Kinds 5 to 16 map to entries 0 to 11, so kind 8 takes entry 3. A kind outside the range gives
  // an empty label, never a read past the table.
  return kind >= 5 && kind <= 16 ? labels[kind - 5] : "";
}

// The relation of an inequality: ">", "<", "≥" or "≤".
const char* RelationText(uint32_t flags) {
  // Without kFnGreater the answer is a "less" relation, even for a function that is no inequality.
  // ShowReadouts therefore tests kFnInequality before it asks.
  const bool greater = (flags & kFnGreater) != 0, orEqual = (flags & kFnOrEqual) != 0;
  if (greater) return orEqual ? "\xEE\x13" : ">";
  return orEqual ? "\xEE\x12" : "<";
}

}  // namespace

// ---------------------------------------------------------------------------
// Evaluation of one strand

GraphCompiledText::GraphCompiledText(const char* text, int* code) {
  *code = 0;
  // The image comes from the CAS heap and belongs to this object until the destructor releases it,
  // so a pointer from Get() must not outlive the object.
  image_ = CasCompileGraphText(text ? text : "", CasHeapAllocate, code);
  // Callers test Get() and then return the code. A missing image must therefore never leave code
  // 0, which they would pass on as success.
  if (!image_ && *code == 0) *code = 2;
}

GraphCompiledText::~GraphCompiledText() { CasHeapRelease(image_); }

// Compiles the text anew for each call, which suits a single point. A loop over many points should
// hold one GraphCompiledText and pass its image to EvalAtVariable, as FindFirstVisiblePoint does.
int GraphEvalStrandAt(const GraphFunction& f, DecimalNumber* out, const DecimalNumber& value, int strand) {
  int code = 0;
  GraphCompiledText compiled(f.text, &code);
  if (!compiled.Get()) return code;
  return f.EvalAtVariable(out, value, strand, compiled.Get());
}

// ---------------------------------------------------------------------------
// Keys and variables

int IsTraceNeutralKey(int key) {
  // The listed keys and both ranges, ends included, give 0 and anything else gives 1: 616 gives 0,
  // 617 gives 1.
  if (key == 0 || key == 8 || key == 9 || key == 13 || key == 27 || key == 61) return 0;
  if ((key >= 600 && key <= 616) || (key >= 650 && key <= 661)) return 0;
  return 1;
}

int GraphRefuseUnlessKey(int error, int key) {
  // This one key passes silently with 0. With any other key the error box is shown and the result
  // is 2.
  if (key == 602) return 0;
  SysShowError(error, 0);
  return 2;
}

void GraphWriteTraceVariable(const char* name, const DecimalNumber& value) {
  // A variable the memory does not hold yet is made.
  if (McsWriteBytes(kSystem, name, 0, sizeof(DecimalNumber), &value) != kMcsOk) McsStoreSystemNumber(name, &value);
}

int DerivativeStep(const DecimalNumber& value, DecimalNumber* h) {
  // The step follows the size of the value, so that value plus step still differs from the value
  // within the digits of the number. An exponent of 2 gives a step of 10^-6. Zero and values that
  // are not finite count as exponent 0 and give 10^-8.
  const int e = PlotIsZero(value) || !PlotFinite(value) ? 0 : PlotExponent(value);
  DecimalNumber p = PlotInt(e - 8);
  BcdPow10(&p);
  BcdNormalize(&p);
  // The caller's h is written only after this test, so it keeps its old content on failure.
  if (!PlotFinite(p)) return kPowerFailed;
  *h = p;
  return 0;
}

// ---------------------------------------------------------------------------
// Which functions a command takes

void GraphPlotter::CommandMasks(uint32_t* required, uint32_t* excluded) const {
  *required = kAny;
  *excluded = 0;
  // Without a trace the command counts as 0 and takes the default: one set flag of any kind is
  // enough and nothing is excluded.
  switch (trace ? trace->command : 0) {
    // Required bits are alternatives, excluded bits each refuse. Here flags 0x100 pass, while
    // 0x900 fail because 0x800 lies inside 0x6880.
    case 3007: *required = 0x100, *excluded = 0x6880; break;
    case 3009:
    case 3010: *required = 0x800; break;
    case 3011:
    case 3060:
    case 3061:
    case 3062:
    case 3063:
    case 3064:
    case 3065:
    case 3205:
    case 3206: *required = 0x100, *excluded = 0x800; break;
    case 3022:
    case 3023: *excluded = 0x10000; break;
    // Either of the two bits in 0x300 is enough; a function does not need both.
    case 3024: *required = 0x300, *excluded = 0x2880; break;
    case 3066: *required = 0x500, *excluded = 0x800; break;
    // Differs from the case above only in bit 0x1, which is refused here as well.
    case 3067: *required = 0x500, *excluded = 0x801; break;
    case 3069:
    case 3074: *required = 0x100, *excluded = 0x22880; break;
    case 3072: *required = 0x100, *excluded = 0x66800; break;
    default: break;
  }
}

bool GraphPlotter::IsEligible(int functionIndex) const {
  const GraphFunction* f = Function(functionIndex);
  if (!f) return false;
  uint32_t required = 0, excluded = 0;
  CommandMasks(&required, &excluded);
  // The required test asks for at least one common bit, the excluded test for none. A function
  // whose flags are all 0 is thus refused even under kAny.
  return (f->flags & required) != 0 && (f->flags & excluded) == 0;
}

// Returns 0 with the lowest eligible index, or 1 when there is none; in that case *index keeps its
// old value and only *found is cleared.
int GraphPlotter::FirstEligibleFunction(int* index, int* found) const {
  *found = 0;
  for (int i = 0; i < functionCount; ++i) {
    if (!IsEligible(i)) continue;
    *index = i;
    *found = 1;
    return 0;
  }
  return 1;
}

// Moves the trace one strand or one function, back for kKeyUp and forward for every other key,
// without asking whether the function is eligible. The result is -1 or 1 when the step wrapped
// round the end of the list, otherwise 0.
int GraphPlotter::StepTraceFunction(int key) {
  if (!trace || functionCount <= 0) return 0;
  int& index = trace->functionIndex;
  int& strand = trace->strand;
  // An index that lies outside the present list is brought back into it before functions[] is read
  // with it.
  index = std::clamp(index, 0, functionCount - 1);
  if (key == kKeyUp) {
    // Going back, strands are stepped one by one only for lists and shade pairs; other functions
    // are left at once for the one before.
    if (strand > 1 && (functions[index]->flags & (kFnList | kFnShadePair))) {
      --strand;
      return 0;
    }
    int wrapped = 0;
    // With three functions, a step back from index 0 lands on index 2 and reports -1.
    if (--index < 0) {
      index = functionCount - 1;
      wrapped = -1;
    }
    // A function entered from behind starts at its last strand, so that going back reverses the
    // order of going forward. Strands count from 1.
    strand = functions[index]->Strands();
    return wrapped;
  }
  if (strand < functions[index]->Strands()) {
    ++strand;
    return 0;
  }
  strand = 1;
  if (++index >= functionCount) {
    index = 0;
    return 1;
  }
  return 0;
}

void GraphPlotter::StepEligibleFunction(int key) {
  if (!trace) return;
  const int command = trace->command;
  // These commands keep the function they have; the key changes nothing.
  if (command == 3070 || command == 3071 || command == 3075 || command == 3076) return;
  if ((command == 3022 || command == 3023) && trace->pointerAtCorner) return;
  // Every strand is visited at most once before the search gives up.
  int budget = 1;
  for (int i = 0; i < functionCount; ++i) budget += functions[i]->Strands();
  // The step comes before the test, because the current function has to be left even when it is
  // eligible itself. If the budget runs out, the trace stays on a function that IsEligible
  // refuses. With no functions the budget is 1 and the single step changes nothing.
  do {
    StepTraceFunction(key);
  } while (!IsEligible(trace->functionIndex) && --budget > 0);
}

bool GraphPlotter::OnlyPlainFunctionsOfX() const {
  const int command = trace ? trace->command : 0;
  if (command == 3071 || command == 3076) return false;
  // Every function in the list counts, not just those the command may take. An empty list passes.
  for (int i = 0; i < functionCount; ++i) {
    const uint32_t flags = functions[i]->flags;
    if (!(flags & kFnOfX) || (flags & kFnPoints)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Points of the data graphs

int GraphFunction::DataPointCoordinates(int n, DecimalNumber* x, DecimalNumber* y, int tableIndex) const {
  // Both results start undefined because some paths fill only part of them: the box plots never
  // set y, and a number outside their five parts sets nothing.
  BcdSetUndefined(x);
  BcdSetUndefined(y);
  const int b = tableIndex;
  // A statistics plot takes precedence over the source type, which is looked at only when there is
  // none.
  if (statPlot) {
    const int type = statPlot->GraphType();
    if (type == kBoxPlot) {
      using Part = bool (StatGraphPlot::*)(DecimalNumber*) const;
      static const Part parts[] = {&StatGraphPlot::Minimum, &StatGraphPlot::Q1, &StatGraphPlot::Median,
                                   &StatGraphPlot::Q3, &StatGraphPlot::Maximum};
      // The parts are numbered from 1 in ascending order of value. The box plots return without
      // writing the trace variables.
      if (n >= 1 && n <= 5) (statPlot->*parts[n - 1])(x);
      return 0;
    }
    if (type == kBoxPlotOutliers) {
      // The points run minimum, low points, first quartile, median, third quartile, high points,
      // maximum. With 2 low and 1 high point, n = 2 and 3 are the low points, 4 to 6 the box, 7
      // the high point (7 - 2 - 4 = 1) and 8 the maximum. The labels of read-out kind 19 rely on
      // this numbering.
      const int low = statPlot->LowPointCount(), high = statPlot->HighPointCount();
      if (n == 1) statPlot->Minimum(x);
      else if (n <= low + 1) statPlot->LowPointAt(n - 1, x);
      else if (n == low + 2) statPlot->Q1(x);
      else if (n == low + 3) statPlot->Median(x);
      else if (n == low + 4) statPlot->Q3(x);
      else if (n <= low + high + 4) statPlot->HighPointAt(n - low - 4, x);
      else statPlot->Maximum(x);
      return 0;
    }
    statPlot->XAt(n, x);
    statPlot->YAt(n, y);
    GraphWriteTraceVariable(kTraceVarX, *x);
    // Histograms and broken lines put their height in a variable of its own and leave the y
    // variable as it was.
    GraphWriteTraceVariable(type == kHistogram || type == kBrokenLine ? kTraceVarFValue : kTraceVarY, *y);
    return 0;
  }
  const bool derivative = (extraFlags & kDerivativeBit) != 0;
  if (sourceType == kSequenceTable) {
    // With the flag at 1 each sequence takes two columns, otherwise one. For b = 1 the plain value
    // is then in column 4 and the sum in column 5; without the flag either one is in column 3 or
    // 4.
    const int k = StupGetFlag(7) == 1 ? 2 : 1;
    *x = Cell(kSequenceResults, n, 1);
    *y = Cell(kSequenceResults, n, b * k + ((extraFlags & kSumBit) ? 3 : 2));
  } else if (sourceType == kTableGraph || sourceType == kTableGraphAlt) {
    // Derivatives widen the block of columns each function takes, from 2 to 5 for parametric, 1 to
    // 3 for polar and 1 to 2 for the rest. For b = 1 a parametric pair is in columns 4 and 5, or
    // in 7 and 8 with derivatives.
    if (flags & kFnParametric) {
      *x = Cell(kTable, n, (derivative ? 5 * b : 2 * b) + 2);
      *y = Cell(kTable, n, (derivative ? 5 * b : 2 * b) + 3);
    } else if (flags & kFnPolar) {
      // Column 1 holds the angle and the function's own column the radius; the graph needs the
      // point in x and y.
      PolarToRect(Cell(kTable, n, (derivative ? 3 * b : b) + 2), Cell(kTable, n, 1), x, y);
    } else {
      // Column 1 is the free variable. For a function of y that is the y coordinate, so the two
      // cells change places.
      const DecimalNumber first = Cell(kTable, n, 1);
      const DecimalNumber value = Cell(kTable, n, (derivative ? 2 * b : b) + 2);
      *x = (flags & kFnOfY) ? value : first;
      *y = (flags & kFnOfY) ? first : value;
    }
  } else {
    // Returns before the trace variables are written, so they keep the last point that had data.
    return kNoData;
  }
  GraphWriteTraceVariable(kTraceVarX, *x);
  GraphWriteTraceVariable(kTraceVarY, *y);
  return 0;
}

// ---------------------------------------------------------------------------
// Numeric derivatives

int GraphFunction::DerivativeAt(GraphTraceState* record, int strand) const {
  // Takes the slope from the values one step to either side of the traced point, along y for a
  // function of y and along x otherwise. The record supplies the point and receives both slopes.
  const bool ofY = (flags & kFnOfY) != 0;
  const DecimalNumber v = ofY ? record->y : record->x;
  int code = InputState(v);
  if (code != 0) return DerivativeFailed(code > 0 ? code : 0, &record->dydx, &record->dxdy);
  DecimalNumber h;
  if ((code = DerivativeStep(v, &h))) return DerivativeFailed(code, &record->dydx, &record->dxdy);
  DecimalNumber f1, f2;
  // The chain stops at the first failure, so the second value is not evaluated once the first has
  // given a code.
  if ((code = EvalAt(&f1, PlotAdd(v, h), strand, 0)) || (code = EvalAt(&f2, PlotSub(v, h), strand, 0)))
    return DerivativeFailed(code, &record->dydx, &record->dxdy);
  // An evaluation can succeed and still deliver an error or a value that is not finite, so both
  // results are checked before they are subtracted.
  for (const DecimalNumber* f : {&f1, &f2}) {
    if ((code = InputState(*f)) != 0) return DerivativeFailed(code > 0 ? code : 0, &record->dydx, &record->dxdy);
  }
  const DecimalNumber difference = PlotSub(f1, f2);
  const DecimalNumber twice = PlotAdd(h, h);
  // For y = x² at x = 3 this gives 6 and the reciprocal below gives 1/6. For x = y² at y = 3 the
  // same 6 is dx/dy, which is why the two are swapped for functions of y.
  const DecimalNumber along = PlotDiv(difference, twice);
  const DecimalNumber across = PlotDiv(twice, difference);
  record->dydx = ofY ? across : along;
  record->dxdy = ofY ? along : across;
  // The traced point goes back into the variables after the evaluations beside it, so that they
  // hold this point whatever those left there. The failing paths return earlier and do not write
  // them.
  GraphWriteTraceVariable(kTraceVarX, record->x);
  GraphWriteTraceVariable(kTraceVarY, record->y);
  return 0;
}

// Finds only the change of the radius. The x and y of both evaluations are thrown away and the
// trace variables are not written, unlike in PolarDerivativesAt.
int GraphFunction::PolarRadiusDerivativeAt(GraphTraceState* record, int strand) const {
  int code = InputState(record->t);
  if (code != 0) return DerivativeFailed(code > 0 ? code : 0, &record->drdtheta, nullptr);
  DecimalNumber h, x, y, r1, r2;
  if ((code = DerivativeStep(record->t, &h))) return DerivativeFailed(code, &record->drdtheta, nullptr);
  if ((code = EvalAtParameter(&x, &y, &r1, PlotAdd(record->t, h), strand)) ||
      (code = EvalAtParameter(&x, &y, &r2, PlotSub(record->t, h), strand)))
    return DerivativeFailed(code, &record->drdtheta, nullptr);
  record->drdtheta = PlotDiv(PlotSub(r1, r2), PlotAdd(h, h));
  return 0;
}

int GraphFunction::PolarDerivativesAt(GraphTraceState* record, int strand) const {
  DecimalNumber* const fields[] = {&record->drdtheta, &record->dydx, &record->dxdy};
  int code = InputState(record->t);
  if (code != 0) return DerivativeFailed(code > 0 ? code : 0, fields[0], fields[1], fields[2]);
  DecimalNumber h, x1, y1, r1, x2, y2, r2;
  if ((code = DerivativeStep(record->t, &h))) return DerivativeFailed(code, fields[0], fields[1], fields[2]);
  if ((code = EvalAtParameter(&x1, &y1, &r1, PlotAdd(record->t, h), strand)) ||
      (code = EvalAtParameter(&x2, &y2, &r2, PlotSub(record->t, h), strand)))
    return DerivativeFailed(code, fields[0], fields[1], fields[2]);
  record->drdtheta = PlotDiv(PlotSub(r1, r2), PlotAdd(h, h));
  // Both differences span the same two parameter values, so the step cancels and the slope is
  // their plain quotient. Only the radius needs the division by 2h.
  record->dydx = PlotDiv(PlotSub(y1, y2), PlotSub(x1, x2));
  record->dxdy = PlotDiv(PlotSub(x1, x2), PlotSub(y1, y2));
  GraphWriteTraceVariable(kTraceVarX, record->x);
  GraphWriteTraceVariable(kTraceVarY, record->y);
  GraphWriteTraceVariable(kTraceVarTheta, record->t);
  GraphWriteTraceVariable(kTraceVarR, record->r);
  return 0;
}

int GraphFunction::ParametricDerivativesAt(GraphTraceState* record, int strand) const {
  DecimalNumber* const fields[] = {&record->drdtheta, &record->dydt, &record->dydx, &record->dxdy};
  // Four fields are one more than DerivativeFailed can take, so its rule is repeated here and must
  // stay the same: fill every field, and return 0 for the soft codes.
  const auto failed = [&](int code) {
    SetSlopes(fields[0], fields[1], code);
    SetSlopes(fields[2], fields[3], code);
    return SoftDerivativeCode(code) ? 0 : code;
  };
  int code = InputState(record->t);
  if (code != 0) return failed(code > 0 ? code : 0);
  DecimalNumber h, x1, y1, x2, y2;
  if ((code = DerivativeStep(record->t, &h))) return failed(code);
  if ((code = EvalAtParameter(&x1, &y1, nullptr, PlotAdd(record->t, h), strand)) ||
      (code = EvalAtParameter(&x2, &y2, nullptr, PlotSub(record->t, h), strand)))
    return failed(code);
  const DecimalNumber twice = PlotAdd(h, h);
  const DecimalNumber dx = PlotSub(x1, x2), dy = PlotSub(y1, y2);
  // For parametric functions drdtheta carries dx/dt, and ShowReadouts labels it so. For x = t², y
  // = t³ at t = 2 the four results are about 4, 12, 3 and 1/3.
  record->drdtheta = PlotDiv(dx, twice);
  record->dydt = PlotDiv(dy, twice);
  record->dydx = PlotDiv(dy, dx);
  record->dxdy = PlotDiv(dx, dy);
  GraphWriteTraceVariable(kTraceVarT, record->t);
  GraphWriteTraceVariable(kTraceVarX, record->x);
  GraphWriteTraceVariable(kTraceVarY, record->y);
  return 0;
}

// ---------------------------------------------------------------------------
// Read-outs

namespace {

// Read-outs are made on first use and then kept in the window's array. Null means that there is no
// window or no canvas, and SetField then shows nothing.
NumberReadout* ReadoutField(GraphWindow* owner, int k) {
  if (!owner || !owner->Canvas()) return nullptr;
  // Field 3 and the title share a row. The title flag is cleared before the rectangle is asked
  // for, both for a field that exists and for one made below.
  if (k == 3 && owner->titleLine) {
    // The title gives its row back to the read-out.
    owner->titleLine = 0;
    if (owner->readouts[3]) owner->readouts[3]->Resize(owner->ReadoutRect(3));
  }
  if (!owner->readouts[k]) {
    owner->readouts[k] =
        new NumberReadout(owner->ReadoutRect(k), "", GraphWindow::kReadoutId, GraphWindow::kReadoutStyle);
    owner->Canvas()->Add(owner->readouts[k], false);
    // A newly made field 2 makes the window place its read-outs again; later calls find the field
    // and skip this.
    if (k == 2) owner->PlaceReadouts();
  }
  return owner->readouts[k];
}

void SetField(GraphWindow* owner, int k, const char* label, const DecimalNumber& value, int digits) {
  if (NumberReadout* field = ReadoutField(owner, k)) field->SetLabelAndNumber(label, value, digits);
}

}  // namespace

void GraphSetReadout(GraphWindow* owner, int k, const char* label, const DecimalNumber& value, int digits) {
  SetField(owner, k, label, value, digits);
}

void GraphPlotter::ShowXYReadout(const DecimalNumber& x, const DecimalNumber& y) {
  SetField(owner, 0, "xc=", x, kValueDigits);
  SetField(owner, 1, "yc=", y, kValueDigits);
}

void GraphPlotter::ShowReadouts(const GraphTraceState& record) {
  if (!owner) return;
  const bool derivatives = record.derivativesOn != 0;
  const int kind = record.readoutKind;
  const uint32_t flags = record.functionFlags;
  // The x and y labels: an inequality shows its relation where the command traces it.
  std::string xLabel = "xc=", yLabel = "yc=";
  if (flags & kFnInequality) {
    const char* relation = RelationText(flags);
    const bool greater = (flags & kFnGreater) != 0;
    if (flags & kFnOfY) {
      // A function of y has its relation on the x label, since x is the value that is bounded.
      if (record.command == 3008) xLabel = std::string("xc") + relation;
    } else if (record.command == 3008 || record.command == 3063 || (record.command == 3205 && greater) ||
               (record.command == 3206 && !greater)) {
      yLabel = std::string("yc") + relation;
    }
  }
  switch (kind) {
    case 1:
    case 4:
    case 20:
      if (kind == 20) SetField(owner, 2, "tc=", record.t, kValueDigits);
      if (derivatives) SetField(owner, 3, kind == 1 ? "dy/dx=" : "m=", record.dydx, kSlopeDigits);
      SetField(owner, 0, xLabel.c_str(), record.x, kValueDigits);
      SetField(owner, 1, yLabel.c_str(), record.y, kValueDigits);
      break;
    case 2:
      if (derivatives) {
        SetField(owner, 2, "dr/d\xED\x6E=", record.drdtheta, kSlopeDigits);
        SetField(owner, 3, "dy/dx=", record.dydx, kSlopeDigits);
      }
      SetField(owner, 0, "rc=", record.r, kValueDigits);
      SetField(owner, 1, "\xED\x6E" "c=", record.t, kValueDigits);
      break;
    case 3:
      // Four fields cannot hold six values: with derivatives on, x and y give way to the three
      // rates and t moves to field 0.
      if (derivatives) {
        SetField(owner, 0, "tc=", record.t, kValueDigits);
        SetField(owner, 1, "dy/dx=", record.dydx, kSlopeDigits);
        SetField(owner, 2, "dx/dt=", record.drdtheta, kSlopeDigits);
        SetField(owner, 3, "dy/dt=", record.dydt, kSlopeDigits);
      } else {
        SetField(owner, 2, "tc=", record.t, kValueDigits);
        SetField(owner, 0, "xc=", record.x, kValueDigits);
        SetField(owner, 1, "yc=", record.y, kValueDigits);
      }
      break;
    case 17:
      SetField(owner, 0, "xc=", record.x, kValueDigits);
      SetField(owner, 1, "Fc=", record.y, kValueDigits);
      break;
    case 18: {
      static const char* const labels[] = {"minX=", "Q\xEC\xF1=", "Med=", "Q\xEC\xF3=", "maxX="};
      // For box plots the strand carries the point number. The clamp keeps the table index between
      // 0 and 4.
      const int at = std::clamp(record.strand, 1, 5);
      SetField(owner, 0, labels[at - 1], record.x, kBoxDigits);
      break;
    }
    case 19: {
      const GraphFunction* f = Function(record.functionIndex);
      const int low = f && f->statPlot ? f->statPlot->LowPointCount() : 0;
      const int last = f ? f->count : 0;
      const int n = record.strand;
      // The numbering is that of DataPointCoordinates. With 2 low points and a count of 8, number
      // 4 reads as the first quartile and 8 as maxX, while 2, 3 and 7 are outliers and read "xc=".
      const char* label = n == 1 ? "minX=" : n == low + 2 ? "Q\xEC\xF1=" : n == low + 3 ? "Med="
                        : n == low + 4 ? "Q\xEC\xF3=" : n == last ? "maxX=" : "xc=";
      SetField(owner, 0, label, record.x, kBoxDigits);
      break;
    }
    default:
      if (kind >= 5 && kind <= 16) {
        SetField(owner, 0, "n=", record.x, kValueDigits);
        SetField(owner, 1, SequenceLabel(kind), record.y, kValueDigits);
      }
      break;
  }
}

// ---------------------------------------------------------------------------
// The parameter grid and the ranges

int GraphPlotter::ParameterToIndex(const DecimalNumber& t) const {
  // Rounds to the nearest grid point by adding one half and taking the floor. With Tmin 0 and step
  // 0.5, t = 1.3 gives 2.6, then 3.1, hence index 3. The result is not limited to the grid: a t
  // below Tmin can give a negative index.
  DecimalNumber k = PlotDiv(PlotSub(t, view.values[kVwTMin]), view.values[kVwTStep]);
  k = PlotAdd(k, PlotDiv(PlotInt(1), PlotInt(2)));
  BcdFloor(&k);
  int32_t index = 0;
  // A quotient that is not finite or does not fit an integer falls back to the first grid point.
  if (!PlotFinite(k) || BcdToInt(&k, &index) != 0) return 0;
  return index;
}

void GraphPlotter::ParameterRange(DecimalNumber* tmin, DecimalNumber* tmax, DecimalNumber* clamp) const {
  *tmin = view.values[kVwTMin];
  *tmax = view.values[kVwTMax];
  if (!clamp) return;
  // Tmin may be the larger of the two, so the bounds are sorted for the clamp while tmin and tmax
  // go out as they are set. With Tmin 6 and Tmax 0, a value of 7 becomes 6.
  const DecimalNumber& low = PlotLess(*tmax, *tmin) ? *tmax : *tmin;
  const DecimalNumber& high = PlotLess(*tmax, *tmin) ? *tmin : *tmax;
  if (PlotLess(*clamp, low)) *clamp = low;
  else if (PlotLess(high, *clamp)) *clamp = high;
}

PixelStatus GraphPlotter::CheckTraceRange(const DecimalNumber& value) const {
  const GraphFunction* f = trace ? Function(trace->functionIndex) : nullptr;
  const bool ofX = !f || (f->flags & kFnOfX) || (f->flags & kFnShadePair);
  const bool log = ofX ? LogX() : LogY();
  // On a logarithmic axis the logarithm is what is compared with the view limits: a value of 100
  // is tested as 2.
  const DecimalNumber v = log ? PlotLog10(value) : value;
  const DecimalNumber& low = view.values[ofX ? kVwXMin : kVwYMin];
  const DecimalNumber& high = view.values[ofX ? kVwXMax : kVwYMax];
  // The limits themselves are inside. One failed test sets both bits, so a value out of range
  // looks to the caller like a point that has no place on the screen.
  if (!PlotFinite(v) || PlotLess(v, low) || PlotLess(high, v)) return kPixelXNotFinite | kPixelYNotFinite;
  return 0;
}

int GraphPlotter::FindFirstVisiblePoint(int32_t* column, int32_t* row, PixelStatus* status, int functionIndex,
                                        int strand) {
  const GraphFunction* f = Function(functionIndex);
  if (!f) return 1;
  DecimalNumber x, y;
  bool finite = false;
  *status = kPixelXNotFinite | kPixelYNotFinite;
  // One point: 0 inside, 1 go on, -1 after the error box.
  const auto visit = [&](int code) {
    if (code != 0) {
      SysShowError(code, 0);
      return -1;
    }
    *status = XToColumn(column, x) | YToRow(row, y);
    // The trace follows every point tried, so after the search it holds the last one visited,
    // visible or not.
    if (trace) trace->x = x, trace->y = y;
    if (!(*status & (kPixelXNotFinite | kPixelYNotFinite))) finite = true;
    return *status == 0 ? 0 : 1;
  };
  int result = 1;
  if (f->flags & kFnCurve) {
    const DecimalNumber* v = view.values;
    DecimalNumber n = PlotDiv(PlotSub(v[kVwTMax], v[kVwTMin]), v[kVwTStep]);
    // As many steps as drawing the curve would take, and no more.
    if (!PlotFinite(n) || PlotLess(n, PlotInt(0)) || !PlotLess(n, PlotInt(kStepLimit))) {
      SysShowError(kRangeError, 0);
      return -1;
    }
    BcdIntPart(&n);
    int32_t steps = 0;
    BcdToInt(&n, &steps);
    for (int k = 0; k <= steps && result == 1; ++k) {
      // An interrupt ends the search without an error; the result then depends on the points seen
      // so far.
      if (SysPendingInterrupt() != 0) break;
      // Each t is computed from its index rather than from the one before, so rounding errors do
      // not add up along the curve.
      DecimalNumber t = PlotAdd(v[kVwTMin], PlotMul(PlotInt(k), v[kVwTStep]));
      SnapToZero(&t, v[kVwTStep]);
      if (trace) trace->t = t;
      result = visit(f->EvalPairAtParameter(&x, &y, t, strand));
    }
  } else {
    int code = 0;
    GraphCompiledText compiled(f->text, &code);
    if (!compiled.Get()) {
      SysShowError(code, 0);
      return -1;
    }
    const bool ofY = (f->flags & kFnOfY) != 0;
    // A function of y is searched row by row from the top, any other column by column from the
    // left, both edges included. One compiled image serves the whole scan.
    const int first = ofY ? area.top : area.left, last = ofY ? area.bottom : area.right;
    for (int k = first; k <= last && result == 1; ++k) {
      if (SysPendingInterrupt() != 0) break;
      if (ofY) RowToY(&y, k);
      else ColumnToX(&x, k);
      result = visit(ofY ? f->EvalAtVariable(&x, y, strand, compiled.Get()) : f->EvalAtVariable(&y, x, strand, compiled.Get()));
    }
  }
  // An error already shown must win over a finite point found earlier, so it is returned before
  // that fallback.
  if (result == -1) return -1;
  if (result == 0) return 0;
  // A graph with finite points that all lie off the screen also counts as success. The status is
  // then that of the last point visited, so 0 from here does not promise a visible point.
  return finite ? 0 : 1;
}

// ---------------------------------------------------------------------------
// The table window and the analysis services

void GraphPlotter::PostTraceValue(const DecimalNumber& value, int flag) {
  AppFrame* frame = owner ? owner->Frame() : nullptr;
  AppWindow* other = frame ? frame->OtherPane(owner) : nullptr;
  // Nothing is stored or sent unless the other pane holds the table window.
  if (!other || other->type != kTableWindow) return;
  // The message has room only for the flag, so the number waits in this member until the queued
  // message is handled. A later trace value replaces it.
  tracedValue = value;
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  UiMessage m;
  m.type = kTraceValueMessage;
  m.data = kTraceValueCommand;
  m.target = other;
  m.source = owner;
  const int32_t payload = flag;
  std::memcpy(m.payload, &payload, sizeof payload);
  q->Push(m);
}

void GraphPlotter::ShowCommandTitle(int command) {
  if (!owner) return;
  static const int titles[][2] = {
      {3024, 697}, {3060, 711}, {3061, 708}, {3205, 708}, {3062, 710}, {3206, 710}, {3063, 714},
      {3064, 707}, {3066, 713}, {3067, 712}, {3069, 667}, {3072, 696}, {3074, 668}, {3077, 844},
      {3078, 843}, {3079, 842}, {3080, 841}, {3081, 840}, {3082, 847}, {3083, 839}, {3084, 838},
      {3085, 837}, {3086, 836}};
  // A command without an entry uses its own number as the message number. Several commands may
  // share a title, as 3061 and 3205 do.
  int number = command;
  for (const auto& entry : titles)
    if (entry[0] == command) number = entry[1];
  owner->ShowTitle(MsgGetText(number));
}

void GraphPlotter::SearchRangeEnd(int command, int key, DecimalNumber* out) const {
  // Goes by the function under analysis, which need not be the one the trace stands on.
  const GraphFunction* f = trace ? Function(trace->analysisFunction) : nullptr;
  const bool ofX = !f || (f->flags & kFnOfX);
  // Every key except the right key asks for the left end.
  const bool right = key == kKeyRight;
  *out = view.values[ofX ? (right ? kVwXMax : kVwXMin) : (right ? kVwTMax : kVwTMin)];
  if (command == 3064 && !ofX) {
    // An intersection lies where both graphs are drawn: inside the x range.
    const DecimalNumber& end = view.values[right ? kVwXMax : kVwXMin];
    // The end is only ever moved inwards: with Tmax 10 and Xmax 6.3 the right end becomes 6.3,
    // while Tmin 0 stays when Xmin is -3.
    if (right ? PlotLess(end, *out) : PlotLess(*out, end)) *out = end;
  }
}
