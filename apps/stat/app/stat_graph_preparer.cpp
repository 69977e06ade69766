// The preparation of the statistics graphs.
#include "apps/stat/app/stat_graph_preparer.h"

#include "apps/stat/app/stat_norm_arith.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"

DecimalNumber StatGraphPreparer::DefaultHistStep(const DecimalNumber& start, const DecimalNumber& max) {
  DecimalNumber low = start;
  BcdFloor(&low);
  BcdNormalize(&low);
  DecimalNumber step = max;
  StaSubNorm(&step, low);
  DecimalNumber nine;
  BcdFromDigit(&nine, 9);
  StaDivNorm(&step, nine);
  // The rounding keeps one digit fewer than it is given.
  BcdRoundSignificant(&step, 4 + 1);
  BcdNormalize(&step);
  DecimalNumber stepCopy = step;
  if (BcdIsZero(&stepCopy) == 1) BcdFromDigit(&step, 1);
  return step;
}
