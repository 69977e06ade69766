// The host's pumps that the window system and the interpreter call while they wait.
#pragma once

// Dispatches what the toolkit has waiting (the window system's idle pump).
void HostIdlePumpMessage();
// Dispatches what waits and returns at once when nothing does (the interpreter's waits). While
// the geometry window computes an animation step (GeoGetAnimationStepFlag), a mouse-button
// release that arrives meanwhile is held back and delivered after the pump, so the handheld
// software still sees the button down.
void HostPumpPendingMessages();
// Installs both into the window system's hooks.
void HostInstallPumps();

// The link's window timers, one QTimer per id on the user-interface thread; removing them stops
// the timers still running.
void HostInstallLinkTimers();
void HostRemoveLinkTimers();
