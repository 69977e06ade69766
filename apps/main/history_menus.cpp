// Main's menu bar: "Edit", the Action menu of the engine's tables and the Interactive tree,
// chosen by the symbolic block. The tables of both trees are stored last entry first; the
// bar's tables are in screen order, so they are turned round here once.
#include <cstdint>
#include <deque>
#include <vector>

#include "apps/main/history_window.h"
#include "apps/main/interactive_menu.h"
#include "cas/applayer/action_menu.h"
#include "cas/core/cas_settings.h"
#include "ui/ui_menu.h"

namespace {

using Table = std::vector<UiMenuLongItem>;
// A submenu nested deeper than this gets a null table, which also ends the recursion if a table
// leads back to itself.
constexpr int kMaxDepth = 8;

// Tables live as long as the program: menu bars point into them.
std::deque<Table>& Store() {
  // Adding to the end of a deque does not move the tables already in it, so item pointers handed
  // out earlier stay good.
  static std::deque<Table> tables;
  return tables;
}

// Both fields must be zero: an entry with command 0, such as a submenu heading, needs some flag
// set or the count stops at it.
template <typename Entry>
bool IsEndEntry(const Entry& e) {
  return e.command == 0 && e.flags == 0;
}

// Counts up to the end entry, then copies from the last entry to the first. A submenu is built
// before its own row is pushed, so the row points at a finished table. An empty list gives just
// the terminator row.
template <typename Entry>
const UiMenuLongItem* Reversed(const Entry* list, int depth) {
  if (!list || depth > kMaxDepth) return nullptr;
  int n = 0;
  while (!IsEndEntry(list[n])) ++n;
  Table table;
  for (int i = n - 1; i >= 0; --i) {
    const Entry& e = list[i];
    if (e.flags & Entry::kSeparator) {
      table.push_back({"", -1, 0, kUiMenuGroupBreak | kUiMenuSeparator, nullptr});
      continue;
    }
    const UiMenuLongItem* sub = Reversed(e.submenu, depth + 1);
    const char* text = e.submenu ? nullptr : (e.name ? e.name : nullptr);
    // A submenu heading is labelled by its message number. A plain entry uses its name with
    // message -1, or its message number when it has no name.
    table.push_back({text, e.submenu ? e.message : (text ? -1 : e.message), e.command, kUiMenuEnabled, sub});
  }
  table.push_back({nullptr, -1, 0, 0, nullptr});
  // Moved into the store once complete: another row added later could reallocate the items and
  // leave the returned pointer dangling.
  Store().push_back(std::move(table));
  return Store().back().data();
}

// Works as Reversed does, but hands on the title number even when the entry has a text. A null
// submenu comes back as null, which makes a plain row.
const UiMenuLongItem* ActionTable(const ActionMenuEntry* list, int depth) {
  if (!list || depth > kMaxDepth) return nullptr;
  int n = 0;
  while (!(list[n].command == 0 && list[n].flags == 0)) ++n;
  Table table;
  for (int i = n - 1; i >= 0; --i) {
    const ActionMenuEntry& e = list[i];
    if (e.flags & ActionMenuEntry::kSeparator) {
      table.push_back({"", -1, 0, kUiMenuGroupBreak | kUiMenuSeparator, nullptr});
      continue;
    }
    table.push_back({e.submenu ? nullptr : e.text, e.title, e.command, kUiMenuEnabled, ActionTable(e.submenu, depth + 1)});
  }
  table.push_back({nullptr, -1, 0, 0, nullptr});
  Store().push_back(std::move(table));
  return Store().back().data();
}

const UiMenuLongItem kEditMenu[] = {
    {nullptr, 52, 3846, kUiMenuEnabled, nullptr},
    {"", -1, 0, kUiMenuGroupBreak | kUiMenuSeparator, nullptr},
    {nullptr, 44, 1026, kUiMenuEnabled, nullptr},
    {nullptr, 45, 1027, kUiMenuEnabled, nullptr},
    {nullptr, 46, 1028, kUiMenuEnabled, nullptr},
    {nullptr, 47, 1030, kUiMenuEnabled, nullptr},
    {nullptr, 123, 1029, kUiMenuEnabled, nullptr},
    {"", -1, 0, kUiMenuGroupBreak | kUiMenuSeparator, nullptr},
    {nullptr, 1572, 2401, kUiMenuEnabled, nullptr},
    {nullptr, 48, 1914, kUiMenuEnabled, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Builds one bar with its own copies of the trees: block 2 takes the block table, 1 the reduced
// one, 0 the full one.
const UiMenuLongItem* BarFor(int block) {
  Table bar;
  bar.push_back({nullptr, 41, 0, kUiMenuEnabled, kEditMenu});
  const ActionMenuEntry* action = block == 2 ? ActionMenuBlockTable()
                                  : block == 1 ? ActionMenuReducedTable()
                                               : ActionMenuFullTable();
  bar.push_back({nullptr, 1243, 0, kUiMenuEnabled, ActionTable(action, 0)});
  // Block 1 gets no Interactive menu, so its bar is one heading shorter.
  if (block != 1)
    bar.push_back({nullptr, 1244, 0, kUiMenuEnabled,
                   Reversed(block == 2 ? InteractiveMenuReducedTree() : InteractiveMenuFullTree(), 0)});
  bar.push_back({nullptr, -1, 0, 0, nullptr});
  Store().push_back(std::move(bar));
  return Store().back().data();
}

}  // namespace

const UiMenuLongItem* ActionMenuInScreenOrder(int block) {
  // Built at the first call and kept. The order of the three must match the block numbers, since
  // the block is the index.
  static const UiMenuLongItem* tables[3] = {ActionTable(ActionMenuFullTable(), 0),
                                            ActionTable(ActionMenuReducedTable(), 0),
                                            ActionTable(ActionMenuBlockTable(), 0)};
  return tables[block == 1 || block == 2 ? block : 0];
}

const UiMenuLongItem* HistoryMenuTable(int block) {
  static const UiMenuLongItem* tables[3] = {BarFor(0), BarFor(1), BarFor(2)};
  return tables[block == 1 || block == 2 ? block : 0];
}

int HistorySymbolicBlock() {
  // The pointer's value itself is the number here and is not followed; null and values other than
  // 1 and 2 count as 0.
  const auto block = reinterpret_cast<uintptr_t>(CasGetSymbolicBlock());
  return block == 1 || block == 2 ? static_cast<int>(block) : 0;
}

const UiMenuLongItem* HistoryWindow::MenuItems() const { return HistoryMenuTable(HistorySymbolicBlock()); }
