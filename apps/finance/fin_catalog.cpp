// The catalogue tables, in the order the pages show them.
#include "apps/finance/fin_catalog.h"

#include "storage/messages.h"

// Holds the constant tables behind the calculation pages and answers look-ups into them. A page's
// kind number, 0 to 15, picks a field table and a setting table by array index, so the arrays must
// keep the order of the kinds. Both sorts of table end with a -1 entry, and the scanning functions
// rely on it because no length is stored. The look-ups return pointers into these arrays, which
// lets a caller step to a neighbouring entry. The control a field gets is not stored: it is worked
// out from the kind and the id, after checking that the page has the field.
const int32_t kFinKindNames[kFinKindCount] = {1731, 1732, 1733, 1734, 1735, 1736, 1737, 1738,
                                              1739, 1740, 1741, 1742, 1743, 1744, 1745, 1567};

namespace {

// Indexed by field id, so a new id needs its label at exactly that position. Labels are not unique
// (44 and 46 share 1785, 51 and 54 share 1791), so an id cannot be recovered from a label.
constexpr int32_t kLabels[kFinFieldIdCount] = {
    1774, 1747, 1748, 1749, 1750, 1746, 1751, 1752, 1753, 1754, 1755, 1756, 1757, 1758, 1759, 1760,  // 0-15
    1761, 1762, 1763, 1764, 1765, 1766, 1767, 1768, 1769, 1770, 1771, 1772, 0,    0,    1773, 0,     // 16-31
    0,    0,    1775, 1776, 1777, 1778, 1779, 1780, 1781, 1782, 1783, 1784, 1785, 1786, 1785, 1787,  // 32-47
    1788, 1789, 1790, 1791, 1792, 1793, 1791, 1794, 1795, 1796, 1797, 1798, 1799, 1800, 1801, 1801,  // 48-63
};

// The terminator needs -1 rather than 0, because 0 is a real field id (kFinDays).
constexpr FinFieldEntry kEnd{kFinTableEnd, 0, 0};

// The label repeats the one in kLabels for the same id, while the help text belongs to the page:
// field 1 has help 1803 here but 2197 on the cash flow page. Entry order is what FinNextField and
// FinPreviousField follow.
const FinFieldEntry kSimpleInterest[] = {
    {0, 1774, 2084}, {1, 1747, 1803}, {2, 1748, 1804}, {3, 1749, 1805}, {4, 1750, 1806}, kEnd};
const FinFieldEntry kCompoundInterest[] = {{5, 1746, 2195}, {1, 1747, 1803}, {2, 1748, 2198}, {6, 1751, 1807},
                                           {7, 1752, 1808}, {8, 1753, 2203}, {9, 1754, 1810}, kEnd};
const FinFieldEntry kCashFlow[] = {{10, 1755, 1811}, {1, 1747, 2197},  {11, 1756, 1812},
                                   {12, 1757, 1813}, {13, 1758, 1814}, {14, 1759, 1815}, kEnd};
const FinFieldEntry kAmortization[] = {{15, 1760, 1816}, {16, 1761, 1817}, {1, 1747, 1803},  {2, 1748, 2199},
                                       {6, 1751, 2201},  {8, 1753, 1809},  {9, 1754, 1810},  {17, 1762, 1818},
                                       {18, 1763, 1819}, {19, 1764, 1820}, {20, 1765, 1821}, {21, 1766, 1822},
                                       kEnd};
const FinFieldEntry kInterestConversion[] = {{5, 1746, 1810}, {22, 1767, 1823}, {23, 1768, 1824}, kEnd};
const FinFieldEntry kCostSellMargin[] = {{24, 1769, 1825}, {25, 1770, 1826}, {26, 1771, 1827}, kEnd};
// Each date takes three consecutive entries, of which only the month carries a label; the 0 in the
// day and year entries makes FinFieldLabelText return an empty text.
const FinFieldEntry kDayCount[] = {{27, 1772, 2085}, {28, 0, 2086},    {29, 0, 2277},    {30, 1773, 2085},
                                   {31, 0, 2086},    {32, 0, 2277},    {0, 1774, 1830},  {34, 1775, 1831},
                                   {35, 1776, 1832}, kEnd};
const FinFieldEntry kDepreciation[] = {{5, 1746, 2088},  {1, 1747, 1803},  {2, 1748, 2200},  {7, 1752, 2202},
                                       {36, 1777, 1833}, {37, 1778, 1834}, {38, 1779, 1835}, {39, 1780, 1836},
                                       {40, 1781, 1837}, {41, 1782, 1838}, {42, 1783, 1839}, kEnd};
const FinFieldEntry kBond[] = {{27, 1772, 2085}, {28, 0, 2086},    {29, 0, 2087},    {30, 1773, 2085},
                               {31, 0, 2086},    {32, 0, 2087},    {5, 1746, 2196},  {42, 1783, 2089},
                               {43, 1784, 1840}, {44, 1785, 1841}, {45, 1786, 1842}, {18, 1763, 2090},
                               {24, 1769, 2091}, kEnd};
const FinFieldEntry kBreakEven[] = {{46, 1785, 1843}, {47, 1787, 1844}, {48, 1788, 1845}, {49, 1789, 1846},
                                    {50, 1790, 1847}, {51, 1791, 1848}, {52, 1792, 1849}, kEnd};
const FinFieldEntry kMarginOfSafety[] = {{53, 1793, 1850}, {54, 1791, 2092}, {55, 1794, 1851}, kEnd};
const FinFieldEntry kOperatingLeverage[] = {
    {53, 1793, 2093}, {56, 1795, 1852}, {48, 1788, 1845}, {57, 1796, 1853}, kEnd};
const FinFieldEntry kFinancialLeverage[] = {{58, 1797, 1854}, {59, 1798, 1855}, {60, 1799, 1856}, kEnd};
const FinFieldEntry kCombinedLeverage[] = {
    {53, 1793, 1850}, {56, 1795, 1852}, {48, 1788, 1845}, {59, 1798, 1855}, {61, 1800, 1857}, kEnd};
// Fields 62 and 63 show the same label, 1801, on this one page, so only their ids and help texts
// tell them apart.
const FinFieldEntry kQuantityConversion[] = {{53, 1793, 1850}, {46, 1785, 1843}, {62, 1801, 1858},
                                             {56, 1795, 2204}, {47, 1787, 1844}, {63, 1801, 2094}, kEnd};
// Holding just the terminator lets scans and counts run on the start page as on the others, giving
// no match and 0.
const FinFieldEntry kStartPage[] = {kEnd};

// Position is the kind number. Inserting or swapping a table here without the same change in
// kSettingTables and kFinKindNames would show one calculation's fields under another's name.
const FinFieldEntry* const kFieldTables[kFinKindCount] = {
    kSimpleInterest, kCompoundInterest, kCashFlow,          kAmortization,      kInterestConversion,
    kCostSellMargin, kDayCount,         kDepreciation,      kBond,              kBreakEven,
    kMarginOfSafety, kOperatingLeverage, kFinancialLeverage, kCombinedLeverage, kQuantityConversion,
    kStartPage};

// Short labels (tool bar) and long texts (Format tab) by option.
constexpr int32_t kDaysShort[] = {2179, 2180, 0};
// Runs parallel to kDaysShort: the same position means the same option in both.
// FinSettingOptionCount counts the short list alone, so the long list of a setting must have as
// many entries before its 0.
constexpr uint16_t kDaysLong[] = {1863, 1862, 0};
constexpr int32_t kOddShort[] = {2183, 2184, 2194, 0};
constexpr uint16_t kOddLong[] = {1865, 1866, 140, 0};
constexpr int32_t kPayShort[] = {2182, 2181, 0};
constexpr uint16_t kPayLong[] = {1869, 1868, 0};
constexpr int32_t kFreqShort[] = {2185, 2186, 0};
constexpr uint16_t kFreqLong[] = {1871, 1872, 0};
constexpr int32_t kIntervalShort[] = {2187, 2188, 0};
constexpr uint16_t kIntervalLong[] = {1875, 1874, 0};
constexpr int32_t kProfitShort[] = {2189, 2190, 0};
constexpr uint16_t kProfitLong[] = {1877, 1878, 0};
constexpr int32_t kBreakEvenShort[] = {2191, 2192, 0};
constexpr uint16_t kBreakEvenLong[] = {1880, 1881, 0};

constexpr FinSettingEntry kDaysInYear{kFinSetDaysInYear, kDaysShort, 1864, kDaysLong};
constexpr FinSettingEntry kOddPeriod{kFinSetOddPeriod, kOddShort, 1867, kOddLong};
constexpr FinSettingEntry kPaymentDate{kFinSetPaymentDate, kPayShort, 1870, kPayLong};
constexpr FinSettingEntry kFrequency{kFinSetBondFrequency, kFreqShort, 1873, kFreqLong};
constexpr FinSettingEntry kInterval{kFinSetBondInterval, kIntervalShort, 1876, kIntervalLong};
constexpr FinSettingEntry kProfit{kFinSetProfit, kProfitShort, 1879, kProfitLong};
constexpr FinSettingEntry kBreakEvenValue{kFinSetBreakEven, kBreakEvenShort, 1882, kBreakEvenLong};
// Null label lists are harmless here because the scans stop on the index before reading the rest
// of the entry.
constexpr FinSettingEntry kSettingEnd{kFinTableEnd, nullptr, 0, nullptr};

// Shared by simple interest (kind 0) and day count (kind 6), so a setting added here appears on
// both pages.
const FinSettingEntry kSettingsDays[] = {kDaysInYear, kSettingEnd};
const FinSettingEntry kSettingsCompound[] = {kOddPeriod, kPaymentDate, kSettingEnd};
const FinSettingEntry kSettingsAmortization[] = {kPaymentDate, kSettingEnd};
const FinSettingEntry kSettingsBond[] = {kDaysInYear, kFrequency, kInterval, kSettingEnd};
const FinSettingEntry kSettingsBreakEven[] = {kProfit, kBreakEvenValue, kSettingEnd};
const FinSettingEntry kSettingsNone[] = {kSettingEnd};

// Also indexed by kind. Pages without settings point to kSettingsNone instead of null, so a null
// from FinSettingTable means only that the kind is out of range.
const FinSettingEntry* const kSettingTables[kFinKindCount] = {
    kSettingsDays,      kSettingsCompound, kSettingsNone,      kSettingsAmortization, kSettingsNone, kSettingsNone,
    kSettingsDays,      kSettingsNone,     kSettingsBond,      kSettingsBreakEven,    kSettingsNone, kSettingsNone,
    kSettingsNone,      kSettingsNone,     kSettingsNone,      kSettingsNone};

bool ValidKind(int32_t kind) { return kind >= 0 && kind < kFinKindCount; }

FinControlInfo Input() { return {kFinInputNumber, 0, 0}; }
FinControlInfo Solve() { return {kFinSolveNumber, 0, 0}; }
FinControlInfo Integer(int32_t low, int32_t high) { return {kFinInputInteger, low, high}; }

// The three parts of a date; the year range is the page's.
FinControlInfo DatePart(int32_t id, int32_t firstYear, int32_t lastYear) {
  // The default case stands for the two year ids, which holds because callers test IsDatePart
  // first. The day range is the same for all months.
  switch (id) {
    case kFinD1Month: case kFinD2Month: return {kFinDatePart, 1, 12};
    case kFinD1Day: case kFinD2Day: return {kFinDatePart, 1, 31};
    default: return {kFinDatePart, firstYear, lastYear};
  }
}

// Depends on the six date ids being consecutive, 27 to 32.
bool IsDatePart(int32_t id) { return id >= kFinD1Month && id <= kFinD2Year; }

}  // namespace

const char* FinKindName(int32_t kind) { return ValidKind(kind) ? MsgGetText(kFinKindNames[kind]) : ""; }

// Kind 6, for example, gives command 2906.
int32_t FinKindCommand(int32_t kind) { return kind >= 0 && kind < kFinStartPage ? 2900 + kind : 0; }

int32_t FinFieldLabelMessage(int32_t id) { return id >= 0 && id < kFinFieldIdCount ? kLabels[id] : 0; }

const FinFieldEntry* FinFieldTable(int32_t kind) { return ValidKind(kind) ? kFieldTables[kind] : nullptr; }

const FinSettingEntry* FinSettingTable(int32_t kind) { return ValidKind(kind) ? kSettingTables[kind] : nullptr; }

FinControlInfo FinFieldControl(int32_t kind, int32_t id) {
  // An invalid kind yields a null table, which FinFindField turns into null, so both bad kinds and
  // foreign ids leave here with kFinNoControl. Without this test the default case below would hand
  // a solve control to any id.
  if (!FinFindField(FinFieldTable(kind), id)) return {};
  switch (kind) {
    case kFinSimpleInterest:
      return id == kFinSi || id == kFinSfv ? Solve() : Input();
    case kFinCompoundInterest:
      // Only the two per-year counts are plain inputs; the five other fields of this page can each
      // be solved from the rest.
      return id == kFinPy || id == kFinCy ? Integer(1, 9999) : Solve();
    case kFinCashFlow:
      if (id == kFinCash) return {kFinCashEntry, 0, 0};
      return id == kFinRate ? Input() : Solve();
    case kFinAmortization:
      if (id == kFinPm1 || id == kFinPm2 || id == kFinPy || id == kFinCy) return Integer(1, 9999);
      // Works by id order: the results are 17 to 21, while the inputs left at this point are 1, 2
      // and 6. A new input with a higher id would wrongly become solvable.
      return id >= kFinBal ? Solve() : Input();
    case kFinInterestConversion:
      return id == kFinN ? Input() : Solve();
    case kFinDayCount:
      if (IsDatePart(id)) return DatePart(id, 1901, 2099);
      if (id == kFinDays) return {kFinSolveInteger, 0, 0};
      return {};  // the two date shifts: solve labels only
    case kFinDepreciation:
      if (id == kFinJ) return Integer(1, 256);
      if (id == kFinYr1) return Integer(1, 12);
      // Ids 38 to 41 are the four depreciation methods and must stay consecutive for this range
      // test.
      return id >= kFinSl && id <= kFinDb ? Solve() : Input();
    case kFinBond:
      // The bond page accepts a narrower span of years than the day count page.
      if (IsDatePart(id)) return DatePart(id, 1902, 2097);
      return id == kFinBondPrc || id == kFinYld ? Solve() : Input();
    default:
      return Solve();  // cost/sell/margin, break-even, margin of safety, leverages, quantities
  }
}

// Derived from the control, so a field whose control changes in FinFieldControl changes here too.
// The two date shifts are named separately because they can be solved for yet have no value field.
bool FinFieldSolvable(int32_t kind, int32_t id) {
  const FinControlInfo info = FinFieldControl(kind, id);
  if (info.sort == kFinSolveNumber || info.sort == kFinSolveInteger) return true;
  return kind == kFinDayCount && (id == kFinD2FromD1 || id == kFinD1FromD2);
}

// The first match wins. Asking for -1 gives null, so the terminator is never returned as a field.
const FinFieldEntry* FinFindField(const FinFieldEntry* table, int32_t id) {
  if (!table || id == kFinTableEnd) return nullptr;
  for (const FinFieldEntry* e = table; e->id != kFinTableEnd; ++e)
    if (e->id == id) return e;
  return nullptr;
}

const char* FinFieldLabelText(const FinFieldEntry* table, int32_t id) {
  const FinFieldEntry* e = FinFindField(table, id);
  // A label of 0 is caught here, so no message is looked up for it.
  return e && e->label ? MsgGetText(e->label) : "";
}

int32_t FinFieldHelp(const FinFieldEntry* table, int32_t id) {
  const FinFieldEntry* e = FinFindField(table, id);
  return e ? e->help : 0;
}

// A null table counts as 0.
int32_t FinFieldCount(const FinFieldEntry* table) {
  int32_t n = 0;
  for (const FinFieldEntry* e = table; e && e->id != kFinTableEnd; ++e) ++n;
  return n;
}

const FinFieldEntry* FinNextField(const FinFieldEntry* table, int32_t id) {
  const FinFieldEntry* e = FinFindField(table, id);
  // Reading e[1] stays inside the table because a found entry is never the terminator, so at least
  // one more follows. On the compound interest page the field after 5 is 1; after 9 comes null.
  return e && e[1].id != kFinTableEnd ? e + 1 : nullptr;
}

const FinFieldEntry* FinPreviousField(const FinFieldEntry* table, int32_t id) {
  const FinFieldEntry* e = FinFindField(table, id);
  // The first entry is tested before stepping back, since e - 1 would point before the array.
  return e && e != table ? e - 1 : nullptr;
}

const FinSettingEntry* FinFindSetting(const FinSettingEntry* table, int32_t index) {
  if (!table || index == kFinTableEnd) return nullptr;
  for (const FinSettingEntry* e = table; e->index != kFinTableEnd; ++e)
    if (e->index == index) return e;
  return nullptr;
}

int32_t FinSettingPosition(const FinSettingEntry* table, int32_t index) {
  const FinSettingEntry* e = FinFindSetting(table, index);
  // The distance from the table's start plus one: on the bond page the bond frequency setting is
  // second, giving 2. That leaves 0 free to mean absent.
  return e ? static_cast<int32_t>(e - table) + 1 : 0;
}

int32_t FinSettingCount(const FinSettingEntry* table) {
  int32_t n = 0;
  for (const FinSettingEntry* e = table; e && e->index != kFinTableEnd; ++e) ++n;
  return n;
}

const FinSettingEntry* FinSettingAt(const FinSettingEntry* table, int32_t k) {
  // Inverse of FinSettingPosition. A null table has count 0, so no k passes the test and no null
  // pointer is offset.
  return k >= 1 && k <= FinSettingCount(table) ? table + (k - 1) : nullptr;
}

int32_t FinSettingOptionCount(const FinSettingEntry* entry) {
  int32_t n = 0;
  // Handles both a null entry and the null list of a terminator as 0 options; the odd-period
  // setting gives 3.
  for (const int32_t* p = entry ? entry->shortLabels : nullptr; p && *p; ++p) ++n;
  return n;
}
