// Fuzz target of what the graph and sequence editors and the sequence run window read from
// main memory: random bytes become graph function slots (yN, xN, rN, xtN, ytN, type 72),
// "Sheet", "Modify", "Graph2D", "Sequence", the sequence formulas and start values and
// "seq_hist"; the graph editor, the sequence editor and the run window are built headless on
// them, store once, and are built again. Main memory stays consistent, no engine catch level
// stays open, every line's slot and type stay what its sheet gives it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/graph/editor_sheet.h"
#include "apps/graph/graph_editor.h"
#include "apps/graph/sequence_editor.h"
#include "apps/graph/sequence_run.h"
#include "apps/main/history_window.h"
#include "cas/core/cas_error.h"
#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_system.h"

namespace {

constexpr size_t kLargest = 4096;

int Refuse(UiObject*) { return 1003; }

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  InstallHandheldSoftware();
  AppDataRegisterAll();
  if (!UiSystemStart(nullptr)) std::abort();
  EditorSetDialogRunner(Refuse);
  return true;
}

struct Target {
  const char* folder;
  const char* name;
  uint8_t type;
};

// What a record of the input may become: its first byte picks one.
const Target kTargets[] = {
    {"system", "y1", 72},         {"system", "x2", 72},         {"system", "r3", 72},
    {"system", "xt4", 72},        {"system", "yt4", 72},        {"system", "yt5", 72},
    {"system", "\xED\xB9" "6", 72}, {"system", "y21", 72},        {"system", "Sheet", 10},
    {"system", "Modify", 10},     {"system", "Graph2D", 10},    {"system", "Sequence", 10},
    {"system", "\xE4\x37", 5},    {"system", "\xE4\x3D", 5},    {"system", "\xE4\x55", 5},
    {"system", "\xE4\x49", 1},    {"system", "\xE4\x4D", 1},    {"system", "seq_hist", 6},
    {"system", "y1", 5},          {"system", "Sheet", 5},
};

void CheckLines(UiObject* page) {
  EditorSheetLine* lines[32];
  const int n = EditorSheetLines(page, lines, 32);
  for (int i = 0; i < n; ++i) {
    if (auto* line = dynamic_cast<GraphFuncLine*>(lines[i])) {
      const int t = line->Type();
      if (!((t >= 3123 && t <= 3134) || t == 3199)) std::abort();
      if (line->Slot() < 1 || line->Slot() > 100) std::abort();
    }
  }
}

void Build() {
  {
    GraphEditorWindow editor(UiRect::Of(0, 20, 159, 199), nullptr);
    GraphSheetBook* book = editor.FindSheetBook();
    if (!book) std::abort();
    CheckLines(book->Client());
    book->StoreAll(0);
  }
  {
    SequenceEditorWindow editor(UiRect::Of(0, 20, 159, 199), nullptr);
    editor.Book()->StoreAll(0);
  }
  {
    SequenceRunWindow run(UiRect::Of(0, 20, 159, 199), nullptr);
    run.SaveHistory(false);
    HistorySetSaved(1);
  }
  if (CasTryDepth() != 0) std::abort();
  UiGetMessageQueue()->ProcessPending();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > kLargest) return 0;
  AppDataResetAll();
  // Records: a target byte, a length byte, that many bytes (padded to whole words).
  size_t at = 0;
  while (at + 2 <= size) {
    const Target& t = kTargets[data[at] % (sizeof kTargets / sizeof kTargets[0])];
    const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
    std::vector<uint8_t> bytes(data + at + 2, data + at + 2 + n);
    at += 2 + n;
    bytes.resize((bytes.size() + 3) & ~size_t{3});
    McsDeleteVariable(t.folder, t.name);
    if (!bytes.empty()) McsWriteVariable(t.folder, t.name, t.type, static_cast<uint32_t>(bytes.size()), bytes.data());
  }
  if (McsCheckMemory() != kMcsOk) return 0;
  Build();
  if (McsCheckMemory() != kMcsOk) std::abort();
  Build();
  if (McsCheckMemory() != kMcsOk) std::abort();
  return 0;
}
