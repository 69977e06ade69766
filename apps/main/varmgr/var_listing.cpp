// The folder and variable listings over the store's folder table and directories.
#include "apps/main/varmgr/var_listing.h"

#include <algorithm>
#include <cstring>

#include "apps/main/varmgr/var_commands.h"
#include "apps/main/varmgr/var_windows.h"
#include "cas/core/app_entry.h"
#include "cas/core/stored_expr.h"
#include "math2d/widgets/folder_list.h"
#include "numtext/decimal.h"
#include "numtext/decimal_arith.h"
#include "numtext/mbtext.h"
#include "numtext/prgtext.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"

const char* const kVarTypeFilterNames[kVarTypeFilterCount] = {
    "ALL", "EXPR", "LIST", "MAT", "FUNC", "PRGM", "GEO", "TEXT", "STR", "PICT", "GMEM", "EXE", "MEM",
};

namespace {

constexpr uint8_t kTypeReal = 1;
constexpr uint8_t kTypeStoredExpr = 18;
constexpr uint8_t kTypeProgram = 71;
constexpr int kFolderRecordCount = kVarMgrFolderListBytes / kVarMgrRecordBytes;
constexpr int kMsgVars = 183;

struct TypeName {
  uint8_t type;
  const char* name;
};
// The list's names of the types that have one besides programs; every other type is "OTHR".
constexpr TypeName kTypeNames[] = {
    {1, "EXPR"},  {2, "EXPR"},  {3, "INT"},   {4, "FLT"},   {5, "STR"},   {6, "EXPR"},
    {9, "FILE"},  {10, "LIST"}, {11, "VECT"}, {12, "MAT"},  {18, "EXPR"}, {72, "FUNC"},
    {77, "PICT"}, {78, "MEM"},  {79, "EXEC"}, {80, "GMEM"}, {81, "G3D"},  {83, "CONT"},
    {84, "GEO"},  {85, "REG"},
};

// The types each filter admits (0 ends a row); the program filters ask for a program kind.
struct FilterRule {
  uint8_t types[4];
  int programKind;  // -1: any
};
constexpr FilterRule kFilterRules[kVarTypeFilterCount] = {
    {{0}, -1},             // ALL (admitted before the table is read)
    {{1, 2, 6, 18}, -1},   // EXPR
    {{10}, -1},            // LIST
    {{12}, -1},            // MAT
    {{72}, -1},            // FUNC
    {{71}, kPrgTextProgram},
    {{84}, -1},            // GEO
    {{71}, kPrgTextEditorOnly},
    {{5}, -1},             // STR
    {{77}, -1},            // PICT
    {{80}, -1},            // GMEM
    {{71}, kPrgTextNone},  // EXE: converted, its text removed
    {{78}, -1},            // MEM
};

// The program-kind reader's answer for a variable's data; a record it cannot read is of no
// kind the lists know.
int ProgramKind(const uint8_t* data, uint32_t size) {
  const char* text = nullptr;
  const char* end = nullptr;
  int kind = -1;
  if (PrgGetText(data, size, kTypeProgram, &text, &end, &kind) != 0) return -1;
  return kind;
}

void FillFolderRecord(VarMgrFolderRecord* record, const McsFolderEntry& entry, int countBytes, bool withSpare) {
  std::memcpy(record->name, entry.name, sizeof record->name);
  record->zero = 0;
  record->flags = entry.flags;
  record->spare = withSpare ? entry.spare : 0;
  char text[32] = {};
  IntToText(static_cast<uint16_t>(entry.count), text);
  const char* vars = MsgGetText(kMsgVars);
  std::strncat(text, vars ? vars : "", sizeof text - std::strlen(text) - 1);
  const size_t n = std::min(std::strlen(text), static_cast<size_t>(countBytes));
  std::memset(record->count, 0, sizeof record->count);
  std::memcpy(record->count, text, n);
}

bool FindVar(const char* folder, const char* name, uint8_t* type, uint8_t** data, uint32_t* size) {
  if (!folder || !name) return false;
  return McsFindVariable(folder, name, type, nullptr, data, size) == kMcsOk;
}

}  // namespace

const char* VarMgrListTypeName(uint8_t type, int programKind) {
  if (type == kTypeProgram) {
    switch (programKind) {
      case kPrgTextProgram: return "PRGM";
      case kPrgTextNone: return "EXE";
      case kPrgTextEditorOnly: return "TEXT";
      default: return "ERR";
    }
  }
  for (const TypeName& t : kTypeNames)
    if (t.type == type) return t.name;
  return "OTHR";
}

void VarMgrSortRecords(int first, int last, uint8_t* buffer) {
  // Recursion on the smaller side and a loop on the larger keep the depth logarithmic.
  while (first < last) {
    uint8_t pivot[kVarMgrRecordBytes];
    std::memcpy(pivot, buffer + (first + last) / 2 * kVarMgrRecordBytes, kVarMgrRecordBytes);
    const auto key = [&](int i) { return reinterpret_cast<const char*>(buffer + i * kVarMgrRecordBytes); };
    const auto* p = reinterpret_cast<const char*>(pivot);
    int i = first, j = last;
    for (;;) {
      while (MbStrCompareBytes(key(i), p, 8) < 0) ++i;
      while (MbStrCompareBytes(p, key(j), 8) < 0) --j;
      if (i >= j) break;
      uint8_t swap[kVarMgrRecordBytes];
      std::memcpy(swap, buffer + i * kVarMgrRecordBytes, kVarMgrRecordBytes);
      std::memcpy(buffer + i * kVarMgrRecordBytes, buffer + j * kVarMgrRecordBytes, kVarMgrRecordBytes);
      std::memcpy(buffer + j * kVarMgrRecordBytes, swap, kVarMgrRecordBytes);
      ++i;
      --j;
    }
    // i - 1 and j + 1 bound the two sides still to sort.
    const int leftLast = i - 1, rightFirst = j + 1;
    if (leftLast - first < last - rightFirst) {
      if (first < leftLast) VarMgrSortRecords(first, leftLast, buffer);
      first = rightFirst;
    } else {
      if (rightFirst < last) VarMgrSortRecords(rightFirst, last, buffer);
      last = leftLast;
    }
  }
}

uint16_t VarMgrListStoreFolders(uint8_t* buffer, int mode) {
  if (!buffer) return 0;
  std::memset(buffer, 0, kVarMgrFolderListBytes);
  if (!McsCurrentImage()) return 0;
  auto* records = reinterpret_cast<VarMgrFolderRecord*>(buffer);
  int n = 0;
  // The local folders, the revision folders, "library" and "system"; else "main" and the
  // user folders.
  const int firstIndex = mode == 2 ? kMcsFirstLocalFolder : kMcsFolderMain;
  const int lastIndex = mode == 2 ? kMcsFolderSystem : kMcsLastUserFolder;
  // The local folders keep their names while closed: only the open levels are in use.
  const int openLocal = kMcsFirstLocalFolder + std::min<int>(McsGetHeader()->localLevel, kMcsLocalLevels);
  for (int index = firstIndex; index <= lastIndex && n < kFolderRecordCount; ++index) {
    if (index >= openLocal && index < kMcsFirstLocalFolder + kMcsLocalLevels) continue;
    McsFolderEntry* entry = nullptr;
    if (McsGetFolderEntryByIndex(index, &entry) != kMcsOk || !entry || entry->name[0] == 0) continue;
    FillFolderRecord(&records[n++], *entry, 10, true);
  }
  if (mode != 0 && mode != 2 && n < kFolderRecordCount) {
    McsFolderEntry* library = nullptr;
    if (McsFindFolder("library", &library) == kMcsOk && library) FillFolderRecord(&records[n++], *library, 8, false);
  }
  if (n > 1) VarMgrSortRecords(0, n - 1, buffer);
  return static_cast<uint16_t>(n);
}

bool VarTypeMatchesFilter(const char* folder, const char* name, int filter) {
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!FindVar(folder, name, &type, &data, &size)) return false;
  if (filter < 1 || filter > kVarTypeFilterCount) return false;
  if (filter == kVarFilterAll) return true;
  const FilterRule& rule = kFilterRules[filter - 1];
  if (std::find(std::begin(rule.types), std::end(rule.types), type) == std::end(rule.types)) return false;
  return rule.programKind < 0 || ProgramKind(data, size) == rule.programKind;
}

uint16_t VarMgrListVariables(VarMgrVarList* list, const char* folder, int filter) {
  McsFolderEntry* entry = nullptr;
  if (!list || !folder || McsFindFolder(folder, &entry) != kMcsOk || !entry) return 0;
  const int count = entry->count;
  list->records.assign(static_cast<size_t>(std::max(count, kVarMgrMinVarRecords)), VarMgrVarRecord{});
  list->count = 0;
  // Listing writes nothing to the store, so the directory stays where it is.
  const auto* directory = count ? reinterpret_cast<const McsVarEntry*>(McsAddrToPtr(entry->directory)) : nullptr;
  std::vector<char> readable(kTokBufferSize);
  for (int i = 0; i < count; ++i) {
    const McsVarEntry& v = directory[i];
    char name[kMcsNameBufferSize] = {};
    std::memcpy(name, v.name, kMcsNameSize);
    if (!VarTypeMatchesFilter(folder, name, filter)) continue;
    VarMgrVarRecord& r = list->records[list->count++];
    int length = 0;
    const char* shown = PrgDetokenize(name, readable.data(), &length) == 0 && length > 0 ? readable.data() : name;
    // The first 8 bytes, even when that cuts a two-byte character: the row's width.
    MbStrCopyField(r.name, sizeof r.name, shown);
    int kind = -1;
    if (v.type == kTypeProgram) {
      uint8_t* data = nullptr;
      uint32_t size = 0;
      if (FindVar(folder, name, nullptr, &data, &size)) kind = ProgramKind(data, size);
    }
    MbStrCopyField(r.type, sizeof r.type - 1, VarMgrListTypeName(v.type, kind));
    IntToText(static_cast<int32_t>(static_cast<uint32_t>(v.size) + 20), r.size);
    r.flags = v.flags;
  }
  return list->count;
}

int VarGetTypeName(const char* folder, const char* name, char* out) {
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  const McsError found = McsFindVariable(folder, name, &type, nullptr, &data, &size);
  if (found == kMcsErrVarNotFound || found == kMcsErrFolderNotFound) {
    std::strcpy(out, "NONE");
    return 0;
  }
  if (found != kMcsOk) return found;
  const char* text = nullptr;
  if (type == kTypeReal) {
    DecimalNumber value{};
    text = "EXPR";
    if (size >= sizeof value) {
      std::memcpy(&value, data, sizeof value);
      if (BcdGetError(&value) == kBcdEmptyValue)
        text = "NONE";
      else if (BcdClassify(&value) == kDecimalFinite)
        text = "NUM";
    }
  } else if (type == kTypeStoredExpr) {
    text = "EXPR";
    // A copy: the evaluation may write to the store, which moves the variable.
    std::vector<uint8_t> image(data, data + size);
    if (size >= 2 && CasStoredSizeWord(image.data()) <= size) {
      const uint8_t* stored = image.data();
      ComplexDecimal z{};
      if (CasApiEvalStoredToNumber(&stored, &z, 0) == 0 && BcdIsZero(&z.im) == 1 &&
          BcdClassify(&z.re) == kDecimalFinite)
        text = "NUM";
    }
  } else {
    text = VarMgrListTypeName(type, type == kTypeProgram ? ProgramKind(data, size) : -1);
  }
  std::strcpy(out, text);
  return 0;
}

void AppVarMgrInstall() {
  VarMgrSetListFoldersHook(&VarMgrListStoreFolders);
  AppVarMgrInstallCommands();
  AppVarMgrInstallWindow();
}
