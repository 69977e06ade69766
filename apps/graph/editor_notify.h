// Telling the open editors and the graph-family window that the graph settings changed
// outside them (the program interpreter's graph commands, the statistics graph settings).
#pragma once

// The graph editor (208) and the 3D graph editor (209) get the menu command 3188 when flag
// is non-zero, else 3121; the sequence editor (210) and the conics editor (211) always get
// 3121; each synchronously through its handler. Then the first of the graph (204), 3D graph
// (207), table (205) and summary table (218) windows in the frame is asked to leave
// (message 3881, source the frame), the pending messages are dispatched, and when it
// agreed (answer 0) while window 213 is in the frame it is closed. Nothing without a frame.
void AppNotifyEditors(int flag);
