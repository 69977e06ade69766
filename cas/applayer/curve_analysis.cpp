/*
 * Turns an entered expression, equation or matrix into a CurveRecord whose body holds either
 * 12-byte decimals (lines, conics, points) or pointers to trees (functions, polar and parametric
 * curves, point matrices). CasAnalyseCurveEquation renames the variables in a copy of the input
 * and passes it to CurveClassify, which evaluates it through CurveOfEvaluated and lets a builder
 * for the found form fill the record. The CurveOf... builders consume the trees they are given:
 * each is freed or moved into the record, while the variable names are only borrowed. Until the
 * last step a record holds engine trees; the finished one holds heap copies, which
 * CurveFreeHeapTrees releases.
 */
#include "cas/applayer/curve_analysis.h"

#include <cstring>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/term_list.h"
#include "cas/algebra/wrap.h"
#include "cas/core/app_text.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"
#include "storage/setup_flags.h"

namespace {

constexpr int kOpPiecewise = 206;
constexpr int kOpSignedInfinityMark = 239;

// The five variables and their reserved names, in renaming order.
constexpr const char* kPlainNames[] = {"x", "y", "t", "r", "\xED\x6E"};
constexpr const char* kReservedNames[] = {"\xED\xEBx", "\xED\xEBy", "\xED\xEBt", "\xED\xEBr", "\xED\xEBth"};

// Pads the name with zeros to the full 8 bytes that name leaves use. The text must fit the field;
// the names used here have at most four bytes.
void NameField(const char* text, uint8_t field[8]) {
  std::memset(field, 0, 8);
  std::memcpy(field, text, std::strlen(text));
}

// k follows the renaming order: 0 and 1 are the pair for ordinary curves, 2 the parameter of a
// parametric curve, 3 and 4 the pair for polar curves. The caller frees the node.
ExprNode* Reserved(int k) { return CasNameNode(kReservedNames[k]); }

// Consumes t. The End object closes the bracket only when the scope is left, so the approximation
// still runs inside it.
ExprNode* AppEval(ExprNode* t, bool approx) {
  CasBeginAppEval();
  struct End {
    ~End() { CasEndAppEval(); }
  } end;
  t = CasEval(t);
  if (approx) t = CasApprox(t);
  return t;
}

// Collects from a copy, so e stays usable; the returned list belongs to the caller.
ExprNode* NamesOf(const ExprNode* e) { return CasCollectFreeVars(CasCopyTree(e), CasNewNode(kOpList, 0), nullptr); }

bool HasNode(const ExprNode* t, int op) { return CasContainsOp(t, op); }

// Complex numbers, i, or an infinity that is no signed mark: no drawable real curve.
bool NotReal(const ExprNode* e, bool piecewiseAllowed) {
  // Complex parts are refused in any case. A bare infinity passes only if piecewiseAllowed is set
  // and the tree also holds a piecewise node, which CurveOfExplicit permits and CurveOfQuadratic
  // does not.
  if (HasNode(e, kOpComplex) || HasNode(e, kOpImaginary)) return true;
  return HasNode(e, kOpInfinity) && !HasNode(e, kOpSignedInfinityMark) && !(piecewiseAllowed && HasNode(e, kOpPiecewise));
}

bool HoldsName(const ExprNode* t, const ExprNode* name) {
  if (!t) return false;
  if (t->op == kOpName) return CasTreesEqual(t, name);
  // Strings, texts and number leaves have no arguments to search, so they end the recursion before
  // a depth guard is taken.
  if (t->op == kOpString || t->op == kOpText || t->op <= kOpFraction) return false;
  CasDepthGuard guard;
  bool seen = false;
  CasForEachArg(t, [&](const ExprNode* a) { seen = seen || HoldsName(a, name); });
  return seen;
}

bool IsTreeKind(int32_t kind) { return CurveKindIsTreeKind(kind) != 0; }

// For records still holding engine nodes. The kind test must come first: in the other kinds the
// same body bytes are decimals and would be read as pointers. Resetting the record keeps a second
// call from freeing the trees again.
void FreeEngineTrees(CurveRecord* r) {
  if (!IsTreeKind(r->kind)) return;
  CasFreeTree(static_cast<ExprNode*>(CurveTree(*r, 0)));
  if (r->kind == kCurveParametric) CasFreeTree(static_cast<ExprNode*>(CurveTree(*r, 1)));
  *r = CurveRecord{};
}

bool NoNames(const ExprNode* t) {
  return !CasAnyNode(t, [](const ExprNode* n) { return n->op == kOpName; });
}

// The matrix element (row, column), 0-based, borrowed; null when missing.
const ExprNode* Element(const ExprNode* m, int row, int column) {
  if (row >= m->argc) return nullptr;
  const ExprNode* r = CasGetArg(m, row);
  if (r->op != kOpMatrix || column >= r->argc) return nullptr;
  return CasGetArg(r, column);
}

// Takes the width from the first row alone; a matrix whose first argument is no row counts as 0
// columns.
int Columns(const ExprNode* m) { return m->argc > 0 && CasFirst(m)->op == kOpMatrix ? CasFirst(m)->argc : 0; }

// A point from two engine trees held by a heap matrix read back, guarded.
CurveRecord PointOfHeapMatrix(const CurveRecord& record, int32_t kind, int i, bool byColumn) {
  // This empty record is also the answer for a wrong kind, a null tree, a missing element or an
  // error raised while reading.
  CurveRecord out;
  if (record.kind != kind) return out;
  const auto* heap = static_cast<const CasHeapTree*>(CurveTree(record, 0));
  if (!heap) return out;
  CasGuarded([&] {
    ExprNode* m = CasTreeFromHeap(heap);
    const ExprNode* a = byColumn ? Element(m, 0, i) : Element(m, i, 0);
    const ExprNode* b = byColumn ? Element(m, 1, i) : Element(m, i, 1);
    // a and b are borrowed from m, and CurveOfPoint consumes its arguments, so it gets copies and
    // m can be freed whole.
    if (i >= 0 && a && b) out = CurveOfPoint(CasCopyTree(a), CasCopyTree(b));
    CasFreeTree(m);
  });
  return out;
}

}  // namespace

// Values lie 12 bytes apart: index 5, the last of a conic, covers bytes 60 to 71 of the body.
// Copying bytes avoids any demand on the alignment of the body.
DecimalNumber CurveValue(const CurveRecord& record, int i) {
  DecimalNumber d;
  std::memcpy(d.bytes, record.body + 12 * i, 12);
  return d;
}

void CurveSetValue(CurveRecord* record, int i, const DecimalNumber& d) {
  std::memcpy(record->body + 12 * i, d.bytes, 12);
}

// Slots start at the same body offset as the decimals, so the result means something only for a
// tree kind, and slot 1 only for a parametric curve.
void* CurveTree(const CurveRecord& record, int i) {
  void* p = nullptr;
  std::memcpy(&p, record.body + sizeof p * i, sizeof p);
  return p;
}

void CurveSetTree(CurveRecord* record, int i, void* tree) { std::memcpy(record->body + sizeof tree * i, &tree, sizeof tree); }

// Counterpart of FreeEngineTrees for finished records. The two must not be swapped, since heap
// trees are released through CasHeapRelease and engine trees through CasFreeTree.
void CurveFreeHeapTrees(CurveRecord* record) {
  if (!IsTreeKind(record->kind)) return;
  CasFreeTreeWith(static_cast<CasHeapTree*>(CurveTree(*record, 0)), CasHeapRelease);
  if (record->kind == kCurveParametric) CasFreeTreeWith(static_cast<CasHeapTree*>(CurveTree(*record, 1)), CasHeapRelease);
  *record = CurveRecord{};
}

int CurveKindIsTreeKind(int32_t kind) {
  return kind == kCurveFunction || kind == kCurvePolar || kind == kCurveParametric || kind == kCurveColumnPoints ||
         kind == kCurveRowPoints;
}

int CurveKindIsParametric(int32_t kind) { return kind == kCurveParametric; }

// Renames in place and returns the same root. Both names are 8-byte fields padded with zeros.
ExprNode* CasRenameNameLeaves(ExprNode* tree, const uint8_t* oldName, const uint8_t* newName) {
  if (!tree) return tree;
  CasDepthGuard guard;
  if (tree->op == kOpName) {
    if (CasCompareNames(CasLeafName(tree), oldName) == 0) {
      uint8_t* field = CasLeafName(tree);
      // Cleared first because the new name may be shorter: going back from a four-byte reserved
      // name to a one-byte plain one would otherwise leave the old tail behind.
      std::memset(field, 0, 8);
      for (int k = 0; k < 8 && newName[k]; ++k) field[k] = newName[k];
    }
    return tree;
  }
  if (tree->op == kOpString || tree->op == kOpText || tree->op <= kOpFraction) return tree;
  // Leaves change in place, so the argument slots keep their nodes.
  CasForEachArg(tree, [&](const ExprNode* a) { CasRenameNameLeaves(const_cast<ExprNode*>(a), oldName, newName); });
  return tree;
}

// The five passes cannot feed each other, since no reserved name equals a plain one.
ExprNode* CasRenameToCurveNames(ExprNode* tree) {
  for (int k = 0; k < 5; ++k) {
    uint8_t from[8], to[8];
    NameField(kPlainNames[k], from);
    NameField(kReservedNames[k], to);
    tree = CasRenameNameLeaves(tree, from, to);
  }
  return tree;
}

ExprNode* CasRenameFromCurveNames(ExprNode* tree) {
  for (int k = 0; k < 5; ++k) {
    uint8_t from[8], to[8];
    NameField(kReservedNames[k], from);
    NameField(kPlainNames[k], to);
    tree = CasRenameNameLeaves(tree, from, to);
  }
  return tree;
}

// Consumes tree on success and failure alike, and writes *out only on success. Only number leaves
// are taken: the fraction 1/2 gives 0.5, but an unevaluated root gives 0, so callers need input
// that has been approximated already.
int CasRealToDecimal(ExprNode* tree, DecimalNumber* out) {
  if (!tree || (tree->op != kOpInteger && tree->op != kOpDecimal && tree->op != kOpFraction)) {
    CasFreeTree(tree);
    return 0;
  }
  ExprNode* d = CasApprox(tree);
  const bool ok = d && d->op == kOpDecimal;
  if (ok) *out = CasLeafDecimal(d);
  CasFreeTree(d);
  return ok ? 1 : 0;
}

// Borrows collected and returns a new tree. Anything but a list counts as having coefficient 0 for
// the asked power.
ExprNode* CasCoefficientOfPower(const ExprNode* collected, int power) {
  if (!collected || collected->op != kOpList) return CasIntegerFromInt(0);
  return CasPolyExprCoeffAt(collected, power);
}

int CasCoefficientToDecimal(const ExprNode* collected, int power, DecimalNumber* out) {
  return CasRealToDecimal(CasCoefficientOfPower(collected, power), out);
}

CurveRecord CurveOfConstant(ExprNode* e) {
  CurveRecord r;
  DecimalNumber c;
  // A constant that is no real number draws no line.
  if (!CasRealToDecimal(e, &c)) return r;
  // A line record holds a, b, c of a*x + b*y + c = 0. The constant 3 is stored as 0, -1, 3, which
  // is y = 3.
  r.kind = kCurveLine;
  CurveSetValue(&r, 0, DecimalNumber(0));
  CurveSetValue(&r, 1, DecimalNumber(-1));
  CurveSetValue(&r, 2, c);
  return r;
}

// slot is the place of w in the line record: 0 for x, 1 for y. The tree e is consumed by the
// collection or freed when its degree is not 1.
CurveRecord CurveOfLinear(ExprNode* e, const ExprNode* w, int slot, int equationForm) {
  CurveRecord r;
  if (CasDegreeIn(e, w) != 1) {
    CasFreeTree(e);
    return r;
  }
  ExprNode* list = CasCollectInVariable(e, w);
  DecimalNumber coefficient, constant;
  const bool ok = CasCoefficientToDecimal(list, 1, &coefficient) && CasCoefficientToDecimal(list, 0, &constant);
  CasFreeTree(list);
  if (!ok) return r;
  r.kind = kCurveLine;
  CurveSetValue(&r, slot, coefficient);
  CurveSetValue(&r, 2, constant);
  // A bare expression in x means y = e, an equation means e = 0. So 2x + 3 is stored as 2, -1, 3,
  // while 2x + 3 = 0 becomes 2, 0, 3, a vertical line.
  CurveSetValue(&r, 1 - slot, DecimalNumber(slot == 0 && !equationForm ? -1 : 0));
  return r;
}

CurveRecord CurveOfLinearTwo(ExprNode* e, const ExprNode* x, const ExprNode* y) {
  CurveRecord r;
  if (CasDegreeIn(e, x) != 1 || CasDegreeIn(e, y) != 1) {
    CasFreeTree(e);
    return r;
  }
  ExprNode* inX = CasCollectInVariable(e, x);
  DecimalNumber a, b, c;
  bool ok = CasCoefficientToDecimal(inX, 1, &a);
  if (ok) {
    // Whatever is free of x is split again by powers of y: 2x + 3y - 6 gives 2 from the first
    // list, then 3 and -6 from 3y - 6. A product such as x*y fails before this, because its
    // coefficient of x is y and no number.
    ExprNode* inY = CasCollectInVariable(CasCoefficientOfPower(inX, 0), y);
    ok = CasCoefficientToDecimal(inY, 1, &b) && CasCoefficientToDecimal(inY, 0, &c);
    CasFreeTree(inY);
  }
  CasFreeTree(inX);
  if (!ok) return r;
  r.kind = kCurveLine;
  CurveSetValue(&r, 0, a);
  CurveSetValue(&r, 1, b);
  CurveSetValue(&r, 2, c);
  return r;
}

// Fills A, B, C, D, E, F of A*x^2 + B*y^2 + C*x*y + D*x + E*y + F = 0. For example x^2 + 4y^2 - 2x
// - 4 gives 1, 4, 0, -2, 0, -4. Each coefficient must be a number, so x^2*y is refused although
// neither degree exceeds 2.
CurveRecord CurveOfQuadratic(ExprNode* e, const ExprNode* x, const ExprNode* y) {
  CurveRecord r;
  const int dx = CasDegreeIn(e, x), dy = CasDegreeIn(e, y);
  if (NotReal(e, false) || dx > 2 || dy > 2) {
    CasFreeTree(e);
    return r;
  }
  // With no square present the only conic left would be one with an x*y term; CurveOfLinearTwo
  // returns an empty record for that, and CurveOfExpression then tries to solve for y.
  if (dy == 1 && dx <= 1) return CurveOfLinearTwo(e, x, y);
  ExprNode* inX = CasCollectInVariable(e, x);
  DecimalNumber v[6];  // A, B, C, D, E, F
  bool ok = CasCoefficientToDecimal(inX, 2, &v[0]);
  ExprNode* part1 = ok ? CasCoefficientOfPower(inX, 1) : nullptr;
  // A term x*y^2 passes the degree test above but has no place among the six coefficients.
  if (part1 && CasDegreeIn(part1, y) >= 2) ok = false;
  if (ok) {
    ExprNode* inY = CasCollectInVariable(part1, y);
    // The collection has consumed part1; clearing it leaves the later free to deal only with a
    // part1 that was refused.
    part1 = nullptr;
    ok = CasCoefficientToDecimal(inY, 1, &v[2]) && CasCoefficientToDecimal(inY, 0, &v[3]);
    CasFreeTree(inY);
  }
  CasFreeTree(part1);
  if (ok) {
    ExprNode* inY = CasCollectInVariable(CasCoefficientOfPower(inX, 0), y);
    ok = CasCoefficientToDecimal(inY, 2, &v[1]) && CasCoefficientToDecimal(inY, 1, &v[4]) &&
         CasCoefficientToDecimal(inY, 0, &v[5]);
    CasFreeTree(inY);
  }
  CasFreeTree(inX);
  if (!ok) return r;
  r.kind = kCurveConic;
  for (int k = 0; k < 6; ++k) CurveSetValue(&r, k, v[k]);
  return r;
}

// On success the record takes over e itself, so the caller must not free it. A tree without names
// is accepted as well as one whose only name is w.
CurveRecord CurveOfExplicit(ExprNode* e, const ExprNode* w) {
  CurveRecord r;
  ExprNode* names = NamesOf(e);
  const bool otherNames = names->argc > 1 || (names->argc == 1 && !CasTreesEqual(CasFirst(names), w));
  CasFreeTree(names);
  if (otherNames || NotReal(e, true)) {
    CasFreeTree(e);
    return r;
  }
  r.kind = kCurveFunction;
  CurveSetTree(&r, 0, e);
  return r;
}

// Reads e as c1*y + c0 = 0 and returns y = -c0/c1 as a function of x. From x*y - 1 come c0 = -1
// and c1 = x, hence 1/x. If a name other than x remains in the quotient, CurveOfExplicit refuses
// it.
CurveRecord CurveOfSolvedLinear(ExprNode* e, const ExprNode* x, const ExprNode* y) {
  ExprNode* shielded = CasWrapForFactor(e);
  if (CasDegreeIn(shielded, y) != 1) {
    CasFreeTree(shielded);
    return CurveRecord{};
  }
  ExprNode* list = nullptr;
  {
    CasBeginAppEval();
    struct End {
      ~End() { CasEndAppEval(); }
    } end;
    list = CasCollectInVariable(shielded, y);
  }
  // The coefficients still carry the wrapping put on by CasWrapForFactor, so it is stripped before
  // the division.
  ExprNode* c0 = CasStripAndReeval(CasCoefficientOfPower(list, 0));
  ExprNode* c1 = CasStripAndReeval(CasCoefficientOfPower(list, 1));
  CasFreeTree(list);
  ExprNode* f = CasDistributeProduct(CasIntegerFromInt(-1), CasDiv(c0, c1));
  f = AppEval(f, false);
  return CurveOfExplicit(f, x);
}

CurveRecord CurveOfPoint(ExprNode* a, ExprNode* b) {
  CurveRecord r;
  DecimalNumber px, py;
  // Both conversions run before either result is tested, because each one also consumes its tree.
  const bool okA = CasRealToDecimal(a, &px);
  const bool okB = CasRealToDecimal(b, &py);
  if (!okA || !okB) return r;
  r.kind = kCurvePoint;
  CurveSetValue(&r, 0, px);
  CurveSetValue(&r, 1, py);
  return r;
}

// Stores both trees unchecked; CurveOfMatrix has made sure that t is their only free name.
CurveRecord CurveOfParametric(ExprNode* xt, ExprNode* yt, const ExprNode*) {
  CurveRecord r;
  r.kind = kCurveParametric;
  CurveSetTree(&r, 0, xt);
  CurveSetTree(&r, 1, yt);
  return r;
}

// The shape decides. With numbers only, 2x1 and 1x2 are a point, two rows of three or more columns
// are points by column, and three or more rows of two columns are points by row. A 2x1 matrix in t
// alone is a parametric curve. A 2x2 matrix matches no case and gives an empty record.
CurveRecord CurveOfMatrix(ExprNode* m) {
  CurveRecord r;
  const int rows = m->argc, columns = Columns(m);
  const bool named = !NoNames(m);
  if (rows == 2 && columns == 1) {
    ExprNode* a = CasCopyTree(Element(m, 0, 0));
    ExprNode* b = CasCopyTree(Element(m, 1, 0));
    if (!named) {
      r = CurveOfPoint(a, b);
    } else {
      ExprNode* names = NamesOf(m);
      ExprNode* t = Reserved(2);
      const bool onlyT = names->argc == 1 && CasTreesEqual(CasFirst(names), t);
      CasFreeTree(names);
      if (onlyT) {
        r = CurveOfParametric(a, b, t);
      } else {
        CasFreeTree(a);
        CasFreeTree(b);
      }
      CasFreeTree(t);
    }
  } else if (rows == 2 && columns >= 3 && !named) {
    // The record keeps m itself, hence the return ahead of the common free below.
    r.kind = kCurveColumnPoints;
    CurveSetTree(&r, 0, m);
    return r;
  } else if (rows != 2 && columns == 2 && !named) {
    if (rows == 1) {
      r = CurveOfPoint(CasCopyTree(Element(m, 0, 0)), CasCopyTree(Element(m, 0, 1)));
    } else if (rows >= 3) {
      r.kind = kCurveRowPoints;
      CurveSetTree(&r, 0, m);
      return r;
    }
  }
  CasFreeTree(m);
  return r;
}

CurveRecord CurveOfExpression(ExprNode* e, const ExprNode* x, const ExprNode* y, int equationForm, int option) {
  ExprNode* names = NamesOf(e);
  bool functionOfX = false, usable = false;
  if (names->argc == 0) {
    // Without names the tree counts as a function of x, so when option is not 0 a constant
    // expression still reaches CurveOfExplicit.
    functionOfX = usable = true;
  } else if (names->argc == 1) {
    functionOfX = CasTreesEqual(CasFirst(names), x);
    usable = functionOfX || CasTreesEqual(CasFirst(names), y);
  } else if (names->argc == 2) {
    const ExprNode* a = CasGetArg(names, 0);
    const ExprNode* b = CasGetArg(names, 1);
    usable = (CasTreesEqual(a, x) && CasTreesEqual(b, y)) || (CasTreesEqual(a, y) && CasTreesEqual(b, x));
  }
  CasFreeTree(names);
  if (!usable) {
    CasFreeTree(e);
    return CurveRecord{};
  }
  // Names show which variables occur anywhere; this list shows whether x and y stand as atoms
  // themselves. Only then are the line and conic builders tried.
  ExprNode* atoms = CasKernels(e);
  auto isAtom = [&](const ExprNode* v) {
    bool seen = false;
    CasForEachArg(atoms, [&](const ExprNode* a) { seen = seen || CasTreesEqual(a, v); });
    return seen;
  };
  const int count = atoms->argc;
  const bool hasX = isAtom(x), hasY = isAtom(y);
  CasFreeTree(atoms);
  // Any other option skips lines and conics, so that the result is a function or nothing. The
  // polar call relies on this, as only a function is turned into a polar curve.
  if (option == 0) {
    CurveRecord r;
    bool tried = false;
    if (count == 0) {
      // The two sides of the equation differ by a constant, so there is no variable left to draw.
      if (equationForm) {
        CasFreeTree(e);
        return r;
      }
      return CurveOfConstant(e);
    }
    if (count == 1 && (hasX || hasY)) {
      tried = true;
      // The builder gets a copy because e is needed again if it finds no line.
      r = CurveOfLinear(CasCopyTree(e), hasY ? y : x, hasY ? 1 : 0, equationForm);
    } else if (count == 2 && hasX && hasY) {
      tried = true;
      r = CurveOfQuadratic(CasCopyTree(e), x, y);
    }
    if (tried && r.kind != kCurveNone) {
      CasFreeTree(e);
      return r;
    }
  }
  // An equation in x alone does not qualify here; without y as an atom it ends in the empty
  // record.
  if (functionOfX && !equationForm) return CurveOfExplicit(e, x);
  if (hasY) return CurveOfSolvedLinear(e, x, y);
  CasFreeTree(e);
  return CurveRecord{};
}

CurveRecord CurveOfEvaluated(ExprNode* tree, const ExprNode* x, const ExprNode* y, int option, int equationOnly,
                             int approx) {
  ExprNode* p = AppEval(tree, approx != 0);
  const int op = p->op;
  if (op == kOpEqual && p->argc == 2) {
    ExprNode* left = CasCopyTree(CasGetArg(p, 0));
    ExprNode* right = CasCopyTree(CasGetArg(p, 1));
    CasFreeTree(p);
    // An equation is normally classified as left - right = 0. The exception is y = f(x) with f of
    // degree 2 or more in x: y = x^2 + 1 stays the function x^2 + 1. With equationOnly set it goes
    // on as y - x^2 - 1 and can become the conic -1, 0, 0, 0, 1, -1.
    if (equationOnly || !CasTreesEqual(left, y) || CasDegreeIn(right, x) < 2)
      return CurveOfExpression(AppEval(CasSub(left, right), false), x, y, 1, option);
    CasFreeTree(left);
    return CurveOfExplicit(right, x);
  }
  if (op == kOpMatrix) return CurveOfMatrix(p);
  // Results that are no single real expression draw nothing. An equality without exactly two sides
  // also lands here, as the range starts at kOpEqual.
  if (op == kOpString || op == kOpList || op == kOpText || op == kOpError || op == kOpLimitMarker ||
      op == 86 || (op >= kOpEqual && op <= kOpNot) || CasIsRelation(p)) {
    CasFreeTree(p);
    return CurveRecord{};
  }
  return CurveOfExpression(p, x, y, 0, option);
}

// The first pass approximates, since lines, conics and points need number coefficients, and such
// results are final. Functions and parametric curves are classified again from the untouched copy
// without approximation, to keep the exact tree.
CurveRecord CurveClassify(ExprNode* tree, const ExprNode* u, const ExprNode* v, int option, int equationOnly) {
  ExprNode* keep = CasCopyTree(tree);
  CurveRecord first = CurveOfEvaluated(tree, u, v, option, equationOnly, 1);
  if (first.kind != kCurveFunction && first.kind != kCurveParametric) {
    CasFreeTree(keep);
    return first;
  }
  CurveRecord second = CurveOfEvaluated(keep, u, v, option, equationOnly, 0);
  // If the exact pass finds a different curve kind, the approximated result stands. If it finds
  // none, that empty record is returned.
  if (second.kind != kCurveNone && second.kind != first.kind) {
    FreeEngineTrees(&second);
    return first;
  }
  FreeEngineTrees(&first);
  return second;
}

// Reads the width directly from the heap nodes, without building an engine tree; 0 for other kinds
// or an empty tree.
int CurveMatrixColumns(const CurveRecord& record) {
  if (record.kind != kCurveColumnPoints) return 0;
  const auto* m = static_cast<const CasHeapTree*>(CurveTree(record, 0));
  const ExprNode* root = CasHeapRoot(m);
  const ExprNode* row = root ? CasHeapArg(m, root, 0) : nullptr;
  return row ? row->argc : 0;
}

CurveRecord CurveMatrixColumnPoint(const CurveRecord& record, int i) {
  return PointOfHeapMatrix(record, kCurveColumnPoints, i, true);
}

int CurveMatrixRows(const CurveRecord& record) {
  if (record.kind != kCurveRowPoints) return 0;
  const ExprNode* root = CasHeapRoot(static_cast<const CasHeapTree*>(CurveTree(record, 0)));
  return root ? root->argc : 0;
}

CurveRecord CurveMatrixRowPoint(const CurveRecord& record, int i) {
  return PointOfHeapMatrix(record, kCurveRowPoints, i, false);
}

CurveRecord CasAnalyseCurveEquation(const ExprNode* tree, int option, int equationOnly) {
  if (!tree) return CurveRecord{};
  // Saved before the guarded part switches to the unit of the setup, so that Restore can put it
  // back on every return.
  const int unit = CasGetAngleUnit();
  CurveRecord record;
  CasSetAppCall(1);
  CasResetSession();
  // Like the other application calls, the analysis leaves no variable name locked: an
  // evaluation that ends in an error can leave its lock behind, and the next call would
  // take the name for one in use.
  struct Restore {
    int unit;
    ~Restore() {
      CasSetAngleUnit(unit);
      CasSetAppCall(0);
      CasVarLockClear();
    }
  } restore{unit};
  const int raised = CasGuarded([&] {
    // The caller's tree stays as it is: the renaming and the evaluation
    // work on a copy.
    ExprNode* work = CasRenameToCurveNames(CasCopyTree(tree));
    CasSetAngleUnit(StupGetEffectiveAngleUnitB());
    const bool radian = CasGetAngleUnit() == 1;
    // Outside radians the trigonometric arguments are converted before classification; the
    // matching conversion follows the last evaluation below.
    if (!radian) work = CasConvertTrigArgs(work);
    ExprNode* theta = Reserved(4);
    if (HoldsName(work, theta)) {
      ExprNode* r = Reserved(3);
      // Theta takes the role of x and r that of y, with option 1 to rule out lines. For r =
      // 2*theta the difference r - 2*theta is solved for r, and the function 2*theta is then
      // marked as polar.
      record = CurveClassify(work, theta, r, 1, 0);
      CasFreeTree(r);
      if (record.kind == kCurveFunction) record.kind = kCurvePolar;
    } else {
      ExprNode* x = Reserved(0);
      ExprNode* y = Reserved(1);
      record = CurveClassify(work, x, y, option, equationOnly);
      CasFreeTree(x);
      CasFreeTree(y);
    }
    CasFreeTree(theta);
    // Lines, conics and single points carry plain decimals and are complete; only trees need the
    // steps below.
    if (!IsTreeKind(record.kind)) return;
    CurveRecord engine = record;
    record = CurveRecord{};
    record.kind = engine.kind;
    for (int k = 0; k < (engine.kind == kCurveParametric ? 2 : 1); ++k) {
      ExprNode* t = static_cast<ExprNode*>(CurveTree(engine, k));
      // CasEval takes over t, so the slot is cleared and engine no longer points to a consumed
      // tree.
      CurveSetTree(&engine, k, nullptr);
      {
        CasBeginAppEval();
        struct End {
          ~End() { CasEndAppEval(); }
        } end;
        t = CasEval(t);
        if (!radian) t = CasConvertTrigAndApprox(t);
      }
      // Comes after the last evaluation, so that evaluating never meets the plain variable names.
      t = CasRenameFromCurveNames(t);
      CasHeapTree* heap = CasCopyTreeWith(t, CasHeapAllocate);
      CasFreeTree(t);
      if (!heap) {
        // Releases what the failed copy leaves over: at k = 1 the first heap tree already stored,
        // at k = 0 the second engine tree not yet processed. The throw ends in the CasGuarded call
        // around this block.
        if (k == 1) CasFreeTreeWith(static_cast<CasHeapTree*>(CurveTree(record, 0)), CasHeapRelease);
        if (k == 0 && engine.kind == kCurveParametric) CasFreeTree(static_cast<ExprNode*>(CurveTree(engine, 1)));
        record = CurveRecord{};
        CasThrow(kCasMemory);
      }
      CurveSetTree(&record, k, heap);
    }
  });
  if (raised) {
    CasSetAngleUnit(unit);
    CasSetAppCall(0);
    // An error goes on to the caller only when a catch level is open there; otherwise the caller
    // just sees an empty record.
    if (CasTryDepth() > 0) CasThrow(raised);
    CasResetAfterError();
    return CurveRecord{};
  }
  // Only an outermost call resets the engine after success; with a catch level open that is left
  // to the caller.
  if (CasTryDepth() == 0) CasResetAfterErrorAll();
  return record;
}
