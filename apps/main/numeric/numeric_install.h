// Installs the numeric library's services into the algebra engine: the
// fraction approximator and the table of numeric solvers.
#pragma once

void NumericInstallEngineServices();
