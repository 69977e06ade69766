// The graph-screen test hooks.
#include "cas/core/graph_tests.h"

namespace {
// Both start null and change only through the setters below, so a test asked before any
// installation takes the fallback answer instead of calling through a null pointer.
CasPlotTestHook gPlotTest = nullptr;
CasPxlTestHook gPxlTest = nullptr;
}  // namespace

void CasSetPlotTestHook(CasPlotTestHook hook) { gPlotTest = hook; }
void CasSetPxlTestHook(CasPxlTestHook hook) { gPxlTest = hook; }
CasPlotTestHook CasGetPlotTestHook() { return gPlotTest; }
CasPxlTestHook CasGetPxlTestHook() { return gPxlTest; }

int CasPlotTestPoint(const DecimalNumber& x, const DecimalNumber& y) { return gPlotTest ? gPlotTest(x, y) : -1; }
int CasPxlTestPixel(int16_t column, int16_t row) { return gPxlTest ? gPxlTest(column, row) : -1; }
