// The text view's line scrolling: a scroll of one line, which moves the lines
// still in view on the screen and draws the one that came in, against a full
// redraw of the same view at the same place.
#include <benchmark/benchmark.h>

#include <string>

#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "ui/object_manager.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"
#include "ui/ui_text_view.h"

namespace {

struct View {
  View() {
    McsFormat();
    UiSystemStart(nullptr);
    std::string text;
    for (int i = 1; i <= 400; ++i) text += "line " + std::to_string(i) + " of the scrolling text view\n";
    view = new UiTextView(UiRect::Of(0, 0, 159, 239), 1, UiTextView::kWordBreak, text.c_str(), 60000);
    view->SetScrollMode(kUiScrollVerticalAuto);
    UiGetObjectManager()->AddTopLevel(view, true);
  }
  ~View() {
    UiResetSystem();
    McsResetStore();
  }
  void ScrollTo(int top) {
    UiMessage m;
    m.type = 24;
    m.target = view;
    m.SetPoint(UiPoint{static_cast<int16_t>(top), 0});
    view->Message(m);
  }
  UiTextView* view = nullptr;
};

void BM_ScrollOneLine(benchmark::State& state) {
  View v;
  int top = 100;
  for (auto _ : state) {
    top = top == 100 ? 101 : 100;
    v.ScrollTo(top);
  }
}
BENCHMARK(BM_ScrollOneLine);

void BM_RedrawWholeView(benchmark::State& state) {
  View v;
  v.ScrollTo(100);
  UiScreen* s = UiGetScreen();
  for (auto _ : state) {
    s->BeginDraw(v.view);
    s->Invalidate(v.view->clientRect);
    v.view->Draw();
    s->EndDraw();
  }
}
BENCHMARK(BM_RedrawWholeView);

}  // namespace

BENCHMARK_MAIN();
