// The sequence table's window.
#include "apps/graph/sequence_table_window.h"

#include <algorithm>
#include <cstring>

#include "apps/graph/app_open_window.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/sequence_table.h"
#include "apps/graph/graph_services.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/tool_bar.h"
#include "ui/ui_controls.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"

namespace {

// Shows the sequence table in a window and rebuilds it on commands and change notifications.
// Message turns a command into a table kind or a rebuild, Build reloads the items and has
// SequenceTableBuild fill the matrix, and the grid is then made anew from it. The column methods
// share tableKind and items.derivatives with the build, so both must be set before the grid is
// rebuilt.
constexpr uint16_t kSep = kUiMenuGroupBreak | kUiMenuSeparator;
constexpr uint16_t kOn = kUiMenuEnabled;
constexpr uint16_t kNotification = 3841;

#define ITEM(text, id) {text, -1, id, kOn, nullptr}
#define END {nullptr, -1, 0, 0, nullptr}
// The menus in screen order: the bar left to right, each menu top to bottom.
const UiMenuLongItem kDiamond[] = {
    ITEM("Table to List", 3119), ITEM("ReTable", 3115), ITEM("Delete Table", 3113), ITEM("Link", 3010), END,
};
const UiMenuLongItem kGraph[] = {ITEM("G-Connect", 3111), ITEM("G-Plot", 3112), END};
const UiMenuLongItem kEdit[] = {
    ITEM("Cut", 1026), ITEM("Copy", 1027), ITEM("Paste", 1028), ITEM("Select All", 1030), {"", -1, 0, kSep, nullptr},
    ITEM("Clear All", 1914), END,
};
const UiMenuLongItem kBar[] = {
    {"Edit", -1, 0, kOn, kEdit}, {"Graph", -1, 0, kOn, kGraph}, {"\xEE\x83", -1, 0, kOn, kDiamond}, END,
};
#undef ITEM
#undef END

// Message opens a window for these commands itself, except 1905, which goes on to TableWindow.
const uint16_t kToolCommands[] = {3111, 3112, 3189, 210, 1905, 3006, 216};

}  // namespace

TableWindowAlt::TableWindowAlt(const UiRect& rect, AppFrame* frame) : TableWindow(rect, frame, kSequenceMode) {
  std::strcpy(tableName, kSequenceTable);
  // A set change bit means the stored table may no longer fit, so it is dropped before TableExists
  // is asked.
  if (McsTestAndClearAppChangeBit(kNumber)) McsDeleteVariable(tableFolder, tableName);
  if (TableExists()) {
    items.derivatives = StupGetFlag(7) != 0 ? 1 : 0;
    LoadItems();
    lastBuildCommand = 3115;
    // The kind is clamped because it sets the column count and indexes the header names, which
    // cover only 0 to 4.
    tableKind = std::clamp(SequenceGetItem4(), 0, 4);
  }
  Resize(rect);
  RebuildGrid();
  RefreshCells();
}

int TableWindowAlt::LoadItems() {
  // The sum flag is kept across the call, because SequenceLoadItems clears the items first.
  const int derivatives = items.derivatives;
  const int code = SequenceLoadItems(&items);
  items.derivatives = derivatives;
  return code;
}

int TableWindowAlt::ColumnsPerItem() const { return SequenceColumnsPerItem(tableKind, items.derivatives); }

// The n column counts as item 0. With 4 columns per item, column 5 is item 1, and
// FirstColumnOfItem(1) gives 5 again.
int TableWindowAlt::ItemOfColumn(int column) const { return column <= 0 ? 0 : (column - 1) / ColumnsPerItem(); }

int TableWindowAlt::FirstColumnOfItem(int item) const { return item * ColumnsPerItem() + 1; }

void TableWindowAlt::ColumnHeader(int column, char* out) const {
  SequenceColumnHeader(items, tableKind, column, out);
}

void TableWindowAlt::ShowColumnFormula(int column) {
  char text[512];
  SequenceColumnFormula(items, tableKind, column, text, sizeof text);
  if (Grid()) Grid()->FormulaLine()->SetText(text);
}

int TableWindowAlt::Build() {
  items.derivatives = StupGetFlag(7) != 0 ? 1 : 0;
  LoadItems();
  if (items.count == 0) {
    ClearTable();
    ShowError(kSeqNoSequence);
    lastBuildCommand = 0;
    return kSeqNoSequence;
  }
  // The flag passed here is the one the column methods use, so the matrix layout and the headers
  // agree.
  const int code = SequenceTableBuild(tableKind, items.derivatives);
  if (code) {
    ClearTable();
    ShowError(code);
    lastBuildCommand = 0;
    return code;
  }
  ResetCursor();
  RebuildGrid();
  RefreshCells();
  lastBuildCommand = 3115;
  return 0;
}

int16_t TableWindowAlt::Message(UiMessage& m) {
  if (m.type == kNotification) {
    const uint16_t n = m.data;
    if (n == 1904 || n == 1907 || n == 1910 || n == 1911 || n == 1914) {
      if (n == 1907 || n == 1911) AppStatusBar::RefreshIfBar(StatusLine());
      AppFrame* frame = Frame();
      MessageQueue* q = UiGetMessageQueue();
      // Only the active window with an empty queue asks for a rebuild, and it does so by a posted
      // command, not at once. Otherwise the notification is used up without one.
      if (frame && frame->Active() == this && (!q || q->PendingCount() == 0)) {
        PostSelf(3115);
        NotifyGraph();
      }
      return 1;
    }
  }
  // A command arrives as 136 + 16 * command, so 3115 comes as type 49976; other types go to the
  // base class.
  if (m.type >= 136 && (m.type - 136) % 16 == 0) {
    const uint16_t command = static_cast<uint16_t>((m.type - 136) / 16);
    if (command >= 3104 && command <= 3108) {
      // Commands 3104 to 3108 are the kinds 0 to 4; the choice is stored so that the constructor
      // can restore it.
      tableKind = command - 3104;
      SequenceSetItem4(tableKind);
      Build();
      return 1;
    }
    switch (command) {
      case 3115:
        NotifyGraph();
        Build();
        return 1;
      case 210:
      case 216:
      case 3006:
      case 3111:
      case 3112:
      case 3189: AppOpenWindow(command, 0, 1); return 1;
      case 3102:
      case 3114: Build(); return 1;
      default: break;
    }
  }
  return TableWindow::Message(m);
}

void TableWindowAlt::FillToolBar(ToolBar* bar) {
  GraphAddToolButtons(bar, kToolCommands);
}

const UiMenuLongItem* TableWindowAlt::MenuItems() const { return kBar; }
