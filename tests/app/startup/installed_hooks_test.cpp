// After the start-up every hook table and hook slot of the handheld software is filled: a lower
// layer's hook that no installer fills leaves a behaviour built but never reached by a user.
// The few slots that the start-up leaves to someone else are listed with the reason.
#include "app/startup/startup.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "apps/app_data_fixture.h"
#include "apps/geometry/window/geo_window_hooks.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/stat_graph_plot.h"
#include "apps/main/command_dialog.h"
#include "apps/main/window_classes.h"
#include "apps/spreadsheet/ui/sprd_window.h"
#include "apps/stat/app/stat_sheet_host.h"
#include "apps/stat/engine/sta_sort.h"
#include "cas/commands/finance/fin_services.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/expr_handle.h"
#include "cas/core/graph_tests.h"
#include "cas/core/numeric_services.h"
#include "cas/core/variables.h"
#include "math2d/edit/clip_item.h"
#include "math2d/edit/math_engine_services.h"
#include "math2d/widgets/folder_list.h"
#include "numtext/catalog.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_value.h"
#include "numtext/prg_services.h"
#include "numtext/store_services.h"
#include "program/prg_command_table.h"
#include "program/prg_engine_services.h"
#include "program/prg_graph_services.h"
#include "program/prg_run.h"
#include "program/prg_stat_services.h"
#include "storage/messages.h"
#include "storage/stored_expr_hook.h"
#include "storage/sys_init.h"
#include "storage/sys_services.h"
#include "ui/app_view.h"
#include "ui/field_panel.h"
#include "ui/field_services.h"
#include "ui/picture_export.h"
#include "ui/ui_dialog_keys.h"
#include "ui/ui_message.h"

namespace { inline namespace TLX_UNITY_ID {

// A table is a struct of function pointers only: its slots are read as pointer-sized words.
template <class Table>
std::vector<size_t> SlotsWhere(const Table& table, const Table* fallback) {
  static_assert(sizeof(Table) % sizeof(void*) == 0, "a hook table holds pointers only");
  constexpr size_t kSlots = sizeof(Table) / sizeof(void*);
  uintptr_t words[kSlots];
  uintptr_t stand[kSlots] = {};
  std::memcpy(words, &table, sizeof words);
  if (fallback) std::memcpy(stand, fallback, sizeof stand);
  std::vector<size_t> empty;
  for (size_t i = 0; i < kSlots; ++i)
    if (words[i] == 0 || (fallback && words[i] == stand[i])) empty.push_back(i);
  return empty;
}

#define TLX_SLOT(Table, member) (offsetof(Table, member) / sizeof(void*))

// A slot the start-up leaves empty on purpose, and why.
struct Left {
  size_t slot;
  const char* reason;
};

// Empty slots (empty: null, or still the owner's stand-in) that are not listed as left.
template <class Table>
std::string Unfilled(const Table& table, std::initializer_list<Left> left = {}, const Table* fallback = nullptr) {
  std::string found;
  for (size_t slot : SlotsWhere(table, fallback)) {
    bool excused = false;
    for (const Left& l : left) excused = excused || l.slot == slot;
    if (!excused) found += " slot " + std::to_string(slot);
  }
  return found;
}

// A setter that answers the hook it replaces is read by putting that hook straight back.
template <class Hook>
bool Installed(Hook (*set)(Hook)) {
  const Hook previous = set(nullptr);
  set(previous);
  return previous != nullptr;
}

class InstalledHooksTest : public AppDataTest {
 protected:
  void SetUp() override {
    AppDataTest::SetUp();
    InstallHandheldSoftware();
  }
};

TEST_F(InstalledHooksTest, EveryHookTableIsFilled) {
  // numtext
  EXPECT_EQ(Unfilled(CatalogGetHooks()), "") << "CatalogHooks";
  EXPECT_EQ(Unfilled(PrgServices()), "") << "PrgTextServices";
  {
    // The store services stand in for themselves when absent: filled means not a stand-in.
    const NumStoreServices installed = NumStore();
    NumSetStoreServices(nullptr);
    const NumStoreServices standIns = NumStore();
    InstallHandheldSoftware();
    EXPECT_EQ(Unfilled(installed, {}, &standIns), "") << "NumStoreServices";
  }
  // The decimal operations table is no hook: the backend chosen fills it (none for the
  // built-in routines), whatever the start-up installs.

  // ui and math2d
  {
    const FieldEngineServices fields = FieldSetEngineServices(FieldEngineServices{});
    FieldSetEngineServices(fields);
    EXPECT_EQ(Unfilled(fields), "") << "FieldEngineServices";
    const MathEngineServices math = MathSetEngineServices(MathEngineServices{});
    MathSetEngineServices(math);
    EXPECT_EQ(Unfilled(math), "") << "MathEngineServices";
  }
  EXPECT_EQ(Unfilled(ClipPictures()), "") << "ClipPictureHooks";

  // cas
  EXPECT_EQ(Unfilled(g_cas.hooks,
                     {{TLX_SLOT(CasHooks, pendingBreak), "without a poll the engine asks the store's break source"},
                      {TLX_SLOT(CasHooks, secondBreak), "only tests stop the engine at a second poll"},
                      {TLX_SLOT(CasHooks, evalHook), "the evaluator's own seam for tests"},
                      {TLX_SLOT(CasHooks, dispatchHook), "the evaluator's own seam for tests"}}),
            "")
      << "CasHooks";
  EXPECT_EQ(Unfilled(CasGetNumericServices()), "") << "CasNumericServices";
  EXPECT_EQ(Unfilled(CasGetFinServices()), "") << "CasFinServices";

  // program
  EXPECT_EQ(Unfilled(PrgGetGraphServices()), "") << "PrgGraphServices";
  EXPECT_EQ(Unfilled(PrgGetStatHooks()), "") << "PrgStatHooks";

  // apps
  {
    const StatGraphServices stat = StatSetGraphServices(StatGraphServices{});
    StatSetGraphServices(stat);
    EXPECT_EQ(Unfilled(stat), "") << "StatGraphServices";
    const GeoDiffEqFunctionHooks geo = GeoSetDiffEqFunctionHooks(GeoDiffEqFunctionHooks{});
    GeoSetDiffEqFunctionHooks(geo);
    EXPECT_EQ(Unfilled(geo), "") << "GeoDiffEqFunctionHooks";
  }
}

TEST_F(InstalledHooksTest, EveryHookSlotIsFilled) {
  struct Slot {
    const char* name;
    bool filled;
  };
  const Slot slots[] = {
      {"SysSetAnswerStoreHook", SysState().answerStore != nullptr},
      {"McsSetStoredExprConverter", McsGetStoredExprConverter() != nullptr},
      {"DecSetTextEvaluator", DecGetTextEvaluator() != nullptr},
      {"DecSetDisplayFormatter", DecGetDisplayFormatter() != nullptr},
      {"CasSetPlotTestHook", CasGetPlotTestHook() != nullptr},
      {"CasSetPxlTestHook", CasGetPxlTestHook() != nullptr},
      {"CasSetStringLeafHook", Installed(CasSetStringLeafHook)},
      {"PrgSetAppNotifyEditors", Installed(PrgSetAppNotifyEditors)},
      {"FieldSetRowLayoutFactory", Installed(FieldSetRowLayoutFactory)},
      {"VarMgrSetListFoldersHook", Installed(VarMgrSetListFoldersHook)},
      {"AppSetDefaultSetupHook", Installed(AppSetDefaultSetupHook)},
      {"AppSetSetupFormatDialogHook", Installed(AppSetSetupFormatDialogHook)},
      {"AppSetCasMemoryResetHook", Installed(AppSetCasMemoryResetHook)},
      {"AppSetVarManagerHook", Installed(AppSetVarManagerHook)},
      {"AppSetViewWindowDialogHook", Installed(AppSetViewWindowDialogHook)},
      {"AppSetOpenWindowHook", Installed(AppSetOpenWindowHook)},
      {"StatSetSheetOpenHook", Installed(StatSetSheetOpenHook)},
      {"StatSetSheetHostHook", Installed(StatSetSheetHostHook)},
      {"SetStaDistArgTextHook", Installed(SetStaDistArgTextHook)},
      {"GraphSetLinkValueSource", Installed(GraphSetLinkValueSource)},
      {"StaSetListProtectedHook", StaGetListProtectedHook() != nullptr},
      {"SprdSetGraphOpener", SprdGetGraphOpener() != nullptr},
  };
  for (const Slot& s : slots) EXPECT_TRUE(s.filled) << s.name << " is left empty by the start-up";
  for (int i = 0; i < kPrgVariableCommandCount; ++i)
    EXPECT_NE(PrgGetVariableCommand(i), nullptr) << "PrgSetVariableCommands: handler " << i;

  // Left to others, and why: each is empty after the start-up alone.
  const Slot left[] = {
      // The window system shows the store's boxes once it runs (UiSystemStart installs it).
      {"SysSetMessageBoxHook", Installed(SysSetMessageBoxHook)},
      // The host program's: its break key, its event pump, its clipboard, and the exchange
      // program's hand-over of a saved variable to the link.
      {"SysSetInterruptSource", Installed(SysSetInterruptSource)},
      {"UiSetHostClipboardHook", Installed(UiSetHostClipboardHook)},
      {"SysSetVariableStoredHook", Installed(SysSetVariableStoredHook)},
      // Test seams whose empty slot means the real thing: the wall clock, the pause of a
      // pressed button, the report of a raise outside a guarded entry, a statement budget.
      {"SysSetClockHook", Installed(SysSetClockHook)},
      {"CasSetUnguardedRaiseHook", Installed(CasSetUnguardedRaiseHook)},
      {"PrgSetStatementHook", Installed(PrgSetStatementHook)},
  };
  for (const Slot& s : left) EXPECT_FALSE(s.filled) << s.name << " is filled now: take it off the list of those left";
  // Not hooks but test seams whose default is the real thing: the modal runners of the
  // applications' dialogs (EditorSetDialogRunner, SprdSetDialogRunner, StatEditorSetDialogRunner,
  // InteractiveSetDialogRunner, NumSolveSetDialogRunner, SprdSetBinWidthRunner,
  // SprdSetViewWindowRunner) and the engine evaluators of two dialogs (EntrySetTextEvaluator,
  // SetIntervalSetEvaluator).
  // Not read here, having no getter: the host program's idle and pending pumps
  // (UiSetIdlePumpHook, UiSetPendingPumpHook) and the test seam of a pressed button's pause
  // (UiSetPressPauseHook); MsgSetAddinCallback, which only an installed add-in sets, and this
  // system installs none; the applications' data resets (AppDataAddHooks), which
  // app_data_reset_test.cpp runs through end to end.
}

} }  // namespace

// The system initialisation starts from an answer of 0, as a fresh handheld does; Main's
// history stays.
TEST_F(InstalledHooksTest, InitialisingTheSystemResetsTheAnswer) {
  ASSERT_EQ(CasStoreAnswerText("12+3"), 0);
  ASSERT_EQ(McsWriteVariable("@APLWORK", "History", 5, 4, "abc"), kMcsOk);
  ASSERT_EQ(InitSys(), kMcsOk);
  char answer[16] = {};
  CasAnswerText(answer, sizeof answer);
  EXPECT_STREQ(answer, "0");
  uint8_t* data = nullptr;
  ASSERT_EQ(McsFindVariable("@APLWORK", "History", nullptr, nullptr, &data, nullptr), kMcsOk);
  EXPECT_EQ(std::memcmp(data, "abc", 3), 0);
}
