// The installer of Main and the small applications.
#pragma once

// Installs what this library offers the layers below it: the box model as the field
// panels' row layout, and the window classes of its own numbers (none is built yet).
// Called from InstallHandheldSoftware(); a second call changes nothing.
void AppMainInstall();
