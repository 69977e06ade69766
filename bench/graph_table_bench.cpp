// Speed of the function table: BuildTable of 1000 rows of x^3 - 2x with the derivative column,
// against the floor measured in the same run: the 3000 evaluations (the value and the two of
// the central difference) through CasApiEvalAtReal on the already compiled expression. And the
// sequence table of 1000 rows of a(n+1) = a(n) + n.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/sequence_store.h"
#include "apps/graph/sequence_table.h"
#include "apps/graph/table_compute.h"
#include "cas/applayer/graph_compile.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/app_entry.h"
#include "cas/core/cas_memory.h"
#include "numtext/number_text.h"
#include "storage/app_registry.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/system_vars.h"
#include "ui/mb_string.h"

namespace {

std::string Tokens(const char* readable) {
  MbString out;
  int error = 0;
  TokenTextString(&out, MbString(readable), &error);
  if (error) std::abort();
  return out.Text();
}

// Reads the number from decimal text, so 0.1 or 99.9 is held exactly and not through a binary
// double.
DecimalNumber Num(const char* text) {
  DecimalNumber d;
  BcdFromText(text, &d);
  return d;
}

// Prepares the data of all three benchmarks, on the first call only. Each benchmark calls it, so
// any of them can be run alone.
void Ready() {
  static bool done = false;
  if (done) return;
  done = true;
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  InstallHandheldSoftware();
  AppDataRegisterAll();
  AppDataResetAll();
  // y1 = x^3 - 2x, checked; the range 0 to 99.9 in steps of 0.1 (1000 rows).
  const std::string body = Tokens("x^3-2x");
  // A 16-byte head, then the text block of body.size() + 3 bytes rounded up to a multiple of 4: a
  // body of 6 bytes needs 9 and gets 12. The zero fill also supplies the terminators and the
  // padding.
  std::vector<uint8_t> record(16 + ((body.size() + 3 + 3) & ~size_t{3}), 0);
  // The second word is the length of the text block before rounding.
  const uint32_t words[3] = {0, static_cast<uint32_t>(body.size() + 3), 3};
  std::memcpy(record.data(), words, sizeof words);
  const uint16_t type = 3123;
  std::memcpy(&record[12], &type, 2);
  record[15] = 1;
  // The block holds the variable name, a zero byte, the body and a final zero. That is why the
  // body starts at 18, and where the 3 extra bytes go.
  record[16] = 'x';
  std::memcpy(&record[18], body.data(), body.size());
  McsWriteVariable("system", "y1", 72, static_cast<uint32_t>(record.size()), record.data());
  const DecimalNumber start = Num("0"), end = Num("99.9"), step = Num("0.1");
  McsStoreSystemNumber("\xE4\x2C", &start);
  McsStoreSystemNumber("\xE4\x2D", &end);
  McsStoreSystemNumber("\xE4\x2E", &step);
  StupSetFlag(8, 0);
  StupSetFlag(22, 1);
  // a(n+1) = a(n) + n from a0 = 0, n from 0 to 999.
  char name[kSeqNameSize];
  SeqVarName(name, 3136, 1, 0);
  // The array is longer than the text, so the rest is zero, and sizeof stores all 12 bytes
  // including this padding.
  const char formula[12] = "a\xEC\xFE+n";
  McsWriteVariable("system", name, 5, sizeof formula, formula);
  const uint8_t checked[4] = {0, 1, 0, 0};
  McsSetListElement("system", kSequenceList, 4, 1, 5, checked);
  // Rows 0 to 999 make 1000. From a(0) = 0 the terms run 0, 0, 1, 3, 6, so a(n) = n(n-1)/2 and the
  // last is 498,501.
  const DecimalNumber zero = Num("0"), last = Num("999");
  McsStoreSystemNumber("\xE4\x49", &zero);
  McsStoreSystemNumber("\xE4\x45", &zero);
  McsStoreSystemNumber("\xE4\x46", &last);
  StupSetFlag(30, 0);
  SequenceSetItem0(0);
}

void BM_BuildTable(benchmark::State& state) {
  Ready();
  // The items are loaded once, outside the timing, and every pass builds the table from them
  // again.
  TableItems items;
  if (TableLoadItems(&items) != 0) std::abort();
  for (auto _ : state)
    if (const int code = TableBuild(&items)) state.SkipWithError(("build failed: " + std::to_string(code)).c_str());
}

// Takes the same 1000 x values as the table and evaluates at three arguments for each. The
// subtraction and division of the central difference are not included.
void BM_Floor(benchmark::State& state) {
  Ready();
  int code = 0;
  uint8_t* image = CasCompileGraphText(Tokens("x^3-2x").c_str(), CasHeapAllocate, &code);
  if (!image) std::abort();
  std::vector<DecimalNumber> xs;
  const DecimalNumber h = Num("1E-9");
  for (int i = 0; i < 1000; ++i) {
    DecimalNumber x;
    // x is i * 0.1, exact in decimal: i = 999 gives 99.9, the end of the table's range.
    BcdFromInt(i, &x);
    DecimalNumber tenth = Num("0.1");
    BcdMultiply(&x, &tenth);
    xs.push_back(x);
    // Copies, because the addition and subtraction change their first argument. For x = 0.5 the
    // list receives 0.5, 0.500000001 and 0.499999999.
    DecimalNumber up = x, down = x;
    BcdAdd(&up, &h);
    BcdSubtract(&down, &h);
    xs.push_back(up);
    xs.push_back(down);
  }
  for (auto _ : state) {
    // The scope lives for one pass, so its set-up and clean-up are timed once per 3000
    // evaluations.
    const CasMemoryScope scope;
    for (const DecimalNumber& x : xs) {
      // The evaluation gets a writable pointer; the copy keeps the arguments unchanged for later
      // passes.
      DecimalNumber y = x;
      benchmark::DoNotOptimize(CasApiEvalAtReal(image, "x", &y, false, 0));
    }
  }
  CasHeapRelease(image);
}

// Every pass builds all the rows again from the stored formula and range. Each term follows from
// the one before, so there is no counterpart to the independent evaluations of the floor.
void BM_SequenceTable(benchmark::State& state) {
  Ready();
  for (auto _ : state)
    if (const int code = SequenceTableBuild(0, 1)) state.SkipWithError(("build failed: " + std::to_string(code)).c_str());
}

}  // namespace

// The table and its floor use the same unit, so their times can be divided directly.
BENCHMARK(BM_BuildTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequenceTable)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
