// The engine's side of the comparison with Maxima: every text of
// cas_vs_maxima.tsv run as Main's command line runs it (parse, evaluation, printed
// result) from the example runner's set-up of a row, the set-up untimed (the times are
// manual: the command line alone is timed, in processor time); one benchmark per text
// named Text/<row>, and Trivial, the text `1`, for the fixed cost of a command line.
// tools/cas_vs_maxima.py runs this program and Maxima on the same table (Maxima parsing,
// evaluating and printing each text in its timed loop too) and prints the two times side
// by side, each kind's median and the summary.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "cas/core/app_store.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/text_out.h"
#include "example_runner.h"

namespace {

struct Text {
  std::string kind, engine;
};

// The rows of the table: comment lines and the header left out.
std::vector<Text> ReadTexts() {
  std::vector<Text> texts;
  std::ifstream in(TLX_CAS_VS_MAXIMA_TABLE);
  std::string line;
  bool header = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (!header) {
      header = true;
      continue;
    }
    std::istringstream cells(line);
    Text t;
    std::getline(cells, t.kind, '\t');
    std::getline(cells, t.engine, '\t');
    texts.push_back(t);
  }
  return texts;
}

// Main's command line on text: its printed result or error text, then engine memory reset,
// as the example runner runs a text row, without the runner's own check that the printer's
// predicted length is what it wrote (a second finish and print of the result).
std::string EvalAndPrint(const std::string& text) {
  static uint8_t image[kCasTextBufferSize];
  std::memset(image, 0, 4);
  std::string out;
  if (const int code = CasApiEvalTextMain(text.c_str(), image)) {
    char buffer[kCasErrorTextSize];
    out = CasErrorText(buffer, sizeof buffer, code);
  } else {
    const char* printed = CasApiStoredToText(image);
    out = printed ? printed : "(no text)";
  }
  CasMemoryReset();
  return out;
}

// EvalAndPrint timed by hand for the benchmark's manual time. Pausing and resuming the
// benchmark's own timer around the set-up reads the process's processor clock four times
// a row, a system call each: 2 µs a row, as much as a trivial text's whole work, was timed
// with every text. The time is this thread's processor time, as Maxima's side counts its
// elapsed_run_time: wall time counted every moment another process held the processor,
// which on a busy machine made the engine's side two to three times slower than it was.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string TimedEvalAndPrint(benchmark::State& state, const std::string& text) {
  const double start = ThreadSeconds();
  std::string out = EvalAndPrint(text);
  benchmark::DoNotOptimize(out);
  state.SetIterationTime(ThreadSeconds() - start);
  return out;
}

// The row's fresh store and engine, with the engine's memory made: the runner's reset
// gives the memory back, and a running handheld, like Maxima's warm session, has it.
void PrepareText(const examples::Row& row, std::string* setupError) {
  examples::PrepareRow(row, setupError);
  CasMemoryReset();
}

const std::vector<Text>& Texts() {
  static const std::vector<Text> texts = ReadTexts();
  return texts;
}

void RunText(benchmark::State& state) {
  static const bool installed = [] {
    InstallHandheldSoftware();
    return true;
  }();
  (void)installed;
  const Text& text = Texts()[static_cast<size_t>(state.range(0))];
  examples::Row row;
  row.input = examples::Unescape(text.engine);
  row.entry = "text";
  const std::string input = examples::Unescape(row.input);
  std::string result, setupError;
  for (auto _ : state) {
    // Maxima's side runs every text in one warm session: the fresh store and engine each
    // row starts from (a format of the whole store among them) are start-up, not timed.
    PrepareText(row, &setupError);
    result = TimedEvalAndPrint(state, input);
  }
  // The label is cut at a character's start: half a UTF-8 sequence breaks the JSON readers.
  std::string shown = examples::ToUtf8(result);
  if (shown.size() > 40) {
    size_t cut = 40;
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
    shown.resize(cut);
  }
  state.SetLabel(text.kind + ": " + shown);
}

// The fixed cost of a command line: the text `1`, parsed, evaluated, printed and reset as
// every row is, from the same untimed set-up. Not a row of the table (Maxima's side has no
// such loop); its time is what every row pays before any algebra.
void RunTrivial(benchmark::State& state) {
  static const bool installed = [] {
    InstallHandheldSoftware();
    return true;
  }();
  (void)installed;
  examples::Row row;
  row.input = "1";
  row.entry = "text";
  std::string result, setupError;
  for (auto _ : state) {
    PrepareText(row, &setupError);
    result = TimedEvalAndPrint(state, row.input);
  }
  state.SetLabel(result);
}

}  // namespace

int main(int argc, char** argv) {
  if (Texts().empty()) {
    std::fprintf(stderr, "cas_vs_maxima: no texts in %s\n", TLX_CAS_VS_MAXIMA_TABLE);
    return 1;
  }
  benchmark::RegisterBenchmark("Text", RunText)
      ->DenseRange(0, static_cast<int>(Texts().size()) - 1)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Trivial", RunTrivial)->UseManualTime()->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
