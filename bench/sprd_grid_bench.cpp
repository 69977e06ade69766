// Spreadsheet grid scrolling: a grid over a sheet of 999 x 64 numeric cells scrolled one row
// at a time from row 1 until row 999 shows, drawn each time into the memory bitmap; against
// the floor of the same frames: BcdFormatDisplay of the same visible values and the screen's
// text drawing of the same texts at the same places.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "apps/spreadsheet/cells/bcd_format_display.h"
#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/ui/sprd_grid_view.h"
#include "engine_setup.h"
#include "math2d/widgets/app_document.h"
#include "ui/object_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

struct Fixture {
  DocumentRef hold;
  SprdSheet* sheet = nullptr;
  SprdGridView* grid = nullptr;

  Fixture() {
    SetUpEngineOnce();
    UiSystemStart(nullptr);
    hold = DocumentRef(new SprdSheet(1, 1));
    sheet = static_cast<SprdSheet*>(hold.Get());
    for (int c = 1; c <= kSprdColumns; ++c)
      for (int r = 1; r <= kSprdRows; ++r)
        sheet->SetCellText(r, c, std::to_string((r * 37 + c * 101) % 100000 / 7.0).c_str(), 2);
    grid = new SprdGridView(UiRect::Of(0, 0, 159, 119), sheet);
    grid->ShowScrollBars(false);
    UiGetObjectManager()->Add(grid, false);
    grid->Redraw();
  }
};

Fixture& Shared() {
  static Fixture* fixture = new Fixture;
  return *fixture;
}

// The rows from 1 on that the scrolling visits (until row 999 shows).
int LastTop(SprdGridView* grid) {
  grid->SetTopLeft(1, 1);
  for (int i = 0; i < kSprdRows; ++i) grid->ScrollBy(1, 0);
  const int last = grid->TopRow();
  grid->SetTopLeft(1, 1);
  return last;
}

void BM_GridScrollDraw(benchmark::State& state) {
  Fixture& f = Shared();
  const int last = LastTop(f.grid);
  for (auto _ : state) {
    f.grid->SetTopLeft(1, 1);
    for (int top = 2; top <= last; ++top) f.grid->ScrollBy(1, 0);
    benchmark::DoNotOptimize(f.grid->TopRow());
  }
  state.counters["frames"] = last;
}
BENCHMARK(BM_GridScrollDraw)->Unit(benchmark::kMillisecond);

// The same visible values formatted and their texts drawn at the cells' places, frame by frame.
void BM_GridScrollFloor(benchmark::State& state) {
  Fixture& f = Shared();
  const int last = LastTop(f.grid);
  SprdGridView* grid = f.grid;
  UiScreen* s = UiGetScreen();
  const UiFont* font = UiGetFont(kSprdFontNormal);
  const int zero = UiMeasureText("0", font, -1);
  for (auto _ : state) {
    for (int top = 1; top <= last; ++top) {
      s->BeginDraw(grid);
      s->Invalidate(grid->clipRect);
      for (int row = top; row <= top + 9 && row <= kSprdRows; ++row) {
        for (int column = 1; column <= 4; ++column) {
          const SprdCell* cell = f.sheet->CellObjectAt(row, column);
          const DecimalNumber number = cell->ValueAsNumber();
          char text[kBcdDisplayTextSize] = {};
          BcdFormatDisplay(&number, text, static_cast<int16_t>((40 - 2) / zero), 3, 0);
          const int x = 20 + (column - 1) * 40 + 40 - s->TextWidth(text, font, -1);
          const int y = 11 + (row - top) * 11 + 1;
          UiPoint at;
          at.SetClamped(x, y);
          s->DrawText(grid, at, text, UiTextColours{1, 0, UiTextColours::kPaper}, font, -1);
        }
      }
      s->EndDraw();
    }
  }
  state.counters["frames"] = last;
}
BENCHMARK(BM_GridScrollFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
