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
#include "program/prg_graph_services.h"
#include "program/prg_stat_args.h"
#include "program/prg_stat_services.h"
#include "storage/setup_flags.h"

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

// DispStat: the last calculation shown in the statistics result window.
int PrgDispStat(const char** position) {
  const PrgStatHooks& hooks = PrgGetStatHooks();
  if (!hooks.calcParamsLoad || !hooks.windowSetCalcKind) return PrgLeastCommand(position);
  PrgSkipStatement(position);
  if (hooks.calcParamsLoad() != 0) return 33;
  hooks.windowSetCalcKind(3208);
  return 0;
}

namespace {

constexpr int kGraphRecords = 9;

// The graph type keywords: token, type, argument shape (1 y list, frequency,
// mark; 2 y list, frequency; 3 y list; 4 frequency; 5 mark).
struct GraphTypeKeyword {
  uint16_t token;
  uint8_t type;
  uint8_t shape;
};
constexpr GraphTypeKeyword kGraphTypes[] = {
    {0xE879, 1, 1},  {0xE87A, 2, 1},  {0xE87B, 3, 5},  {0xE87C, 4, 4},  {0xE87D, 5, 4},
    {0xE87E, 6, 4},  {0xE880, 7, 4},  {0xE881, 8, 4},  {0xE882, 9, 2},  {0xE883, 10, 2},
    {0xE884, 11, 2}, {0xE885, 12, 2}, {0xE886, 13, 2}, {0xE887, 14, 2}, {0xE888, 15, 2},
    {0xE889, 16, 2}, {0xE88A, 17, 2}, {0xE88B, 18, 3}, {0xE88C, 19, 3},
};

const GraphTypeKeyword* FindGraphType(const char* text, int length) {
  if (length != 2) return nullptr;
  const uint16_t token = static_cast<uint16_t>(static_cast<uint8_t>(text[0]) << 8 | static_cast<uint8_t>(text[1]));
  for (const GraphTypeKeyword& k : kGraphTypes)
    if (k.token == token) return &k;
  return nullptr;
}

int ShapeOfType(uint32_t type) {
  for (const GraphTypeKeyword& k : kGraphTypes)
    if (k.type == type) return k.shape;
  return 1;
}

void CopyName(const PrgListName& from, char* folder, char* name) {
  std::memcpy(folder, from.folder, sizeof from.folder);
  std::memcpy(name, from.name, sizeof from.name);
}

// A list argument that changes the record only when given.
int GraphList(Arguments* a, char* folder, char* name) {
  if (a->ended) return 0;
  PrgListName list{};
  bool given = false;
  uint8_t flags = 0;
  if (int c = PrgGetListArgumentName(a->position, &list, &given, &flags, false, false)) return c;
  if (given) CopyName(list, folder, name);
  a->Step(flags);
  return 0;
}

// A frequency argument: the number 1 empties the record's frequency list.
int GraphFrequency(Arguments* a, PrgStatGraphRecord* r) {
  if (a->ended) return 0;
  PrgListName freq{};
  bool given = false;
  uint8_t flags = 0;
  if (int c = PrgGetListArgumentName(a->position, &freq, &given, &flags, false, true)) return c;
  if (given || (flags & kPrgArgPresent)) CopyName(freq, r->freqFolder, r->freqList);
  a->Step(flags);
  return 0;
}

int GraphMark(Arguments* a, PrgStatGraphRecord* r) {
  if (a->ended) return 0;
  uint8_t flags = 0;
  int mark = 1;
  if (int c = PrgReadMarkType(a->position, &flags, &mark)) return c;
  if (flags & kPrgArgPresent) r->markType = static_cast<uint32_t>(mark);
  a->Step(flags);
  return 0;
}

// The graph number: an integer 1 to 9.
int GraphNumber(Arguments* a, int* number) {
  PrgArgSlot value[1] = {};
  int kinds[1] = {};
  const int c = PrgReadRealArgs(a->position, 1, value, kinds);
  if (c != 0 && c != 8) return c == 45 ? kErrSyntax : c;
  uint32_t n = 0;
  if (kinds[0] == 0 || PrgIndexFromNumber(value[0].re, &n) != 0 || n > kGraphRecords) return kErrSyntax;
  *number = static_cast<int>(n);
  if (c == 0) a->ended = true;
  return 0;
}

}  // namespace

// StatGraph n, On/Off [, type [, x list [, the type's arguments]]]: only the
// arguments given change graph n's record. Reading the record moves no
// variable data, so the arguments are read into it; the store comes last.
int PrgStatGraph(const char** position) {
  const PrgStatHooks& hooks = PrgGetStatHooks();
  if (!hooks.graphSettingLoad || !hooks.graphSettingStore) return PrgLeastCommand(position);
  Arguments a{position};
  int number = 0;
  if (int c = GraphNumber(&a, &number)) return c;
  PrgStatGraphRecord r;
  if (int c = hooks.graphSettingLoad(number, &r)) return PrgMapMcsError(c);
  if (!a.ended) {
    uint8_t flags = 0;
    bool on = false;
    if (int c = PrgReadOnOff(position, &flags, &on)) return c;
    if (flags & kPrgArgPresent) r.on = on;
    a.Step(flags);
  }
  if (!a.ended) {
    const char* text = nullptr;
    int length = 0;
    uint8_t flags = 0;
    if (int c = PrgGetArgumentText(position, &text, &length, &flags)) return c;
    if (flags & kPrgArgPresent) {
      const GraphTypeKeyword* type = FindGraphType(text, length);
      if (!type) return kErrSyntax;
      r.graphType = type->type;
    }
    a.Step(flags);
  }
  if (int c = GraphList(&a, r.xFolder, r.xList)) return c;
  switch (ShapeOfType(r.graphType)) {
    case 1:
      if (int c = GraphList(&a, r.yFolder, r.yList)) return c;
      if (int c = GraphFrequency(&a, &r)) return c;
      if (int c = GraphMark(&a, &r)) return c;
      break;
    case 2:
      if (int c = GraphList(&a, r.yFolder, r.yList)) return c;
      if (int c = GraphFrequency(&a, &r)) return c;
      break;
    case 3:
      if (int c = GraphList(&a, r.yFolder, r.yList)) return c;
      break;
    case 4:
      if (int c = GraphFrequency(&a, &r)) return c;
      break;
    default:
      if (int c = GraphMark(&a, &r)) return c;
      break;
  }
  if (!a.ended) return kErrArgCount;
  if (int c = hooks.graphSettingStore(number, r)) return PrgMapMcsError(c);
  return 0;
}

// StatGraphSel On/Off [, "Graph" | "Reg"]: the nine graphs, the regression
// graph, or the "Graph Function" switch; then the open windows refreshed.
int PrgStatGraphSel(const char** position) {
  const PrgStatHooks& hooks = PrgGetStatHooks();
  if (!hooks.graphSettingLoad || !hooks.graphSettingStore || !hooks.sysSetFlag) return PrgLeastCommand(position);
  Arguments a{position};
  uint8_t flags = 0;
  bool on = false;
  if (int c = PrgReadOnOff(position, &flags, &on)) return c;
  if (!(flags & kPrgArgPresent)) return kErrSyntax;
  a.Step(flags);
  enum { kAll, kGraph, kReg } target = kAll;
  if (!a.ended) {
    const char* text = nullptr;
    int length = 0;
    if (int c = PrgGetArgumentText(position, &text, &length, &flags)) return c;
    if (length == 7 && std::memcmp(text, "\"Graph\"", 7) == 0) {
      target = kGraph;
    } else if (length == 5 && std::memcmp(text, "\"Reg\"", 5) == 0) {
      target = kReg;
    } else {
      return kErrSyntax;
    }
    a.Step(flags);
    if (!a.ended) return kErrArgCount;
  }
  if (target == kGraph) {
    if (!hooks.sysSetFlag(on)) return 4;
  } else {
    const int first = target == kReg ? 0 : 1;
    const int last = target == kReg ? 0 : kGraphRecords;
    for (int n = first; n <= last; ++n) {
      PrgStatGraphRecord r;
      if (int c = hooks.graphSettingLoad(n, &r)) return PrgMapMcsError(c);
      r.on = on;
      if (int c = hooks.graphSettingStore(n, r)) return PrgMapMcsError(c);
    }
  }
  if (hooks.listEditorRefresh) hooks.listEditorRefresh();
  return 0;
}

// DrawStat: the graph window draws the selected statistics graphs.
int PrgDrawStat(const char** position) {
  const auto draw = PrgGetGraphServices().statGraphDraw;
  PrgSkipStatement(position);
  return draw ? draw() : kPrgWindowRefused;
}

// DispListEditor: opens the statistics list editor.
int PrgDispListEditor(const char** position) {
  const auto open = PrgGetStatHooks().listEditorOpen;
  if (!open) return PrgLeastCommand(position);
  PrgSkipStatement(position);
  return open();
}

// DefaultListEditor: set-up flag 6 to 1, "LISTSYS" reset, and a list editor
// that is shown takes the reset columns and opens again.
int PrgDefaultListEditor(const char** position) {
  const PrgStatHooks& hooks = PrgGetStatHooks();
  if (!hooks.listSysReset) return PrgLeastCommand(position);
  PrgSkipStatement(position);
  StupSetFlag(6, 1);
  if (!hooks.listSysReset()) return 4;
  if (hooks.listEditorShown && hooks.listEditorShown()) {
    if (hooks.listEditorResetColumns) hooks.listEditorResetColumns();
    if (hooks.listEditorOpen) return hooks.listEditorOpen();
  }
  return 0;
}
