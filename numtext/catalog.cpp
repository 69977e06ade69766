// The catalogue lists of the soft keyboard, their ordering and page filling.
#include "numtext/catalog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "numtext/mbtext.h"
#include "numtext/tokens_data.h"

namespace {

// An entry left null is a hook that is not installed, so the code here tests each pointer before
// calling through it.
CatalogHooks g_hooks;

struct CatalogEntry {
  const char* name;
  uint8_t style;  // 0 name, 1 name and "(", 2 name and blank, 3 blank, name, blank
};

// The cast matters where char is signed: a lead byte of 0xEE would otherwise read as negative and
// fail the comparisons with 0xEE.
inline uint8_t At(const char* p, int i) { return static_cast<uint8_t>(p[i]); }

bool SymbolicBlocked() { return g_hooks.symbolicBlocked && g_hooks.symbolicBlocked(); }

bool IsOneOf(const char* name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (std::strcmp(name, n) == 0) return true;
  return false;
}

// The merged list of every function, system variable and command, in
// catalogue order, for both states of the algebra block.
std::vector<CatalogEntry> BuildAllList(bool blocked) {
  using namespace tokens_data;
  std::vector<CatalogEntry> all;
  for (const auto& f : kFunctionRows) {
    // In the blocked state two names depart from the row's own flag: impDiff stays whatever its
    // flag says, and FFT goes whatever its flag says. FunctionList follows the flag alone, so the
    // two lists can differ.
    const bool keep = blocked ? (!f.blocked || std::strcmp(f.name, "impDiff") == 0) &&
                                    std::strcmp(f.name, "FFT") != 0
                              : true;
    if (!keep) continue;
    // Functions get "(" unless named below. These exceptions hold for the merged list only;
    // FunctionList gives every row style 1.
    uint8_t style = 1;
    if (IsOneOf(f.name, {"cmpdFV", "cmpdIR", "cmpdN", "cmpdPmt", "cmpdPV"})) style = 0;
    if (IsOneOf(f.name, {"convEff", "convNom"})) style = 2;
    all.push_back({f.name, style});
  }
  for (const char* v : kSysVarRows) {
    if (blocked && IsOneOf(v, {"sp\xED\xE6", "s\xED\xE6\xEC\xF1", "s\xED\xE6\xEC\xF2"})) continue;
    all.push_back({v, 0});
  }
  for (const auto& c : kCommandRows) all.push_back({c.name, c.style});
  // The sort is stable, so names that compare equal keep the order of the loops above: function,
  // then system variable, then command. CatalogFillPage searches this list by halving and relies
  // on it being sorted by CatalogCompareNames.
  std::stable_sort(all.begin(), all.end(), [](const CatalogEntry& a, const CatalogEntry& b) {
    return CatalogCompareNames(a.name, b.name) < 0;
  });
  return all;
}

// Both lists are built on the first call and kept for the rest of the run, so a change of the
// blocked state only selects the other one. Callers get a reference to the shared list and must
// copy it before adding to it.
const std::vector<CatalogEntry>& AllList(bool blocked) {
  static const std::vector<CatalogEntry> open = BuildAllList(false);
  static const std::vector<CatalogEntry> closed = BuildAllList(true);
  return blocked ? closed : open;
}

std::vector<CatalogEntry> FunctionList(bool blocked) {
  std::vector<CatalogEntry> list;
  for (const auto& f : tokens_data::kFunctionRows)
    if (!blocked || !f.blocked) list.push_back({f.name, 1});
  return list;
}

// Row text of an entry, cut at a character boundary to fit its 19 bytes.
void WriteRow(char* row, const char* name, uint8_t style) {
  char text[64] = {};
  char* p = text;
  if (style == 3) *p++ = ' ';
  // The three bytes held back are for the leading blank, the trailing "(" or blank, and the
  // terminator, so the decorated name fits in text before the final cut to the row.
  MbStrCopyBounded(p, static_cast<int>(sizeof text - 3), name);
  p += MbStrLength(p);
  if (style == 1) *p++ = '(';
  if (style == 2 || style == 3) *p++ = ' ';
  *p = 0;
  MbStrCopyBounded(row, kCatalogRowBytes, text);
}

// The name's first letter for the catalogue keys (lower case), or 0.
char FirstLetter(const char* name) {
  // Symbol pairs that stand for a letter are folded onto it: 0xEE 0x03 and 0xEE 0x02 followed by
  // '^' give 'e', 0xEE 0x01 gives 'i'. Another character after 0xEE 0x02 gives 0.
  const uint8_t b = At(name, 0);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b);
  if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 0x20);
  if (b == 0xEE) {
    const uint8_t s = At(name, 1);
    if (s == 0x03) return 'e';
    if (s == 0x02 && At(name, 2) == '^') return 'e';
    if (s == 0x01) return 'i';
  }
  return 0;
}

// Lower ranks sort first. Letters take 0 to 6, wide letters 7, the 23 listed symbols 10 to 32 and
// everything else 40, so a longer symbol table must stay below 40.
int CatalogRank(const char* name) {
  static const char* const kSymbols[] = {
      "+", "\xEE\x10", "/", "^", "^2", "^(-1)", "=", "\xEE\x11", "<", ">", "\xEE\x12", "\xEE\x13",
      "!", "%", "|", "\xEE\x07", "\xEE\x06", "\xEE\x0F", "#", "'", "\"", "\xEE\x04", "\xEE\x05"};
  const uint8_t b = At(name, 0);
  const uint8_t s = b == 0xEE ? At(name, 1) : 0;
  if ((b >= 'a' && b <= 'd') || (b >= 'A' && b <= 'D')) return 0;
  if (b == 0xEE && s == 0x03) return 1;
  // This test has to come before the e-h range below, which also includes 'E'.
  if (b == 'E') return 2;
  if (b == 0xEE && s == 0x02 && At(name, 2) == '^') return 3;
  if ((b >= 'e' && b <= 'h') || (b >= 'E' && b <= 'I')) return 4;
  if (b == 0xEE && s == 0x01) return 5;
  if ((b >= 'i' && b <= 'z') || (b >= 'J' && b <= 'Z')) return 6;
  // The whole name must match, not just its start: "^2" is entry 4 and ranks 14, while a longer
  // name beginning with "^2" matches nothing here.
  for (int i = 0; i < static_cast<int>(std::size(kSymbols)); ++i)
    if (std::strcmp(name, kSymbols[i]) == 0) return 10 + i;
  // Names outside the ranks: two-byte letters right after the letters, the
  // other symbols after the listed ones.
  return MbIsWideLetter(name) ? 7 : 40;
}

}  // namespace

// The whole table is replaced. To change one entry, start from a copy of CatalogGetHooks(), or the
// other entries are lost.
void CatalogSetHooks(const CatalogHooks* hooks) { g_hooks = hooks ? *hooks : CatalogHooks{}; }

const CatalogHooks& CatalogGetHooks() { return g_hooks; }

int CatalogLetterMatch(const char* name, char letter) {
  if (!name) return 100;
  const char first = FirstLetter(name);
  // For '*' every name with a letter counts as coming before the key, so a scan for the first
  // result of 0 or more stops at the first name without one.
  if (letter == '*') return first ? -100 : 0;
  char key = letter;
  if (key >= 'A' && key <= 'Z') key = static_cast<char>(key + 0x20);
  if (!first) return 100;
  if (first == key) return 0;
  // With key 'm', "cos" gives -100 and "sin" gives 100.
  return first < key ? -100 : 100;
}

int CatalogCompareNames(const char* a, const char* b) {
  // CatalogRank reads the bytes of the name, so a null must not reach it.
  if (!a || !b) return MbCatalogCompare(a, b);
  const int ra = CatalogRank(a), rb = CatalogRank(b);
  if (ra != rb) return ra - rb;
  return MbCatalogCompare(a, b);
}

void CatalogSortNames(CatalogName* names, int n) {
  if (!names || n <= 1) return;
  if (g_hooks.setBusy) g_hooks.setBusy(true);
  // An exchange sort over whole 9-byte slots; the number of comparisons grows with the square of
  // n, and 300 names take 44850. It orders by MbCatalogCompare alone, without the ranks.
  for (int i = 0; i < n - 1; ++i)
    for (int j = i + 1; j < n; ++j)
      if (MbCatalogCompare(names[i].data(), names[j].data()) > 0) std::swap(names[i], names[j]);
  if (g_hooks.setBusy) g_hooks.setBusy(false);
}

std::vector<CatalogName> CatalogUserNames() {
  std::vector<CatalogName> names;
  if (!g_hooks.listLibraryFunctions) return names;
  names.resize(kCatalogMaxUserNames);
  int n = g_hooks.listLibraryFunctions(names.data(), kCatalogMaxUserNames);
  // The hook's count is forced into 0 to 300 before it sizes the vector, so a negative or too
  // large answer neither reaches resize nor adds slots the hook was not offered.
  n = std::clamp(n, 0, kCatalogMaxUserNames);
  names.resize(static_cast<size_t>(n));
  for (auto& slot : names) slot.back() = 0;  // a hook's unterminated slot stays inside
  CatalogSortNames(names.data(), n);
  return names;
}

int CatalogListSize(int kind, bool blocked) {
  switch (kind) {
    case kCatalogFunctions: return static_cast<int>(FunctionList(blocked).size());
    case kCatalogSysVars: return tokens_data::kCatalogSysVarCount;
    case kCatalogCommands: return tokens_data::kCatalogCommandCount;
    case kCatalogAll: return static_cast<int>(AllList(blocked).size());
    // The user list has no fixed size, so kind 3 also answers 0.
    default: return 0;
  }
}

int CatalogFillPage(char* page, std::span<const CatalogName> userNames,
                    std::span<const CatalogLongName> extraNames, int kind, char key, int* top) {
  if (!page) return 0;
  std::memset(page, 0, kCatalogPageBytes);
  const bool blocked = SymbolicBlocked();
  // Terminated copies of the caller's slots, so that a full slot cannot run on.
  std::vector<std::string> owned;
  // The entries hold only pointers, so owned must stay alive and unchanged until the rows are
  // written.
  std::vector<CatalogEntry> list;
  auto addUser = [&](const char* slot, size_t size) {
    owned.emplace_back(slot, strnlen(slot, size));
  };
  switch (kind) {
    case kCatalogFunctions: list = FunctionList(blocked); break;
    case kCatalogSysVars:
      for (const char* v : tokens_data::kSysVarRows) list.push_back({v, 0});
      break;
    case kCatalogCommands:
      for (const auto& c : tokens_data::kCommandRows) list.push_back({c.name, c.style});
      break;
    case kCatalogUser:
      owned.reserve(userNames.size() + extraNames.size());
      for (const auto& n : userNames) addUser(n.data(), n.size());
      for (const auto& n : extraNames) addUser(n.data(), n.size());
      // The pointers are taken only after the last addUser. If owned grew later, its strings could
      // move and leave the entries pointing at freed or reused memory.
      for (const auto& s : owned) list.push_back({s.c_str(), 1});
      break;
    case kCatalogAll: {
      // This copies the shared list, so the user's names inserted below never reach the cached
      // one.
      list = AllList(blocked);
      owned.reserve(userNames.size());
      for (const auto& n : userNames) addUser(n.data(), n.size());
      for (const auto& s : owned) {
        const CatalogEntry e{s.c_str(), 1};
        // The search uses the same order the list was sorted by. upper_bound places a user's
        // function after built-in entries that compare equal, and user names that tie keep their
        // given order.
        const auto at = std::upper_bound(list.begin(), list.end(), e,
                                         [](const CatalogEntry& x, const CatalogEntry& y) {
                                           return CatalogCompareNames(x.name, y.name) < 0;
                                         });
        list.insert(at, e);
      }
      break;
    }
    // An unknown kind leaves the page cleared and *top as it was.
    default: return 0;
  }
  const int count = static_cast<int>(list.size());
  int first = top ? *top : 0;
  if (key != 0) {
    // The scan takes the first entry at or after the key, which is the right place only in a list
    // ordered by first letter. If every entry comes before the key, the position passed in *top
    // stays.
    for (int i = 0; i < count; ++i) {
      if (CatalogLetterMatch(list[i].name, key) >= 0) {
        first = i;
        break;
      }
    }
  }
  // The limit is the last entry, not the last full page: *top of 50 in a list of 40 becomes 39 and
  // shows one row. An empty list gives 0.
  first = std::clamp(first, 0, count > 0 ? count - 1 : 0);
  if (top) *top = first;
  for (int r = 0; r < kCatalogRows && first + r < count; ++r) {
    const CatalogEntry& e = list[first + r];
    WriteRow(page + r * kCatalogRowBytes, e.name, e.style);
  }
  return count;
}
