// The installer of the conics application.
#pragma once

// Offers the conics graph window as the graph window's mode 3001 (GraphSetModeWindowMaker) and
// registers the maker of the conics editor (window 211).
// Called from InstallHandheldSoftware() after AppGraphInstall(); a second call changes
// nothing.
void AppConicsInstall();
