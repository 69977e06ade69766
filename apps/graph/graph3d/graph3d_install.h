// The 3D graph's part of the handheld software's installation.
#pragma once

// Registers the 3D graph windows with Main's window-class registry.
void Graph3DInstall();
