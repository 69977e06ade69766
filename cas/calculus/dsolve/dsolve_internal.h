// Small tools that the differential-equation methods share: ownership of a
// tree for a block, copies with a subtree replaced, the builders of the
// forms the methods write, and the linear test on a derivative.
#pragma once

#include <vector>

#include "cas/core/cas_error.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_walk.h"

namespace dsolve {

constexpr int kOpAbs = 16, kOpLn = 19, kOpSin = 21, kOpCos = 22, kOpTan = 23;
constexpr int kOpPrime1 = 93, kOpPrime2 = 94, kOpPrime3 = 95;

// Owns a tree for the length of a block (freed when an engine error leaves).
class Held {
 public:
  explicit Held(ExprNode* t = nullptr) : t_(t) {}
  ~Held() { Reset(nullptr); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ExprNode* get() const { return t_; }
  ExprNode* Take() {
    ExprNode* t = t_;
    t_ = nullptr;
    return t;
  }
  void Reset(ExprNode* t) {
    if (t_) CasFreeTree(t_);
    t_ = t;
  }
  explicit operator bool() const { return t_ != nullptr; }

 private:
  ExprNode* t_;
};

// Replaces each argument of n in order by fn(argument), fn consuming it. The
// arguments are taken out of n first, so that an engine error raised inside
// fn frees each tree once: the ones already mapped stand in n, the one fn
// holds is fn's, the ones not reached yet are freed here.
template <class Fn>
void MapConsumed(ExprNode* n, Fn&& fn) {
  struct Pending {
    std::vector<ExprNode*> items;
    size_t next = 0;
    ~Pending() {
      for (size_t k = next; k < items.size(); ++k) CasFreeTree(items[k]);
    }
  } pending{CasTakeArgVector(n)};
  while (pending.next < pending.items.size()) {
    ExprNode* a = pending.items[pending.next++];
    CasAppendArg(n, fn(a));
  }
}

// fn() inside a catch level: its tree, or null when an engine error ended it
// (a break or stop passes on). For optional steps whose failure leaves a
// correct result in another form (an implicit solution kept as it is).
template <class Fn>
ExprNode* Attempt(Fn&& fn) {
  ExprNode* out = nullptr;
  const int code = CasGuarded([&] { out = fn(); });
  if (code == kCasBreak || code == kCasStop) CasThrow(code);
  return code == 0 ? out : nullptr;
}

// t holds s (both borrowed).
bool Has(const ExprNode* t, const ExprNode* s);
bool HasPrime(const ExprNode* t);
// t holds an integral node whose variable is u: putting an expression for u
// back into t would make that expression the variable of integration.
bool HoldsIntegralIn(const ExprNode* t, const ExprNode* u);
// A copy of t with every s replaced by r (borrowed), re-evaluated.
ExprNode* Replaced(const ExprNode* t, const ExprNode* s, const ExprNode* r);
// The same without re-evaluation.
ExprNode* ReplacedRaw(const ExprNode* t, const ExprNode* s, const ExprNode* r);
ExprNode* Int(int n);
ExprNode* Neg(ExprNode* t);
ExprNode* Equation(ExprNode* left, ExprNode* right);
ExprNode* ExpOf(ExprNode* t);
ExprNode* Function(int op, ExprNode* t);
bool IsIntegerZero(const ExprNode* t);
bool IsIntegerOne(const ExprNode* t);
// left - right of an equation, a copy of any other tree.
ExprNode* AsExpression(const ExprNode* t);
// e (borrowed) solved for v: the solution list or an error node.
ExprNode* SolveFor(const ExprNode* e, const ExprNode* v);
// A solution list whose first element is an equation with v on the left.
bool FirstSolvedFor(const ExprNode* list, const ExprNode* v);
// Evaluated and expanded, then simplified.
ExprNode* Simplified(ExprNode* t);

// e (borrowed) is linear in the derivative of the given type of v: true with
// a and b of e = a·d + b (b the integer 0 when e is a·d alone, *trivial set).
bool LinearIn(const ExprNode* e, const ExprNode* v, int type, ExprNode** a, ExprNode** b, bool* trivial);

// c·y1 + c'·y2 (+ c''·y3): the constants counted from the counter.
ExprNode* ConstTimes(int k, ExprNode* y);

}  // namespace dsolve
