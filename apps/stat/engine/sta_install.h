// The statistics engine's kernels handed to the algebra engine below it.
#pragma once

// Fills every slot of the engine's distribution kernel table; idempotent.
void StaInstallEngineServices();
