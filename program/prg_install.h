// Installs the interpreter's services that numtext calls through its hooks.
#pragma once

// Installs PrgConvertParamList, PrgGetArgumentName, PrgWriteFunction and
// PrgParseNoArgument; the start-up and the tests call it.
void PrgInstallTextServices();
