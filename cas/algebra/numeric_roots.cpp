/*
 * Passes a polynomial to the root finder through named lists in memory and reads the answer back
 * as equations. The input is collected by powers of x, its coefficients are approximated and
 * written to one list, and the finder fills two more with roots and multiplicities. The lists live
 * as long as one guard object in the main function, so the result tree must be complete before
 * that function returns.
 */
#include "cas/algebra/numeric_roots.h"

#include <cstdint>
#include <cstring>

#include "cas/algebra/collect.h"
#include "cas/algebra/term_list.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/decimal_results.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/numeric_services.h"
#include "cas/core/cas_ops.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"

namespace {

constexpr int kCantSolve = 27;
constexpr int kNoSolution = 18;
constexpr uint32_t kComplexSize = 24;
constexpr uint8_t kComplexType = 2;
constexpr uint32_t kWordSize = 4;
constexpr uint8_t kWordType = 6;

// The three work lists of the root finder in "@APLWORK". They are deleted on
// every way out, a raised error included: left behind, they would end up in
// the user's saved memory image.
class PolyWorkLists {
 public:
  explicit PolyWorkLists(int n) {
    // The coefficient list has one element more than the others, since degree n means n + 1
    // coefficients. The first failure skips the remaining creations, yet the destructor still runs
    // and deletes by all three names.
    const uint32_t count = static_cast<uint32_t>(n);
    ok_ = McsCreateList(kCasPolyFolder, kCasPolyCoefName, kComplexSize, count + 1, kComplexType) == kMcsOk &&
          McsCreateList(kCasPolyFolder, kCasPolyRootsName, kComplexSize, count, kComplexType) == kMcsOk &&
          McsCreateList(kCasPolyFolder, kCasPolyMultName, kWordSize, count, kWordType) == kMcsOk;
  }
  ~PolyWorkLists() {
    McsDeleteVariable(kCasPolyFolder, kCasPolyCoefName);
    McsDeleteVariable(kCasPolyFolder, kCasPolyRootsName);
    McsDeleteVariable(kCasPolyFolder, kCasPolyMultName);
  }
  // A copy would delete the lists by name while the other object still relies on them.
  PolyWorkLists(const PolyWorkLists&) = delete;
  PolyWorkLists& operator=(const PolyWorkLists&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// The coefficient of x^e as a complex decimal; false when it does not
// approximate to a number.
bool CoefficientValue(const ExprNode* terms, int e, ComplexDecimal* z) {
  ExprNode* c = CasApprox(CasPolyExprCoeffAt(terms, e));
  const bool ok = c && !CasIsErrorNode(c) && CasNodeToComplexDecimal(c, z) == 0;
  CasFreeTree(c);
  return ok;
}

bool IsZero(const DecimalNumber& d) {
  // The test is byte for byte with no tolerance, so a tiny imaginary part left by rounding makes a
  // root count as complex.
  const DecimalNumber zero{};
  return std::memcmp(&d, &zero, sizeof d) == 0;
}

}  // namespace

ExprNode* CasNumericRoots(ExprNode* p, const ExprNode* x, int n, bool realOnly) {
  if (n < 1 || n > kCasMaxNumericDegree) {
    CasFreeTree(p);
    return CasMakeError(kCantSolve);
  }
  ExprNode* terms = CasCollectInVariable(p, x);
  // The list sizes and both loops below rest on n, so the collected degree must equal it exactly.
  if (!terms || CasIsErrorNode(terms) || CasPolyExprDegree(terms) != n) {
    CasFreeTree(terms);
    return CasMakeError(kCantSolve);
  }
  PolyWorkLists lists(n);
  if (!lists.ok()) {
    // Freed before the raise, which may not come back here.
    CasFreeTree(terms);
    CasThrow(kCasMemory);
    return CasMakeError(kCasMemory);  // only with no catch level open
  }
  // Highest power first: for x^2 - 3x + 2 the elements 0, 1, 2 receive 1, -3, 2.
  for (int i = 0; i <= n; ++i) {
    ComplexDecimal z;
    if (!CoefficientValue(terms, n - i, &z) ||
        McsSetListElement(kCasPolyFolder, kCasPolyCoefName, kComplexSize, static_cast<uint32_t>(i), kComplexType,
                          &z) != kMcsOk) {
      CasFreeTree(terms);
      return CasMakeError(kCantSolve);
    }
  }
  CasFreeTree(terms);
  const uint16_t status = CasPolyFindRoots(n, kCasPolyFolder, kCasPolyCoefName, kCasPolyRootsName, kCasPolyMultName);
  if (status == kNoSolution) return CasNewNode(kOpList, 0);
  if (status != 0) return CasMakeError(status);
  ExprNode* out = CasNewNode(kOpList, 0);
  for (int i = 0; i < n; ++i) {
    uint32_t size = 0;
    uint8_t* address = nullptr;
    uint8_t type = 0;
    uint16_t count = 0;
    // A multiplicity of 0 ends the distinct roots: with n = 3 and multiplicities 2, 1, 0, two
    // equations come out.
    if (CasNumListGetElementWord(kCasPolyFolder, kCasPolyMultName, static_cast<uint32_t>(i), &size, &address, &type,
                                 &count) != 0 ||
        count == 0)
      break;
    ComplexDecimal z;
    if (CasNumListGetElement(kCasPolyFolder, kCasPolyRootsName, static_cast<uint32_t>(i), &size, &address, &type,
                             &z) != 0)
      break;
    ExprNode* value;
    if (IsZero(z.im)) {
      value = CasDecimalLeaf(z.re);
    } else {
      // Skips this root only, as real ones may follow.
      if (realOnly) continue;
      value = CasComplexNode(z.re, z.im);
    }
    CasAppendArg(out, CasMakeBinary(kOpEqual, CasCopyTree(x), value));
  }
  return out;
}
