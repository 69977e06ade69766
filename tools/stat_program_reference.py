#!/usr/bin/python3
"""Reference values of the program's distribution commands.

Writes, with a fixed seed, random valid statements of the distribution
commands (densities, cumulative distributions and inverses of the normal, t,
chi-square, F, binomial, Poisson, geometric and hypergeometric distributions)
with the value SciPy's scipy.stats gives for the result variable they store,
one row per statement: the statement, the result ("prob", "xInv" or "x1InvN"),
the value, and "exact" for the discrete inverses or "near" for the others.
With --check FILE it computes the rows again and compares them with FILE
(tools/reference_compare.py: within 1e-9 relative or 1e-13 absolute).
"""
import argparse
import random
import sys

from scipy import stats

from reference_compare import compare_file

SEED = 20261214
PER_COMMAND = 12


def t(x):
    return format(x, '.6g').replace('e', 'E')


def clear_of_steps(cdf, prob, x):
    # An inverse whose probability lies on a step of the cumulative function
    # depends on the last digit; keep away from such cases.
    return abs(cdf(x) - prob) > 1e-7 and abs(cdf(x - 1) - prob) > 1e-7


def rows():
    rnd = random.Random(SEED)
    out = []

    def add(statement, result, value, mode='near'):
        out.append((statement, result, repr(float(value)), mode))

    for _ in range(PER_COMMAND):
        s, m = round(rnd.uniform(0.5, 3), 3), round(rnd.uniform(-2, 2), 3)
        x = round(rnd.uniform(m - 3 * s, m + 3 * s), 3)
        add('NormPD %s,%s,%s' % (t(x), t(s), t(m)), 'prob', stats.norm.pdf(x, m, s))
        lo, hi = sorted(round(rnd.uniform(m - 3 * s, m + 3 * s), 3) for _ in range(2))
        add('NormCD %s,%s,%s,%s' % (t(lo), t(hi), t(s), t(m)), 'prob',
            stats.norm.cdf(hi, m, s) - stats.norm.cdf(lo, m, s))
        p = round(rnd.uniform(0.01, 0.99), 4)
        add('InvNormCD "L",%s,%s,%s' % (t(p), t(s), t(m)), 'x1InvN', stats.norm.ppf(p, m, s))
        add('InvNormCD "R",%s,%s,%s' % (t(p), t(s), t(m)), 'x1InvN', stats.norm.isf(p, m, s))

        df = rnd.randint(1, 40)
        x = round(rnd.uniform(-4, 4), 3)
        add('TPD %s,%d' % (t(x), df), 'prob', stats.t.pdf(x, df))
        lo, hi = sorted(round(rnd.uniform(-4, 4), 3) for _ in range(2))
        add('TCD %s,%s,%d' % (t(lo), t(hi), df), 'prob', stats.t.cdf(hi, df) - stats.t.cdf(lo, df))
        p = round(rnd.uniform(0.01, 0.49), 4)
        add('InvTCD %s,%d' % (t(p), df), 'xInv', stats.t.isf(p, df))

        x = round(rnd.uniform(0.1, 3 * df), 3)
        add('ChiPD %s,%d' % (t(x), df), 'prob', stats.chi2.pdf(x, df))
        lo, hi = sorted(round(rnd.uniform(0, 3 * df), 3) for _ in range(2))
        add('ChiCD %s,%s,%d' % (t(lo), t(hi), df), 'prob', stats.chi2.cdf(hi, df) - stats.chi2.cdf(lo, df))
        p = round(rnd.uniform(0.01, 0.99), 4)
        add('InvChiCD %s,%d' % (t(p), df), 'xInv', stats.chi2.isf(p, df))

        n, d = rnd.randint(1, 30), rnd.randint(1, 30)
        x = round(rnd.uniform(0.05, 5), 3)
        add('FPD %s,%d,%d' % (t(x), n, d), 'prob', stats.f.pdf(x, n, d))
        lo, hi = sorted(round(rnd.uniform(0, 5), 3) for _ in range(2))
        add('FCD %s,%s,%d,%d' % (t(lo), t(hi), n, d), 'prob', stats.f.cdf(hi, n, d) - stats.f.cdf(lo, n, d))
        p = round(rnd.uniform(0.01, 0.99), 4)
        add('InvFCD %s,%d,%d' % (t(p), n, d), 'xInv', stats.f.isf(p, n, d))

        trials, pos = rnd.randint(1, 60), round(rnd.uniform(0.05, 0.95), 3)
        x = rnd.randint(0, trials)
        add('BinomialPD %d,%d,%s' % (x, trials, t(pos)), 'prob', stats.binom.pmf(x, trials, pos))
        lo, hi = sorted(rnd.randint(0, trials) for _ in range(2))
        add('BinomialCD %d,%d,%d,%s' % (lo, hi, trials, t(pos)), 'prob',
            stats.binom.cdf(hi, trials, pos) - stats.binom.cdf(lo - 1, trials, pos))
        add('BinomialCD %d,%d,%s' % (hi, trials, t(pos)), 'prob', stats.binom.cdf(hi, trials, pos))
        p = round(rnd.uniform(0.01, 0.99), 4)
        x = stats.binom.ppf(p, trials, pos)
        if clear_of_steps(lambda k: stats.binom.cdf(k, trials, pos), p, x):
            add('InvBinomialCD %s,%d,%s' % (t(p), trials, t(pos)), 'xInv', x, 'exact')

        lam = round(rnd.uniform(0.2, 30), 3)
        x = rnd.randint(0, int(3 * lam) + 2)
        add('PoissonPD %d,%s' % (x, t(lam)), 'prob', stats.poisson.pmf(x, lam))
        lo, hi = sorted(rnd.randint(0, int(3 * lam) + 2) for _ in range(2))
        add('PoissonCD %d,%d,%s' % (lo, hi, t(lam)), 'prob',
            stats.poisson.cdf(hi, lam) - stats.poisson.cdf(lo - 1, lam))
        add('PoissonCD %d,%s' % (hi, t(lam)), 'prob', stats.poisson.cdf(hi, lam))
        p = round(rnd.uniform(0.01, 0.99), 4)
        x = stats.poisson.ppf(p, lam)
        if clear_of_steps(lambda k: stats.poisson.cdf(k, lam), p, x):
            add('InvPoissonCD %s,%s' % (t(p), t(lam)), 'xInv', x, 'exact')

        pos = round(rnd.uniform(0.05, 0.95), 3)
        x = rnd.randint(1, 30)
        add('GeoPD %d,%s' % (x, t(pos)), 'prob', stats.geom.pmf(x, pos))
        lo, hi = sorted(rnd.randint(1, 30) for _ in range(2))
        add('GeoCD %d,%d,%s' % (lo, hi, t(pos)), 'prob', stats.geom.cdf(hi, pos) - stats.geom.cdf(lo - 1, pos))
        add('GeoCD %d,%s' % (hi, t(pos)), 'prob', stats.geom.cdf(hi, pos))
        p = round(rnd.uniform(0.01, 0.99), 4)
        x = stats.geom.ppf(p, pos)
        if clear_of_steps(lambda k: stats.geom.cdf(k, pos), p, x):
            add('InvGeoCD %s,%s' % (t(p), t(pos)), 'xInv', x, 'exact')

        total = rnd.randint(2, 60)
        succ, draws = rnd.randint(1, total), rnd.randint(1, total)
        lo_x, hi_x = max(0, draws + succ - total), min(draws, succ)
        x = rnd.randint(lo_x, hi_x)
        add('hypergeoPD %d,%d,%d,%d' % (x, draws, succ, total), 'prob', stats.hypergeom.pmf(x, total, succ, draws))
        lo, hi = sorted(rnd.randint(lo_x, hi_x) for _ in range(2))
        add('hypergeoCD %d,%d,%d,%d,%d' % (lo, hi, draws, succ, total), 'prob',
            stats.hypergeom.cdf(hi, total, succ, draws) - stats.hypergeom.cdf(lo - 1, total, succ, draws))
        p = round(rnd.uniform(0.01, 0.99), 4)
        x = stats.hypergeom.ppf(p, total, succ, draws)
        if clear_of_steps(lambda k: stats.hypergeom.cdf(k, total, succ, draws), p, x):
            add('invHypergeoCD %s,%d,%d,%d' % (t(p), draws, succ, total), 'xInv', x, 'exact')
    return out


def render():
    lines = ['# Written by tools/stat_program_reference.py: statement, result, SciPy value, comparison.']
    lines += ['\t'.join(r) for r in rows()]
    return '\n'.join(lines) + '\n'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--check', metavar='FILE')
    ap.add_argument('--out', default='tests/program/stat_distribution_cases.tsv')
    args = ap.parse_args()
    if args.check:
        # Probabilities and quantiles of unit scale: a few units in the last place of 1 are noise.
        sys.exit(1 if compare_file(args.check, render().splitlines(), floor=1e-13) else 0)
    with open(args.out, 'w') as f:
        f.write(render())


if __name__ == '__main__':
    main()
