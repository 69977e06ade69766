// The layout rules a dialog's controls keep, checked on what is on the screen: no label's
// text (from its left edge, as far as it reaches) meets a control the user acts on, no
// label's text runs past the label, and no control runs past its dialog.
#pragma once

#include <string>
#include <vector>

class UiObject;

// What breaks the rules among the visible controls under dialog, one line each ("" none).
std::vector<std::string> LayoutFaults(const UiObject* dialog);
// The modal dialog in front of the frame, or the frame's active window when none is open.
const UiObject* LayoutFront(const UiObject* frame);
