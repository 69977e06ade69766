// The catalogue lists the soft keyboard offers (functions, system variables,
// commands, the user's functions, all of them) and their ordering.
//
// numtext sits below the store and the algebra engine: what the catalogue
// needs of them comes through CatalogHooks, which those layers install at
// start-up. With no hooks installed the algebra functions count as not
// blocked, the user has no library functions and sorting raises no busy state.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// A 9-byte name slot (8 bytes and a terminator) and a 19-byte slot of the
// caller's list of function variables ("folder\name" outside the current
// folder).
using CatalogName = std::array<char, 9>;
using CatalogLongName = std::array<char, 19>;

struct CatalogHooks {
  // True while the algebra engine blocks its symbolic functions.
  bool (*symbolicBlocked)() = nullptr;
  // Writes the names of the function variables (type 72) of the folder
  // "library" into at most maxNames slots, each terminated; returns the count.
  int (*listLibraryFunctions)(CatalogName* names, int maxNames) = nullptr;
  // Raises (true) or lowers (false) the busy state and the break-request flag
  // around a sort.
  void (*setBusy)(bool busy) = nullptr;
};

// Installs the hooks (copied); null restores the defaults above. The store and the
// algebra engine each fill their own entries of the installed table.
void CatalogSetHooks(const CatalogHooks* hooks);
const CatalogHooks& CatalogGetHooks();

// List kinds of CatalogFillPage.
enum CatalogKind : int {
  kCatalogFunctions = 0,
  kCatalogSysVars = 1,
  kCatalogCommands = 2,
  kCatalogUser = 3,
  kCatalogAll = 4,
};

constexpr int kCatalogRows = 7;
constexpr int kCatalogRowBytes = 19;
constexpr int kCatalogPageBytes = 133;
constexpr int kCatalogMaxUserNames = 300;

// Fills the seven visible rows (19 bytes each, text cut at a character
// boundary to 18 bytes) of page (133 bytes, cleared first) from list kind.
// userNames: the library functions (kinds 3 and 4); extraNames: the function
// variables of every folder (kind 3). key: 0 for none, a letter, or '*' for
// the entries that do not begin with a letter; with a key *top becomes the
// first entry that does not come before it; *top is kept inside the list.
// Returns the number of entries of the list (0 for an unknown kind).
int CatalogFillPage(char* page, std::span<const CatalogName> userNames,
                    std::span<const CatalogLongName> extraNames, int kind, char key, int* top);

// The names of the user's library functions (at most 300), sorted by
// MbCatalogCompare. Empty without the store hook.
std::vector<CatalogName> CatalogUserNames();

// Position of a name against a typed letter: 0 when its first character
// (0xEE03 counting as 'E', the exponential e with '^' as 'e', 0xEE01 as 'i')
// is that letter without case, or, for '*', when it is no letter; otherwise
// -100 when the name comes before the letter, 100 when after. Names that do
// not begin with a letter come after every letter.
int CatalogLetterMatch(const char* name, char letter);
// Sorts n name slots ascending by MbCatalogCompare.
void CatalogSortNames(CatalogName* names, int n);
// Catalogue order of two names: by rank (a-d, 0xEE03, 'E', e^, e-h, 0xEE01,
// i-z, then the operator symbols in their fixed order), then MbCatalogCompare.
int CatalogCompareNames(const char* a, const char* b);

// The fixed lists (for tests and the soft keyboard).
int CatalogListSize(int kind, bool symbolicBlocked);
