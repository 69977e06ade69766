// Fuzz target of the differential-equation editor's page models: byte pairs choose an
// operation (a cell set from a text of pool tokens, a cell or row cleared, a check set or
// cleared, a kind, type or style chosen, a row made and thrown away, the commands Delete,
// Clear All and Add) and its page ("DiffEq", "IC", "Graphs"), row and cell, all on one
// document. Afterwards the graph object holds at most ten equations and ten figures, its
// kind is 0, 1 or 2, no catch level of the engine is open, and nothing leaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/startup/startup.h"
#include "apps/diffeq/diffeq_document.h"
#include "apps/diffeq/diffeq_pages.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "fuzz_step_budget.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "ui/mb_string.h"
#include "ui/ui_object.h"
#include "ui/ui_system.h"

namespace {

const char* const kTokens[] = {
    "x", "y", "t", "y1", "y2", "y3", "+", "-", "*", "/", "^", "(", ")", "0", "1", "2.5", "-3", "1E99", "1E-9",
    "sin(", "cos(", "e", "=", ",", "{", "}", "[", "]", "1/0", "abc", "'", "\xED\x6E", "10",
};
constexpr size_t kTokenCount = sizeof kTokens / sizeof kTokens[0];

void Start() {
  static bool started = false;
  if (started) return;
  started = true;
  if (McsFormat() != kMcsOk) std::abort();
  InstallHandheldSoftware();
  FuzzInstallStepBudget();
  if (!UiSystemStart(nullptr)) std::abort();
}

// A text of up to four tokens read from the input.
MbString Text(const uint8_t* data, size_t size, size_t* at) {
  std::string text;
  const size_t n = *at < size ? data[(*at)++] % 5 : 0;
  for (size_t k = 0; k < n && *at < size; ++k) text += kTokens[data[(*at)++] % kTokenCount];
  return MbString(text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 256) return 0;
  Start();
  FuzzRestartStepBudget();
  {
    DocumentRef document(new DiffEqDocument());
    auto* doc = static_cast<DiffEqDocument*>(document.Get());
    DocumentRef ic(new DiffEqIcPage(doc));
    DocumentRef graphs(new DiffEqGraphsPage(doc));
    DiffEqPageModel* pages[3] = {doc, static_cast<DiffEqPageModel*>(ic.Get()),
                                 static_cast<DiffEqPageModel*>(graphs.Get())};
    DiffEqGraphObject* graph = doc->GraphObject();
    size_t at = 0;
    while (at + 2 <= size) {
      const uint8_t op = data[at++];
      const uint8_t where = data[at++];
      DiffEqPageModel* page = pages[where % 3];
      const int32_t row = (where >> 2) % 13;  // 0 .. 12: beyond the ten rows too
      const int32_t cell = static_cast<int32_t>((where >> 6) % 4) - 1;
      switch (op % 11) {
        case 0:
        case 1: {
          const MbString text = Text(data, size, &at);
          ExprHandle expression(text, op & 0x10 ? 1 : 0);
          page->SetCell(expression, row, cell < 0 ? 0 : cell, (op & 0x20) != 0);
          break;
        }
        case 2: page->ClearCell(row, cell); break;
        case 3: page->SetRowChecked(op & 0x10 ? 1 : 0, row); break;
        case 4: page->SetRowKind(row, static_cast<int32_t>(op >> 4) % 3); break;
        case 5: {
          static const int32_t kTypes[] = {17, 19, 20, 18};
          page->SetRowKind(row, kTypes[(op >> 4) % 4]);
          break;
        }
        case 6: page->SetRowStyle(row, 1 + (op >> 4) % 3); break;
        case 7: {
          // A row made and thrown away, as the sheet does when it is filled again.
          UiObject* made = page->CreateRow(UiRect::Of(0, 0, 150, 20), row);
          delete made;
          break;
        }
        case 8:  // Delete
          page->ClearCell(row, -1);
          break;
        case 9:  // Clear All
          for (int32_t r = page->RowCount(); r >= 0; --r) page->ClearCell(r, -1);
          break;
        default: {  // Add: the row after the last, with a kind or type when one is chosen
          const int32_t next = page->RowCount() + 1;
          if (page->CanAddRow()) page->SetRowKind(next, page == pages[2] ? 17 : page->RowKind(1));
          UiObject* made = page->CreateRow(UiRect::Of(0, 0, 150, 20), next);
          delete made;
          break;
        }
      }
      page->IsRowEmpty(row);
      page->RowStyle(row);
      const int32_t kind = graph->Kind();
      if (kind < 0 || kind > 2) std::abort();
      if (graph->CurrentSet()->Count() > DiffEqGraphObject::kMaxEquations) std::abort();
      if (graph->Figures().Count() > kDiffEqMaxFigures) std::abort();
    }
  }
  if (CasTryDepth() != 0 || g_cas.treeDepth != 0) std::abort();
  if (McsCheckMemory() != 0) std::abort();
  return 0;
}
