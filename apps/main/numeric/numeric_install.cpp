/*
 * Connects the numeric library to the algebra engine in one call: the fraction approximator goes
 * in through its own setter, then a table of function pointers supplies the solvers, polynomial
 * roots, list element access, integration and extremum search.
 */
#include "apps/main/numeric/numeric_install.h"

#include "apps/main/numeric/decimal_fraction.h"
#include "apps/main/numeric/num_extremum.h"
#include "apps/main/numeric/num_integrate.h"
#include "apps/main/numeric/num_solve_bounded.h"
#include "apps/main/numeric/num_solve_equation.h"
#include "apps/main/numeric/numeric_elements.h"
#include "apps/main/numeric/poly_roots.h"
#include "cas/core/approximation.h"
#include "cas/core/numeric_services.h"

void NumericInstallEngineServices() {
  CasSetFractionApproximator(BcdToFraction);
  CasNumericServices services;
  services.solveBounded = NumSolveBounded;
  services.solveEquation = NumSolveEquation;
  services.polyFindRoots = PolyFindRoots;
  services.listGetElement = NumListGetElement;
  services.listSetElement = NumListSetElement;
  services.listGetElementWord = NumListGetElementWord;
  services.integrate = NumIntegrate;
  services.extremum = NumExtremum;
  CasSetNumericServices(services);
}
