// Wires the handheld software's layers together at start-up.
#pragma once

// Installs every hook by which a lower layer of the handheld software calls a
// higher one (the store's expression converter, application-data resets, ...).
// Both programs, the engine's example runner and the tests call it once before
// they use the handheld software; calling it again changes nothing.
void InstallHandheldSoftware();
