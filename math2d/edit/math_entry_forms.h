// The stored form of an entry line: its tree, or, when it holds a
// piecewise function, its command text as one text node that is read back
// into two-dimensional form when the line is loaded.
#pragma once

#include "math2d/nodes/math_node.h"

class MathEditControl;
class MbString;

// The text with every "select(" and its matching ")" removed; without a
// matching ")" only the "select(" goes.
MbString StripSelectWrappers(const MbString& text);
NodeRef StoredFormOf(MathEditControl* control);
NodeRef ReparsePiecewise(const NodeRef& node);
