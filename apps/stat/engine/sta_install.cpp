/*
 * Hands the statistics engine's distribution functions down to the algebra engine as function
 * pointers, so the lower layer can call them without including statistics headers. One table
 * carries the densities, cumulative values and inverses. Two more kernels go through setters of
 * their own, wrapped in lambdas that adapt the argument list or the code's type. Nothing is
 * computed here; the calls happen later, through the pointers.
 */
#include "apps/stat/engine/sta_install.h"

#include "apps/stat/engine/sta_chi_t.h"
#include "apps/stat/engine/sta_discrete.h"
#include "apps/stat/engine/sta_f.h"
#include "apps/stat/engine/sta_normal.h"
#include "cas/commands/finance/sta_kernels.h"
#include "cas/core/ifunc.h"

void StaInstallEngineServices() {
  CasStaKernels k;
  k.StaChiCDValue = &StaChiCDValue;
  k.StaTCDValue = &StaTCDValue;
  k.StaFCDValue = &StaFCDValue;
  k.StaBinomialCD = &StaBinomialCD;
  k.StaBinomialCDList = &StaBinomialCDList;
  k.StaPoissonCD = &StaPoissonCD;
  k.StaGeoCD = &StaGeoCD;
  k.StaNormCDValue = &StaNormCDValue;
  k.StaBinomialPDList = &StaBinomialPDList;
  k.StaBinomialPDValue = &StaBinomialPDValue;
  k.StaNormPDValue = &StaNormPDValue;
  k.StaChiPDValue = &StaChiPDValue;
  k.StaTPDValue = &StaTPDValue;
  k.StaFPDValue = &StaFPDValue;
  k.StaPoissonPDValue = &StaPoissonPDValue;
  k.StaGeoPDValue = &StaGeoPDValue;
  k.StaHypergeoPD = &StaHypergeoPD;
  k.StaHypergeoCD = &StaHypergeoCD;
  k.StaInvChiCD = &StaInvChiCD;
  k.StaInvTCD = &StaInvTCD;
  k.StaInvFCD = &StaInvFCD;
  k.StaInvBinomialCD = &StaInvBinomialCD;
  k.StaInvPoissonCD = &StaInvPoissonCD;
  k.StaInvGeoCD = &StaInvGeoCD;
  k.StaInvNormValue = &StaInvNormValue;
  k.StaInvHypergeoCD = &StaInvHypergeoCD;
  CasSetStaKernels(k);
  // randNorm and ncrln of the integer commands.
  CasSetInvNormKernel([](const DecimalNumber& area, const DecimalNumber& sigma, const DecimalNumber& mu,
                         DecimalNumber* x) { return StaInvNormValue(kStaTailLeft, area, sigma, mu, x); });
  CasSetLnBinomialKernel([](const DecimalNumber& n, const DecimalNumber& k, int* code) {
    // StaLnBinomialCoef writes a 16-bit code while this kernel's caller passes an int, so a local
    // of the right width takes the code and is widened afterwards.
    uint16_t kernelCode = 0;
    const DecimalNumber value = StaLnBinomialCoef(n, k, &kernelCode);
    *code = kernelCode;
    return value;
  });
}
