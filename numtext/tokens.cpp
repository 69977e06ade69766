// The command token table as a coalesced hash table, and its lookups by name
// and by token, the token classes and the graph-function names.
#include "numtext/tokens.h"

#include <array>
#include <cstring>

#include "numtext/tokens_data.h"

namespace {

inline uint8_t At(const char* p, int i) { return static_cast<uint8_t>(p[i]); }
inline bool IsLead(uint8_t b) { return b >= 0x80 && b <= 0xFE; }

struct Table {
  std::array<CommandTableEntry, kCommandTableSize> entries{};
  // Position of each row of the token-ordered data in entries.
  std::array<uint16_t, kCommandTableSize> byRow{};
};

// Places every name at the home entry of its hash when that is free, the rest
// in entries no name hashes to (highest first), appended to their chain. Since
// no overflow entry is a home, chains never coalesce and a lookup walks only
// names of its own hash.
Table BuildTable() {
  Table t;
  std::array<bool, kCommandTableSize> used{};
  std::array<bool, kTokenHashSize> isHome{};
  std::array<int, kCommandTableSize> hashOf{};
  for (int row = 0; row < kCommandTableSize; ++row) {
    const char* name = tokens_data::kTokenRows[row].name;
    hashOf[row] = TokenHash(name, static_cast<int>(std::strlen(name)));
    isHome[hashOf[row]] = true;
  }
  auto fill = [&](int at, int row) {
    const auto& r = tokens_data::kTokenRows[row];
    t.entries[at] = CommandTableEntry{r.token, r.name, r.keyword,
                                      {r.counts[0], r.counts[1], r.counts[2], r.counts[3]},
                                      0, kTokenChainEnd};
    used[at] = true;
    t.byRow[row] = static_cast<uint16_t>(at);
  };
  std::array<bool, kCommandTableSize> placed{};
  for (int row = 0; row < kCommandTableSize; ++row) {
    if (!used[hashOf[row]]) {
      fill(hashOf[row], row);
      placed[row] = true;
    }
  }
  int free = kCommandTableSize - 1;
  for (int row = 0; row < kCommandTableSize; ++row) {
    if (placed[row]) continue;
    while (used[free] || (free < kTokenHashSize && isHome[free])) --free;
    int tail = hashOf[row];
    while (t.entries[tail].next != kTokenChainEnd) tail = t.entries[tail].next;
    fill(free, row);
    t.entries[tail].next = static_cast<uint16_t>(free);
  }
  return t;
}

const Table& TheTable() {
  static const Table table = BuildTable();
  return table;
}

// Folding of the hash and of the name comparison: A-Z to a-z; a capital
// two-byte letter's lead 0xEC to 0xED when its second byte lies inside n.
inline uint8_t Fold(const char* p, int i, int n) {
  const uint8_t c = At(p, i);
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 0x20);
  if (c == 0xEC && i + 1 < n && At(p, i + 1) >= 0x01 && At(p, i + 1) <= 0xDF) return 0xED;
  return c;
}

// True when name[0, n) equals the entry name without case and the entry name
// ends right after it.
bool NameMatches(const char* name, int n, const char* entry) {
  int i = 0;
  const int m = static_cast<int>(std::strlen(entry));
  if (m != n) return false;
  while (i < n) {
    if (Fold(name, i, n) != Fold(entry, i, m)) return false;
    if (IsLead(At(entry, i))) {
      if (i + 1 >= n || At(name, i + 1) != At(entry, i + 1)) return false;
      i += 2;
    } else {
      ++i;
    }
  }
  return true;
}

inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; }

// Length of the prefix of a graph-function name, 0 when there is none; sets
// the variable text.
int GraphPrefix(const char* name, int n, const char** variable) {
  if (n < 2) return 0;
  const char c0 = Lower(name[0]), c1 = Lower(name[1]);
  const char c2 = n >= 3 ? Lower(name[2]) : 0;
  if ((c0 == 'x' || c0 == 'y' || c0 == 'z') && c1 == 's' && c2 == 't') {
    *variable = "s,t";
    return 3;
  }
  if ((c0 == 'x' || c0 == 'y') && c1 == 't') {
    *variable = "t";
    return 2;
  }
  switch (c0) {
    case 'y': *variable = "x"; return 1;
    case 'x': *variable = "y"; return 1;
    case 'z': *variable = "x,y"; return 1;
    case 'r': *variable = "\xED\x6E"; return 1;
    default: return 0;
  }
}

bool IsGraphIndex(const char* p, int n) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (n == 1) return p[0] >= '1' && p[0] <= '9';
  if (n == 2) return p[0] >= '1' && p[0] <= '9' && digit(p[1]);
  if (n == 3) return p[0] == '1' && p[1] == '0' && p[2] == '0';
  return false;
}

}  // namespace

const CommandTableEntry* CommandTable() { return TheTable().entries.data(); }

int TokenHash(const char* name, int length) {
  if (!name || length <= 0) return 0;
  const int n = length;
  const int p2 = n <= 2 ? n - 1 : n - 2;
  const int v = Fold(name, p2, n) * 676 + Fold(name, n / 2, n) * 26 + Fold(name, 0, n) - 68191;
  const int r = v % 635;
  return r < 0 ? -r : r;
}

uint16_t TokenFromName(const char* name, int length, int* index) {
  if (index) *index = -1;
  if (!name || length <= 0) return 0;
  uint16_t token = 0;
  const CommandTableEntry* table = CommandTable();
  // Chains hold at most a handful of names; the bound guards a broken link.
  int steps = 0;
  for (int at = TokenHash(name, length); at != kTokenChainEnd && steps < kCommandTableSize;
       at = table[at].next, ++steps) {
    if (table[at].name && NameMatches(name, length, table[at].name)) {
      token = static_cast<uint16_t>(table[at].token);
      if (index) *index = at;
      break;
    }
  }
  if (length == 2 && At(name, 0) >= 0xE0 && At(name, 0) <= 0xEB) {
    token = static_cast<uint16_t>(At(name, 0) << 8 | At(name, 1));
  }
  if (token == 0 && IsGraphFuncName(name, length)) token = kGraphFuncMarker;
  return token;
}

uint16_t TokenFromText(const char* text) {
  if (!text) return 0;
  return TokenFromName(text, static_cast<int>(std::strlen(text)), nullptr);
}

const CommandTableEntry* TokenEntry(uint16_t token) {
  // The rows are sorted by token, so a binary search finds the one entry.
  int lo = 0, hi = kCommandTableSize - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const uint16_t t = tokens_data::kTokenRows[mid].token;
    if (t == token) return &TheTable().entries[TheTable().byRow[mid]];
    if (t < token) lo = mid + 1; else hi = mid - 1;
  }
  return nullptr;
}

bool TokenToName(uint16_t token, char* out) {
  const CommandTableEntry* e = TokenEntry(token);
  if (!out) return e != nullptr;
  std::strcpy(out, e ? e->name : "Unknown");
  return e != nullptr;
}

int TokenToChars(char* out, uint16_t token) {
  if (!out) return 0;
  if (token == 0xE0C6) {
    out[0] = static_cast<char>(0xE4);
    out[1] = 0x03;
    out[2] = '^';
    return 3;
  }
  out[0] = static_cast<char>(token >> 8);
  out[1] = static_cast<char>(token & 0xFF);
  return 2;
}

uint16_t TokenRead(const char* text) {
  if (!text || text[0] == 0) return 0;
  return static_cast<uint16_t>(At(text, 0) << 8 | At(text, 1));
}

int TokenClass(uint16_t token) {
  if (token == 0) return kTokClassNone;
  if (token == kGraphFuncMarker) return kTokClassGraphFunc;
  if (token >= 0xE001 && token <= 0xE009) return kTokClassOperator;
  if (token >= 0xE020 && token <= 0xE3FF) return kTokClassFunction;
  if (token >= 0xE401 && token <= 0xE40B) return kTokClassConstant;
  if (token >= 0xE410 && token <= 0xE7FF) return kTokClassSystemVar;
  if (token >= 0xE801 && token <= 0xE80A) return kTokClassInternal;
  if (token >= 0xE810 && token <= 0xEBFF) return kTokClassCommand;
  return kTokClassNotToken;
}

bool TokenArgCountAccepted(const uint8_t counts[4], int count) {
  const int c0 = counts[0], c1 = counts[1], c2 = counts[2], c3 = counts[3];
  if (c3 == 1) return count >= c0 && count <= (c1 == 0 ? 99 : c1);
  if (count == 0) return c0 == 0;
  return count == c0 || count == c1 || count == c2 || count == c3;
}

bool NameToTokenText(const char* name, char* out) {
  if (!out) return false;
  std::memset(out, 0, 9);
  if (!name) return false;
  const int n = static_cast<int>(std::strlen(name));
  const uint8_t b0 = n > 0 ? At(name, 0) : 0;
  if (n == 2 && ((b0 == 0xE4 && At(name, 1) >= 0x10) || (b0 >= 0xE5 && b0 <= 0xE7))) {
    out[0] = name[0];
    out[1] = name[1];
    return true;
  }
  const uint16_t token = TokenFromName(name, n, nullptr);
  if (token == kGraphFuncMarker) {
    std::memcpy(out, name, static_cast<size_t>(n));  // at most 5 bytes
    return true;
  }
  if (TokenClass(token) == kTokClassSystemVar) {
    out[0] = static_cast<char>(token >> 8);
    out[1] = static_cast<char>(token & 0xFF);
    return true;
  }
  std::memcpy(out, name, static_cast<size_t>(n < 8 ? n : 8));
  return false;
}

bool IsGraphFuncName(const char* name, int length) {
  if (!name || length < 2 || length > 5) return false;
  const char* variable = nullptr;
  const int prefix = GraphPrefix(name, length, &variable);
  return prefix > 0 && IsGraphIndex(name + prefix, length - prefix);
}

const char* GraphFuncVariable(const char* name) {
  if (!name) return nullptr;
  const int n = static_cast<int>(std::strlen(name));
  if (!IsGraphFuncName(name, n)) return nullptr;
  const char* variable = nullptr;
  GraphPrefix(name, n, &variable);
  return variable;
}

bool GraphFuncNormalise(const char* name, char* out, int length) {
  if (!IsGraphFuncName(name, length) || !out) return false;
  for (int i = 0; i < length; ++i) out[i] = Lower(name[i]);
  if (length >= 3 && out[1] == 's' && out[2] == 't') out[0] = static_cast<char>(out[0] - 0x20);
  out[length] = 0;
  return true;
}
