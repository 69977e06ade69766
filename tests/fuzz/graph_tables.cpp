// Fuzz target of the tables: random bytes become the variables they read ("FResult",
// "SqResult", "summary", "StupList", "list1", an initial term, "SqStart", "SqEnd" and two
// work variables), each of any type and size; then the function, sequence and summary
// tables are built in a frame, refreshed and their cursors moved, the function table is
// built by list and the sequence table computed. Nothing may be read or written outside an
// element or a variable (the address checker) and the main memory stays consistent.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "fuzz_step_budget.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/sequence_store.h"
#include "apps/graph/sequence_table.h"
#include "apps/graph/sequence_table_window.h"
#include "apps/graph/summary_table_window.h"
#include "apps/graph/table_compute.h"
#include "apps/graph/table_window.h"
#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "ui/app_frame.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_system.h"

namespace {

AppFrame* g_frame = nullptr;

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  InstallHandheldSoftware();
  AppDataRegisterAll();
  AppDataResetAll();
  if (!UiSystemStart(nullptr)) std::abort();
  g_frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
  UiGetObjectManager()->Add(g_frame, false);
  FuzzInstallStoreStepBudget();
  // y1 = x + 1, checked.
  MbString body;
  int error = 0;
  TokenTextString(&body, MbString("x+1"), &error);
  const uint32_t textSize = static_cast<uint32_t>(2 + std::strlen(body.Text()) + 1);
  std::vector<uint8_t> record(16 + ((textSize + 3) & ~3u), 0);
  const uint32_t words[3] = {0, textSize, 3};
  std::memcpy(record.data(), words, sizeof words);
  const uint16_t type = 3123;
  std::memcpy(&record[12], &type, 2);
  record[15] = 1;
  record[16] = 'x';
  std::memcpy(&record[18], body.Text(), std::strlen(body.Text()));
  McsWriteVariable("system", "y1", 72, static_cast<uint32_t>(record.size()), record.data());
  return true;
}

struct Target {
  const char* folder;
  const char* name;
};
const Target kTargets[] = {
    {"system", "FResult"}, {"system", "SqResult"}, {"system", "summary"},  {"system", "StupList"},
    {"system", "\xE4\x5D"}, {"system", "\xE4\x49"},  {"system", "\xE4\x45"}, {"system", "\xE4\x46"},
    {"@APLWORK", "rec_as"}, {"@APLWORK", "rec_n"},
};
const uint8_t kTypes[] = {1, 5, 10, 12, 18, 72, 0};

// Reads one byte, 0 past the end.
struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  uint8_t Byte() { return p < end ? *p++ : 0; }
};

void Key(AppWindow* w, uint16_t key) {
  UiMessage m;
  m.type = kUiMsgCommand;
  m.SetCommand(key);
  m.target = w;
  w->Message(m);
}

void Exercise(TableWindow* w, Reader* r) {
  g_frame->SetPaneWindow(nullptr, w, false);
  w->RefreshCells();
  for (int k = 0; k < 12; ++k) Key(w, static_cast<uint16_t>(606 + r->Byte() % 4));
  w->RefreshCells();
  g_frame->CloseWindow(w);
  UiMessage m;
  while (UiGetMessageQueue()->TryPop(&m)) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 4 || size > 4096) return 0;
  Reader r{data, data + size};
  const uint8_t control = r.Byte();
  // A sequence to compute and a function to tabulate, so that the builds get going.
  char name[kSeqNameSize];
  SeqVarName(name, 3136, 1, 0);
  const char formula[8] = "2*a\xEC\xFE";
  McsWriteVariable("system", name, 5, sizeof formula, formula);
  const uint8_t checked[4] = {0, 1, 0, 0};
  McsSetListElement("system", kSequenceList, 4, 1, 5, checked);
  for (const Target& t : kTargets) {
    McsDeleteVariable(t.folder, t.name);
    const uint8_t length = r.Byte();
    if (length == 0) continue;
    const uint8_t type = kTypes[r.Byte() % sizeof kTypes];
    std::vector<uint8_t> bytes((length + 3u) & ~3u);
    for (uint8_t& b : bytes) b = r.Byte();
    // A matrix or a list of a small shape now and then, whose elements keep the random bytes.
    if ((type == 10 || type == 12) && bytes.size() >= 4) {
      bytes[1] = 0;
      bytes[3] = 0;
      bytes[0] %= 6;
      bytes[2] = type == 12 ? bytes[2] % 9 : 0;
    }
    McsWriteVariable(t.folder, t.name, type, static_cast<uint32_t>(bytes.size()), bytes.data());
  }
  StupSetFlag(6, control % 3);
  StupSetFlag(7, (control >> 2) & 1);
  StupSetFlag(8, (control >> 3) & 1 ? 1 : 0);
  StupSetFlag(10, (control >> 4) & 1);
  StupSetFlag(22, (control >> 5) & 1);
  ViewWindowSetItem0((control >> 6) & 1);

  FuzzRestartStepBudget();
  Exercise(new TableWindow(UiRect::Of(0, 20, 159, 199), g_frame), &r);
  Exercise(new TableWindowAlt(UiRect::Of(0, 20, 159, 199), g_frame), &r);
  Exercise(new SummaryTableWindow(UiRect::Of(0, 20, 159, 199), g_frame), &r);

  // The builds over the variables: a list that is not one reads as missing; an initial term
  // or a range of another type reads as undefined and is refused.
  TableItems items;
  FuzzRestartStepBudget();
  if (TableLoadItems(&items) == 0) TableBuild(&items);
  FuzzRestartStepBudget();
  SequenceTableBuild(r.Byte() % 5, (control >> 7) & 1);
  FuzzRestartStepBudget();
  DecimalNumber sum;
  SequenceSumRange(1, &sum, -1, -1, 3136);
  if (McsCheckMemory() != kMcsOk) std::abort();
  return 0;
}
