// The tlx-handheld program's body: the window system started in a viewer,
// a demonstration screen of what the toolkit has, and the message loop.
#pragma once

class UiObject;

// Builds the demonstration screen under the object manager: framed objects,
// text in the four built-in fonts, a notebook of shapes, text and input, and
// a window of controls with a menu bar and a status line.
void BuildHandheldDemoScreen();

// Needs a QApplication. Installs the handheld software and the viewer's idle
// pump, starts the window system in a viewer of the given zoom, shows the
// demonstration screen and runs the message loop until the window closes (or,
// when quitAfterMs is positive, that long after start). Returns 0.
int RunHandheldViewer(int zoom, int quitAfterMs);
