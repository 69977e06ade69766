// Random sequences of ticks, selections, scrolls, filter changes, copies,
// moves, renames and deletes over a random memory: after every step the
// store passes its check and the rows show exactly what the store holds.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "apps/main/varmgr/var_operations.h"
#include "apps/main/varmgr/var_rows.h"
#include "apps/main/varmgr/var_windows.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"
#include "ui/screen_test_util.h"
#include "ui/ui_message.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

// Confirms every box at once, so the random steps run without waiting, and a refused item does not
// end a command early as Cancel would.
int AnswerOk(const SysMessageBox&) { return kSysBoxOk; }

// Record names of eight bytes have no terminator within the field, so the length is capped.
std::string Name8(const char* name) { return std::string(name, strnlen(name, 8)); }

// Each row has a block of 16 codes, starting one block above the base, so n must stay below 16.
// Row 0 with n = 9 gives base + 25, and row 2 with n = 11 gives base + 59.
uint16_t RowSignal(int row, int n) { return static_cast<uint16_t>(kUiMsgSignalBase + 16 * (row + 1) + n); }

class VarRandomTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    InstallHandheldSoftware();
    WindowSystemFixture::SetUp();
    SysSetMessageBoxHook(AnswerOk);
  }
  void TearDown() override {
    SysSetMessageBoxHook(nullptr);
    WindowSystemFixture::TearDown();
  }

  // Folders with variables of several kinds, some locked.
  static void RandomMemory(std::mt19937& rng) {
    for (int f = 0; f < 7; ++f) {
      // "main" exists after formatting, so only fold1 to fold6 are created.
      const std::string folder = f == 0 ? "main" : "fold" + std::to_string(f);
      if (f) {
        ASSERT_EQ(McsCreateFolder(folder.c_str()), kMcsOk);
      }
      const int n = static_cast<int>(rng() % 20);
      for (int v = 0; v < n; ++v) {
        // Up to 19 draws from 40 names repeat now and then, so a write can meet an existing and
        // perhaps locked variable. The results of these writes are therefore not asserted.
        const std::string name = "v" + std::to_string(rng() % 40);
        switch (rng() % 4) {
          case 0: McsCreateList(folder.c_str(), name.c_str(), 12, 1 + rng() % 4, 1); break;
          case 1: McsWriteVariable(folder.c_str(), name.c_str(), 5, 4, "ab\0"); break;
          // Seven characters and the terminator make up the 8 bytes. The type is any number from 0
          // to 99, so the listing also meets types with no special content behind them.
          case 2: McsWriteVariable(folder.c_str(), name.c_str(), static_cast<uint8_t>(rng() % 100), 8, "\x01\x02\x03\x04xyz"); break;
          default: {
            const uint8_t zero[12] = {};
            McsWriteVariable(folder.c_str(), name.c_str(), 1, 12, zero);
          }
        }
        if (rng() % 6 == 0) McsLockVariable(folder.c_str(), name.c_str());
      }
    }
  }

  // Lists the folders afresh from the store and compares them with the rows, so a window that kept
  // stale records is caught. It expects a window that has just been refreshed.
  static void CheckFolderRows(const VarMgrWindow& window, int step) {
    ASSERT_EQ(McsCheckMemory(), kMcsOk) << "step " << step;
    std::vector<VarMgrFolderRecord> records(89);
    const int n = VarMgrListStoreFolders(reinterpret_cast<uint8_t*>(records.data()), 0);
    // Ticking a folder adds the cursor mark without taking it from the
    // others; the rows show one selection: the last marked row's.
    int selected = -1;
    // Later rows overwrite earlier ones: with marks on visible rows 1 and 4, selected ends as 4.
    // Marks scrolled out of view do not count, and -1 means that no visible row is selected.
    for (int i = 0; i < kVarMgrRows && window.Position() + i < n; ++i)
      if (records[window.Position() + i].flags & 0x40) selected = i;
    for (int i = 0; i < kVarMgrRows; ++i) {
      const int at = window.Position() + i;
      const VarMgrRow* row = window.Row(i);
      // Rows beyond the last folder must be blank, so names left over from a longer list count as
      // errors.
      if (at >= n) {
        EXPECT_EQ(row->Name(), "") << "step " << step << " row " << i;
        continue;
      }
      EXPECT_EQ(row->Name(), Name8(records[at].name)) << "step " << step << " row " << i;
      EXPECT_EQ(row->IsTicked(), (records[at].flags & 0x80) != 0) << "step " << step << " row " << i;
      EXPECT_EQ(row->IsSelected(), i == selected) << "step " << step << " row " << i;
    }
  }

  static void CheckVarRows(const VarMgrVarListWindow& list, int step) {
    ASSERT_EQ(McsCheckMemory(), kMcsOk) << "step " << step;
    VarMgrVarList expected;
    // Uses the window's own folder and filter, so the count text has to give the number of
    // filtered rows, not of all variables in the folder.
    const int n = VarMgrListVariables(&expected, list.FolderName().c_str(), list.Filter());
    EXPECT_EQ(list.CountText(), std::to_string(n) + "Vars") << "step " << step;
    for (int i = 0; i < kVarMgrRows; ++i) {
      const int at = list.Position() + i;
      const VarMgrRow* row = list.Row(i);
      if (at >= n) {
        EXPECT_EQ(row->Name(), "") << "step " << step << " row " << i;
        continue;
      }
      const VarMgrVarRecord& r = expected.records[static_cast<size_t>(at)];
      EXPECT_EQ(row->Name(), Name8(r.name)) << "step " << step << " row " << i;
      EXPECT_EQ(row->IsTicked(), (r.flags & 0x80) != 0) << "step " << step << " row " << i;
    }
  }
};

TEST_F(VarRandomTest, RandomStepsKeepTheStoreWholeAndTheRowsTrue) {
  // The seed is fixed and the generator's sequence is defined by the C++ standard, so the numbers
  // drawn are the same on each run.
  std::mt19937 rng(96);
  RandomMemory(rng);
  VarMgrWindow window;
  for (int step = 0; step < 300; ++step) {
    UiMessage m;
    const int row = static_cast<int>(rng() % kVarMgrRows);
    switch (rng() % 6) {
      // The signal depends on the row's present state: 10 for a ticked row and 9 for an unticked
      // one, so the step flips the tick.
      case 0: m.type = RowSignal(row, window.Row(row)->IsTicked() ? 10 : 9); break;
      case 1: m.type = RowSignal(row, 11); break;
      // Targets reach 19 although there are at most seven folders, so scrolling past the end is
      // tried as well. The check reads the position back from the window.
      case 2: window.ScrollTo(static_cast<int>(rng() % 20)); break;
      case 3: window.Command(rng() % 2 ? 2107 : 2108); break;
      case 4: {
        // Delete the ticked folders (or the cursor folder).
        char cursor[9] = {};
        // Fills in the name of the cursor folder, which the delete falls back on when nothing is
        // ticked.
        VarMgrCountMarkedFolders(cursor);
        VarMgrDeleteFoldersConfirmed(window.Records(), window.Count(), cursor);
        window.Refresh();
        break;
      }
      default: {
        // A folder's variable list: a few steps inside it.
        const VarMgrRow* r = window.Row(row);
        // A blank row has no folder behind it, so the list opens on "main" instead.
        const std::string folder = r->Name().empty() ? "main" : r->Name();
        VarMgrVarListWindow list(&window, folder.c_str());
        // Leaves only the switch: the main window is still refreshed and checked after this step.
        if (!list.HasRows()) break;
        for (int inner = 0; inner < 8; ++inner) {
          UiMessage im;
          const int vrow = static_cast<int>(rng() % kVarMgrRows);
          char cursor[9] = {};
          switch (rng() % 8) {
            case 0: im.type = RowSignal(vrow, list.Row(vrow)->IsTicked() ? 10 : 9); break;
            case 1: im.type = RowSignal(vrow, 11); break;
            case 2: list.ScrollTo(static_cast<int>(rng() % 20)); break;
            case 3: {
              // A filter change clears the folder's ticks, as the dialog's OK does.
              McsClearFolderVarsMark80(folder.c_str());
              list.Command(rng() % 2 ? 2118 : 2119);
              break;
            }
            case 4:
              VarMgrCountMarkedVars(list.List(), cursor);
              // The target may be the folder itself, which must change nothing, or fold2 after an
              // earlier step has deleted it.
              VarMgrTransferVariables(folder.c_str(), list.List(), cursor, rng() % 2 ? "main" : "fold2", rng() % 2);
              break;
            case 5: {
              char renamed[9] = {};
              // The names r0 to r29 are few enough to collide with earlier renames, so refusals
              // come up as well as successes.
              std::snprintf(renamed, sizeof renamed, "r%u", static_cast<unsigned>(rng() % 30));
              VarMgrCountMarkedVars(list.List(), cursor);
              // An empty cursor name means there is no variable to rename.
              if (cursor[0]) VarMgrRenameVariableTo(folder.c_str(), cursor, renamed);
              break;
            }
            case 6:
              VarMgrCountMarkedVars(list.List(), cursor);
              VarMgrDeleteVariablesConfirmed(folder.c_str(), list.List(), cursor);
              break;
            default: list.Command(rng() % 2 ? 2111 : 2110);  // lock or unlock
          }
          // Only the tick and select steps set a type. The others have already acted directly and
          // send no message.
          if (im.type) list.Message(im);
          // Transfers, renames and deletes change the store without going through this window, so
          // its rows must be reread before they are compared.
          list.Refresh();
          // Joins both counters into one number for the failure text: outer step 12 with inner
          // step 3 reads as 1203.
          CheckVarRows(list, step * 100 + inner);
          // A fatal assertion inside a helper ends only that helper, so the test has to ask for it
          // and stop by itself.
          if (HasFatalFailure()) return;
        }
        break;
      }
    }
    if (m.type) window.Message(m);
    // By now the variable list has gone out of scope, and its steps may have changed the folders'
    // contents, so the main window is reread before its rows are checked.
    window.Refresh();
    CheckFolderRows(window, step);
    if (HasFatalFailure()) return;
  }
}

}}  // namespace
