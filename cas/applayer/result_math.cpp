// Result trees to math trees: one dispatch by op, a converter per form.
#include "cas/applayer/result_math.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/printer.h"
#include "cas/core/text_out.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "math2d/nodes/big_operator_node.h"
#include "math2d/nodes/derivative_node.h"
#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/fraction_node.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/named_function_node.h"
#include "math2d/nodes/nth_derivative_node.h"
#include "math2d/nodes/number_node.h"
#include "math2d/nodes/piecewise_node.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/solve_node.h"
#include "math2d/nodes/text_node.h"
#include "math2d/nodes/transform_node.h"
#include "numtext/decimal_round.h"
#include "storage/setup_flags.h"

namespace {

// Ops without a constant of their own in the op table's header.
constexpr int kOpAbsValue = 16;
constexpr int kOpLogarithm = 20;
constexpr int kOpSolve = 66;
constexpr int kOpNamesInUse = 116;
constexpr int kOpNamesInUseEnd = 117;
constexpr int kOpJuxtapose = 91;
constexpr int kOpFirstPrime = 93;
constexpr int kOpThirdPrime = 95;
constexpr int kOpRootWithIndex = 124;
constexpr int kOpElement = 166;
constexpr int kOpDegreeSign = 184;
constexpr int kOpRadianSign = 185;
constexpr int kOpPercentSign = 198;
constexpr int kOpPiecewise = 206;
constexpr int kOpLaplace = 219;
constexpr int kOpInvLaplace = 222;
constexpr int kOpHeaviside = 226;
constexpr int kOpDelta = 227;
constexpr int kOpFourier = 228;
constexpr int kOpInvFourier = 229;
constexpr int kOpIntegerCall = 235;
constexpr int kOpFinanceCall = 239;
constexpr int kOpGamma = 243;
constexpr int kOpPlusMinus = 247;
// The piecewise rest that stands for no otherwise value while the tree is
// prepared for display (an op the engine never builds).
constexpr int kNoOtherwiseMark = 86;

// Handheld characters shown as signs and constants.
constexpr char kDot[] = "\xEE\x92";
constexpr char kPlusMinusSign[] = "\xEE\x14";
constexpr char kDegree[] = "\xEE\x06";
constexpr char kRadian[] = "\xEE\x07";
constexpr char kImaginaryUnit[] = "\xEE\x01";
constexpr char kPiSign[] = "\xEE\x04";
constexpr char kESign[] = "\xEE\x02";
constexpr char kInfinitySign[] = "\xEE\x05";
constexpr char kSuperscriptPlus[] = "\xED\xFA";
constexpr char kSuperscriptMinus[] = "\xED\xFB";

using Args = std::vector<const ExprNode*>;

Args ArgsOf(const ExprNode* t) {
  Args out;
  for (ExprNode* a : CasArgVector(t)) out.push_back(a);
  return out;
}

NodeRef Text(const char* text) { return NodeRef(new TextNode(MbString(text))); }
NodeRef Text(const std::string& text) { return Text(text.c_str()); }
NodeRef Row(const NodeRef& a, const NodeRef& b) { return RowNode::Join(a, b, nullptr); }

NodeRef MathNodeOf(const ExprNode* t);

// An argument that is missing shows as an empty slot, never as nothing.
NodeRef Convert(const ExprNode* t) { return MathNodeOf(t); }
NodeRef ConvertArg(const Args& args, size_t k) { return Convert(k < args.size() ? args[k] : nullptr); }

// The value of an integer or decimal leaf of 16 bits.
bool SmallValue(const ExprNode* t, int* value) {
  if (!t) return false;
  if (t->op == kOpInteger) {
    const BigInt* big = CasLeafBigInt(t);
    if (BigIntIsSpecial(big) || big->length > 2) return false;
    const int v = BigIntToInt(big);
    if (v < -32768 || v > 32767) return false;
    *value = v;
    return true;
  }
  if (t->op == kOpDecimal) {
    const DecimalNumber d = CasLeafDecimal(t);
    int16_t out = 0;
    if (BcdToShort(&d, &out) != 0) return false;
    *value = out;
    return true;
  }
  return false;
}

bool IsSmallInteger(const ExprNode* t, int value) {
  int v = 0;
  return t && t->op == kOpInteger && SmallValue(t, &v) && v == value;
}

// The elements of a list argument; any other node counts as one element.
Args ElementsOf(const ExprNode* t) {
  if (!t) return {};
  if (t->op == kOpList) return ArgsOf(t);
  return {t};
}

// A sign in front of an operand that itself begins with a sign reads as one
// sign: "--1" is 1 to the parser. Such an operand keeps its parentheses.
bool BeginsWithSign(const NodeRef& node) {
  const MbString text = node->ToLinearText(nullptr);
  const char* p = text.Text();
  return p[0] == '-' || p[0] == '+' || std::strncmp(p, kPlusMinusSign, 2) == 0;
}

// --- balanced rows of terms -----------------------------------------------------

// Terms with their separators, grouped into rows as a balanced binary tree,
// so that a long sum is joined in n log n rather than n squared steps.
class Terms {
 public:
  Terms(int op, Args args, const char* sign) : op_(op), args_(std::move(args)), sign_(sign) {}

  NodeRef Build() {
    if (args_.empty()) return Text("");
    int depth = 0;
    for (size_t n = args_.size() - 1; n > 0; n >>= 1) ++depth;
    NodeRef all = Part(depth);
    return all.Raw() ? all : Text("");
  }

 private:
  // A term after a sum's or difference's separator: the separator carries
  // the sign of any negations around it, which the term then leaves out, as
  // the parser reads "a--b" as a+b.
  struct Term {
    const ExprNode* node;
    bool minus;
  };
  bool Signed() const { return op_ == kOpSum || op_ == kOpSubtract; }
  Term TermAt(size_t k) const {
    Term t{args_[k], op_ == kOpSubtract};
    if (k == 0 || !Signed()) return {args_[k], false};
    while (t.node && t.node->op == kOpNegate && t.node->argc == 1) {
      t.minus = !t.minus;
      t.node = CasFirst(t.node);
    }
    return t;
  }

  const char* SeparatorBefore(size_t k) const {
    switch (op_) {
      case kOpList:
      case kOpCall:
        return ",";
      case kOpProduct:
        return kDot;
      case kOpSum:
      case kOpSubtract:
        return TermAt(k).minus ? "-" : "+";
      case kOpPlusMinus:
        return kPlusMinusSign;
      default:
        return sign_;
    }
  }

  NodeRef Part(int depth) {
    if (depth == 0) {
      if (next_ >= args_.size()) return NodeRef();
      const size_t k = next_++;
      NodeRef term = Convert(TermAt(k).node);
      // A term that begins with its own sign keeps it apart from the
      // separator's.
      if (k > 0 && Signed() && BeginsWithSign(term)) term = NodeRef(new ParenNode(term));
      if (next_ < args_.size()) term = Row(term, Text(SeparatorBefore(next_)));
      return term;
    }
    const NodeRef left = Part(depth - 1);
    const NodeRef right = Part(depth - 1);
    if (!left.Raw()) return right;
    if (!right.Raw()) return left;
    return Row(left, right);
  }

  int op_;
  Args args_;
  const char* sign_;
  size_t next_ = 0;
};

NodeRef BalancedArgs(int op, const Args& args) { return Terms(op, args, ",").Build(); }

// The name and the arguments in parentheses; "name()" without arguments.
NodeRef CallOf(const char* name, const Args& args) {
  if (args.empty()) return Text(std::string(name) + "()");
  return Row(Text(name), NodeRef(new ParenNode(BalancedArgs(kOpCall, args))));
}

const char* RelationSign(int op) {
  const bool spaced = CasIsAppCall() == 3;
  switch (op) {
    case kOpEqual:
      return spaced ? " = " : "=";
    case kOpLess:
      return spaced ? " < " : "<";
    case kOpGreater:
      return spaced ? " > " : ">";
    case kOpLessEqual:
      return spaced ? " \xEE\x12 " : "\xEE\x12";
    case kOpGreaterEqual:
      return spaced ? " \xEE\x13 " : "\xEE\x13";
    default:
      return spaced ? " \xEE\x11 " : "\xEE\x11";
  }
}

const char* IntegerCallName(int index) {
  static const char* const kNames[] = {"iMod", "iGcd", "iLcm", "isPrime", "randNorm", "randBin", "ncrln"};
  return index >= 0 && index < 7 ? kNames[index] : nullptr;
}

const char* FinanceCallName(int family, int index) {
  struct Family {
    int number;
    std::vector<const char*> names;
  };
  static const Family kFamilies[] = {
      {98,
       {"chiCDf", "tCDf", "fCDf", "binomialCDf", "poissonCDf", "geoCDf", "normCDf", "binomialPDf", "normPDf", "chiPDf",
        "tPDf", "fPDf", "poissonPDf", "geoPDf", "hypergeoPDf", "hypergeoCDf"}},
      {99,
       {"invChiCDf", "invTCDf", "invFCDf", "invBinomialCDf", "invPoissonCDf", "invGeoCDf", "invNormCDf",
        "invHypergeoCDf"}},
      {0, {"simpInt", "simpFV"}},
      {1, {"cmpdN", "cmpdIR", "cmpdPV", "cmpdPmt", "cmpdFV"}},
      {2, {"cashNPV", "cashIRR", "cashPBP", "cashNFV"}},
      {3, {"amortBal", "amortInt", "amortPrn", "amortSumInt", "amortSumPrn"}},
      {4, {"convEff", "convNom"}},
      {5, {"priceCost", "priceSell", "priceMargin"}},
      {15, {"dayCount"}},
      {16, {"bondPriceDate", "bondYieldDate", "bondPriceTerm", "bondYieldTerm"}},
  };
  for (const Family& f : kFamilies)
    if (f.number == family) return index >= 0 && index < static_cast<int>(f.names.size()) ? f.names[index] : nullptr;
  return nullptr;
}

NodeRef NumberOf(const ExprNode* t) { return NodeRef(new NumberNode(CasLeafDecimal(t))); }

NodeRef ComplexOf(const ExprNode* t) {
  // The parser's imaginary unit; a complex value with other parts keeps
  // them, printed, rather than showing the unit alone.
  if (t->argc != 2 || CasIsImaginaryUnit(t)) return CasMathConstant(kImaginaryUnit);
  return CasMathText(t);
}

NodeRef InfinityOf(const ExprNode* t) {
  // The sign of a signed infinity is part of the value.
  if (CasIsMinusInfinity(t)) return Row(Text("-"), CasMathConstant(kInfinitySign));
  return CasMathConstant(kInfinitySign);
}

NodeRef PowerOf(const ExprNode* t) {
  const Args args = ArgsOf(t);
  const ExprNode* base = args.empty() ? nullptr : args[0];
  NodeRef shown = Convert(base);
  const int op = base ? static_cast<int>(base->op) : static_cast<int>(kOpInteger);
  // A base already in its parentheses keeps only those.
  const bool bare = (op >= kOpInteger && op <= kOpString) || (op >= kOpComplex && op <= kOpE) || op == kOpMatrix ||
                    op == kOpParens;
  if (!bare) shown = NodeRef(new ParenNode(shown));
  return Row(shown, NodeRef(new PowerNode(ConvertArg(args, 1))));
}

NodeRef NegationOf(const ExprNode* t) {
  NodeRef operand = ConvertArg(ArgsOf(t), 0);
  if (BeginsWithSign(operand)) operand = NodeRef(new ParenNode(operand));
  return Row(Text("-"), operand);
}

NodeRef LogOf(const ExprNode* t) {
  const Args args = ArgsOf(t);
  if (args.size() != 2) return CasMathFunctionCall(t);
  return NodeRef(new LogBaseNode(Convert(args[1]), Convert(args[0])));
}

NodeRef DeltaOf(const ExprNode* t) {
  const Args args = ArgsOf(t);
  if (args.size() == 1 || (args.size() >= 2 && IsSmallInteger(args[1], 0)))
    return NodeRef(new DeltaNode(ConvertArg(args, 0)));
  return NodeRef(new DeltaDerivativeNode(ConvertArg(args, 0), ConvertArg(args, 1)));
}

NodeRef PlusMinusOf(const ExprNode* t) {
  const Args args = ArgsOf(t);
  if (args.size() == 1) return Row(Text(kPlusMinusSign), Convert(args[0]));
  return CasMathTermsBalanced(t, kPlusMinusSign);
}

NodeRef IntegerCallOf(const ExprNode* t) {
  const Args args = ArgsOf(t);
  int selector = 0;
  const char* name = !args.empty() && SmallValue(args[0], &selector) ? IntegerCallName(selector) : nullptr;
  return name ? CasMathIntegerCall(t, name) : CasMathFunctionCall(t);
}

NodeRef FinanceCallOf(const ExprNode* t) {
  const Args args = ArgsOf(t);
  int family = 0, index = 0;
  const char* name = args.size() >= 2 && SmallValue(args[0], &family) && SmallValue(args[1], &index)
                         ? FinanceCallName(family, index)
                         : nullptr;
  if (!name) return CasMathFunctionCall(t);
  if (family == 98 || family == 99) return CasMathDistributionCall(t, name);
  return CasMathFinanceCall(t, name);
}

// One converter per form. The walk recurses through them: each level's
// stack frame holds only its own converter's values, so the depth budget
// ends the walk before the stack does.
using Converter = NodeRef (*)(const ExprNode*);

NodeRef NamesInUseOf(const ExprNode* t) {
  const Args args = ArgsOf(t);
  return args.empty() ? Text("") : CasMathText(args[0]);
}
// An element without its list is none the printer knows.
NodeRef ElementOf(const ExprNode* t) { return t->argc > 0 ? CasMathText(t) : CasMathFunctionCall(t); }
NodeRef FractionOf(const ExprNode* t) {
  const Args args = ArgsOf(t);
  return NodeRef(new FractionNode(ConvertArg(args, 0), ConvertArg(args, 1)));
}
NodeRef RootWithIndexOf(const ExprNode* t) {
  const Args args = ArgsOf(t);
  return NodeRef(new RootNode(ConvertArg(args, 0), ConvertArg(args, 1)));
}
template <typename Kind>
NodeRef OneChildOf(const ExprNode* t) {
  return NodeRef(new Kind(ConvertArg(ArgsOf(t), 0)));
}
template <const char* Sign>
NodeRef TermsOf(const ExprNode* t) {
  return CasMathTermsBalanced(t, Sign);
}
template <const char* Sign>
NodeRef InfixOf(const ExprNode* t) {
  return CasMathInfix(t, Sign);
}
template <const char* Sign>
NodeRef PostfixOf(const ExprNode* t) {
  return CasMathPostfix(t, Sign);
}
template <const char* Shown>
NodeRef ConstantOf(const ExprNode*) {
  return CasMathConstant(Shown);
}
NodeRef RelationOf(const ExprNode* t) { return CasMathInfix(t, RelationSign(t->op)); }
NodeRef PrimesOf(const ExprNode* t) { return CasMathPrimes(t, t->op - kOpFirstPrime + 1); }

constexpr char kPlus[] = "+";
constexpr char kMinus[] = "-";
constexpr char kAnd[] = " and ";
constexpr char kOr[] = " or ";
constexpr char kXor[] = " xor ";
constexpr char kWith[] = "|";
constexpr char kFactorialSign[] = "!";
constexpr char kPercent[] = "%";
constexpr char kFalse[] = "FALSE";
constexpr char kTrue[] = "TRUE";
constexpr char kDone[] = "done";

// Out of line, so that no converter is folded into the walk's own frame.
[[gnu::noinline]] Converter ConverterOf(int op) {
  switch (op) {
    case kOpInteger:
    case kOpName:
    case kOpString:
    case kOpAns:
    case kOpText:
    case kOpStore:
    case kOpIdentityName:
    case kOpNoSolutionName:
    case kOpUndefinedName:
    case kOpError:
      return CasMathText;
    case kOpNamesInUse:
    case kOpNamesInUseEnd:
      return NamesInUseOf;
    case kOpElement:
      return ElementOf;
    case kOpDecimal:
      return NumberOf;
    case kOpFraction:
    case kOpDivide:
      return FractionOf;
    case kOpComplex:
      return ComplexOf;
    case kOpPi:
      return ConstantOf<kPiSign>;
    case kOpE:
      return ConstantOf<kESign>;
    case kOpInfinity:
      return InfinityOf;
    case kOpFalse:
      return ConstantOf<kFalse>;
    case kOpTrue:
      return ConstantOf<kTrue>;
    case kOpDone:
      return ConstantOf<kDone>;
    case kOpList:
      return CasMathList;
    case kOpProduct:
      return TermsOf<kDot>;
    case kOpSum:
      return TermsOf<kPlus>;
    case kOpSubtract:
      return TermsOf<kMinus>;
    case kOpPower:
      return PowerOf;
    case kOpAbsValue:
      return OneChildOf<AbsNode>;
    case kOpLogarithm:
      return LogOf;
    case kOpFactorial:
      return PostfixOf<kFactorialSign>;
    case kOpDiff:
      return CasMathDiff;
    case kOpIntegral:
      return CasMathIntegral;
    case kOpLim:
      return CasMathLimit;
    case kOpProductSign:
    case kOpSummationSign:
      return CasMathBigOperator;
    case kOpSolve:
      return CasMathSolve;
    case kOpEqual:
    case kOpLess:
    case kOpGreater:
    case kOpLessEqual:
    case kOpGreaterEqual:
    case kOpNotEqual:
      return RelationOf;
    case kOpAnd:
      return InfixOf<kAnd>;
    case kOpOr:
      return InfixOf<kOr>;
    case kOpXor:
      return InfixOf<kXor>;
    case kOpWith:
      return InfixOf<kWith>;
    case kOpJuxtapose:
      return CasMathJuxtapose;
    case kOpNegate:
      return NegationOf;
    case kOpRootWithIndex:
      return RootWithIndexOf;
    case kOpParens:
      return OneChildOf<ParenNode>;
    case kOpMatrix:
      return CasMathMatrix;
    case kOpSqrt:
      return OneChildOf<SqrtNode>;
    case kOpDegreeSign:
      return PostfixOf<kDegree>;
    case kOpRadianSign:
      return PostfixOf<kRadian>;
    case kOpPercentSign:
      return PostfixOf<kPercent>;
    case kOpPiecewise:
      return CasMathPiecewise;
    case kOpLaplace:
      return CasMathLaplace;
    case kOpInvLaplace:
      return CasMathInvLaplace;
    case kOpFourier:
      return CasMathFourier;
    case kOpInvFourier:
      return CasMathInvFourier;
    case kOpHeaviside:
      return OneChildOf<HeavisideNode>;
    case kOpDelta:
      return DeltaOf;
    case kOpIntegerCall:
      return IntegerCallOf;
    case kOpFinanceCall:
      return FinanceCallOf;
    case kOpGamma:
      return OneChildOf<GammaNode>;
    case kOpPlusMinus:
      return PlusMinusOf;
    case kOpCall:
      return CasMathFunctionDefinition;
    default:
      if (op >= kOpFirstPrime && op <= kOpThirdPrime) return PrimesOf;
      return CasMathFunctionCall;
  }
}

// The engine's text area for one printed subtree (printing never recurses
// into the converter).
char g_printed[kCasTextBufferSize];

// The display preparation makes the fraction 1/0 an infinity: the piecewise
// rests that stand for no otherwise value are marked before it.
void MarkNoOtherwise(ExprNode* t) {
  if (!t || t->op <= kOpString || t->argc <= 0) return;
  CasDepthGuard guard;
  if (t->op == kOpPiecewise && t->argc == 3 && CasIsNoOtherwise(CasGetArg(t, 2))) {
    CasFreeTree(CasGetArg(t, 2));
    CasSetArgAt(t, 2, CasNewNode(kNoOtherwiseMark, 0));
  }
  for (ExprNode* a : CasArgVector(t)) MarkNoOtherwise(a);
}

bool IsNoOtherwise(const ExprNode* t) { return CasIsNoOtherwise(t) || (t && t->op == kNoOtherwiseMark); }

NodeRef MathNodeOf(const ExprNode* t) {
  if (!t) return Text("");
  CasDepthGuard guard;
  NodeRef node = ConverterOf(t->op)(t);
  return node.Raw() ? node : Text("");
}

// The tree in the engine's form for two-dimensional output: display form and
// explicit parentheses wherever precedence needs them (the parser keeps
// none), then converted. Consumes the tree.
NodeRef ConvertPrepared(ExprNode* t) {
  MarkNoOtherwise(t);
  struct Owned {
    ExprNode* tree;
    ~Owned() { CasFreeTree(tree); }
  } owned{CasTwoDimPrepare(t)};
  return MathNodeOf(owned.tree);
}

}  // namespace

// --- the entries -----------------------------------------------------------------------

NodeRef CasResultToMathNode(const ExprNode* tree) {
  if (!tree) return Text("");
  return ConvertPrepared(CasCopyTree(tree));
}

NodeRef CasResultToMathNode(const CasHeapTree* tree, int* code) {
  if (code) *code = 0;
  const bool nested = CasTryDepth() > 0;
  NodeRef out;
  const int failure = CasGuarded([&] { out = ConvertPrepared(CasTreeFromHeap(tree)); });
  if (!failure) return out;
  out.Release();
  if (code) *code = failure;
  // Inside a caller's calculation its memory is still in use: the failure
  // is the caller's to end.
  if (nested) CasThrow(failure);
  CasMemoryReset();
  return NodeRef();
}

bool CasIsNoOtherwise(const ExprNode* tree) {
  if (!tree || tree->op != kOpFraction) return false;
  const Args args = ArgsOf(tree);
  return args.size() == 2 && IsSmallInteger(args[0], 1) && IsSmallInteger(args[1], 0);
}

// --- the converters ----------------------------------------------------------------------

NodeRef CasMathText(const ExprNode* tree) {
  g_printed[0] = 0;
  CasPrintTreeFresh(tree, g_printed);
  return Text(g_printed);
}

NodeRef CasMathConstant(const char* text) { return Text(text); }

NodeRef CasMathPostfix(const ExprNode* tree, const char* sign) {
  return Row(ConvertArg(ArgsOf(tree), 0), Text(sign));
}

NodeRef CasMathInfix(const ExprNode* tree, const char* sign) {
  const Args args = ArgsOf(tree);
  NodeRef row = ConvertArg(args, 0);
  for (size_t k = 1; k < args.size(); ++k) row = Row(Row(row, Text(sign)), Convert(args[k]));
  return row;
}

NodeRef CasMathJuxtapose(const ExprNode* tree) {
  const Args args = ArgsOf(tree);
  NodeRef row = ConvertArg(args, 0);
  for (size_t k = 1; k < args.size(); ++k) row = Row(row, Convert(args[k]));
  return row;
}

NodeRef CasMathTermsBalanced(const ExprNode* tree, const char* sign) { return Terms(tree->op, ArgsOf(tree), sign).Build(); }

NodeRef CasMathArgsOrEmpty(const ExprNode* tree) {
  if (!tree || tree->op <= kOpString || tree->argc <= 0) return Text("");
  return CasMathTermsBalanced(tree, ",");
}

NodeRef CasMathList(const ExprNode* tree) { return NodeRef(new BraceNode(CasMathArgsOrEmpty(tree))); }

NodeRef CasMathIntegral(const ExprNode* tree) {
  const Args args = ArgsOf(tree);
  // Three arguments carry a constant of integration, which the template
  // has no slot for: shown as printed rather than dropped.
  if (args.size() >= 5 || args.size() == 3) return CasMathText(tree);
  if (args.size() == 4)
    return NodeRef(new IntegralNode(Convert(args[0]), Convert(args[1]), Convert(args[2]), Convert(args[3])));
  return NodeRef(new IntegralNode(ConvertArg(args, 0), ConvertArg(args, 1), Text(""), Text("")));
}

NodeRef CasMathBigOperator(const ExprNode* tree) {
  const Args args = ArgsOf(tree);
  // A step other than 1 has no slot in the template (a product's neither).
  if (args.size() == 5 && !IsSmallInteger(args[4], 1)) return CasMathText(tree);
  if (args.size() > 5) return CasMathText(tree);
  NodeRef body = ConvertArg(args, 0), variable = ConvertArg(args, 1), lower = ConvertArg(args, 2),
          upper = ConvertArg(args, 3);
  if (tree->op == kOpSummationSign) return NodeRef(new SumNode(body, variable, lower, upper));
  return NodeRef(new ProductNode(body, variable, lower, upper));
}

namespace {

// The side of a one-sided limit: +1, -1, or 0 when its sign is not known.
// The tree is in display form, where a negative side is usually written as
// a negation rather than as a negative number.
int SideOf(const ExprNode* t) {
  if (!t) return 0;
  CasDepthGuard guard;
  if (t->op == kOpNegate && t->argc == 1) return -SideOf(CasFirst(t));
  auto* side = const_cast<ExprNode*>(t);
  // The sign tests can only update the node's numeric flag.
  if (CasIsKnownPositive(side)) return 1;
  if (CasIsKnownNegative(side)) return -1;
  return 0;
}

NodeRef TransformOf(const ExprNode* tree, int kind) {
  const Args args = ArgsOf(tree);
  return NodeRef(NewTransformNode(kind, ConvertArg(args, 0), ConvertArg(args, 1), ConvertArg(args, 2)));
}

// Three arguments, or a fourth that is the convention the set-up holds.
NodeRef FourierOf(const ExprNode* tree, int kind) {
  const Args args = ArgsOf(tree);
  int convention = 0;
  if (args.size() == 3 ||
      (args.size() == 4 && SmallValue(args[3], &convention) && convention == StupGetFlag35Field(0)))
    return TransformOf(tree, kind);
  return CasMathText(tree);
}

}  // namespace

NodeRef CasMathFourier(const ExprNode* tree) { return FourierOf(tree, kNodeKindFourier); }
NodeRef CasMathInvFourier(const ExprNode* tree) { return FourierOf(tree, kNodeKindInvFourier); }

NodeRef CasMathLaplace(const ExprNode* tree) {
  if (ArgsOf(tree).size() == 3) return TransformOf(tree, kNodeKindLaplace);
  return CasMathText(tree);
}

// The template has three slots: a node of other arguments (which the
// engine refuses) is shown as printed rather than with arguments dropped.
NodeRef CasMathInvLaplace(const ExprNode* tree) {
  if (ArgsOf(tree).size() == 3) return TransformOf(tree, kNodeKindInvLaplace);
  return CasMathText(tree);
}

NodeRef CasMathLimit(const ExprNode* tree) {
  const Args args = ArgsOf(tree);
  // The template shows a side only as a sign: a side of unknown sign (a
  // name, or 0) or further arguments are shown as printed, not dropped.
  if (args.size() > 4 || (args.size() == 4 && SideOf(args[3]) == 0))
    return CasMathText(tree);
  NodeRef point = args.size() >= 3 ? Convert(args[2]) : Text("0");
  if (args.size() >= 4) {
    const int side = SideOf(args[3]);
    if (side > 0) point = Row(point, Text(kSuperscriptPlus));
    if (side < 0) point = Row(point, Text(kSuperscriptMinus));
  }
  return NodeRef(new LimitNode(ConvertArg(args, 0), ConvertArg(args, 1), point));
}

NodeRef CasMathDiff(const ExprNode* tree) {
  const Args args = ArgsOf(tree);
  if (args.size() >= 4) return CasMathText(tree);
  if (args.size() == 3 && !IsSmallInteger(args[2], 1))
    return NodeRef(new NthDerivativeNode(Convert(args[0]), Convert(args[1]), Convert(args[2])));
  return NodeRef(new DerivativeNode(ConvertArg(args, 0), ConvertArg(args, 1)));
}

NodeRef CasMathFunctionCall(const ExprNode* tree) { return CallOf(CasOpName(tree->op), ArgsOf(tree)); }

NodeRef CasMathIntegerCall(const ExprNode* tree, const char* name) {
  const Args args = ArgsOf(tree);
  return CallOf(name, ElementsOf(args.size() >= 2 ? args[1] : nullptr));
}

NodeRef CasMathDistributionCall(const ExprNode* tree, const char* name) {
  const Args args = ArgsOf(tree);
  return CallOf(name, ElementsOf(args.size() >= 3 ? args[2] : nullptr));
}

NodeRef CasMathFinanceCall(const ExprNode* tree, const char* name) {
  const Args args = ArgsOf(tree);
  int family = 0, index = 0;
  if (args.size() >= 2) {
    SmallValue(args[0], &family);
    SmallValue(args[1], &index);
  }
  const Args elements = ElementsOf(args.size() >= 3 ? args[2] : nullptr);
  const ExprNode* fourth = args.size() >= 4 ? args[3] : nullptr;
  Args shown;
  if (family == 2) {
    if (index != 1 && !elements.empty()) shown.push_back(elements[0]);
    if (fourth) shown.push_back(fourth);
    return Row(Text(name), NodeRef(new ParenNode(BalancedArgs(kOpCall, shown))));
  }
  // The position the calculation solves for is left out.
  int skip = -1;
  if ((family == 1 || family == 5) && index >= 0 && index <= 2) skip = index;
  if (family == 1 && (index == 3 || index == 4)) skip = index;
  if (family == 16 && (index == 0 || index == 1)) skip = 6;
  const size_t from = family == 16 && (index == 2 || index == 3) ? 6 : 0;
  for (size_t k = from; k < elements.size(); ++k)
    if (static_cast<int>(k) != skip) shown.push_back(elements[k]);
  return Row(Text(name), NodeRef(new ParenNode(BalancedArgs(kOpCall, shown))));
}

NodeRef CasMathMatrix(const ExprNode* tree) {
  const Args rows = ArgsOf(tree);
  size_t cols = 0;
  for (const ExprNode* row : rows) cols = std::max(cols, row && row->op == kOpMatrix ? ArgsOf(row).size() : 1);
  if (rows.empty() || cols == 0) return NodeRef(new BracketNode(NodeRef(new MatrixGrid(1, 1))));
  // Rows shorter than the longest keep empty cells at their end.
  std::vector<NodeRef> cells;
  cells.reserve(rows.size() * cols);
  for (const ExprNode* row : rows) {
    const Args elements = row && row->op == kOpMatrix ? ArgsOf(row) : Args{row};
    for (size_t c = 0; c < cols; ++c) cells.push_back(c < elements.size() ? Convert(elements[c]) : Text(""));
  }
  return NodeRef(new BracketNode(NodeRef(new MatrixGrid(std::move(cells), static_cast<int32_t>(rows.size()),
                                                        static_cast<int32_t>(cols)))));
}

NodeRef CasMathFunctionDefinition(const ExprNode* tree) {
  const Args args = ArgsOf(tree);
  return Row(ConvertArg(args, 0), NodeRef(new ParenNode(CasMathArgsOrEmpty(args.size() >= 2 ? args[1] : nullptr))));
}

NodeRef CasMathPrimes(const ExprNode* tree, int count) {
  NodeRef row = ConvertArg(ArgsOf(tree), 0);
  for (int i = 0; i < count; ++i) row = Row(row, Text("'"));
  return row;
}

NodeRef CasMathSolve(const ExprNode* tree) {
  const Args args = ArgsOf(tree);
  if (args.size() != 2 || !args[0] || !args[1] || args[0]->op != kOpList || args[1]->op != kOpList)
    return CasMathFunctionCall(tree);
  const Args equations = ArgsOf(args[0]);
  std::vector<NodeRef> cells;
  for (const ExprNode* e : equations) cells.push_back(Convert(e));
  if (cells.empty()) cells.push_back(Text(""));
  const int32_t rows = static_cast<int32_t>(cells.size());
  const NodeRef grid(new MatrixGrid(std::move(cells), rows, 1));
  return NodeRef(new SolveNode(grid, CasMathArgsOrEmpty(args[1])));
}

NodeRef CasMathPiecewise(const ExprNode* tree) {
  Args args = ArgsOf(tree);
  if (args.size() != 3) return CasMathFunctionCall(tree);
  std::vector<NodeRef> cells;
  // Each row: the value, then its condition.
  for (;;) {
    cells.push_back(Convert(args[1]));
    cells.push_back(Convert(args[0]));
    const ExprNode* rest = args[2];
    if (rest && rest->op == kOpPiecewise && ArgsOf(rest).size() == 3) {
      args = ArgsOf(rest);
      continue;
    }
    if (!IsNoOtherwise(rest)) {
      cells.push_back(Convert(rest));
      cells.push_back(Text(""));
    }
    break;
  }
  const int32_t rows = static_cast<int32_t>(cells.size() / 2);
  return NodeRef(new PiecewiseNode(NodeRef(new MatrixGrid(std::move(cells), rows, 2))));
}
