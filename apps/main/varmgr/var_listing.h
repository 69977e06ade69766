// The store seen as short records: the folder records that every folder list shows, the
// variable rows of the Variable Manager's list, the short type names and the filter codes
// of the "Variable Type" list. Nothing here writes to main memory.
#pragma once

#include <cstdint>
#include <vector>

// One listed folder (22 bytes).
struct VarMgrFolderRecord {
  char name[8];     // as stored, zero-padded; a name of 8 bytes ends at the next byte
  uint8_t zero;     // always 0
  uint8_t flags;    // the folder's flag byte when listed
  uint8_t spare;    // the folder entry's spare byte (bit 0 the search's found mark)
  char count[11];   // the variable count and "Vars", at most 10 bytes, terminated
};
static_assert(sizeof(VarMgrFolderRecord) == 22);

// One listed variable (22 bytes).
struct VarMgrVarRecord {
  char name[8];     // the readable name, first 8 bytes, zero-padded
  uint8_t zero;     // always 0
  char type[5];     // the list's type name, terminated
  char size[7];     // data size + 20 in decimal, terminated
  uint8_t flags;    // the variable's flag byte when listed
};
static_assert(sizeof(VarMgrVarRecord) == 22);

inline constexpr int kVarMgrRecordBytes = 22;
inline constexpr int kVarMgrFolderListBytes = 1958;  // 89 records
inline constexpr int kVarMgrMinVarRecords = 16;

// Filter codes of the "Variable Type" list, in list order.
enum VarTypeFilter : int {
  kVarFilterAll = 1,
  kVarFilterExpr = 2,
  kVarFilterList = 3,
  kVarFilterMat = 4,
  kVarFilterFunc = 5,
  kVarFilterPrgm = 6,
  kVarFilterGeo = 7,
  kVarFilterText = 8,
  kVarFilterStr = 9,
  kVarFilterPict = 10,
  kVarFilterGmem = 11,
  kVarFilterExe = 12,
  kVarFilterMem = 13,
};
inline constexpr int kVarTypeFilterCount = 13;
// The list's texts, index code - 1.
extern const char* const kVarTypeFilterNames[kVarTypeFilterCount];

// The list's type name of a type byte; programKind (the program-kind reader's answer) only
// matters for type 71.
const char* VarMgrListTypeName(uint8_t type, int programKind);

// Fills buffer (kVarMgrFolderListBytes, zeroed first) with the records of the folders,
// sorted by name, and answers their count. Mode 0: "main" and the user folders; mode 2:
// the local folders in use, "@REV1" to "@REV3", "library" and "system"; any other mode
// as mode 0 followed by "library". The folder lists of the lower layers reach it through
// math2d's VarMgrListFolders once AppVarMgrInstall has run.
uint16_t VarMgrListStoreFolders(uint8_t* buffer, int mode);

// Sorts the 22-byte records first to last (inclusive) of buffer by their first 8 bytes,
// unsigned byte by byte.
void VarMgrSortRecords(int first, int last, uint8_t* buffer);

// The variable rows of one folder; the variable list window owns it.
struct VarMgrVarList {
  std::vector<VarMgrVarRecord> records = std::vector<VarMgrVarRecord>(kVarMgrMinVarRecords);
  uint16_t count = 0;
};

// Lists the variables of folder that filter admits, in the store's order, into list
// (resized to max(variable count, 16) records and zeroed) and answers their count, which
// list keeps. A missing folder or list answers 0 and leaves the list as it was.
uint16_t VarMgrListVariables(VarMgrVarList* list, const char* folder, int filter);

// Whether filter admits folder\name; a missing variable passes no filter, nor does a code
// of 0 or above 13.
bool VarTypeMatchesFilter(const char* folder, const char* name, int filter);

// The GetType name of folder\name into out (at least 5 bytes): 0 and "NONE" for a missing
// variable or folder; any other store failure is answered unchanged with nothing written.
int VarGetTypeName(const char* folder, const char* name, char* out);

// The Variable Manager library's one installer: the folder listing into math2d's hook, the
// variable and folder program commands into the interpreter's slots and the Variable
// Manager window into the toolkit's hook. Called from InstallHandheldSoftware(); a second
// call changes nothing.
void AppVarMgrInstall();
