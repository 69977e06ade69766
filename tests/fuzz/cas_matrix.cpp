// Fuzz target of the matrix and vector commands: each input describes a
// matrix of up to 8 by 8 entries (small integers, fractions, decimals, names,
// lists, error nodes, nested matrices, pi, i, Undefined, infinity), a
// command and its further arguments; the command node is evaluated under a
// guarded entry with a step budget through the break poll. Every failure is
// an engine code; after each input no catch level is open, the heap is
// consistent and the table of names in use is left empty.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/engine_services.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/variables.h"
#include "numtext/decimal.h"
#include "storage/mcs_image.h"
#include "storage/numtext_services.h"

#include "fuzz_step_budget.h"

namespace {

// The commands: shapes, rows, determinant, decompositions, eigenvalues,
// norms, vectors and the conjugate.
constexpr uint8_t kOps[] = {106, 129, 130, 131, 132, 133, 134, 135, 136, 137, 139, 140, 141, 142, 143, 147, 148,
                            149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 165, 241};

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Next() { return at < size ? data[at++] : 0; }
};

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  McsInstallNumtextServices();
  FuzzInstallStepBudget();
  return true;
}

ExprNode* Matrix(Reader& in, int depth);

ExprNode* Entry(Reader& in, int depth) {
  const uint8_t kind = in.Next();
  const int8_t value = static_cast<int8_t>(in.Next());
  switch (kind % 12) {
    case 0:
    case 1:
    case 2:
      return CasIntegerFromInt(value % 10);
    case 3:
      return CasMakeBinaryNumeric(kOpFraction, CasIntegerFromInt(value % 7), CasIntegerFromInt(2 + (value & 3)));
    case 4:
      return CasDecimalLeaf(DecimalNumber(value));
    case 5: {
      const char names[][2] = {"a", "b", "x"};
      return CasNameNode(names[(value & 0x7F) % 3]);
    }
    case 6: {
      ExprNode* list = CasNewNode(kOpList, 0);
      CasAppendArg(list, CasIntegerFromInt(value % 5));
      return list;
    }
    case 7:
      return CasMakeError((value & 1) ? kCasDomain : kCasUndefined);
    case 8:
      return depth < 1 ? Matrix(in, depth + 1) : CasMakeOne();
    case 9:
      return (value & 1) ? CasMakePi() : CasMakeI();
    case 10:
      return CasNewNode(kOpUndefinedName, 0);
    default:
      return (value & 1) ? CasMakeInfinity() : CasMakePlusInfinity();
  }
}

ExprNode* Matrix(Reader& in, int depth) {
  const uint8_t shape = in.Next();
  const int rows = 1 + (shape & 7);
  int columns = 1 + ((shape >> 3) & 7);
  ExprNode* m = CasNewNode(kOpMatrix, 0);
  for (int i = 0; i < rows; ++i) {
    ExprNode* row = CasNewNode(kOpMatrix, 0);
    // Now and then a row of another length: no command may index past it.
    const int length = (shape & 0x40) && i == rows - 1 ? 1 + (columns % 3) : columns;
    for (int j = 0; j < length; ++j) CasAppendArg(row, Entry(in, depth));
    CasUpdateNumericFlag(row);
    CasAppendArg(m, row);
  }
  CasUpdateNumericFlag(m);
  return m;
}

// A further argument: a small integer, a name, a list, or another matrix.
ExprNode* Argument(Reader& in) {
  const uint8_t kind = in.Next();
  const int8_t value = static_cast<int8_t>(in.Next());
  switch (kind % 6) {
    case 0:
    case 1:
    case 2:
      return CasIntegerFromInt(value % 10);
    case 3:
      return CasNameNode("l");
    case 4: {
      ExprNode* list = CasNewNode(kOpList, 0);
      for (int i = 0; i < (value & 3); ++i) CasAppendArg(list, CasIntegerFromInt(i + 1));
      return list;
    }
    default:
      return Matrix(in, 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > 4096) return 0;
  Reader in{data, size};
  const uint8_t op = kOps[in.Next() % sizeof kOps];
  const uint8_t mode = in.Next();
  FuzzRestartStepBudget();
  CasGuarded([&] {
    CasResetSession();
    CasSetComplexAllowed(mode & 1);
    CasSetNumericResult((mode >> 1) & 1);
    ExprNode* node = nullptr;
    if (op == 129) {
      node = Matrix(in, 0);  // the literal itself
    } else {
      node = CasNewNode(op, 0);
      CasAppendArg(node, (mode & 4) ? Argument(in) : Matrix(in, 0));
      const int more = (mode >> 3) & 3;
      for (int i = 0; i < more; ++i) CasAppendArg(node, Argument(in));
      CasUpdateNumericFlag(node);
    }
    CasFreeTree(CasEval(node));
  });
  if (CasTryDepth() != 0 || g_cas.treeDepth != 0) std::abort();
  if (CasHeapCheck() != nullptr) std::abort();
  CasEndCalc();
  if (*CasVarLockEntry(0, nullptr) != 0) std::abort();
  CasSetComplexAllowed(0);
  CasSetNumericResult(0);
  CasMemoryReset();
  return 0;
}
