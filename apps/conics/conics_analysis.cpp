// ConicsAnalyse: the conic G-Solve (its compute steps and the intercepts and Cal values).
#include "apps/conics/conics_analysis.h"

int ConicsAnalyse(GraphPlotter*, int, const UiMessage*) { return 2; }
