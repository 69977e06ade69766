/*
 * Answers 0 without reading either name, so even null pointers are accepted.
 */
#include "ui/program_window_start.h"

int UiStartProgramWindow(const char* /*folder*/, const char* /*name*/) { return 0; }
