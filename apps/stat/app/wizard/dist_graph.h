// The distribution graphs of the wizard's results: one short-lived command object per graph,
// created by family and variant, run once and deleted. A command sets the graph window's view
// window, builds the curve of the distribution as command text, has the graph window draw and
// shade it and shows the result values as read-outs; the discrete distributions store their
// probabilities as the lists "DistX" and "DistY" of "system" and have them drawn as a
// statistics graph; the linear regression t test and the one-way analysis of variance open
// the statistics graph with prepared plots.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "numtext/decimal.h"

class GraphWindow;
struct ViewWindowRecord;
class StatWizardInputPage;
class StatWizardResultPage;

// Where a graph reads its values: the result set of the calculation (the value text of a
// name, empty when absent) and the page that ran it.
class DistGraphSource {
 public:
  virtual ~DistGraphSource() = default;
  // The value text of the result of that name, "" when the result set has none.
  virtual std::string ResultValueText(const std::string& name) const = 0;
  // The text of the page's input of that name.
  virtual std::string InputText(const std::string& name) const = 0;
  // The tail setting: 0, 1, 2 for the tests; 52 Left, 53 Center, 54 Right for the inverses.
  virtual int Tail() const = 0;
  // The folder and name of the list row labelled with message 2074, 2075 or 2076.
  virtual bool ListRow(int labelMessage, std::string* folder, std::string* name) const = 0;
  // The folder and name of factor list k (0 to 5).
  virtual bool FactorList(int k, std::string* folder, std::string* name) const = 0;
};

// The wizard's pages as a graph's source: the result page's rows for its selected
// calculation, the input page's rows.
class WizardGraphSource : public DistGraphSource {
 public:
  WizardGraphSource(const StatWizardInputPage* input, const StatWizardResultPage* result)
      : input_(input), result_(result) {}
  std::string ResultValueText(const std::string& name) const override;
  std::string InputText(const std::string& name) const override;
  int Tail() const override;
  bool ListRow(int labelMessage, std::string* folder, std::string* name) const override;
  bool FactorList(int k, std::string* folder, std::string* name) const override;

 private:
  const StatWizardInputPage* input_;
  const StatWizardResultPage* result_;
};

// Families and variants.
enum DistFamily { kDistNone = 0, kDistNormal = 1, kDistT = 2, kDistChi = 3, kDistF = 4, kDistBinomial = 5,
                  kDistPoisson = 6, kDistGeometric = 7, kDistAnova = 8, kDistHypergeometric = 9 };
enum DistVariant { kDistTest = 0, kDistTwoSampleTest = 1, kDistPD = 2, kDistCD = 3, kDistInverse = 8,
                   kDistLinRegTTest = 9 };

struct DistGraphPair {
  int family;
  int variant;
};
// The family and variant of each calculation index (the wizard's command), 57 of them; {0, 0}
// draws nothing.
inline constexpr int kStatGraphTableSize = 57;
extern const DistGraphPair kStatGraphTable[kStatGraphTableSize];
// The pair of a command; {0, 0} outside the table.
DistGraphPair StatGraphTableEntry(int command);

// The message numbers the graphs read values by.
inline constexpr int kMsgLower = 747;
inline constexpr int kMsgUpper = 748;
inline constexpr int kMsgZLow = 2077;
inline constexpr int kMsgZUp = 2078;
inline constexpr int kMsgTLow = 2079;
inline constexpr int kMsgTUp = 2080;
inline constexpr int kMsgNumtrial = 2082;
inline constexpr int kMsgXList = 2074;
inline constexpr int kMsgYList = 2075;
inline constexpr int kMsgFreq = 2076;

// Text helpers. StaTextToNumber evaluates a command text (readable, tokens allowed) through
// the engine; a text that does not evaluate to a real number gives an error value.
DecimalNumber StaTextToNumber(const std::string& text);
// A text with two-byte tokens as the readable text the engine's reader takes (the token's
// name in place of each token).
std::string ReadableText(const std::string& text);
// Every byte c replaced by the text by.
std::string ReplaceChar(const std::string& text, char c, const std::string& by);
// The command names of a text replaced by their two-byte tokens; the text as it is when it
// does not tokenise.
std::string TokeniseNames(const std::string& text);
// The integral of f over x from a to b (tolerance 0.001) as the text of its value.
std::string IntegralText(const std::string& f, const std::string& a, const std::string& b);
// A number in the standard format; "" for an error or undefined value.
std::string StandardText(const DecimalNumber& x);
// A number with one decimal (fixed format).
std::string FixOneText(const DecimalNumber& x);

// The graph window of the frame: the active pane's when it is one, else the other pane's.
GraphWindow* FrameGraphWindow();

// The density texts.
std::string StandardNormalDensityText();
std::string NormalDensityText(const std::string& mu, const std::string& sigma);
// The t density with df: the constant 0.397946187 from df 100, the integral below.
std::string TDensityText(const std::string& df);
// The chi-square density with df: the constant 2.506628268 for df 1, the integral from 0 to
// infinity otherwise; restricted to x >= 0 when restricted is set (the PD and CD pages).
std::string ChiDensityText(const std::string& df, bool restricted);
// The F density with d1 and d2 (df texts), restricted to 0 <= x < 6.
std::string FDensityText(const std::string& d1, const std::string& d2, bool restricted);

class DistListPair;

class DistGraphCommand {
 public:
  DistGraphCommand(int family, int variant, const DistGraphSource* source);
  DistGraphCommand(const DistGraphCommand&) = delete;
  DistGraphCommand& operator=(const DistGraphCommand&) = delete;

  // Reads the view window, SetViewWindow, writes it back and has the graph window redraw.
  virtual void ApplyViewWindow();
  // The preset of menu command 3203: x from -4 to 4, y from -0.15 to 0.5.
  virtual void SetViewWindow(ViewWindowRecord* values);
  virtual void DrawVariant0() {}
  virtual void DrawVariant1() { DrawVariant0(); }
  virtual void DrawVariant2() {}
  virtual void DrawVariant3() {}
  virtual void DrawVariant4() {}
  virtual void DrawVariant5() {}
  virtual void DrawVariant6() {}
  virtual void DrawVariant7() {}
  virtual void DrawVariant8() {}
  virtual void DrawVariant9() {}
  virtual ~DistGraphCommand();
  // Pending messages processed, the view window applied (not for variant 9), the variant drawn.
  virtual void Run();

  int Family() const { return family_; }
  int Variant() const { return variant_; }
  int calculationId = 0;

  // The value of a result (by name or by its message's text), evaluated; an absent name gives
  // the value of the empty text.
  DecimalNumber ResultValue(const std::string& name) const;
  DecimalNumber ResultValueByMessage(int number) const;
  // The value's text in the standard format; the page's input of that name when empty.
  std::string ResultText(const std::string& name) const;
  // "df", or n - 1 with one decimal when it is "Error", "Undefined" or empty.
  std::string DfText() const;
  std::string MinusOneText(const std::string& name) const;

 protected:
  // The window values changed by set, written and delivered as ApplyViewWindow does.
  void WriteViewWindow(ViewWindowRecord* values, bool notify);
  static void PeakWindow(ViewWindowRecord* values, const DecimalNumber& h);
  // The region between 0 and f from lower to upper, when lower < upper.
  void Shade(const std::string& f, const DecimalNumber& lower, const DecimalNumber& upper);
  void ShadeTail(const std::string& f, const std::string& name, int tail, const DecimalNumber& lower,
                 const DecimalNumber& upper);
  void DrawAtX(const std::string& f, const DecimalNumber& x);
  void ShadeBetween(const std::string& f, const DecimalNumber& lower, const DecimalNumber& upper);
  // Draws f in the graph window: false when it refused.
  bool Draw(const std::string& f);
  // The list's minimum and maximum, each moved outward by (max - min) / n: false when the list
  // does not read.
  static bool ListRange(const std::string& folder, const std::string& name, int n, DecimalNumber* min,
                        DecimalNumber* max);

  int family_;
  int variant_;
  const DistGraphSource* source_;
};

class NormalGraphCommand : public DistGraphCommand {
 public:
  using DistGraphCommand::DistGraphCommand;
  void DrawVariant0() override;
  void DrawVariant2() override;
  void DrawVariant3() override;
  void DrawVariant6() override;
  void DrawVariant7() override { DrawVariant6(); }
  void DrawVariant8() override;
  // The standard-deviation text of the two-sample intervals (nothing is drawn).
  const std::string& DeviationText() const { return deviation_; }

 private:
  // The window of variant 2 and 8 from mu and sigma; the density text.
  std::string NormalWindow();
  std::string deviation_;
};

class TGraphCommand : public DistGraphCommand {
 public:
  using DistGraphCommand::DistGraphCommand;
  void DrawVariant0() override;
  void DrawVariant2() override;
  void DrawVariant3() override;
  void DrawVariant9() override;
};

class ChiGraphCommand : public DistGraphCommand {
 public:
  using DistGraphCommand::DistGraphCommand;
  void SetViewWindow(ViewWindowRecord* values) override;
  void DrawVariant0() override;
  void DrawVariant2() override;
  void DrawVariant3() override;
};

class FGraphCommand : public DistGraphCommand {
 public:
  using DistGraphCommand::DistGraphCommand;
  void SetViewWindow(ViewWindowRecord* values) override;
  void DrawVariant1() override;
  void DrawVariant2() override;
  void DrawVariant3() override;

 private:
  std::string PageDensity();
};

class AnovaGraphCommand : public DistGraphCommand {
 public:
  using DistGraphCommand::DistGraphCommand;
  // One box plot per factor list of the page, in the statistics graph.
  void Run() override;
};

// ---------------------------------------------------------------------------
// Discrete distributions

// "DistX" and "DistY" of "system", created anew with count entries; Append writes the next
// pair while there is room.
class DistListPair {
 public:
  explicit DistListPair(int count);
  // False once the lists are full (or could not be made).
  bool Append(const DecimalNumber& x, const DecimalNumber& y);
  bool Full() const { return written_ >= count_; }
  // Drops the entries nothing was written to (the values skipped as errors), which would
  // otherwise show as points at (0, 0); a list keeps at least one entry.
  void Finish();
  int Written() const { return written_; }

 private:
  int count_;
  int written_ = 0;
  bool made_ = false;
};

class DiscreteDistGraph : public DistGraphCommand {
 public:
  DiscreteDistGraph(int family, int variant, const DistGraphSource* source);
  ~DiscreteDistGraph() override;
  void ApplyViewWindow() override;
  void SetViewWindow(ViewWindowRecord* values) override;
  void DrawVariant2() override;
  void DrawVariant3() override;
  // P(Lower <= X <= x) from the engine's kernel.
  virtual DecimalNumber EvalCD(const DecimalNumber& x) = 0;

  // The probability of x on a PD page: 0 below 0 or beyond a numeric trial count, an
  // undefined result 0.
  DecimalNumber PointProb(const DecimalNumber& x);
  // The lists filled (PD or CD); the view window and the drawing apart.
  void FillPD();
  void FillCD();
  void DrawPD();
  void DrawCD();

  const DecimalNumber& X() const { return x_; }
  int32_t Start() const { return start_; }
  int32_t End() const { return end_; }
  int32_t Count() const { return count_; }
  int32_t N() const { return n_; }
  const DecimalNumber& YMax() const { return ymax_; }
  // Probabilities computed since construction (the PD formula evaluated or the kernel called).
  int Computed() const { return computed_; }
  bool CDPage() const { return variant_ == kDistCD; }

 protected:
  // The class's PD formula with '#' for x.
  virtual std::string Formula() const = 0;
  // The range rule from x, Lower, Upper and the trial count.
  void ComputeRange();
  // DistX against DistY in the graph window, the trace started (PD) and "p=" shown.
  void DrawLists(bool trace);

  DecimalNumber x_;
  int32_t start_ = 0;
  int32_t end_ = 0;
  int32_t count_ = 0;
  int32_t n_ = 0;
  DecimalNumber ymax_;
  DecimalNumber lower_;
  std::string trials_;  // T
  std::unique_ptr<DistListPair> lists_;
  uint8_t angleUnit_ = 0;
  int computed_ = 0;
};

class BinomialGraph : public DiscreteDistGraph {
 public:
  BinomialGraph(int variant, const DistGraphSource* source);
  DecimalNumber EvalCD(const DecimalNumber& x) override;

 protected:
  std::string Formula() const override;

 private:
  std::string nText_, pText_;
  DecimalNumber trialsValue_, pValue_;
};

class PoissonGraph : public DiscreteDistGraph {
 public:
  PoissonGraph(int variant, const DistGraphSource* source);
  DecimalNumber EvalCD(const DecimalNumber& x) override;

 protected:
  std::string Formula() const override;

 private:
  std::string lambdaText_;
  DecimalNumber lambda_;
};

class GeometricGraph : public DiscreteDistGraph {
 public:
  GeometricGraph(int variant, const DistGraphSource* source);
  DecimalNumber EvalCD(const DecimalNumber& x) override;

 protected:
  std::string Formula() const override;

 private:
  std::string pText_;
  DecimalNumber p_;
};

class HypergeometricGraph : public DiscreteDistGraph {
 public:
  HypergeometricGraph(int variant, const DistGraphSource* source);
  DecimalNumber EvalCD(const DecimalNumber& x) override;

 protected:
  std::string Formula() const override;

 private:
  std::string nText_, mText_, bigNText_;
  DecimalNumber drawsValue_, mValue_, bigNValue_;
};

// The command of a family (1 to 9), null for any other.
std::unique_ptr<DistGraphCommand> CreateDistGraphCommand(int family, int variant, const DistGraphSource* source);
