// Fuzz target of the number arithmetic: random bytes become number leaves as
// a damaged stored expression may hold them (unreduced or zero denominators,
// big integers of any length, any 12 bytes as a decimal, malformed fraction
// and complex nodes, error nodes), and pairs of them go through the
// kind-dispatched operations, the comparison and the power table under a
// guarded entry. Every outcome is a tree or an engine code; the heap stays
// consistent.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Next() { return pos_ < size_ ? data_[pos_++] : 0; }
  bool Done() const { return pos_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

ExprNode* Integer(Bytes& in) {
  int n = in.Next();
  if (n == 0) n = 1;
  if (n > kBigIntMaxLength) n = kBigIntMaxLength;
  BigInt* b = BigIntAlloc(n);
  for (int i = 0; i < n; ++i) b->Mag()[i] = in.Next();
  b->flags = in.Next() & 1;
  BigIntNormalize(b);
  return CasIntegerFromBigInt(b);
}

ExprNode* Leaf(Bytes& in, int depth) {
  switch (in.Next() % 8) {
    case 0:
      return Integer(in);
    case 1: {
      DecimalNumber d;
      for (uint8_t& byte : d.bytes) byte = in.Next();
      return CasDecimalLeaf(d);
    }
    case 2:
      return CasMakeBinaryNumeric(kOpFraction, Integer(in), Integer(in));
    case 3:
      if (depth < 2) return CasMakeBinaryNumeric(kOpComplex, Leaf(in, depth + 1), Leaf(in, depth + 1));
      return CasMakeUnaryNumeric(kOpComplex, Integer(in));
    case 4:
      return CasMakeError(in.Next());
    case 5:
      return CasMakeBinaryNumeric(kOpFraction, Integer(in), CasNameNode("x"));
    case 6:
      return CasIntegerFromShort(static_cast<int16_t>(in.Next() - 128));
    default:
      return CasMakeFraction(static_cast<int16_t>(in.Next() - 128), static_cast<int16_t>(in.Next() - 128));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const uint8_t mode = in.Next();
  CasSetComplexAllowed(mode & 1);
  if (mode & 2) CasBeginAppEval();
  while (!in.Done()) {
    const uint8_t op = in.Next();
    CasGuarded([&] {
      ExprNode* a = Leaf(in, 0);
      ExprNode* b = Leaf(in, 0);
      int sign = 0;
      switch (op % 10) {
        case 0: CasAddNumbers(a, b); break;
        case 1: CasMulNumbers(a, b); break;
        case 2: CasPowNumbers(a, b); break;
        case 3: CasCompareNumbers(a, b), CasCompareMagnitudes(a, b); break;
        case 4: CasReciprocalNumber(a), CasNegateNumber(b); break;
        case 5: CasNumberFloor(a), CasAbsNumber(b, &sign); break;
        case 6: CasMinusOnePower(static_cast<int16_t>(in.Next() << 8 | in.Next()), in.Next()); break;
        case 7: CasEvalFraction(a), CasExactToDecimalLeaf(b); break;
        case 8: CasPowNumbers(a, CasMakeFraction(static_cast<int8_t>(in.Next()), in.Next())); break;
        default: CasAddNumbers(CasMulNumbers(a, b), CasReciprocalNumber(CasMakeTwo())); break;
      }
    });
    if (CasTryDepth() != 0) std::abort();
    if (CasHeapCheck() != nullptr) std::abort();
    CasMemoryReset();
  }
  CasEndAppEval();
  CasSetComplexAllowed(1);
  return 0;
}
