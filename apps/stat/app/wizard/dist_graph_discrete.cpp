// The discrete distribution graphs: the probabilities of a range of integers stored as
// "DistX" and "DistY" of "system" and drawn as a statistics graph around the asked value.
#include <algorithm>
#include <cstring>

#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_program.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_sketch.h"
#include "apps/graph/graph_window.h"
#include "apps/stat/app/wizard/dist_graph.h"
#include "apps/stat/engine/sta_discrete.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/ui_message.h"

namespace {

constexpr const char* kSystem = "system";
constexpr const char* kDistX = "DistX";
constexpr const char* kDistY = "DistY";
// The cap is applied before one more integer is added, so a range holds at most 1000 integers, and
// with the asked value's own pair the lists hold at most 1001.
constexpr int kMaxCount = 999;
constexpr int kMaxWindow = 32;
constexpr int kBreak = 1;
// Trace, posted once the lists are drawn.
constexpr uint16_t kTraceMessage = 3008 * 16 + 136;

// Clamps to plus or minus 2147483647 before narrowing, so a 64-bit loop index or bound can't wrap
// in the cast.
DecimalNumber Num(int64_t n) {
  DecimalNumber d;
  BcdFromInt(static_cast<int32_t>(std::clamp<int64_t>(n, -2147483647, 2147483647)), &d);
  return d;
}

bool Finite(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalFinite; }

int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -2147483647, 2147483647)); }

}  // namespace

// ---------------------------------------------------------------------------
// The list pair

DistListPair::DistListPair(int count) : count_(count) {
  // Variables left by an earlier graph are deleted first, since the new lists may differ in size.
  // If either creation fails, made_ is false and Append and Finish do nothing.
  McsDeleteVariable(kSystem, kDistX);
  McsDeleteVariable(kSystem, kDistY);
  const auto n = static_cast<uint32_t>(count > 0 ? count : 0);
  made_ = McsCreateList(kSystem, kDistX, sizeof(DecimalNumber), n, kMcsTypeNumber) == kMcsOk &&
          McsCreateList(kSystem, kDistY, sizeof(DecimalNumber), n, kMcsTypeNumber) == kMcsOk;
}

// Writes both halves of a pair at the same index, which keeps DistX and DistY aligned. Returns
// false, with nothing written, when the lists weren't made or are full.
bool DistListPair::Append(const DecimalNumber& x, const DecimalNumber& y) {
  if (!made_ || Full()) return false;
  const auto i = static_cast<uint32_t>(written_);
  McsSetListElement(kSystem, kDistX, sizeof x, i, kMcsTypeNumber, &x);
  McsSetListElement(kSystem, kDistY, sizeof y, i, kMcsTypeNumber, &y);
  ++written_;
  return true;
}

// ---------------------------------------------------------------------------
// DiscreteDistGraph

DiscreteDistGraph::DiscreteDistGraph(int family, int variant, const DistGraphSource* source)
    : DistGraphCommand(family, variant, source) {
  // ComputeRange runs before the derived constructors have read their parameters, so it can't use
  // Formula or EvalCD; it reads the results it needs by itself.
  ymax_ = Num(5) / Num(10);
  angleUnit_ = StupGetFlag(kStupFlagAngleUnit);
  ComputeRange();
}

DiscreteDistGraph::~DiscreteDistGraph() = default;

// Derives the first integer, the number of integers and the window's width. For a PD page with x =
// 20 and 50 trials, start_ is 20 - 15 = 5, n_ is 50, count_ is 52, the width is min(51, 32) + 1 =
// 33 and end_ is 38.
void DiscreteDistGraph::ComputeRange() {
  const bool cd = CDPage();
  x_ = cd ? ResultValueByMessage(kMsgUpper) : ResultValue("x");
  lower_ = ResultValueByMessage(kMsgLower);
  const int64_t xi = DecToInt(x_);
  // A CD page starts at the lower bound. Otherwise x from 0 to 15 starts the window at 0, a larger
  // x lies 15 above its start, and a negative x is the start itself.
  int64_t start = 0;
  if (cd) start = DecToInt(lower_);
  else if (xi >= 16) start = xi - 15;
  else if (xi < 0) start = xi;
  start_ = Saturate(start);
  trials_ = source_ ? source_->ResultValueText(MsgGetText(kMsgNumtrial)) : "";
  const DecimalNumber t = StaTextToNumber(trials_);
  int64_t n = 0;
  if (!cd && !trials_.empty() && trials_ != "Undefined") {
    n = DecToInt(t);
    // A range starting below zero is lengthened by that part, so it still reaches the trial count:
    // start -3 with 10 trials gives n = 13.
    if (start_ < 0) n += -static_cast<int64_t>(start_);
  } else {
    // With no trial count, a PD page reaches to twice x, so x = 4 gives n = 8. A CD page takes
    // upper minus lower, which the distance from lower to the trial count replaces below when it
    // is finite and larger.
    if (cd) n = DecToInt(ResultValueByMessage(kMsgUpper) - lower_);
    else n = DecToInt(StaTextToNumber(StandardText(x_) + "*2"));
    // With -1, count_ and the width both come out as 1, so an empty or reversed range still has
    // one integer.
    if (n < 0) n = -1;
    const DecimalNumber d = t - lower_;
    if (Finite(d) && d > Num(n)) n = DecToInt(d);
  }
  // A negative trial count would make the counts below negative.
  n_ = Saturate(std::max<int64_t>(n, -1));
  count_ = static_cast<int32_t>(std::min<int64_t>(int64_t{n_} + 1, kMaxCount) + 1);
  // A range at the top of the 32-bit integers keeps its width below the largest one.
  const int64_t width = std::min<int64_t>(int64_t{n_} + 1, kMaxWindow) + 1;
  if (int64_t{start_} + width > 2147483647) start_ = static_cast<int32_t>(2147483647 - width);
  end_ = static_cast<int32_t>(int64_t{start_} + width);
  // Room for the asked value's pair before the count pairs of the range.
  lists_ = std::make_unique<DistListPair>(count_ + 1);
}

void DiscreteDistGraph::ApplyViewWindow() {
  ViewWindowRecord values{};
  // Read, changed and written back, so the fields SetViewWindow leaves alone keep their values.
  ViewWindowRead(&values);
  SetViewWindow(&values);
  ViewWindowWrite(values);
}

void DiscreteDistGraph::SetViewWindow(ViewWindowRecord* values) {
  values->values[kVwXMin] = Num(start_);
  values->values[kVwXMax] = Num(end_);
  values->values[kVwXScl] = Num(1);
  // The y range follows ymax_, which the fill sets: a peak of 0.4 gives -0.1 to 0.5.
  values->values[kVwYMin] = Num(-25) / Num(100) * ymax_;
  values->values[kVwYMax] = Num(125) / Num(100) * ymax_;
  values->values[kVwYScl] = Num(1) / Num(10);
}

// Values below zero or above a finite trial count are answered with 0 without evaluating, so
// computed_ counts just the formulas run. An undefined result becomes 0 too.
DecimalNumber DiscreteDistGraph::PointProb(const DecimalNumber& x) {
  if (x < Num(0)) return Num(0);
  const DecimalNumber t = StaTextToNumber(trials_);
  if (Finite(t) && x > t) return Num(0);
  ++computed_;
  // '#' is the place of x in the formula texts. For the geometric one with p = 0.5 and x = 3, the
  // text becomes (1-(0.5))^(3-1)*(0.5) inside its piecewise, which gives 0.125.
  DecimalNumber y = StaTextToNumber(ReplaceChar(Formula(), '#', StandardText(x)));
  if (BcdClassify(&y) == kDecimalUndefined) y = Num(0);
  return y;
}

void DiscreteDistGraph::FillPD() {
  lists_->Append(x_, PointProb(x_));
  ymax_ = Num(0);
  // The list begins at 0 even when the window starts higher.
  for (int64_t i = std::min<int64_t>(start_, 0); i <= int64_t{count_} - 1 && !lists_->Full(); ++i) {
    const DecimalNumber y = PointProb(Num(i));
    // Skipped values leave the lists short; Finish trims the unused tail.
    if (BcdClassify(&y) != kDecimalFinite) continue;
    // Just the integers inside the window set its height, so a peak outside it doesn't flatten the
    // bars shown.
    if (i >= start_ && i < end_ && y > ymax_) ymax_ = y;
    lists_->Append(Num(i), y);
  }
  lists_->Finish();
  // A peak of zero would give a window without height, so 0.5 stands in.
  if (ymax_ == Num(0)) ymax_ = Num(5) / Num(10);
}

void DiscreteDistGraph::FillCD() {
  ++computed_;
  lists_->Append(x_, EvalCD(x_));
  ymax_ = Num(0);
  // The index is 64-bit because start_ may lie near the top of the 32-bit integers, where adding
  // count_ would overflow.
  for (int64_t i = start_; i <= int64_t{start_} + count_ - 1 && !lists_->Full(); ++i) {
    ++computed_;
    const DecimalNumber y = EvalCD(Num(i));
    if (y > ymax_) ymax_ = y;
    lists_->Append(Num(i), y);
  }
  lists_->Finish();
  if (ymax_ == Num(0)) ymax_ = Num(5) / Num(10);
}

void DistListPair::Finish() {
  if (!made_) return;
  // Deletes from the end downwards, so the indexes still to be deleted don't shift. Element 0
  // stays even when nothing was written.
  for (int i = count_ - 1; i >= written_ && i >= 1; --i) {
    McsDeleteListElement(kSystem, kDistX, static_cast<uint32_t>(i));
    McsDeleteListElement(kSystem, kDistY, static_cast<uint32_t>(i));
  }
  count_ = written_ > 1 ? written_ : 1;
}

void DiscreteDistGraph::DrawLists(bool trace) {
  GraphDrawStatLists(kDistX, kDistY);
  GraphWindow* w = FrameGraphWindow();
  if (!w) return;
  if (trace) {
    // The trace starts with fields of its own; the probability goes in beside them after.
    UiMessage m;
    m.type = kTraceMessage;
    m.data = 3008;
    m.target = w;
    w->Message(m);
  }
  // In the upper row, beside the trace's fields.
  const DecimalNumber prob = ResultValue("prob");
  GraphShowReadoutsLower(w, &prob, nullptr, "p=", nullptr);
}

// The order matters: filling sets ymax_, the view window is built from it, and the lists are drawn
// in that window.
void DiscreteDistGraph::DrawPD() {
  FillPD();
  ApplyViewWindow();
  DrawLists(true);
}

void DiscreteDistGraph::DrawCD() {
  SysBeginBusy();
  FillCD();
  ApplyViewWindow();
  // The interrupt is looked at once, after the fill; a break shows its error instead of the lists,
  // and the busy state ends on either path.
  if (SysPendingInterrupt() != 0) SysShowError(kBreak, 0);
  else DrawLists(false);
  SysEndBusy();
}

void DiscreteDistGraph::DrawVariant2() { DrawPD(); }
void DiscreteDistGraph::DrawVariant3() { DrawCD(); }

// ---------------------------------------------------------------------------
// The four distributions

BinomialGraph::BinomialGraph(int variant, const DistGraphSource* source)
    : DiscreteDistGraph(kDistBinomial, variant, source) {
  // The parameters are kept twice: as text for Formula, which pastes them into an expression, and
  // as numbers for EvalCD.
  nText_ = ResultText(MsgGetText(kMsgNumtrial));
  pText_ = ResultText("pos");
  trialsValue_ = StaTextToNumber(nText_);
  pValue_ = StaTextToNumber(pText_);
}

std::string BinomialGraph::Formula() const {
  const std::string& n = nText_;
  const std::string& p = pText_;
  // The parentheses keep a parameter that is itself an expression whole. With n = 3, p = 0.5 and x
  // = 1 this is 3 * 0.5 * 0.25 = 0.375.
  std::string out = "(exp(nCrln((" + n + "),#)))*((" + p + ")^#)*((1-(" + p + "))^((" + n + ")-#))";
  return out;
}

DecimalNumber BinomialGraph::EvalCD(const DecimalNumber& x) {
  DecimalNumber out;
  // A nonzero return from the engine turns the value into undefined rather than leaving out unset.
  if (StaBinomialCD(&lower_, x, trialsValue_, pValue_, &out) != 0) BcdSetUndefined(&out);
  return out;
}

PoissonGraph::PoissonGraph(int variant, const DistGraphSource* source)
    : DiscreteDistGraph(kDistPoisson, variant, source) {
  lambdaText_ = ResultText("\xED\x71");
  lambda_ = StaTextToNumber(lambdaText_);
}

std::string PoissonGraph::Formula() const {
  const std::string& l = lambdaText_;
  return "((" + l + ")^#)*(\xEE\x02^-(" + l + "))/#!";
}

DecimalNumber PoissonGraph::EvalCD(const DecimalNumber& x) {
  DecimalNumber out;
  if (StaPoissonCD(&lower_, x, lambda_, &out) != 0) BcdSetUndefined(&out);
  return out;
}

GeometricGraph::GeometricGraph(int variant, const DistGraphSource* source)
    : DiscreteDistGraph(kDistGeometric, variant, source) {
  pText_ = ResultText("pos");
  p_ = StaTextToNumber(pText_);
}

std::string GeometricGraph::Formula() const {
  const std::string& p = pText_;
  // The list may start at 0, where no first success is possible, so the piecewise gives 0 there.
  return "piecewise(#>0,(1-(" + p + "))^(#-1)*(" + p + "),0)";
}

DecimalNumber GeometricGraph::EvalCD(const DecimalNumber& x) {
  DecimalNumber out;
  if (StaGeoCD(&lower_, x, p_, &out) != 0) BcdSetUndefined(&out);
  return out;
}

HypergeometricGraph::HypergeometricGraph(int variant, const DistGraphSource* source)
    : DiscreteDistGraph(kDistHypergeometric, variant, source) {
  nText_ = ResultText("n");
  mText_ = ResultText("M");
  bigNText_ = ResultText("N");
  drawsValue_ = StaTextToNumber(nText_);
  mValue_ = StaTextToNumber(mText_);
  bigNValue_ = StaTextToNumber(bigNText_);
}

std::string HypergeometricGraph::Formula() const {
  const std::string &n = nText_, &M = mText_, &N = bigNText_;
  // Yields 0 when more failures are needed than the population has: N = 10, M = 7, n = 5 and x = 1
  // needs 4 out of 3. With x = 3 it is 35 * 3 / 252, about 0.417, worked out through logarithms so
  // the large counts themselves don't appear.
  return "piecewise(((" + n + ")-#)>(" + N + ")-(" + M + "),0,exp(nCrln((" + M + "),#)+nCrln((" + N + ")-(" + M +
         "),(" + n + ")-#)-nCrln((" + N + "),(" + n + "))))";
}

DecimalNumber HypergeometricGraph::EvalCD(const DecimalNumber& x) {
  DecimalNumber out;
  if (StaHypergeoCD(&lower_, x, drawsValue_, mValue_, bigNValue_, &out) != 0) BcdSetUndefined(&out);
  return out;
}
