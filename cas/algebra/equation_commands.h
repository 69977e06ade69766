// Equation-manipulation commands: taking relations apart, putting them
// together, rearranging them, and turning text into expressions. Each is an
// evaluator handler: it owns its command node (arguments evaluated, except
// for piecewise, which the evaluator also calls before) and returns a tree.
#pragma once

struct ExprNode;

// The longest text strToExp reads (the engine's text buffer less its end mark).
constexpr int kCasMaxStrToExpText = 15359;

ExprNode* CasExchange(ExprNode* node);
ExprNode* CasGetLeft(ExprNode* node);
ExprNode* CasGetRight(ExprNode* node);
ExprNode* CasAbsExpand(ExprNode* node);
ExprNode* CasAndConnect(ExprNode* node);
ExprNode* CasArrange(ExprNode* node);
ExprNode* CasReplace(ExprNode* node);
ExprNode* CasRewrite(ExprNode* node);
ExprNode* CasEliminate(ExprNode* node);
ExprNode* CasInvert(ExprNode* node);
ExprNode* CasPiecewise(ExprNode* node);
ExprNode* CasPlotTest(ExprNode* node);
ExprNode* CasPxlTest(ExprNode* node);
ExprNode* CasStrToExp(ExprNode* node);
