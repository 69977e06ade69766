#!/usr/bin/env python3
"""Reference box statistics and histogram bins of the spreadsheet graphs' tables, for random
columns (fixed seed, so the table is reproducible). Quartiles come from numpy: its "inverted_cdf"
percentiles for the positional rule, the medians of the lower and upper halves otherwise; the
bin counts from numpy.histogram on the bin edges of the automatic binning, which is computed
here with exact decimals. Values are quarters, so that every statistic is exact in binary.

One line per column, tab-separated: the values times 4; then for each quartile rule (halves,
positions) min q1 median q3 max lowerInner upperInner lowerOuter upperOuter lowerWhisker
upperWhisker lowOutliers highOutliers; then bin start, width and count; then bin:count of
the non-empty bins. `--check DIR` recomputes and compares with DIR/sprd_graph_reference.tsv.

The second table, sprd_regression_reference.tsv (written by `--regressions`), holds random point
sets with the least squares polynomials of degrees 1 to 5 that numpy.polyfit fits to them: one
line per set, tab-separated: degree, the x values, the y values (both with two decimals, so the
decimal arithmetic reads them exactly), then the coefficients from the highest power down."""
import math
import random
import sys
from decimal import Decimal as D

import numpy as np

from reference_compare import REL, compare_file

SEED = 124
COLUMNS = 300


def columns(rng):
    for _ in range(COLUMNS):
        n = min(999, max(1, int(10 ** rng.uniform(0, 3))))
        spread = rng.choice([4, 40, 400, 4000])
        centre = rng.randint(-2000, 2000)
        values = [centre + rng.randint(-spread, spread) for _ in range(n)]
        if n > 4 and rng.random() < 0.4:
            for _ in range(rng.randint(1, 4)):
                values[rng.randrange(n)] = rng.choice([-1, 1]) * rng.randint(20000, 160000)
        yield values


def fmt(x):
    x = float(x)
    return repr(int(x)) if x == int(x) else repr(x)


def box(sorted_values, by_position):
    v = np.array(sorted_values, dtype=float)
    n = len(v)
    if n == 1:
        q1 = q3 = median = v[0]
    else:
        median = np.median(v)
        h = n // 2
        if by_position:
            q1, q3 = np.percentile(v, [25, 75], method="inverted_cdf")
        else:
            q1 = np.median(v[:h])
            q3 = np.median(v[h if n % 2 == 0 else h + 1:])
    d = q3 - q1
    li, ui, lo, uo = q1 - 1.5 * d, q3 + 1.5 * d, q1 - 3 * d, q3 + 3 * d
    inside = v[(v >= li) & (v <= ui)]
    low, high = int(np.sum(v < li)), int(np.sum(v > ui))
    return [v[0], q1, median, q3, v[-1], li, ui, lo, uo, inside[0], inside[-1], low, high]


def nice_width(values, smallest, largest):
    r = largest - smallest
    if r == 0:
        return D(1)
    p = D(10) ** r.adjusted()
    if all(x - p * (x / p).to_integral_value(rounding="ROUND_FLOOR") == 0 for x in values):
        return p
    q = r / p
    if q < D("1.1"):
        return p / 10
    if q < D("2.1"):
        return p / 5
    if q < D("5.1"):
        return p / 2
    return p


def bins(quarters):
    values = [D(x) / 4 for x in quarters]
    smallest, largest = min(values), max(values)
    width = nice_width(values, smallest, largest)
    h = width / 2
    a = smallest - h
    if a < 0 and smallest > 0:
        a = D(0)
    start = h * (a / h).to_integral_value(rounding="ROUND_FLOOR")
    count = int(((largest + h - a) / width).to_integral_value(rounding="ROUND_CEILING"))
    edges = [float(start + k * width) for k in range(count + 1)]
    counts, _ = np.histogram([float(x) for x in values], bins=edges)
    return start, width, count, [(k, int(c)) for k, c in enumerate(counts) if c]


def table():
    rng = random.Random(SEED)
    lines = []
    for quarters in columns(rng):
        ordered = sorted(x / 4 for x in quarters)
        fields = [" ".join(str(x) for x in quarters)]
        for by_position in (False, True):
            fields.append(" ".join(fmt(x) for x in box(ordered, by_position)))
        start, width, count, nonempty = bins(quarters)
        fields.append(f"{fmt(start)} {fmt(width)} {count}")
        fields.append(" ".join(f"{k}:{c}" for k, c in nonempty))
        lines.append("\t".join(fields))
    return "\n".join(lines) + "\n"


REGRESSION_SEED = 126
REGRESSION_SETS = 60


def regressions():
    rng = random.Random(REGRESSION_SEED)
    lines = []
    for k in range(REGRESSION_SETS):
        degree = 1 + k % 5
        n = rng.randint(degree + 15, degree + 40)
        xs = sorted(rng.sample(range(-100, 101), n))
        xs = [D(x) / 100 for x in xs]
        coefficients = [rng.uniform(-5, 5) for _ in range(degree + 1)]
        ys = []
        for x in xs:
            y = sum(c * float(x) ** (degree - i) for i, c in enumerate(coefficients))
            ys.append(D(round(y + rng.uniform(-1, 1), 2)).quantize(D("0.01")))
        fit = np.polyfit([float(x) for x in xs], [float(y) for y in ys], degree)
        lines.append("\t".join([str(degree), " ".join(str(x) for x in xs), " ".join(str(y) for y in ys),
                                " ".join(repr(float(c)) for c in fit)]))
    return "\n".join(lines) + "\n"


def main():
    text = table()
    regression_text = regressions()
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        # Quartiles and least-squares coefficients come out of sums that cancel: the row's largest
        # number gives the floor.
        bad = sum(compare_file(f"{sys.argv[2]}/{name}", want.splitlines(), row=REL)
                  for name, want in (("sprd_graph_reference.tsv", text),
                                     ("sprd_regression_reference.tsv", regression_text)))
        return 1 if bad else 0
    sys.stdout.write(regression_text if len(sys.argv) == 2 and sys.argv[1] == "--regressions" else text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
