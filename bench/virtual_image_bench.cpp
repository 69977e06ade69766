// Speed of saving and loading a full 512 KB virtual handheld (.vtb), with zlib's compress and uncompress of the same memory as the peer.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cas/core/stored_expr.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/virtual_image.h"

namespace {

// An image whose memory is full: lists of numbers with varied digits, then single numbers.
VirtualImage& FullImage() {
  // Built on the first call and shared by every benchmark in the file, so the fill is paid once,
  // outside the timed loops. It is never freed, and a benchmark that changed it would change what
  // the later ones measure.
  static VirtualImage* image = [] {
    CasInstallStoredExprConverter();
    auto* v = new VirtualImage;
    v->ResetMemory();
    uint32_t seed = 12345;
    // The fixed seed and wrapping 32-bit arithmetic repeat the same sequence on each run, which
    // keeps timings comparable.
    auto next = [&] { return seed = seed * 1103515245 + 12345; };
    uint8_t number[12];
    char name[16];
    for (int list = 0;; ++list) {
      std::snprintf(name, sizeof name, "L%d", list);
      // The endless loop stops at the first list that cannot be created; the single numbers below
      // then fill the gap that is left.
      if (McsCreateList("main", name, 12, 200, 1) != kMcsOk) break;
      for (uint32_t i = 0; i < 200; ++i) {
        // Two decimal digits go into one byte, the first in the high half: 3 and 7 give 3 * 16 + 7
        // = 0x37.
        for (int b = 0; b < 10; ++b) number[b] = static_cast<uint8_t>((next() >> 16) % 10 * 16 + (next() >> 16) % 10);
        number[10] = static_cast<uint8_t>(next() >> 24);
        number[11] = 0x10;
        McsSetListElement("main", name, 12, i, 1, number);
      }
    }
    for (int i = 0;; ++i) {
      number[0] = static_cast<uint8_t>(next() >> 24);
      std::snprintf(name, sizeof name, "n%d", i);
      if (McsWriteVariable("main", name, 1, 12, number) != kMcsOk) break;
    }
    // A shortfall is only reported; the benchmarks still run.
    if (McsGetFreeSpace() > 64) std::fprintf(stderr, "image not full: %u bytes free\n", McsGetFreeSpace());
    return v;
  }();
  return *image;
}

// The three file benchmarks share this one path, and each removes the file after its loop.
std::string TempPath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/tlx-bench-image.vtb";
}

void BM_VtbSaveAndLoad(benchmark::State& state) {
  VirtualImage& image = FullImage();
  const std::string path = TempPath();
  VirtualImage loaded;
  loaded.ResetMemory();
  for (auto _ : state) {
    if (!image.SaveToFile(path.c_str()) || !loaded.LoadFromFile(path.c_str())) state.SkipWithError("save or load failed");
  }
  std::remove(path.c_str());
  // One image size is counted per round trip, not two, as in the zlib benchmark, so both rates
  // compare directly.
  state.SetBytesProcessed(state.iterations() * int64_t{kMcsImageSize});
}
BENCHMARK(BM_VtbSaveAndLoad)->Unit(benchmark::kMillisecond);

// The two halves, to see where the time goes (the save includes flushing the file to the disk).
void BM_VtbSave(benchmark::State& state) {
  VirtualImage& image = FullImage();
  const std::string path = TempPath();
  for (auto _ : state) {
    if (!image.SaveToFile(path.c_str())) state.SkipWithError("save failed");
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_VtbSave)->Unit(benchmark::kMillisecond);

void BM_VtbLoad(benchmark::State& state) {
  VirtualImage& image = FullImage();
  const std::string path = TempPath();
  // Written once before the loop, so only loading is timed.
  image.SaveToFile(path.c_str());
  VirtualImage loaded;
  loaded.ResetMemory();
  for (auto _ : state) {
    if (!loaded.LoadFromFile(path.c_str())) state.SkipWithError("load failed");
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_VtbLoad)->Unit(benchmark::kMillisecond);

void BM_ZlibCompressAndUncompress(benchmark::State& state) {
  VirtualImage& image = FullImage();
  std::vector<uint8_t> packed(compressBound(kMcsImageSize)), unpacked(kMcsImageSize);
  for (auto _ : state) {
    // zlib reads these as buffer capacities and overwrites them with the actual lengths, so they
    // must be set again on each pass.
    uLongf length = packed.size(), back = unpacked.size();
    if (compress(packed.data(), &length, image.Memory(), kMcsImageSize) != Z_OK ||
        uncompress(unpacked.data(), &back, packed.data(), length) != Z_OK) {
      state.SkipWithError("zlib failed");
    }
    benchmark::DoNotOptimize(unpacked.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kMcsImageSize});
}
BENCHMARK(BM_ZlibCompressAndUncompress)->Unit(benchmark::kMillisecond);

}  // namespace
