// The interpreter's services behind numtext's program text hooks.
#include "program/prg_install.h"

#include "numtext/prg_services.h"
#include "program/prg_arguments.h"
#include "program/prg_function.h"

void PrgInstallTextServices() {
  PrgTextServices s;
  s.convertParamList = PrgConvertParamList;
  s.getArgumentName = PrgGetArgumentName;
  s.writeFunction = PrgWriteFunction;
  s.parseNoArgument = PrgParseNoArgument;
  PrgSetTextServices(&s);
}
