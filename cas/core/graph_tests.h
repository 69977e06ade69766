// The graph-screen tests that plotTest and pxlTest ask: the graph application
// installs them when it is built; the engine sits below it and only calls.
#pragma once

#include "numtext/decimal.h"

// Answers 1 lit, 0 not lit, −1 no graph window, −2 outside the view window
// (plot test) or the screen (pixel test).
using CasPlotTestHook = int (*)(const DecimalNumber& x, const DecimalNumber& y);
using CasPxlTestHook = int (*)(int16_t column, int16_t row);

// Installs a hook (null removes it).
void CasSetPlotTestHook(CasPlotTestHook hook);
void CasSetPxlTestHook(CasPxlTestHook hook);
CasPlotTestHook CasGetPlotTestHook();
CasPxlTestHook CasGetPxlTestHook();

// The installed hook's answer; −1 (no graph window) when none is installed.
int CasPlotTestPoint(const DecimalNumber& x, const DecimalNumber& y);
int CasPxlTestPixel(int16_t column, int16_t row);
