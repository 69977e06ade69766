// Two questions the graph-family windows ask: whether the graph window fills the screen
// rather than one pane, and one element of a list written as text.
#pragma once

#include "ui/mb_string.h"

// 1 when the graph window (number 204) in the frame's active pane, else in the other pane,
// is tall: its height at least (screen height - 50) / 2 + 33 pixels (128 on the 240-pixel
// screen), the rule by which the graph window takes its full-height layout. 0 without one.
int GraphWindowTallFlag();

// Element n (from 0) of a list written as text in braces with commas between the elements
// ("{3,5,7}", 1 gives "5"). The list's dimension comes from the engine ("dim(" text ")",
// evaluated with the break request set and the names x, y, t and theta held); an empty text
// when that fails, when n is negative or not below the dimension, or when the text holds
// fewer elements. The walk does not look inside nested braces or parentheses: element 0 of
// {f(1,2),3} is f(1.
MbString ListExtractByDim(const char* listText, int n);
