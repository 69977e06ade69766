// Fuzz target: arbitrary bytes as the financial history "finance". The load never fails
// visibly: it leaves a history whose first, last and current pages are consistent and whose
// start page stands alone; saving it and loading the copy must give the same pages; every page
// of it is then shown once on the in-memory screen, and main memory stays consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "apps/finance/fin_history.h"
#include "apps/finance/fin_page.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "ui/data_stream.h"
#include "ui/object_manager.h"
#include "ui/ui_system.h"
#include "ui/var_stream.h"

namespace {

class Host : public FinPageHost {
 public:
  void ShowHelpText(int32_t, bool) override {}
  void SetToolText(uint16_t, const char*) override {}
  bool IsActiveWindow() const override { return false; }
  UiObject* HostWindow() override { return nullptr; }
};

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The history's links agree with each other; the start page stands alone.
void CheckShape(const FinHistory& h) {
  Check(h.First() && h.Last() && h.Current());
  Check(!h.First()->previous && !h.Last()->next);
  bool currentSeen = false;
  int32_t n = 0;
  for (const FinHistoryNode* p = h.First(); p; p = p->next, ++n) {
    Check(p->kind >= 0 && p->kind < kFinKindCount);
    Check(!p->next || p->next->previous == p);
    currentSeen = currentSeen || p == h.Current();
    if (p->kind == kFinStartPage) Check(h.First() == h.Last());
  }
  Check(currentSeen);
}

bool Setup() {
  if (McsFormat() != kMcsOk || !UiSystemStart(nullptr)) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > 8192) return 0;
  McsDeleteVariable("system", "finance");
  McsDeleteVariable("system", "finance2");
  StreamResetByteOrder();
  std::vector<uint8_t> record(data, data + size);
  record.resize(size == 0 ? 4 : (size + 3) / 4 * 4, 0);
  if (McsWriteVariable("system", "finance", kMcsTypeRecord, static_cast<uint32_t>(record.size()), record.data()) !=
      kMcsOk) {
    return 0;
  }
  {
    Host host;
    FinHistory history(nullptr);
    {
      McsVarReader in("finance", "system", kMcsTypeRecord);
      history.Load(in);
    }
    CheckShape(history);
    const int32_t count = history.NodeCount();
    const int32_t position = history.CurrentPosition();
    {
      McsVarWriter out("finance2", "system", kMcsTypeRecord);
      history.Save(out);
      out.StartWritingPass();
      history.Save(out);
      Check(out.ErrorCode() == 0);
    }
    FinHistory copy(nullptr);
    {
      McsVarReader in("finance2", "system", kMcsTypeRecord);
      copy.Load(in);
      Check(!in.Failed());
    }
    CheckShape(copy);
    Check(copy.NodeCount() == count && copy.CurrentPosition() == position);
    for (const FinHistoryNode *a = history.First(), *b = copy.First(); a && b; a = a->next, b = b->next) {
      Check(a->kind == b->kind);
      for (const FinPageData::FieldEntry& e : a->data->Fields()) Check(b->data->GetCount(e.id) == a->data->GetCount(e.id));
    }

    // Every page shown once, in a window on the screen.
    auto* window = new UiWindow(UiRect::Of(0, 0, 159, 239), 0);
    UiGetObjectManager()->AddTopLevel(window, true);
    auto* container = new UiWindow(UiRect::Of(0, 180, 159, 239), 0);
    window->Add(container, false);
    FinCalcPage* pages[kFinKindCount] = {};
    for (int32_t k = 0; k < kFinKindCount; ++k) pages[k] = FinCreatePage(k, UiRect::Of(0, 0, 158, 20), &history, &host);
    while (history.Current() != history.First()) history.Back();
    FinCalcPage* shown = nullptr;
    for (;;) {
      FinCalcPage* page = pages[history.Current()->kind];
      if (page != shown) {
        if (shown) window->Remove(shown, false);
        window->Add(page, false);
        shown = page;
      }
      page->Activate(container);
      page->CaptureAllFields();
      page->ShowValues();
      UiGetMessageQueue()->ProcessPending();
      if (history.Current() == history.Last()) break;
      history.Forward();
    }
    UiGetObjectManager()->Remove(window, false);
    for (FinCalcPage* page : pages)
      if (page != shown) delete page;
    delete window;
  }
  McsDeleteVariable("system", "finance");
  McsDeleteVariable("system", "finance2");
  Check(McsCheckMemory() == kMcsOk);
  return 0;
}
