// GeoExprFunction: an expression of one variable as a function object for
// the graph figures, prepared once for fast numeric evaluation. The figures
// keep their expressions under hidden variable names (the character
// 0xED 0xEB followed by x, y, t, r or th), so that values the user stores
// under x, y, t, r or theta never reach a graph.
#pragma once

#include <cstdint>

#include "apps/geometry/math/geo_function.h"
#include "cas/core/expr_handle.h"

// Renames in place the plain variable names of the handle's tree into their
// hidden forms, and back. An empty handle stays empty; a failure of the
// engine leaves the handle empty.
void GeoHideVarNames(ExprHandle* handle);
void GeoShowVarNames(ExprHandle* handle);

// The variable handles of the figures: the hidden x, t and theta.
ExprHandle GeoVarHandleX();
ExprHandle GeoVarHandleT();
ExprHandle GeoVarHandleTheta();

// The test a graph's expression must pass: no complex number (op 6) nor
// op 10, and no infinity (op 11) unless op 239 is there too. Empty and
// error trees fail it.
bool GeoIsFunctionExpressionValid(const ExprHandle& expression);

class GeoExprFunction : public GeoRealFunction {
 public:
  // expression and variable use hidden names. With simplify the working
  // form is simplified once (see the .cpp); unusable makes every value
  // undefined.
  GeoExprFunction(const ExprHandle& expression, const ExprHandle& variable, bool simplify, bool unusable);
  // The value at t, under the set-up's angle unit; undefined when unusable.
  DecimalNumber EvalY(const DecimalNumber& t) const override;
  // The same handles, shared; nothing prepared again.
  GeoExprFunction* Clone() const override;

  // The pair is not valid or still holds an integral.
  static bool IsUnusable(const ExprPair& working);

  const ExprPair& Working() const { return working_; }
  const ExprHandle& Variable() const { return variable_; }
  // The expression as it was given (hidden names, not simplified).
  const ExprHandle& Expression() const { return expression_; }
  bool Unusable() const { return unusable_ != 0; }

 private:
  GeoExprFunction(const GeoExprFunction& other) = default;
  void Prepare();

  ExprPair working_;
  ExprHandle variable_;
  ExprHandle expression_;
  uint8_t unusable_ = 0;
};
