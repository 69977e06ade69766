/*
 * Reads the arguments of statistics commands from a text position and reports the outcome as an
 * error code, 0 for success. Evaluated arguments pass through CheckReal, which narrows them to
 * real numbers, while named ones go through ReadResolvedName and then a variable lookup. Several
 * readers try a name first and, when that fails, put the position back and evaluate the same text
 * as an expression. The caller's position is the shared state: the multi-argument readers step it
 * with PrgNextArgument between arguments and stop at the one flagged last.
 */
#include "program/prg_stat_args.h"

#include <strings.h>

#include <array>
#include <cstring>

#include "cas/core/app_entry.h"
#include "cas/core/app_store.h"
#include "numtext/decimal_complex.h"
#include "program/prg_arguments.h"
#include "program/prg_engine_services.h"
#include "program/prg_run.h"
#include "program/prg_stat_services.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"

namespace {

constexpr int kErrSyntax = 2;
constexpr int kErrArgument = 8;
constexpr int kErrUnreadable = 14;
constexpr int kErrDomain = 16;
constexpr int kErrDataType = 32;
constexpr int kErrInvalidName = 38;
constexpr int kErrWrongType = 43;
constexpr int kErrArgCount = 45;
constexpr int kErrUndefined = 65;
// The sixth argument fails with 8 before it is evaluated, even when the caller asks for more.
constexpr int kMaxBounded = 5;
constexpr uint8_t kTypeNumber = 1;
constexpr uint8_t kTypeList = 10;
constexpr uint8_t kTypeExpression = 18;

using WorkBuffer = std::array<uint8_t, kPrgStatWorkBuffer>;

// Bounds is a list of argument indexes ended by -1, naming the arguments that may be infinite.
// With {1, 3, -1} the second and fourth may be; a null list allows none.
bool InBounds(const int* bounds, int index) {
  if (!bounds) return false;
  for (int i = 0; bounds[i] != -1; ++i)
    if (bounds[i] == index) return true;
  return false;
}

// A real's own verdict: finite passes, infinity only where allowed, an
// error value gives its code, anything else (undefined, true, false) 43.
int CheckRealNumber(const DecimalNumber& x, bool allowInfinity) {
  switch (BcdClassify(&x)) {
    case kDecimalFinite: return 0;
    case kDecimalPlusInfinity:
    case kDecimalMinusInfinity: return allowInfinity ? 0 : kErrWrongType;
    case kDecimalError: {
      const int code = BcdGetError(&x);
      // An error value that carries code 0 becomes 43, since returning 0 would read as success.
      return code ? code : kErrWrongType;
    }
    default: return kErrWrongType;
  }
}

// The finite-real check of an evaluated argument; a stored expression is
// made a number first and must then be finite whatever allowInfinity says.
int CheckReal(PrgArgSlot* z, uint8_t* buffer, int* kind, bool allowInfinity) {
  switch (*kind) {
    case kPrgValueReal: return CheckRealNumber(z->re, allowInfinity);
    case kPrgValueComplex: return kErrDomain;
    case kPrgValueExpression: {
      // The kind changes to real only after conversion and both checks succeed, so on failure it
      // still says expression. A result with an imaginary part gives 43 here, while an argument
      // that evaluated directly to a complex number gives 16.
      if (int c = PrgConvertValue(z, buffer, kPrgValueExpression)) return c;
      if (BcdComplexIsReal(z) != 1) return kErrWrongType;
      if (int c = CheckRealNumber(z->re, false)) return c;
      *kind = kPrgValueReal;
      return 0;
    }
    default: return kErrWrongType;
  }
}

// Only the first six characters count and case is ignored, so "@LOCAL" and longer names beginning
// that way match too.
bool IsLocalFolder(const char* folder) { return strncasecmp(folder, "@local", 6) == 0; }

int ReadBounded(const char** position, PrgArgSlot* values, int* kinds, int count, int* index, bool boundsGiven,
                const int* bounds) {
  // Bounds announced but passed as null fail with 45 before anything is read.
  if (boundsGiven && !bounds) return kErrArgCount;
  // One buffer serves all the arguments, so CheckReal has to turn an expression into a number
  // before the next evaluation reuses the space.
  WorkBuffer buffer;
  for (int i = 0; i < count; ++i) {
    // Set before the argument is read, so after an error it names the failing argument and after
    // success the last one. Two arguments read with a count of 4 leave 1 here.
    if (index) *index = i;
    if (i >= kMaxBounded) return kErrArgument;
    uint8_t flags = 0;
    if (int c = PrgEvalArgument(position, &values[i], buffer.data(), &kinds[i], &flags, 1)) return c;
    if (!(flags & kPrgArgPresent)) return kErrSyntax;
    if (int c = CheckReal(&values[i], buffer.data(), &kinds[i], boundsGiven && InBounds(bounds, i))) return c;
    // Fewer arguments than count is a success; the later slots of values and kinds stay untouched.
    if (flags & kPrgArgLast) return 0;
    PrgNextArgument(position);
  }
  // Reached when count arguments were read and none was flagged last, meaning the text holds more
  // than the command takes.
  return kErrArgCount;
}

// The length is compared first, so memcmp stays within both texts and the argument text needs no
// terminator.
bool TextIs(const char* text, int length, const char* literal, int literalLength) {
  return length == literalLength && std::memcmp(text, literal, static_cast<size_t>(length)) == 0;
}

// Reads the argument as a variable name and resolves it for reading: 2 for
// nothing there (with *present false), 43 for a name that is no plain or
// system variable, 38 in a local level, 65 missing.
int ReadResolvedName(const char** position, PrgListName* list, uint8_t* flags, bool* present, bool* local) {
  PrgVarName name{};
  *present = false;
  *local = false;
  const int code = PrgGetArgumentName(position, &name, flags, 0);
  if (code == 0 && !(*flags & kPrgArgPresent)) return kErrSyntax;
  *present = true;
  if (code) return code;
  if (name.kind != kPrgVarPlain && name.kind != kPrgVarSystem) return kErrWrongType;
  char folder[9] = {};
  char leaf[9] = {};
  // Eight bytes are copied into nine-byte zeroed arrays, which keeps both names terminated even at
  // full length.
  std::memcpy(folder, name.folder, 8);
  std::memcpy(leaf, name.name, 8);
  const McsError found = McsResolveFetchFolder(folder, leaf);
  // Tested before the lookup result, so a local name gives 38 whether or not the variable was
  // found.
  if (IsLocalFolder(folder)) {
    *local = true;
    return kErrInvalidName;
  }
  if (found != kMcsOk) return found == kMcsErrVarNotFound ? kErrUndefined : PrgMapMcsError(found);
  std::memcpy(list->folder, folder, 9);
  std::memcpy(list->name, leaf, 9);
  return 0;
}

}  // namespace

// Like ReadBounded, but infinity is refused throughout, there is no limit of five, and surplus
// arguments give 8 instead of 45.
int PrgReadRealArgs(const char** position, int count, PrgArgSlot* values, int* kinds) {
  WorkBuffer buffer;
  for (int i = 0; i < count; ++i) {
    uint8_t flags = 0;
    if (int c = PrgEvalArgument(position, &values[i], buffer.data(), &kinds[i], &flags, 1)) return c;
    if (!(flags & kPrgArgPresent)) return kErrSyntax;
    if (int c = CheckReal(&values[i], buffer.data(), &kinds[i], false)) return c;
    if (flags & kPrgArgLast) return 0;
    PrgNextArgument(position);
  }
  return kErrArgument;
}

int PrgReadBoundedArgs(const char** position, PrgArgSlot* values, int* kinds, int count, bool boundsGiven,
                       const int* bounds) {
  return ReadBounded(position, values, kinds, count, nullptr, boundsGiven, bounds);
}

int PrgReadBoundedArgsCount(const char** position, PrgArgSlot* values, int* kinds, int count, int* index,
                            bool boundsGiven, const int* bounds) {
  return ReadBounded(position, values, kinds, count, index, boundsGiven, bounds);
}

// The quotation marks are part of the compared text. The result is -1, 0 or 1 for the three
// accepted conditions and 2 for other text, which the caller must treat as unrecognized.
int PrgParseTestCondition(const char* text, int length) {
  if (TextIs(text, length, "\">\"", 3)) return -1;
  if (TextIs(text, length, "\"\xEE\x11\"", 4)) return 0;
  if (TextIs(text, length, "\"<\"", 3)) return 1;
  return 2;
}

int PrgParseTailSetting(const char* text, int length) {
  static constexpr const char* kTails[] = {"\"L\"", "\"C\"", "\"R\"", "\"l\"", "\"c\"", "\"r\""};
  // Upper and lower case share a result through the remainder: "R" at index 2 gives 2 - 1 = 1, and
  // "l" at index 3 gives 0 - 1 = -1.
  for (int i = 0; i < 6; ++i)
    if (TextIs(text, length, kTails[i], 3)) return i % 3 - 1;
  return 2;
}

int PrgGetListArgumentName(const char** position, PrgListName* list, bool* given, uint8_t* flags, bool required,
                           bool frequency) {
  *given = false;
  const char* start = *position;
  bool present = false;
  bool local = false;
  PrgListName found{};
  int code = ReadResolvedName(position, &found, flags, &present, &local);
  if (!present) return required ? kErrSyntax : 0;
  if (code == 0) {
    uint8_t type = 0;
    if (McsFindVariable(found.folder, found.name, &type) != kMcsOk) return kErrUndefined;
    // Without frequency a variable of any type is accepted, so the caller has to check the type,
    // as PrgReadStatList does. With frequency, a variable that is not a list falls through to
    // evaluation.
    if (!frequency || type == kTypeList) {
      *list = found;
      *given = true;
      return 0;
    }
  } else if (!frequency || local) {
    return code;
  }
  // A frequency that is no list variable's name: its value must be 1.
  *position = start;
  static constexpr PrgListName kTemporary{"@APLWORK", "stmp"};
  WorkBuffer buffer;
  PrgArgSlot value{};
  bool isList = false;
  code = PrgReadFreqValue(position, &value, buffer.data(), kTemporary, flags, &isList, true);
  if (isList) {
    // The evaluated list was stored only as a side effect of reading it; it is removed before the
    // argument is refused.
    McsDeleteVariable(kTemporary.folder, kTemporary.name);
    return kErrWrongType;
  }
  if (code) return code;
  // A value of 1 succeeds with given still false and an empty name, the same outcome for given as
  // an omitted optional frequency.
  std::memset(list, 0, sizeof *list);
  return 0;
}

// Returns the variable's type, 0 when it is missing, and 1 for an expression that evaluates to a
// finite real. A list returns 10 together with code 43, so callers test the type before the code.
int PrgLookupNumberOrList(const char* folder, const char* name, DecimalNumber* value, int* code) {
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  *code = 0;
  if (McsFindVariable(folder, name, &type, nullptr, &data, &size) != kMcsOk) {
    *code = kErrUndefined;
    return 0;
  }
  if (type == kTypeExpression) {
    ComplexDecimal z{};
    const uint8_t* stored = data;
    if (int c = CasApiEvalStoredToNumber(&stored, &z, 0)) {
      *code = c;
      return type;
    }
    if (BcdComplexIsReal(&z) != 1) {
      *code = kErrWrongType;
      return type;
    }
    if ((*code = CheckRealNumber(z.re, false))) return type;
    *value = z.re;
    return kTypeNumber;
  }
  if (type == kTypeNumber) {
    // The stored size is checked first so that the copy cannot read past the variable's data.
    if (size < sizeof(DecimalNumber)) {
      *code = kErrUnreadable;
      return type;
    }
    std::memcpy(value, data, sizeof(DecimalNumber));
    return kTypeNumber;
  }
  *code = kErrWrongType;
  return type;
}

int PrgReadNumberOrList(const char** position, PrgArgSlot* value, uint8_t* buffer, int* kind, uint8_t* flags,
                        int mode, PrgListName* list, bool allowInfinity) {
  const char* start = *position;
  bool given = false;
  const int nameCode = PrgGetListArgumentName(position, list, &given, flags, true, false);
  if (mode == 2) {
    if (nameCode) return nameCode;
    int code = 0;
    *kind = PrgLookupNumberOrList(list->folder, list->name, &value->re, &code);
    // The lookup's code is dropped because it is 43 even for a list, the one type this mode
    // accepts.
    return *kind == kTypeList ? 0 : kErrWrongType;
  }
  if (nameCode == 0) {
    int code = 0;
    const int found = PrgLookupNumberOrList(list->folder, list->name, &value->re, &code);
    // Other outcomes, such as a missing variable or an expression that gave no finite real, are
    // not final: the argument is evaluated from its start below.
    if (found == kTypeList || (found == kTypeNumber && code == 0)) {
      *kind = found;
      if (found == kTypeNumber) {
        // The lookup fills only the real part, so the imaginary part is cleared here.
        value->im = DecimalNumber{};
        if (int c = CheckRealNumber(value->re, allowInfinity)) return c;
      }
      return 0;
    }
  }
  *position = start;
  std::memset(list, 0, sizeof *list);
  if (int c = PrgEvalArgument(position, value, buffer, kind, flags, 1)) return c;
  if (!(*flags & kPrgArgPresent)) return kErrSyntax;
  // A local name is let through to evaluation, so a local number works; a local list still reports
  // 38 rather than 43.
  if (*kind == kPrgValueList) return nameCode == kErrInvalidName ? kErrInvalidName : kErrWrongType;
  return CheckReal(value, buffer, kind, allowInfinity);
}

int PrgReadFreqOrCount(const char** position, PrgArgSlot* value, PrgListName* list, uint8_t* flags, bool* isList,
                       bool listForm) {
  *isList = false;
  if (listForm) {
    bool given = false;
    if (int c = PrgGetListArgumentName(position, list, &given, flags, false, true)) return c;
    // An omitted frequency leaves list unwritten by the name reader, so it is cleared here.
    if (!given) std::memset(list, 0, sizeof *list);
    *isList = given;
    return 0;
  }
  WorkBuffer buffer;
  int kind = 0;
  if (int c = PrgEvalArgument(position, value, buffer.data(), &kind, flags, 1)) return c;
  if (!(*flags & kPrgArgPresent)) return kErrSyntax;
  // A real is accepted as it stands; finiteness and range are left to the caller.
  if (kind == kPrgValueReal) return 0;
  return kind == kPrgValueComplex ? kErrDomain : kErrDataType;
}

// An omitted argument counts as off and succeeds; text other than the two accepted tokens gives 2.
int PrgReadOnOff(const char** position, uint8_t* flags, bool* on) {
  const char* text = nullptr;
  int length = 0;
  *on = false;
  if (int c = PrgGetArgumentText(position, &text, &length, flags)) return c;
  if (!(*flags & kPrgArgPresent)) return 0;
  if (TextIs(text, length, "\xE8\xB9", 2)) {
    *on = true;
    return 0;
  }
  return TextIs(text, length, "\xE8\xB8", 2) ? 0 : kErrSyntax;
}

int PrgReadFreqValue(const char** position, PrgArgSlot* value, uint8_t* buffer, const PrgListName& temporary,
                     uint8_t* flags, bool* isList, bool allowList) {
  *isList = false;
  *value = PrgArgSlot{};
  // The result is preset to 1 and the argument goes into a separate slot, so an omitted or refused
  // argument leaves 1 behind.
  value->re = DecimalNumber(1);
  int kind = 0;
  PrgArgSlot read{};
  if (int c = PrgEvalArgument(position, &read, buffer, &kind, flags, 1)) return c;
  if (!(*flags & kPrgArgPresent)) return allowList ? 0 : kErrSyntax;
  switch (kind) {
    case kPrgValueReal:
      if (allowList) {
        switch (BcdClassify(&read.re)) {
          case kDecimalUndefined: return kErrWrongType;
          case kDecimalError: return BcdGetError(&read.re) ? BcdGetError(&read.re) : kErrWrongType;
          case kDecimalFinite:
            // With allowList a plain number must equal 1: 2 or an infinity gives 16, an undefined
            // value 43. Without it, any real is passed on unchecked.
            if (read.re == DecimalNumber(1)) return 0;
            return kErrDomain;
          default: return kErrDomain;
        }
      }
      *value = read;
      return 0;
    case kPrgValueComplex: return kErrDomain;
    case kPrgValueList:
      if (!allowList) return kErrDataType;
      // The list is stored under the temporary name, and the caller must delete that variable once
      // isList is true.
      if (int c = CasApiStoreListVar(temporary.folder, temporary.name, buffer, false)) return c;
      *isList = true;
      return 0;
    default: return kErrDataType;
  }
}

int PrgReadMarkType(const char** position, uint8_t* flags, int* mark) {
  const char* text = nullptr;
  int length = 0;
  if (int c = PrgGetArgumentText(position, &text, &length, flags)) return c;
  if (!(*flags & kPrgArgPresent)) {
    *mark = 1;
    return 0;
  }
  static constexpr const char* kMarks[] = {"\xE8\x8D", "\xE8\x8E", "\xE8\x8F", "\xE8\x90"};
  for (int k = 0; k < 4; ++k) {
    if (TextIs(text, length, kMarks[k], 2)) {
      *mark = k + 1;
      return 0;
    }
  }
  return kErrSyntax;
}

int PrgReadStatList(PrgStatListRef* list, const PrgListName& name, bool given) {
  // A list that was not given is no error, and the reference keeps what the caller put there.
  if (!given) return 0;
  uint8_t type = 0;
  if (McsFindVariable(name.folder, name.name, &type) != kMcsOk) return kErrUndefined;
  if (type != kTypeList) return kErrWrongType;
  list->folder = name.folder;
  list->name = name.name;
  return 0;
}
