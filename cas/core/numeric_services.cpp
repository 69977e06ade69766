/*
 * Forwards numeric requests to whichever functions are installed in the table held in g_cas. A
 * call checks its slot, returns kCantSolve when the slot is empty, and otherwise passes its
 * arguments and the answer through unchanged. The two equation solvers also raise the used flag,
 * which a caller clears before a solve and reads afterwards. The table has to be set before these
 * calls can do any work.
 */
#include "cas/core/numeric_services.h"

#include "cas/core/cas_globals.h"

namespace {

constexpr uint16_t kCantSolve = 27;

// Returns a reference to the live table, so a newly installed table takes effect from the next
// call.
const CasNumericServices& T() { return g_cas.numeric; }

}  // namespace

// Replaces the whole table by assignment, so slots left null in services become empty even if they
// were filled before.
void CasSetNumericServices(const CasNumericServices& services) { g_cas.numeric = services; }
const CasNumericServices& CasGetNumericServices() { return g_cas.numeric; }

uint32_t NumSolveBusyFlag() { return g_cas.numSolveBusyFlag; }
// The solver wrappers below do not touch this flag; whoever runs the solver has to set and reset
// it.
void NumSolveSetBusyFlag(uint32_t value) { g_cas.numSolveBusyFlag = value; }

void NumSolveClearUsedFlag() { g_cas.numSolveUsedFlag = 0; }
uint32_t NumSolveUsedFlag() { return g_cas.numSolveUsedFlag; }

int16_t CasNumSolveBounded(int16_t mode, const uint8_t* left, const uint8_t* right, const uint8_t* variable,
                           const DecimalNumber* lower, const DecimalNumber* upper, int16_t angleUnit,
                           int16_t complexMode, const DecimalNumber* guess, DecimalNumber* solution,
                           DecimalNumber* leftValue, DecimalNumber* rightValue, const DecimalNumber* tolerance) {
  // An empty slot returns before the used flag is raised, so the flag records only calls that
  // reach a solver. It is set before the call and stays set even if the solver fails.
  if (!T().solveBounded) return kCantSolve;
  g_cas.numSolveUsedFlag = 1;
  return T().solveBounded(mode, left, right, variable, lower, upper, angleUnit, complexMode, guess, solution,
                          leftValue, rightValue, tolerance);
}

uint16_t CasNumSolveEquation(const uint8_t* f, const uint8_t* g, const uint8_t* variable, const DecimalNumber* lower,
                             const DecimalNumber* upper, int16_t angleUnit, int16_t complexMode, DecimalNumber* guess,
                             DecimalNumber* solutions, int32_t* count, const DecimalNumber* tolerance, int kind) {
  // Same order as in CasNumSolveBounded. On this early return, guess, solutions and count are left
  // unwritten.
  if (!T().solveEquation) return kCantSolve;
  g_cas.numSolveUsedFlag = 1;
  return T().solveEquation(f, g, variable, lower, upper, angleUnit, complexMode, guess, solutions, count, tolerance,
                           kind);
}

uint16_t CasPolyFindRoots(int n, const char* folder, const char* coefName, const char* rootsName,
                          const char* multName) {
  // Finding polynomial roots does not raise the used flag, and neither do the services below.
  return T().polyFindRoots ? T().polyFindRoots(n, folder, coefName, rootsName, multName) : kCantSolve;
}

uint16_t CasNumListGetElement(const char* folder, const char* name, uint32_t index, uint32_t* elementSize,
                              uint8_t** address, uint8_t* elementType, ComplexDecimal* value) {
  // With an empty slot the output pointers are not written, so the return code must be checked
  // before they are read.
  if (!T().listGetElement) return kCantSolve;
  return T().listGetElement(folder, name, index, elementSize, address, elementType, value);
}

uint16_t CasNumListSetElement(const char* folder, const char* name, uint32_t elementSize, uint32_t index,
                              uint8_t elementType, const ComplexDecimal* value) {
  if (!T().listSetElement) return kCantSolve;
  return T().listSetElement(folder, name, elementSize, index, elementType, value);
}

uint16_t CasNumListGetElementWord(const char* folder, const char* name, uint32_t index, uint32_t* elementSize,
                                  uint8_t** address, uint8_t* elementType, uint16_t* word) {
  if (!T().listGetElementWord) return kCantSolve;
  return T().listGetElementWord(folder, name, index, elementSize, address, elementType, word);
}

uint16_t CasNumIntegrate(const uint8_t* integrand, const uint8_t* variable, const DecimalNumber* lower,
                         const DecimalNumber* upper, const DecimalNumber* tolerance, int16_t angleUnit,
                         int16_t complexMode, ComplexDecimal* value) {
  if (!T().integrate) return kCantSolve;
  return T().integrate(integrand, variable, lower, upper, tolerance, angleUnit, complexMode, value);
}

uint16_t CasNumExtremum(int selector, const uint8_t* function, const uint8_t* variable, const DecimalNumber* lower,
                        const DecimalNumber* upper, const DecimalNumber* precision, int16_t angleUnit,
                        int16_t complexMode, DecimalNumber* abscissa, ComplexDecimal* value) {
  // As with the other services, 27 from here means that abscissa and value hold no result.
  if (!T().extremum) return kCantSolve;
  return T().extremum(selector, function, variable, lower, upper, precision, angleUnit, complexMode, abscissa, value);
}
