// The least bodies of the command handlers that later work fills in.
#include "program/prg_commands.h"

#include "program/prg_command_table.h"

int PrgDispStat(const char** position) { return PrgLeastCommand(position); }
int PrgStatGraph(const char** position) { return PrgLeastCommand(position); }
int PrgStatGraphSel(const char** position) { return PrgLeastCommand(position); }
int PrgDrawStat(const char** position) { return PrgLeastCommand(position); }
int PrgDispListEditor(const char** position) { return PrgLeastCommand(position); }
int PrgDefaultListEditor(const char** position) { return PrgLeastCommand(position); }
