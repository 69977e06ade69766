#include "apps/stat/app/stat_program_services.h"

#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_system_vars.h"
#include "apps/stat/engine/sta_chi_t.h"
#include "apps/stat/engine/sta_discrete.h"
#include "apps/stat/engine/sta_f.h"
#include "apps/stat/engine/sta_normal.h"
#include "program/prg_stat_services.h"

void StatInstallProgramServices() {
  PrgStatKernels k;
  k.StaNormPDValue = &StaNormPDValue;
  k.StaNormCDValue = &StaNormCDValue;
  k.StaInvNormValue = &StaInvNormValue;
  k.StaTPDValue = &StaTPDValue;
  k.StaTCDValue = &StaTCDValue;
  k.StaChiPDValue = &StaChiPDValue;
  k.StaChiCDValue = &StaChiCDValue;
  k.StaFPDValue = &StaFPDValue;
  k.StaFCDValue = &StaFCDValue;
  k.StaBinomialPDValue = &StaBinomialPDValue;
  k.StaBinomialCD = &StaBinomialCD;
  k.StaPoissonPDValue = &StaPoissonPDValue;
  k.StaPoissonCD = &StaPoissonCD;
  k.StaGeoPDValue = &StaGeoPDValue;
  k.StaGeoCD = &StaGeoCD;
  k.StaInvChiCD = &StaInvChiCD;
  k.StaInvTCD = &StaInvTCD;
  k.StaInvFCD = &StaInvFCD;
  k.StaInvBinomialCD = &StaInvBinomialCD;
  k.StaInvPoissonCD = &StaInvPoissonCD;
  k.StaInvGeoCD = &StaInvGeoCD;
  k.StaHypergeoPD = &StaHypergeoPD;
  k.StaHypergeoCD = &StaHypergeoCD;
  k.StaInvHypergeoCD = &StaInvHypergeoCD;
  PrgSetStatKernels(k);

  PrgStatHooks h;
  h.clearResults = [] {
    StatCalc calc;
    return calc.ClearResults();
  };
  h.calcWrite = &StatCalcWrite;
  h.ansStoreValue = &StatAnsStoreValue;
  PrgSetStatHooks(h);
}
