/*
 * Connects the program interpreter to the statistics engine by filling two tables of functions,
 * one of kernels and one of hooks, and handing them over in StatInstallProgramServices. Tests,
 * intervals and ANOVA calls pass through RunRecord, which copies the interpreter's record into the
 * engine's type, runs the kernel and copies the result back. List calculations run on a StatCalc
 * made for the call, while graph settings are translated field by field between the stored setting
 * and the interpreter's record. The installer must run before a program can reach these functions
 * through the tables. The one state kept here between calls is the calculation record loaded for
 * display.
 */
#include "apps/stat/app/stat_program_services.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_calc_params.h"
#include "apps/stat/app/stat_list_sys.h"
#include "apps/stat/engine/sta_anova.h"
#include "apps/stat/app/stat_read_list.h"
#include "apps/stat/app/stat_result_codes.h"
#include "apps/stat/app/stat_system_vars.h"
#include "apps/stat/engine/sta_chi_t.h"
#include "apps/stat/engine/sta_chi_tests.h"
#include "apps/stat/engine/sta_discrete.h"
#include "apps/stat/engine/sta_f.h"
#include "apps/stat/engine/sta_f_linreg_tests.h"
#include "apps/stat/engine/sta_normal.h"
#include "apps/stat/engine/sta_sort.h"
#include "apps/stat/engine/sta_t_intervals.h"
#include "apps/stat/engine/sta_t_tests.h"
#include "apps/stat/engine/sta_z_intervals.h"
#include "apps/stat/engine/sta_z_tests.h"
#include "program/prg_stat_services.h"

namespace {

// The interpreter's record and the engine's share their field order; the
// record travels by copy, so neither side depends on the other's type.
template <typename Engine, typename Program>
uint16_t RunRecord(uint16_t (*kernel)(uint32_t, Engine*), Program* record, uint32_t dataSource = 0) {
  // Byte copying is only defined for trivially copyable types, and a size difference would make
  // one of the copies overrun. Both are checked for each pair of types the template is used with,
  // so a changed record stops the build.
  static_assert(sizeof(Engine) == sizeof(Program) && std::is_trivially_copyable_v<Engine> &&
                std::is_trivially_copyable_v<Program>);
  // The kernel works on a real Engine object instead of a cast pointer, because reading the
  // interpreter's record through an unrelated type would break the aliasing rules.
  Engine e;
  std::memcpy(static_cast<void*>(&e), record, sizeof e);
  const uint16_t code = kernel(dataSource, &e);
  // The record is copied back whatever the code is, so the caller also receives anything the
  // kernel wrote before it failed. Input fields come back too, with any change the kernel made to
  // them.
  std::memcpy(static_cast<void*>(record), &e, sizeof e);
  return code;
}

// Equal sizes alone would not reveal two swapped fields or padding that moved. These checks pin
// chosen offsets, mostly where inputs give way to results or where a switch or list reference
// sits, in each pair of records. When a field is added to one side, add it to the other at the
// same place, and extend the checks if it lies between the pinned ones.
static_assert(offsetof(StatOnePropZTestParams, z) == offsetof(PrgOnePropZTestRecord, z));
static_assert(offsetof(StatTwoPropZTestParams, x1) == offsetof(PrgTwoPropZTestRecord, x1));
static_assert(offsetof(StatTwoPropZTestParams, z) == offsetof(PrgTwoPropZTestRecord, z));
static_assert(offsetof(StatOnePropZIntParams, lower) == offsetof(PrgOnePropZIntRecord, lower));
static_assert(offsetof(StatTwoPropZIntParams, lower) == offsetof(PrgTwoPropZIntRecord, lower));
// List references are embedded in several records, so a different size here would shift the fields
// that follow them.
static_assert(sizeof(StatListRef) == sizeof(PrgStatListRef));
static_assert(offsetof(StatOneSampleZTestParams, list) == offsetof(PrgOneSampleZTestRecord, list));
static_assert(offsetof(StatOneSampleZTestParams, freqSwitch) == offsetof(PrgOneSampleZTestRecord, freqSwitch));
static_assert(offsetof(StatOneSampleZTestParams, nOut) == offsetof(PrgOneSampleZTestRecord, nOut));
static_assert(offsetof(StatOneSampleTTestParams, freqSwitch) == offsetof(PrgOneSampleTTestRecord, freqSwitch));
static_assert(offsetof(StatOneSampleTTestParams, nOut) == offsetof(PrgOneSampleTTestRecord, nOut));
static_assert(offsetof(StatOneSampleZIntParams, freqSwitch) == offsetof(PrgOneSampleZIntRecord, freqSwitch));
static_assert(offsetof(StatOneSampleZIntParams, sx) == offsetof(PrgOneSampleZIntRecord, sx));
static_assert(offsetof(StatOneSampleZIntParams, nOut) == offsetof(PrgOneSampleZIntRecord, nOut));
static_assert(offsetof(StatOneSampleTIntParams, freqSwitch) == offsetof(PrgOneSampleTIntRecord, freqSwitch));
static_assert(offsetof(StatOneSampleTIntParams, nOut) == offsetof(PrgOneSampleTIntRecord, nOut));
static_assert(offsetof(StatTwoSampleZTestParams, list2) == offsetof(PrgTwoSampleZTestRecord, list2));
static_assert(offsetof(StatTwoSampleZTestParams, n2Out) == offsetof(PrgTwoSampleZTestRecord, n2Out));
static_assert(offsetof(StatTwoSampleZIntParams, list2) == offsetof(PrgTwoSampleZIntRecord, list2));
static_assert(offsetof(StatTwoSampleZIntParams, n2Out) == offsetof(PrgTwoSampleZIntRecord, n2Out));
static_assert(offsetof(StatTwoSampleTTestParams, pooled) == offsetof(PrgTwoSampleTTestRecord, pooled));
static_assert(offsetof(StatTwoSampleTTestParams, sp) == offsetof(PrgTwoSampleTTestRecord, sp));
static_assert(offsetof(StatTwoSampleTIntParams, pooled) == offsetof(PrgTwoSampleTIntRecord, pooled));
static_assert(offsetof(StatTwoSampleTIntParams, sp) == offsetof(PrgTwoSampleTIntRecord, sp));
static_assert(offsetof(StatOneWayAnovaParams, msErr) == offsetof(PrgOneWayANOVARecord, msErr));
static_assert(offsetof(StatTwoWayAnovaParams, replication) == offsetof(PrgTwoWayANOVARecord, replication));
static_assert(offsetof(StatTwoWayAnovaParams, msErr) == offsetof(PrgTwoWayANOVARecord, msErr));
static_assert(offsetof(StatChiTestParams, df) == offsetof(PrgChiTestRecord, df));
static_assert(offsetof(StatChiGOFParams, df) == offsetof(PrgChiGOFTestRecord, df));
static_assert(offsetof(StatChiGOFParams, dfOut) == offsetof(PrgChiGOFTestRecord, dfOut));
static_assert(offsetof(StatTwoSampleFTestParams, sx1) == offsetof(PrgTwoSampleFTestRecord, sx1));
static_assert(offsetof(StatTwoSampleFTestParams, n2Out) == offsetof(PrgTwoSampleFTestRecord, n2Out));
static_assert(offsetof(StatLinRegTTestParams, freqSwitch) == offsetof(PrgLinRegTTestRecord, freqSwitch));
static_assert(offsetof(StatLinRegTTestParams, a) == offsetof(PrgLinRegTTestRecord, a));
static_assert(offsetof(StatLinRegTTestParams, seb) == offsetof(PrgLinRegTTestRecord, seb));

// The interpreter's list names as the engine's list references.
uint16_t MultiSort(int count, const char* const* folders, const char* const* names, int order) {
  // The limit of 6 is one key list plus the 5 places in others; a larger count would write past
  // the array. Zero or a negative count is refused before folders[0] and names[0] are read.
  if (count < 1 || count > 6) return 8;
  StatListRef others[5];
  // List 0 is the sort key and is passed on its own, so list i lands in others[i - 1]. For count
  // 3, lists 1 and 2 fill places 0 and 1, and the engine is told 2.
  for (int i = 1; i < count; ++i) others[i - 1] = {folders[i], names[i]};
  return StaMultiSort(count - 1, {folders[0], names[0]}, others, order);
}

// A program's list calculation on a driver of its own: the lists it was
// given are put back after the run pointed them at the work lists, so that
// the "Previous Reg" graph names the program's lists.
int RunProgramCalculation(const PrgStatCalcRequest& request) {
  StatCalc calc;
  calc.SetXList(request.x.folder, request.x.name, false);
  calc.SetYList(request.y.folder, request.y.name, false);
  // A null or empty frequency name means that each element counts once; null names are then passed
  // on with the flag set.
  const bool freqIsOne = request.freq.name == nullptr || request.freq.name[0] == 0;
  calc.SetFreq(freqIsOne ? nullptr : request.freq.folder, freqIsOne ? nullptr : request.freq.name, freqIsOne, false);
  calc.SetKind(request.kind, true);
  char xFolder[kStatNameField], xName[kStatNameField], yFolder[kStatNameField], yName[kStatNameField];
  char freqFolder[kStatNameField], freqName[kStatNameField];
  uint8_t savedFreqIsOne = 1;
  // The names are read back before Run, since Run replaces them with those of the work lists.
  // Reading them later would save the wrong ones.
  calc.GetXListName(xFolder, xName);
  calc.GetYListName(yFolder, yName);
  calc.GetFreqName(freqFolder, freqName, &savedFreqIsOne);
  uint16_t code = calc.Run(false);
  // Each step runs only if the one before it succeeded: results are stored after a good run, and
  // the residual list is made after good storing. The first failing code is kept.
  if (code == 0) code = calc.StoreResults();
  if (code == 0 && request.residual) {
    // The name is the two bytes of the result code, high byte first, and a terminator. A code of
    // 0x1234 would give the bytes 0x12 and 0x34.
    const char residual[3] = {static_cast<char>(stat_result::kResidual >> 8),
                              static_cast<char>(stat_result::kResidual & 0xFF), 0};
    code = calc.MakeResidualList("system", residual);
  }
  // This comes before the code is checked, so the work lists are deleted after a failure as well.
  calc.DeleteWorkLists();
  if (code) return code;
  // From here calc names the program's own lists again, which StaSetPreviousRegGraph needs below.
  // On the failing paths this is skipped, because calc is about to be destroyed.
  calc.SetXList(xFolder, xName, false);
  calc.SetYList(yFolder, yName, false);
  calc.SetFreq(freqIsOne ? nullptr : freqFolder, freqIsOne ? nullptr : freqName, savedFreqIsOne != 0, false);
  // No formula text could be built from the coefficients.
  if (!calc.CopyFormula(request.function)) return 22;
  // Reached only when everything succeeded, so a failed calculation does not call for a new
  // "Previous Reg" graph.
  StaSetPreviousRegGraph(calc);
  return 0;
}

// The record DispStat loads for the statistics result window.
StatCalcParams gShownCalculation;

// Only these nine fields travel between the two types. A field added to the settings that programs
// should see must be added here and in FromRecord.
void ToRecord(const StatGraphSetting& s, PrgStatGraphRecord* r) {
  r->on = s.on;
  r->graphType = s.graphType;
  r->markType = s.markType;
  std::memcpy(r->xFolder, s.xFolder, sizeof r->xFolder);
  std::memcpy(r->xList, s.xList, sizeof r->xList);
  std::memcpy(r->yFolder, s.yFolder, sizeof r->yFolder);
  std::memcpy(r->yList, s.yList, sizeof r->yList);
  std::memcpy(r->freqFolder, s.freqFolder, sizeof r->freqFolder);
  std::memcpy(r->freqList, s.freqList, sizeof r->freqList);
}

// Each copy takes its length from the destination, here and in ToRecord, so the name fields must
// be equally long on both sides; a shorter source would be read past its end.
void FromRecord(const PrgStatGraphRecord& r, StatGraphSetting* s) {
  s->on = r.on;
  s->graphType = r.graphType;
  s->markType = r.markType;
  std::memcpy(s->xFolder, r.xFolder, sizeof s->xFolder);
  std::memcpy(s->xList, r.xList, sizeof s->xList);
  std::memcpy(s->yFolder, r.yFolder, sizeof s->yFolder);
  std::memcpy(s->yList, r.yList, sizeof s->yList);
  std::memcpy(s->freqFolder, r.freqFolder, sizeof s->freqFolder);
  std::memcpy(s->freqList, r.freqList, sizeof s->freqList);
}
static_assert(sizeof(PrgStatGraphRecord{}.xList) == StatGraphSetting::kNameField);

// A missing or damaged "STATSYS" reads as the records it is made anew with
// (record 1 on, the regression graph without a graph), and is made anew
// when a record is stored. Reading moves no variable data.
int GraphSettingLoad(int record, PrgStatGraphRecord* r) {
  StatGraphSetting s;
  // Only a positive code counts as a failed load; zero and negative codes leave s as Load filled
  // it.
  if (s.Load(record) > 0) {
    s.SetDefaults();
    // Of the default records only number 1 is switched on; record 0 is the regression graph and
    // also loses its graph type. The caller gets 0 even then, so a program sees usable defaults
    // and no error.
    s.on = record == 1;
    if (record == 0) s.graphType = kStatGraphNone;
  }
  ToRecord(s, r);
  return 0;
}

int GraphSettingStore(int record, const PrgStatGraphRecord& r) {
  // The variable has to exist before a record can be stored in it, so a failure here ends the call
  // with its code.
  if (int c = StatSysCreate(kStatSysRecords)) return c;
  StatGraphSetting s;
  // Fields of the setting that the interpreter's record lacks keep what the constructor gave them;
  // the old stored record is not read first.
  FromRecord(r, &s);
  const int c = s.Store(record);
  // Negative codes from Store are reported as success, in line with the test for a positive code
  // in GraphSettingLoad.
  return c > 0 ? c : 0;
}

}  // namespace

// Both tables are built locally and handed over whole. The lambdas capture nothing, so they depend
// on no state of this call and remain valid after it returns.
void StatInstallProgramServices() {
  PrgStatKernels k;
  // These kernels already have the form the table expects and go in directly; those working on a
  // parameter record need a lambda around RunRecord.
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
  // These entries take no data source, so RunRecord passes its default of 0 to the kernel.
  k.StaOnePropZTest = [](PrgOnePropZTestRecord* r) { return RunRecord(&StaOnePropZTest, r); };
  k.StaTwoPropZTest = [](PrgTwoPropZTestRecord* r) { return RunRecord(&StaTwoPropZTest, r); };
  k.StaOnePropZInt = [](PrgOnePropZIntRecord* r) { return RunRecord(&StaOnePropZInt, r); };
  k.StaTwoPropZInt = [](PrgTwoPropZIntRecord* r) { return RunRecord(&StaTwoPropZInt, r); };
  // Here the program chooses the data source. The table has it before the record, while RunRecord
  // takes it last and puts it first again for the kernel.
  k.StaOneSampleZTest = [](uint32_t source, PrgOneSampleZTestRecord* r) {
    return RunRecord(&StaOneSampleZTest, r, source);
  };
  k.StaOneSampleTTest = [](uint32_t source, PrgOneSampleTTestRecord* r) {
    return RunRecord(&StaOneSampleTTest, r, source);
  };
  k.StaOneSampleZInt = [](uint32_t source, PrgOneSampleZIntRecord* r) {
    return RunRecord(&StaOneSampleZInt, r, source);
  };
  k.StaOneSampleTInt = [](uint32_t source, PrgOneSampleTIntRecord* r) {
    return RunRecord(&StaOneSampleTInt, r, source);
  };
  k.StaTwoSampleZTest = [](uint32_t source, PrgTwoSampleZTestRecord* r) {
    return RunRecord(&StaTwoSampleZTest, r, source);
  };
  k.StaTwoSampleZInt = [](uint32_t source, PrgTwoSampleZIntRecord* r) {
    return RunRecord(&StaTwoSampleZInt, r, source);
  };
  k.StaTwoSampleTTest = [](uint32_t source, PrgTwoSampleTTestRecord* r) {
    return RunRecord(&StaTwoSampleTTest, r, source);
  };
  k.StaTwoSampleTInt = [](uint32_t source, PrgTwoSampleTIntRecord* r) {
    return RunRecord(&StaTwoSampleTInt, r, source);
  };
  k.StaTwoSampleFTest = [](uint32_t source, PrgTwoSampleFTestRecord* r) {
    return RunRecord(&StaTwoSampleFTest, r, source);
  };
  // The data source is fixed at 1 here, unlike the other entries without a source argument, which
  // pass 0.
  k.StaLinRegTTest = [](PrgLinRegTTestRecord* r) { return RunRecord(&StaLinRegTTest, r, 1); };
  k.StaChiGOFTest = [](PrgChiGOFTestRecord* r) { return RunRecord(&StaChiGOFTest, r); };
  k.StaOneWayANOVA = [](PrgOneWayANOVARecord* r) { return RunRecord(&StaOneWayANOVA, r); };
  k.StaTwoWayANOVA = [](PrgTwoWayANOVARecord* r) { return RunRecord(&StaTwoWayANOVA, r); };
  k.StaChiTest = [](PrgChiTestRecord* r) { return RunRecord(&StaChiTest, r); };
  // Both sort entries share MultiSort and differ only in the order constant, so the limit of 1 to
  // 6 lists and the code 8 hold for both.
  k.StaMultiSortA = [](int count, const char* const* folders, const char* const* names) {
    return MultiSort(count, folders, names, kStaSortAscending);
  };
  k.StaMultiSortD = [](int count, const char* const* folders, const char* const* names) {
    return MultiSort(count, folders, names, kStaSortDescending);
  };
  PrgSetStatKernels(k);

  PrgStatHooks h;
  // Clearing needs a StatCalc only for the length of the call, so none is kept.
  h.clearResults = [] {
    StatCalc calc;
    return calc.ClearResults();
  };
  h.calcWrite = &StatCalcWrite;
  h.ansStoreValue = &StatAnsStoreValue;
  // The references are rebuilt as engine types around the same name pointers; the strings
  // themselves are not copied here.
  h.readList = [](const PrgStatListRef& source, const PrgStatListRef& work, uint8_t* copied) {
    return StaReadList({source.folder, source.name}, {work.folder, work.name}, copied);
  };
  h.statCalcParams = &RunProgramCalculation;
  // The shared record is reset before loading, so that a failed load does not leave the values of
  // an earlier one in the fields it never reached.
  h.calcParamsLoad = [] {
    gShownCalculation = StatCalcParams();
    return static_cast<int>(gShownCalculation.Load());
  };
  h.graphSettingLoad = &GraphSettingLoad;
  h.graphSettingStore = &GraphSettingStore;
  h.sysSetFlag = &StatSysSetFlag;
  h.listSysReset = &ListSysReset;
  // The statistics result window (DispStat) and the list editor fill their
  // entries from their own libraries' installers; without them DispStat and
  // DispListEditor answer 104.
  PrgSetStatHooks(h);
}
