// Speed of clearing application data lists: the built-in lists, and four short lists whose ranges name tens of thousands of codes.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "storage/app_registry.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"

namespace {

std::vector<uint8_t> ReadList(const std::string& name) {
  std::ifstream in(std::string(TLX_SLOW_LISTS_DIR) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// One image for every run, formatted afresh in place: its pages are the program's already, as
// a handheld's memory is.
void FormatTheImage() {
  static std::unique_ptr<uint8_t[]> image(new uint8_t[kMcsImageSize]);
  McsFormatImage(image.get());
  McsSetCurrentImage(image.get());
}

// A formatted store holding the list as the application list "Calc".
void StoreList(std::vector<uint8_t> list) {
  FormatTheImage();
  list.resize((list.size() + 3) / 4 * 4 + 4, 0);
  McsWriteVariable(kAppLinkFolder, "Calc", kMcsTypeAppDataList, static_cast<uint32_t>(list.size()), list.data());
}

void BM_ClearSlowList(benchmark::State& state, const char* name) {
  const std::vector<uint8_t> list = ReadList(name);
  if (list.empty()) {
    state.SkipWithError("list file missing");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    StoreList(list);
    state.ResumeTiming();
    AppLinkList::ClearItems(nullptr);
  }
}
BENCHMARK_CAPTURE(BM_ClearSlowList, list1, "list-1.bin")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ClearSlowList, list2, "list-2.bin")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ClearSlowList, list3, "list-3.bin")->Unit(benchmark::kMicrosecond);
// A range that fills the memory with numbers, then one that deletes them all.
BENCHMARK_CAPTURE(BM_ClearSlowList, list4, "list-4.bin")->Unit(benchmark::kMicrosecond);

// The peer: registering and clearing every built-in list, as a reset of the handheld does.
void BM_ResetAllBuiltInLists(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    FormatTheImage();
    AppDataRegisterAll();
    state.ResumeTiming();
    AppDataResetAll();
  }
}
BENCHMARK(BM_ResetAllBuiltInLists)->Unit(benchmark::kMicrosecond);

}  // namespace
