// The statistics calculation commands (one- and two-variable statistics and
// the regressions), the statistics graph commands and the list editor
// commands. The calculations, "STATSYS", "LISTSYS" and the windows belong to
// the statistics application above the interpreter; the handlers here read
// and check the arguments and call its services through the hook table.
#include <cstdlib>
#include <cstring>

#include "numtext/tokens.h"
#include "program/prg_arguments.h"
#include "program/prg_command_table.h"
#include "program/prg_commands.h"
#include "program/prg_stat_args.h"
#include "program/prg_stat_services.h"

namespace {

constexpr int kErrSyntax = 2;
constexpr int kErrArgCount = 45;

// The arguments of a statement read one after another: once the last one
// has been read the rest are absent.
struct Arguments {
  const char** position;
  bool ended = false;
  void Step(uint8_t flags) {
    if (flags & kPrgArgLast) {
      ended = true;
    } else {
      PrgNextArgument(position);
    }
  }
};

// An optional list name: absent keeps the default the caller set.
int OptionalList(Arguments* a, PrgListName* list) {
  if (a->ended) return 0;
  bool given = false;
  uint8_t flags = 0;
  if (int c = PrgGetListArgumentName(a->position, list, &given, &flags, false, false)) return c;
  a->Step(flags);
  return 0;
}

// An optional frequency: absent or the number 1 leave the name empty.
int OptionalFrequency(Arguments* a, PrgListName* freq) {
  std::memset(freq, 0, sizeof *freq);
  if (a->ended) return 0;
  bool given = false;
  uint8_t flags = 0;
  if (int c = PrgGetListArgumentName(a->position, freq, &given, &flags, false, true)) return c;
  if (!given) std::memset(freq, 0, sizeof *freq);
  a->Step(flags);
  return 0;
}

// An optional result function: a 2D graph function y1 to y100 by its raw
// text, *slot its number; an empty argument is none (0).
int OptionalResultFunction(Arguments* a, int* slot) {
  *slot = 0;
  if (a->ended) return 0;
  const char* text = nullptr;
  int length = 0;
  uint8_t flags = 0;
  if (int c = PrgGetArgumentText(a->position, &text, &length, &flags)) return c;
  if (flags & kPrgArgPresent) {
    if (length < 2 || length > 4 || text[0] != 'y' || text[1] == 't' || !IsGraphFuncName(text, length))
      return kErrSyntax;
    char digits[4] = {};
    std::memcpy(digits, text + 1, static_cast<size_t>(length - 1));
    *slot = std::atoi(digits);
  }
  a->Step(flags);
  return 0;
}

int OptionalOnOff(Arguments* a, bool* on) {
  *on = false;
  if (a->ended) return 0;
  uint8_t flags = 0;
  if (int c = PrgReadOnOff(a->position, &flags, on)) return c;
  a->Step(flags);
  return 0;
}

}  // namespace

int PrgRunStatCalc(const char** position, int kind) {
  const PrgStatHooks& hooks = PrgGetStatHooks();
  if (!hooks.statCalcParams) return PrgLeastCommand(position);
  // The shapes: 1 list [, freq]; 2 x, y [, freq]; 3 to 11 x, y [, freq
  // [, function [, residual]]]; 12 and 13 x, y [, function [, residual]].
  PrgListName x{"system", "list1"}, y{"system", "list2"}, freq{};
  PrgStatCalcRequest request;
  request.kind = kind;
  Arguments a{position};
  if (int c = OptionalList(&a, &x)) return c;
  if (kind >= 2) {
    if (int c = OptionalList(&a, &y)) return c;
  }
  if (kind <= 11) {
    if (int c = OptionalFrequency(&a, &freq)) return c;
  }
  if (kind >= 3) {
    if (int c = OptionalResultFunction(&a, &request.function)) return c;
    if (int c = OptionalOnOff(&a, &request.residual)) return c;
  }
  if (!a.ended) return kErrArgCount;
  request.x = {x.folder, x.name};
  if (kind >= 2) request.y = {y.folder, y.name};
  request.freq = {freq.folder, freq.name};
  return hooks.statCalcParams(request);
}

int PrgOneVariable(const char** position) { return PrgRunStatCalc(position, 1); }
int PrgTwoVariable(const char** position) { return PrgRunStatCalc(position, 2); }
int PrgLinearReg(const char** position) { return PrgRunStatCalc(position, 3); }
int PrgMedMedLine(const char** position) { return PrgRunStatCalc(position, 4); }
int PrgQuadReg(const char** position) { return PrgRunStatCalc(position, 5); }
int PrgCubicReg(const char** position) { return PrgRunStatCalc(position, 6); }
int PrgQuartReg(const char** position) { return PrgRunStatCalc(position, 7); }
int PrgLogReg(const char** position) { return PrgRunStatCalc(position, 8); }
int PrgExpReg(const char** position) { return PrgRunStatCalc(position, 9); }
int PrgAbExpReg(const char** position) { return PrgRunStatCalc(position, 10); }
int PrgPowerReg(const char** position) { return PrgRunStatCalc(position, 11); }
int PrgSinReg(const char** position) { return PrgRunStatCalc(position, 12); }
int PrgLogisticReg(const char** position) { return PrgRunStatCalc(position, 13); }
