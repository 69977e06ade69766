// The three rules every screen keeps, checked on the screen as a user sees it after a step:
//   text is whole: no glyph is drawn with part of its ink cut off by the clip rectangle of
//     the control or window it is drawn for (the window system tells of each such glyph);
//   nothing over anything: the layout rules (layout_check.h) in the frame and in every
//     window in front of it;
//   no pixels left behind: the screen equals a whole redraw of every visible window;
//   letters stay readable: in that whole redraw no object paints over the ink of a glyph
//     another object drew (or the paper right round it); the caret and the graph's trace
//     cursor mark a place among letters and may.
#pragma once

#include <string>
#include <vector>

class UiObject;

struct ScreenFault {
  const char* rule;   // "text", "layout", "redraw" or "ink"
  std::string where;  // "window N" (inside application window N), "dialog \"TITLE\"", "frame", ...
  std::string text;   // what is wrong, for a person
};

// Starts hearing of cut glyphs (the window system must run; its reset stops it).
void ScreenRulesWatch();
// The faults on the screen now and the cut glyphs drawn since the last call (or since
// ScreenRulesWatch), without the open faults (screen_rules.cpp); empty when every rule holds.
// The screen is left as it was shown. With TLX_SCREEN_RULES_LOG naming a file, the faults are
// appended to it (rule, where, what; a tab between) instead, so that one run surveys them all.
std::vector<ScreenFault> ScreenRulesCheck();
// The layout faults of one window or dialog, without the open faults, one line each.
std::vector<std::string> ScreenLayoutFaults(const UiObject* top);
// Where an object is, as the faults name it.
std::string ScreenFaultWhere(const UiObject* object);
// Whether a fault is one of the open faults not mended yet.
bool ScreenFaultIsOpen(const ScreenFault& fault);
