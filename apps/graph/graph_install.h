// The installer of the graph and sequence applications' windows and entry services.
#pragma once

// Installs AppOpenWindow into Main's opening hook, EvalTextToNumber as the number reader of
// the toolkit's field services (after the engine's installer, whose reader it replaces),
// and AppNotifyEditors into the interpreter's editor notification; registers this
// library's window classes (the graph window, number 204, whose modes 3000 to 3002 come
// through GraphSetModeWindowMaker); fills the interpreter's graph table with what this
// library provides (the opening routine, the table window, graph memories and view windows
// saved under a name, the settings lists, the view-window check and reset, the pixel and
// point tests); and the View Window dialog as the frame's "View Window" (1905). Called from
// InstallHandheldSoftware(); a second call changes nothing.
void AppGraphInstall();
