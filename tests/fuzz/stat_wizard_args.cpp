// Fuzz target of the statistics wizard's argument rows: random row texts for random commands and
// input modes go through the input page's calculation, without a spreadsheet and beside a sheet
// double with random cells and a random selection (the spreadsheet preparation, the ranges of
// ChiTest and of the analyses of variance). Every answer is a result code; no variable but the
// statistics results, "STATCALC", "STATANS", the interpreter's work lists, "AnovaA", "AnovaB",
// "AnovaD" and "cells%02u" changes; the store stays consistent.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/stat/app/stat_sheet_host.h"
#include "apps/stat/app/wizard/sheet_double.h"
#include "apps/stat/app/wizard/stat_wizard_pages.h"
#include "apps/stat/app/wizard/stat_wizard_rows.h"
#include "storage/app_registry.h"
#include "storage/mcs_check.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_system.h"

#include "fuzz_step_budget.h"

namespace {

// The sheet double of the current input, or null when it runs without one. The hook installed once
// in Setup reads it through HostOf at each call, so it must not keep the sheet of an earlier
// input.
SheetDouble* g_sheet = nullptr;
StatSheetHost* HostOf(AppWindow* w) { return w == g_sheet ? g_sheet : nullptr; }
// Answers each message box at once with one fixed result, so that a run never waits for a user.
int Quiet(const SysMessageBox&) { return 1002; }

// Runs once per process, so the store and the UI carry over from one input to the next. That is
// why each input takes down its own windows and checks the store before it ends.
bool Setup() {
  if (McsFormat() != kMcsOk) std::abort();
  StupResetFlags();
  InstallHandheldSoftware();
  AppDataRegisterAll();
  if (!UiSystemStart(nullptr)) std::abort();
  SysSetMessageBoxHook(Quiet);
  FuzzInstallStepBudget();
  StatSetSheetHostHook(HostOf);
  return true;
}

// Input bytes pick an entry modulo the table's length, so adding or moving a piece changes what
// saved inputs mean.
const char* const kPieces[] = {
    "0", "1", "2", "7", ".", "-", "+", "*", "/", "(", ")", "{", "}", "[", "]", ",", "\"", ":", " ",
    "E", "a", "x", "list1", "list2", "main\\", "library\\", "system\\", "abc", "\xEE\x0F", "\xEE\x11",
    "A1", "B2", "A1:A5", "B1:B4", "C2:D3", "A1:F8", "Z", "A0", "IV9", "\r", "1E99*1E99", "undef",
    "[[1,2][3,4]]", "seq(", "sin(",
};
const int kCommands[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                         21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 53, 54, 55, 56};

// Takes one byte for the number of pieces (0 to 5) and one for each piece, and moves p on so that
// the next row reads fresh bytes. The bytes 8, 4, 1 give two pieces, "." and "1", so ".1". An
// exhausted input gives an empty text.
std::string Text(const uint8_t*& p, const uint8_t* end) {
  std::string t;
  const int n = p < end ? *p++ % 6 : 0;
  for (int k = 0; k < n && p < end; ++k) t += kPieces[*p++ % (sizeof kPieces / sizeof kPieces[0])];
  return t;
}

// The variables a text may name or a calculation may touch, outside those it is allowed to write.
std::string Snapshot() {
  std::string out;
  const char* const names[][2] = {{"main", "a"},    {"main", "x"},     {"main", "abc"},
                                  {"system", "\xE4\x5D"}, {"system", "\xE4\x5E"}, {"library", "keep"}};
  for (const auto& n : names) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint8_t type = 0;
    if (McsFindVariable(n[0], n[1], &type, nullptr, &data, &size) == kMcsOk)
      out += std::string(1, static_cast<char>(type)) + std::string(reinterpret_cast<const char*>(data), size);
    // A missing variable leaves only this bar, so creating or deleting one changes the snapshot
    // just as new contents do.
    out += '|';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 3 || size > 512) return 0;
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  const int command = kCommands[*p++ % (sizeof kCommands / sizeof kCommands[0])];
  const uint8_t flags = *p++;
  // Bit 0 picks the input mode, bit 1 the sheet, and bit 2 counts only with a sheet. Flags of 6
  // mean list input beside a sheet, with the rows first filled from the selection.
  const int mode = flags & 1 ? kStatInputVariable : kStatInputList;
  const bool withSheet = (flags & 2) != 0;

  AppFrame* frame = new AppFrame(UiRect::Of(0, 0, 159, 239), 80);
  UiGetObjectManager()->Add(frame, false);
  if (withSheet) {
    g_sheet = new SheetDouble(AppUpperPaneRect(), frame);
    frame->SetPaneWindow(nullptr, g_sheet, false);
    frame->SetActiveWindow(g_sheet);
    for (int r = 1; r <= 8 && p < end; ++r)
      for (int c = 1; c <= 6 && p < end; ++c) {
        const uint8_t b = *p++;
        // A multiple of 4 leaves the cell unset, a remainder of 1 gives text, the rest a number
        // from 0 to 36: 5 gives "abc", 6 gives "6" and 39 gives "2".
        if (b % 4 == 0) continue;
        g_sheet->Set(r, c, b % 4 == 1 ? "abc" : std::to_string(b % 37));
      }
    if (p + 4 <= end) {
      // The corners are drawn independently, so the second may lie above or to the left of the
      // first.
      g_sheet->Select(1 + p[0] % 8, 1 + p[1] % 6, 1 + p[2] % 8, 1 + p[3] % 6);
      p += 4;
    }
  }
  // Taken before the page exists, so that building and filling the page are held to the same rule
  // as the calculation.
  const std::string before = Snapshot();
  const UiRect rect = UiRect::Of(1, 34, 158, 200);
  StatWizardInputPage* page;
  switch (command) {
    case kStatCmdChiTest: page = new StatWizardChiTestPage(rect, withSheet); break;
    case kStatCmdOneWayAnova: page = new StatWizardOneWayAnovaPage(rect, withSheet); break;
    case kStatCmdTwoWayAnova: page = new StatWizardTwoWayAnovaPage(rect, withSheet); break;
    default: page = new StatWizardInputPage(rect, command, mode, withSheet); break;
  }
  if (command == kStatCmdTwoWayAnova) page->NextStage();
  if (withSheet && (flags & 4)) page->FillFromSelection();
  for (int k = 0; k < StatWizardInputPage::kMaxRows; ++k) {
    StatWizardRow* row = page->Row(k);
    if (!row) continue;
    if (row->Choice()) {
      if (p < end) row->Select(*p++ % 4);
    } else {
      row->SetText(Text(p, end).c_str());
    }
  }
  // Restarted here so that the steps spent on preparation do not count against the calculation.
  FuzzRestartStepBudget();
  std::vector<StatCalcParams> records;
  const int code = page->Calculate(&records);
  if (code < 0 || code > 0xFFFF) std::abort();
  if (code == 0 && records.empty()) std::abort();
  if (Snapshot() != before) std::abort();
  delete page;
  frame->Destroy(frame);
  UiMessage m;
  // Drains what the teardown left queued, so that it does not reach the next input. The sheet
  // pointer is cleared only afterwards, and the guard ends the loop if handlers keep posting.
  for (int guard = 0; guard < 1000 && UiGetMessageQueue()->TryPop(&m); ++guard) UiGetObjectManager()->Dispatch(m);
  g_sheet = nullptr;
  if (McsCheckMemory() != 0) std::abort();
  return 0;
}
