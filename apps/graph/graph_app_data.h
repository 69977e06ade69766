// The graph and sequence applications' part of the store's application-data reset.
#pragma once

// Adds the graph library's resets to the store's registry (graph slots cleared through
// GraphFuncDeleteSlot, sequence formulas through SeqResetForm); once is enough.
void GraphInstallAppDataHooks();
