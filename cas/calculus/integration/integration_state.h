// The integrator's engine-wide state: the nesting counter of the rule passes,
// the tangent-rewrite flag, the real-variable flag, the state of integration
// by parts and the step budget every integration search is charged against.
// Each value that a step sets is held by a scope, so an engine error leaving
// through the step puts it back too.
#pragma once

#include <cstdint>

#include "cas/core/cas_globals.h"

// Work units one calculation may spend on integration searches (the
// integrator's passes and its rule families; the limit, series,
// differential-equation and transform searches charge the same count). The
// example tables stay far below it (a few dozen units; the later rule
// families need room to multiply that); the count is reset by
// CasResetSession and the size is the same in every build.
constexpr uint32_t kCasIntegrationStepBudget = 20000;

// One unit of the budget; past it the calculation ends with 4 ("Insufficient
// Memory", the engine's answer to running out of room).
void CasChargeIntegrationStep();
uint32_t CasIntegrationStepsSpent();

// IntegrationDepth and TanRewriteFlag.
inline int CasIntegrationDepth() { return g_cas.integration.depth; }
inline int CasTanRewriteFlag() { return g_cas.integration.tanRewrite; }

// IntegralRealFlag, read by the rules that build ln(abs(u)) forms.
int32_t CasRealVariableFlag();
void CasSetRealVariableFlag(int32_t value);

// ByPartsDepth and ByPartsTried (integration by parts).
inline int32_t CasByPartsDepth() { return g_cas.integration.byPartsDepth; }
inline void CasSetByPartsDepth(int32_t depth) { g_cas.integration.byPartsDepth = depth; }
inline uint8_t CasByPartsTried() { return g_cas.integration.byPartsTried; }
inline void CasSetByPartsTried(uint8_t tried) { g_cas.integration.byPartsTried = tried; }

// Parts steps of the logarithm, linear-factor and log-over-root rules nest
// at most this deep. Their second integrals can lead back to each other in
// ever new forms (∫ln(x)/√(x²+1) and ∫ln(x + √(x²+1))/x), which no
// comparison of integrands catches; without a bound such a search runs until
// the step budget or the engine's memory ends the whole calculation.
constexpr int kMaxPartsNesting = 1;

// Holds one more level of those parts steps for its life; Refused() when the
// bound is reached and the rule should give up.
class CasPartsNestingScope {
 public:
  CasPartsNestingScope() : refused_(g_cas.integration.partsNesting >= kMaxPartsNesting) {
    if (!refused_) ++g_cas.integration.partsNesting;
  }
  ~CasPartsNestingScope() {
    if (!refused_) --g_cas.integration.partsNesting;
  }
  bool Refused() const { return refused_; }
  CasPartsNestingScope(const CasPartsNestingScope&) = delete;
  CasPartsNestingScope& operator=(const CasPartsNestingScope&) = delete;

 private:
  bool refused_;
};

// One more nested rule pass for the scope's life.
class CasIntegrationDepthRaise {
 public:
  CasIntegrationDepthRaise() { ++g_cas.integration.depth; }
  ~CasIntegrationDepthRaise() { --g_cas.integration.depth; }
  CasIntegrationDepthRaise(const CasIntegrationDepthRaise&) = delete;
  CasIntegrationDepthRaise& operator=(const CasIntegrationDepthRaise&) = delete;
};

// Holds an int of the integrator's state at a value and puts the old one back.
class CasIntegrationValueScope {
 public:
  CasIntegrationValueScope(int& slot, int value) : slot_(slot), saved_(slot) { slot = value; }
  ~CasIntegrationValueScope() { slot_ = saved_; }
  CasIntegrationValueScope(const CasIntegrationValueScope&) = delete;
  CasIntegrationValueScope& operator=(const CasIntegrationValueScope&) = delete;

 private:
  int& slot_;
  int saved_;
};
