// The interpreter's least argument and name readers.
#include "program/prg_arguments.h"

#include <cstring>

#include "numtext/mbtext.h"
#include "numtext/tokens.h"
#include "storage/mcs_variable.h"

namespace {

constexpr int kErrSyntax = 2;
constexpr int kErrArgument = 8;
constexpr int kErrReserved = 35;
constexpr int kErrInvalidName = 38;
constexpr int kErrArgCount = 45;
constexpr int kErrNotFound = 65;
constexpr int kErrInvalidPath = 109;
constexpr int kMaxNames = 99;

inline uint8_t At(const char* p, int i) { return static_cast<uint8_t>(p[i]); }

bool IsStatementEnd(uint8_t b) { return b == 0x00 || b == 0x01 || b == 0xFF; }

// Offset of the argument's end in text: a "," at depth 0 outside strings, or
// the statement's end.
int FindArgumentEnd(const char* text, bool* atComma) {
  int depth = 0;
  bool inString = false;
  int i = 0;
  for (;; ++i) {
    const uint8_t b = At(text, i);
    if (b == 0) break;
    if (inString) {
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

// A positive decimal integer index, else 8.
int ParseIndex(const char* text, int length, uint32_t* index) {
  while (length > 0 && *text == ' ') ++text, --length;
  while (length > 0 && text[length - 1] == ' ') --length;
  if (length == 0 || length > 9) return kErrArgument;
  uint32_t v = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return kErrArgument;
    v = v * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  if (v == 0) return kErrArgument;
  *index = v;
  return 0;
}

int ParseVarName(const char* text, int length, PrgVarName* v, int mode) {
  std::memset(v, 0, sizeof *v);
  if (length <= 0) return kErrInvalidName;
  if (text[0] == '#') return kErrInvalidName;
  if ((text[0] == '{' && text[length - 1] == '}') || (text[0] == '[' && text[length - 1] == ']')) {
    v->kind = kPrgVarLiteral;
    return 0;
  }
  const char* name = text;
  int nameLength = length;
  bool path = false;
  if (const void* slash = std::memchr(text, '\\', static_cast<size_t>(length))) {
    const int folderLength = static_cast<int>(static_cast<const char*>(slash) - text);
    if (std::memchr(text + folderLength + 1, '\\', static_cast<size_t>(length - folderLength - 1)))
      return kErrInvalidName;
    if (folderLength == 6 && std::memcmp(text, "system", 6) == 0) return kErrInvalidPath;
    const int code = PrgConvertName(text, folderLength, v->folder);
    if (code != 0) return code;
    path = true;
    name = text + folderLength + 1;
    nameLength = length - folderLength - 1;
  }
  int indexes = 0;
  if (const void* bracket = std::memchr(name, '[', static_cast<size_t>(nameLength))) {
    const int at = static_cast<int>(static_cast<const char*>(bracket) - name);
    if (name[nameLength - 1] != ']') return kErrSyntax;
    const char* inside = name + at + 1;
    const int insideLength = nameLength - at - 2;
    const void* comma = std::memchr(inside, ',', static_cast<size_t>(insideLength));
    const int first = comma ? static_cast<int>(static_cast<const char*>(comma) - inside) : insideLength;
    int code = ParseIndex(inside, first, &v->index1);
    if (code == 0 && comma) code = ParseIndex(inside + first + 1, insideLength - first - 1, &v->index2);
    if (code != 0) return code;
    indexes = comma ? 2 : 1;
    nameLength = at;
  }
  int index = -1;
  const uint16_t token = TokenFromName(name, nameLength, &index);
  if (token != 0 && token != kGraphFuncMarker) {
    v->kind = TokenClass(token) == kTokClassSystemVar ? kPrgVarSystem : kPrgVarCommandName;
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
    if (v->kind == kPrgVarSystem) v->kind = indexes == 1 ? kPrgVarSystemList : kPrgVarSystemMatrix;
    else v->kind = indexes == 1 ? kPrgVarListElement : kPrgVarMatrixElement;
  }
  if (path && (mode == 1 || (v->kind >= kPrgVarSystem && v->kind <= kPrgVarCommandName))) return kErrInvalidPath;
  return 0;
}

}  // namespace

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

int PrgConvertParamList(const char* text, int length, char* out) {
  out[0] = 0;
  if (length <= 0) return 0;
  int names = 0;
  char* o = out;
  for (int start = 0; start <= length;) {
    int end = start;
    while (end < length && text[end] != ',') end += At(text, end) >= 0x80 && At(text, end) != 0xFF ? 2 : 1;
    if (end > length) end = length;
    if (++names > kMaxNames) return kErrArgCount;
    int a = start, b = end;
    while (a < b && text[a] == ' ') ++a;
    while (b > a && text[b - 1] == ' ') --b;
    if (o != out) *o++ = ',';
    const int code = PrgConvertName(text + a, b - a, o);
    if (code != 0) {
      out[0] = 0;
      return code;
    }
    o += std::strlen(o);
    start = end + 1;
  }
  return 0;
}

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
  const int code = ParseVarName(p, length, name, mode);
  if (code != 0) return code;
  if (mode != 6 && name->folder[0] != 0 && name->kind != kPrgVarLiteral) {
    const int found = PrgMapMcsError(McsFindVariable(name->folder, name->name));
    if (found != 0 && found != kErrNotFound) return found;
  }
  return 0;
}

int PrgParseNoArgument(const char** position) {
  const char* p = *position;
  while (*p == ' ') ++p;
  return IsStatementEnd(At(p, 0)) ? 0 : kErrArgCount;
}
