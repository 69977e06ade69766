// The least bodies of the command handlers that later work fills in.
#include "program/prg_commands.h"

#include "program/prg_command_table.h"

int PrgLinearReg(const char** position) { return PrgLeastCommand(position); }
int PrgMedMedLine(const char** position) { return PrgLeastCommand(position); }
int PrgQuadReg(const char** position) { return PrgLeastCommand(position); }
int PrgCubicReg(const char** position) { return PrgLeastCommand(position); }
int PrgQuartReg(const char** position) { return PrgLeastCommand(position); }
int PrgLogReg(const char** position) { return PrgLeastCommand(position); }
int PrgExpReg(const char** position) { return PrgLeastCommand(position); }
int PrgAbExpReg(const char** position) { return PrgLeastCommand(position); }
int PrgPowerReg(const char** position) { return PrgLeastCommand(position); }
int PrgSinReg(const char** position) { return PrgLeastCommand(position); }
int PrgLogisticReg(const char** position) { return PrgLeastCommand(position); }
int PrgOneVariable(const char** position) { return PrgLeastCommand(position); }
int PrgTwoVariable(const char** position) { return PrgLeastCommand(position); }
int PrgDispStat(const char** position) { return PrgLeastCommand(position); }
int PrgStatGraph(const char** position) { return PrgLeastCommand(position); }
int PrgStatGraphSel(const char** position) { return PrgLeastCommand(position); }
int PrgDrawStat(const char** position) { return PrgLeastCommand(position); }
int PrgDispListEditor(const char** position) { return PrgLeastCommand(position); }
int PrgDefaultListEditor(const char** position) { return PrgLeastCommand(position); }
