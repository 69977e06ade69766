/*
 * Turns a recognised command and its parsed argument list into the command's tree. CasTokenCommand
 * and CasRecogniseCommandName map a token or a typed name to an op number and, for the names in
 * kCalcForms, rebuild the arguments into a calculation form on the way. CasCheckCommandArgs
 * relabels an argument list as the command node, tests the count against kCountRules and then lets
 * CheckByOp fill in defaults, test argument types and bind or lock variables. Trees are handed
 * over by ownership: a check may free its node and return another tree, an error included, so
 * callers must go on with the returned pointer only.
 */
#include "cas/core/command_args.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "cas/commands/finance/fin_text.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/parse_builders.h"
#include "cas/core/parse_driver.h"
#include "cas/core/parse_reader.h"
#include "cas/core/parse_text.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"
#include "numtext/tokens.h"
#include "storage/setup_flags.h"

namespace {

// Accepted argument counts: a bit per count 0 to 15, or every count from a
// least one.
struct CountRule {
  // An op without an entry takes exactly one argument, so an entry is needed only for other
  // counts.
  uint8_t op;
  // Bit k set means k arguments are accepted. Op 96 has Range(3, 7) | N(9), which is 0xF8 | 0x200
  // = 0x2F8: three to seven or nine arguments, but not eight.
  uint16_t counts;
  // When this is 0 or more the mask is not consulted at all, which is why such entries carry a
  // mask of 0. {216, 0, 0} therefore accepts every count.
  int8_t atLeast;  // -1: only the counts of the mask
};

// The argument must lie in 0 to 15, since a higher bit would be lost in the 16-bit mask.
constexpr uint16_t N(int a) { return static_cast<uint16_t>(1u << a); }
// Both ends are included: Range(1, 2) is 2 | 4 = 6.
constexpr uint16_t Range(int from, int to) {
  uint16_t mask = 0;
  for (int k = from; k <= to; ++k) mask |= N(k);
  return mask;
}

// clang-format off
constexpr CountRule kCountRules[] = {
    // one or two
    {20, Range(1, 2), -1}, {99, Range(1, 2), -1}, {100, Range(1, 2), -1}, {101, Range(1, 2), -1},
    {102, Range(1, 2), -1}, {108, Range(1, 2), -1}, {109, Range(1, 2), -1}, {144, Range(1, 2), -1},
    {145, Range(1, 2), -1}, {146, Range(1, 2), -1}, {153, Range(1, 2), -1}, {154, Range(1, 2), -1},
    {175, Range(1, 2), -1}, {176, Range(1, 2), -1}, {178, Range(1, 2), -1}, {192, Range(1, 2), -1},
    {193, Range(1, 2), -1}, {194, Range(1, 2), -1}, {195, Range(1, 2), -1}, {227, Range(1, 2), -1},
    {240, Range(1, 2), -1},
    // two
    {50, N(2), -1}, {59, N(2), -1}, {104, N(2), -1}, {105, N(2), -1}, {133, N(2), -1}, {136, N(2), -1},
    {139, N(2), -1}, {140, N(2), -1}, {165, N(2), -1}, {167, N(2), -1}, {201, N(2), -1}, {204, N(2), -1},
    {205, N(2), -1}, {207, N(2), -1}, {208, N(2), -1}, {215, N(2), -1}, {235, N(2), -1},
    // the commands with their own completion
    {34, Range(1, 4), -1}, {35, N(1) | N(2) | N(4) | N(5), -1}, {36, N(3) | N(4), -1}, {37, N(3) | N(4), -1},
    {38, N(4), -1}, {39, N(4), -1}, {40, N(4) | N(5), -1}, {41, Range(1, 3), -1}, {42, Range(1, 3), -1},
    {54, N(3), -1}, {67, N(3), -1}, {196, N(3), -1}, {55, 0, 2}, {57, Range(1, 2), -1},
    {61, Range(1, 2), -1}, {62, N(1), -1}, {66, N(1) | N(2) | N(3) | N(5), -1}, {79, 0, 2},
    {96, Range(3, 7) | N(9), -1}, {113, N(4) | N(5), -1}, {114, N(1) | N(3), -1}, {115, N(2), -1},
    {138, N(0), -1}, {155, Range(1, 5), -1}, {162, N(3), -1}, {163, N(3), -1}, {164, Range(1, 3), -1},
    {135, Range(2, 3), -1}, {223, Range(2, 3), -1}, {143, N(3), -1}, {148, N(3), -1}, {150, N(3), -1},
    {214, N(3), -1}, {217, N(3), -1}, {149, N(4), -1}, {166, Range(2, 3), -1}, {168, N(2), -1},
    {179, 0, 1}, {137, 0, 1}, {180, N(1), -1}, {189, Range(1, 3), -1}, {197, Range(2, 3), -1},
    {199, N(1) | N(2) | N(4) | N(5), -1}, {200, N(1) | N(2) | N(4) | N(5), -1}, {206, N(3) | N(4), -1},
    {239, N(3) | N(4), -1}, {209, N(0) | N(2), -1}, {216, 0, 0}, {218, Range(1, 2), -1},
    {219, N(3) | N(4), -1}, {221, N(1) | N(3), -1}, {222, N(3), -1}, {224, Range(1, 2), -1},
    {225, Range(1, 2), -1}, {228, N(3) | N(4), -1}, {229, N(3) | N(4), -1}, {236, N(2), -1},
    {244, Range(1, 3), -1}, {255, N(2), -1},
};
// clang-format on

bool CountAccepted(int op, int n) {
  // The first entry with a matching op decides, so a second entry for the same op would have no
  // effect.
  for (const CountRule& rule : kCountRules) {
    if (rule.op != op) continue;
    if (rule.atLeast >= 0) return n >= rule.atLeast;
    // The test n < 16 comes first to keep the shift in N within range for long argument lists.
    return n < 16 && (rule.counts & N(n)) != 0;
  }
  return n == 1;
}

// These numbers are also the keys of kCountRules. A command's number has to agree in both places,
// because the cases of CheckByOp index arguments on the strength of the count accepted there.
constexpr int kOpIntegralOp = kOpIntegral;
constexpr int kOpTaylor = 37;
constexpr int kOpSequence = 41;
constexpr int kOpSumSeq = 42;
constexpr int kOpEliminate = 54;
constexpr int kOpFactor = 62;
constexpr int kOpTanLine = 67;
constexpr int kOpSolve = 66;
constexpr int kOpDSolve = 96;
constexpr int kOpSeq = 113;
constexpr int kOpInvert = 114;
constexpr int kOpMod = 115;
constexpr int kOpLU = 162;
constexpr int kOpQR = 163;
constexpr int kOpElement = 166;
constexpr int kOpConicsForm = 168;
constexpr int kOpNormal = 196;
constexpr int kOpRSolve = 197;
constexpr int kOpFMin = 199;
constexpr int kOpFMax = 200;
constexpr int kOpCompleteSqr = 218;
constexpr int kOpLaplace = 219;
constexpr int kOpInvLaplace = 222;
constexpr int kOpFourier = 228;
constexpr int kOpInvFourier = 229;
constexpr int kOpImpDiff = 244;
constexpr int kOpIFunc = 235;
constexpr int kOpFinCalc = 239;

bool IsOneInteger(const ExprNode* t) {
  if (t->op != kOpInteger) return false;
  // The temporary 1 is owned here and has to be freed after the comparison.
  ExprNode* one = CasIntegerFromByte(1);
  const bool equal = CasTreesEqual(t, one);
  CasFreeTree(one);
  return equal;
}

// Turns the 1-based argument places used in this code into the zero-based index of CasGetArg. The
// result still belongs to node, so it must be copied before it is put into another tree.
ExprNode* Arg(const ExprNode* node, int k) { return CasGetArg(node, k - 1); }
bool IsName(const ExprNode* t) { return t->op == kOpName; }
bool IsListOrMatrix(const ExprNode* t) { return t->op == kOpList || t->op == kOpMatrix; }

// Arguments from..to (1-based, those present) hold no list or matrix.
bool NoListFrom(const ExprNode* node, int from, int to) {
  // Places beyond argc are skipped, so callers can name the widest range a command may have
  // without testing its count first.
  for (int k = from; k <= to && k <= node->argc; ++k)
    if (IsListOrMatrix(Arg(node, k))) return false;
  return true;
}

// The name is copied because node keeps its own argument k. The returned tree takes the place of
// node.
ExprNode* Bind(ExprNode* node, int k) { return CasBindVariable(node, CasCopyTree(Arg(node, k))); }

// Locks argument k when it is a free name. A locking failure's tree replaces
// the command (its node is freed then) and true comes back.
bool Lock(ExprNode** node, int k) {
  ExprNode* arg = Arg(*node, k);
  // An argument that is no name, or a name that is not free, counts as nothing to do rather than
  // as a failure.
  if (!IsName(arg) || !CasVarNameFree(arg)) return false;
  if (ExprNode* refused = CasLockVarName(arg)) {
    // After this the old arguments are gone. A caller that has more to do with them must return at
    // once on true; where locking is the last step the result can be ignored, as *node is the tree
    // to return either way.
    CasFreeTree(*node);
    *node = refused;
    return true;
  }
  return false;
}

// taylor, arcLen and the sum and product signs.
ExprNode* CommonCheck(ExprNode* node) {
  // The second argument is the variable. Lists are refused in places 3 and 4 only, so the first
  // argument may still be a list or matrix.
  if (!IsName(Arg(node, 2)) || !NoListFrom(node, 3, 4)) return CasFailWithError(node, kCasWrongType);
  return Bind(node, 2);
}

// diff(integral(f, x), x, 1) is f; the integral comes bound to its variable.
ExprNode* FoldDiffIntegral(ExprNode* node) {
  // Returns null with node untouched when the pattern does not match; on a match node is freed and
  // the integrand returned.
  const ExprNode* integral = Arg(node, 1);
  // The bound integral is wrapped in a scope node whose first argument is the integral itself, so
  // the wrapper is looked through before the op is tested.
  if (integral->op == kOpScopeExit && integral->argc == 2) integral = CasFirst(integral);
  // Exactly two arguments means an integral without bounds. The variables must be equal and the
  // order must be the integer 1, so a second derivative is not folded.
  if (node->argc != 3 || integral->op != kOpIntegralOp || integral->argc != 2 ||
      !CasTreesEqual(Arg(integral, 2), Arg(node, 2)) || !IsOneInteger(Arg(node, 3)))
    return nullptr;
  const ExprNode* integrand = CasFirst(integral);
  if (integrand->op == kOpScopeEnter && integrand->argc == 2) integrand = CasFirst(integrand);
  // The integrand lives inside node, so it is copied before node is freed.
  ExprNode* folded = CasCopyTree(integrand);
  CasFreeTree(node);
  return folded;
}

ExprNode* CheckDiff(ExprNode* node) {
  // The two defaults build on each other: diff(f) first becomes diff(f, x), which then has two
  // arguments and becomes diff(f, x, 1). Swapping the lines would leave diff(f) without its order.
  if (node->argc == 1) CasAppendArg(node, CasNameX());
  if (node->argc == 2) CasAppendArg(node, CasIntegerFromByte(1));
  if (!IsName(Arg(node, 2)) || !NoListFrom(node, 3, 4)) return CasFailWithError(node, kCasWrongType);
  // Folding comes before binding because it reads the variable and the order straight from this
  // node's arguments.
  if (ExprNode* folded = FoldDiffIntegral(node)) return folded;
  return Bind(node, 2);
}

ExprNode* CheckSolve(ExprNode* node) {
  // With the expression alone, x is supplied and needs no type test, only locking.
  if (node->argc == 1) {
    CasAppendArg(node, CasNameX());
    Lock(&node, 2);
    return node;
  }
  ExprNode* vars = Arg(node, 2);
  // A list of unknowns is accepted only in the two-argument form. With more arguments a list falls
  // through to the name test below and is refused as a wrong type.
  if (node->argc == 2 && vars->op == kOpList) {
    if (vars->argc == 0) return CasFailWithError(node, kCasWrongType);
    // All elements are tested before the first one is locked, so a list with a wrong element is
    // refused without locking any name.
    for (int k = 1; k <= vars->argc; ++k)
      if (!IsName(Arg(vars, k))) return CasFailWithError(node, kCasWrongType);
    for (int k = 1; k <= vars->argc; ++k) {
      ExprNode* name = Arg(vars, k);
      if (!CasVarNameFree(name)) continue;
      if (ExprNode* refused = CasLockVarName(name)) {
        // The refusal is a tree of its own, so the command can be freed and the refusal returned
        // in its place.
        CasFreeTree(node);
        return refused;
      }
    }
    return node;
  }
  if (!IsName(vars)) return CasFailWithError(node, kCasWrongType);
  Lock(&node, 2);
  return node;
}

ExprNode* CheckSequence(ExprNode* node) {
  if (node->argc == 1) CasAppendArg(node, CasNameX());
  // With two arguments the second is the variable only if it is a name. Otherwise it stays as a
  // value and x is added as the variable: (a, 5) becomes (a, 5, x) with x bound. A single argument
  // has just received x and takes the first branch.
  if (node->argc == 2) {
    if (IsName(Arg(node, 2))) return Bind(node, 2);
    CasAppendArg(node, CasNameX());
    return Bind(node, 3);
  }
  if (!IsName(Arg(node, 3))) return CasFailWithError(node, kCasWrongType);
  return Bind(node, 3);
}

// The left-side names of the equations of every argument after the first.
ExprNode* CheckSubstitution(ExprNode* node) {
  ExprNode* names = CasNewNode(kOpList, 0);
  // Starts from the empty list and joins the names of each equation argument in turn, so several
  // substitutions are bound together in one step.
  for (int k = 2; k <= node->argc; ++k) names = CasJoinArgs(names, CasNamesOfEquations(Arg(node, k)));
  return CasBindVariable(node, names);
}

ExprNode* CheckWith(ExprNode* node) {
  ExprNode* first = CasPopFirstArg(node);
  // The count is taken after the first argument was popped, so 1 means a single condition. That
  // condition is passed on bare and the emptied node is released.
  if (node->argc == 1) {
    ExprNode* condition = CasPopFirstArg(node);
    CasFreeNodeShallow(node);
    return CasParseWith(first, condition);
  }
  // With several conditions the node itself, now without its first argument, is reused as their
  // list. Its numeric flag is worked out again because op and contents have changed.
  node->op = kOpList;
  CasUpdateNumericFlag(node);
  return CasParseWith(first, node);
}

// Wraps the bases of the powers of t (through sums and products) in op 89.
void HoldPowerBases(ExprNode* t) {
  CasDepthGuard guard;
  if (t->op == kOpPower && t->argc == 2) {
    // The new wrapper takes over the old base and is put back as the first argument. The walk
    // stops here, so neither the base nor the exponent is searched for further powers.
    t->first = CasRefOf(CasMakeUnary(kOpHeldValue, CasFirst(t)));
    return;
  }
  // Any other op ends the walk: powers inside a function call, for example, keep their bases as
  // they are.
  if (t->op != kOpSum && t->op != kOpProduct) return;
  HoldPowerBases(CasFirst(t));
  for (ExprCell* c = CasRest(t); c; c = CasCellNext(c)) HoldPowerBases(CasCellArg(c));
}

bool IsNameNode(const ExprNode* n) { return n->op == kOpName; }

void HoldNameFreeBases(ExprNode* first) {
  // One name anywhere in the tree is enough to leave all of it alone: 2^100 gets its base 2
  // wrapped, while in x^2 + 2^5 neither power is touched. In assist mode nothing is wrapped.
  if (CasGetParseMode() != kParseAssist && !CasAnyNode(first, IsNameNode)) HoldPowerBases(first);
}

ExprNode* CheckDSolve(ExprNode* node) {
  if (!IsName(Arg(node, 2))) return CasFailWithError(node, kCasWrongType);
  ExprNode* equations = Arg(node, 1);
  const ExprNode* dependent = Arg(node, 3);
  // A list of one or two equations is a system and needs a list of exactly as many dependent names
  // in place 3.
  const bool system = equations->op == kOpList && (equations->argc == 1 || equations->argc == 2);
  if (system && (dependent->op != kOpList || dependent->argc != equations->argc))
    return CasFailWithError(node, kCasWrongType);
  // Starts false when there are only three arguments, so a system without conditions is never
  // taken for one with conditions.
  bool allEquations = node->argc >= 4;
  for (int k = 4; k <= node->argc; ++k) allEquations = allEquations && Arg(node, k)->op == kOpEqual;
  // Only five or six arguments are really rearranged; with seven CasParseDSolveConds returns the
  // node as it came.
  if (system && allEquations && node->argc >= 5 && node->argc <= 7) {
    node = CasParseDSolveConds(node);
    // A different op means that the conditions were refused and node is now the error, whose
    // arguments must not be read as those of the command.
    if (node->op != kOpDSolve) return node;
  }
  // A true result means the command is gone, so the dependent variables may no longer be read from
  // it.
  if (Lock(&node, 2)) return node;
  dependent = Arg(node, 3);
  if (IsName(dependent)) {
    Lock(&node, 3);
    return node;
  }
  if (dependent->op != kOpList) return CasFailWithError(node, kCasWrongType);
  for (int k = 1; k <= dependent->argc; ++k) {
    ExprNode* name = Arg(dependent, k);
    // Elements that are no names, or names that are not free, are passed over here, unlike in
    // CheckSolve, where an element that is no name refuses the command.
    if (!IsName(name) || !CasVarNameFree(name)) continue;
    if (ExprNode* refused = CasLockVarName(name)) {
      CasFreeTree(node);
      return refused;
    }
  }
  return node;
}

// Tests the shape only, a list of two; whether the elements are equations is for the caller to
// test.
bool IsEquationPair(const ExprNode* list) {
  return list->op == kOpList && list->argc == 2;
}

ExprNode* CheckRSolve(ExprNode* node) {
  const ExprNode* a = Arg(node, 1);
  const ExprNode* b = Arg(node, 2);
  bool ok;
  if (node->argc == 2) {
    // If either argument is a list, both must be lists of two. A wrong shape gives an argument
    // count error, while elements that are no equations give a wrong type error.
    if (a->op == kOpList || b->op == kOpList) {
      if (!IsEquationPair(a) || !IsEquationPair(b)) return CasFailWithError(node, kCasArgCount);
      ok = Arg(a, 1)->op == kOpEqual && Arg(a, 2)->op == kOpEqual && Arg(b, 1)->op == kOpEqual &&
           Arg(b, 2)->op == kOpEqual;
    } else {
      ok = a->op == kOpEqual && b->op == kOpEqual;
    }
  } else {
    ok = a->op == kOpEqual && b->op == kOpEqual && Arg(node, 3)->op == kOpEqual;
  }
  if (!ok) return CasFailWithError(node, kCasWrongType);
  // The name n is not among the arguments, so a node is made just for locking it and freed on
  // every path.
  ExprNode* n = CasLetterNameNode('n');
  if (CasVarNameFree(n)) {
    if (ExprNode* refused = CasLockVarName(n)) {
      CasFreeTree(n);
      CasFreeTree(node);
      return refused;
    }
  }
  CasFreeTree(n);
  // Reached only on success: each refusal above returns before the flag is set.
  CasSetRSolveParsed(true);
  return node;
}

// Flags every node of op inside t whose variables (arguments 2 onwards) equal
// those of node as evaluated, so that the inverse transform keeps them.
void MarkTransforms(ExprNode* t, int op, const ExprNode* node) {
  CasDepthGuard guard;
  // Leaves, errors and nodes without arguments end the walk, so CasFirst below has an argument to
  // return.
  if (t->op <= kOpString || t->op == kOpError || t->argc <= 0) return;
  if (t->op == op && t->argc >= 3) {
    // Arguments 2 and 3 must both agree. For the Fourier transform the fourth is compared too, but
    // only when both nodes have one.
    bool same = true;
    for (int k = 2; k <= 3 && same; ++k) same = CasTreesEqual(Arg(t, k), Arg(node, k));
    if (op == kOpFourier && t->argc >= 4 && node->argc >= 4) same = same && CasTreesEqual(Arg(t, 4), Arg(node, 4));
    if (same) t->flags |= kNodeEvaluated;
  }
  // The walk goes on below a flagged node as well, so nested transforms are also reached.
  MarkTransforms(CasFirst(t), op, node);
  for (ExprCell* c = CasRest(t); c; c = CasCellNext(c)) MarkTransforms(CasCellArg(c), op, node);
}

ExprNode* CheckStore(ExprNode* node) {
  ExprNode* target = Arg(node, 2);
  if (target->op != kOpName && target->op != kOpElement) return CasFailWithError(node, kCasWrongType);
  target->flags |= kNodeEvaluated;
  return node;
}

ExprNode* CheckByOp(int op, ExprNode* node) {
  // This is the count before any default is appended. Steps that depend on an appended argument
  // have to read node->argc instead.
  const int n = node->argc;
  switch (op) {
    case kOpDiff:
      return CheckDiff(node);
    case kOpIntegralOp:
      if (n == 1) CasAppendArg(node, CasNameX());
      // Arguments 3 and 4 are tested for lists only with four or five arguments; a fifth is not
      // tested.
      if (!IsName(Arg(node, 2)) || ((n == 4 || n == 5) && !NoListFrom(node, 3, 4)))
        return CasFailWithError(node, kCasWrongType);
      return Bind(node, 2);
    case kOpLim:
      // A list of points is mapped by the limit itself into the list of limits; a matrix point
      // and a list of directions are refused here.
      if (!IsName(Arg(node, 2)) || (node->argc >= 3 && Arg(node, 3)->op == kOpMatrix) || !NoListFrom(node, 4, 4))
        return CasFailWithError(node, kCasWrongType);
      return Bind(node, 2);
    case kOpTaylor:
      // The fourth argument defaults to 0, so (f, x, 5) is treated as (f, x, 5, 0).
      if (n == 3) CasAppendArg(node, CasIntegerFromByte(0));
      return CommonCheck(node);
    case 38:
    case kOpProductSign:
    case kOpSummationSign:
      return CommonCheck(node);
    case kOpSequence:
    case kOpSumSeq:
      return CheckSequence(node);
    case kOpEliminate:
    case kOpTanLine:
    case kOpNormal:
      // Only kOpEliminate may have a list or matrix as its third argument.
      if (!IsName(Arg(node, 2)) || (op != kOpEliminate && !NoListFrom(node, 3, 3)))
        return CasFailWithError(node, kCasWrongType);
      return Bind(node, 2);
    case kOpSubstitution:
      return CheckSubstitution(node);
    case kOpCollect:
      if (n == 1) CasAppendArg(node, CasNameX());
      if (!NoListFrom(node, 2, 2)) return CasFailWithError(node, kCasWrongType);
      return node;
    case kOpExpand:
      if (n == 2) {
        if (!IsName(Arg(node, 2))) return CasFailWithError(node, kCasWrongType);
        return Bind(node, 2);
      }
      return node;
    case kOpFactor:
      // The expand node is detached before the outer node is freed and then relabelled, so
      // factor(expand(f)) becomes factor(f) without copying f.
      if (CasFirst(node)->op == kOpExpand) {
        ExprNode* inner = CasPopFirstArg(node);
        CasFreeTree(node);
        inner->op = kOpFactor;
        return inner;
      }
      return node;
    case kOpSolve:
      return CheckSolve(node);
    case kOpWith:
      return CheckWith(node);
    case kOpDSolve:
      return CheckDSolve(node);
    case kOpSeq:
      if (!IsName(Arg(node, 2))) return CasFailWithError(node, kCasWrongType);
      return Bind(node, 2);
    case kOpInvert: {
      // The accepted counts are one and three, so after this both names are present to be read as
      // arguments 2 and 3.
      if (n == 1) {
        CasAppendArg(node, CasNameX());
        CasAppendArg(node, CasNameY());
      }
      if (!IsName(Arg(node, 2)) || !IsName(Arg(node, 3))) return CasFailWithError(node, kCasWrongType);
      // Both names are bound in one step through a list of copies.
      ExprNode* names = CasMakeBinary(kOpList, CasCopyTree(Arg(node, 2)), CasCopyTree(Arg(node, 3)));
      return CasBindVariable(node, names);
    }
    case kOpMod:
      HoldNameFreeBases(CasFirst(node));
      return node;
    case kOpLU:
    case kOpQR:
      if (!IsName(Arg(node, 2)) || !IsName(Arg(node, 3))) return CasFailWithError(node, kCasWrongType);
      // If the first lock is refused, node has been replaced and has no third argument to lock.
      if (Lock(&node, 2)) return node;
      Lock(&node, 3);
      return node;
    case kOpElement: {
      ExprNode* source = CasFirst(node);
      if (IsName(source) && CasVarNameFree(source)) {
        if (ExprNode* refused = CasLockVarName(source)) CasFreeTree(refused);  // a refusal is ignored here
      }
      return node;
    }
    case kOpConicsForm:
      // The command always comes with two arguments here, so the appended x and y are arguments 3
      // and 4, the places locked next.
      CasAppendArg(node, CasNameX());
      CasAppendArg(node, CasNameY());
      if (Lock(&node, 3)) return node;
      Lock(&node, 4);
      return node;
    case kOpRSolve:
      return CheckRSolve(node);
    case kOpFMin:
    case kOpFMax:
      if (n == 1) CasAppendArg(node, CasNameX());
      if (!IsName(Arg(node, 2)) || !NoListFrom(node, 3, 5)) return CasFailWithError(node, kCasWrongType);
      Lock(&node, 2);
      return node;
    case kOpCompleteSqr:
      if (n == 1) CasAppendArg(node, CasNameX());
      if (!IsName(Arg(node, 2))) return CasFailWithError(node, kCasWrongType);
      Lock(&node, 2);
      return node;
    case kOpLaplace:
      return Bind(node, 2);
    case kOpInvLaplace:
      MarkTransforms(CasFirst(node), kOpLaplace, node);
      return Bind(node, 2);
    case kOpFourier:
    case kOpInvFourier:
      // The default convention is the low seven bits; bit 7 is the sign switch
      // of the other names.
      if (n == 3) CasAppendArg(node, CasIntegerFromByte(static_cast<uint8_t>(StupGetFlag35Field(0))));
      // Runs after the default was appended, so an inner transform is compared with the completed
      // fourth argument.
      if (op == kOpInvFourier) MarkTransforms(CasFirst(node), kOpFourier, node);
      return Bind(node, 2);
    case kOpStore:
      return CheckStore(node);
    case kOpImpDiff:
      if (n == 1) CasAppendArg(node, CasNameX());
      // Reads the current count, not n: a single argument has just received x and still needs y,
      // giving (f, x, y).
      if (node->argc == 2) CasAppendArg(node, CasNameY());
      if (!IsName(Arg(node, 2)) || !IsName(Arg(node, 3))) return CasFailWithError(node, kCasWrongType);
      if (Lock(&node, 2)) return node;
      Lock(&node, 3);
      return node;
    case kOpCall:
      CasFirst(node)->flags |= kNodeEvaluated;
      return node;
    // Ops without a case need nothing beyond the count test already passed.
    default:
      return node;
  }
}

// --- Calculation forms ---

enum class Shape : uint8_t {
  kList,      // the arguments as one list
  kNormal,    // sigma 1 and mu 0 appended when missing
  kNormCdf,   // 1 appended for two arguments, 0 for three
  kInvNorm,   // as kNormal, then the left-tail string first for three values
  kSolveFor,  // defaults, then a 0 in the place of the quantity solved for
  kCash,      // the rate in a one-element list, the rest as they are
  kCashIrr,   // a list holding 0 first, the arguments as they are
  kBondDate,  // the integer 1 after the sixth argument
  kBondTerm,  // 1, 1, 1999, 1, 1, 2000 before the arguments
  kIFunc,     // op 235 (kind, list)
};

// One entry describes how the call of one function is turned into a tree: kind and sub are written
// into it as integers, and the remaining fields say how the argument list is completed first.
struct CalcForm {
  const char* name;  // lower case
  uint8_t kind;
  uint8_t sub;
  Shape shape;
  int8_t defaultAt1;  // append 1 when the list has this many elements (-1 none)
  int8_t defaultAt2;  // and again when it then has this many
  int8_t zeroAt;      // 1-based place of the solved-for 0 (kSolveFor)
  // Such a name typed in letters is not matched here and goes on to the ordinary command lookup.
  bool tokenOnly;     // recognised only as a function token
};

// clang-format off
constexpr CalcForm kCalcForms[] = {
    {"normpdf", 98, 8, Shape::kNormal, -1, -1, 0, false},
    {"normcdf", 98, 6, Shape::kNormCdf, -1, -1, 0, false},
    {"binomialpdf", 98, 7, Shape::kList, -1, -1, 0, false},
    {"binomialcdf", 98, 3, Shape::kList, -1, -1, 0, false},
    {"chipdf", 98, 9, Shape::kList, -1, -1, 0, false},
    {"chicdf", 98, 0, Shape::kList, -1, -1, 0, false},
    {"fpdf", 98, 11, Shape::kList, -1, -1, 0, false},
    {"fcdf", 98, 2, Shape::kList, -1, -1, 0, false},
    {"geopdf", 98, 13, Shape::kList, -1, -1, 0, false},
    {"geocdf", 98, 5, Shape::kList, -1, -1, 0, false},
    {"poissonpdf", 98, 12, Shape::kList, -1, -1, 0, false},
    {"poissoncdf", 98, 4, Shape::kList, -1, -1, 0, false},
    {"tpdf", 98, 10, Shape::kList, -1, -1, 0, false},
    {"tcdf", 98, 1, Shape::kList, -1, -1, 0, false},
    {"hypergeopdf", 98, 14, Shape::kList, -1, -1, 0, false},
    {"hypergeocdf", 98, 15, Shape::kList, -1, -1, 0, false},
    {"invnormcdf", 99, 6, Shape::kInvNorm, -1, -1, 0, false},
    {"invchicdf", 99, 0, Shape::kList, -1, -1, 0, false},
    {"invtcdf", 99, 1, Shape::kList, -1, -1, 0, false},
    {"invfcdf", 99, 2, Shape::kList, -1, -1, 0, false},
    {"invbinomialcdf", 99, 3, Shape::kList, -1, -1, 0, false},
    {"invpoissoncdf", 99, 4, Shape::kList, -1, -1, 0, false},
    {"invgeocdf", 99, 5, Shape::kList, -1, -1, 0, false},
    {"invhypergeocdf", 99, 7, Shape::kList, -1, -1, 0, false},
    {"imod", 0, 0, Shape::kIFunc, -1, -1, 0, false},
    {"igcd", 1, 0, Shape::kIFunc, -1, -1, 0, false},
    {"ilcm", 2, 0, Shape::kIFunc, -1, -1, 0, false},
    {"isprime", 3, 0, Shape::kIFunc, -1, -1, 0, false},
    {"randnorm", 4, 0, Shape::kIFunc, -1, -1, 0, false},
    {"randbin", 5, 0, Shape::kIFunc, -1, -1, 0, false},
    {"ncrln", 6, 0, Shape::kIFunc, -1, -1, 0, false},
    {"simpint", 0, 0, Shape::kList, -1, -1, 0, false},
    {"simpfv", 0, 1, Shape::kList, -1, -1, 0, false},
    {"cmpdn", 1, 0, Shape::kSolveFor, 4, 5, 1, false},
    {"cmpdir", 1, 1, Shape::kSolveFor, 4, 5, 2, false},
    {"cmpdpv", 1, 2, Shape::kSolveFor, 4, 5, 3, false},
    {"cmpdpmt", 1, 3, Shape::kSolveFor, 4, 5, 4, false},
    {"cmpdfv", 1, 4, Shape::kSolveFor, 4, 5, 5, false},
    {"cashnpv", 2, 0, Shape::kCash, -1, -1, 0, false},
    {"cashirr", 2, 1, Shape::kCashIrr, -1, -1, 0, false},
    {"cashpbp", 2, 2, Shape::kCash, -1, -1, 0, false},
    {"cashnfv", 2, 3, Shape::kCash, -1, -1, 0, false},
    {"amortbal", 3, 0, Shape::kList, 5, 6, 0, false},
    {"amortint", 3, 1, Shape::kList, 5, 6, 0, false},
    {"amortprn", 3, 2, Shape::kList, 5, 6, 0, true},
    {"amortsumint", 3, 3, Shape::kList, 5, 6, 0, false},
    {"amortsumprn", 3, 4, Shape::kList, 5, 6, 0, false},
    {"conveff", 4, 0, Shape::kList, -1, -1, 0, false},
    {"convnom", 4, 1, Shape::kList, -1, -1, 0, false},
    {"pricecost", 5, 0, Shape::kSolveFor, -1, -1, 1, false},
    {"pricesell", 5, 1, Shape::kSolveFor, -1, -1, 2, false},
    {"pricemargin", 5, 2, Shape::kSolveFor, -1, -1, 3, false},
    {"daycount", 15, 0, Shape::kList, -1, -1, 0, false},
    {"bondpricedate", 16, 0, Shape::kBondDate, -1, -1, 0, false},
    {"bondyielddate", 16, 1, Shape::kBondDate, -1, -1, 0, false},
    {"bondpriceterm", 16, 2, Shape::kBondTerm, -1, -1, 0, false},
    {"bondyieldterm", 16, 3, Shape::kBondTerm, -1, -1, 0, false},
};
// clang-format on

const CalcForm* FindForm(const char* name, bool asToken) {
  // The extra zeroed byte keeps the text terminated even when strncpy fills all kTokenNameMax
  // bytes. The copy is lowered because the table holds lower case names only.
  char lower[kTokenNameMax + 1] = {};
  std::strncpy(lower, name, kTokenNameMax);
  FinLowerCase(lower);
  // Every name the parser meets is looked up here: the first letters are compared before
  // the whole names.
  for (const CalcForm& form : kCalcForms)
    if (form.name[0] == lower[0] && std::strcmp(form.name, lower) == 0 && (asToken || !form.tokenOnly)) return &form;
  return nullptr;
}

// The value must fit in 16 bits; the constants used here reach 2000 at most.
ExprNode* Int(int v) { return CasIntegerFromShort(static_cast<int16_t>(v)); }

// Inserts t at the 1-based place k of list (appends when k is past the end).
void InsertAt(ExprNode* list, int k, ExprNode* t) {
  // An empty list takes the new element first, whatever k is.
  if (k <= 1 || list->argc == 0) {
    CasPrependArg(list, t);
    return;
  }
  if (k > list->argc) {
    CasAppendArg(list, t);
    return;
  }
  // The first element is held by the list node and the others by cells, so the walk starts at
  // element 2. For k = 3 it runs once and stops with after at element 2; for k = 2 it does not
  // run, and null puts t right behind the first element.
  ExprCell* after = nullptr;  // the cell of element k - 1 (null: the first element)
  ExprCell* c = CasRest(list);
  for (int j = 2; j <= k - 1; ++j) {
    after = c;
    c = CasCellNext(c);
  }
  CasInsertArgAfter(list, after, t);
}

// The calculation form of a command call; takes args (a parser list or null).
ExprNode* BuildForm(const CalcForm& form, ExprNode* args) {
  // A call without arguments starts from an empty list. A given list is reused, not copied, so the
  // caller must not use its old pointer afterwards.
  ExprNode* list = args ? args : CasNewNode(kOpList, 0);
  list->op = kOpList;
  // The second test sees the result of the first. The cmpd entries have 4 and 5: four values grow
  // to five and then six, while five given values receive only the last 1.
  if (form.defaultAt1 >= 0 && list->argc == form.defaultAt1) CasAppendArg(list, Int(1));
  if (form.defaultAt2 >= 0 && list->argc == form.defaultAt2) CasAppendArg(list, Int(1));
  switch (form.shape) {
    case Shape::kNormal:
    case Shape::kInvNorm:
      // The steps run on: one value p becomes (p, 1, 0), and for kInvNorm then ("L", p, 1, 0).
      // Four values are left as they are.
      if (list->argc == 1) CasAppendArg(list, Int(1));
      if (list->argc == 2) CasAppendArg(list, Int(0));
      if (form.shape == Shape::kInvNorm && list->argc == 3) CasPrependArg(list, CasStringNode("L"));
      break;
    case Shape::kNormCdf:
      // Two values a and b become (a, b, 1, 0); three receive only the final 0.
      if (list->argc == 2) CasAppendArg(list, Int(1));
      if (list->argc == 3) CasAppendArg(list, Int(0));
      break;
    case Shape::kSolveFor:
      // Comes after the defaults, since those count only the values given. For cmpdpv (a, b, c, d)
      // grows to (a, b, c, d, 1, 1), and the 0 at place 3 makes it (a, b, 0, c, d, 1, 1).
      InsertAt(list, form.zeroAt, Int(0));
      break;
    case Shape::kBondDate:
      // With six values the 1 is appended; with more it goes between the sixth and the seventh.
      // Shorter lists are left alone.
      if (list->argc >= 6) InsertAt(list, 7, Int(1));
      break;
    case Shape::kBondTerm: {
      static constexpr int kDates[] = {1, 1, 1999, 1, 1, 2000};
      // Runs backwards because each value is put in front of the one before it, which leaves the
      // dates in the order of the array.
      for (int k = 5; k >= 0; --k) CasPrependArg(list, Int(kDates[k]));
      break;
    }
    case Shape::kIFunc: {
      // Only kind 0, the entry imod, has the power bases of its first argument held, just as
      // kOpMod has.
      if (form.kind == 0 && list->argc > 0) HoldNameFreeBases(CasFirst(list));
      // Kind 3, the entry isprime, works on the last answer when it is called without arguments.
      if (form.kind == 3 && list->argc == 0) CasAppendArg(list, CasNewNode(kOpAns, 0));
      CasUpdateNumericFlag(list);
      return CasMakeBinaryPlain(kOpArgList, Int(form.kind), list);
    }
    case Shape::kCash:
    case Shape::kCashIrr: {
      // The cash forms carry their arguments side by side instead of in one list: cashnpv(r, c)
      // becomes (2, 0, {r}, c) and cashirr(c) becomes (2, 1, {0}, c).
      ExprNode* node = CasMakeBinaryPlain(kOpArgList, Int(form.kind), Int(form.sub));
      if (form.shape == Shape::kCashIrr && list->argc == 0) CasAppendArg(list, CasNewNode(kOpAns, 0));
      if (form.shape == Shape::kCashIrr) {
        CasAppendArg(node, CasMakeUnary(kOpList, Int(0)));
      } else if (list->argc > 0) {
        CasAppendArg(node, CasMakeUnary(kOpList, CasPopFirstArg(list)));
      }
      while (list->argc > 0) CasAppendArg(node, CasPopFirstArg(list));
      // The arguments were moved out one by one, so only the empty list is released.
      CasFreeTree(list);
      return node;
    }
    default:
      break;
  }
  // The list may have gained elements above, so its numeric flag is renewed before it goes into
  // the form as (kind, sub, list).
  CasUpdateNumericFlag(list);
  ExprNode* node = CasMakeBinaryPlain(kOpArgList, Int(form.kind), Int(form.sub));
  CasAppendArg(node, list);
  return node;
}

// Has to match the tree made by BuildForm: the kIFunc shape has two arguments, the count accepted
// for op 235, while op 239 accepts three or four.
int FormOp(const CalcForm& form) { return form.shape == Shape::kIFunc ? kOpIFunc : kOpFinCalc; }

}  // namespace

ExprNode* CasCheckCommandArgs(int op, ExprNode* args, int /*check*/) {
  // The argument list itself becomes the command node, so args belongs to this call from here on
  // and only the returned tree may be used.
  args->op = static_cast<uint8_t>(op);
  CasUpdateNumericFlag(args);
  // The count is tested first because the checks behind CheckByOp read arguments by place.
  if (!CountAccepted(op, args->argc)) return CasFailWithError(args, kCasArgCount);
  return CheckByOp(op, args);
}

// Returns the op for a token. When the token names a calculation form, *args is replaced by the
// built form; otherwise it is left as it was.
int CasTokenCommand(const char* token, ExprNode** args) {
  // The first byte becomes the high half: bytes 0x12 0x34 give 0x1234, and a single byte 0x78
  // gives 0x7800. The casts keep bytes above 0x7F from being sign-extended, and an empty token is
  // not read beyond its terminator.
  const uint16_t code = static_cast<uint16_t>((static_cast<unsigned char>(token[0]) << 8) |
                                              static_cast<unsigned char>(token[0] ? token[1] : 0));
  char name[kTokenNameMax + 1];
  if (TokenToName(code, name)) {
    if (const CalcForm* form = FindForm(name, true)) {
      *args = BuildForm(*form, *args);
      return FormOp(*form);
    }
  }
  return CasTokenToOp(code);
}

int CasRecogniseCommandName(const char* name, ExprNode** args) {
  // A name without an argument list is given the last answer as its argument. The flag remembers
  // this so that the list can be taken back below.
  const bool supplied = !*args;
  if (supplied) *args = CasMakeUnaryPlain(kOpArgList, CasNewNode(kOpAns, 0));
  if (const CalcForm* form = FindForm(name, false)) {
    *args = BuildForm(*form, *args);
    return FormOp(*form);
  }
  const int op = CasLookupCommandName(name);
  // Only a list made here is freed when the name is unknown; one passed in stays with the caller,
  // unchanged.
  if (op == 0 && supplied) {
    CasFreeTree(*args);
    *args = nullptr;
  }
  return op;
}

// Brings the conditions of a system to four equations, two pairs that each hold one condition on
// the independent variable. Five arguments hold two function values and six hold three conditions;
// other counts are returned unchanged.
ExprNode* CasParseDSolveConds(ExprNode* node) {
  const int n = node->argc;
  if (n == 5) {
    const ExprNode* functions = Arg(node, 3);
    ExprNode* x = Arg(node, 2);
    ExprNode* c1 = Arg(node, 4);
    ExprNode* c2 = Arg(node, 5);
    // Accepts a left side such as y(0): a call with one argument whose name is among the dependent
    // functions. Returns the call's argument list, still owned by the condition, or null.
    auto pointOf = [&](ExprNode* c) -> ExprNode* {
      ExprNode* call = CasFirst(c);
      if (call->op != kOpCall || call->argc != 2 || Arg(call, 2)->argc != 1) return nullptr;
      bool dependent = false;
      for (int k = 1; k <= functions->argc && !dependent; ++k) dependent = CasTreesEqual(Arg(functions, k), CasFirst(call));
      return dependent ? Arg(call, 2) : nullptr;
    };
    ExprNode* p1 = pointOf(c1);
    ExprNode* p2 = pointOf(c2);
    if (!p1 || !p2) {
      // Conditions that are no calls (x = 0, y = 1) are no pair of function values: they stay
      // as they are, and the system, which needs four, solves without them.
      if (CasFirst(c1)->op != kOpCall && CasFirst(c2)->op != kOpCall) return node;
      return CasFailWithError(node, kCasWrongType);
    }
    // Both x equations are copied out of the calls now, because the loop below frees those calls
    // and p1 and p2 with them.
    ExprNode* xa = CasMakeBinaryPlain(kOpEqual, CasCopyTree(x), CasCopyTree(CasFirst(p1)));
    ExprNode* xc = CasMakeBinaryPlain(kOpEqual, CasCopyTree(x), CasCopyTree(CasFirst(p2)));
    for (ExprNode* c : {c1, c2}) {
      ExprNode* call = CasFirst(c);
      // The condition y(0) = 1 becomes y = 1. The name is copied out before the call that holds it
      // is freed.
      c->first = CasRefOf(CasCopyTree(CasFirst(call)));
      CasFreeTree(call);
    }
    // Takes c2 off so that the x equation of c1 can go before it. With y(0) = 1 and z(3) = 2 the
    // arguments end as y = 1, x = 0, z = 2, x = 3.
    ExprNode* last = CasPopLastArg(node);  // c2
    CasAppendArg(node, xa);
    CasAppendArg(node, last);
    CasAppendArg(node, xc);
    return node;
  }
  if (n != 6) return node;
  ExprNode* x = Arg(node, 2);
  ExprNode* c[3] = {Arg(node, 4), Arg(node, 5), Arg(node, 6)};
  int found = -1;
  // Looks for the one x equation that both function values share, first by left sides and then by
  // right sides, so x = 0 is preferred to 0 = x.
  for (int k = 0; k < 3 && found < 0; ++k)
    if (CasTreesEqual(CasFirst(c[k]), x)) found = k;
  for (int k = 0; k < 3 && found < 0; ++k)
    if (CasTreesEqual(Arg(c[k], 2), x)) found = k;
  // Without such an equation there is nothing to pair, and the node is returned unchanged.
  if (found < 0) return node;
  ExprNode* order[4];
  if (found == 0) {
    // The x equation is used in both pairs, and the second use needs a copy since each argument is
    // a tree of its own. From x = 0, y = 1, z = 2 this gives x = 0, y = 1, z = 2, x = 0.
    order[0] = c[0]; order[1] = c[1]; order[2] = c[2]; order[3] = CasCopyTree(c[0]);
  } else if (found == 1) {
    order[0] = c[0]; order[1] = c[1]; order[2] = c[2]; order[3] = CasCopyTree(c[1]);
  } else {
    // With the x equation last, y = 1, z = 2, x = 0 becomes y = 1, x = 0, x = 0, z = 2, so each
    // half again holds one x equation.
    order[0] = c[0]; order[1] = c[2]; order[2] = CasCopyTree(c[2]); order[3] = c[1];
  }
  // The popped trees are not lost: order still points to all three, and they are appended again
  // with the copy, for seven arguments in all.
  for (int k = 0; k < 3; ++k) CasPopLastArg(node);
  for (ExprNode* t : order) CasAppendArg(node, t);
  return node;
}
