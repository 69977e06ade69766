// Local and Define, and the call head they and program-call statements read.
#include "program/prg_define.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "cas/core/cas_settings.h"
#include "numtext/tokens.h"
#include "program/prg_arguments.h"
#include "program/prg_engine_services.h"
#include "program/prg_function.h"
#include "program/prg_graph_commands.h"
#include "program/prg_run_state.h"
#include "program/prg_scan.h"
#include "storage/mcs_folder.h"
#include "storage/setup_flags.h"

namespace {

constexpr int kErrSyntax = 2;
constexpr int kErrArgument = 8;
constexpr int kErrInvalidName = 38;
constexpr int kHeadLimit = 16;

const char* DataEnd() { return PrgRunState().dataEnd; }

bool AtStatementEnd(const char* p) {
  if (DataEnd() && p >= DataEnd()) return true;
  const auto b = static_cast<uint8_t>(*p);
  return b == 0 || b == 1 || b == 0xFF || b == ':' || b == 2;
}

void SkipBlanks(const char** p) {
  while (!AtStatementEnd(*p) && **p == ' ') ++*p;
}

bool IsNameByte(uint8_t b) { return b == '_' || b == '\\' || b >= 0x80 || std::isalnum(b); }

}  // namespace

int PrgParseCallHead(const char* text, int length, PrgVarName* name, int* head, int* found) {
  std::memset(name, 0, sizeof *name);
  *found = 0;
  *head = 0;
  int open = -1;
  for (int i = 0; i < length; ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b == '(') {
      open = i;
      break;
    }
    if (b == 0 || b == 1 || b == 0xFF) return kErrInvalidName;
    if (!IsNameByte(b)) return 0;  // an expression, no call
    if (b >= 0x80 && b != 0xFF) ++i;
  }
  if (open <= 0) return open == 0 ? 0 : kErrInvalidName;
  if (open > kHeadLimit) return kErrInvalidName;
  char folder[9] = {}, plain[9] = {};
  if (PrgParseVarName(text, open, folder, plain)) return kErrInvalidName;
  if (std::strcmp(folder, "system") == 0) return 109;
  char checked[9] = {};
  if (int c = PrgConvertName(plain, static_cast<int>(std::strlen(plain)), checked)) return c;
  std::memcpy(name->folder, folder, 9);
  std::memcpy(name->name, checked, 9);
  *head = open;
  *found = 1;
  return 0;
}

namespace {

// The kind (0 x, 1 y, 2 r, 3 xt, 4 yt, 5 z, 6 Xst, 7 Yst, 8 Zst) and slot of a
// stored graph function name.
bool GraphSlotOf(const char* name, int* kind, int* slot) {
  const int length = static_cast<int>(strnlen(name, 8));
  if (!IsGraphFuncName(name, length)) return false;
  static const char* const kPrefix[kPrgGraphKindCount] = {"x", "y", "r", "xt", "yt", "z", "Xst", "Yst", "Zst"};
  for (int k = kPrgGraphKindCount - 1; k >= 0; --k) {
    const size_t n = std::strlen(kPrefix[k]);
    if (std::strncmp(name, kPrefix[k], n) != 0 || n >= static_cast<size_t>(length)) continue;
    int number = 0;
    for (int i = static_cast<int>(n); i < length; ++i) {
      if (name[i] < '0' || name[i] > '9') return false;
      number = number * 10 + (name[i] - '0');
    }
    if (number < 1 || number > 100) return false;
    *kind = k;
    *slot = number;
    return true;
  }
  return false;
}

}  // namespace

int PrgLocal(const char** position) {
  // Every name is read before the first is created: creating one moves the
  // program's bytes.
  std::vector<std::string> names;
  for (;;) {
    SkipBlanks(position);
    int offset = 0;
    const int end = PrgFindArgumentEnd(*position, DataEnd(), &offset);
    int n = offset;
    while (n > 0 && (*position)[n - 1] == ' ') --n;
    if (n == 0) return kErrSyntax;
    char name[9] = {};
    if (n > 8) return 39;
    if (int c = PrgConvertName(*position, n, name)) return c;
    names.emplace_back(name);
    *position += offset;
    if (end != kPrgEndComma) break;
    ++*position;
  }
  // A name the level already holds keeps its value.
  for (const std::string& name : names)
    if (int e = McsDeclareLocalVariable(name.c_str())) return PrgMapMcsError(e);
  return 0;
}

int PrgDefine(const char** position) {
  // Open editors show functions: they are told of every Define, failed ones included.
  CasSetEditorRefreshFlag(1);
  SkipBlanks(position);
  const char* p = *position;
  int length = 0;
  while (!AtStatementEnd(p + length)) ++length;
  PrgVarName name{};
  int head = 0, found = 0;
  if (int c = PrgParseCallHead(p, length, &name, &head, &found)) return c;
  if (!found) return kErrSyntax;
  char folder[9] = {}, target[9] = {};
  std::memcpy(folder, name.folder, 9);
  std::memcpy(target, name.name, 9);
  if (int e = McsResolveStoreFolder(folder, target)) return PrgMapMcsError(e);
  const char* parameters = p + head + 1;
  const char* close = static_cast<const char*>(std::memchr(parameters, ')', static_cast<size_t>(p + length - parameters)));
  if (!close) return kErrArgument;
  const char* q = close + 1;
  while (q < p + length && *q == ' ') ++q;
  if (q >= p + length || *q != '=') return kErrSyntax;
  ++q;
  while (q < p + length && *q == ' ') ++q;
  const std::string body(q, static_cast<size_t>(p + length - q));
  const std::string params(parameters, static_cast<size_t>(close - parameters));
  *position = p + length;
  const int code = PrgWriteFunction(folder, target, params.c_str(), body.c_str(), static_cast<int>(params.size()),
                                    static_cast<int>(body.size()), 0, 0);
  if (code != 0) return code;
  // A graph function takes its place in its slot: the other kinds there go, and its
  // attribute word follows the graph type of new functions.
  int kind = 0, slot = 0;
  if (std::strcmp(folder, "system") == 0 && GraphSlotOf(target, &kind, &slot))
    return PrgDefineGraphFunction(3123u + StupGetFlag(31), slot, kind, false);
  return 0;
}
