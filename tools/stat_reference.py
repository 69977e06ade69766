#!/usr/bin/python3
"""Reference values of the statistics engine's special functions and distributions.

Writes, with fixed seeds, one table per function into a folder (default
tests/apps/stat/data): each line holds the function name, its arguments as
decimal texts of at most 15 significant digits, and the reference value from
SciPy. With --check FOLDER it computes the tables again and compares them with
those in FOLDER: a value that differs by more than 1e-13 relative fails.
"""
import argparse
import math
import os
import sys

import numpy as np
from scipy import special, stats


def text(x, digits=12):
    """A decimal text of x with at most `digits` significant digits."""
    s = format(float(x), '.%dg' % digits)
    return s.replace('e', 'E')


def value(x):
    return repr(float(x))


def grid(rng, low, high, n, log=False):
    if log:
        return np.exp(rng.uniform(math.log(low), math.log(high), n))
    return rng.uniform(low, high, n)


def rows_erf(rng):
    rows = []
    xs = list(grid(rng, -0.5, 0.5, 40)) + list(grid(rng, 0.5, 4, 40)) + list(grid(rng, 4, 16, 40))
    xs += list(-grid(rng, 0.5, 16, 40)) + [0, 0.5, -0.5, 4, -4, 16, -16, 20, -20, 1E-10]
    for x in xs:
        t = text(x)
        v = float(t)
        rows.append(('erf', [t], value(special.erf(v))))
        rows.append(('erfc', [t], value(special.erfc(v))))
    return rows


def rows_erfinv(rng):
    ys = list(grid(rng, -0.69, 0.69, 40)) + list(grid(rng, 0.7, 0.999999, 40)) + list(-grid(rng, 0.7, 0.999999, 40))
    ys += [0, 0.7, -0.7, 0.5, 0.999]
    return [('erfinv', [text(y)], value(special.erfinv(float(text(y))))) for y in ys]


def rows_gamma(rng):
    rows = []
    for x in list(grid(rng, 0.01, 300, 60, log=True)) + [0.5, 1, 2, 10, 100.5]:
        t = text(x)
        rows.append(('gammaln', [t], value(special.gammaln(float(t)))))
    for a in grid(rng, 0.1, 80, 60, log=True):
        for factor in (rng.uniform(0.05, 0.95), rng.uniform(1.05, 3.0)):
            at, xt = text(a), text(a * factor + (0 if factor < 1 else 1))
            av, xv = float(at), float(xt)
            rows.append(('gammainc', [at, xt], value(special.gammainc(av, xv))))
            rows.append(('gammaincc', [at, xt], value(special.gammaincc(av, xv))))
    for a in ('2', '5.5'):  # x = a + 1 takes the continued fraction
        x = text(float(a) + 1)
        rows.append(('gammainc', [a, x], value(special.gammainc(float(a), float(x)))))
    return rows


def rows_beta(rng):
    rows = []
    for a, b in zip(grid(rng, 0.2, 60, 40, log=True), grid(rng, 0.2, 60, 40, log=True)):
        at, bt = text(a), text(b)
        rows.append(('betaln', [at, bt], value(special.betaln(float(at), float(bt)))))
    for b in list(grid(rng, 1E-14, 100, 20, log=True)) + [0.5, 15, 16]:
        bt = text(b)
        rows.append(('betaln', ['0.5', bt], value(special.betaln(0.5, float(bt)))))
    for a, b in zip(grid(rng, 0.5, 40, 60, log=True), grid(rng, 0.5, 40, 60, log=True)):
        at, bt = text(a), text(b)
        for x in (rng.uniform(0.01, 0.99), rng.uniform(0.001, 0.2), rng.uniform(0.8, 0.999)):
            xt = text(x, 10)
            rows.append(('betainc', [at, bt, xt], value(special.betainc(float(at), float(bt), float(xt)))))
    return rows


def rows_normal(rng):
    rows = []
    for x, sigma, mu in zip(grid(rng, -10, 10, 60), grid(rng, 0.01, 30, 60, log=True), grid(rng, -5, 5, 60)):
        xt, st, mt = text(x), text(sigma), text(mu)
        rows.append(('normpdf', [xt, st, mt], value(stats.norm.pdf(float(xt), float(mt), float(st)))))
    for lo, width, sigma, mu in zip(grid(rng, -8, 8, 80), grid(rng, 0.001, 10, 80, log=True),
                                    grid(rng, 0.1, 10, 80, log=True), grid(rng, -3, 3, 80)):
        lt, ut, st, mt = text(lo), text(lo + width), text(sigma), text(mu)
        l, u, s, m = float(lt), float(ut), float(st), float(mt)
        p = stats.norm.cdf(u, m, s) - stats.norm.cdf(l, m, s) if l < m else stats.norm.sf(l, m, s) - stats.norm.sf(u, m, s)
        rows.append(('normcd', [lt, ut, st, mt], value(p)))
    for area, sigma, mu in zip(grid(rng, 1E-6, 1 - 1E-6, 60), grid(rng, 0.1, 10, 60, log=True), grid(rng, -3, 3, 60)):
        at, st, mt = text(area), text(sigma), text(mu)
        a, s, m = float(at), float(st), float(mt)
        rows.append(('invnormleft', [at, st, mt], value(stats.norm.ppf(a, m, s))))
        rows.append(('invnormright', [at, st, mt], value(stats.norm.isf(a, m, s))))
        rows.append(('invnormcentral', [at, st, mt], value(stats.norm.ppf((1 + a) / 2, m, s))))
    # The Parts' own example: the density at the mean with sigma 1.
    rows.append(('normpdf', ['0', '1', '0'], value(1 / math.sqrt(2 * math.pi))))
    return rows


def interval(dist, l, u):
    """P(l < X < u), from the side where it is not a difference of numbers near 1."""
    if l >= dist.median():
        return dist.sf(l) - dist.sf(u)
    return dist.cdf(u) - dist.cdf(l)


def rows_chi_t_f(rng):
    rows = []
    dfs = [int(v) for v in grid(rng, 1, 300, 40, log=True)]
    for df in dfs:
        dist = stats.chi2(df)
        x = text(dist.ppf(rng.uniform(0.001, 0.999)))
        rows.append(('chipdf', [x, str(df)], value(dist.pdf(float(x)))))
        l = text(rng.uniform(0, 1) * float(x))
        rows.append(('chicd', [l, x, str(df)], value(interval(dist, float(l), float(x)))))
        area = text(rng.uniform(0.001, 0.999))
        rows.append(('invchi', [area, str(df)], value(dist.isf(float(area)))))
    rows.append(('invchi', ['0.05', '1'], value(stats.chi2(1).isf(0.05))))
    t_dfs = [int(v) for v in grid(rng, 1, 499, 30, log=True)] + [499, 500, 600, 1999999, 2000000, 5000000]
    t_dfs += [text(v) for v in grid(rng, 0.5, 300, 15, log=True)]  # fractional
    for df in t_dfs:
        dft = str(df)
        dist = stats.t(float(dft))
        x = text(rng.uniform(-6, 6))
        rows.append(('tpdf', [x, dft], value(dist.pdf(float(x)))))
        rows.append(('ttail', [x, dft], value(dist.sf(abs(float(x))))))
        l = text(float(x) - rng.uniform(0.01, 5))
        rows.append(('tcd', [l, x, dft], value(interval(dist, float(l), float(x)))))
        area = text(rng.uniform(0.001, 0.999))
        rows.append(('invt', [area, dft], value(dist.isf(float(area)))))
        level = text(rng.uniform(0.5, 0.999))
        rows.append(('tcrit', [level, dft], value(dist.isf((1 - float(level)) / 2))))
    for n, d in zip(grid(rng, 1, 200, 30, log=True), grid(rng, 1, 200, 30, log=True)):
        nt, dt = str(int(n)), str(int(d))
        dist = stats.f(int(n), int(d))
        x = text(dist.ppf(rng.uniform(0.01, 0.99)))
        rows.append(('fpdf', [x, nt, dt], value(dist.pdf(float(x)))))
        l = text(rng.uniform(0, 1) * float(x))
        rows.append(('fcd', [l, x, nt, dt], value(interval(dist, float(l), float(x)))))
        area = text(rng.uniform(0.005, 0.995))
        rows.append(('invf', [area, nt, dt], value(dist.isf(float(area)))))
    rows.append(('invf', ['0.05', '5', '100'], value(stats.f(5, 100).isf(0.05))))
    rows.append(('fpdf', ['1', '2', '2'], value(0.25)))
    return rows


def discrete_inverse(dist, rng):
    """A probability at least 1e-8 away from every cumulative value, and scipy's ppf of it."""
    while True:
        prob = float(text(rng.uniform(0.001, 0.999)))
        k = dist.ppf(prob)
        if abs(dist.cdf(k) - prob) > 1e-8 and abs(dist.cdf(k - 1) - prob) > 1e-8:
            return text(prob), value(k)


def rows_discrete(rng):
    rows = []
    for n, p in zip(grid(rng, 1, 1000, 30, log=True), list(grid(rng, 0.001, 0.999, 27)) + [0.1, 0.10001, 0.05]):
        n = int(n)
        pt = text(p, 8)
        dist = stats.binom(n, float(pt))
        x = int(rng.randint(0, n + 1))
        rows.append(('binompdf', [str(x), str(n), pt], value(dist.pmf(x))))
        rows.append(('binomcd', [str(x), str(n), pt], value(dist.cdf(x))))
        lo = int(rng.randint(0, x + 1))
        rows.append(('binomcdsum', [str(lo), str(x), str(n), pt], value(dist.pmf(np.arange(lo, x + 1)).sum())))
        prob, k = discrete_inverse(dist, rng)
        rows.append(('invbinom', [prob, str(n), pt], k))
    for lam in grid(rng, 0.05, 500, 30, log=True):
        lt = text(lam, 10)
        dist = stats.poisson(float(lt))
        x = int(dist.ppf(rng.uniform(0.01, 0.99)))
        rows.append(('poissonpdf', [str(x), lt], value(dist.pmf(x))))
        rows.append(('poissoncd', [str(x), lt], value(dist.cdf(x))))
        lo = int(rng.randint(0, x + 1))
        rows.append(('poissoncdsum', [str(lo), str(x), lt], value(dist.pmf(np.arange(lo, x + 1)).sum())))
        prob, k = discrete_inverse(dist, rng)
        rows.append(('invpoisson', [prob, lt], k))
    for p in grid(rng, 0.001, 0.95, 30):
        pt = text(p, 8)
        dist = stats.geom(float(pt))
        x = int(dist.ppf(rng.uniform(0.01, 0.99)))
        rows.append(('geopdf', [str(x), pt], value(dist.pmf(x))))
        rows.append(('geocd', [str(x), pt], value(dist.cdf(x))))
        lo = int(rng.randint(1, x + 1))
        rows.append(('geocdsum', [str(lo), str(x), pt], value(dist.pmf(np.arange(lo, x + 1)).sum())))
        prob, k = discrete_inverse(dist, rng)
        rows.append(('invgeo', [prob, pt], k))
    for big in list(grid(rng, 2, 19, 10)) + list(grid(rng, 20, 1000, 20, log=True)):
        N = int(big)
        M = int(rng.randint(0, N + 1))
        n = int(rng.randint(0, N + 1))
        dist = stats.hypergeom(N, M, n)
        x = int(dist.ppf(rng.uniform(0.01, 0.99)))
        rows.append(('hyperpdf', [str(x), str(n), str(M), str(N)], value(dist.pmf(x))))
        lo = int(rng.randint(0, x + 1))
        rows.append(('hypercd', [str(lo), str(x), str(n), str(M), str(N)], value(dist.pmf(np.arange(lo, x + 1)).sum())))
        if dist.pmf(dist.ppf(0.5)) < 1:
            prob, k = discrete_inverse(dist, rng)
            rows.append(('invhyper', [prob, str(n), str(M), str(N)], k))
    return rows


TABLES = {
    'special_functions.txt': (20261, [rows_erf, rows_erfinv, rows_gamma, rows_beta]),
    'normal.txt': (20262, [rows_normal]),
    'chi_t_f.txt': (20263, [rows_chi_t_f]),
    'discrete.txt': (20264, [rows_discrete]),
}


def build(name):
    seed, makers = TABLES[name]
    rng = np.random.RandomState(seed)
    lines = []
    for make in makers:
        for fn, args, ref in make(rng):
            lines.append(' '.join([fn] + args + [ref]))
    return lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', default=os.path.join(os.path.dirname(__file__), '..', 'tests', 'apps', 'stat', 'data'))
    parser.add_argument('--check', help='compare with the tables in this folder instead of writing')
    options = parser.parse_args()
    failed = False
    for name in TABLES:
        lines = build(name)
        if options.check:
            with open(os.path.join(options.check, name)) as f:
                committed = f.read().splitlines()
            if len(committed) != len(lines):
                print('%s: %d rows, expected %d' % (name, len(committed), len(lines)))
                failed = True
                continue
            for new, old in zip(lines, committed):
                n, o = new.split(), old.split()
                if n[:-1] != o[:-1]:
                    print('%s: arguments differ: %s / %s' % (name, new, old))
                    failed = True
                    continue
                a, b = float(n[-1]), float(o[-1])
                if a != b and abs(a - b) > 1e-13 * max(abs(a), abs(b)):
                    print('%s: %s gives %r, committed %r' % (name, ' '.join(n[:-1]), a, b))
                    failed = True
        else:
            os.makedirs(options.out, exist_ok=True)
            with open(os.path.join(options.out, name), 'w') as f:
                f.write('\n'.join(lines) + '\n')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
