// The layout rules the controls of a window or dialog keep, checked on the controls as the
// window system holds them: no control overlaps another beyond a shared one-pixel border
// (fields, buttons, labels, lists, title and menu bars alike; only what shows, as clipped by
// the controls around it, counts), no control of a dialog reaches past the dialog, no label's
// text (from its left edge, as far as it reaches) meets a control the user acts on, and no
// label's text runs past the label. The graph's trace cursor is no control but a mark on the
// plot, as the caret is in a text: it is left out.
#pragma once

#include <string>
#include <vector>

class UiObject;

// What breaks the rules under top (a window, a dialog, the frame): the object at fault and a
// line that says how.
struct LayoutFault {
  const UiObject* object;
  const UiObject* other;  // the object it meets, when it meets one
  std::string text;
};
std::vector<LayoutFault> LayoutFaults(const UiObject* top);
// The modal dialog in front of the frame, or the frame's active window when none is open.
const UiObject* LayoutFront(const UiObject* frame);
// Where an object sits, for a person: its kind, id, rectangle, text, and the window it is in.
std::string LayoutDescribe(const UiObject* object);
