// The columns of the statistics list editor in "LISTSYS" and their formulas in "LISTCAL".
#include "apps/stat/app/stat_list_sys.h"

#include <cstring>
#include <vector>

#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_system_vars.h"
#include "cas/core/app_entry.h"
#include "cas/core/stored_expr.h"
#include "numtext/decimal_arith.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "numtext/mbtext.h"

namespace {

constexpr char kSystem[] = "system";
constexpr int kDefaultColumns = 6;
constexpr uint32_t kColumnSize = 16;
constexpr uint8_t kTextElement = 5;

// A 4-byte count comes first, then 16 bytes a column, numbered from 1: column 1 starts at 4 and
// column 99 at 1572, ending exactly at the record's 1588 bytes.
uint32_t ColumnOffset(int n) { return 4 + kColumnSize * (n - 1); }
bool IsColumn(int n) { return n >= 1 && n <= kListSysColumns; }

// "LISTSYS" when intact: type 78, 1588 bytes, C at most 99.
const uint8_t* FindListSys() {
  uint8_t type = 0;
  // On success the caller gets a pointer into storage, not a copy, so it has to be fetched again
  // after anything that may move or rewrite the record.
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(kSystem, kListSysName, &type, nullptr, &data, &size) != kMcsOk) return nullptr;
  if (type != kStatRecordType || size != kListSysSize) return nullptr;
  uint32_t count = 0;
  // Copying the bytes avoids relying on the alignment of the stored data.
  std::memcpy(&count, data, sizeof count);
  return count <= kListSysColumns ? data : nullptr;
}

// Expects a pointer that FindListSys returned, so the count is at most 99.
uint32_t Count(const uint8_t* data) {
  uint32_t count = 0;
  std::memcpy(&count, data, sizeof count);
  return count;
}

McsError WriteCount(uint32_t count) { return McsWriteBytes(kSystem, kListSysName, 0, sizeof count, &count); }

// A column is two 8-byte fields, folder then name. Zeroing first leaves no stray bytes behind
// short names.
void FillColumn(uint8_t* column, const char* folder, const char* name) {
  std::memset(column, 0, kColumnSize);
  MbStrCopyField(reinterpret_cast<char*>(column), 8, folder);
  MbStrCopyField(reinterpret_cast<char*>(column + 8), 8, name);
}

// The output needs 9 bytes: a name of 8 bytes may fill its field without a terminator, so one is
// added here.
void CopyName(char* out, const uint8_t* field) {
  std::memcpy(out, field, 8);
  out[8] = '\0';
}

bool FolderExists(const char* folder) { return McsFindFolder(folder, nullptr, nullptr) == kMcsOk; }

}  // namespace

// A missing or damaged record counts as no columns; unlike ListSysGetColumn, this does not create
// one.
int ListSysGetCount() {
  const uint8_t* data = FindListSys();
  return data != nullptr ? static_cast<int>(Count(data)) : 0;
}

// Writes the column first and raises the count afterwards, so a failed write leaves the count
// alone. Setting column 9 when the count is 6 makes it 9, with columns 7 and 8 keeping the bytes
// they had. The record must already exist.
bool ListSysSetColumn(int n, const char* folder, const char* name) {
  const uint8_t* data = FindListSys();
  if (!IsColumn(n) || data == nullptr) return false;
  // The count is read before the write, after which data may no longer be valid.
  const uint32_t count = Count(data);
  uint8_t column[kColumnSize];
  FillColumn(column, folder, name);
  if (McsWriteBytes(kSystem, kListSysName, ColumnOffset(n), kColumnSize, column) != kMcsOk) return false;
  return count >= static_cast<uint32_t>(n) || WriteCount(n) == kMcsOk;
}

bool ListSysCreateDefault() {
  if (FindListSys() != nullptr) return true;
  // The zero bytes make columns 7 to 99 empty, which ListSysGetColumn recognises by their empty
  // names.
  std::vector<uint8_t> bytes(kListSysSize, 0);
  const uint32_t count = kDefaultColumns;
  std::memcpy(bytes.data(), &count, sizeof count);
  for (int n = 1; n <= kDefaultColumns; ++n) FillColumn(&bytes[ColumnOffset(n)], kSystem, StatSystemListName(n));
  return McsWriteRecord(kSystem, kListSysName, kStatRecordType, kListSysSize, bytes.data()) == kMcsOk;
}

bool ListSysReset() {
  // An intact record would make ListSysCreateDefault return at once, so it is deleted first. The
  // result is ignored because the record may be absent.
  McsDeleteVariable(kSystem, kListSysName);
  return ListSysCreateDefault();
}

// True means that the record exists and the outputs are untouched, so the caller should read it.
// False means that it could not be made and the outputs hold the built-in default instead.
bool ListSysDefaultColumn(int n, char* folder, char* name) {
  if (ListSysCreateDefault()) return true;
  const bool listed = n >= 1 && n <= kDefaultColumns;
  std::strcpy(folder, listed ? kSystem : "");
  std::strcpy(name, StatSystemListName(n));
  return false;
}

// Resolves a column number to a folder and name, creating the default record if there is none.
// Both outputs need 9 bytes. They may be filled even when the answer is false, as when the folder
// no longer exists, so callers must test the result.
bool ListSysGetColumn(int n, char* folder, char* name, bool* isProtected) {
  if (isProtected != nullptr) *isProtected = false;
  folder[0] = '\0';
  name[0] = '\0';
  bool answer = false;
  if (IsColumn(n)) {
    answer = true;
    const uint8_t* data = FindListSys();
    bool checks = true;
    if (data == nullptr) {
      if (!ListSysDefaultColumn(n, folder, name)) {
        checks = false;  // nothing could be built: the default columns, untested
        answer = folder[0] != '\0' && name[0] != '\0';
      } else {
        // The record has just been created, so its address is looked up now.
        data = FindListSys();
      }
    }
    if (checks && data != nullptr) {
      CopyName(folder, data + ColumnOffset(n));
      CopyName(name, data + ColumnOffset(n) + 8);
      if (folder[0] == '\0' || name[0] == '\0' || !FolderExists(folder)) {
        answer = false;
      } else if (isProtected != nullptr) {
        uint8_t flags = 0;
        // Asking for isProtected makes the answer stricter: the variable's flags must be readable.
        // Without it, a column naming a list that does not exist still answers true, which
        // ListSysCreateColumnList and ListSysPurge depend on.
        if (McsGetVariableFlags(folder, name, &flags) != kMcsOk) answer = false;
        else *isProtected = (flags & kMcsLocked) != 0;
      }
    }
  }
  // The lock flag is not the sole source of protection; StaListIsProtected can also set it.
  if (isProtected != nullptr && !*isProtected) *isProtected = StaListIsProtected(folder, name);
  return answer;
}

bool ListSysColumnIsProtected(int n) {
  char folder[9];
  char name[9];
  bool isProtected = false;
  return ListSysGetColumn(n, folder, name, &isProtected) && isProtected;
}

// The column is resolved to a name on each call, so the cell follows whichever list the column
// shows at that moment.
bool ListSysReadCell(int n, int m, StatCellValue* cell) {
  char folder[9];
  char name[9];
  return ListSysGetColumn(n, folder, name) && StaListReadCell(folder, name, m, cell);
}

bool ListSysWriteCell(int n, int m, const StatCellValue& cell) {
  char folder[9];
  char name[9];
  return ListSysGetColumn(n, folder, name) && StaListWriteCell(folder, name, m, cell);
}

// Replaces a stored expression in the list with its numeric value. Returns 0 when done or when
// there is nothing to evaluate, 4 for a malformed image, the evaluator's own code, 23 when storing
// fails and 32 when the value is a decimal error.
int ListSysEvaluateCell(int n, int m) {
  constexpr uint8_t kExpression = 18;
  char folder[9];
  char name[9];
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  // m counts from 1 while list elements count from 0. Elements of another type are left as they
  // are.
  if (!ListSysGetColumn(n, folder, name) || m < 1 ||
      McsGetListElement(folder, name, static_cast<uint32_t>(m - 1), &size, &address, &type) != kMcsOk ||
      type != kExpression) {
    return 0;
  }
  // The evaluation may move main memory: it works on a copy whose size word must fit the element.
  if (size < 2) return 4;
  std::vector<uint8_t> image(address, address + size);
  if (CasStoredSizeWord(image.data()) > size) return 4;
  const uint8_t* stored = image.data();
  ComplexDecimal z{};
  // A failed evaluation returns before anything is written, so the expression stays in the list.
  if (const int code = CasApiEvalStoredToNumber(&stored, &z, 0)) return code;
  DecimalNumber im = z.im;
  const bool real = BcdIsZero(&im) == 1;
  // A zero imaginary part is dropped and one decimal is stored as type 1; otherwise the pair is
  // stored as type 2.
  const bool ok = real ? McsSetListElement(folder, name, sizeof z.re, m - 1, 1, &z.re) == kMcsOk
                       : McsSetListElement(folder, name, sizeof z, m - 1, 2, &z) == kMcsOk;
  if (!ok) return 23;
  // An error value has already been stored by now; the code just reports it. The imaginary part
  // counts only when it was stored.
  if (BcdClassify(&z.re) == kDecimalError || (!real && BcdClassify(&z.im) == kDecimalError)) return 32;
  return 0;
}

// A column that does not resolve has length 0, the same as an empty list.
int ListSysColumnLength(int n) {
  char folder[9];
  char name[9];
  if (!ListSysGetColumn(n, folder, name)) return 0;
  return StaListLength(folder, name);
}

int ListSysCreateColumnList(int n) {
  char folder[9];
  char name[9];
  if (!ListSysGetColumn(n, folder, name)) return kStatErrorInsufficientMemory;
  return StaListCreateEmpty(folder, name);
}

// Empties a column without moving the ones after it. A number outside the current count returns 0
// and changes nothing.
int ListSysClearColumn(int n) {
  const uint8_t* data = FindListSys();
  if (data == nullptr) return kMcsErrVarNotFound;
  uint32_t count = Count(data);
  if (!IsColumn(n) || static_cast<uint32_t>(n) > count) return 0;
  const uint8_t empty[kColumnSize] = {};
  if (const McsError error = McsWriteBytes(kSystem, kListSysName, ColumnOffset(n), kColumnSize, empty)) return error;
  // A gap in the middle keeps the count. Clearing the last column lowers it past all trailing
  // columns that do not resolve: with a count of 8 and column 7 already empty, clearing 8 brings
  // it to 6 if column 6 resolves.
  if (static_cast<uint32_t>(n) != count) return 0;
  char folder[9];
  char name[9];
  while (count > 0 && !ListSysGetColumn(static_cast<int>(count), folder, name)) --count;
  return WriteCount(count);
}

// The column is cleared only once the list is deleted, so a failed deletion leaves it showing the
// list.
int ListSysDeleteColumnList(int n) {
  char folder[9];
  char name[9];
  if (!ListSysGetColumn(n, folder, name)) return kStatErrorInsufficientMemory;
  const int result = StaListDelete(folder, name);
  if (result == 0) ListSysClearColumn(n);
  return result;
}

bool ListSysPurge() {
  bool cleared = false;
  for (int n = 1; n <= kListSysColumns; ++n) {
    char folder[9];
    char name[9];
    // Catches columns whose folder exists but whose name is not a list variable. Empty columns,
    // and those whose folder is gone, fail ListSysGetColumn and are passed over.
    if (ListSysGetColumn(n, folder, name) && !StaIsListVariable(folder, name)) {
      ListSysClearColumn(n);
      cleared = true;
    }
  }
  return cleared;
}

bool ListCalSetFormula(int n, const char* text) {
  if (!IsColumn(n)) return false;
  uint32_t count = 0;
  // Any failure to get the length leads to creating the list, which starts with one element.
  if (McsGetListLength(kSystem, kListCalName, &count) != kMcsOk) {
    if (McsCreateList(kSystem, kListCalName, 4, 1, kTextElement) != kMcsOk) return false;
    count = 1;
  }
  // Appends 4-byte elements until index n - 1 exists: with one element and n = 3, they go in at
  // indexes 1 and 2.
  for (; count < static_cast<uint32_t>(n); ++count) {
    if (McsInsertListElement(kSystem, kListCalName, 4, count, kTextElement) != kMcsOk) return false;
  }
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  // Room for the text and its null, rounded up to a multiple of 4: 5 characters take 8 bytes and 3
  // take 4. A null or empty text becomes 4 zero bytes.
  std::vector<char> element(((length + 1) + 3) & ~size_t{3}, '\0');
  if (length != 0) std::memcpy(element.data(), text, length);
  return McsSetListElement(kSystem, kListCalName, static_cast<uint32_t>(element.size()), n - 1, kTextElement,
                           element.data()) == kMcsOk;
}

// Returns a pointer into storage, good until the storage changes. The search for a null within the
// element ensures that the string ends inside it. A formula stored as empty gives an empty string,
// not null.
const char* ListCalGetFormula(int n) {
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  if (!IsColumn(n) || McsGetListElement(kSystem, kListCalName, n - 1, &size, &address, &type) != kMcsOk ||
      type != kTextElement || std::memchr(address, 0, size) == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<const char*>(address);
}

// Removes the formulas of all columns at once; ListCalSetFormula creates the list again when
// needed.
int ListCalDelete() { return McsDeleteVariable(kSystem, kListCalName); }
