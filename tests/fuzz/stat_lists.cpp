// Fuzz target of the statistics kernels over lists and matrices: factor, dependent and count
// variables made from the input with any element kind (reals from small integers or raw bytes,
// complex numbers, texts, stored-expression images, elements shorter than a number) and
// lengths that may disagree go into the chi-square tests, the analyses of variance, the
// multi-list sort, the one-variable summaries, quartiles, modes and cross sums, and the z, t and
// F tests and intervals in list mode, the regressions, their error statistics and the normal
// probability plot. Each call returns; a success leaves finite results; a
// failed sort or summary changes no input list; no work variable of "@APLWORK" remains; the
// store stays consistent. A poll budget ends long runs with a break.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/startup/startup.h"
#include "apps/stat/engine/sta_anova.h"
#include "apps/stat/engine/sta_chi_tests.h"
#include "apps/stat/engine/sta_f_linreg_tests.h"
#include "apps/stat/engine/sta_normal_plot.h"
#include "apps/stat/engine/sta_regression.h"
#include "apps/stat/engine/sta_sort.h"
#include "apps/stat/engine/sta_summary.h"
#include "apps/stat/engine/sta_t_intervals.h"
#include "apps/stat/engine/sta_t_tests.h"
#include "apps/stat/engine/sta_z_intervals.h"
#include "apps/stat/engine/sta_z_tests.h"
#include "apps/stat/engine/sta_number.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_round.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

#include "fuzz_step_budget.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t position = 0;
  uint8_t Byte() { return position < size ? data[position++] : 0; }
};

// One element: its type and bytes.
void Element(Input& in, uint8_t* type, std::vector<uint8_t>* bytes) {
  const uint8_t mode = in.Byte() % 8;
  bytes->assign(12, 0);
  *type = 1;
  switch (mode) {
    case 0:
    case 1:
    case 2: {  // a small integer: factor levels and counts
      DecimalNumber x;
      BcdFromInt(in.Byte() % (mode == 2 ? 200 : 5), &x);
      std::memcpy(bytes->data(), &x, 12);
      break;
    }
    case 3:  // any twelve bytes
      for (uint8_t& b : *bytes) b = in.Byte();
      break;
    case 4:  // a complex number
      *type = 2;
      bytes->assign(24, 0);
      for (int k = 0; k < 24; ++k) (*bytes)[k] = k % 12 == 0 ? 0x10 : (k % 12 == 11 ? 0x10 : in.Byte() & 0x99);
      break;
    case 5:  // a text
      *type = 5;
      bytes->assign(4, 'a');
      (*bytes)[3] = 0;
      break;
    case 6: {  // a stored-expression image whose size word fits the element
      *type = 18;
      const size_t n = 4 + 4 * (in.Byte() % 8);
      bytes->assign(n, 0);
      for (size_t k = 2; k < n; ++k) (*bytes)[k] = in.Byte();
      (*bytes)[0] = static_cast<uint8_t>(n);
      break;
    }
    default:  // a real element shorter than a number
      bytes->assign(4, 0x10);
      break;
  }
}

void MakeList(Input& in, const char* name) {
  const uint32_t length = in.Byte() % 13;
  if (McsCreateList("main", name, 12, length, 1) != kMcsOk) return;
  for (uint32_t k = 0; k < length; ++k) {
    uint8_t type = 0;
    std::vector<uint8_t> bytes;
    Element(in, &type, &bytes);
    McsSetListElement("main", name, static_cast<uint32_t>(bytes.size()), k, type, bytes.data());
  }
}

void MakeMatrix(Input& in, const char* name) {
  const uint32_t rows = 1 + in.Byte() % 4, columns = 1 + in.Byte() % 4;
  if (McsCreateMatrix("main", name, 12, rows, columns, 1) != kMcsOk) return;
  for (uint32_t k = 0; k < rows * columns; ++k) {
    uint8_t type = 0;
    std::vector<uint8_t> bytes;
    Element(in, &type, &bytes);
    if (type == 5) continue;  // matrices hold no texts
    McsSetMatrixElement("main", name, static_cast<uint32_t>(bytes.size()), k / columns, k % columns, type,
                        bytes.data());
  }
}

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckFinite(uint16_t code, std::initializer_list<const DecimalNumber*> results) {
  if (code != 0) return;
  for (const DecimalNumber* x : results) Check(BcdClassify(x) == kDecimalFinite);
}

void CheckNoWork() {
  for (const char* name : {"sta_camt", "sta_cam1", "sta_cam2", "sta_cam3", "sta_cal1", "sta_cal2", "sta_cal3",
                           "sta_cal4", "sta_cal5", "sta_clap", "sta_stck", "sta_clso", "sta_cllt", "sta_clq1",
                           "sta_clq2", "sta_cll1", "sta_cll2", "sta_clmx", "sta_clmf", "sta_cam4", "sta_cam5",
                           "sim_mata", "sim_matb", "sim_rslt", "sim_fma", "sim_fmb", "sim_fmy", "sim_fmx",
                           "sta_calx", "sta_caly", "sta_calf", "sta_casy", "sta_casf", "sta_calw", "sta_cwl1",
                           "sta_cwl2", "sta_cli6", "sta_camq", "sta_camv", "sta_cli3", "sta_cli4", "sta_cli5",
                           "sta_cliw", "sta_clmv", "sta_clyt", "sta_clmw", "sta_cmmw", "sta_cll3", "sta_cll4",
                           "sta_cll5", "sta_cll9", "sta_cllw", "sta_csmv", "sta_csl3", "sta_csl4", "sta_cmmt"}) {
    Check(McsFindVariable(kStaWorkFolder, name) != kMcsOk);
  }
  Check(McsCheckMemory() == kMcsOk);
}

std::vector<uint8_t> Bytes(const char* name) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable("main", name, nullptr, nullptr, &data, &size) != kMcsOk) return {};
  return {data, data + size};
}

// Runs a call over the named lists; a failure must leave them byte for byte as they were.
template <typename Call>
uint16_t Unchanged(std::initializer_list<const char*> names, Call call) {
  std::vector<std::vector<uint8_t>> before;
  for (const char* name : names) before.push_back(Bytes(name));
  FuzzRestartStepBudget();
  const uint16_t code = call();
  if (code != 0) {
    size_t k = 0;
    for (const char* name : names) Check(Bytes(name) == before[k++]);
  }
  CheckNoWork();
  return code;
}

void ListRoutines(Input& in) {
  const StatListRef fa{"main", "fa"}, fb{"main", "fb"}, y{"main", "y"}, obs{"main", "obs"}, ex{"main", "exp"};
  const StatListRef others[] = {fb, y, obs, ex, {"main", "m"}};
  const int count = in.Byte() % 6;
  const int order = in.Byte() & 1 ? kStaSortDescending : kStaSortAscending;
  Unchanged({"fa", "fb", "y", "obs", "exp"}, [&] { return StaMultiSort(count, fa, others, order); });

  StatListSummary s;
  const uint16_t flag = Unchanged({"fa"}, [&] { return StaOneVarStats(fa, &s); });
  Check(flag <= 1);
  if (flag == 0) Check(BcdClassify(&s.n) == kDecimalFinite);
  Check(Unchanged({"fa", "fb"}, [&] { return StaOneVarStatsFreq(fa, fb, &s); }) <= 1);
  DecimalNumber q, sum;
  for (auto quartile : {StaFirstQuartile, StaMedian, StaThirdQuartile}) {
    Check(Unchanged({"fa"}, [&] { return quartile(fa, &q); }) <= 1);
  }
  for (auto quartile : {StaFirstQuartileFreq, StaMedianFreq, StaThirdQuartileFreq}) {
    Check(Unchanged({"fa", "fb"}, [&] { return quartile(fa, fb, &q); }) <= 1);
  }
  uint32_t modes = 0;
  DecimalNumber modal;
  Unchanged({"fa", "fb"}, [&] { return StaMode(fa, fb, in.Byte() & 1, {"main", "modes"}, &modes, &modal); });
  Check(Unchanged({"fa", "y"}, [&] { return StaSumXY(fa, y, &sum); }) <= 1);
  Check(Unchanged({"fa", "y", "fb"}, [&] { return StaSumXYFreq(fa, y, fb, &sum); }) <= 1);
  DecimalNumber low, high;
  Unchanged({"fa"}, [&] { return StaListMinMax(fa, &low, &high); });

  const uint16_t freqSwitch = in.Byte() & 1;
  StatOneSampleZTestParams z = {};
  z.sigma = StaDigit(1 + in.Byte() % 3);
  z.list = fa, z.freq = fb, z.freqSwitch = freqSwitch;
  CheckFinite(Unchanged({"fa", "fb"}, [&] { return StaOneSampleZTest(1, &z); }), {&z.z, &z.p});
  StatTwoSampleZIntParams zi = {};
  zi.c = StaConstant("0.9");
  zi.sigma1 = zi.sigma2 = StaDigit(2);
  zi.list1 = fa, zi.list2 = y, zi.freq1 = fb, zi.freq2 = obs, zi.freqSwitch1 = freqSwitch;
  Unchanged({"fa", "y"}, [&] { return StaTwoSampleZInt(1, &zi); });
  StatTwoSampleTTestParams t = {};
  t.list1 = fa, t.list2 = y, t.freq1 = fb, t.freq2 = obs, t.freqSwitch2 = freqSwitch;
  t.pooled = in.Byte() & 1;
  CheckFinite(Unchanged({"fa", "y"}, [&] { return StaTwoSampleTTest(1, &t); }), {&t.t, &t.df});
  StatOneSampleTIntParams ti = {};
  ti.c = StaConstant("0.95");
  ti.list = y, ti.freq = fb, ti.freqSwitch = freqSwitch;
  Unchanged({"y"}, [&] { return StaOneSampleTInt(1, &ti); });
  StatTwoSampleFTestParams f = {};
  f.list1 = fa, f.list2 = y, f.freq1 = fb, f.freq2 = obs;
  CheckFinite(Unchanged({"fa", "y"}, [&] { return StaTwoSampleFTest(1, &f); }), {&f.f});
  StatLinRegTTestParams lr = {};
  lr.x = fa, lr.y = y, lr.freq = fb, lr.freqSwitch = freqSwitch;
  CheckFinite(Unchanged({"fa", "y"}, [&] { return StaLinRegTTest(0, &lr); }), {&lr.a, &lr.b, &lr.df});
}

// The regressions over x = "fa", y = "y" and frequencies "fb": lists of small integers make
// singular normal equations, raw bytes sums that overflow. Every kernel leaves its input lists
// byte for byte as they were, on success and failure; a success has finite coefficients.
void Regressions(Input& in) {
  const StatListRef x{"main", "fa"}, y{"main", "y"}, f{"main", "fb"};
  const uint16_t freqSwitch = in.Byte() & 1;
  StaRegResult r;
  auto run = [&](int finite, auto call) {
    const std::vector<uint8_t> bx = Bytes("fa"), by = Bytes("y"), bf = Bytes("fb");
    FuzzRestartStepBudget();
    r = {};
    const uint16_t code = call();
    Check(Bytes("fa") == bx && Bytes("y") == by && Bytes("fb") == bf);
    CheckNoWork();
    if (code == 0) {
      for (int k = 0; k < finite; ++k) Check(BcdClassify(&r.slot[k]) == kDecimalFinite);
    }
    return code;
  };
  const int degree = 1 + in.Byte() % 4;
  const uint16_t polyCode = run(degree + 1, [&] { return StaPolyReg(x, y, f, freqSwitch, degree, &r); });
  if (polyCode == 0) {
    DecimalNumber mse, r2;
    run(0, [&] { return StaRegErrorStats(degree, x, y, f, r, freqSwitch, &mse, &r2); });
  }
  for (auto kernel : {StaLogReg, StaExpReg, StaAbExpReg, StaPowerReg}) {
    run(2, [&] { return kernel(x, y, f, freqSwitch, &r); });
  }
  DecimalNumber mse, r2;
  const int model = 1 + in.Byte() % 10;
  run(0, [&] { return StaRegErrorStats(model, x, y, f, r, freqSwitch, &mse, &r2); });
  run(8, [&] { return StaMedMedReg(x, y, f, freqSwitch, &r); });
  if (in.Byte() & 1) run(4, [&] { return StaSinReg(x, y, &r); });
  if (in.Byte() & 1) run(3, [&] { return StaLogisticReg(x, y, &r); });
  run(0, [&] { return StaNormalPlotData(y, {"main", "npx"}, {"main", "npz"}); });
}

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  InstallHandheldSoftware();
  FuzzInstallStoreStepBudget();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > 2048) return 0;
  Input in{data, size};
  BcdResetBackend();
  if ((in.Byte() & 7) == 7) BcdSelectBackend(kBcdBackendHandheld);
  for (const char* name : {"fa", "fb", "y", "obs", "exp", "m", "contrib", "modes", "npx", "npz"}) {
    McsDeleteVariable("main", name);
  }
  MakeList(in, "fa");
  MakeList(in, "fb");
  MakeList(in, "y");
  MakeList(in, "obs");
  MakeList(in, "exp");
  MakeMatrix(in, "m");
  DecimalNumber df;
  BcdFromInt(in.Byte() % 6, &df);

  FuzzRestartStepBudget();
  StatChiGOFParams gof = {};
  gof.observed = {"main", "obs"};
  gof.expected = {"main", "exp"};
  gof.contributions = {"main", "contrib"};
  gof.df = df;
  CheckFinite(StaChiGOFTest(0, &gof), {&gof.chiSquare, &gof.p, &gof.dfOut});
  CheckNoWork();

  FuzzRestartStepBudget();
  StatChiTestParams chi = {};
  chi.matrix = {"main", "m"};
  CheckFinite(StaChiTest(0, &chi), {&chi.chiSquare, &chi.p, &chi.df});
  CheckNoWork();

  FuzzRestartStepBudget();
  StatOneWayAnovaParams one = {};
  one.factor = {"main", "fa"};
  one.dependent = {"main", "y"};
  CheckFinite(StaOneWayANOVA(0, &one), {&one.dfA, &one.ssA, &one.msA, &one.f, &one.p, &one.ssErr, &one.msErr});
  CheckNoWork();

  FuzzRestartStepBudget();
  StatTwoWayAnovaParams two = {};
  two.factorA = {"main", "fa"};
  two.factorB = {"main", "fb"};
  two.dependent = {"main", "y"};
  CheckFinite(StaTwoWayANOVA(0, &two), {&two.ssA, &two.fA, &two.pA, &two.ssB, &two.pB, &two.ssErr, &two.msErr});
  CheckNoWork();

  ListRoutines(in);
  Regressions(in);
  BcdResetBackend();
  return 0;
}
