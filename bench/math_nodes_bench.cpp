// Math nodes: typing 2,000 characters one at a time at the end of a row whose
// font changes every 10 characters (about 200 text children), each followed
// by the layout pass of the root, against the floor of the same characters
// appended to one string measured whole after each; and the row's stored form
// written and read back, against copying its bytes.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "math2d/nodes/math_node.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/text_node.h"
#include "storage/stream_file.h"
#include "ui/lcd_screen.h"
#include "ui/ui_font.h"
#include "ui/var_stream.h"

namespace {

constexpr int kCharacters = 2000;
constexpr int kRun = 10;

// The memory-bitmap screen whose TextWidth both sides measure with.
struct Screen {
  Screen() : screen(nullptr, UiRect::Of(0, 0, 159, 239)) { UiSetScreen(&screen); }
  ~Screen() { UiSetScreen(nullptr); }
  LcdScreen screen;
};

char CharAt(int i) { return static_cast<char>('a' + i % 26); }

// Types the characters: the first of each run comes as a one-character text
// in the run's font (the font changes), the others through InsertText; after
// each the root is measured and placed.
NodeRef TypeRow() {
  NodeRef root(new TextNode(MbString()));
  NodePosition cursor(root, 0);
  for (int i = 0; i < kCharacters; ++i) {
    const char text[2] = {CharAt(i), '\0'};
    if (i % kRun == 0) {
      auto* piece = new TextNode(MbString(text));
      piece->SetAltFont((i / kRun) % 2 == 1);
      const NodeRef node(piece);
      root = root->InsertNode(&cursor, &node);
    } else {
      root = root->InsertText(&cursor, text);
    }
    root->Measure(nullptr);
    root->MoveTo(UiPoint{0, 0});
  }
  return root;
}

void BM_TypeIntoAlternatingRow(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    NodeRef root = TypeRow();
    benchmark::DoNotOptimize(root->bounds);
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_TypeIntoAlternatingRow)->Unit(benchmark::kMillisecond);

// The floor: the same characters appended to one string, its whole width
// measured with the screen's TextWidth after each.
void BM_AppendAndMeasureString(benchmark::State& state) {
  Screen s;
  const UiFont* font = UiGetFont(TextNode::kFontId);
  for (auto _ : state) {
    MbString text;
    int width = 0;
    for (int i = 0; i < kCharacters; ++i) {
      const char one[2] = {CharAt(i), '\0'};
      text.AppendCStr(one);
      width = s.screen.TextWidth(text.Text(), font, -1);
    }
    benchmark::DoNotOptimize(width);
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_AppendAndMeasureString)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> SaveBytes(MathNode* node) {
  McsVarWriter out(std::make_unique<MemoryStreamFile>());
  node->SaveNode(&out);
  out.StartWritingPass();
  node->SaveNode(&out);
  return static_cast<MemoryStreamFile*>(out.File())->Content();
}

void BM_SaveAndLoadRow(benchmark::State& state) {
  Screen s;
  const NodeRef root = TypeRow();
  size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> saved = SaveBytes(root.Get());
    McsVarReader in(std::make_unique<MemoryStreamFile>(saved));
    const NodeRef back(MathNode::LoadNode(&in));
    benchmark::DoNotOptimize(back.Raw());
    bytes = saved.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["children"] = root->Kind() == kNodeKindRow ? static_cast<RowNode*>(root.Get())->ChildCount() : 1;
}
BENCHMARK(BM_SaveAndLoadRow)->Unit(benchmark::kMicrosecond);

void BM_CopyRowBytes(benchmark::State& state) {
  Screen s;
  const std::vector<uint8_t> saved = SaveBytes(TypeRow().Get());
  for (auto _ : state) {
    std::vector<uint8_t> copy(saved);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * saved.size()));
}
BENCHMARK(BM_CopyRowBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
