// The interpreter's services as numtext sees them, with failing stand-ins while none are installed.
#include "numtext/prg_services.h"

namespace {

int NoConvert(const char*, int, char*) { return kPrgErrInsufficientMemory; }
int NoArgument(const char**, PrgVarName*, uint8_t*, int) { return kPrgErrInsufficientMemory; }
int NoWrite(const char*, const char*, const char*, const char*, int, int, uint32_t, int) {
  return kPrgErrInsufficientMemory;
}
int NoParse(const char**) { return kPrgErrInsufficientMemory; }

PrgTextServices g_services{NoConvert, NoArgument, NoWrite, NoParse};

}  // namespace

void PrgSetTextServices(const PrgTextServices* services) {
  const PrgTextServices none{NoConvert, NoArgument, NoWrite, NoParse};
  if (!services) {
    g_services = none;
    return;
  }
  g_services.convertParamList = services->convertParamList ? services->convertParamList : none.convertParamList;
  g_services.getArgumentName = services->getArgumentName ? services->getArgumentName : none.getArgumentName;
  g_services.writeFunction = services->writeFunction ? services->writeFunction : none.writeFunction;
  g_services.parseNoArgument = services->parseNoArgument ? services->parseNoArgument : none.parseNoArgument;
}

const PrgTextServices& PrgServices() { return g_services; }
