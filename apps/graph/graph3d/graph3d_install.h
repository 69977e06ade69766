// The 3D graph's part of the handheld software's installation.
#pragma once

// Registers the 3D graph windows (207 and 209) with Main's window-class registry and gives the
// interpreter's set-up reset the 3D view values' defaults.
void Graph3DInstall();
