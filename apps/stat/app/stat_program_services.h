// The statistics engine's kernels and the statistics application's services
// handed to the program interpreter below it.
#pragma once

// Fills the interpreter's statistics kernel and service tables with what the
// landed engine and application provide; idempotent.
void StatInstallProgramServices();
