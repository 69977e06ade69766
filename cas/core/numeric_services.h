// The numeric solvers of the main applications, which sit above the engine:
// one table of hooks they install at start-up, the calls through it (an
// empty slot answers 27, "Can't Solve!"), and the busy flag of the numeric
// equation solver, which the engine reads and its session reset clears.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

struct CasNumericServices {
  int16_t (*solveBounded)(int16_t mode, const uint8_t* left, const uint8_t* right, const uint8_t* variable,
                          const DecimalNumber* lower, const DecimalNumber* upper, int16_t angleUnit,
                          int16_t complexMode, const DecimalNumber* guess, DecimalNumber* solution,
                          DecimalNumber* leftValue, DecimalNumber* rightValue,
                          const DecimalNumber* tolerance) = nullptr;
  uint16_t (*solveEquation)(const uint8_t* f, const uint8_t* g, const uint8_t* variable, const DecimalNumber* lower,
                            const DecimalNumber* upper, int16_t angleUnit, int16_t complexMode, DecimalNumber* guess,
                            DecimalNumber* solutions, int32_t* count, const DecimalNumber* tolerance,
                            int kind) = nullptr;
  uint16_t (*polyFindRoots)(int n, const char* folder, const char* coefName, const char* rootsName,
                            const char* multName) = nullptr;
  uint16_t (*listGetElement)(const char* folder, const char* name, uint32_t index, uint32_t* elementSize,
                             uint8_t** address, uint8_t* elementType, ComplexDecimal* value) = nullptr;
  uint16_t (*listSetElement)(const char* folder, const char* name, uint32_t elementSize, uint32_t index,
                             uint8_t elementType, const ComplexDecimal* value) = nullptr;
  uint16_t (*listGetElementWord)(const char* folder, const char* name, uint32_t index, uint32_t* elementSize,
                                 uint8_t** address, uint8_t* elementType, uint16_t* word) = nullptr;
  uint16_t (*integrate)(const uint8_t* integrand, const uint8_t* variable, const DecimalNumber* lower,
                        const DecimalNumber* upper, const DecimalNumber* tolerance, int16_t angleUnit,
                        int16_t complexMode, ComplexDecimal* value) = nullptr;
  uint16_t (*extremum)(int selector, const uint8_t* function, const uint8_t* variable, const DecimalNumber* lower,
                       const DecimalNumber* upper, const DecimalNumber* precision, int16_t angleUnit,
                       int16_t complexMode, DecimalNumber* abscissa, ComplexDecimal* value) = nullptr;
};

void CasSetNumericServices(const CasNumericServices& services);
const CasNumericServices& CasGetNumericServices();

// 1 while the numeric equation solver runs, else 0.
uint32_t NumSolveBusyFlag();
void NumSolveSetBusyFlag(uint32_t value);

// 1 once a solve has fallen back to the numeric root finders of the table (the bounded
// one or the equation solver) since the flag was last cleared. The applications that
// want only exact solutions (the summary table, the inflection search) clear it before
// their solve and refuse the result when it is set after; nothing else clears it.
void NumSolveClearUsedFlag();
uint32_t NumSolveUsedFlag();

// The services through the table.
int16_t CasNumSolveBounded(int16_t mode, const uint8_t* left, const uint8_t* right, const uint8_t* variable,
                           const DecimalNumber* lower, const DecimalNumber* upper, int16_t angleUnit,
                           int16_t complexMode, const DecimalNumber* guess, DecimalNumber* solution,
                           DecimalNumber* leftValue, DecimalNumber* rightValue, const DecimalNumber* tolerance);
uint16_t CasNumSolveEquation(const uint8_t* f, const uint8_t* g, const uint8_t* variable, const DecimalNumber* lower,
                             const DecimalNumber* upper, int16_t angleUnit, int16_t complexMode, DecimalNumber* guess,
                             DecimalNumber* solutions, int32_t* count, const DecimalNumber* tolerance, int kind);
uint16_t CasPolyFindRoots(int n, const char* folder, const char* coefName, const char* rootsName,
                          const char* multName);
uint16_t CasNumListGetElement(const char* folder, const char* name, uint32_t index, uint32_t* elementSize,
                              uint8_t** address, uint8_t* elementType, ComplexDecimal* value);
uint16_t CasNumListSetElement(const char* folder, const char* name, uint32_t elementSize, uint32_t index,
                              uint8_t elementType, const ComplexDecimal* value);
uint16_t CasNumListGetElementWord(const char* folder, const char* name, uint32_t index, uint32_t* elementSize,
                                  uint8_t** address, uint8_t* elementType, uint16_t* word);
uint16_t CasNumIntegrate(const uint8_t* integrand, const uint8_t* variable, const DecimalNumber* lower,
                         const DecimalNumber* upper, const DecimalNumber* tolerance, int16_t angleUnit,
                         int16_t complexMode, ComplexDecimal* value);
uint16_t CasNumExtremum(int selector, const uint8_t* function, const uint8_t* variable, const DecimalNumber* lower,
                        const DecimalNumber* upper, const DecimalNumber* precision, int16_t angleUnit,
                        int16_t complexMode, DecimalNumber* abscissa, ComplexDecimal* value);
