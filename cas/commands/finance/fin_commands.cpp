// getFinVal: the financial format settings that finCalc takes as its defaults.
#include "cas/commands/finance/fin_commands.h"

#include "cas/commands/finance/fin_services.h"
#include "cas/core/cas_error.h"
#include "cas/core/decimal_results.h"
#include "cas/core/expr_node.h"

namespace {

// Argument k as an int when it is an integer value; false otherwise.
bool IntegerArg(ExprNode* node, int k, int32_t* out) {
  if (!CasArgIsInteger(node, k)) return false;
  DecimalNumber d;
  if (CasNodeToDecimalCode(CasGetArg(node, k), &d) != 0) return false;
  // Values far outside every range saturate and then fail the range checks.
  *out = d.ToIntSaturated();
  return true;
}

}  // namespace

ExprNode* CasGetFinVal(ExprNode* node) {
  if (!node) return CasMakeError(kCasUndefined);
  if (node->argc != 1 && node->argc != 2) return CasErrorFree1(node, kCasArgCount);
  int32_t index = 0;
  int32_t value = 0;
  if (!IntegerArg(node, 0, &index)) return CasErrorFree1(node, kCasWrongType);
  if (node->argc == 2 && !IntegerArg(node, 1, &value)) return CasErrorFree1(node, kCasWrongType);
  if (index < 0 || index > 7) return CasErrorFree1(node, kCasDomain);
  if (node->argc == 2 && (value < 0 || value > (index == 7 ? 2 : 1))) return CasErrorFree1(node, kCasDomain);
  const CasFinServices& services = CasGetFinServices();
  if (!services.FinGetFormatSetting || !services.FinSetFormatSetting) return CasErrorFree1(node, kCasDomain);
  // Checked first, written last: a refused call changes no setting.
  const int32_t previous = services.FinGetFormatSetting(index);
  if (node->argc == 2) services.FinSetFormatSetting(index, value);
  CasFreeTree(node);
  return CasIntegerFromInt(previous);
}
