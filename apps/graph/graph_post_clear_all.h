// The Clear All notice to the graph window, sent by the applications that change what it
// draws (the statistics graph preparation among them).
#pragma once

// Posts the notice 3841 with data 1914 to the graph window (number 204) of the frame's active
// pane, or else of the other pane; nothing when no frame or neither pane shows one.
void GraphPostClearAll();
