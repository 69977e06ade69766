// Typing into a math edit control: n characters typed one at a time into an
// empty single-line control through its key input (each one an undo
// snapshot, the change, relayout, size and one redraw on the memory screen),
// against the floor: the same characters appended to a string that is
// measured and drawn on the same screen after each. Time per keystroke is
// the reported time divided by n (the "per_key" counter).
#include <benchmark/benchmark.h>

#include "math2d/edit/math_edit_control.h"
#include "math2d/nodes/text_node.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "ui/object_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

struct Screen {
  Screen() {
    McsFormat();
    UiSystemStart(nullptr);
    holder = new UiObject(UiRect::Of(0, 0, 159, 239), 0, 0);
    holder->type = 150;
    holder->status |= kUiTopLevel;
    UiGetObjectManager()->Add(holder, true);
  }
  ~Screen() {
    UiResetSystem();
    McsResetStore();
  }
  UiObject* holder = nullptr;
};

char KeyAt(int i) { return static_cast<char>('a' + i % 26); }

void BM_TypeIntoControl(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Screen screen;
  for (auto _ : state) {
    state.PauseTiming();
    auto* control = new MathEditControl(UiRect::Of(0, 10, 159, 40), false, 5, false, 0, 15360, 15360);
    screen.holder->Add(control, true);
    UiSetFocus(control);
    UiGetMessageQueue()->ProcessPending();
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) {
      UiMessage m;
      m.type = kUiMsgCommand;
      m.target = control;
      m.SetCommand(static_cast<uint16_t>(KeyAt(i)));
      control->Message(m);
    }
    state.PauseTiming();
    if (control->root->itemCount != n) state.SkipWithError("not every key was typed");
    UiGetMessageQueue()->ProcessPending();
    screen.holder->DestroyChild(control, false);
    UiGetMessageQueue()->ProcessPending();
    state.ResumeTiming();
  }
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypeIntoControl)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_AppendMeasureDrawFloor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Screen screen;
  UiScreen* s = UiGetScreen();
  const UiFont* font = UiGetFont(TextNode::kFontId);
  for (auto _ : state) {
    MbString text;
    int width = 0;
    for (int i = 0; i < n; ++i) {
      text.Append(MbString::FromChar(static_cast<uint16_t>(KeyAt(i))));
      width += s->TextWidth(text.Text(), font, -1) & 1;
      s->BeginDraw(screen.holder);
      s->Invalidate(UiRect::Of(0, 10, 159, 40));
      s->DrawText(screen.holder, UiPoint{1, 11}, text.Text(), UiTextColours{1, 0, 0}, font, -1);
      s->EndDraw();
    }
    benchmark::DoNotOptimize(width);
  }
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AppendMeasureDrawFloor)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
