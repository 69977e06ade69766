// Start of a program in its own program window.
#pragma once

// Opens the program window for the program folder\name. The window is not
// built yet: nothing opens and 0 is answered.
int UiStartProgramWindow(const char* folder, const char* name);
