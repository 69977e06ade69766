// The installer of the graph and sequence applications' windows and entry services.
#pragma once

// Installs AppOpenWindow into Main's opening hook, EvalTextToNumber as the number reader of
// the toolkit's field services (after the engine's installer, whose reader it replaces),
// and AppNotifyEditors into the interpreter's editor notification; registers this
// library's window classes (the graph window, number 204, whose modes 3000 to 3002 come
// through GraphSetModeWindowMaker). Called from InstallHandheldSoftware(); a second call
// changes nothing.
void AppGraphInstall();
