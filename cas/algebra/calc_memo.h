// Answers of costly steps without side effects, remembered within one calculation: the
// same step asked again about an identical tree in an identical engine state gets the
// answer it got before, without being worked out again.
#pragma once

#include <cstdint>
#include <string>

struct ExprNode;
void CasFreeTree(ExprNode* t);

enum class CasMemoStep : uint8_t {
  kSquareFreeRoot = 1,  // the square-free form under a square root of a sum (power rules)
  kValueSign = 2,       // the sign of a constant sum's approximate value
  kTrigCollect = 3,     // the collection of products and powers of sines and cosines
  kFactorForIntegration = 4,  // the factoring of a denominator for partial fractions
  kIntegral = 5,        // an integrand's antiderivative and leftover (the integrator's pair entry)
  kSquareFreeFactors = 6,  // the irreducible factors of a square-free sum
  kSquareFreeQuotient = 7,  // simplify's square-free candidate for a sum
  kTrigSimplify = 8,    // the trigonometric simplification of a tree in one mode
  kCombineSplit = 9,    // a tree as one fraction, its numerator and denominator
};

// One asking of a step: its key (the step, its input and the engine state it may read)
// and the state the step must leave as it found it for its answer to be kept.
struct CasMemoQuery {
  std::string key;     // empty: this asking is not remembered (input too large)
  std::string state;   // the engine state before the step, its step budget aside
  bool integration = false;  // the integrator's state is part of the key
  uint32_t steps = 0;  // the integration steps spent before the step
  uint32_t epoch = 0;
};

// True with *answer the bytes kept for step on input (borrowed) in the present state, the
// integrator's state left as the step left it and the integration steps it spent charged
// again (raising 4 past the budget as the step would have); otherwise false with *query
// ready for CasMemoKeep. beside: a second input (the variable
// of a step in one), part of the key like the first.
bool CasMemoFind(CasMemoStep step, const ExprNode* input, CasMemoQuery* query, std::string* answer,
                 const ExprNode* beside = nullptr);
// Keeps answer for the query with the integration steps the step spent (and, for a step
// keyed by the integrator's state, the state it left), unless the step changed the
// engine's state otherwise (a counter, a switch) or the calculation ended meanwhile.
void CasMemoKeep(const CasMemoQuery& query, const std::string& answer);

// The same with a tree for answer: found, *answer is a new tree alike node for node to
// the one kept; an answer holding an error node is not kept.
bool CasMemoFindTree(CasMemoStep step, const ExprNode* input, CasMemoQuery* query, ExprNode** answer,
                     const ExprNode* beside = nullptr);
void CasMemoKeepTree(const CasMemoQuery& query, const ExprNode* answer);

// The answer of step for input, worked out once per calculation: input goes to compute,
// which consumes it and answers a new tree, or is freed when the answer is known already.
template <class Compute>
ExprNode* CasMemoTree(CasMemoStep step, ExprNode* input, Compute&& compute) {
  CasMemoQuery memo;
  ExprNode* known = nullptr;
  if (CasMemoFindTree(step, input, &memo, &known)) {
    CasFreeTree(input);
    return known;
  }
  ExprNode* r = compute(input);
  CasMemoKeepTree(memo, r);
  return r;
}
