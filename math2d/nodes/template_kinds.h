// The template kinds and the named-function kinds: their kind numbers,
// classes and children in stored order, the one source that the kinds, the
// loader and the template factories agree on.
#pragma once

#include <cstdint>

#include "math2d/nodes/math_node.h"

constexpr int kNodeKindFraction = 3;
constexpr int kNodeKindSqrt = 4;
constexpr int kNodeKindEnclosure = 5;  // abstract: no node has it
constexpr int kNodeKindParen = 6;
constexpr int kNodeKindAbs = 7;
constexpr int kNodeKindPower = 8;
constexpr int kNodeKindSum = 9;
constexpr int kNodeKindProduct = 10;
constexpr int kNodeKindLimit = 11;
constexpr int kNodeKindMathPair = 12;  // abstract: no node has it
constexpr int kNodeKindRoot = 13;
constexpr int kNodeKindDerivative = 14;
constexpr int kNodeKindIntegral = 15;
// kNodeKindMatrix (16) and kNodeKindGridBlock (17) are in math_node.h.
constexpr int kNodeKindBracket = 18;
constexpr int kNodeKindBrace = 19;
constexpr int kNodeKindSolve = 20;
constexpr int kNodeKindLogBase = 21;
constexpr int kNodeKindDelta = 25;
constexpr int kNodeKindDeltaDerivative = 26;
constexpr int kNodeKindGamma = 27;
constexpr int kNodeKindHeaviside = 28;
constexpr int kNodeKindFourier = 29;
constexpr int kNodeKindInvFourier = 30;
constexpr int kNodeKindLaplace = 31;
constexpr int kNodeKindInvLaplace = 32;
constexpr int kNodeKindNthDerivative = 33;
constexpr int kNodeKindPiecewise = 36;

// One kind: its class, the level it builds on, its children in the order
// they are stored (a grid's cells count as -1), and whether a node of the
// kind can exist.
struct TemplateKindInfo {
  int kind;
  const char* className;
  const char* level;
  int childCount;
  const char* children[4];
  bool abstract;
};

// The kinds of the template commands (4 to 11, 15 to 20) and the
// named-function kinds (3, 13, 14, 21, 25 to 33, 36), by kind number.
inline constexpr TemplateKindInfo kTemplateKinds[] = {
    {kNodeKindFraction, "FractionNode", "MathPairNode", 2, {"numerator", "denominator"}, false},
    {kNodeKindSqrt, "SqrtNode", "EnclosureNode", 1, {"radicand"}, false},
    {kNodeKindEnclosure, "EnclosureNode", "BoxNode", 1, {"child"}, true},
    {kNodeKindParen, "ParenNode", "EnclosureNode", 1, {"content"}, false},
    {kNodeKindAbs, "AbsNode", "EnclosureNode", 1, {"argument"}, false},
    {kNodeKindPower, "PowerNode", "EnclosureNode", 1, {"exponent"}, false},
    {kNodeKindSum, "SumNode", "BigOperatorNode", 4, {"body", "lower", "upper", "variable"}, false},
    {kNodeKindProduct, "ProductNode", "BigOperatorNode", 4, {"body", "lower", "upper", "variable"}, false},
    {kNodeKindLimit, "LimitNode", "BoxNode", 3, {"body", "variable", "point"}, false},
    {kNodeKindMathPair, "MathPairNode", "BoxNode", 2, {"first", "second"}, true},
    {kNodeKindRoot, "RootNode", "MathPairNode", 2, {"radicand", "index"}, false},
    {kNodeKindDerivative, "DerivativeNode", "MathPairNode", 2, {"expression", "variable"}, false},
    {kNodeKindIntegral, "IntegralNode", "BigOperatorNode", 4, {"body", "lower", "upper", "variable"}, false},
    {kNodeKindMatrix, "MatrixGrid", "grid", -1, {"cells"}, false},
    {kNodeKindGridBlock, "GridBlock", "grid", -1, {"cells"}, false},
    {kNodeKindBracket, "BracketNode", "EnclosureNode", 1, {"grid"}, false},
    {kNodeKindBrace, "BraceNode", "EnclosureNode", 1, {"content"}, false},
    {kNodeKindSolve, "SolveNode", "MathPairNode", 2, {"equations", "variables"}, false},
    {kNodeKindLogBase, "LogBaseNode", "MathPairNode", 2, {"argument", "base"}, false},
    {kNodeKindDelta, "DeltaNode", "EnclosureNode", 1, {"argument"}, false},
    {kNodeKindDeltaDerivative, "DeltaDerivativeNode", "MathPairNode", 2, {"argument", "order"}, false},
    {kNodeKindGamma, "GammaNode", "EnclosureNode", 1, {"argument"}, false},
    {kNodeKindHeaviside, "HeavisideNode", "EnclosureNode", 1, {"argument"}, false},
    {kNodeKindFourier, "FourierNode", "three children", 3, {"expression", "variable", "transform variable"}, false},
    {kNodeKindInvFourier, "InvFourierNode", "three children", 3, {"expression", "variable", "transform variable"},
     false},
    {kNodeKindLaplace, "LaplaceNode", "three children", 3, {"expression", "variable", "transform variable"}, false},
    {kNodeKindInvLaplace, "InvLaplaceNode", "three children", 3, {"expression", "variable", "transform variable"},
     false},
    {kNodeKindNthDerivative, "NthDerivativeNode", "three children", 3, {"expression", "variable", "order"}, false},
    {kNodeKindPiecewise, "PiecewiseNode", "EnclosureNode", 1, {"grid"}, false},
};

// The row of a kind, or null.
constexpr const TemplateKindInfo* TemplateKindOf(int kind) {
  for (const TemplateKindInfo& info : kTemplateKinds)
    if (info.kind == kind) return &info;
  return nullptr;
}

// Every template node starts its slots with a node of its own: a missing or
// shared empty child becomes a new empty text, so that no two slots share
// the empty node and a position in one slot never names another.
NodeRef OwnSlot(const NodeRef& child);
// A new empty text.
NodeRef NewEmptySlot();
