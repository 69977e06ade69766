// finCalc kinds 98 and 99: the statistics engine's distribution kernels reached by variable
// number, and the report of how an inverse discrete result hangs on the probability's last
// digit.
#include <cstring>
#include <string>
#include <vector>

#include "cas/commands/finance/fin_commands.h"
#include "cas/commands/finance/fin_text.h"
#include "cas/commands/finance/sta_kernels.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/decimal_results.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"
#include "numtext/number_text.h"

namespace {

// Answers a distribution request by collecting its list into plain numbers, checking their count
// against the variable, and handing them to a kernel from this shared table. FinDistributionCalc
// is the entry: it bounds the variable, then CollectValues feeds Kind98 for direct values or
// Kind99 for inverses. A slot stays null until CasSetStaKernels fills it, and each kernel is
// tested for null before its call, giving a domain error when absent. The request node stays alive
// until Fail, Answer or ListForm consumes it, so each path must end in exactly one of them.
CasStaKernels g_kernels;

// Matches the largest count accepted below, five values for variable 15 of kind 98, and sizes the
// array in FinDistributionCalc.
constexpr int kMaxDistributionValues = 5;
constexpr int kMaxListN = 999;

ExprNode* Fail(ExprNode* node, int code) { return CasErrorFree1(node, code); }

// A nonzero kernel status becomes the error code and the value is then ignored, so a kernel that
// fails need not have set its result.
ExprNode* Answer(ExprNode* node, int status, const DecimalNumber& value) {
  if (status != 0) return Fail(node, status);
  CasFreeTree(node);
  return CasDecimalNode(value);
}

// The sign of a real infinity (an infinity node holds its direction as its argument); 0 for
// anything else, a complex direction included.
int InfinitySign(const ExprNode* e) {
  if (!e || e->op != kOpInfinity || e->argc != 1 || CasFirst(e)->op == kOpComplex) return 0;
  DecimalNumber direction;
  if (CasNodeToDecimalCode(CasFirst(e), &direction) != 0 || direction == DecimalNumber(0)) return 0;
  return direction.IsNegative() ? -1 : 1;
}

// The value list: numbers; for kind 98 also plus or minus infinity; for kind 99 variable 6
// a tail text first. 0, 43 or 45.
int CollectValues(ExprNode* list, int kind, int variable, DecimalNumber* v, int* count, std::string* tail) {
  int n = 0;
  ExprNode* element = nullptr;
  ExprCell* cell = list->argc > 0 ? CasFirstArgAndRest(list, &element) : nullptr;
  for (; element; cell = CasNextArg(cell, &element)) {
    // Tested before the store, so a sixth entry ends in an argument count error instead of a write
    // past the array.
    if (n == kMaxDistributionValues) return kCasArgCount;
    if (element->op == kOpUndefinedName) return kCasUndefined;
    if (element->op == kOpDecimal) {
      v[n] = CasLeafDecimal(element);
    } else if (kind == 98 && InfinitySign(element) != 0) {
      if (InfinitySign(element) > 0)
        BcdSetPlusInfinity(&v[n]);
      else
        BcdSetMinusInfinity(&v[n]);
    } else if (kind == 99 && variable == 6 && n == 0 && element->op == kOpString) {
      const char* text = CasLeafText(element);  // null for the empty string
      *tail = text ? text : "";
      // The blank keeps the tail non-empty, which is how Kind99 knows that a text was given; it
      // then fails the letter test there as a wrong type.
      if (tail->empty()) tail->push_back(' ');
    } else {
      return kCasWrongType;
    }
    // A tail text also uses up a slot: v[0] keeps its default and the count includes it, so Kind99
    // expects four values and skips the first.
    ++n;
    if (!cell) break;
  }
  *count = n;
  return 0;
}

// The first value of a list form: an integer from 0 to 999.
bool ListLength(const DecimalNumber& n, int* out) {
  DecimalNumber whole = n;
  BcdIntPart(&whole);
  // Comparing with the truncated copy rejects fractions: 3.5 truncates to 3 and differs.
  if (n.IsSpecial() || !(whole == n) || n < DecimalNumber(0) || n > DecimalNumber(kMaxListN)) return false;
  *out = n.ToIntSaturated();
  return true;
}

using ListKernel = uint16_t (*)(StaD, StaD, DecimalNumber*);

ExprNode* ListForm(ExprNode* node, ListKernel kernel, const DecimalNumber* v) {
  int n = 0;
  if (!ListLength(v[0], &n)) return Fail(node, kCasDomain);
  if (!kernel) return Fail(node, kCasDomain);
  // The outcomes 0 to n need n + 1 entries, so n = 3 gives four. The kernel gets only a bare
  // pointer, so the length must be settled before the call.
  std::vector<DecimalNumber> table(static_cast<size_t>(n) + 1);
  if (uint16_t code = kernel(v[0], v[1], table.data())) return Fail(node, code);
  CasFreeTree(node);
  ExprNode* list = CasNewNode(kOpList, 0);
  for (const DecimalNumber& x : table) CasAppendArg(list, CasDecimalNode(x));
  return list;
}

ExprNode* Kind98(ExprNode* node, int variable, const DecimalNumber* v, int count) {
  const CasStaKernels& k = g_kernels;
  // Smallest and largest value count by variable. Where the two differ, the extra value is an
  // optional lower bound, except that variables 3 and 7 use a count of 2 for the list form.
  // Variable 3 thus takes 2 values for a list, 3 without a lower bound and 4 with one.
  static constexpr int kCounts[16][2] = {{3, 3}, {3, 3}, {4, 4}, {2, 4}, {2, 3}, {2, 3}, {4, 4}, {2, 3},
                                         {3, 3}, {2, 2}, {2, 2}, {3, 3}, {2, 2}, {2, 2}, {4, 4}, {4, 5}};
  if (count < kCounts[variable][0] || count > kCounts[variable][1]) return Fail(node, kCasArgCount);
  if (variable == 3 && count == 2) return ListForm(node, k.StaBinomialCDList, v);
  if (variable == 7 && count == 2) return ListForm(node, k.StaBinomialPDList, v);
  DecimalNumber r;
  // For variable 4, three values {2, 5, 3} make 2 the lower bound and leave u at {5, 3}; two
  // values leave lower null and u at the start. Variable 7 also sets this with three values, but
  // its case reads v directly.
  const bool bounded = count == kCounts[variable][1] && kCounts[variable][0] != kCounts[variable][1];
  const DecimalNumber* lower = bounded ? &v[0] : nullptr;
  const DecimalNumber* u = bounded ? v + 1 : v;  // the values after the optional lower bound
  // Takes any kernel signature, so one null test serves all the cases. The result r is passed to
  // Answer by reference and is read only after the kernel has written it.
  auto call = [&](auto* kernel, auto&&... args) -> ExprNode* {
    if (!kernel) return Fail(node, kCasDomain);
    return Answer(node, kernel(args...), r);
  };
  switch (variable) {
    case 0: return call(k.StaChiCDValue, v[0], v[1], v[2], &r);
    case 1: return call(k.StaTCDValue, v[0], v[1], v[2], &r, nullptr, nullptr);
    case 2: return call(k.StaFCDValue, v[0], v[1], v[2], v[3], &r);
    case 3: return call(k.StaBinomialCD, lower, u[0], u[1], u[2], &r);
    case 4: return call(k.StaPoissonCD, lower, u[0], u[1], &r);
    case 5: return call(k.StaGeoCD, lower, u[0], u[1], &r);
    case 6: return call(k.StaNormCDValue, v[0], v[1], v[2], v[3], &r, nullptr, nullptr);
    case 7: return call(k.StaBinomialPDValue, v[0], v[1], v[2], &r);
    case 8: return call(k.StaNormPDValue, v[0], v[1], v[2], &r);
    case 9: return call(k.StaChiPDValue, v[0], v[1], &r);
    case 10: return call(k.StaTPDValue, v[0], v[1], &r);
    case 11: return call(k.StaFPDValue, v[0], v[1], v[2], &r);
    case 12: return call(k.StaPoissonPDValue, v[0], v[1], &r);
    case 13: return call(k.StaGeoPDValue, v[0], v[1], &r);
    case 14: return call(k.StaHypergeoPD, v[0], v[1], v[2], v[3], &r);
    default: return call(k.StaHypergeoCD, lower, u[0], u[1], u[2], u[3], &r);
  }
}

// One run of an inverse discrete kernel with the probability p and the rest of the values.
uint16_t RunInverse(int variable, const DecimalNumber& p, const DecimalNumber* v, DecimalNumber* r) {
  const CasStaKernels& k = g_kernels;
  switch (variable) {
    case 3: return k.StaInvBinomialCD(p, v[1], v[2], r);
    case 4: return k.StaInvPoissonCD(p, v[1], r);
    case 5: return k.StaInvGeoCD(p, v[1], r);
    default: return k.StaInvHypergeoCD(p, v[1], v[2], v[3], r);
  }
}

// The answer always comes from the first run. The second run, with the probability lowered by one
// in its last digit, only feeds the working text, and its failure does not fail the command.
ExprNode* InverseDiscrete(ExprNode* node, int variable, const DecimalNumber* v) {
  const CasStaKernels& k = g_kernels;
  // RunInverse calls its kernel without a null test, so this check has to come first.
  const bool installed = variable == 3   ? k.StaInvBinomialCD != nullptr
                         : variable == 4 ? k.StaInvPoissonCD != nullptr
                         : variable == 5 ? k.StaInvGeoCD != nullptr
                                         : k.StaInvHypergeoCD != nullptr;
  if (!installed) return Fail(node, kCasDomain);
  DecimalNumber first;
  if (uint16_t code = RunInverse(variable, v[0], v, &first)) return Fail(node, code);
  if (CasGetWorkVar() != 0) {
    DecimalNumber lowered = v[0], difference, second;
    const bool changed = FinLowerLastDigit(&lowered, &difference);
    // The order matters: the second run happens only if the probability could be lowered, and the
    // results are compared only if that run succeeded.
    if (!changed || RunInverse(variable, lowered, v, &second) != 0 || CasBcdEqual(first, second)) {
      CasSetWorkVar(1);
    } else {
      char text[kFinInverseReportSize];
      FinInverseReport(v[0], first, lowered, second, difference, text);
      CasAppendWorkText(text);
    }
  }
  return Answer(node, 0, first);
}

ExprNode* Kind99(ExprNode* node, int variable, DecimalNumber* v, int count, const std::string& tailText) {
  const CasStaKernels& k = g_kernels;
  DecimalNumber r;
  if (variable == 6) {
    // With three values the tail stays -1, the same as the text "l" or the number -1.
    int32_t tail = -1;
    if (!tailText.empty()) {
      if (count != 4) return Fail(node, kCasArgCount);
      // Setting bit 0x20 folds upper case to lower, so "L" and "l" both pass. The size test comes
      // first, so a longer text is refused before its first letter is considered.
      if (tailText.size() != 1 || !std::strchr("lcr", tailText[0] | 0x20)) return Fail(node, kCasWrongType);
      const char c = static_cast<char>(tailText[0] | 0x20);
      tail = c == 'l' ? -1 : c == 'c' ? 0 : 1;
      v += 1;
    } else if (count == 4) {
      DecimalNumber whole = v[0];
      BcdIntPart(&whole);
      if (!(whole == v[0]) || v[0] < DecimalNumber(-1) || v[0] > DecimalNumber(1)) return Fail(node, kCasDomain);
      tail = v[0].ToIntSaturated();
      v += 1;
    } else if (count != 3) {
      return Fail(node, kCasArgCount);
    }
    // Tested after the arguments, so a malformed request reports its own error even when the
    // kernel is absent.
    if (!k.StaInvNormValue) return Fail(node, kCasDomain);
    // With the central tail the kernel's first result is then the lower bound.
    DecimalNumber upper;
    return Answer(node, k.StaInvNormValue(tail, v[0], v[1], v[2], &r, &upper), r);
  }
  // The entry for variable 6 is a placeholder, since that variable has already returned above.
  static constexpr int kCounts[8] = {2, 2, 3, 3, 2, 2, 0, 4};
  if (count != kCounts[variable]) return Fail(node, kCasArgCount);
  switch (variable) {
    case 0:
      if (!k.StaInvChiCD) return Fail(node, kCasDomain);
      return Answer(node, k.StaInvChiCD(v[0], v[1], &r), r);
    case 1:
      if (!k.StaInvTCD) return Fail(node, kCasDomain);
      return Answer(node, k.StaInvTCD(v[0], v[1], &r), r);
    case 2:
      if (!k.StaInvFCD) return Fail(node, kCasDomain);
      return Answer(node, k.StaInvFCD(v[0], v[1], v[2], &r), r);
    default:
      return InverseDiscrete(node, variable, v);
  }
}

void Append(std::string* out, int blanks, const char* a, const char* b) {
  out->append(static_cast<size_t>(blanks), ' ');
  out->append(a);
  out->append(b);
}

}  // namespace

// Replaces the whole table rather than merging: a slot that is null in the argument becomes null
// here.
void CasSetStaKernels(const CasStaKernels& kernels) { g_kernels = kernels; }

void CasClearStaKernels() { g_kernels = CasStaKernels(); }

const CasStaKernels& CasGetStaKernels() { return g_kernels; }

// Views the table as an array of function pointers and counts the null ones. Every field must
// therefore be a function pointer; the size assertions alone would not catch another field of the
// same size.
int CasCountEmptyStaKernels() {
  static_assert(sizeof(CasStaKernels) % sizeof(void (*)()) == 0);
  constexpr int kSlots = sizeof(CasStaKernels) / sizeof(void (*)());
  void (*slots[kSlots])();
  static_assert(sizeof(slots) == sizeof(CasStaKernels));
  __builtin_memcpy(slots, &g_kernels, sizeof(slots));
  int empty = 0;
  for (auto* slot : slots) empty += slot == nullptr ? 1 : 0;
  return empty;
}

// Lowers the last nonzero digit by one and stores the amount taken off in difference: 0.95 becomes
// 0.94 with difference 0.01. Returns false for zero and special values, leaving both arguments
// untouched.
bool FinLowerLastDigit(DecimalNumber* number, DecimalNumber* difference) {
  if (number->IsSpecial() || *number == DecimalNumber(0)) return false;
  const DecimalNumber old = *number;
  // Lowering the only digit of 1 would give 0, so 1 steps to 0.9 instead, with difference 0.1.
  if (old == DecimalNumber(1)) {
    *number = DecimalNumber(9) / DecimalNumber(10);
  } else {
    // Digit 1 is the low nibble of byte 0; digits 2 to 15 fill bytes 1 to 7, high nibble first.
    bool any = false;
    for (int digit = 15; digit >= 1; --digit) {
      uint8_t& byte = number->bytes[digit / 2];
      const bool high = digit >= 2 && digit % 2 == 0;
      const int value = high ? byte >> 4 : byte & 0x0F;
      // Trailing zeros are skipped, so the digit lowered is at least 1 and no borrow is needed.
      if (value == 0) continue;
      byte = static_cast<uint8_t>(high ? byte - 0x10 : byte - 1);
      any = true;
      break;
    }
    if (!any) return false;
    // A single digit 1, as in 0.1, leaves no digits at all; a proper zero then replaces what
    // remains of the old number.
    bool allZero = (number->bytes[0] & 0x0F) == 0;
    for (int b = 1; b <= 7 && allZero; ++b) allZero = number->bytes[b] == 0;
    if (allZero) *number = DecimalNumber(0);
  }
  *difference = old;
  // Subtracts in place: difference enters as the old value and leaves as old minus lowered.
  BcdSubtractExact(difference, number);
  return true;
}

void FinInverseReport(const DecimalNumber& prob, const DecimalNumber& result, const DecimalNumber& lowered,
                      const DecimalNumber& loweredResult, const DecimalNumber& difference, char* text) {
  char p[40], x[40], d[40], p2[40], x2[40];
  BcdToTextStandard(&prob, p);
  BcdToTextStandard(&result, x);
  BcdToTextStandard(&difference, d);
  BcdToTextStandard(&lowered, p2);
  BcdToTextStandard(&loweredResult, x2);
  // The width of the difference sets the indents that line up the equal signs. For "0.1", n is 3:
  // four blanks plus "prob = ", "prob-0.1 = " and three blanks plus "*xInv = " are each 11
  // characters wide.
  const int n = static_cast<int>(std::strlen(d));
  std::string out;
  Append(&out, n + 1, "prob = ", p);
  out += '\n';
  Append(&out, n + 1, "xInv = ", x);
  out += '\n';
  out.append(20, '-');
  out += '\n';
  out += "prob-";
  out += d;
  Append(&out, 0, " = ", p2);
  out += '\n';
  Append(&out, n, "*xInv = ", x2);
  // strncpy writes no terminator when the text fills the space, so the last byte is set by hand
  // and a long report is cut.
  std::strncpy(text, out.c_str(), kFinInverseReportSize - 1);
  text[kFinInverseReportSize - 1] = '\0';
}

ExprNode* FinDistributionCalc(ExprNode* node, int kind, int variable) {
  // Also keeps the variable inside the count tables that Kind98 and Kind99 index without a check
  // of their own.
  if (variable < 0 || variable > (kind == 98 ? 15 : 7)) return Fail(node, kCasDomain);
  // Works on a copy, so the request node stays whole for the error paths.
  ExprNode* list = CasApprox(CasCopyTree(CasGetArg(node, 2)));
  if (!list || list->op != kOpList) {
    if (list) CasFreeTree(list);
    return Fail(node, kCasWrongType);
  }
  DecimalNumber v[kMaxDistributionValues];
  int count = 0;
  std::string tail;
  const int code = CollectValues(list, kind, variable, v, &count, &tail);
  // Freed before the code is tested, so success and failure both release it; the numbers and the
  // tail text have been copied out by then.
  CasFreeTree(list);
  if (code != 0) return Fail(node, code);
  return kind == 98 ? Kind98(node, variable, v, count) : Kind99(node, variable, v, count, tail);
}
