#!/usr/bin/python3
"""Reference values of the distribution graphs.

Writes tests/apps/stat/data/dist_graph.txt (or the file given), one value a row:
- "pdf FAMILY PARAMS... x value": the densities of the continuous graphs on a grid of
  401 points across the view window each graph sets (the test interpolates between them);
- "pmf FAMILY PARAMS... k value" and "between FAMILY PARAMS... lower k value" (the
  probability that the variable lies between lower and k) of the discrete graphs;
- "prob NAME value": the probabilities the read-outs show.
The values come from SciPy; the grid and the cases are fixed, so the table is the same on
every run. With --check FILE it computes the table again and compares it with FILE
(tools/reference_compare.py): a value that differs by more than 1e-9 relative and 1e-13
absolute fails.
"""
import argparse
import sys

from scipy import stats

from reference_compare import compare_file

# (family, parameters, xmin, xmax) with the view windows of the graphs.
DENSITIES = [
    ('norm', (0, 1), -4, 4),
    ('norm', (1, 2), -7, 9),
    ('t', (5,), -4, 4),
    ('t', (100,), -4, 4),
    ('t', (99,), -4, 4),
    ('chi2', (1,), 0, 1.1571458 * 1 + 14.735396),
    ('chi2', (2,), 0, 1.1571458 * 2 + 14.735396),
    ('chi2', (5,), 0, 1.1571458 * 5 + 14.735396),
    ('f', (3, 5), 0, 5),
    ('f', (1, 1), 0, 5),
    ('f', (4, 7), 0, 5),
]

DISCRETE = [
    ('binom', (10, 0.3), range(0, 12)),
    ('binom', (50, 0.7), range(0, 52)),
    ('poisson', (2.5,), range(0, 12)),
    ('geom', (0.3,), range(0, 12)),
    ('hypergeom', (7, 12, 20), range(0, 14)),
]

# (family, parameters, lower, upper) of the cumulative pages.
BETWEEN = [
    ('binom', (10, 0.3), 2, 6),
    ('poisson', (2.5,), 1, 7),
    ('geom', (0.3,), 1, 5),
    ('hypergeom', (7, 12, 20), 1, 5),
]


def text(x):
    return format(float(x), '.15g')


def pdf(family, params, x):
    if family == 'norm':
        return stats.norm.pdf(x, params[0], params[1])
    if family == 't':
        return stats.t.pdf(x, params[0])
    if family == 'chi2':
        return stats.chi2.pdf(x, params[0]) if x > 0 else float('nan')
    return stats.f.pdf(x, params[0], params[1]) if x > 0 else float('nan')


def pmf(family, params, k):
    if family == 'binom':
        return stats.binom.pmf(k, params[0], params[1])
    if family == 'poisson':
        return stats.poisson.pmf(k, params[0])
    if family == 'geom':
        return stats.geom.pmf(k, params[0])
    # hypergeometric: n draws, M successes, N items (the handheld's order)
    n, M, N = params
    return stats.hypergeom.pmf(k, N, M, n)


def cdf(family, params, k):
    if family == 'binom':
        return stats.binom.cdf(k, params[0], params[1])
    if family == 'poisson':
        return stats.poisson.cdf(k, params[0])
    if family == 'geom':
        return stats.geom.cdf(k, params[0])
    n, M, N = params
    return stats.hypergeom.cdf(k, N, M, n)


def rows():
    out = []
    for family, params, low, high in DENSITIES:
        p = ' '.join(text(v) for v in params)
        for i in range(401):
            x = low + (high - low) * i / 400
            out.append('pdf %s %s %s %s' % (family, p, text(x), text(pdf(family, params, x))))
    for family, params, ks in DISCRETE:
        p = ' '.join(text(v) for v in params)
        for k in ks:
            out.append('pmf %s %s %d %s' % (family, p, k, text(pmf(family, params, k))))
    for family, params, lower, upper in BETWEEN:
        p = ' '.join(text(v) for v in params)
        for k in range(lower, lower + 2 * (upper - lower) + 2):
            below = cdf(family, params, lower - 1) if lower > 0 else 0.0
            out.append('between %s %s %d %d %s' % (family, p, lower, k, text(cdf(family, params, k) - below)))
    out.append('prob z_two_sided_-1.5 %s' % text(2 * stats.norm.cdf(-1.5)))
    out.append('prob norm_between_-1_1 %s' % text(stats.norm.cdf(1) - stats.norm.cdf(-1)))
    out.append('prob binom_pmf_3_10_0.3 %s' % text(stats.binom.pmf(3, 10, 0.3)))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('file', nargs='?', default='tests/apps/stat/data/dist_graph.txt')
    parser.add_argument('--check', action='store_true', help='compare with the file instead of writing it')
    args = parser.parse_args()
    table = rows()
    if args.check:
        # A probability between two points is a difference of two values near 1: a few units in
        # the last place of 1 are noise.
        return 1 if compare_file(args.file, table, floor=1e-13) else 0
    with open(args.file, 'w') as f:
        f.write('\n'.join(table) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
