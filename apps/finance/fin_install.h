// Hands the financial routines and the format settings to the engine's finCalc and getFinVal.
#pragma once

// Idempotent: every call fills the whole table again.
void FinInstallEngineServices();
