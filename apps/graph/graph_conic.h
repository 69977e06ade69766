// Conics in the graph window: their kinds, the classification of an equation by the engine's
// conicsForm into the graph functions that draw it, and the drop of an expression onto a
// graph window (graph_drop.cpp).
#pragma once

#include <cstdint>
#include <string>

class GraphPlotter;

// ConicKind: element 6 of conicsForm(equation, 0).
enum ConicKind : int32_t {
  kConicNone = 0,              // 0 and 1: no conic
  kConicParabolaX = 2,         // 2, 3: x = a*y^2 + ... (horizontal axis)
  kConicParabolaY = 4,         // 4, 5: y = a*x^2 + ... (vertical axis)
  kConicParabolaRotated = 6,
  kConicCircle = 7,            // 7, 8
  kConicEllipse = 9,
  kConicEllipseRotated = 10,
  kConicHyperbolaX = 11,       // horizontal transverse axis
  kConicHyperbolaY = 12,       // vertical transverse axis
  kConicHyperbolaRotated = 13,
  kConicDegenerate = 14,       // 14 to 16: one explicit curve
  kConicLinePair = 17,         // two explicit curves
};

// Element n (from 0) of a list the engine printed (ListExtractByDim), its multiplication dots
// read as "*" (the dimension's evaluation does not take a dot after a number); empty when
// there is none.
std::string ConicListElement(const std::string& list, int n);

// Whether the kind is drawn as a parametric pair (6 to 13) rather than explicitly.
bool ConicIsParametric(int kind);

// The graph-type (read-out kind) of an explicit and a parametric conic, and its kind byte.
inline constexpr uint8_t kConicReadoutExplicit = 4;
inline constexpr uint8_t kConicReadoutParametric = 20;
inline constexpr uint8_t kConicFunctionKind = 13;

// The classification and drawing list shared by the conics graph and by drops: conicsForm
// (text, 0) with the decimal mode at 0 (put back on every exit; with clearChangeBits the
// memory's change bits are cleared when it was 1), the kind (below 2: error 2), the
// coefficient list, the drawing list of the kind, and the conic's graph functions appended to
// plotter (two for kind 17). Shows nothing: 0, or the error code for the caller to show; on
// failure nothing is appended.
int ConicBuildFunctions(const char* text, GraphPlotter* plotter, bool clearChangeBits);
// ConicFormDetect: ConicBuildFunctions for a dropped text, its error shown: 0 appended, 1
// after the error box.
int ConicFormDetect(const char* text, GraphPlotter* plotter);
// The index of the first graph function of plotter that carries the conic flag, or -1.
int GraphFirstConicIndex(const GraphPlotter* plotter);
