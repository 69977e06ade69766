/*
 * Turns a body and a parameter text into a program, text or function variable in the store.
 * PrgStoreProgram hands a single-expression function to StoreFunction and runs everything else
 * through PrgCreateProgramVariable twice, first as a trial in the work folder and then in the
 * target folder. Each creation checks room, writes the body, inserts the parameters before it and,
 * except for plain text, tokenizes the result. The byte helpers share one layout: a 12-byte header
 * of three words (text length P, converted length, field), then the text, the converted part and
 * filler.
 */
#include "ui/prg_store.h"

#include <cstring>
#include <vector>

#include "numtext/mbtext.h"
#include "numtext/prgtext.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

namespace {

constexpr uint8_t kProgramType = 71;
constexpr uint8_t kFunctionType = 72;
constexpr int kErrSyntax = 2;
constexpr int kErrMemory = 4;
constexpr int kErrInFunction = 42;
constexpr int kErrCircular = 75;
constexpr int kNotProgram = 0x33;
constexpr int kOffsetPastText = 0x90;
constexpr int kRangePastText = 0x17;
constexpr const char* kWorkFolder = "@APLWORK";
constexpr uint8_t kFiller = 0x11;

PrgMcsErrorMapper g_mapper = nullptr;

// A folder or variable name cut to the store's 8 bytes.
struct Name {
  // The ninth byte stays zero, so the text is terminated even when strncpy fills all eight.
  char text[9] = {};
  explicit Name(const char* from) {
    if (from) std::strncpy(text, from, 8);
  }
};

uint32_t Word(const uint8_t* data, uint32_t offset) {
  uint32_t v = 0;
  std::memcpy(&v, data + offset, 4);
  return v;
}
void PutWord(uint8_t* data, uint32_t offset, uint32_t v) { std::memcpy(data + offset, &v, 4); }

// The variable's data when it is a program or function variable with a whole header.
int FindProgram(const char* folder, const char* name, uint8_t** data, uint32_t* size) {
  Name f(folder), n(name);
  uint8_t type = 0;
  if (const McsError code = McsResolveStoreFolder(f.text, n.text); code != kMcsOk) return code;
  if (const McsError code = McsFindVariable(f.text, n.text, &type, nullptr, data, size); code != kMcsOk) return code;
  if ((type != kProgramType && type != kFunctionType) || *size < 12) return kNotProgram;
  // The sum is made in 64 bits so that large header words cannot wrap round and pass the test.
  // FindTextPart relies on this check: its 32-bit sums cannot overflow and spare cannot go below
  // zero.
  const uint64_t used = uint64_t{Word(*data, 0)} + Word(*data, 4) + 12;
  if (used > *size) return kNotProgram;
  return 0;
}

// A program variable's text part: its data, P, the used bytes after the
// header (P + converted length) and the spare bytes after them.
struct TextPart {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t p = 0;
  uint32_t used = 0;
  uint32_t spare = 0;
};

// The text part of a program or function variable whose used bytes reach
// past offset; 0x90 when they do not.
int FindTextPart(const char* folder, const char* name, uint32_t offset, TextPart* part) {
  if (const int code = FindProgram(folder, name, &part->data, &part->size); code != 0) return code;
  part->p = Word(part->data, 0);
  part->used = part->p + Word(part->data, 4);
  part->spare = part->size - part->used - 12;
  return offset >= part->used ? kOffsetPastText : 0;
}

// Whether a function body holds several statements (a ":" or a carriage return).
bool HoldsSeveralStatements(const char* body, uint32_t length) {
  for (uint32_t i = 0; i < length && body[i];) {
    // A two-byte character is stepped over whole, so its second byte is not taken for a separator.
    if (MbIsLeadByte(body + i) && i + 1 < length && body[i + 1]) {
      i += 2;
      continue;
    }
    if (body[i] == ':' || body[i] == '\r') return true;
    ++i;
  }
  return false;
}

uint32_t FreeBytes() {
  uint32_t total = 0, used = 0, free = 0;
  McsGetMemoryUsage(&total, &used, &free);
  return free;
}

int StoreFunction(const char* folder, const char* name, const char* body, const char* parameters, int* out) {
  const char* params = parameters ? parameters : "";
  // A leftover work copy is deleted first, so that only the present variable can be restored
  // below. The conversion writes straight to the target, and code 75 is the one result that puts
  // the old variable back.
  McsDeleteVariable(kWorkFolder, name);
  McsCopyVariable(folder, name, kWorkFolder, name);
  const int code = PrgTextToFunction(folder, name, body, params, 0, out);
  if (code == kErrCircular) {
    McsDeleteVariable(folder, name);
    McsCopyVariable(kWorkFolder, name, folder, name);
  }
  McsDeleteVariable(kWorkFolder, name);
  return code;
}

// Builds the variable that step 3 of a creation made room for.
int Build(const char* folder, const char* name, int kind, uint8_t type, uint32_t field, const char* body,
          const char* parameters, uint32_t bodyLength, uint32_t parameterLength, int* out) {
  static const char kZero[1] = {0};
  // Lengths include the terminating zero. A missing text is stored as a single zero byte, so the
  // text part still holds two terminated strings, parameters first because they are inserted at
  // offset 0.
  int code = PrgCreateTextVariable(folder, name, type, field, bodyLength ? bodyLength : 1, bodyLength ? body : kZero);
  if (code != 0) return PrgMapStoreError(code);
  code = PrgInsertSourceBytes(folder, name, 0, parameterLength ? parameterLength : 1,
                              parameterLength ? parameters : kZero);
  if (code != 0) return PrgMapStoreError(code);
  if (kind != kPrgStoreText) {
    int unchanged = 1;
    // The converter's code is returned as it is, while store codes go through PrgMapStoreError.
    code = PrgTokenizeVariable(folder, name, &unchanged);
    *out = unchanged;
    if (code != 0) return code;
  }
  if (kind == kPrgStoreExecutable) {
    // The three counts add up to the whole text part. A body of 4 bytes without parameters gives P
    // = 4 + 1 (end mark) + 1 (zero for the parameters) = 6, and the counts are 5, 1 and 0. With
    // both empty P is 3 and the counts are 1, 1 and 1.
    const uint32_t counts[3] = {bodyLength + parameterLength + 1, parameterLength ? 0u : 1u, bodyLength ? 0u : 1u};
    for (const uint32_t count : counts)
      if ((code = PrgRemoveSourceBytes(folder, name, 0, count)) != 0) return PrgMapStoreError(code);
  }
  return 0;
}

}  // namespace

PrgMcsErrorMapper PrgSetMcsErrorMapper(PrgMcsErrorMapper mapper) {
  const PrgMcsErrorMapper previous = g_mapper;
  g_mapper = mapper;
  return previous;
}

int PrgMapStoreError(int storeCode) {
  if (g_mapper) return g_mapper(storeCode);
  return storeCode == 0 ? 0 : kErrMemory;
}

int PrgStoreProgramText(const char* folder, const char* name, int kind, const char* body, const char* parameters) {
  uint32_t bodyLength = 0, parameterLength = 0;
  if (body && body[0]) {
    bodyLength = static_cast<uint32_t>(std::strlen(body)) + 1;
    if (parameters && parameters[0]) parameterLength = static_cast<uint32_t>(std::strlen(parameters)) + 1;
  }
  int out = 0;
  return PrgStoreProgram(folder, name, kind, body, parameters, bodyLength, parameterLength, &out);
}

int PrgStoreProgram(const char* folder, const char* name, int kind, const char* body, const char* parameters,
                    uint32_t bodyLength, uint32_t parameterLength, int* out) {
  *out = 0;
  uint8_t type = kProgramType;
  // Goes into the third header word: 0 for text only, 1 for a program, 2 for a function of several
  // statements.
  uint32_t field = 1;
  if (kind == kPrgStoreText) field = 0;
  if (kind == kPrgStoreFunction || kind == kPrgStoreFunctionAlt) {
    if (bodyLength == 0 || !body) return kErrSyntax;
    if (!HoldsSeveralStatements(body, bodyLength)) {
      Name f(folder), n(name);
      if (const McsError code = McsResolveStoreFolder(f.text, n.text); code != kMcsOk) return PrgMapStoreError(code);
      uint32_t size = 0;
      // A variable that does not exist counts as size 0, which PrgCheckRoom takes as nothing to
      // replace.
      if (McsFindVariable(f.text, n.text, nullptr, nullptr, nullptr, &size) != kMcsOk) size = 0;
      if (PrgCheckRoom(uint64_t{bodyLength} + parameterLength, size)) return kErrMemory;
      return StoreFunction(f.text, n.text, body, parameters, out);
    }
    if (!SysMultiStatementFunctionsAllowed()) return kErrInFunction;
    type = kFunctionType;
    field = 2;
  }
  if (kind < 0 || kind > kPrgStoreFunctionAlt) kind = kPrgStoreProgram;
  Name n(name);
  int code = PrgCreateProgramVariable(kWorkFolder, n.text, kind, type, field, body, parameters, bodyLength,
                                      parameterLength, out);
  // The trial variable is removed after success and failure alike, before its code is looked at.
  McsDeleteVariable(kWorkFolder, n.text);
  if (code != 0) return code;
  return PrgCreateProgramVariable(folder, n.text, kind, type, field, body, parameters, bodyLength, parameterLength,
                                  out);
}

int PrgCreateProgramVariable(const char* folder, const char* name, int kind, uint8_t type, uint32_t field,
                             const char* body, const char* parameters, uint32_t bodyLength, uint32_t parameterLength,
                             int* out) {
  Name f(folder), n(name);
  if (const McsError code = McsResolveStoreFolder(f.text, n.text); code != kMcsOk) return PrgMapStoreError(code);
  uint32_t size = 0;
  if (McsFindVariable(f.text, n.text, nullptr, nullptr, nullptr, &size) != kMcsOk) size = 0;
  const uint64_t length = uint64_t{bodyLength} + parameterLength;
  if (PrgCheckRoom(length, size)) return kErrMemory;

  // When memory holds the old variable and the new one side by side, the old
  // one waits under a work name until the new one is complete, so that a
  // failure leaves the user's variable as it was.
  bool kept = false;
  if (size > 0) {
    // For 10 bytes of text replacing a 100-byte variable: (36 rounded down to a multiple of 4) +
    // 100 + 40 = 176 free bytes. With less, the replacement goes on without a kept copy.
    const uint64_t need = ((length + 26) & ~uint64_t{3}) + uint64_t{size} + 40;
    if (FreeBytes() >= need) {
      // A copy left under the work name from before must go first, or it could be mistaken for the
      // present variable.
      McsDeleteVariable(f.text, kPrgKeptName);
      kept = McsCopyVariable(f.text, n.text, f.text, kPrgKeptName) == kMcsOk;
    }
  }
  if (size > 0) {
    if (const McsError code = McsDeleteVariable(f.text, n.text); code != kMcsOk) {
      if (kept) McsDeleteVariable(f.text, kPrgKeptName);
      return PrgMapStoreError(code);
    }
  }
  const int code = Build(f.text, n.text, kind, type, field, body, parameters, bodyLength, parameterLength, out);
  if (kept) {
    if (code != 0) {
      // The partly built variable is deleted first so that the kept copy can take its name again.
      McsDeleteVariable(f.text, n.text);
      McsCopyVariable(f.text, kPrgKeptName, f.text, n.text);
    }
    McsDeleteVariable(f.text, kPrgKeptName);
  }
  return code;
}

int PrgCreateTextVariable(const char* folder, const char* name, uint8_t type, uint32_t field, uint32_t n,
                          const char* text) {
  Name f(folder), v(name);
  if (const McsError code = McsResolveStoreFolder(f.text, v.text); code != kMcsOk) return code;
  // The text and its end mark, rounded up to a multiple of 4: n = 5 gives 9 & ~3 = 8, that is 5
  // text bytes, the 0xFF mark and 2 filler bytes, with P = 6.
  const uint64_t part = (uint64_t{n} + 4) & ~uint64_t{3};
  if (part + 12 > FreeBytes()) return kMcsErrMemoryFull;
  std::vector<uint8_t> data(static_cast<size_t>(part) + 12, kFiller);
  PutWord(data.data(), 0, n + 1);
  PutWord(data.data(), 4, 0);
  PutWord(data.data(), 8, field);
  if (n) std::memcpy(data.data() + 12, text, n);
  data[12 + n] = 0xFF;
  return McsWriteVariable(f.text, v.text, type, static_cast<uint32_t>(data.size()), data.data());
}

int PrgInsertSourceBytes(const char* folder, const char* name, uint32_t offset, uint32_t count, const char* bytes) {
  if (count == 0) return 0;
  TextPart part;
  if (const int code = FindTextPart(folder, name, offset, &part); code != 0) return code;
  uint8_t* data = part.data;
  uint32_t size = part.size;
  const uint32_t p = part.p, used = part.used, spare = part.spare;
  if (spare < count) {
    // Only the shortfall is added, in steps of 4: count 7 with 2 spare bytes lacks 5, so the
    // variable grows by 8.
    const uint64_t grow = (uint64_t{count} - spare + 3) & ~uint64_t{3};
    if (grow > FreeBytes()) return kMcsErrNoRoomToInsert;
    Name f(folder), v(name);
    McsResolveStoreFolder(f.text, v.text);
    if (const McsError code = McsInsertFill(f.text, v.text, size, static_cast<uint32_t>(grow), kFiller); code != kMcsOk)
      return code;
    // Data and size are looked up again because the old pointer may no longer hold after growing.
    // P and used remain right, since only filler was added at the end.
    FindProgram(folder, name, &data, &size);
  }
  // Everything from the offset on moves up, the converted part included, so only P changes in the
  // header.
  std::memmove(data + 12 + offset + count, data + 12 + offset, used - offset);
  std::memcpy(data + 12 + offset, bytes, count);
  PutWord(data, 0, p + count);
  return 0;
}

int PrgRemoveSourceBytes(const char* folder, const char* name, uint32_t offset, uint32_t count) {
  if (count == 0) return 0;
  TextPart part;
  if (const int code = FindTextPart(folder, name, offset, &part); code != 0) return code;
  uint8_t* data = part.data;
  const uint32_t size = part.size, p = part.p, used = part.used, spare = part.spare;
  // At least one used byte must remain after the range, so the whole used part cannot be removed.
  if (uint64_t{offset} + count >= used) return kRangePastText;
  std::memmove(data + 12 + offset, data + 12 + offset + count, used - offset - count);
  // Unlike used, newUsed counts the header too, so it is an offset from the start of the data.
  const uint32_t newUsed = 12 + used - count;
  // Whole groups of 4 are given back: 2 spare bytes plus 5 removed make 7, of which 4 are dropped
  // and 3 stay as filler.
  const uint32_t drop = (spare + count) & ~3u;
  PutWord(data, 0, p - count);
  // The freed tail is filled before the cut, so the bytes that stay behind are filler and not old
  // content.
  std::memset(data + newUsed, kFiller, size - newUsed);
  if (drop == 0) return 0;
  Name f(folder), v(name);
  McsResolveStoreFolder(f.text, v.text);
  return McsRemoveBytes(f.text, v.text, newUsed, drop);
}

int PrgCheckRoom(uint64_t length, uint64_t size) {
  // A length of 10 needs 36 bytes. Replacing an 8-byte variable, 8 free bytes are just enough, as
  // 8 + 8 + 20 = 36; 7 are not.
  const uint64_t needed = (length + 26) & ~uint64_t{3};
  const uint64_t free = FreeBytes();
  if (size > 0) return free + size + 20 < needed ? 1 : 0;
  return free < needed ? 1 : 0;
}
