// Math nodes: typing 2,000 characters one at a time at the end of a row whose
// font changes every 10 characters (about 200 text children), each followed
// by the layout pass of the root, against the floor of the same characters
// appended to one string measured whole after each; the row's stored form
// written and read back, against copying its bytes; and templates: a 20 x 20
// matrix of fractions and a sum nested ten deep measured, placed, drawn and
// written as linear text, against the floor of their characters measured and
// drawn as one text.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>


#include "math2d/nodes/big_operator_node.h"
#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/fraction_node.h"
#include "math2d/nodes/math_node.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/text_node.h"
#include "storage/stream_file.h"
#include "ui/lcd_screen.h"
#include "ui/ui_font.h"
#include "ui/ui_object.h"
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

// --- templates -------------------------------------------------------------------

// A screen wide enough that neither side is clipped, with a visible object
// to draw on.
struct WideScreen {
  WideScreen() : screen(nullptr, UiRect::Of(0, 0, 7999, 599)), root(UiRect::Of(0, 0, 7999, 599)) {
    UiSetScreen(&screen);
    root.status |= kUiVisible | kUiTopLevel;
    screen.RebuildViewports(&root);
  }
  ~WideScreen() {
    screen.FreeViewports(&root);
    UiSetScreen(nullptr);
  }
  template <typename Fn>
  void Draw(Fn draw) {
    screen.BeginDraw(&root);
    screen.Invalidate(screen.ScreenRect());
    draw();
    screen.EndDraw();
  }
  LcdScreen screen;
  UiObject root;
};

NodeRef Text(const std::string& s) { return NodeRef(new TextNode(MbString(s.c_str()))); }

// [[r/c x, ...], ...]: 400 fractions in brackets.
NodeRef MatrixOfFractions() {
  NodeRef grid(new MatrixGrid(20, 20));
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 20; ++c)
      static_cast<MatrixGrid*>(grid.Get())->SetCell(r, c, NodeRef(new FractionNode(Text(std::to_string(r + 1)),
                                                                                   Text(std::to_string(c + 1) + "x"))));
  return NodeRef(new BracketNode(grid));
}

// Ten sums, each the next one's body, around k^2.
NodeRef NestedSums() {
  NodeRef body = NodeRef(new RowNode(Text("k"), NodeRef(new PowerNode(Text("2")))));
  for (int i = 0; i < 10; ++i) {
    const std::string v(1, static_cast<char>('a' + i));
    body = NodeRef(new SumNode(body, Text(v), Text("1"), Text("n")));
  }
  return body;
}

// The characters the tree shows as text, in one string.
std::string ShownText(MathNode* root) {
  // A leaf comes to Test twice (from Visit and from its own ForEachChild).
  struct Texts : NodeVisitor {
    std::string all;
    const MathNode* last = nullptr;
    int32_t Test(MathNode* n) override {
      if (n->Kind() == kNodeKindText && n != last) all += static_cast<TextNode*>(n)->Text().Text();
      last = n;
      return 0;
    }
  } texts;
  texts.Visit(root);
  return texts.all;
}

// Phases: 0 all four, 1 measure, 2 place, 3 draw, 4 linear text.
void RunTemplate(benchmark::State& state, NodeRef (*make)()) {
  WideScreen s;
  const NodeRef tree = make();
  const int phase = static_cast<int>(state.range(0));
  tree->Measure(&s.root);
  tree->MoveTo(UiPoint{0, 0});
  size_t textLength = 0;
  for (auto _ : state) {
    if (phase == 0 || phase == 1) tree->Measure(&s.root);
    if (phase == 0 || phase == 2) tree->MoveTo(UiPoint{0, 0});
    if (phase == 0 || phase == 3) s.Draw([&] { tree->Draw(&s.root, 0); });
    if (phase == 0 || phase == 4) {
      const MbString text = tree->ToLinearText(nullptr);
      textLength = static_cast<size_t>(text.ByteLength());
      benchmark::DoNotOptimize(text.Text());
    }
  }
  NodeCounts counts;
  tree->CountNodes(&counts);
  state.counters["nodes"] = counts.nodeCount;
  state.counters["chars"] = static_cast<double>(ShownText(tree.Get()).size());
  if (phase == 0 || phase == 4) state.counters["linear"] = static_cast<double>(textLength);
}

// The floor: the same characters measured and drawn as one text.
void RunFloor(benchmark::State& state, NodeRef (*make)()) {
  WideScreen s;
  const std::string text = ShownText(make().Get());
  const UiFont* font = UiGetFont(TextNode::kFontId);
  for (auto _ : state) {
    const int width = s.screen.TextWidth(text.c_str(), font, -1);
    s.Draw([&] { UiDrawTextAt(&s.root, UiPoint{1, 1}, text.c_str(), UiTextColours{}, font, -1); });
    benchmark::DoNotOptimize(width);
  }
  state.counters["chars"] = static_cast<double>(text.size());
}

void BM_MatrixOfFractions(benchmark::State& state) { RunTemplate(state, MatrixOfFractions); }
BENCHMARK(BM_MatrixOfFractions)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
void BM_MatrixOfFractionsFloor(benchmark::State& state) { RunFloor(state, MatrixOfFractions); }
BENCHMARK(BM_MatrixOfFractionsFloor)->Unit(benchmark::kMicrosecond);
void BM_NestedSums(benchmark::State& state) { RunTemplate(state, NestedSums); }
BENCHMARK(BM_NestedSums)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
void BM_NestedSumsFloor(benchmark::State& state) { RunFloor(state, NestedSums); }
BENCHMARK(BM_NestedSumsFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
