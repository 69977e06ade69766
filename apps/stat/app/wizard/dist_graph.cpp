// The distribution graph commands of the continuous distributions, the tests and the
// analysis of variance, their table and the text helpers they build their curves with.
#include "apps/stat/app/wizard/dist_graph.h"

#include <cstdio>
#include <cstring>

#include "apps/graph/app_open_window.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_program.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_sketch.h"
#include "apps/graph/graph_window.h"
#include "apps/stat/app/stat_graph_preparer.h"
#include "apps/stat/app/stat_plot_data.h"
#include "apps/stat/app/stat_system_vars.h"
#include "apps/stat/app/wizard/stat_wizard_pages.h"
#include "apps/stat/app/wizard/stat_wizard_result.h"
#include "apps/stat/engine/sta_lists.h"
#include "apps/stat/engine/sta_special.h"
#include "apps/stat/engine/sta_summary.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"
#include "storage/messages.h"
#include "ui/app_frame.h"
#include "ui/ui_message.h"

namespace {

// Tokens and handheld characters of the stored texts.
constexpr const char* kTokE = "\xE4\x03";      // the constant e
constexpr const char* kTokPi = "\xE4\x02";     // pi
constexpr const char* kTokGe = "\xE0\x01";     // >=
// The kTok texts begin with a byte from 0xE0 to 0xEB, which makes ReadableText convert a text back
// to characters. The kChar texts and the Greek and subscript ones begin with 0xEC to 0xEE and do
// not trigger it.
constexpr const char* kCharE = "\xEE\x02";
constexpr const char* kCharPi = "\xEE\x04";
constexpr const char* kCharInfinity = "\xEE\x05";
constexpr const char* kCharIntegral = "\xEE\x53";
constexpr const char* kCharTimes = "\xEE\x10";
constexpr const char* kSigma = "\xED\x78";
constexpr const char* kMu = "\xED\x72";
constexpr const char* kChiSquare = "\xED\x7C\xED\xF2";
constexpr const char* kSub1 = "\xEC\xF1";
constexpr const char* kSub2 = "\xEC\xF2";
constexpr int kReadoutWindow = GraphWindow::kNumber;
// Cls, delivered so that the window redraws with the new view window.
constexpr uint16_t kClsMessage = 3013 * 16 + 136;

DecimalNumber Num(int n) {
  DecimalNumber d;
  BcdFromInt(n, &d);
  return d;
}

// Fractions are given as text so that they become decimals directly, without passing through a
// binary floating-point value.
DecimalNumber Num(const char* text) {
  DecimalNumber d;
  BcdFromText(text, &d);
  return d;
}

bool Finite(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalFinite; }

// Fills "%s" of a format with the arguments in order.
std::string Fill(const char* format, std::initializer_list<const std::string*> args) {
  // Inserted arguments are not scanned again, so a percent sign inside one is harmless. A "%s"
  // left over after the last argument is copied as it stands. "(%s)/2" with "5" gives "(5)/2".
  std::string out;
  auto arg = args.begin();
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's' && arg != args.end()) {
      out += **arg++;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

void ProcessPending() {
  if (MessageQueue* q = UiGetMessageQueue()) q->ProcessPending();
}

// The curves and regions a previous graph drew stay in the graph window's list while it is
// short, and a redraw would bring them back over the new graph: a graph starts from the
// window's own graphs.
void DropTemporaryGraphs() {
  GraphWindow* w = FrameGraphWindow();
  // Only the unbroken run of temporary entries at the end of the list is popped; the loop stops at
  // the first entry that is not temporary.
  GraphPlotter* p = w ? w->Plotter() : nullptr;
  while (p && p->functionCount > 0 && p->Function(p->functionCount - 1)->temporary) p->PopFunction();
}

}  // namespace

GraphWindow* FrameGraphWindow() {
  AppFrame* frame = CurrentAppFrame();
  if (!frame) return nullptr;
  // The active pane is preferred and the other one is tried next. The result is null without a
  // frame or when neither pane holds a graph window, so callers test it before use.
  AppWindow* active = frame->Active();
  if (active && active->type == GraphWindow::kNumber) return dynamic_cast<GraphWindow*>(active);
  AppWindow* other = frame->OtherPane(active);
  if (other && other->type == GraphWindow::kNumber) return dynamic_cast<GraphWindow*>(other);
  return nullptr;
}

// ---------------------------------------------------------------------------
// The table

const DistGraphPair kStatGraphTable[kStatGraphTableSize] = {
    {1, 0}, {1, 1}, {1, 0}, {1, 0},                  // z tests
    {2, 0}, {2, 1}, {2, 9},                          // t tests
    {3, 0}, {4, 1}, {8, 0}, {0, 0},                  // chi-square, F, ANOVA, two-way ANOVA
    {1, 6}, {1, 7}, {1, 4}, {1, 5}, {2, 6}, {2, 7},  // intervals
    {1, 2}, {1, 3}, {1, 8},                          // NormPD, NormCD, InvNormCD
    {2, 2}, {2, 3}, {3, 2}, {3, 3}, {4, 2}, {4, 3},  // t, chi-square, F
    {5, 2}, {5, 3}, {6, 2}, {6, 3}, {7, 2}, {7, 3},  // binomial, Poisson, geometric
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},  // 32 to 37: inverse distributions
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
    {9, 2}, {9, 3},  // 53, 54: hypergeometric PD and CD
    {0, 0},          // 55: inverse hypergeometric
    {3, 0},          // 56: chi-square goodness of fit
};

DistGraphPair StatGraphTableEntry(int command) {
  // A number outside the table answers the same {0, 0} pair that the table holds for the inverse
  // distributions, so callers need no range test of their own.
  if (command < 0 || command >= kStatGraphTableSize) return {0, 0};
  return kStatGraphTable[command];
}

// ---------------------------------------------------------------------------
// The wizard as a source

std::string WizardGraphSource::ResultValueText(const std::string& name) const {
  // An empty text stands for no value, whether the result page is missing or has no row with this
  // label. DistGraphCommand builds its fallbacks on that.
  if (!result_) return "";
  const int k = result_->RowWithLabel(name.c_str());
  return k < 0 ? "" : result_->ValueText(k, result_->SelectedCalculation());
}

std::string WizardGraphSource::InputText(const std::string& name) const {
  if (!input_) return "";
  // The inputs are read for the calculation selected on the result page, or for calculation 0
  // while there is no result.
  return input_->ArgValueText(name.c_str(), result_ ? result_->SelectedCalculation() : 0);
}

// Without an input page the answer is 0, which ShadeTail draws as the two-sided case.
int WizardGraphSource::Tail() const { return input_ ? input_->ChoiceIndex() : 0; }

bool WizardGraphSource::ListRow(int labelMessage, std::string* folder, std::string* name) const {
  // Without an input page this is false and the two strings are left alone; the caller must not
  // use them then.
  return input_ && input_->ListRowSource(labelMessage, folder, name);
}

bool WizardGraphSource::FactorList(int k, std::string* folder, std::string* name) const {
  return input_ && input_->ListSource(k, folder, name);
}

// ---------------------------------------------------------------------------
// Text helpers

std::string ReadableText(const std::string& text) {
  bool tokens = false;
  // The bytes are taken as unsigned because plain char may be signed, and 0xE4 would then compare
  // as a negative number and never match.
  for (unsigned char c : text) tokens = tokens || (c >= 0xE0 && c <= 0xEB);
  if (!tokens) return text;
  MbString out;
  DetokenTextString(&out, text.c_str());
  return out.Text();
}

DecimalNumber StaTextToNumber(const std::string& text) {
  DecimalNumber out;
  // The text is made readable first, so texts with stored tokens and texts with plain characters
  // can be mixed in one expression.
  EvalTextToNumber(ReadableText(text).c_str(), &out, 0);
  return out;
}

std::string ReplaceChar(const std::string& text, char c, const std::string& by) {
  std::string out;
  // Text put in is not searched again, so the replacement may itself contain c.
  for (char ch : text) {
    if (ch == c) out += by;
    else out += ch;
  }
  return out;
}

std::string TokeniseNames(const std::string& text) {
  std::unique_ptr<char[]> out(new char[kTokBufferSize]());
  int length = 0;
  // When the text cannot be tokenised it is returned unchanged, so the caller still has a formula
  // to use.
  if (TextToTokens(text.c_str(), out.get(), &length) != 0) return text;
  return std::string(out.get(), static_cast<size_t>(length));
}

std::string StandardText(const DecimalNumber& x) {
  // Infinity has a text, but any other value that is not finite gives an empty one. ResultText
  // takes that as the sign to look at the inputs instead.
  if (!Finite(x) && !x.IsInfinite()) return "";
  char text[kNumTextSize] = {};
  BcdToTextStandard(&x, text);
  return text;
}

std::string FixOneText(const DecimalNumber& x) {
  char text[kNumTextSize] = {};
  BcdToTextFix(&x, text, 1);
  return text;
}

std::string IntegralText(const std::string& f, const std::string& a, const std::string& b) {
  // The integral is evaluated as a text over x, with 0.001 as its last argument. For f "x", a "0"
  // and b "2" the text in the brackets is "x,x,0,2,0.001". The answer is empty when the evaluation
  // yields no usable number.
  return StandardText(StaTextToNumber(std::string(kCharIntegral) + "(" + f + ",x," + a + "," + b + ",0.001)"));
}

std::string StandardNormalDensityText() {
  // This is the curve for mean 0 and deviation 1; it serves the z tests and the areas whose bounds
  // are already z values.
  return std::string("(") + kTokE + "^(-.5*x^2))/((2*" + kTokPi + ")^.5)";
}

std::string NormalDensityText(const std::string& mu, const std::string& sigma) {
  // Each argument is put in brackets so that a signed value or an expression keeps its meaning: a
  // mean of -2 gives x-(-2).
  const std::string format = std::string("(") + kTokE + "^(-.5*((x-(%s))/(%s))^2))/(((2*" + kTokPi + ")^.5)*(%s))";
  return Fill(format.c_str(), {&mu, &sigma, &sigma});
}

std::string TDensityText(const std::string& df) {
  // This is the bare shape, whose height at x = 0 is 1. It still needs a factor that makes the
  // area under it 1.
  const std::string bare = Fill("1/((1+(x^2)/(%s))^(((%s)+1)/2))", {&df, &df});
  const DecimalNumber v = StaTextToNumber(df);
  // From 100 degrees of freedom on, a fixed factor replaces the numerical integral. It is the peak
  // height of the density at df = 100, and the true factor changes little above that.
  if (Finite(v) && v >= Num(100)) return "0.397946187*" + bare;
  // Below 100 the factor is one over the integral of the bare shape over the whole line.
  return "(1/" + IntegralText(bare, std::string("-") + kCharInfinity, kCharInfinity) + ")*" + bare;
}

std::string ChiDensityText(const std::string& df, bool restricted) {
  const std::string format = std::string("(x^(((%s)/2)-1))*") + kCharE + "^(-.5*x)";
  const std::string bare = TokeniseNames(Fill(format.c_str(), {&df}));
  const DecimalNumber v = StaTextToNumber(df);
  // With df = 1 the shape is x^(-1/2) * e^(-x/2), which grows without bound towards 0, where the
  // integration starts. Its exact area, the square root of 2 * pi, is used instead of integrating.
  const std::string c = Finite(v) && v == Num(1) ? "2.506628268" : IntegralText(bare, "0", kCharInfinity);
  std::string out = "(1/" + c + ")*" + bare;
  // The domain condition is added last, so it never becomes part of the text that IntegralText
  // integrates.
  if (restricted) out += std::string("|x") + kTokGe + "0";
  return out;
}

std::string FDensityText(const std::string& d1, const std::string& d2, bool restricted) {
  // The density is put together as a sum of base-10 logarithms and raised at the end, so large
  // powers do not overflow or vanish on the way. For d1 = 4 and d2 = 6 this is 2*log(x/(x+1.5)) +
  // 3*log(1-x/(x+1.5)) - log(x).
  const std::string l = Fill("(%s)/2*log((x/(x+((%s)/(%s)))))+(%s)/2*log(1-(x/(x+((%s)/(%s)))))-log(x)",
                             {&d1, &d2, &d1, &d2, &d2, &d1});
  std::string b;
  // The comparison is on the text, in the one-decimal form that MinusOneText produces. For two
  // ones the beta function of 1/2 and 1/2 is exactly pi.
  const bool one1 = d1 == "1.0", one2 = d2 == "1.0";
  if (one1 && one2) {
    b = std::string("log(") + kTokPi + ")";
  } else {
    DecimalNumber t;
    if (one1 || one2) StaLnBetaHalf(StaTextToNumber((one1 ? d2 : d1) + "/2"), &t);
    else StaLnBeta(StaTextToNumber(d1 + "/2"), StaTextToNumber(d2 + "/2"), &t);
    // t is a natural logarithm, while the formula uses log to base 10, hence the division by
    // ln(10).
    b = "(" + StandardText(t) + "/ln(10))";
  }
  std::string out = TokeniseNames("10^(" + l + "-" + b + ")");
  // The limit of 6 lies beyond the right edge of 5 that FGraphCommand sets, so the curve still
  // runs to the edge of the window.
  if (restricted) out += std::string("|6>x") + kTokGe + "0";
  return out;
}

// ---------------------------------------------------------------------------
// DistGraphCommand

DistGraphCommand::DistGraphCommand(int family, int variant, const DistGraphSource* source)
    : family_(family), variant_(variant), source_(source) {}

DistGraphCommand::~DistGraphCommand() = default;

void DistGraphCommand::WriteViewWindow(ViewWindowRecord* values, bool notify) {
  // The values are stored before the message goes out, because the window redraws from the stored
  // view window. Pending messages are then processed, so that redraw is done before the caller
  // draws its curve.
  ViewWindowWrite(*values);
  if (!notify) return;
  if (GraphWindow* w = FrameGraphWindow()) {
    UiMessage m;
    m.type = kClsMessage;
    m.data = 3013;
    m.target = w;
    w->Message(m);
  }
  ProcessPending();
}

void DistGraphCommand::ApplyViewWindow() {
  // The current values are read first, so that whatever a SetViewWindow leaves alone keeps its
  // setting.
  ViewWindowRecord values{};
  ViewWindowRead(&values);
  SetViewWindow(&values);
  WriteViewWindow(&values, true);
}

// Preset 3203 holds for families without a SetViewWindow of their own; chi-square and F choose
// their own ranges.
void DistGraphCommand::SetViewWindow(ViewWindowRecord* values) { ViewWindowPreset(values, 3203); }

void DistGraphCommand::Run() {
  // The order matters: messages still waiting are handled first, then old curves go, then the view
  // window is set, and only then is anything drawn. A later clear would take the new graph away.
  ProcessPending();
  DropTemporaryGraphs();
  // The regression test is left out because its drawing takes the view ranges from the data lists.
  if (variant_ != kDistLinRegTTest) ApplyViewWindow();
  switch (variant_) {
    case 1: DrawVariant1(); break;
    case 2: DrawVariant2(); break;
    case 3: DrawVariant3(); break;
    case 4: DrawVariant4(); break;
    case 5: DrawVariant5(); break;
    case 6: DrawVariant6(); break;
    case 7: DrawVariant7(); break;
    case 8: DrawVariant8(); break;
    case 9: DrawVariant9(); break;
    default: DrawVariant0(); break;
  }
}

DecimalNumber DistGraphCommand::ResultValue(const std::string& name) const {
  const std::string text = source_ ? source_->ResultValueText(name) : "";
  // A value of the page is one expression; anything else reads as no value.
  if (!text.empty() && !StatWizSingleArgument(text)) return StaTextToNumber("");
  return StaTextToNumber(text);
}

DecimalNumber DistGraphCommand::ResultValueByMessage(int number) const { return ResultValue(MsgGetText(number)); }

std::string DistGraphCommand::ResultText(const std::string& name) const {
  const std::string text = StandardText(ResultValue(name));
  // A result value comes back in standard form. Without one, the text of the input row with the
  // same name is returned as it was entered, so parameters that the result page does not list can
  // still be used.
  if (!text.empty() || !source_) return text;
  return source_->InputText(name);
}

std::string DistGraphCommand::DfText() const {
  const std::string df = source_ ? source_->ResultValueText("df") : "";
  // An error word in the "df" row counts as missing. The fallback is n - 1 with one decimal, so n
  // = 12 gives "11.0".
  if (!df.empty() && df != "Error" && df != "Undefined") return df;
  return FixOneText(ResultValue("n") - Num(1));
}

std::string DistGraphCommand::MinusOneText(const std::string& name) const {
  // One decimal is the form FDensityText tests for: a sample size of 2 gives "1.0".
  return FixOneText(ResultValue(name) - Num(1));
}

void DistGraphCommand::PeakWindow(ViewWindowRecord* values, const DecimalNumber& h) {
  // The curve gets a quarter of its peak height as room above it and below the axis. A peak of 0.4
  // gives a window from -0.1 to 0.5.
  values->values[kVwYMax] = Num("1.25") * h;
  values->values[kVwYMin] = Num("-0.25") * h;
}

bool DistGraphCommand::Draw(const std::string& f) { return GraphWindowShowAndDraw(ReadableText(f).c_str()) == 0; }

void DistGraphCommand::Shade(const std::string& f, const DecimalNumber& lower, const DecimalNumber& upper) {
  // Empty or reversed bounds draw nothing. ShadeTail relies on this for values that lie outside
  // the window.
  if (!(lower < upper)) return;
  // The region's curve leaves out the density's domain condition ("|x>=0", "|6>x>=0"), which
  // the bounds keep to anyway: inside the list of the pair it left the region undrawn.
  const size_t bar = f.rfind('|');
  const std::string curve = bar == std::string::npos ? f : f.substr(0, bar);
  MbString tokens;
  int error = 0;
  // The pair {0,curve} makes the x axis one edge of the region and the density the other. If the
  // pair cannot be tokenised the region is left out, but the curve already drawn stays.
  TokenTextString(&tokens, MbString(ReadableText("{0," + curve + "}").c_str()), &error);
  if (error) return;
  GraphShadeCommand(tokens.Text(), &lower, &upper, 0);
}

void DistGraphCommand::ShadeTail(const std::string& f, const std::string& name, int tail, const DecimalNumber& lower,
                                 const DecimalNumber& upper) {
  const DecimalNumber v = ResultValue(name);
  switch (tail) {
    case 0: {
      // The two-sided case mirrors the statistic: z = -1.5 shades -4 to -1.5 and 1.5 to 4. With z
      // = 5 both pairs of bounds are reversed and nothing is shaded.
      DecimalNumber a = v;
      BcdAbs(&a);
      Shade(f, lower, DecNegated(a));
      Shade(f, a, upper);
      break;
    }
    case 1:
    case 52: Shade(f, lower, v); break;
    case 2:
    case 54: Shade(f, v, upper); break;
    case 53:
      // Code 53 shades both sides of v itself, unlike case 0, which leaves the middle free.
      Shade(f, lower, v);
      Shade(f, v, upper);
      break;
    default: break;
  }
}

void DistGraphCommand::DrawAtX(const std::string& f, const DecimalNumber& x) {
  // When the curve cannot be drawn, the read-outs and the segment are skipped too.
  if (!Draw(f)) return;
  const DecimalNumber prob = ResultValue("prob");
  // The read-outs bring the window up to date, which redraws its graphs but no sketch: the
  // segment comes after them.
  GraphProgramShowReadouts("x=", x, "y=", prob, kReadoutWindow);
  if (GraphWindow* w = FrameGraphWindow()) SketchDrawLine(x, Num(0), x, prob, w, 0);
}

void DistGraphCommand::ShadeBetween(const std::string& f, const DecimalNumber& lower, const DecimalNumber& upper) {
  if (!Draw(f)) return;
  Shade(f, lower, upper);
  // The bounds are shown first and the probability goes below them, so both pairs can be read
  // together.
  GraphProgramShowReadouts("Lower=", lower, "Upper=", upper, kReadoutWindow);
  // Into the window as it is: another check would redraw it and take the first pair away.
  const DecimalNumber prob = ResultValue("prob");
  if (GraphWindow* w = FrameGraphWindow()) GraphShowReadoutsLower(w, &prob, nullptr, "p=", nullptr);
}

bool DistGraphCommand::ListRange(const std::string& folder, const std::string& name, int n, DecimalNumber* min,
                                 DecimalNumber* max) {
  if (StaListMinMax(StatListRef{folder.c_str(), name.c_str()}, min, max) != 0) return false;
  // The margin is one n-th of the spread on each side: values from 0 to 20 with n = 10 give -2 to
  // 22. A list of equal values gets no margin.
  const DecimalNumber margin = (*max - *min) / Num(n);
  *min = *min - margin;
  *max = *max + margin;
  return true;
}

// ---------------------------------------------------------------------------
// Normal

void NormalGraphCommand::DrawVariant0() {
  const std::string f = StandardNormalDensityText();
  if (!Draw(f)) return;
  // The shading ends at -4 and 4, so the tails are drawn only as far as that.
  ShadeTail(f, "z", source_ ? source_->Tail() : 0, Num(-4), Num(4));
  GraphProgramShowReadouts("z=", ResultValue("z"), "p=", ResultValue("prob"), kReadoutWindow);
}

std::string NormalGraphCommand::NormalWindow() {
  const DecimalNumber sigma = ResultValue(kSigma);
  const DecimalNumber mu = ResultValue(kMu);
  const std::string sigmaText = ResultText(kSigma);
  ViewWindowRecord values{};
  ViewWindowRead(&values);
  // This replaces the range that Run has just set, because the curve is drawn in units of x, not
  // z. A mean of 50 and a deviation of 5 give 30 to 70, and the peak of about 0.0798 gives a top
  // of about 0.0997.
  values.values[kVwXMin] = mu - Num(4) * sigma;
  values.values[kVwXMax] = mu + Num(4) * sigma;
  values.values[kVwXScl] = Num(1);
  PeakWindow(&values, StaTextToNumber(std::string("1/(((2*") + kCharPi + ")^0.5)" + sigmaText + ")"));
  values.values[kVwYScl] = Num("0.1");
  // The window must be written before the returned text is drawn; callers get the text only after
  // that, so the order holds.
  WriteViewWindow(&values, true);
  return NormalDensityText(ResultText(kMu), sigmaText);
}

void NormalGraphCommand::DrawVariant2() { DrawAtX(NormalWindow(), ResultValue("x")); }

void NormalGraphCommand::DrawVariant3() {
  // The bounds are z values, so the standard curve and the view window from Run fit whatever the
  // mean and deviation are.
  ShadeBetween(StandardNormalDensityText(), ResultValueByMessage(kMsgZLow), ResultValueByMessage(kMsgZUp));
}

void NormalGraphCommand::DrawVariant6() {
  // The intervals draw nothing; the deviation of the difference is only put together.
  const std::string s1 = ResultText(std::string("s\xED\xE6") + kSub1), n1 = ResultText(std::string("n") + kSub1);
  const std::string s2 = ResultText(std::string("s\xED\xE6") + kSub2), n2 = ResultText(std::string("n") + kSub2);
  // The variances of the two means are added: deviations 3 and 4 with sizes 9 and 16 give the root
  // of 1 + 1, about 1.414.
  deviation_ = Fill("(((((%s)^2)/(%s))+(((%s)^2)/(%s)))^.5)", {&s1, &n1, &s2, &n2});
}

void NormalGraphCommand::DrawVariant8() {
  const std::string f = NormalWindow();
  if (!Draw(f)) return;
  const int tail = source_ ? source_->Tail() : 0;
  const std::string x1 = std::string("x") + kSub1 + "InvN", x2 = std::string("x") + kSub2 + "InvN";
  // The central case has two results and shades between them. The other cases have a single bound,
  // x1, and go through ShadeTail.
  if (tail == 53) {
    Shade(f, ResultValue(x1), ResultValue(x2));
    GraphProgramShowReadouts("x1=", ResultValue(x1), "x2=", ResultValue(x2), kReadoutWindow);
    return;
  }
  const std::string sigma = ResultText(kSigma), mu = ResultText(kMu);
  // The limits are the same four deviations around the mean that NormalWindow uses for the view
  // window, so the shading reaches the window's edges.
  const DecimalNumber lower = StaTextToNumber("-4*" + sigma + "+" + mu);
  const DecimalNumber upper = StaTextToNumber("4*" + sigma + "+" + mu);
  ShadeTail(f, x1, tail, lower, upper);
  GraphProgramShowReadouts("x1=", ResultValue(x1), kReadoutWindow);
}

// ---------------------------------------------------------------------------
// Student t

void TGraphCommand::DrawVariant0() {
  // The degrees of freedom come from the result page or, failing that, from n - 1, and the curve
  // is built from their text.
  const std::string f = TDensityText(DfText());
  if (!Draw(f)) return;
  ShadeTail(f, "t", source_ ? source_->Tail() : 0, Num(-4), Num(4));
  GraphProgramShowReadouts("t=", ResultValue("t"), "p=", ResultValue("prob"), kReadoutWindow);
}

void TGraphCommand::DrawVariant2() { DrawAtX(TDensityText(DfText()), ResultValue("x")); }

void TGraphCommand::DrawVariant3() {
  ShadeBetween(TDensityText(DfText()), ResultValueByMessage(kMsgTLow), ResultValueByMessage(kMsgTUp));
}

void TGraphCommand::DrawVariant9() {
  std::string folders[3], names[3];
  // All three list rows must be found; the loop returns before anything is allocated if one is
  // missing.
  const int labels[3] = {kMsgXList, kMsgYList, kMsgFreq};
  for (int i = 0; i < 3; ++i)
    if (!source_ || !source_->ListRow(labels[i], &folders[i], &names[i])) return;
  const std::string a = ResultText("a"), b = ResultText("b");
  // The formula is for evaluation and the display text is the title of both plots. With b = 2 and
  // a = 1 the formula is "2*x+1".
  const std::string formula = b + "*x+" + a;
  const std::string display = "y=" + b + kCharTimes + "x+" + a;
  // The parentheses set every slot to null, and slots other than 1 and 2 stay so. The array and
  // its plots are handed to GraphOpenStatItems at the end and are not released here.
  auto** items = new StatGraphPlot*[kStatPlotCount]();
  for (int i = 1; i <= 2; ++i) {
    auto* p = new StatPlotData();
    items[i] = p;
    p->shown = 1;
    // Item 1 is the regression line with its formula and item 2 the scatter of the same lists.
    p->graphType = static_cast<int16_t>(i == 1 ? kStatGraphLinearR : kStatGraphScatter);
    if (i == 1) p->SetFormula(formula.c_str());
    p->SetTitle(display.c_str());
    p->SetXList(folders[0].c_str(), names[0].c_str());
    p->SetYList(folders[1].c_str(), names[1].c_str());
    p->SetZList(folders[2].c_str(), names[2].c_str());
  }
  DecimalNumber min, max;
  // The ranges are set before the plots open, so that they are drawn in them. The margin is a
  // tenth of the spread for x and a fifth for y; a list without a range leaves that axis as it
  // was.
  if (ListRange(folders[0], names[0], 10, &min, &max)) StaSetViewRange(min, max, true);
  if (ListRange(folders[1], names[1], 5, &min, &max)) StaSetViewRange(min, max, false);
  GraphOpenStatItems(items);
}

// ---------------------------------------------------------------------------
// Chi-square

void ChiGraphCommand::SetViewWindow(ViewWindowRecord* values) {
  const DecimalNumber df = StaTextToNumber(DfText());
  values->values[kVwXMin] = Num(0);
  // The right edge grows with the degrees of freedom, as the bulk of the curve moves right: df =
  // 10 gives 11.571458 + 14.735396, about 26.3.
  values->values[kVwXMax] = Num("1.1571458") * df + Num("14.735396");
  values->values[kVwXScl] = Num(1);
  values->values[kVwYMin] = Num("-0.15");
  values->values[kVwYMax] = Num("0.5");
  values->values[kVwYScl] = Num(1);
}

void ChiGraphCommand::DrawVariant0() {
  const std::string f = ChiDensityText(DfText(), false);
  if (!Draw(f)) return;
  const DecimalNumber chi = ResultValue(kChiSquare);
  ViewWindowRecord values{};
  // The right end of the tail is read back from the view window, so it follows the edge that
  // SetViewWindow computed. A statistic beyond that edge shades nothing.
  ViewWindowRead(&values);
  Shade(f, chi, values.values[kVwXMax]);
  GraphProgramShowReadouts((std::string(kChiSquare) + "=").c_str(), chi, "p=", ResultValue("prob"), kReadoutWindow);
}

void ChiGraphCommand::DrawVariant2() { DrawAtX(ChiDensityText(DfText(), true), ResultValue("x")); }

void ChiGraphCommand::DrawVariant3() {
  ShadeBetween(ChiDensityText(DfText(), true), ResultValueByMessage(kMsgLower), ResultValueByMessage(kMsgUpper));
}

// ---------------------------------------------------------------------------
// F

void FGraphCommand::SetViewWindow(ViewWindowRecord* values) {
  values->values[kVwXMin] = Num(0);
  // The same 5 is the right end of the shading in DrawVariant1; change both together.
  values->values[kVwXMax] = Num(5);
  values->values[kVwXScl] = Num(1);
  values->values[kVwYMin] = Num("-0.6");
  values->values[kVwYMax] = Num("2.0");
  values->values[kVwYScl] = Num(1);
}

void FGraphCommand::DrawVariant1() {
  // Numerator and denominator degrees of freedom are the two sample sizes less one, in the text
  // form FDensityText expects.
  const std::string d1 = MinusOneText(std::string("n") + kSub1);
  const std::string d2 = MinusOneText(std::string("n") + kSub2);
  const std::string f = FDensityText(d1, d2, true);
  if (!Draw(f)) return;
  const DecimalNumber F = ResultValueByMessage(1070);
  const int tail = source_ ? source_->Tail() : 0;
  const DecimalNumber zero = Num(0), five = Num(5);
  if (tail == 1) {
    Shade(f, zero, F);
  } else if (tail == 2) {
    Shade(f, F, five);
  } else if (tail == 0) {
    // In the two-sided case F and 1/F bound the two tails, the smaller one on the left. F = 2.5
    // shades 0 to 0.4 and 2.5 to 5, and F = 0.4 shades the same two regions.
    const DecimalNumber inverse = Num(1) / F;
    Shade(f, zero, F < inverse ? F : inverse);
    Shade(f, F > inverse ? F : inverse, five);
  }
  GraphProgramShowReadouts("F=", F, "p=", ResultValue("prob"), kReadoutWindow);
}

// The distribution pages name their degrees of freedom directly; ResultText takes them from the
// result rows or else from the inputs.
std::string FGraphCommand::PageDensity() { return FDensityText(ResultText("n:df"), ResultText("d:df"), true); }

void FGraphCommand::DrawVariant2() { DrawAtX(PageDensity(), ResultValue("x")); }

void FGraphCommand::DrawVariant3() {
  ShadeBetween(PageDensity(), ResultValueByMessage(kMsgLower), ResultValueByMessage(kMsgUpper));
}

// ---------------------------------------------------------------------------
// One-way analysis of variance

void AnovaGraphCommand::Run() {
  // This replaces the common Run: it opens box plots through the statistics graphs and sets no
  // view window of its own.
  ProcessPending();
  StatGraphSetting settings[kStatPlotCount - 1];
  int count = 0;
  for (int k = 0; k < 6 && source_; ++k) {
    std::string folder, name;
    // The setting's name fields hold 8 bytes and a terminator, so this test must stay ahead of the
    // strcpy calls below. Skipped factors leave no gap, because count advances only for accepted
    // ones.
    if (!source_->FactorList(k, &folder, &name) || folder.size() > 8 || name.size() > 8) continue;
    StatGraphSetting& s = settings[count++];
    s.on = true;
    s.graphType = kStatGraphMedBox;
    std::strcpy(s.xFolder, folder.c_str());
    std::strcpy(s.xList, name.c_str());
    std::strcpy(s.yFolder, folder.c_str());
    std::strcpy(s.yList, name.c_str());
    std::strcpy(s.freqFolder, "system");
    std::strcpy(s.freqList, "1");
    s.markType = kStatMarkSquare;
  }
  StatPlotData* plots[kStatPlotCount];
  // Every slot gets a plot before the preparer runs; which of them are really used is read
  // afterwards from their shown mark.
  for (StatPlotData*& p : plots) p = new StatPlotData();
  StatGraphPreparer preparer;
  const int code = preparer.PrepareSettings(settings, plots, 0, count);
  auto** items = new StatGraphPlot*[kStatPlotCount]();
  // The window takes the shown plots only.
  for (int i = 0; i < kStatPlotCount; ++i) {
    // Each plot either moves into items or is deleted, so none is lost and none has two owners.
    if (plots[i]->shown) items[i] = plots[i];
    else delete plots[i];
  }
  // After an error the array is released here together with the plots in it; otherwise it passes
  // to GraphOpenStatItems.
  if (code != 0) StatPlotArrayRelease(items);
  else GraphOpenStatItems(items);
}

// ---------------------------------------------------------------------------
// The factory

std::unique_ptr<DistGraphCommand> CreateDistGraphCommand(int family, int variant, const DistGraphSource* source) {
  // DistGraphCommand keeps the source as a plain pointer, so the source must outlive the command.
  // A family without a graph gives null, which the caller has to test before Run.
  switch (family) {
    case kDistNormal: return std::make_unique<NormalGraphCommand>(family, variant, source);
    case kDistT: return std::make_unique<TGraphCommand>(family, variant, source);
    case kDistChi: return std::make_unique<ChiGraphCommand>(family, variant, source);
    case kDistF: return std::make_unique<FGraphCommand>(family, variant, source);
    case kDistBinomial: return std::make_unique<BinomialGraph>(variant, source);
    case kDistPoisson: return std::make_unique<PoissonGraph>(variant, source);
    case kDistGeometric: return std::make_unique<GeometricGraph>(variant, source);
    case kDistAnova: return std::make_unique<AnovaGraphCommand>(family, variant, source);
    case kDistHypergeometric: return std::make_unique<HypergeometricGraph>(variant, source);
    default: return nullptr;
  }
}
