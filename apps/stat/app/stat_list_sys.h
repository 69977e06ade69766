// The columns of the statistics list editor in "LISTSYS" and their formulas in "LISTCAL".
#pragma once

#include <cstdint>

class StatCellValue;

inline constexpr char kListSysName[] = "LISTSYS";
inline constexpr char kListCalName[] = "LISTCAL";
// "LISTSYS", type 78: u32 column count C (0 to 99), then columns 1 to 99 of 8-byte folder and
// 8-byte list names.
inline constexpr uint32_t kListSysSize = 1588;
inline constexpr int kListSysColumns = 99;

// C; 0 when "LISTSYS" is missing or damaged (another type or size, or C above 99).
int ListSysGetCount();
// Assigns column n (1 to 99) and raises C to n; false for another n or a missing or damaged
// "LISTSYS".
bool ListSysSetColumn(int n, const char* folder, const char* name);
// Keeps an intact "LISTSYS"; otherwise writes it anew with columns 1 to 6 on "system"\list1
// to list6 and C = 6. False when it cannot be written.
bool ListSysCreateDefault();
// Deletes "LISTSYS", then ListSysCreateDefault.
bool ListSysReset();
// ListSysCreateDefault: true, outputs untouched. When that fails: "system" and list n for n = 1
// to 6 (empty texts otherwise) and false.
bool ListSysDefaultColumn(int n, char* folder, char* name);
// The folder and list name (9-byte buffers) of column n; false (empty names) for n outside 1
// to 99, an unassigned column or a missing folder. A missing or damaged "LISTSYS" is rebuilt
// first; when that fails the default columns answer. With isProtected: false also for a
// missing list, and *isProtected tells whether the list is locked or protected.
bool ListSysGetColumn(int n, char* folder, char* name, bool* isProtected = nullptr);
bool ListSysColumnIsProtected(int n);
bool ListSysReadCell(int n, int m, StatCellValue* cell);
bool ListSysWriteCell(int n, int m, const StatCellValue& cell);
// Replaces a stored-expression element m (from 1) of column n by its numeric value, a real or a
// complex element. 0 also when the column is unassigned or the element is missing or no stored
// expression; 4 an unreadable element, the algebra engine's code, 23 a failed replacement, 32 a
// value that is an error value.
int ListSysEvaluateCell(int n, int m);
// Element count of the column's list; 0 when unassigned, -1 when the list is missing or no list.
int ListSysColumnLength(int n);
// 4 when the column is unassigned; else StaListCreateEmpty of its list.
int ListSysCreateColumnList(int n);
// Unassigns column n (when "LISTSYS" is intact and n is at most C); clearing column C lowers C
// to the highest column still assigned. 0 or the store's code.
int ListSysClearColumn(int n);
// 4 when unassigned; else StaListDelete of its list and, when that succeeded, ListSysClearColumn.
int ListSysDeleteColumnList(int n);
// Unassigns every column whose list is missing or no list; whether any was.
bool ListSysPurge();

// "LISTCAL": a list of texts, element n - 1 the formula of column n.
// Stores text (null: empty) as the formula of column n (1 to 99), creating and growing the list.
bool ListCalSetFormula(int n, const char* text);
// The formula of column n in main memory (valid until it next changes); null when n is outside
// 1 to 99 or the element is missing, no text or not terminated inside its bytes.
const char* ListCalGetFormula(int n);
int ListCalDelete();
