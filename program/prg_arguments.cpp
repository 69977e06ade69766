// The interpreter's least argument and name readers.
#include "program/prg_arguments.h"

#include <cstring>
#include <string>
#include <vector>

#include "numtext/decimal_arith.h"
#include "numtext/decimal_complex.h"
#include "numtext/decimal_round.h"
#include "numtext/mbtext.h"
#include "program/prg_run.h"
#include "program/prg_run_state.h"
#include "program/prg_scan.h"
#include "storage/mcs_element.h"
#include "storage/setup_flags.h"
#include "cas/core/app_store.h"
#include "storage/mcs_folder.h"
#include "numtext/tokens.h"
#include "storage/mcs_variable.h"

namespace {

// Reads arguments and variable names straight from program text, in which a byte from 0x80 to 0xFE
// starts a two-byte character or token. The argument readers move *position to the "," or end that
// closes the argument, and the caller steps over the comma with PrgNextArgument. Flags tell
// whether an argument was present and whether it was the last, so an empty argument is not in
// itself an error. Names go through ParseVarName, values through PrgEvalArgument. Functions that
// return a status give 0 for success or an error code.
constexpr int kErrSyntax = 2;
constexpr int kErrArgument = 8;
constexpr int kErrReserved = 35;
constexpr int kErrInvalidName = 38;
constexpr int kErrArgCount = 45;
constexpr int kErrNotFound = 65;
constexpr int kErrInvalidPath = 109;
constexpr int kMaxNames = 99;
constexpr int kErrDomain = 16;
constexpr int kErrDataType = 32;
constexpr uint8_t kTypeString = 5;

// char may be signed, and the comparisons with 0x80 and above need the unsigned value.
inline uint8_t At(const char* p, int i) { return static_cast<uint8_t>(p[i]); }

// The first byte c standing as a character of its own in text (length bytes):
// the second byte of a two-byte character or token (0xE4 0x5C is ConicsEq)
// is no "\\" or "[". Null when there is none.
const char* FindCharacter(const char* text, int length, char c) {
  // 0xFF is a single byte although it lies above 0x80: it ends a statement.
  for (int i = 0; i < length; i += At(text, i) >= 0x80 && At(text, i) != 0xFF ? 2 : 1)
    if (text[i] == c) return text + i;
  return nullptr;
}

bool IsStatementEnd(uint8_t b) { return b == 0x00 || b == 0x01 || b == 0xFF; }

// Offset of the argument's end in text: a "," at depth 0 outside strings, or
// the statement's end.
int FindArgumentEnd(const char* text, bool* atComma) {
  // "f(a,b),c" ends at offset 6: the first comma stands at depth 1. A closing bracket at depth 0
  // is passed over.
  int depth = 0;
  bool inString = false;
  int i = 0;
  for (;; ++i) {
    const uint8_t b = At(text, i);
    // The zero byte ends the scan even inside an open string; 0x01 and 0xFF do so just outside
    // strings.
    if (b == 0) break;
    if (inString) {
      // An escaped quote or backslash is skipped as a pair, so it does not close the string.
      if (b == '\\' && (At(text, i + 1) == '"' || At(text, i + 1) == '\\')) ++i;
      else if (b == '"') inString = false;
      else if (b >= 0x80 && b != 0xFF && At(text, i + 1) != 0) ++i;
      continue;
    }
    if (IsStatementEnd(b)) break;
    if (b == '"') inString = true;
    else if (b == '(' || b == '[' || b == '{') ++depth;
    else if ((b == ')' || b == ']' || b == '}') && depth > 0) --depth;
    else if (b == ',' && depth == 0) {
      *atComma = true;
      return i;
    }
    else if (b >= 0x80 && b != 0xFF && At(text, i + 1) != 0) ++i;
  }
  *atComma = false;
  return i;
}

// One index: a positive integer, as digits or as an expression of the
// program (evaluated). An empty index is 8; a value that is no real number 32.
int ParseIndex(const char* text, int length, uint32_t* index) {
  while (length > 0 && *text == ' ') ++text, --length;
  while (length > 0 && text[length - 1] == ' ') --length;
  if (length == 0) return kErrArgument;
  // Nine digits fit in 32 bits and match the limit of PrgIndexFromNumber; longer text takes the
  // expression route.
  bool digits = length <= 9;
  for (int i = 0; i < length && digits; ++i) digits = text[i] >= '0' && text[i] <= '9';
  if (digits) {
    uint32_t v = 0;
    for (int i = 0; i < length; ++i) v = v * 10 + static_cast<uint32_t>(text[i] - '0');
    if (v == 0) return kErrDomain;
    *index = v;
    return 0;
  }
  ComplexDecimal z{};
  std::vector<uint8_t> buffer(kPrgResultBufferSize);
  int kind = 0;
  if (int c = PrgEvalTextToValue(text, length, &z, buffer.data(), &kind, 0)) return c;
  // A symbolic result is turned into a number first, and then has to be real.
  if (kind == kPrgValueExpression) {
    if (int c = PrgConvertValue(&z, buffer.data(), kind)) return c;
    kind = BcdComplexIsReal(&z) == 1 ? kPrgValueReal : kPrgValueComplex;
  }
  if (kind != kPrgValueReal) return kErrDataType;
  return PrgIndexFromNumber(z.re, index);
}

// The index part "[i]" or "[i,j]" of a name (the text from its "["): the
// "," and "]" that end an index stand outside parentheses.
int ParseIndexes(const char* text, int length, PrgVarName* v, int* count) {
  *count = 0;
  // For "[2,n+1]" the first index is the text from 1 to 2, the second from 3 to 6, and the "]" at
  // 6 must be the last character.
  int start = 1, depth = 0;
  for (int i = 1; i < length; ++i) {
    const char c = text[i];
    if (c == '(' || c == '{') ++depth;
    if ((c == ')' || c == '}') && depth > 0) --depth;
    if (depth > 0 || (c != ',' && c != ']')) continue;
    // A third index is refused before anything is written for it.
    if (*count == 2) return kErrArgument;
    uint32_t* target = *count == 0 ? &v->index1 : &v->index2;
    if (int code = ParseIndex(text + start, i - start, target)) return code;
    ++*count;
    start = i + 1;
    if (c == ']') return i + 1 == length ? 0 : kErrSyntax;
  }
  // The text ended without a closing "]".
  return kErrSyntax;
}

// Works from the outside in: indirection, literal, folder, index part, then the bare name, which
// is either a token or a plain name. depth is above 0 while resolving an indirection. Mode 1
// refuses a folder path, modes other than 0 and 1 refuse indexes, and mode 6 changes where an
// indirect name is stored.
int ParseVarName(const char* text, int length, PrgVarName* v, int mode, bool indirection, int depth = 0) {
  std::memset(v, 0, sizeof *v);
  if (length <= 0) return kErrInvalidName;
  if (text[0] == '#') {
    if (!indirection || depth > 0) return kErrInvalidName;
    PrgVarName named{};
    // The variable behind "#" is read in mode 1, so it cannot carry a folder, and without a
    // further "#".
    if (int c = ParseVarName(text + 1, length - 1, &named, 1, false, depth + 1)) return c;
    if (named.kind != kPrgVarPlain) return kErrDataType;
    char folder[9] = {}, name[9] = {};
    std::memcpy(folder, named.folder, 9);
    std::memcpy(name, named.name, 9);
    uint8_t type = 0;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (int e = McsResolveFetchFolder(folder, name, &type, nullptr, &data, &size)) return PrgMapMcsError(e);
    if (type != kTypeString) return kErrDataType;
    // The string's text (zero padded), without enclosing quotes.
    std::string target(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    if (target.size() >= 2 && target.front() == '"' && target.back() == '"') target = target.substr(1, target.size() - 2);
    // The string's text is parsed as a name in its turn; with indirection off, a "#" inside it is
    // an invalid name.
    if (int c = ParseVarName(target.data(), static_cast<int>(target.size()), v, mode == 6 ? 5 : mode, false, depth + 1))
      return c;
    if (mode == 6) {
      // In mode 6 the string names a folder: "main" ends up in v->folder and v->name is left
      // empty.
      std::memcpy(v->folder, v->name, 9);
      std::memset(v->name, 0, 9);
    }
    return 0;
  }
  // Just the outer brackets are looked at; the contents are not checked, and the other fields stay
  // zero.
  if ((text[0] == '{' && text[length - 1] == '}') || (text[0] == '[' && text[length - 1] == ']')) {
    v->kind = kPrgVarLiteral;
    return 0;
  }
  const char* name = text;
  int nameLength = length;
  bool path = false;
  if (const char* slash = FindCharacter(text, length, '\\')) {
    const int folderLength = static_cast<int>(slash - text);
    // One folder level is allowed, so a second backslash makes the name invalid.
    if (FindCharacter(text + folderLength + 1, length - folderLength - 1, '\\'))
      return kErrInvalidName;
    if (folderLength == 6 && std::memcmp(text, "system", 6) == 0) return kErrInvalidPath;
    const int code = PrgConvertName(text, folderLength, v->folder);
    if (code != 0) return code;
    path = true;
    name = text + folderLength + 1;
    nameLength = length - folderLength - 1;
  }
  int indexes = 0;
  // The search starts after the folder, and the name is then cut off before its "[".
  if (const char* bracket = FindCharacter(name, nameLength, '[')) {
    const int at = static_cast<int>(bracket - name);
    if (indirection && depth > 0) return kErrSyntax;
    if (int code = ParseIndexes(name + at, nameLength - at, v, &indexes)) return code;
    nameLength = at;
  }
  int index = -1;
  const uint16_t token = TokenFromName(name, nameLength, &index);
  // A graph function marker is treated like no token, so such a name goes on as a plain one.
  if (token != 0 && token != kGraphFuncMarker) {
    v->kind = TokenClass(token) == kTokClassSystemVar ? kPrgVarSystem : kPrgVarCommandName;
    // The token is stored high byte first: 0xE437 becomes the bytes 0xE4 and 0x37.
    v->name[0] = static_cast<char>(token >> 8);
    v->name[1] = static_cast<char>(token & 0xFF);
  } else {
    const int code = PrgConvertName(name, nameLength, v->name);
    if (code != 0) return code;
    v->kind = kPrgVarPlain;
  }
  if (indexes != 0) {
    if (v->kind == kPrgVarCommandName) return kErrArgument;
    if (mode != 0 && mode != 1) return kErrInvalidName;
    // One index makes a list element, two make a matrix element; the system variables have kinds
    // of their own.
    if (v->kind == kPrgVarSystem) v->kind = indexes == 1 ? kPrgVarSystemList : kPrgVarSystemMatrix;
    else v->kind = indexes == 1 ? kPrgVarListElement : kPrgVarMatrixElement;
  }
  // The range test depends on the order of the kPrgVar constants: a kind added between these two
  // would be refused with a path as well.
  if (path && (mode == 1 || (v->kind >= kPrgVarSystem && v->kind <= kPrgVarCommandName))) return kErrInvalidPath;
  return 0;
}

}  // namespace

// Checks one name and writes it zero terminated; out needs 9 bytes. Reserved names are tested
// before the length, so a long command name is reported as reserved and not as too long.
int PrgConvertName(const char* text, int length, char* out) {
  if (length <= 0) return kErrInvalidName;
  int index = -1;
  const uint16_t token = TokenFromName(text, length, &index);
  if (token != 0 && token != kGraphFuncMarker) return kErrReserved;
  if (length > 8) return kMbErrNameTooLong;
  int single = 0;
  const int code = MbCheckName(text, static_cast<uint16_t>(length), &single);
  if (code != 0) return code;
  const uint8_t lead = At(text, 0);
  // A variable letter in two-byte form is replaced by the name that MbVarLetterToName gives it.
  if (length == 2 && (lead == 0xEC || lead == 0xED) && MbIsVariableLetter(text)) {
    char letter[4] = {};
    MbVarLetterToName(text, letter);
    std::strcpy(out, letter);
    return 0;
  }
  std::memcpy(out, text, static_cast<size_t>(length));
  out[length] = 0;
  return 0;
}

// Writes the checked names joined by "," without the blanks around them: "a, b" becomes "a,b".
// With 99 names of 8 bytes, 98 commas and the zero, out needs up to 891 bytes.
int PrgConvertParamList(const char* text, int length, char* out) {
  out[0] = 0;
  if (length <= 0) return 0;
  int names = 0;
  char* o = out;
  // The "<=" lets a trailing comma yield one more, empty name, which PrgConvertName refuses.
  for (int start = 0; start <= length;) {
    int end = start;
    while (end < length && text[end] != ',') end += At(text, end) >= 0x80 && At(text, end) != 0xFF ? 2 : 1;
    // A lead byte at the very end makes the scan step one past length.
    if (end > length) end = length;
    if (++names > kMaxNames) return kErrArgCount;
    int a = start, b = end;
    while (a < b && text[a] == ' ') ++a;
    while (b > a && text[b - 1] == ' ') --b;
    if (o != out) *o++ = ',';
    const int code = PrgConvertName(text + a, b - a, o);
    if (code != 0) {
      // Clears what was already written, so a failed list leaves out empty.
      out[0] = 0;
      return code;
    }
    o += std::strlen(o);
    start = end + 1;
  }
  return 0;
}

// A missing argument returns 0 with *name all zero, so the caller has to look at *flags. *position
// has already moved when the name turns out to be wrong.
int PrgGetArgumentName(const char** position, PrgVarName* name, uint8_t* flags, int mode) {
  std::memset(name, 0, sizeof *name);
  const char* p = *position;
  while (*p == ' ') ++p;
  *flags = 0;
  if (*p == ',') {
    *position = p;
    return 0;
  }
  if (IsStatementEnd(At(p, 0))) {
    *flags = kPrgArgLast;
    *position = p;
    return 0;
  }
  bool atComma = false;
  int length = FindArgumentEnd(p, &atComma);
  *position = p + length;
  *flags = atComma ? kPrgArgPresent : kPrgArgPresent | kPrgArgLast;
  while (length > 0 && p[length - 1] == ' ') --length;
  const int code = ParseVarName(p, length, name, mode, true);
  if (code != 0) return code;
  // A name with a folder is looked up at once. Not finding the variable is accepted; other errors
  // are passed on. In mode 6 there is no variable to look up.
  if (mode != 6 && name->folder[0] != 0 && name->kind != kPrgVarLiteral) {
    const int found = PrgMapMcsError(McsFindVariable(name->folder, name->name));
    if (found != 0 && found != kErrNotFound) return found;
  }
  return 0;
}

int PrgParseVarName(const char* text, int length, PrgVarName* name, int mode, bool indirection) {
  return ParseVarName(text, length, name, mode, indirection);
}

// Accepts whole numbers from 1 to 999999999; *index is written on success alone.
int PrgIndexFromNumber(const DecimalNumber& number, uint32_t* index) {
  if (const uint16_t error = number.ErrorCode()) return error;
  if (number.IsSpecial()) return kErrDomain;
  DecimalNumber whole = number;
  // 2.5 is cut to 2, which differs from the number, so it is refused.
  if (BcdIntPart(&whole) || whole != number) return kErrDomain;
  if (number < DecimalNumber(1) || number > DecimalNumber(999999999)) return kErrDomain;
  *index = static_cast<uint32_t>(number.ToIntSaturated());
  return 0;
}

// Looks past blanks for the statement's end but leaves *position where it was.
int PrgParseNoArgument(const char** position) {
  const char* p = *position;
  while (*p == ' ') ++p;
  // The conversion may leave a separating ":" as it stands (the argument readers end there too).
  return IsStatementEnd(At(p, 0)) || *p == ':' ? 0 : kErrArgCount;
}

namespace {

// May be null; then just the terminating bytes end the arguments.
const char* ArgumentsEnd() { return PrgRunState().dataEnd; }

bool AtEnd(const char* p) {
  // The pointer is tested first, so the byte at the end of the data is not read.
  if (ArgumentsEnd() && p >= ArgumentsEnd()) return true;
  return IsStatementEnd(At(p, 0)) || *p == ':';
}

// Skips blanks; true when an argument follows (then *offset and *last are set).
bool ArgumentAt(const char** position, int* offset, uint8_t* flags) {
  while (!AtEnd(*position) && **position == ' ') ++*position;
  if (AtEnd(*position)) {
    *flags = kPrgArgLast;
    return false;
  }
  // An empty argument before a comma: not present, but not the last either.
  if (**position == ',') {
    *flags = 0;
    return false;
  }
  const int end = PrgFindArgumentEnd(*position, ArgumentsEnd(), offset);
  *flags = end == kPrgEndComma ? kPrgArgPresent : kPrgArgPresent | kPrgArgLast;
  return true;
}

int Trimmed(const char* text, int length) {
  while (length > 0 && text[length - 1] == ' ') --length;
  return length;
}

}  // namespace

// Mode 0 yields the stored form, mode 1 a number, and mode 2 chooses between them by setup flag 4.
// When the argument is missing it returns 0 and leaves *z and *kind untouched, so check
// kPrgArgPresent first.
int PrgEvalArgument(const char** position, ComplexDecimal* z, uint8_t* buffer, int* kind, uint8_t* flags, int mode) {
  int offset = 0;
  if (!ArgumentAt(position, &offset, flags)) return 0;
  const char* text = *position;
  *position += offset;
  int code = PrgEvalTextToValue(text, Trimmed(text, offset), z, buffer, kind, 0);
  // This status means that the text ran without giving a value, which an argument must have.
  if (code == kPrgCompleted) return kErrSyntax;
  if (code) return code;
  const bool decimal = StupGetFlag(4) == 1;
  const bool toNumber = mode == 1 || (mode == 2 && decimal);
  const bool toStored = mode == 0 || (mode == 2 && !decimal);
  // Just numbers are converted here; strings and other kinds pass through as they are.
  if (toStored && (*kind == kPrgValueReal || *kind == kPrgValueComplex)) {
    if ((code = PrgConvertValue(z, buffer, *kind))) return code;
    *kind = kPrgValueExpression;
  } else if (toNumber && *kind == kPrgValueExpression) {
    // PrgConvertValue takes its direction from the kind: an expression becomes a number in *z, a
    // number becomes stored data in buffer.
    code = PrgConvertValue(z, buffer, *kind);
    if (code == kErrNotFound && mode == 2) return 0;  // no number: it stays an expression
    if (code) return code;
    *kind = BcdComplexIsReal(z) == 1 ? kPrgValueReal : kPrgValueComplex;
  }
  return 0;
}

int PrgEvalRealArgument(const char** position, DecimalNumber* value, uint8_t* buffer, uint8_t* flags) {
  ComplexDecimal z{};
  int kind = 0;
  if (int c = PrgEvalArgument(position, &z, buffer, &kind, flags, 1)) return c;
  // Presence is tested before the kind, which is still 0 when there was no argument.
  if (!(*flags & kPrgArgPresent)) return kErrSyntax;
  if (kind != kPrgValueReal) return kErrDataType;
  *value = z.re;
  return 0;
}

// *text points into the program and is not zero terminated; *length, without trailing blanks,
// bounds it.
int PrgGetArgumentText(const char** position, const char** text, int* length, uint8_t* flags) {
  *text = *position;
  *length = 0;
  int offset = 0;
  if (!ArgumentAt(position, &offset, flags)) {
    *text = *position;
    return 0;
  }
  *text = *position;
  *length = Trimmed(*position, offset);
  if (*length == 0) *flags &= static_cast<uint8_t>(~kPrgArgPresent);
  *position += offset;
  return 0;
}

// Steps over one byte, so *position must stand on the comma.
void PrgNextArgument(const char** position) { ++*position; }
void PrgAdvance(const char** position, int n) { *position += n; }

// *length counts trailing blanks too, so it tells how far to advance, while the name is parsed
// without them. A second store after the target is a syntax error.
int PrgParseStoreTarget(const char* text, PrgVarName* name, int* length, int mode) {
  int kind = 0;
  *length = PrgScanStatement(text, ArgumentsEnd(), kPrgScanControl, &kind);
  if (kind == kPrgEndStore) return kErrSyntax;
  return ParseVarName(text, Trimmed(text, *length), name, mode, true);
}

int PrgVarType(const char* folder, const char* name, uint8_t* type) {
  return PrgMapMcsError(McsFindVariable(folder, name, type));
}

int PrgListCount(const PrgVarName& name, uint32_t* count) {
  char folder[9] = {}, plain[9] = {};
  // Eight bytes into a zeroed array of nine leaves the last one as terminator.
  std::memcpy(folder, name.folder, 8);
  std::memcpy(plain, name.name, 8);
  if (!folder[0])
    if (int e = McsResolveFetchFolder(folder, plain)) return PrgMapMcsError(e);
  return PrgMapMcsError(McsGetListLength(folder, plain, count));
}

uint8_t* PrgDupValue(const uint8_t* buffer, int kind) {
  // Real and complex numbers are held in a ComplexDecimal, not in the buffer, so there is nothing
  // to copy; null is then no failure.
  if (kind == kPrgValueReal || kind == kPrgValueComplex || !buffer) return nullptr;
  // The first two bytes hold the size, low byte first: 0x10 0x01 is 272. At least 4 bytes are
  // copied.
  const size_t size = static_cast<size_t>(buffer[0] | buffer[1] << 8);
  auto* copy = new uint8_t[size < 4 ? 4 : size];
  std::memcpy(copy, buffer, size < 4 ? 4 : size);
  return copy;
}

// Pairs with the new[] in PrgDupValue; null is allowed.
void PrgFreeValue(uint8_t* copy, int /*kind*/) { delete[] copy; }

// Returns a copy made with new[], which the caller must release with delete[], or null when there
// is no text.
char* PrgValueToText(const uint8_t* buffer, int kind, bool contents) {
  const char* text = contents && kind == kPrgValueString ? CasApiStringToText(buffer, true) : CasApiStoredToText(buffer);
  if (!text) return nullptr;
  const size_t n = std::strlen(text);
  auto* out = new char[n + 1];
  std::memcpy(out, text, n + 1);
  return out;
}

// out needs 18 bytes: two names of up to 8, the backslash and the zero. It is emptied first
// because strncat appends.
void PrgJoinPath(const char* folder, const char* name, char* out) {
  out[0] = 0;
  if (folder && folder[0]) {
    std::strncat(out, folder, 8);
    std::strcat(out, "\\");
  }
  std::strncat(out, name, 8);
}

// Cuts text in place to at most count - 2 bytes without splitting a two-byte character. Returns 1
// when it fitted whole, 0 when it was cut. With count 5 the limit is 3, so two letters and a
// two-byte character keep just the letters.
int PrgTruncateText(char* text, int count) {
  const int limit = count - 2;
  int i = 0;
  while (text[i]) {
    const int width = At(text, i) >= 0x80 && At(text, i) != 0xFF && text[i + 1] ? 2 : 1;
    if (i + width > limit) {
      text[i] = 0;
      return 0;
    }
    i += width;
  }
  return 1;
}

const char* PrgFindInText(const char* text, const char* pattern, int* line, int* column) {
  *line = *column = 0;
  if (!text || !pattern || !*pattern) return nullptr;
  const char* hit = std::strstr(text, pattern);
  if (!hit) return nullptr;
  int l = 1;
  const char* lineStart = text;
  for (const char* p = text; p < hit; ++p)
    if (*p == '\r') ++l, lineStart = p + 1;
  *line = l;
  *column = static_cast<int>(hit - lineStart) + 1;
  return hit;
}

// Both results are nonzero, so compare with 2 or 3 and do not test for truth.
int PrgTextHasSeparator(const char* text) {
  return std::strchr(text, '\r') || std::strchr(text, ':') ? 2 : 3;
}

// Returns 1 for the listed equation tokens, "ConicsEq" and graph function names, 2 for the list
// tokens from "list1" on, and 0 for the rest.
int PrgClassifyDelName(const char* name) {
  static constexpr uint16_t kSequenceEquations[] = {0xE437, 0xE438, 0xE43C, 0xE43D, 0xE441,
                                                    0xE442, 0xE455, 0xE456, 0xE457};
  const int length = static_cast<int>(std::strlen(name));
  int index = -1;
  // A two-byte name with a lead from 0xE0 is taken as the token itself; other names are looked up.
  uint16_t token = length == 2 && At(name, 0) >= 0xE0 ? static_cast<uint16_t>(At(name, 0) << 8 | At(name, 1)) : 0;
  if (!token) token = TokenFromName(name, length, &index);
  for (uint16_t t : kSequenceEquations)
    if (token == t) return 1;
  if (token == TokenFromText("ConicsEq") || IsGraphFuncName(name, length)) return 1;
  // Relies on the six list tokens having consecutive values from "list1".
  if (token != 0 && token >= TokenFromText("list1") && token < TokenFromText("list1") + 6) return 2;
  return 0;
}
