// The printer. One walker serves both printing and measuring, so the length
// CasTextLength answers is by construction what CasPrintTree writes.
#include "cas/core/printer.h"

#include <cstring>
#include <vector>

#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_text.h"
#include "cas/core/result_finish.h"
#include "cas/core/text_out.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "storage/setup_flags.h"

namespace {

constexpr int kFactorial = 33;
constexpr int kPercent = 198;
constexpr int kDegreeSign = 184;
constexpr int kRadianSign = 185;
constexpr int kFirstDerivative = 93;
constexpr int kOp124 = 124;
constexpr int kElement = 166;
constexpr int kIFunc = 235;
constexpr int kFinCalc = 239;

// Scratch for one number or name at a time; leaves never nest.
char g_scratch[kCasTextBufferSize];

// Where printed bytes go: the counted output at pos, or only a running length.
struct Sink {
  char* pos = nullptr;
  long length = 0;
  bool counting = false;

  // Both modes take the same strings, so a walker that writes only through Put needs no code of
  // its own for measuring. Integers and decimals bypass Put and have to keep the two modes equal
  // themselves.
  void Put(const char* text) {
    if (counting)
      length += static_cast<long>(std::strlen(text));
    else
      pos = CasOutAppend(pos, text);
  }
};

// The lowest precedence the first operand may have without parentheses. Under a product the
// threshold is 7, so a sum (5) is wrapped and a power (8) is not. Relations, the with operator and
// store get 1, which no precedence is below, so their operands stay bare.
int LeftThreshold(const ExprNode* n) {
  switch (n->op) {
    case kOpInteger: case kOpDecimal: case kOpFraction: case kOpProduct: case kOpSum:
    case kOpNegate: case kOpSubtract: case kOpDivide:
      return CasPrintPrecedence(n);
    case kOpPower: case kOp124: case kOpSqrt: return 9;
    case kOpAnd: return 3;
    case kOpOr: case kOpXor: return 2;
    default: return 1;
  }
}

// The same threshold for the operands after the first. A division asks for 8, so a product (7) in
// the divisor is wrapped: a/(b*c) must not read as a/b*c.
int RightThreshold(const ExprNode* n) {
  switch (n->op) {
    // A subtracted sum or difference needs its parentheses: a-(b+c) is not a-b+c.
    case kOpSubtract: return 6;
    case kOpDivide: case kOpPower: case kOp124: case kOpSqrt: return 8;
    default: return LeftThreshold(n);
  }
}

bool NeedsParens(const ExprNode* operand, int threshold) {
  const int p = CasPrintPrecedence(operand);
  // Or and xor share precedence 2, so a plain comparison would leave one inside the other bare.
  // The extra test wraps it: (a or b) xor c.
  return p < threshold || (threshold == 2 && p == 2);
}

void Print(Sink& out, const ExprNode* t);

void PrintWrapped(Sink& out, const ExprNode* t, bool parens) {
  if (parens) out.Put("(");
  Print(out, t);
  if (parens) out.Put(")");
}

// The elements of a list argument, or the argument itself when it is no list.
void PrintElements(Sink& out, const ExprNode* arg) {
  if (!arg) return;
  if (arg->op != kOpList) return Print(out, arg);
  const char* sep = "";
  CasForEachArg(arg, [&](const ExprNode* element) {
    out.Put(sep);
    Print(out, element);
    sep = ",";
  });
}

// Arguments before index from are passed over, and the comma appears only past the first printed
// one. With from = 1 and the arguments m, 1, 2, the counter skips m, prints 1 at k = 1 and ",2" at
// k = 2.
void PrintArgs(Sink& out, const ExprNode* t, int from, const char* open, const char* close) {
  out.Put(open);
  int k = 0;
  CasForEachArg(t, [&](const ExprNode* arg) {
    if (k > from) out.Put(",");
    if (k++ >= from) Print(out, arg);
  });
  out.Put(close);
}

void PrintCall(Sink& out, const char* name, const ExprNode* t) {
  out.Put(name);
  PrintArgs(out, t, 0, "(", ")");
}

// The width and the written text have to agree for each integer, or CasTextLength no longer
// matches CasPrintTree. The conversion is given a copy, which keeps the leaf out of its reach.
void PrintInteger(Sink& out, const ExprNode* n) {
  if (out.counting) {
    out.length += BigIntTextWidth(CasLeafBigInt(n));
    return;
  }
  out.pos = BigIntToText(BigIntCopy(CasLeafBigInt(n)), out.pos);
}

void PrintDecimal(Sink& out, const ExprNode* n) {
  const DecimalNumber x = CasLeafDecimal(n);
  if (out.counting) {
    // Repeats the check and the formatting of CasBcdToText without the append, so a value that is
    // not finite raises while measuring just as it does while printing.
    CasBcdCheck(x);
    CasDecimalDisplayText(x, g_scratch);
    out.length += static_cast<long>(std::strlen(g_scratch));
    return;
  }
  out.pos = CasBcdToText(x, out.pos);
}

// A name leaf holds up to 8 bytes and is copied to get a terminator after the eighth. The
// detokenized text is used when the conversion returns 0 and yields something; otherwise the
// stored bytes are printed as they are.
void PrintName(Sink& out, const ExprNode* n) {
  char tokens[9];
  std::memcpy(tokens, CasLeafName(n), 8);
  tokens[8] = 0;
  int length = 0;
  if (tokens[0] && PrgDetokenize(tokens, g_scratch, &length) == 0 && length > 0)
    out.Put(g_scratch);
  else
    out.Put(tokens);
}

void PrintString(Sink& out, const ExprNode* n) {
  char* text = CasLeafText(n);
  if (text && CasGetEntryMode() == 2)
    for (char* p = text; *p; ++p)
      if (*p == 0x05) *p = '"';
  out.Put("\"");
  out.Put(text ? text : "");
  out.Put("\"");
}

// (re + im*i): the real part unless zero, the imaginary part's sign between
// them, its magnitude unless 1, the unit last.
void PrintComplex(Sink& out, const ExprNode* z) {
  const ExprNode* re = CasGetArg(z, 0);
  const ExprNode* im = CasGetArg(z, 1);
  const bool reZero = CasIsZero(re) || CasIsDecimalZero(re);
  const bool imZero = CasIsZero(im) || CasIsDecimalZero(im);
  out.Put("(");
  if (reZero && imZero) {
    out.Put("0");
  } else {
    if (!reZero) Print(out, re);
    if (!imZero) {
      // Taking the magnitude replaces the number, so it is done on a copy; the tree being printed
      // stays as it was.
      ExprNode* shown = CasCopyTree(im);
      // The sign is split off only behind a printed real part: 3 and -2 give (3-2*i), with 2 as
      // the magnitude. With a zero real part the number keeps its sign and prints it itself,
      // giving (-2*i).
      if (!reZero) {
        int sign = 0;
        shown = CasAbsNumber(shown, &sign);
        out.Put(sign < 0 ? "-" : "+");
      }
      if (!CasIsOne(shown) && !CasIsDecimalOne(shown)) {
        Print(out, shown);
        out.Put("*");
      }
      CasFreeTree(shown);
      out.Put("\xEE\x01");
    }
  }
  out.Put(")");
}

void PrintInfix(Sink& out, const ExprNode* t) {
  const char* symbol = CasOpSymbolText(t->op);
  const int left = LeftThreshold(t), right = RightThreshold(t);
  // A leading decimal 1 is left out, but only when another factor follows. Because first stays
  // true, the next factor is printed without a symbol and against the left threshold.
  bool skip = t->op == kOpProduct && t->argc > 1 && CasIsDecimalOne(CasFirst(t));
  bool first = true;
  CasForEachArg(t, [&](const ExprNode* arg) {
    if (skip) {
      skip = false;
      return;
    }
    if (!first) out.Put(symbol);
    PrintWrapped(out, arg, NeedsParens(arg, first ? left : right));
    first = false;
  });
}

void PrintSum(Sink& out, const ExprNode* t) {
  bool first = true;
  CasForEachArg(t, [&](const ExprNode* arg) {
    // Only a negation node supplies its own minus: a and -b give a-b. A negative number leaf would
    // give a+-3; CasSignDisplay turns such leaves into negations beforehand.
    if (!first && arg->op != kOpNegate) out.Put("+");
    Print(out, arg);
    first = false;
  });
}

// Bases that print bare before "^". Everything else is wrapped whatever its precedence, so a power
// of a power reads (a^b)^c, and a function call as base gets parentheses too.
bool BareBase(const ExprNode* b) {
  switch (b->op) {
    case kOpInteger: case kOpDecimal: case kOpName: case kOpString: case kOpComplex:
    case kOpList: case kOpMatrix: case kOpPi: case kOpE:
      return true;
    default:
      return false;
  }
}

void PrintPostfix(Sink& out, const ExprNode* t, const char* sign) {
  const ExprNode* a = CasGetArg(t, 0);
  // Only precedence 9 stays bare, because the sign binds to what stands directly before it: -3 has
  // precedence 6 and prints as (-3)!, a positive fraction has 7 and prints as (1/2)%.
  if (a) PrintWrapped(out, a, CasPrintPrecedence(a) != 9);
  out.Put(sign);
}

// A kind number 0 to 255 held by an integer or integral decimal leaf, else -1.
int SmallKind(const ExprNode* n) {
  if (!n) return -1;
  if (n->op == kOpInteger) {
    const BigInt* b = CasLeafBigInt(n);
    // A comparison result of 1 means greater than 255, so the conversion to short sees only values
    // from 0 to 255.
    if (BigIntIsNegative(b) || BigIntCompareUShort(b, 255) == 1) return -1;
    return BigIntToShort(b);
  }
  if (n->op == kOpDecimal) {
    const DecimalNumber d = CasLeafDecimal(n);
    // Whole, not negative and within the bound: all three are settled before the conversion to
    // short, and the limit of 255 is applied to its result.
    if (!CasBcdIsInteger(d) || CasBcdSignum(d) < 0 || CasBcdGreater(d, CasDecimal32768())) return -1;
    const int k = CasBcdToShortChecked(d);
    return k <= 255 ? k : -1;
  }
  return -1;
}

// The position in each of these tables is the kind number stored in the tree, so entries may not
// be reordered. KindName repeats the table lengths as the limits 6, 15 and 7, which must change
// along with the tables.
constexpr const char* kIFuncNames[] = {"iMod", "iGcd", "iLcm", "isPrime", "randNorm", "randBin", "ncrln"};
constexpr const char* kCdfNames[] = {"chiCDf", "tCDf", "fCDf", "binomialCDf", "poissonCDf", "geoCDf",
                                     "normCDf", "binomialPDf", "normPDf", "chiPDf", "tPDf", "fPDf",
                                     "poissonPDf", "geoPDf", "hypergeoPDf", "hypergeoCDf"};
constexpr const char* kInvNames[] = {"invChiCDf", "invTCDf", "invFCDf", "invBinomialCDf",
                                     "invPoissonCDf", "invGeoCDf", "invNormCDf", "invHypergeoCDf"};

// The name of an iFunc or finCalc node of a known kind, else null.
const char* KindName(const ExprNode* t) {
  if (t->op == kIFunc) {
    const int kind = SmallKind(CasGetArg(t, 0));
    return kind >= 0 && kind <= 6 ? kIFuncNames[kind] : nullptr;
  }
  // The first argument picks the table and the second the entry: 98 with 6 gives normCDf, 99 with
  // 6 gives invNormCDf. A kind that is not a small whole number comes back as -1 and finds no
  // name.
  const int kind = SmallKind(CasGetArg(t, 0));
  const int sub = SmallKind(CasGetArg(t, 1));
  if (kind == 98 && sub >= 0 && sub <= 15) return kCdfNames[sub];
  if (kind == 99 && sub >= 0 && sub <= 7) return kInvNames[sub];
  return nullptr;
}

// The recursive dispatcher. A null node prints nothing, and the depth guard covers each level.
// Parentheses are decided by the parent, through PrintWrapped, before it descends, so a case here
// writes only its own text.
void Print(Sink& out, const ExprNode* t) {
  if (!t) return;
  CasDepthGuard guard;
  switch (t->op) {
    case kOpInteger: return PrintInteger(out, t);
    case kOpDecimal: return PrintDecimal(out, t);
    case kOpName: return PrintName(out, t);
    case kOpString: return PrintString(out, t);
    case kOpFraction:
      Print(out, CasGetArg(t, 0));
      out.Put("/");
      return Print(out, CasGetArg(t, 1));
    case kOpComplex: return PrintComplex(out, t);
    case kOpList: return PrintArgs(out, t, 0, "{", "}");
    case kOpMatrix: return PrintArgs(out, t, 0, "[", "]");
    case kOpPi: case kOpE: case kOpAns: case kOpIdentityName: case kOpNoSolutionName: case 84:
    case kOpUndefinedName: case kOpFalse: case kOpTrue: case kOpDone:
      return out.Put(CasOpName(t->op));
    case kOpInfinity:
      if (CasIsMinusInfinity(t)) out.Put("-");
      return out.Put("\xEE\x05");
    case kOpProduct: case kOpEqual: case kOpLess: case kOpGreater: case kOpLessEqual:
    case kOpGreaterEqual: case kOpWith: case kOpSubtract: case kOpDivide: case kOpNotEqual:
    case kOpStore:
      return PrintInfix(out, t);
    case kOpSum: return PrintSum(out, t);
    case kOpPower: {
      const ExprNode* base = CasGetArg(t, 0);
      const ExprNode* exponent = CasGetArg(t, 1);
      if (base) PrintWrapped(out, base, !BareBase(base));
      out.Put("^");
      if (exponent) PrintWrapped(out, exponent, NeedsParens(exponent, 8));
      return;
    }
    case kFactorial: return PrintPostfix(out, t, "!");
    case kPercent: return PrintPostfix(out, t, "%");
    case kDegreeSign: return PrintPostfix(out, t, "\xEE\x06");
    case kRadianSign: return PrintPostfix(out, t, "\xEE\x07");
    case kOpAnd: case kOpOr: case kOpXor:
      // With one argument there is nothing to stand between, so the operator name goes in front,
      // followed by a space.
      if (t->argc != 1) return PrintInfix(out, t);
      out.Put(CasOpName(t->op));
      out.Put(" ");
      return Print(out, CasGetArg(t, 0));
    // The three ops are consecutive, and the offset from the first decides between one, two and
    // three prime marks.
    case kFirstDerivative: case kFirstDerivative + 1: case kFirstDerivative + 2:
      Print(out, CasGetArg(t, 0));
      return out.Put(t->op == kFirstDerivative ? "'" : t->op == kFirstDerivative + 1 ? "''" : "'''");
    case kOpScopeEnter: case kOpScopeExit: return Print(out, CasGetArg(t, 0));
    case kOpNegate: {
      const ExprNode* a = CasGetArg(t, 0);
      out.Put("-");
      // A product (7) or power (8) stays bare after the minus, while a sum (5) is wrapped: -a*b
      // but -(a+b).
      if (a) PrintWrapped(out, a, CasPrintPrecedence(a) < 6);
      return;
    }
    case kOpParens: return PrintArgs(out, t, 0, "(", ")");
    case kElement:
      Print(out, CasGetArg(t, 0));
      // Argument 0 is the object being indexed and is already printed, so the bracket starts at
      // argument 1.
      return PrintArgs(out, t, 1, "[", "]");
    case kOpSqrt:
      // Always wrapped, because the root is written as a power: (x)^(1/2). That is also why its
      // precedence is 8, the same as a power's.
      PrintWrapped(out, CasGetArg(t, 0), true);
      return out.Put("^(1/2)");
    case kOpText: {
      const ExprNode* s = CasGetArg(t, 0);
      // The content is written without the quotes that PrintString adds; any other argument prints
      // nothing.
      if (s && s->op == kOpString && CasLeafText(s)) out.Put(CasLeafText(s));
      return;
    }
    case kIFunc: case kFinCalc: {
      const char* name = KindName(t);
      // An unknown kind falls back to the generic call with every argument shown, the kind numbers
      // included, so nothing of the node is lost in the text.
      if (!name) return PrintCall(out, CasOpName(t->op), t);
      out.Put(name);
      out.Put("(");
      // The kind numbers are dropped because the name already says them, and the list that follows
      // loses its braces: an iFunc node with 1 and {12,18} prints iGcd(12,18). The list is
      // argument 1 for iFunc and argument 2 for finCalc, which has two kind numbers.
      PrintElements(out, CasGetArg(t, t->op == kIFunc ? 1 : 2));
      return out.Put(")");
    }
    case kOpCall:
      Print(out, CasGetArg(t, 0));
      out.Put("(");
      PrintElements(out, CasGetArg(t, 1));
      return out.Put(")");
    default:
      return PrintCall(out, CasOpName(t->op), t);
  }
}

}  // namespace

int CasPrintPrecedence(const ExprNode* n) {
  if (!n) return 9;
  switch (n->op) {
    case kOpWith: return 1;
    case kOpOr: case kOpXor: return 2;
    case kOpAnd: return 3;
    case kOpEqual: case kOpLess: case kOpGreater: case kOpLessEqual: case kOpGreaterEqual:
    case kOpNotEqual:
      return 4;
    case kOpSum: case kOpSubtract: return 5;
    case kOpNegate: return 6;
    case kOpProduct: case kOpDivide: return 7;
    case kOpPower: case kOp124: case kOpSqrt: return 8;
    case kOpInteger: case kOpDecimal: case kOpFraction:
      // A negative number prints with a leading minus and therefore ranks with negation: -3 as a
      // factor meets the threshold 7 with 6 and is wrapped. A positive fraction ranks as the
      // division it prints as.
      if (CasNumberSign(n) < 0) return 6;
      return n->op == kOpFraction ? 7 : 9;
    default:
      return 9;
  }
}

const char* CasOpSymbolText(int op) {
  switch (op) {
    case kOpProduct: return "\xEE\x92";
    case kOpSum: return "+";
    case kOpPower: return "^";
    case kOpEqual: return "=";
    case kOpLess: return "<";
    case kOpGreater: return ">";
    case kOpLessEqual: return "\xEE\x12";
    case kOpGreaterEqual: return "\xEE\x13";
    case kOpNotEqual: return "\xEE\x11";
    case kOpAnd: return " and ";
    case kOpOr: return " or ";
    case kOpXor: return " xor ";
    case kOpWith: return "|";
    case kOpNegate: case kOpSubtract: return "-";
    case kOpDivide: return "/";
    case kOpStore: return "\xEE\x0F";
    default: return ",";
  }
}

char* CasOpSymbol(const ExprNode* n, char* pos) { return CasOutAppend(pos, CasOpSymbolText(n ? n->op : 0)); }

void CasDecimalDisplayText(const DecimalNumber& x, char* out) {
  if (CasGetDisplaySwitch()) return BcdToTextStandard(&x, out);
  const int format = StupGetFlag(0);
  const int digits = StupGetFlag(1);
  if (format == 1) return BcdToTextFix(&x, out, digits);
  // Formats 1 and 2 take the digit count as set. In every other format the digits item only
  // selects between two variants: 2 gives variant 3, anything else variant 2.
  if (format == 2) return BcdToTextSci(&x, out, digits);
  BcdToTextNormal(&x, out, digits == 2 ? 3 : 2);
}

char* CasBcdToText(const DecimalNumber& x, char* pos) {
  CasBcdCheck(x);
  // The scratch text is overwritten by the next number or name, so it is appended at once and
  // never kept.
  CasDecimalDisplayText(x, g_scratch);
  return CasOutAppend(pos, g_scratch);
}

char* CasPrintTree(const ExprNode* t, char* pos) {
  // The text is ended at pos before the walk starts, so a tree that prints nothing still leaves a
  // valid empty string.
  Sink out;
  out.pos = pos;
  *pos = 0;
  Print(out, t);
  return out.pos;
}

long CasTextLength(const ExprNode* t) {
  Sink out;
  out.counting = true;
  Print(out, t);
  return out.length;
}

char* CasPrintTreeFresh(const ExprNode* t, char* buffer) {
  CasSetOutCount(0);
  char* end = CasPrintTree(t, buffer);
  CasSetOutCount(0);
  return end;
}

char* CasFormatResult(ExprNode* t, char* buffer, bool full) {
  // Tested on the result as computed, before any display step rewrites it. The tree is freed on
  // this path as well, so the caller gives it up in both cases. A null tree skips the test and
  // ends as empty text.
  if (!CasComplexInput() && t && CasHasNonRealPart(t)) {
    CasFreeTree(t);
    CasErrorText(buffer, kCasTextBufferSize, kCasNonReal);
    return buffer + std::strlen(buffer);
  }
  t = CasPrepareOutput(t, full);
  char* end = CasPrintTreeFresh(t, buffer);
  CasFreeTree(t);
  return end;
}

namespace {

// Whether an operand of precedence b under a node of precedence a is drawn in parentheses.
bool NeedsTwoDimParens(int a, int b) { return b < a || (a == 2 && b <= 2); }

ExprNode* Parenthesized(ExprNode* t) { return CasMakeUnaryPlain(kOpParens, t); }

// Puts real kOpParens nodes around operands, where the linear printer only writes brackets. Such a
// node has the default precedence 9, so an operand already wrapped is not wrapped again.
ExprNode* TwoDimParensNode(ExprNode* t) {
  const int a = CasPrintPrecedence(t);
  switch (t->op) {
    case kOpProduct: case kOpSum: {
      bool first = true;
      CasMapArgSlots(t, [&](ExprNode* arg) {
        // A negation that opens a sum or product needs no brackets: -a+b.
        const bool leadingNegation = first && arg->op == kOpNegate;
        first = false;
        if (leadingNegation) return arg;
        if (t->op == kOpSum && arg->op == kOpNegate && arg->argc == 1 && CasFirst(arg)->op == kOpSum) {
          CasSetArgAt(arg, 0, Parenthesized(CasFirst(arg)));
          return arg;
        }
        return NeedsTwoDimParens(a, CasPrintPrecedence(arg)) ? Parenthesized(arg) : arg;
      });
      return t;
    }
    case kFactorial: case kOpNegate: case kDegreeSign: case kRadianSign: case kPercent:
    case kOpAnd: case kOpOr: case kOpXor: case kOpWith:
      // When CasIsAppCall() answers 3 the logical and with nodes keep their operands without
      // parentheses nodes; the postfix signs and negation are still handled.
      if ((t->op == kOpAnd || t->op == kOpOr || t->op == kOpXor || t->op == kOpWith) && CasIsAppCall() == 3)
        return t;
      CasMapArgSlots(t, [&](ExprNode* arg) {
        return NeedsTwoDimParens(a, CasPrintPrecedence(arg)) ? Parenthesized(arg) : arg;
      });
      return t;
    default:
      return t;
  }
}

ExprNode* TwoDimParensWalk(ExprNode* t) {
  if (!t) return t;
  CasDepthGuard guard;
  // Arguments come first, so the node itself is judged against operands in their final shape.
  CasMapArgSlots(t, TwoDimParensWalk);
  return TwoDimParensNode(t);
}

bool IsReciprocalFactor(const ExprNode* f) {
  return f->op == kOpPower && f->argc == 2 && CasIsMinusOne(CasGetArg(f, 1)) && !(f->flags & kNodeKeep);
}

// a·b^-1·c·d^-1 as ((a/b)·c)/d: each reciprocal divides what precedes it.
ExprNode* DivideOut(ExprNode* t) {
  if (t->op != kOpProduct || t->argc < 2) return t;
  bool later = false;
  int k = 0;
  // The first factor does not count: it has nothing before it to divide, so a product whose only
  // reciprocal leads stays unchanged.
  CasForEachArg(t, [&](const ExprNode* f) { later = later || (k++ > 0 && IsReciprocalFactor(f)); });
  if (!later) return t;
  std::vector<ExprNode*> factors;
  CasForEachArg(t, [&](const ExprNode* f) { factors.push_back(const_cast<ExprNode*>(f)); });
  // Frees only the shell. The factors were collected before and are reused, each ending up exactly
  // once in the new tree.
  CasFreeNodeShallow(t);
  ExprNode* acc = nullptr;
  for (ExprNode* f : factors) {
    // For a·b^-1·c·d^-1 the accumulator runs through a, a/b, (a/b)·c and ((a/b)·c)/d. The exponent
    // -1 is freed and only the base moves into the divisor.
    if (acc && IsReciprocalFactor(f)) {
      CasFreeTree(CasPopLastArg(f));
      acc = CasMakeBinary(kOpDivide, acc, CasTakeFirstArg(f));
    } else {
      acc = acc ? CasMakeBinary(kOpProduct, acc, f) : f;
      // Keeps consecutive plain factors in one product instead of nesting a product inside a
      // product at each step.
      if (acc->op == kOpProduct) CasFlattenProducts(acc);
    }
  }
  return acc;
}

// The arrange order of terms: negations as -1 times their operand, divisions as
// the product with the inverse power, groups first; on a tie plain terms,
// then divisions, then negations, and products led by 1 last.
int TermRank(const ExprNode* t) {
  if (t->op == kOpNegate) return 2;
  if (t->op == kOpDivide) return 1;
  if (t->op == kOpProduct && t->argc > 0 && CasIsOne(CasFirst(t))) return 3;
  return 0;
}

const ExprNode* TermKey(const ExprNode* t) {
  // The key is the operand of a negation or the dividend of a division; the divisor takes no part
  // in the comparison.
  return (t->op == kOpNegate || t->op == kOpDivide) && t->argc >= 1 ? CasFirst(t) : t;
}

int CompareArranged(const ExprNode* a, const ExprNode* b) {
  const bool ga = a->op == 119, gb = b->op == 119;
  if (ga != gb) return ga ? 1 : -1;
  const int c = CasCompareTermOrder(TermKey(a), TermKey(b));
  if (c) return c;
  const int ra = TermRank(a), rb = TermRank(b);
  // The sum is sorted in descending order, so the lower rank has to answer 1 to come first:
  // between a and -a the ranks are 0 and 2, and a leads.
  return ra == rb ? 0 : ra < rb ? 1 : -1;
}

ExprNode* ArrangeNode(ExprNode* t) {
  if (t->op == kOpProduct) CasSortArgs(t, 1, CasCompareFactors);
  if (t->op == kOpSum) CasSortArgs(t, -1, CompareArranged);
  return t;
}

ExprNode* BottomUpWalk(ExprNode* t, ExprNode* (*fn)(ExprNode*)) {
  if (!t) return t;
  CasDepthGuard guard;
  CasMapArgSlots(t, [&](ExprNode* a) { return BottomUpWalk(a, fn); });
  return fn(t);
}

}  // namespace

ExprNode* CasFinalForm(ExprNode* t) {
  if (!t) return t;
  t = CasChainRelationsTree(t);
  if (!CasGetPlainOutput() && !CasGetRawResult() && !(t->flags & kNodeKeep)) t = CasImagUnitLast(t);
  // Runs after the imaginary unit has moved last: (-2i)·x is first -2·x·i, whose leading number
  // then gives up its sign as -(2·x·i).
  t = CasSignDisplay(t);
  if (CasGetPlainOutput()) {
    t = CasProductQuotientDisplay(t);
  } else {
    // Negative powers become quotients first, so that the following step can merge them with the
    // other factors under one fraction bar.
    t = CasNegPowerDisplay(t);
    t = CasProductFractionDisplay(t);
  }
  return CasStripWrappers(CasExpDisplay(t));
}

ExprNode* CasTwoDimPrepare(ExprNode* t) {
  if (!t) return t;
  // Nested calls run from the inside out: unit last, then roots, which also turns a-b into a sum
  // with a negation, then signs. The parentheses step closes the function because it has to see
  // the final operators.
  t = CasSignDisplay(CasRootDisplay(CasImagUnitLast(t)));
  t = CasStripBoundWrappers(t);
  return TwoDimParensWalk(t);
}

ExprNode* CasArrangeTerms(ExprNode* t) {
  // Both walks compare under mode 1; the scope object holds the setting for the length of this
  // function.
  CasSwitchScope<CasGetCompareMode, CasSetCompareMode> compare(1);
  // Dividing out reads the factors by position, so it has to come before the sorting, which moves
  // them.
  t = BottomUpWalk(t, DivideOut);
  return BottomUpWalk(t, ArrangeNode);
}
