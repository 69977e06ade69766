// The spreadsheet window's menus: File, Edit, Graph and the two variants of Calc (the second
// while the engine's symbolic block is set). Each table lists its items in screen order (the
// bar left to right, each menu top to bottom) and ends with an empty entry.
#include "apps/spreadsheet/ui/sprd_window.h"
#include "cas/core/cas_settings.h"
#include "ui/ui_menu.h"

// The three variants of the line, column and bar graphs, shared with the graph window's Type
// menu.
#define SPRD_KINDS(c, s, p)                                                                              \
  {{nullptr, 1470, c, kUiMenuEnabled, nullptr}, {nullptr, 1469, s, kUiMenuEnabled, nullptr},          \
   {nullptr, 1468, p, kUiMenuEnabled, nullptr}, {nullptr, -1, 0, 0, nullptr}}
// The bound of 4 is the macro's three items plus its end entry, so adding a kind to the macro also
// means raising it here and in the two tables below.
const UiMenuLongItem kSprdLineKindMenu[4] = SPRD_KINDS(2257, 2258, 2259);
// The three tables share text numbers 1470, 1469 and 1468 and differ only in their ids, so the id
// alone tells which graph was picked: 2257 to 2259 for lines, 2260 to 2262 for columns, 2263 to
// 2265 for bars.
const UiMenuLongItem kSprdColumnKindMenu[4] = SPRD_KINDS(2260, 2261, 2262);
const UiMenuLongItem kSprdBarKindMenu[4] = SPRD_KINDS(2263, 2264, 2265);
#undef SPRD_KINDS

namespace {

constexpr uint16_t kOn = kUiMenuEnabled;
// Used for the last pair of the Graph menu. The table gives neither entry the selected flag, so
// the current choice is not recorded here.
constexpr uint16_t kRadio = kUiMenuEnabled | kUiMenuRadio;
// A separator carries an empty text while the end entry carries a null one. Both have -1 and id 0,
// so text and flags are what tell them apart.
#define SPRD_SEPARATOR {"", -1, 0, kUiMenuGroupBreak | kUiMenuSeparator, nullptr}
#define SPRD_END {nullptr, -1, 0, 0, nullptr}

// An item has either a literal text with -1 or a null text with a text number. The third value is
// its command id.
const UiMenuLongItem kFile[] = {
    {nullptr, 137, 1039, kOn, nullptr}, {nullptr, 143, 1040, kOn, nullptr}, {nullptr, 1194, 1041, kOn, nullptr},
    SPRD_SEPARATOR, {nullptr, 1613, 2636, kOn, nullptr}, {nullptr, 1615, 2638, kOn, nullptr}, SPRD_SEPARATOR,
    {nullptr, 1639, 2639, kOn, nullptr}, SPRD_END,
};

// Insert and Delete reuse text numbers 1459 and 1460 under different ids: 2601 and 2602 insert,
// 2603 and 2604 delete. Exchanging ids between the two tables would leave the menus looking right
// and acting wrongly.
const UiMenuLongItem kInsert[] = {{nullptr, 1459, 2601, kOn, nullptr}, {nullptr, 1460, 2602, kOn, nullptr}, SPRD_END};
// The third entry's id, 1029, belongs to the run 1026 to 1031 whose other members stand directly
// in the Edit menu.
const UiMenuLongItem kDelete[] = {
    {nullptr, 1459, 2603, kOn, nullptr}, {nullptr, 1460, 2604, kOn, nullptr}, {nullptr, 1461, 1029, kOn, nullptr},
    SPRD_END,
};

// The entries that open kInsert and kDelete have id 0, as they lead to a table instead of sending
// a command of their own. Those tables must be defined above this one.
const UiMenuLongItem kEdit[] = {
    {nullptr, 52, 3846, kOn, nullptr}, SPRD_SEPARATOR, {nullptr, 1430, 2627, kOn, nullptr},
    {nullptr, 1428, 2625, kOn, nullptr}, {nullptr, 1427, 2624, kOn, nullptr}, {nullptr, 1426, 2623, kOn, nullptr},
    SPRD_SEPARATOR, {nullptr, 1421, 2630, kOn, nullptr}, {nullptr, 1420, 2609, kOn, nullptr},
    {nullptr, 1419, 2608, kOn, nullptr}, {nullptr, 1418, 2607, kOn, nullptr}, {nullptr, 1417, 2606, kOn, nullptr},
    SPRD_SEPARATOR, {nullptr, 754, 0, kOn, kInsert}, {nullptr, 123, 0, kOn, kDelete}, SPRD_SEPARATOR,
    {nullptr, 44, 1026, kOn, nullptr}, {nullptr, 45, 1027, kOn, nullptr}, {nullptr, 46, 1028, kOn, nullptr},
    {nullptr, 47, 1030, kOn, nullptr}, SPRD_SEPARATOR, {nullptr, 1607, 2635, kOn, nullptr},
    {nullptr, 146, 2621, kOn, nullptr}, {nullptr, 1599, 2622, kOn, nullptr}, SPRD_SEPARATOR,
    {nullptr, 48, 1031, kOn, nullptr}, SPRD_END,
};


// The first three entries open the kind tables, and the next four act at once. The radio pair 2291
// and 2292 stands in a group of its own behind the separator.
const UiMenuLongItem kGraph[] = {
    {nullptr, 1472, 0, kOn, kSprdLineKindMenu}, {nullptr, 1475, 0, kOn, kSprdColumnKindMenu},
    {nullptr, 1473, 0, kOn, kSprdBarKindMenu}, {nullptr, 1474, 2256, kOn, nullptr},
    {nullptr, 1471, 2255, kOn, nullptr}, {nullptr, 1633, 2267, kOn, nullptr}, {nullptr, 1632, 2266, kOn, nullptr},
    SPRD_SEPARATOR, {nullptr, 1491, 2291, kRadio, nullptr}, {nullptr, 1492, 2292, kRadio, nullptr}, SPRD_END,
};

// Here an id is its text number plus 769: 545 gives 1314 and 555 gives 1324. The rule does not
// reach the two entries above this submenu in kCalc, where 543 goes with 1313 and 544 with 1312,
// so look ids up and do not compute them.
const UiMenuLongItem kRegressions[] = {
    {nullptr, 545, 1314, kOn, nullptr}, {nullptr, 546, 1315, kOn, nullptr}, {nullptr, 547, 1316, kOn, nullptr},
    {nullptr, 548, 1317, kOn, nullptr}, {nullptr, 549, 1318, kOn, nullptr}, {nullptr, 550, 1319, kOn, nullptr},
    {nullptr, 551, 1320, kOn, nullptr}, {nullptr, 552, 1321, kOn, nullptr}, {nullptr, 553, 1322, kOn, nullptr},
    {nullptr, 554, 1323, kOn, nullptr}, {nullptr, 555, 1324, kOn, nullptr}, SPRD_END,
};

// These four entries appear again in kCalcBlocked, there directly in the menu and not behind a
// submenu. A changed id has to be changed in both places.
const UiMenuLongItem kCellCalc[] = {
    {"row", -1, 302, kOn, nullptr}, {"col", -1, 301, kOn, nullptr}, {"count", -1, 303, kOn, nullptr},
    {"cellIf", -1, 304, kOn, nullptr}, SPRD_END,
};

// Holds only the list functions that kCalc does not show itself: mean, median, the quartile
// entries and the deviations are one level up. The last group, sequence and sumSeq, has no
// counterpart in kListCalcBlocked.
const UiMenuLongItem kListCalc[] = {
    {"min", -1, 367, kOn, nullptr}, {"max", -1, 366, kOn, nullptr}, SPRD_SEPARATOR, {"sum", -1, 362, kOn, nullptr},
    {"prod", -1, 361, kOn, nullptr}, {"cuml", -1, 360, kOn, nullptr}, {"\xEE\x78" "list", -1, 359, kOn, nullptr},
    {"percent", -1, 354, kOn, nullptr}, {"polyEval", -1, 353, kOn, nullptr}, SPRD_SEPARATOR,
    {"sequence", -1, 352, kOn, nullptr}, {"sumSeq", -1, 351, kOn, nullptr}, SPRD_END,
};

// The full variant: regressions in a submenu, the statistical functions directly in the menu, and
// the cell and list functions in submenus at the end.
const UiMenuLongItem kCalc[] = {
    {nullptr, 543, 1313, kOn, nullptr},
    {nullptr, 544, 1312, kOn, nullptr},
    {nullptr, 2240, 0, kOn, kRegressions},
    SPRD_SEPARATOR,
    {nullptr, 1991, 3200, kOn, nullptr},
    {nullptr, 1993, 3201, kOn, nullptr},
    {nullptr, 1994, 3202, kOn, nullptr},
    {nullptr, 2239, 3211, kOn, nullptr},
    {nullptr, 569, 1300, kOn, nullptr},
    SPRD_SEPARATOR,
    {"mean", -1, 365, kOn, nullptr},
    {"median", -1, 364, kOn, nullptr},
    {"mode", -1, 363, kOn, nullptr},
    {"Q\xEC\xF1", -1, 356, kOn, nullptr},
    {"Q\xEC\xF3", -1, 355, kOn, nullptr},
    {"percentile", -1, 414, kOn, nullptr},
    SPRD_SEPARATOR,
    {"stdDev", -1, 358, kOn, nullptr},
    {"variance", -1, 357, kOn, nullptr},
    SPRD_SEPARATOR,
    {nullptr, 2244, 0, kOn, kCellCalc},
    {nullptr, 1249, 0, kOn, kListCalc},
    SPRD_END,
};

// With the symbolic block set, the statistical functions move from the Calc menu into this list,
// under the ids they have in kCalc. It also offers dim, id 368, which the full variant lacks.
const UiMenuLongItem kListCalcBlocked[] = {
    {"min", -1, 367, kOn, nullptr}, {"max", -1, 366, kOn, nullptr}, {"mean", -1, 365, kOn, nullptr},
    {"median", -1, 364, kOn, nullptr}, {"mode", -1, 363, kOn, nullptr}, {"Q\xEC\xF1", -1, 356, kOn, nullptr},
    {"Q\xEC\xF3", -1, 355, kOn, nullptr}, {"percentile", -1, 414, kOn, nullptr}, SPRD_SEPARATOR,
    {"stdDev", -1, 358, kOn, nullptr}, {"variance", -1, 357, kOn, nullptr}, SPRD_SEPARATOR,
    {"dim", -1, 368, kOn, nullptr}, {"sum", -1, 362, kOn, nullptr}, {"prod", -1, 361, kOn, nullptr},
    {"cuml", -1, 360, kOn, nullptr}, {"\xEE\x78" "list", -1, 359, kOn, nullptr}, {"percent", -1, 354, kOn, nullptr},
    {"polyEval", -1, 353, kOn, nullptr}, SPRD_END,
};

// Compared with kCalc, the regressions submenu is gone, the cell functions come up into the menu
// itself, and the statistical functions go down into the list submenu.
const UiMenuLongItem kCalcBlocked[] = {
    {nullptr, 543, 1313, kOn, nullptr},
    {nullptr, 544, 1312, kOn, nullptr},
    SPRD_SEPARATOR,
    {nullptr, 1991, 3200, kOn, nullptr},
    {nullptr, 1993, 3201, kOn, nullptr},
    {nullptr, 1994, 3202, kOn, nullptr},
    {nullptr, 2239, 3211, kOn, nullptr},
    {nullptr, 569, 1300, kOn, nullptr},
    SPRD_SEPARATOR,
    {"row", -1, 302, kOn, nullptr},
    {"col", -1, 301, kOn, nullptr},
    {"count", -1, 303, kOn, nullptr},
    {"cellIf", -1, 304, kOn, nullptr},
    SPRD_SEPARATOR,
    {nullptr, 1249, 0, kOn, kListCalcBlocked},
    SPRD_END,
};

const UiMenuLongItem kMenus[] = {
    {nullptr, 53, 0, kOn, kFile}, {nullptr, 41, 0, kOn, kEdit}, {nullptr, 1490, 0, kOn, kGraph},
    {nullptr, 116, 0, kOn, kCalc}, SPRD_END,
};
// Differs from kMenus only in the table behind the Calc entry, so a change to File, Edit or Graph
// reaches both bars, while a new bar entry must be added to both.
const UiMenuLongItem kMenusBlocked[] = {
    {nullptr, 53, 0, kOn, kFile}, {nullptr, 41, 0, kOn, kEdit}, {nullptr, 1490, 0, kOn, kGraph},
    {nullptr, 116, 0, kOn, kCalcBlocked}, SPRD_END,
};

#undef SPRD_SEPARATOR
#undef SPRD_END

}  // namespace

// The setting is read at each call, so a pointer fetched earlier still names the variant of that
// moment. The tables are static, and the caller must not free them.
const UiMenuLongItem* SprdWindow::MenuItems() const { return CasIsSymbolicBlocked() ? kMenusBlocked : kMenus; }
