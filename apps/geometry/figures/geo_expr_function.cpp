// The expression function of the graph figures: the hidden variable names,
// the one-time simplification with a placeholder standing for the variable,
// and the evaluation under the set-up's angle unit.
#include "apps/geometry/figures/geo_expr_function.h"

#include "cas/applayer/curve_analysis.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/cas_settings.h"
#include "cas/core/variables.h"
#include "storage/setup_flags.h"

namespace {

constexpr int kOpComplexNumber = 6;
constexpr int kOpTen = 10;
constexpr int kOpInfinityNode = 11;
constexpr int kOpIntegralSign = 35;
constexpr int kOpSine = 21;
constexpr int kOpCosine = 22;
constexpr int kOpTangent = 23;
constexpr int kOpArcSine = 24;
constexpr int kOpArcCosine = 25;
constexpr int kOpArcTangent = 26;
constexpr int kOpAngleMark1 = 184;
constexpr int kOpAngleMark2 = 185;
constexpr int kOpInfinityAllowed = 239;

// The engine's angle unit set to the set-up's for as long as this lives.
// Each plotted point passes here: the unit is written only when it differs.
class SetupAngleUnit {
 public:
  SetupAngleUnit() : saved_(CasGetAngleUnit()) {
    const int unit = StupGetEffectiveAngleUnitB();
    if (unit >= 0 && unit <= 2 && unit != saved_) {
      CasSetAngleUnit(unit);
      changed_ = true;
    }
  }
  ~SetupAngleUnit() {
    if (changed_) CasSetAngleUnit(saved_);
  }
  SetupAngleUnit(const SetupAngleUnit&) = delete;
  SetupAngleUnit& operator=(const SetupAngleUnit&) = delete;

 private:
  int saved_;
  bool changed_ = false;
};

using RenameFn = ExprNode* (*)(ExprNode* tree);

// The renaming works on an engine copy of the handle's tree; the handle's
// own tree is only read, whatever the engine does meanwhile.
void Rename(ExprHandle* handle, RenameFn fn) {
  if (!handle || handle->IsEmpty()) return;
  const CasHeapTree* source = handle->ExprHandle::GetTree();
  int code = 0;
  CasHeapTree* out = CasGuardedHeapFrame([&] { return fn(CasTreeFromHeap(source)); }, CasHeapAllocate, &code);
  handle->SetTree(out);
}

ExprHandle HiddenName(const char* plain) {
  ExprHandle h;
  h.SetTree(CasHeapName(plain));
  GeoHideVarNames(&h);
  return h;
}

bool ContainsTrig(const CasHeapTree* tree) {
  return CasHeapContainsOps(tree, kOpAngleMark1, kOpAngleMark2, kOpSine) != 0 ||
         CasHeapContainsOps(tree, kOpCosine, kOpTangent, kOpArcSine) != 0 ||
         CasHeapContainsOps(tree, kOpArcCosine, kOpArcTangent, 0) != 0;
}

}  // namespace

void GeoHideVarNames(ExprHandle* handle) { Rename(handle, CasRenameToCurveNames); }
void GeoShowVarNames(ExprHandle* handle) { Rename(handle, CasRenameFromCurveNames); }

ExprHandle GeoVarHandleX() { return HiddenName("x"); }
ExprHandle GeoVarHandleT() { return HiddenName("t"); }
ExprHandle GeoVarHandleTheta() { return HiddenName("\xED\x6E"); }

bool GeoIsFunctionExpressionValid(const ExprHandle& expression) {
  if (!expression.IsValid()) return false;
  const CasHeapTree* tree = expression.ExprHandle::GetTree();
  if (CasHeapContainsOps(tree, kOpComplexNumber, kOpTen, 0) != 0) return false;
  if (CasHeapContainsOps(tree, kOpInfinityNode, 0, 0) != 0 && CasHeapContainsOps(tree, kOpInfinityAllowed, 0, 0) == 0)
    return false;
  return true;
}

GeoExprFunction::GeoExprFunction(const ExprHandle& expression, const ExprHandle& variable, bool simplify,
                                 bool unusable)
    : working_(expression), variable_(variable), expression_(expression), unusable_(unusable ? 1 : 0) {
  if (simplify) Prepare();
  if (IsUnusable(working_)) unusable_ = 1;
}

void GeoExprFunction::Prepare() {
  CasHeapTree* placeholder = CasHeapName("A_B_C");
  if (!placeholder) return;
  const CasHeapTree* variable = variable_.GetTree();
  const CasHeapTree* main = working_.ExprHandle::GetTree();
  working_.SetTree(main && variable ? CasReplaceInHeapTree(main, variable, placeholder) : nullptr);
  const ExprNode* leaf = CasHeapRoot(placeholder);
  CasLockVarName(leaf);
  CasBeginAppEval();
  {
    const SetupAngleUnit unit;
    // Trigonometry is left as it is, so that it follows the angle unit of
    // each evaluation rather than the one of this moment.
    const CasHeapTree* tree = working_.ExprHandle::GetTree();
    if (tree && !ContainsTrig(tree)) working_.Evaluate();
  }
  CasUnlockVarName(leaf);
  CasEndAppEval();
  main = working_.ExprHandle::GetTree();
  working_.SetTree(main && variable ? CasReplaceInHeapTree(main, placeholder, variable) : nullptr);
  if (IsUnusable(working_)) unusable_ = 1;
  CasFreeTreeWith(placeholder, CasHeapRelease);
}

bool GeoExprFunction::IsUnusable(const ExprPair& working) {
  if (!working.IsValid()) return true;
  return CasHeapContainsOps(working.ExprHandle::GetTree(), kOpIntegralSign, 0, 0) != 0;
}

DecimalNumber GeoExprFunction::EvalY(const DecimalNumber& t) const {
  if (unusable_) return GeoUndefinedValue();
  const SetupAngleUnit unit;
  return working_.EvalNumberAt1(variable_, t);
}

GeoExprFunction* GeoExprFunction::Clone() const { return new GeoExprFunction(*this); }
