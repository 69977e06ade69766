// The editors' line pictures: the selection box and the line-style samples beside each
// function. Tool buttons and choosers take theirs from ui/tool_icons.
#pragma once

struct UiBitmap;

// The selection box (8 x 7), on or off.
const UiBitmap* GraphSelectionBox(bool on);
// Line style 0 to 5's sample (31 x 9), null for another style.
const UiBitmap* GraphStyleSample(int style);
