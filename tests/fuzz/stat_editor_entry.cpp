// Fuzz target of the statistics list editor's entry line: random entry texts committed through
// CommitEntry at random cells (the name row, data rows, the formula row; columns of list1 to
// list6, of a protected system list and of a locked list) of an editor over random lists. A
// refused entry (a non-zero answer) changes no list and no byte of "LISTSYS" and "LISTCAL",
// and main memory stays consistent. Texts are made of the characters a user types into the
// entry line (the store arrow and the statement separator left out: what an entry assigns on
// its way is the engine's doing, not the editor's).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/stat/app/editor/stat_editor_pane.h"
#include "apps/stat/app/editor/stat_list_grid.h"
#include "apps/stat/app/stat_list_sys.h"
#include "apps/stat/app/stat_lists.h"
#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/ui_system.h"

namespace {

constexpr size_t kLargest = 2048;
int g_answer = 1003;

int Quiet(const SysMessageBox&) { return 1002; }
int Answer(UiWindow*) { return g_answer; }

bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  InstallHandheldSoftware();
  AppDataRegisterAll();
  if (!UiSystemStart(nullptr)) std::abort();
  SysSetMessageBoxHook(Quiet);
  StatEditorSetDialogRunner(Answer);
  return true;
}

// The pieces texts are made of.
const char* const kPieces[] = {
    "0", "1", "2", "7", "9", ".", "-", "+", "*", "/", "^", "(", ")", "{", "}", "[", "]", ",", "\"", " ",
    "E", "a", "b", "x", "list1", "list2", "list6", "list", "main\\", "nosuch\\", "library\\", "system\\",
    "abc", "lk", "xres", "NORVA7", "norva7", "sin(", "i", "\xEE\x01", "\xEC\x80", "\xE4\x5D", "\x99", "\x87",
    "[[1,2][3,4]]", "seq(", "1E99*1E99", "undef",
};

std::string MakeText(const uint8_t* data, size_t n) {
  std::string text;
  for (size_t k = 0; k < n; ++k) text += kPieces[data[k] % (sizeof kPieces / sizeof kPieces[0])];
  return text;
}

// Everything a refused entry must leave as it was.
std::string Snapshot() {
  std::string out;
  const char* const names[][2] = {
      {"system", StatSystemListName(1)}, {"system", StatSystemListName(2)}, {"system", StatSystemListName(3)},
      {"system", StatSystemListName(4)}, {"system", StatSystemListName(5)}, {"system", StatSystemListName(6)},
      {"system", "xres"},                {"main", "lk"},                    {"main", "abc"},
      {"system", "LISTSYS"},             {"system", "LISTCAL"},
  };
  for (const auto& n : names) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint8_t type = 0;
    if (McsFindVariable(n[0], n[1], &type, nullptr, &data, &size) == kMcsOk)
      out += std::string(1, static_cast<char>(type)) + std::string(reinterpret_cast<const char*>(data), size);
    out += '|';
  }
  return out;
}

void MakeLists(const uint8_t* data, size_t size, size_t* at) {
  for (int n = 1; n <= 6; ++n) {
    const char* name = StatSystemListName(n);
    const int length = *at < size ? data[(*at)++] % 12 : 0;
    if (StaListCreateEmpty("system", name) != 0) std::abort();
    for (int m = 1; m <= length && *at < size; ++m)
      StaListWriteReal("system", name, m, DecimalNumber(static_cast<int8_t>(data[(*at)++])));
  }
  McsCreateList("system", "xres", 12, 2, 1);
  McsCreateList("main", "lk", 12, 1, 1);
  McsLockVariable("main", "lk");
  // A number whose name, typed on the name row, asks whether to make it a list.
  char folder[9] = "main", abc[9] = "abc";
  const DecimalNumber seven(7);
  McsStoreNumber(folder, abc, &seven);
  ListSysSetColumn(7, "system", "xres");
  ListSysSetColumn(8, "main", "lk");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > kLargest || size < 1) return 0;
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  AppDataRegisterAll();
  AppDataResetAll();
  size_t at = 0;
  g_answer = data[at++] & 1 ? 1002 : 1003;
  MakeLists(data, size, &at);
  {
    StatEditorPane pane(UiRect::Of(0, 20, 159, 199), nullptr, 3, 1, 1);
    StatListGrid* grid = pane.Grid();
    // Records: a cell byte, a length byte, that many text pieces.
    while (at + 2 <= size) {
      const uint8_t cell = data[at];
      const size_t n = std::min<size_t>(data[at + 1] % 24, size - at - 2);
      const std::string text = MakeText(data + at + 2, n);
      at += 2 + n;
      const int column = 1 + cell % 8;
      const int kinds[] = {0, 1 + (cell >> 5), StatListGrid::kFormulaRow, 10};
      grid->SetCurrent(column, kinds[(cell >> 3) % 4]);
      pane.Entry()->SetText(text.c_str());
      const std::string before = Snapshot();
      int position = -2;
      const int code = pane.CommitEntry(&position);
      if (code != 0 && Snapshot() != before) std::abort();
      if (position < -1 || position > static_cast<int>(text.size())) std::abort();
      if (McsCheckMemory() != kMcsOk) std::abort();
      if (McsFindVariable("@APLWORK", "_STATMAT") == kMcsOk) std::abort();
    }
  }
  if (McsCheckMemory() != kMcsOk) std::abort();
  return 0;
}
