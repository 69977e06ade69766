// Coordinate conversions of vectors.
#include "cas/commands/convert/coord_convert.h"

#include <optional>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_numeric.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

namespace {

// Converts vectors between coordinate systems by way of rectangular form. Convert is the common
// path: it reads the optional component number, copies the components out of the matrix, brings
// them to x, y, z, and from these computes the radius and angles of the target. Angles are turned
// to radians around the trigonometric calls and written back in the current unit. The result keeps
// the row or column shape of the input, or is a single component. The building and arithmetic
// helpers consume the trees handed to them, so a copy marks a value that is needed again.
constexpr int kOpSignum = 15, kOpSin = 21, kOpCos = 22, kOpArcCos = 25, kOpArcTan = 26, kOpAngle = 188;
constexpr int kUnitDegrees = 0, kUnitRadians = 1;

// The engine's copy of set-up flag 37 is 1 while a conversion runs (when it
// is on at all) and 0 after it, on every path out.
class Item37Scope {
 public:
  // A flag that was off stays untouched by both ends of the scope.
  Item37Scope() : active_(CasGetItem37Mode() != 0) {
    if (active_) CasSetItem37Mode(1);
  }
  ~Item37Scope() {
    if (active_) CasSetItem37Mode(0);
  }
  Item37Scope(const Item37Scope&) = delete;
  Item37Scope& operator=(const Item37Scope&) = delete;

 private:
  bool active_;
};

// The quarter turn of the current unit.
ExprNode* QuarterTurn() {
  switch (CasGetAngleUnit()) {
    case kUnitDegrees: return CasIntegerFromInt(90);
    case kUnitRadians: return CasDiv(CasMakePi(), CasMakeTwo());
    default: return CasIntegerFromInt(100);
  }
}

// An angle of the current unit in radians (consumed).
ExprNode* ToRadians(ExprNode* theta) {
  switch (CasGetAngleUnit()) {
    case kUnitDegrees: return CasEvalAndExpand(CasMul(theta, CasDiv(CasMakePi(), CasIntegerFromInt(180))));
    case kUnitRadians: return theta;
    default: return CasEvalAndExpand(CasMul(theta, CasDiv(CasMakePi(), CasIntegerFromInt(200))));
  }
}

// A radian angle in the current unit (consumed).
ExprNode* FromRadians(ExprNode* theta) {
  switch (CasGetAngleUnit()) {
    case kUnitDegrees: return CasEvalAndExpand(CasMul(theta, CasDiv(CasIntegerFromInt(180), CasMakePi())));
    case kUnitRadians: return theta;
    default: return CasEvalAndExpand(CasMul(theta, CasDiv(CasIntegerFromInt(200), CasMakePi())));
  }
}

bool IsAngle(const ExprNode* t) { return t && t->op == kOpAngle && t->argc == 1; }

// The angle inside ∠θ (the operator node freed).
ExprNode* AngleOf(ExprNode* t) { return CasTakeFirstArg(t); }

bool CarriesNonReal(const ExprNode* t) {
  return CasIsErrorNode(t) && CasFindErrorCode(t) == kCasNonReal;
}

// True when t has a non-zero imaginary part (an error node counts as real).
bool NotReal(const ExprNode* t) {
  if (CarriesNonReal(t)) return true;
  // Another error passes as real and is carried along, so Convert can return it from its results
  // instead of reporting a non-real vector.
  if (CasIsErrorNode(t)) return false;
  ExprNode* im = CasImagPart(CasCopyTree(t));
  const bool zero = CasIsZero(im);
  CasFreeTree(im);
  return !zero;
}

ExprNode* Sin(ExprNode* t) { return CasMakeUnaryEval(kOpSin, t); }
ExprNode* Cos(ExprNode* t) { return CasMakeUnaryEval(kOpCos, t); }

// A vector's components in order, copied, and whether it is one row.
struct Vector {
  // Owned by the holder of the struct, which has no destructor: each path must free the items or
  // pass them on.
  std::vector<ExprNode*> items;
  bool row = true;
};

bool ReadVector(const ExprNode* m, Vector* v) {
  const ExprNode* first = CasFirst(m);
  // [1,2,3] is one row of three elements, a column is three rows of one; a 1×1 matrix counts as a
  // row.
  if (m->argc == 1 && first->op == kOpMatrix) {
    for (int i = 0; i < first->argc; ++i) v->items.push_back(CasCopyTree(CasGetArg(first, i)));
    v->row = true;
    return true;
  }
  for (int i = 0; i < m->argc; ++i) {
    const ExprNode* row = CasGetArg(m, i);
    if (row->op != kOpMatrix || row->argc != 1) {
      // Copies made so far are freed here, so a failed read leaves nothing for the caller to
      // release.
      for (ExprNode* t : v->items) CasFreeTree(t);
      v->items.clear();
      return false;
    }
    v->items.push_back(CasCopyTree(CasFirst(row)));
  }
  v->row = false;
  return true;
}

ExprNode* BuildVector(const std::vector<ExprNode*>& items, bool row) {
  ExprNode* m = CasNewNode(kOpMatrix, 0);
  if (row) {
    ExprNode* r = CasNewNode(kOpMatrix, 0);
    for (ExprNode* t : items) CasAppendArg(r, t);
    CasUpdateNumericFlag(r);
    CasAppendArg(m, r);
  } else {
    for (ExprNode* t : items) {
      ExprNode* r = CasNewNode(kOpMatrix, 0);
      CasAppendArg(r, t);
      CasUpdateNumericFlag(r);
      CasAppendArg(m, r);
    }
  }
  CasUpdateNumericFlag(m);
  return m;
}

void FreeAll(std::vector<ExprNode*>& items) {
  for (ExprNode*& t : items) {
    CasFreeTree(t);
    t = nullptr;
  }
}

enum class Target { kRect, kPol, kCyl, kSph };

// (x² + y² [+ z²])^(1/2), the sum in its simplest form first.
ExprNode* Radius(ExprNode* x, ExprNode* y, ExprNode* z) {
  // Consumes its arguments; x = 3 and y = 4 give 25, then 5.
  ExprNode* sum = CasAdd(CasPow(x, CasMakeTwo()), CasPow(y, CasMakeTwo()));
  if (z) {
    sum = CasSimplifyCore(CasAdd(sum, CasPow(z, CasMakeTwo())));
  } else {
    sum = CasSimplifyCore(sum);
    CasCheckBreak();
    sum = CasEval(sum);
  }
  return CasPow(sum, CasMakeHalf());
}

ExprNode* Convert(ExprNode* node, Target target) {
  if (node->argc < 1 || node->argc > 2) return CasErrorFree1(node, kCasArgCount);
  // pick is 0 for the whole vector, 1 to 3 for a component and -2 for an unusable number. An
  // unusable one is refused after the vector has been checked, so a wrong shape is reported first.
  int pick = 0;
  if (node->argc == 2) {
    ExprNode* k = CasGetArg(node, 1);
    if (CasIsRelationResult(k) || k->op == kOpList || k->op == kOpMatrix) return CasErrorFree1(node, kCasWrongType);
    // A decimal such as 2. is made exact first so that it can pass the integer test.
    k = CasDecimalsToFractions(CasPopLastArg(node));
    pick = k->op == kOpInteger && !CasIsErrorNode(k) ? -1 : -2;
    if (pick == -1) {
      for (int i = 1; i <= 3; ++i)
        if (CasIsIntegerK(k, i)) pick = i;
      if (pick == -1) pick = -2;
    }
    CasFreeTree(k);
  }
  ExprNode* m = CasTakeFirstArg(node);
  if (m->op != kOpMatrix || CasHasInvalidElement(m)) return CasErrorFree1(m, kCasWrongType);
  Vector v;
  const bool read = ReadVector(m, &v);
  CasFreeTree(m);
  const size_t n = v.items.size();
  const bool shapeOk = read && (target == Target::kRect   ? (n == 2 || n == 3)
                                : target == Target::kPol ? n == 2
                                                         : n == 3);
  if (!shapeOk) {
    FreeAll(v.items);
    return CasMakeError(kCasDimension);
  }
  std::optional<Item37Scope> item37;
  // The optional lets the scope begin on a condition yet last to the end of the function.
  if (target != Target::kRect) item37.emplace();
  const int code = n == 2 ? CasVecToRect2(&v.items[0], &v.items[1])
                          : CasVecToRect3(&v.items[0], &v.items[1], &v.items[2]);
  if (code == kVecRefused) {
    FreeAll(v.items);
    return CasMakeError(kCasDomain);
  }
  if (code == kVecNotReal) {
    FreeAll(v.items);
    return CasCoordErrorVector(pick != 0, static_cast<int>(n), v.row);
  }
  const int allowed = target == Target::kPol ? 2 : static_cast<int>(n);
  if (pick < 0 || pick > allowed) {
    FreeAll(v.items);
    return CasMakeError(kCasDomain);
  }
  // From here the trees belong to x, y and z and later to out; the pointers left in v.items must
  // not be freed.
  ExprNode* x = v.items[0];
  ExprNode* y = v.items[1];
  ExprNode* z = n == 3 ? v.items[2] : nullptr;
  std::vector<ExprNode*> out;
  switch (target) {
    case Target::kRect:
      out = n == 3 ? std::vector<ExprNode*>{x, y, z} : std::vector<ExprNode*>{x, y};
      break;
    case Target::kPol:
    case Target::kCyl: {
      // The radius works on copies because CasPlaneAngle consumes x and y. In degrees [3,4] gives
      // r = 5 and θ = 90 - 36.87 = 53.13.
      ExprNode* r = Radius(CasCopyTree(x), CasCopyTree(y), nullptr);
      ExprNode* theta = CasPlaneAngle(x, y);
      out = {r, CasMakeUnary(kOpAngle, theta)};
      if (z) out.push_back(z);
      break;
    }
    case Target::kSph: {
      ExprNode* rho = Radius(CasCopyTree(x), CasCopyTree(y), CasCopyTree(z));
      ExprNode* phi;
      // At the origin z/ρ would be 0/0, so φ becomes an arbitrary constant and the unused z is
      // freed here.
      if (CasIsZero(rho)) {
        phi = CasMakeConstNext();
        CasFreeTree(z);
      } else {
        // φ is measured from the positive z axis: (0,0,5) gives arccos(1) = 0.
        phi = FromRadians(CasMakeUnaryEval(kOpArcCos, CasDiv(z, CasCopyTree(rho))));
      }
      ExprNode* theta = CasPlaneAngle(x, y);
      out = {rho, CasMakeUnary(kOpAngle, theta), CasMakeUnary(kOpAngle, phi)};
      break;
    }
  }
  for (ExprNode* t : out) {
    // The first component that is an error stands for the whole result, copied out before the rest
    // is freed.
    if (CasIsErrorNode(t) && CasFindErrorCode(t) != 0) {
      ExprNode* e = CasCopyTree(t);
      FreeAll(out);
      return e;
    }
  }
  if (pick == 0) return BuildVector(out, v.row);
  // The slot is emptied so that FreeAll leaves the picked tree alone, and a picked angle loses its
  // ∠: component 2 of toPol([0,2]) is 90 in degrees.
  ExprNode* picked = out[pick - 1];
  out[pick - 1] = nullptr;
  if (picked->op == kOpAngle) picked = CasTakeFirstArg(picked);
  FreeAll(out);
  return picked;
}

}  // namespace

ExprNode* CasCoordErrorVector(bool picked, int count, bool row) {
  const int code = CasGetComplexAllowed() ? kCasDomain : kCasNonReal;
  if (picked) return CasMakeError(code);
  std::vector<ExprNode*> items;
  // BuildVector takes over its items, so each place needs an error node of its own.
  for (int i = 0; i < count; ++i) items.push_back(CasMakeError(code));
  return BuildVector(items, row);
}

int CasVecToRect2(ExprNode** a, ExprNode** b) {
  if (!*a || !*b || IsAngle(*a)) return kVecRefused;
  const bool polar = IsAngle(*b);
  // The operator is taken off before the test for real parts; a kVecNotReal answer therefore
  // leaves the bare angle in *b, still the caller's to free.
  if (polar) *b = AngleOf(*b);
  if (NotReal(*a) || NotReal(*b)) return kVecNotReal;
  if (!polar) return kVecDone;
  ExprNode* theta = ToRadians(*b);
  ExprNode* r = *a;
  *a = CasEval(CasMul(CasCopyTree(r), Cos(CasCopyTree(theta))));
  *b = CasEval(CasMul(r, Sin(theta)));
  return kVecDone;
}

int CasVecToRect3(ExprNode** a, ExprNode** b, ExprNode** c) {
  if (!*a || !*b || !*c || IsAngle(*a)) return kVecRefused;
  // An angle in the third place is accepted only beside one in the second.
  if (IsAngle(*c) && !IsAngle(*b)) return kVecRefused;
  const bool spherical = IsAngle(*b) && IsAngle(*c);
  const bool cylindrical = IsAngle(*b) && !spherical;
  if (IsAngle(*b)) *b = AngleOf(*b);
  if (spherical) *c = AngleOf(*c);
  if (NotReal(*a) || NotReal(*b) || NotReal(*c)) return kVecNotReal;
  if (cylindrical) {
    ExprNode* theta = ToRadians(*b);
    ExprNode* r = *a;
    *a = CasEval(CasMul(CasCopyTree(r), Cos(CasCopyTree(theta))));
    *b = CasEval(CasMul(r, Sin(theta)));
  } else if (spherical) {
    // [2, ∠0, ∠90] in degrees: z = 2·cos 90° = 0, the planar radius is 2·sin 90° = 2, so x = 2 and
    // y = 0. r is copied for z and consumed by the planar radius.
    ExprNode* theta = ToRadians(*b);
    ExprNode* phi = ToRadians(*c);
    ExprNode* r = *a;
    *c = CasEval(CasMul(CasCopyTree(r), Cos(CasCopyTree(phi))));
    ExprNode* planar = CasMul(r, Sin(phi));
    *a = CasEval(CasMul(CasCopyTree(planar), Cos(CasCopyTree(theta))));
    *b = CasEval(CasMul(planar, Sin(theta)));
  }
  return kVecDone;
}

ExprNode* CasPlaneAngle(ExprNode* x, ExprNode* y) {
  y = CasDecimalZeroToInt(y);
  // sign(y)·90 - arctan(x/y) covers both half-planes without a case for x: (1,1) gives 90 - 45 =
  // 45, and (-1,-1) gives -90 - 45 = -135.
  if (CasSignOf(y) != 0) {
    ExprNode* turn = CasMul(CasMakeUnaryEval(kOpSignum, CasCopyTree(y)), QuarterTurn());
    ExprNode* atan = FromRadians(CasMakeUnaryEval(kOpArcTan, CasDiv(x, y)));
    return CasEvalAndExpand(CasSub(turn, atan));
  }
  CasFreeTree(y);
  if (CasSignOf(x) != 0) {
    // On the x axis 1 - sign(x) is 0 or 2 quarter turns, so (-3,0) gives 180 degrees and (3,0)
    // gives 0.
    return CasEvalAndExpand(CasMul(CasSub(CasMakeOne(), CasMakeUnaryEval(kOpSignum, x)), QuarterTurn()));
  }
  CasFreeTree(x);
  return CasMakeConstCurrent();
}

ExprNode* CasToRect(ExprNode* node) { return Convert(node, Target::kRect); }
ExprNode* CasToPol(ExprNode* node) { return Convert(node, Target::kPol); }
ExprNode* CasToCyl(ExprNode* node) { return Convert(node, Target::kCyl); }
ExprNode* CasToSph(ExprNode* node) { return Convert(node, Target::kSph); }
