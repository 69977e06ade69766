#!/usr/bin/python3
"""Reference values of the statistics engine.

Writes, with fixed seeds, tables into a folder (default tests/apps/stat/data).
The tables of the special functions and distributions hold one row per value:
the function name, its arguments as decimal texts of at most 15 significant
digits, and the reference value from SciPy. The tables of the tests, analyses
of variance, least squares and work-list arithmetic hold one case per row: its
kind, then fields separated by "|": the data as exact decimal texts, then the
reference results from SciPy and NumPy. With --check FOLDER it computes the
tables again and compares them with those in FOLDER (tools/reference_compare.py):
words exactly, a value within 1e-9 relative (in the case tables, or within 1e-9
of the row's largest value; the rows of curve fits within 1e-7 of it).

The regression table holds polynomial fits solved in exact fractions from the
decimal texts (NumPy's polyfit, with square-root weights and on the repeated
data, must agree), the fits on logarithms through polyfit, the median-median
line from a reference of its groups and cuts, sinusoidal and logistic fits
through SciPy's curve_fit started at the generating parameters, mean square
errors and r² from their definitions, and normal scores through norm.ppf.
"""
import argparse
import decimal
import math
import os
import sys
from collections import Counter
from fractions import Fraction

import mpmath
import numpy as np
from scipy import optimize, special, stats

from reference_compare import REL, compare_file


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


def t_sf(x, df):
    """P(T > x) at 40 digits: SciPy's t density and tails lose digits as df grows (its density
    keeps about nine at df 2E6)."""
    with mpmath.workdps(40):
        x = mpmath.mpf(x)
        upper = mpmath.exp(t_log_tail(abs(x), df)) if x != 0 else mpmath.mpf(1) / 2
        return upper if x >= 0 else 1 - upper


def t_interval(l, u, df):
    with mpmath.workdps(40):
        return t_sf(l, df) - t_sf(u, df)


def t_density(x, df):
    with mpmath.workdps(40):
        return mpmath.exp(t_log_density(x, df))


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
        x = text(rng.uniform(-6, 6))
        rows.append(('tpdf', [x, dft], value(t_density(x, dft))))
        rows.append(('ttail', [x, dft], value(t_sf(x.lstrip('-'), dft))))
        l = text(float(x) - rng.uniform(0.01, 5))
        rows.append(('tcd', [l, x, dft], value(t_interval(l, x, dft))))
        area = text(rng.uniform(0.001, 0.999))
        # SciPy's t quantiles keep about nine digits: refined at 40 digits.
        rows.append(('invt', [area, dft], value(t_quantile(area, float(dft)))))
        level = text(rng.uniform(0.5, 0.999))
        rows.append(('tcrit', [level, dft], value(t_quantile(str((1 - decimal.Decimal(level)) / 2), float(dft)))))
    for n, d in zip(grid(rng, 1, 200, 30, log=True), grid(rng, 1, 200, 30, log=True)):
        nt, dt = str(int(n)), str(int(d))
        dist = stats.f(int(n), int(d))
        x = text(dist.ppf(rng.uniform(0.01, 0.99)))
        rows.append(('fpdf', [x, nt, dt], value(dist.pdf(float(x)))))
        l = text(rng.uniform(0, 1) * float(x))
        rows.append(('fcd', [l, x, nt, dt], value(interval(dist, float(l), float(x)))))
        area = text(rng.uniform(0.005, 0.995))
        rows.append(('invf', [area, nt, dt], value(f_quantile(area, int(n), int(d)))))
    rows.append(('invf', ['0.05', '5', '100'], value(f_quantile('0.05', 5, 100))))
    rows.append(('fpdf', ['1', '2', '2'], value(0.25)))
    return rows


# --- Quantiles far out, refined on tails of 40 digits ---

def chi2_log_tail(x, df, upper):
    h = mpmath.mpf(df) / 2
    y = mpmath.mpf(x) / 2
    if upper:
        return mpmath.log(mpmath.gammainc(h, y, mpmath.inf, regularized=True))
    return mpmath.log(mpmath.gammainc(h, 0, y, regularized=True))


def chi2_log_density(x, df):
    h = mpmath.mpf(df) / 2
    x = mpmath.mpf(x)
    return (h - 1) * mpmath.log(x / 2) - x / 2 - mpmath.loggamma(h) - mpmath.log(2)


def t_log_tail(t, df):
    """ln P(T > t) for t >= 0."""
    n = mpmath.mpf(df)
    t = mpmath.mpf(t)
    return mpmath.log(mpmath.betainc(n / 2, mpmath.mpf(1) / 2, 0, n / (n + t * t), regularized=True) / 2)


def t_log_density(t, df):
    n = mpmath.mpf(df)
    t = mpmath.mpf(t)
    return -(n + 1) / 2 * mpmath.log1p(t * t / n) - mpmath.log(n) / 2 - mpmath.log(mpmath.beta(n / 2, mpmath.mpf(1) / 2))


def solved(start, log_tail, log_density, area, upper):
    """The x > 0 with tail(x) = area (a decimal text, taken exactly): Newton steps on ln(tail)
    against ln(x) at 40 digits from SciPy's quantile, whose own digits run out far in a tail."""
    with mpmath.workdps(40):
        a = mpmath.log(mpmath.mpf(area))
        u = mpmath.log(mpmath.mpf(start))
        for _ in range(200):
            x = mpmath.exp(u)
            lt = log_tail(x)
            slope = mpmath.exp(log_density(x) - lt) * x * (-1 if upper else 1)
            step = (lt - a) / slope
            step = max(min(step, 2), -2)  # a factor of e^2 at most
            u -= step
            if abs(step) < mpmath.mpf('1E-22'):
                return mpmath.exp(u)
        raise RuntimeError('no quantile for %s' % area)


def chi2_quantile(area, df):
    """area: a decimal text. The smaller tail is solved for; 1 - area is formed exactly."""
    upper = decimal.Decimal(area) <= decimal.Decimal('0.5')
    smaller = area if upper else str(1 - decimal.Decimal(area))
    start = stats.chi2(df).isf(float(area)) if upper else stats.chi2(df).ppf(float(smaller))
    if not (np.isfinite(start) and start > 0):
        start = df + 10.0
    return solved(start, lambda x: chi2_log_tail(x, df, upper), lambda x: chi2_log_density(x, df), smaller, upper)


def t_quantile(area, df):
    """area: a decimal text; the quantile of the upper tail area (negative above one half)."""
    a = decimal.Decimal(area)
    if a == decimal.Decimal('0.5'):
        return mpmath.mpf(0)
    sign = 1 if a < decimal.Decimal('0.5') else -1
    p = area if sign > 0 else str(1 - a)
    start = stats.t(float(df)).isf(float(p))
    if not (np.isfinite(start) and start > 0):
        start = 1.0
    return sign * solved(start, lambda t: t_log_tail(t, df), lambda t: t_log_density(t, df), p, True)


def f_log_tail(x, n, d, upper):
    n, d, x = mpmath.mpf(n), mpmath.mpf(d), mpmath.mpf(x)
    w = d / (d + n * x)
    if upper:
        return mpmath.log(mpmath.betainc(d / 2, n / 2, 0, w, regularized=True))
    return mpmath.log(mpmath.betainc(n / 2, d / 2, 0, 1 - w, regularized=True))


def f_log_density(x, n, d):
    n, d, x = mpmath.mpf(n), mpmath.mpf(d), mpmath.mpf(x)
    return (n / 2 * mpmath.log(n) + d / 2 * mpmath.log(d) + (n / 2 - 1) * mpmath.log(x) -
            (n + d) / 2 * mpmath.log(n * x + d) - mpmath.log(mpmath.beta(n / 2, d / 2)))


def f_quantile(area, n, d):
    """area: a decimal text; the smaller tail is solved for."""
    upper = decimal.Decimal(area) <= decimal.Decimal('0.5')
    smaller = area if upper else str(1 - decimal.Decimal(area))
    start = stats.f(n, d).isf(float(area))
    if not (np.isfinite(start) and start > 0):
        start = 1.0
    return solved(start, lambda x: f_log_tail(x, n, d, upper), lambda x: f_log_density(x, n, d), smaller, upper)


def rows_inverse_tails(rng):
    """The chi-square, t and F inverses where a search on a tail formed as a difference lost
    digits: small and tiny areas, areas near 1, large degrees of freedom; and the t upper tail
    of the exact sum far out. All are compared relatively (the references keep 15 digits)."""
    rows = []

    def chi(area, df):
        rows.append(('invchitail', [area, str(df)], value(chi2_quantile(area, df))))

    def t(area, df):
        q = t_quantile(area, df)
        if abs(q) < 1E29:  # beyond, the engine's answer is an expansion, not the quantile
            rows.append(('invttail', [area, str(df)], value(q)))

    for _ in range(60):
        chi(text(grid(rng, 1E-14, 1E-3, 1, log=True)[0]), int(grid(rng, 1, 1000, 1, log=True)[0]))
    for _ in range(15):
        chi(text(grid(rng, 1E-200, 1E-14, 1, log=True)[0]), int(grid(rng, 1, 1000, 1, log=True)[0]))
    for _ in range(25):
        chi(text(1 - grid(rng, 1E-12, 1E-2, 1, log=True)[0]), int(grid(rng, 1, 300, 1, log=True)[0]))
    for _ in range(25):
        chi(text(rng.uniform(0.001, 0.999)), int(grid(rng, 1000, 1E5, 1, log=True)[0]))
    for df in (1, 2):
        for area in ('1E-14', '0.5', '0.999999'):
            chi(area, df)

    for _ in range(60):
        t(text(grid(rng, 1E-14, 1E-3, 1, log=True)[0]), int(grid(rng, 1, 499, 1, log=True)[0]))
    for _ in range(15):
        t(text(grid(rng, 1E-100, 1E-14, 1, log=True)[0]), int(grid(rng, 3, 499, 1, log=True)[0]))
    for _ in range(30):
        t(text(grid(rng, 1E-12, 0.5, 1, log=True)[0]), int(rng.randint(200, 500)))
    for _ in range(20):
        t(text(grid(rng, 1E-10, 0.5, 1, log=True)[0]), text(grid(rng, 0.5, 500, 1, log=True)[0], 6))
    for _ in range(15):
        t(text(1 - grid(rng, 1E-12, 0.5, 1, log=True)[0]), int(grid(rng, 1, 499, 1, log=True)[0]))
    for _ in range(20):
        df = grid(rng, 500, 1E7, 1, log=True)[0]
        t(text(grid(rng, 1E-12, 0.5, 1, log=True)[0]), int(df) if rng.uniform() < 0.5 else text(df, 8))
    for df in (1, 2):
        for area in ('1E-14', '0.25', '0.4999999'):
            t(area, df)

    # The exact sum's tail far out, for 200 to 499 degrees of freedom and a few below.
    for i in range(40):
        df = int(rng.randint(200, 500)) if i % 4 else int(grid(rng, 1, 199, 1, log=True)[0])
        x = text(stats.t(df).isf(grid(rng, 1E-14, 1E-2, 1, log=True)[0]))
        with mpmath.workdps(40):
            rows.append(('ttailrel', [x, str(df)], value(mpmath.exp(t_log_tail(x, df)))))

    # The exact sum near the centre for 270 to 430 degrees of freedom, where its terms once kept
    # only 13 digits: tails and a range whose relative digits the t tests' p-values carry.
    for x, df in (('1.6', 272), ('1.7', 301), ('1.65', 347), ('1.55', 389), ('1.7', 430), ('1.2', 430)):
        with mpmath.workdps(40):
            rows.append(('ttailrel', [x, str(df)], value(mpmath.exp(t_log_tail(x, df)))))
    rows.append(('tcdrel', ['0.888012', '1.05914', '272'], value(t_interval('0.888012', '1.05914', '272'))))

    # The F inverse on the same search: small areas and areas near 1.
    for i in range(30):
        n, d = (int(v) for v in grid(rng, 1, 300, 2, log=True))
        small = grid(rng, 1E-12, 1E-3, 1, log=True)[0]
        area = text(small if i % 3 else 1 - small)
        q = f_quantile(area, n, d)
        if q < 1E29:  # beyond, the engine's answer is an approximation
            rows.append(('invftail', [area, str(n), str(d)], value(q)))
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
    'inverse_tails.txt': (20265, [rows_inverse_tails]),
    # The same distributions on two more seeds.
    'chi_t_f_more.txt': (20274, [rows_chi_t_f]),
    'chi_t_f_more2.txt': (20275, [rows_chi_t_f]),
    'discrete_more.txt': (20276, [rows_discrete]),
    'discrete_more2.txt': (20277, [rows_discrete]),
}


# --- Case tables: one case per row, fields separated by "|" ---

def texts(values, digits=12):
    return [text(v, digits) for v in values]


def floats(words):
    return np.array([float(w) for w in words])


def case(kind, *fields):
    words = [kind]
    for k, field in enumerate(fields):
        if k:
            words.append('|')
        words += [w if isinstance(w, str) else value(w) for w in field]
    return ' '.join(words)


def cases_chi(rng):
    rows = []
    for _ in range(40):
        n = int(rng.randint(1, 13))
        observed = [str(int(v)) for v in rng.randint(0, 60, n)]
        expected = texts(rng.uniform(0.5, 60, n), 6)
        df = str(int(rng.randint(1, n + 1)))
        o, e = floats(observed), floats(expected)
        chi2 = float(((o - e) ** 2 / e).sum())
        rows.append(case('chigof', observed, expected, [df], [chi2, stats.chi2.sf(chi2, int(df))]))
    shapes = [(1, c) for c in range(2, 7)] + [(r, c) for r in range(2, 7) for c in range(2, 7)]
    for r, c in shapes + shapes[5:20]:
        while True:
            scale = [5, 40, 1000, 100000][int(rng.randint(0, 4))]
            counts = rng.randint(0, scale, (r, c))
            if counts.sum(axis=1).all() and counts.sum(axis=0).all():
                break
        if r == 1:
            statistic, p = stats.chisquare(counts[0])
            dof, expected = c - 1, np.full(c, counts.sum() / c)
        else:
            statistic, p, dof, expected = stats.chi2_contingency(counts, correction=False)
        rows.append(case('chitest', [str(r), str(c)], [str(int(v)) for v in counts.flat],
                         [statistic, p, str(dof)], list(np.ravel(expected))))
    return rows


def one_way(factor, y):
    levels = list(dict.fromkeys(factor))
    groups = [y[factor == level] for level in levels]
    n, k = len(y), len(levels)
    grand = y.mean()
    ssa = sum(len(g) * (g.mean() - grand) ** 2 for g in groups)
    sse = sum(((g - g.mean()) ** 2).sum() for g in groups)
    sst = ((y - grand) ** 2).sum()
    f, p = stats.f_oneway(*groups)
    dfa, dfe = k - 1, n - k
    assert abs(f - (ssa / dfa) / (sse / dfe)) <= 1e-9 * f
    return [str(dfa), ssa, ssa / dfa, f, p, str(dfe), sse, sse / dfe, sst]


def cases_one_way(rng):
    rows = []
    for _ in range(40):
        k = int(rng.randint(2, 9))
        values = texts(rng.choice(np.arange(-50, 50) * 0.5, k, replace=False))
        sizes = rng.randint(1, 7, k)
        sizes[int(rng.randint(0, k))] += 1  # N > K
        factor = [values[i] for i in range(k) for _ in range(sizes[i])]
        rng.shuffle(factor)
        scale = 10.0 ** int(rng.randint(-2, 4))
        means = {v: rng.uniform(-5, 5) for v in values}
        y = texts([(means[f] + rng.normal()) * scale for f in factor], 6)
        rows.append(case('oneway', factor, y, one_way(np.array(factor), floats(y))))
    return rows


def effect_codes(levels, count):
    """Codes of the levels 1 ... count: level i < count is 1 at column i, the last -1 everywhere."""
    codes = np.zeros((len(levels), count - 1))
    for r, i in enumerate(levels):
        if i == count:
            codes[r, :] = -1
        else:
            codes[r, i - 1] = 1
    return codes


def rss(x, y):
    coef = np.linalg.lstsq(x, y, rcond=None)[0]
    return float(((y - x @ coef) ** 2).sum())


def two_way(a_values, b_values, y):
    a_levels = sorted(set(a_values))
    b_levels = sorted(set(b_values))
    a, b, n = len(a_levels), len(b_levels), len(y)
    ca = effect_codes([a_levels.index(v) + 1 for v in a_values], a)
    cb = effect_codes([b_levels.index(v) + 1 for v in b_values], b)
    cab = np.column_stack([cb[:, s] * ca[:, t] for s in range(b - 1) for t in range(a - 1)])
    one = np.ones((n, 1))
    rss_add = rss(np.hstack([one, ca, cb]), y)
    rss_no_a = rss(np.hstack([one, cab, cb]), y)
    rss_no_b = rss(np.hstack([one, cab, ca]), y)
    rss_full = rss(np.hstack([one, cab, ca, cb]), y)
    sst = float(((y - y.mean()) ** 2).sum())
    q = (a - 1) * (b - 1)
    replicated = n > a * b
    if replicated:
        dfe, sse = n - a * b, rss_full
        ssa, ssb, ssab = rss_no_a - rss_full, rss_no_b - rss_full, rss_add - rss_full
    else:
        dfe, sse = q, rss_add
        ssa, ssb, ssab = rss_no_a, rss_no_b, 0.0
    mse = sse / dfe
    cells = {}
    for av, bv, yv in zip(a_values, b_values, y):
        cells.setdefault((av, bv), []).append(yv)
    sizes = {len(v) for v in cells.values()}
    if len(sizes) == 1:  # balanced: the textbook sums of squares
        m = sizes.pop()
        grand = y.mean()
        amean = {v: np.mean([yy for av, yy in zip(a_values, y) if av == v]) for v in a_levels}
        bmean = {v: np.mean([yy for bv, yy in zip(b_values, y) if bv == v]) for v in b_levels}
        ssa_book = b * m * sum((amean[v] - grand) ** 2 for v in a_levels)
        ssb_book = a * m * sum((bmean[v] - grand) ** 2 for v in b_levels)
        for got, book in ((ssa, ssa_book), (ssb, ssb_book)):
            assert abs(got - book) <= 1e-9 * sst, (got, book)
        if replicated:
            sse_book = sum(((np.array(v) - np.mean(v)) ** 2).sum() for v in cells.values())
            assert abs(sse - sse_book) <= 1e-9 * sst
    out = [str(0 if replicated else 1)]
    for df, ss in ((a - 1, ssa), (b - 1, ssb)):
        ms = ss / df
        out += [str(df), ss, ms, ms / mse, stats.f.sf(ms / mse, df, dfe)]
    if replicated:
        ms = ssab / q
        out += [str(q), ssab, ms, ms / mse, stats.f.sf(ms / mse, q, dfe)]
    else:
        out += ['0', '0', '0', '0', '0']
    return out + [str(dfe), sse, mse, sst]


def cases_two_way(rng):
    rows = []
    for number in range(36):
        a, b = int(rng.randint(2, 5)), int(rng.randint(2, 6))
        a_values = texts(rng.choice(np.arange(1, 40) * 2.5, a, replace=False))
        b_values = texts(rng.choice(np.arange(-20, 20), b, replace=False))
        if number % 3 == 0:
            sizes = np.ones((a, b), dtype=int)                       # one observation per cell
        elif number % 3 == 1:
            sizes = np.full((a, b), int(rng.randint(2, 4)))          # balanced
        else:
            sizes = rng.randint(1, 4, (a, b))                        # unbalanced, every cell filled
            sizes[0, 0] = 3
            sizes[-1, -1] = 1
        obs = [(i, j) for i in range(a) for j in range(b) for _ in range(sizes[i, j])]
        rng.shuffle(obs)
        effect_a, effect_b = rng.normal(0, 2, a), rng.normal(0, 2, b)
        inter = rng.normal(0, 1, (a, b))
        scale = 10.0 ** int(rng.randint(-1, 3))
        y = texts([(effect_a[i] + effect_b[j] + inter[i, j] + rng.normal()) * scale for i, j in obs], 6)
        fa = [a_values[i] for i, _ in obs]
        fb = [b_values[j] for _, j in obs]
        rows.append(case('twoway', fa, fb, y, two_way(fa, fb, floats(y))))
    return rows


def cases_least_squares(rng):
    rows = []
    for _ in range(12):
        n = int(rng.randint(1, 9))
        mantissas = rng.uniform(1, 10, n) * rng.choice([-1, 1], n)
        exponent = [0, 60, -60, 3, -3][int(rng.randint(0, 5))]
        x = [text(m, 6) + ('E%d' % exponent if exponent else '') for m in mantissas]
        rows.append(case('colnorm', x, [np.linalg.norm(floats(x))]))
    for _ in range(20):
        p = int(rng.randint(1, 6))
        n = p + int(rng.randint(0, 6))
        design = texts(rng.randint(-9, 10, (n, p)).ravel() * 1.0)
        if np.linalg.matrix_rank(floats(design).reshape(n, p)) < p:
            continue
        y = texts(rng.normal(0, 10, n), 6)
        m, yv = floats(design).reshape(n, p), floats(y)
        rows.append(case('lsq', [str(n), str(p)], design, y, [rss(m[:, :k], yv) for k in range(1, p + 1)]))
    return rows


def cases_products(rng):
    rows = []
    for _ in range(15):
        r, k, m = (int(v) for v in rng.randint(1, 6, 3))
        a = texts(np.round(rng.uniform(-100, 100, r * k), 3))
        b = texts(np.round(rng.uniform(-100, 100, k * m), 3))
        c = floats(a).reshape(r, k) @ floats(b).reshape(k, m)
        rows.append(case('matmul', [str(r), str(k), str(m)], a, b, list(c.ravel())))
    for _ in range(15):
        r, k, m = (int(v) for v in rng.randint(1, 5, 3))

        def complex_matrix(count):
            re = np.round(rng.uniform(-50, 50, count), 2)
            im = np.round(rng.uniform(-50, 50, count), 2) * (rng.uniform(0, 1, count) < 0.7)
            return re + 1j * im
        a, b = complex_matrix(r * k), complex_matrix(k * m)
        c = a.reshape(r, k) @ b.reshape(k, m)
        pairs = lambda z: [t for v in z for t in (text(v.real), text(v.imag))]
        rows.append(case('cmatmul', [str(r), str(k), str(m)], pairs(a), pairs(b),
                         [t for v in c.ravel() for t in (v.real, v.imag)]))
    return rows


# --- One- and two-variable statistics ---

def exact_quartiles(data):
    """Q1, median, Q3 of the sorted data, as exact decimal texts, under the half-median rule and
    under the rule that picks the data at positions ceil(n/4) and ceil(3n/4)."""
    x = sorted(decimal.Decimal(t) for t in data)
    n = len(x)

    def median(v):
        m = len(v)
        return v[m // 2] if m % 2 else (v[m // 2 - 1] + v[m // 2]) / 2

    half = n // 2
    q1 = x[0] if n == 1 else median(x[:half])
    q3 = x[-1] if n == 1 else median(x[n - half:])
    q1d, q3d = x[-(-n // 4) - 1], x[-(-3 * n // 4) - 1]
    return [format(v.normalize(), 'f') for v in (q1, median(x), q3, q1d, q3d)]


def summary(x):
    n = len(x)
    return [str(n), np.mean(x), x.sum(), (x * x).sum(), np.std(x, ddof=0), np.std(x, ddof=1)]


def random_data(rng, n):
    kind = int(rng.randint(0, 3))
    if kind == 0:  # few distinct values: ties, modes
        return [str(int(v)) for v in rng.randint(-5, 6, n)]
    scale = 10.0 ** int(rng.randint(-3, 5))
    return texts(rng.normal(size=n) * scale, 6)


def cases_one_variable(rng):
    with decimal.localcontext() as context:
        context.prec = 40
        rows = []
        for _ in range(60):
            n = int(rng.randint(2, 40))
            data = random_data(rng, n)
            x = floats(data)
            rows.append(case('onevar', data, summary(x)))
            rows.append(case('quartiles', data, exact_quartiles(data)))
            counts = Counter(decimal.Decimal(t) for t in data)
            top = max(counts.values())
            modes = sorted(v for v, c in counts.items() if c == top)
            rows.append(case('mode', data, [format(v.normalize(), 'f') for v in modes], [str(top)]))
        for _ in range(40):
            n = int(rng.randint(1, 25))
            data = random_data(rng, n)
            freq = [str(int(v)) for v in rng.randint(0, 5, n)]
            if all(f == '0' for f in freq):
                freq[0] = '1'
            repeated = [t for t, f in zip(data, freq) for _ in range(int(f))]
            x = np.repeat(floats(data), [int(f) for f in freq])
            if len(repeated) > 1:
                rows.append(case('onevarfreq', data, freq, summary(x)))
            rows.append(case('quartilesfreq', data, freq, exact_quartiles(repeated)))
        for _ in range(40):
            n = int(rng.randint(1, 30))
            xs, ys = random_data(rng, n), random_data(rng, n)
            freq = [str(int(v)) for v in rng.randint(0, 4, n)]
            freq[0] = '1'
            x, y, f = floats(xs), floats(ys), floats(freq)
            rows.append(case('sumxy', xs, ys, [(x * y).sum()]))
            rows.append(case('sumxyfreq', xs, ys, freq, [(f * x * y).sum()]))
        return rows



# --- z tests and intervals ---

def p_alt(z, alt):
    if alt == 0:
        return 2 * stats.norm.sf(abs(z))
    return stats.norm.cdf(z) if alt == 1 else stats.norm.sf(z)


def cases_z(rng):
    rows = []
    alts = [0, 1, -1]
    for k in range(40):
        alt = alts[k % 3]
        mu0, sigma, mean = text(rng.normal() * 10, 6), text(rng.uniform(0.1, 20), 6), text(rng.normal() * 10, 6)
        n = str(int(rng.randint(1, 200)))
        se = float(sigma) / math.sqrt(int(n))
        z = (float(mean) - float(mu0)) / se
        rows.append(case('zt1', [mu0, sigma, mean, n, str(alt)], [z, p_alt(z, alt)]))
        s1, s2 = text(rng.uniform(0.1, 20), 6), text(rng.uniform(0.1, 20), 6)
        m1, m2 = text(rng.normal() * 10, 6), text(rng.normal() * 10, 6)
        n1, n2 = str(int(rng.randint(1, 200))), str(int(rng.randint(1, 200)))
        se = math.sqrt(float(s1) ** 2 / int(n1) + float(s2) ** 2 / int(n2))
        z = (float(m1) - float(m2)) / se
        rows.append(case('zt2', [s1, s2, m1, m2, n1, n2, str(alt)], [z, p_alt(z, alt)]))
        n = int(rng.randint(5, 500))
        x = int(rng.randint(0, n + 1))
        p0 = text(rng.uniform(0.05, 0.95), 4)
        z = (x / n - float(p0)) / math.sqrt(float(p0) * (1 - float(p0)) / n)
        rows.append(case('zprop1', [p0, str(x), str(n), str(alt)], [z, p_alt(z, alt), x / n]))
        n1, n2 = int(rng.randint(5, 500)), int(rng.randint(5, 500))
        x1, x2 = int(rng.randint(1, n1)), int(rng.randint(1, n2))
        pooled = (x1 + x2) / (n1 + n2)
        z = (x1 / n1 - x2 / n2) / math.sqrt(pooled * (1 - pooled) * (1 / n1 + 1 / n2))
        rows.append(case('zprop2', [str(x1), str(x2), str(n1), str(n2), str(alt)], [z, p_alt(z, alt), pooled]))
        c = text(rng.choice([0.8, 0.9, 0.95, 0.99, rng.uniform(0.01, 0.999)]), 6)
        zs = stats.norm.ppf((1 + float(c)) / 2)
        e = zs * float(sigma) / math.sqrt(int(n))
        rows.append(case('zint1', [c, sigma, mean, str(n)], [float(mean) - e, float(mean) + e]))
        e = zs * math.sqrt(float(s1) ** 2 / n1 + float(s2) ** 2 / n2)
        d = float(m1) - float(m2)
        rows.append(case('zint2', [c, s1, s2, m1, m2, str(n1), str(n2)], [d - e, d + e]))
        ph = x / n
        e = zs * math.sqrt(ph * (1 - ph) / n)
        rows.append(case('zpint1', [c, str(x), str(n)], [ph - e, ph + e]))
        d = x1 / n1 - x2 / n2
        e = zs * math.sqrt((x1 / n1) * (1 - x1 / n1) / n1 + (x2 / n2) * (1 - x2 / n2) / n2)
        rows.append(case('zpint2', [c, str(x1), str(x2), str(n1), str(n2)], [d - e, d + e]))
        data = random_data(rng, int(rng.randint(2, 30)))
        xs = floats(data)
        sigma = text(rng.uniform(0.5, 3) * max(xs.std(), 1e-3), 6)
        z = (xs.mean() - float(mu0)) / (float(sigma) / math.sqrt(len(xs)))
        rows.append(case('zt1list', data, [mu0, sigma, str(alt)],
                         [z, p_alt(z, alt), xs.mean(), np.std(xs, ddof=1), str(len(xs))]))
    # p1 - p2 that cancels to about two of 13 digits.
    x1, x2, n1, n2 = 163, 409, 345, 865
    pooled = Fraction(x1 + x2, n1 + n2)
    with mpmath.workdps(40):
        d = Fraction(x1 * n2 - x2 * n1, n1 * n2)
        spread = pooled * (1 - pooled) * (Fraction(1, n1) + Fraction(1, n2))
        z = (mpmath.mpf(d.numerator) / d.denominator) / mpmath.sqrt(mpmath.mpf(spread.numerator) / spread.denominator)
    rows.append(case('zprop2', [str(x1), str(x2), str(n1), str(n2), '-1'], [float(z), p_alt(float(z), -1), float(pooled)]))
    return rows



# --- t tests ---

ALTERNATIVE_NAMES = {0: 'two-sided', 1: 'less', -1: 'greater'}


def cases_t(rng):
    rows = []
    for k in range(60):
        alt = [0, 1, -1][k % 3]
        name = ALTERNATIVE_NAMES[alt]
        data = random_data(rng, int(rng.randint(2, 40)))
        xs = floats(data)
        if xs.std() == 0:
            continue
        mu0 = text(xs.mean() + rng.normal() * xs.std(), 6)
        res = stats.ttest_1samp(xs, float(mu0), alternative=name)
        rows.append(case('t1list', data, [mu0, str(alt)],
                         [res.statistic, res.pvalue, xs.mean(), np.std(xs, ddof=1), str(len(xs))]))
        other = floats(random_data(rng, int(rng.randint(2, 40))))
        other = texts(other * xs.std() / max(other.std(), 1e-9) + rng.normal() * xs.std() + xs.mean(), 6)
        ys = floats(other)
        if ys.std() == 0:
            continue
        for pooled in (1, 0):
            res = stats.ttest_ind(xs, ys, equal_var=bool(pooled), alternative=name)
            n1, n2 = len(xs), len(ys)
            v1, v2 = xs.var(ddof=1), ys.var(ddof=1)
            if pooled:
                df = n1 + n2 - 2
                sp = math.sqrt(((n1 - 1) * v1 + (n2 - 1) * v2) / df)
            else:
                df = (v1 / n1 + v2 / n2) ** 2 / ((v1 / n1) ** 2 / (n1 - 1) + (v2 / n2) ** 2 / (n2 - 1))
                sp = 0
            rows.append(case('t2list', data, other, [str(pooled), str(alt)], [res.statistic, res.pvalue, df, sp]))
    # 270 to 430 degrees of freedom with t near the centre, where the t distribution takes its
    # exact sum: data of their own seed, so that the cases above keep theirs.
    extra = np.random.RandomState(20278)
    for k, n in enumerate((272, 301, 347, 389, 431)):
        alt = [0, 1, -1][k % 3]
        name = ALTERNATIVE_NAMES[alt]
        data = texts(extra.normal(size=n) * extra.uniform(0.5, 50) + extra.normal() * 10, 6)
        xs = floats(data)
        mu0 = text(xs.mean() - extra.uniform(0.8, 1.6) * xs.std(ddof=1) / math.sqrt(n), 8)
        res = stats.ttest_1samp(xs, float(mu0), alternative=name)
        rows.append(case('t1list', data, [mu0, str(alt)],
                         [res.statistic, res.pvalue, xs.mean(), np.std(xs, ddof=1), str(len(xs))]))
        other = texts(extra.normal(size=n // 2) * xs.std() + xs.mean() - extra.uniform(0.1, 0.2) * xs.std(), 6)
        ys = floats(other)
        for pooled in (1, 0):
            res = stats.ttest_ind(xs, ys, equal_var=bool(pooled), alternative=name)
            n1, n2 = len(xs), len(ys)
            v1, v2 = xs.var(ddof=1), ys.var(ddof=1)
            if pooled:
                df = n1 + n2 - 2
                sp = math.sqrt(((n1 - 1) * v1 + (n2 - 1) * v2) / df)
            else:
                df = (v1 / n1 + v2 / n2) ** 2 / ((v1 / n1) ** 2 / (n1 - 1) + (v2 / n2) ** 2 / (n2 - 1))
                sp = 0
            rows.append(case('t2list', data, other, [str(pooled), str(alt)], [res.statistic, res.pvalue, df, sp]))
    return rows



def cases_t_intervals(rng):
    rows = []
    for _ in range(40):
        xs_t = random_data(rng, int(rng.randint(2, 40)))
        ys_t = random_data(rng, int(rng.randint(2, 40)))
        xs, ys = floats(xs_t), floats(ys_t)
        if xs.std() == 0 or ys.std() == 0:
            continue
        c = text(rng.choice([0.8, 0.9, 0.95, 0.99, rng.uniform(0.01, 0.999)]), 6)
        n1, n2 = len(xs), len(ys)
        # t* at 40 digits: SciPy's t.ppf keeps about nine.
        upper = str((1 - decimal.Decimal(c)) / 2)
        ts = float(t_quantile(upper, n1 - 1))
        e = ts * xs.std(ddof=1) / math.sqrt(n1)
        rows.append(case('tint1', xs_t, [c], [xs.mean() - e, xs.mean() + e]))
        v1, v2 = xs.var(ddof=1), ys.var(ddof=1)
        for pooled in (1, 0):
            if pooled:
                df = n1 + n2 - 2
                sp = math.sqrt(((n1 - 1) * v1 + (n2 - 1) * v2) / df)
                se = sp * math.sqrt(1 / n1 + 1 / n2)
            else:
                df = (v1 / n1 + v2 / n2) ** 2 / ((v1 / n1) ** 2 / (n1 - 1) + (v2 / n2) ** 2 / (n2 - 1))
                sp, se = 0, math.sqrt(v1 / n1 + v2 / n2)
            e = float(t_quantile(upper, df)) * se
            d = xs.mean() - ys.mean()
            rows.append(case('tint2', xs_t, ys_t, [str(pooled), c], [d - e, d + e, df, sp]))
    return rows



# --- F test and linear-regression t test ---

def cases_f_linreg(rng):
    rows = []
    for k in range(60):
        alt = [0, 1, -1][k % 3]
        xs_t = random_data(rng, int(rng.randint(3, 40)))
        ys_t = random_data(rng, int(rng.randint(3, 40)))
        xs, ys = floats(xs_t), floats(ys_t)
        if xs.std() == 0 or ys.std() == 0:
            continue
        d1, d2 = len(xs) - 1, len(ys) - 1
        f = xs.var(ddof=1) / ys.var(ddof=1)
        lower, upper = stats.f.cdf(f, d1, d2), stats.f.sf(f, d1, d2)
        p = min(1.0, 2 * min(lower, upper)) if alt == 0 else (lower if alt == 1 else upper)
        rows.append(case('ftest', xs_t, ys_t, [str(alt)], [f, p]))
        n = len(xs)
        slope = rng.normal() * ys.std() / max(xs.std(), 1e-9)
        y2 = texts(xs * slope + rng.normal(size=n) * ys.std() * rng.uniform(0.05, 2), 6)
        yv = floats(y2)
        res = stats.linregress(xs, yv, alternative=ALTERNATIVE_NAMES[alt])
        sse = ((yv - res.intercept - res.slope * xs) ** 2).sum()
        t = res.slope / res.stderr
        rows.append(case('linregt', xs_t, y2, [str(alt)],
                         [t, res.pvalue, str(n - 2), res.intercept, res.slope, math.sqrt(sse / (n - 2)),
                          res.rvalue, res.rvalue ** 2, res.stderr]))
    return rows


# --- Regressions, their error statistics and the normal probability plot ---

def exact(words):
    return [Fraction(decimal.Decimal(w)) for w in words]


def solve_exact(a, b):
    """Gaussian elimination in fractions."""
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for col in range(n):
        pivot = next(r for r in range(col, n) if m[r][col] != 0)
        m[col], m[pivot] = m[pivot], m[col]
        for r in range(n):
            if r != col and m[r][col] != 0:
                factor = m[r][col] / m[col][col]
                m[r] = [x - factor * y for x, y in zip(m[r], m[col])]
    return [m[i][n] / m[i][i] for i in range(n)]


def poly_exact(xs_t, ys_t, fs_t, d):
    """The least-squares polynomial of degree d in exact fractions, highest power first."""
    x, y = exact(xs_t), exact(ys_t)
    f = exact(fs_t) if fs_t else [Fraction(1)] * len(x)
    a = [[sum(fi * xi ** (i + j) for xi, fi in zip(x, f)) for j in range(d + 1)] for i in range(d + 1)]
    b = [sum(fi * yi * xi ** i for xi, yi, fi in zip(x, y, f)) for i in range(d + 1)]
    return list(reversed(solve_exact(a, b)))


def weighted_r(x, y, f):
    w = f.sum()
    mx, my = (f * x).sum() / w, (f * y).sum() / w
    sxy = (f * (x - mx) * (y - my)).sum()
    return sxy / math.sqrt((f * (x - mx) ** 2).sum() * (f * (y - my) ** 2).sum())


def regression_data(rng, exact_sums, n):
    if exact_sums:
        return [str(int(v)) for v in rng.randint(0, 21, n)], [text(round(v, 3)) for v in rng.uniform(-50, 50, n)]
    return texts(rng.uniform(-10, 10, n)), texts(rng.uniform(-10, 10, n))


def cases_polynomial(rng):
    rows = []
    for k in range(48):
        d = 1 + k % 4
        exact_sums = k % 8 < 4
        weighted = k % 3 == 0
        n = int(rng.randint(d + 3, 30))
        xs_t, ys_t = regression_data(rng, exact_sums, n)
        if len(set(xs_t)) <= d:
            continue
        fs_t = [str(int(v)) for v in rng.randint(1, 5, n)] if weighted else []
        coef = [float(c) for c in poly_exact(xs_t, ys_t, fs_t, d)]
        x, y = floats(xs_t), floats(ys_t)
        f = floats(fs_t) if weighted else np.ones(n)
        # NumPy's fit, with square-root weights and on the repeated data, judges the exact one.
        fitted = np.polyfit(x, y, d, w=np.sqrt(f))
        repeated = np.polyfit(np.repeat(x, f.astype(int)), np.repeat(y, f.astype(int)), d)
        for c in (fitted, repeated):
            assert np.allclose(c, coef, rtol=1e-6, atol=1e-6 * max(1.0, np.abs(coef).max())), (c, coef)
        sse = (f * (y - np.polyval(coef, x)) ** 2).sum()
        sst = (f * (y - (f * y).sum() / f.sum()) ** 2).sum()
        mse = sse / (f.sum() - (d + 1))
        if d == 1:
            r = stats.linregress(x, y).rvalue if not weighted else weighted_r(x, y, f)
            fit = [r, r * r, mse, 0.0]
        else:
            fit = [0.0, 0.0, mse, 1 - sse / sst]
        rows.append(case('poly', [str(d), '1' if weighted else '0'], xs_t, ys_t, fs_t or ['-'], coef, fit))
    return rows


TRANSFORMS = ['log', 'exp', 'abexp', 'power']


def cases_transformed(rng):
    rows = []
    for k in range(40):
        kind = TRANSFORMS[k % 4]
        weighted = k % 3 == 1
        n = int(rng.randint(4, 30))
        x = rng.uniform(0.5, 10, n) if kind in ('log', 'power') else rng.uniform(-3, 3, n)
        a, b = rng.uniform(0.5, 5), rng.uniform(-1, 1)
        if kind == 'log':
            y = a + b * np.log(x) + rng.normal(size=n) * 0.3
        elif kind == 'power':
            y = a * x ** b * np.exp(rng.normal(size=n) * 0.1)
        else:
            y = a * np.exp(b * x) * np.exp(rng.normal(size=n) * 0.1)
        xs_t, ys_t = texts(x), texts(y)
        fs_t = [str(int(v)) for v in rng.randint(1, 5, n)] if weighted else []
        x, y = floats(xs_t), floats(ys_t)
        f = floats(fs_t) if weighted else np.ones(n)
        tx = np.log(x) if kind in ('log', 'power') else x
        ty = y if kind == 'log' else np.log(y)
        slope, intercept = np.polyfit(tx, ty, 1, w=np.sqrt(f))
        r = stats.linregress(tx, ty).rvalue if not weighted else weighted_r(tx, ty, f)
        if kind == 'log':
            ca, cb = intercept, slope
            residual = y - (ca + cb * np.log(x))
        else:
            ca = math.exp(intercept)
            cb = math.exp(slope) if kind == 'abexp' else slope
            residual = ty - (tx * slope + intercept)
        mse = (f * residual ** 2).sum() / (f.sum() - 2)
        rows.append(case('trans', [kind, '1' if weighted else '0'], xs_t, ys_t, fs_t or ['-'],
                         [ca, cb, r, r * r, mse]))
    return rows


def median_of(values, counts=None):
    """The median of sorted values, or the weighted median of the engine's walk."""
    if counts is None:
        n = len(values)
        return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2
    total = sum(counts)
    h = total // 2
    for i, c in enumerate(counts):
        h -= c
        if h < 0:
            return values[i]
        if h == 0:
            return (values[i] + values[i + 1]) / 2 if total % 2 == 0 else values[i + 1]


def run_around(x, p):
    s = e = p
    while s > 0 and x[s - 1] == x[p]:
        s -= 1
    while e + 1 < len(x) and x[e + 1] == x[p]:
        e += 1
    return s, e


def medmed_cuts(x, counts):
    """The two cuts of the three groups, or None where ties leave no proper groups."""
    m = len(x)
    total = sum(counts)
    q, rem = divmod(total, 3)
    g = q + 1 if rem == 2 else q
    # First cut, counted from the bottom.
    c, j = 0, 0
    while True:
        c += counts[j]
        if c >= g or j + 1 == m:
            break
        j += 1
    if j + 1 >= m:
        return None
    if c == g and x[j + 1] != x[j]:
        c1 = j + 1
    else:
        s, e = run_around(x, j)
        if e == m - 1:
            return None
        if c == g:
            below, above = sum(counts[s:j + 1]), sum(counts[j + 1:e + 1])
        else:
            below, above = counts[j] - (c - g) + sum(counts[s:j]), (c - g) + sum(counts[j + 1:e + 1])
        c1 = e + 1 if below > above else s if below < above else (s if rem == 2 else e + 1)
    # Second cut, counted from the top.
    c, j = 0, m - 1
    while True:
        c += counts[j]
        if c >= g or j == 0:
            break
        j -= 1
    if j == 0:
        return None
    if c == g and x[j - 1] != x[j]:
        c2 = j
    else:
        s, e = run_around(x, j)
        if s == 0:
            return None
        if c == g:
            below, above = sum(counts[s:j]), sum(counts[j:e + 1])
        else:
            below, above = (c - g) + sum(counts[s:j]), counts[j] - (c - g) + sum(counts[j + 1:e + 1])
        c2 = e + 1 if below > above else s if below < above else (e + 1 if rem == 2 else s)
    if c1 >= c2 or c1 == 0 or c2 >= m:
        return None
    return c1, c2


def medmed(xs_t, ys_t, fs_t):
    points = [(Fraction(decimal.Decimal(a)), Fraction(decimal.Decimal(b)), int(f))
              for a, b, f in zip(xs_t, ys_t, fs_t or ['1'] * len(xs_t)) if int(f) != 0]
    points.sort(key=lambda p: p[0])
    x = [p[0] for p in points]
    counts = [p[2] for p in points]
    cuts = medmed_cuts(x, counts)
    if cuts is None:
        return None
    bounds = [0, cuts[0], cuts[1], len(x)]
    summary = []
    for k in range(3):
        group = points[bounds[k]:bounds[k + 1]]
        gx = [p[0] for p in group]
        by_y = sorted(group, key=lambda p: p[1])
        weights = [p[2] for p in group] if fs_t else None
        summary.append(median_of(gx, weights))
        summary.append(median_of([p[1] for p in by_y], [p[2] for p in by_y] if fs_t else None))
    x1, y1, x2, y2, x3, y3 = summary
    a = (y3 - y1) / (x3 - x1)
    b = ((y1 - a * x1) + (y2 - a * x2) + (y3 - a * x3)) / 3
    return [float(a), float(b)] + [text(float(v), 15) for v in summary]


def cases_medmed(rng):
    rows = []
    for k in range(40):
        weighted = k % 2 == 1
        n = int(rng.randint(3, 30))
        xs_t = [str(int(v)) for v in rng.randint(0, 16 if k % 4 < 2 else 1000, n)]
        ys_t = [text(round(v, 3)) for v in rng.uniform(-50, 50, n)]
        fs_t = [str(int(v)) for v in rng.randint(0, 4, n)] if weighted else []
        if weighted and sum(1 for f in fs_t if f != '0') < 3:
            continue
        result = medmed(xs_t, ys_t, fs_t)
        if result is not None:
            rows.append(case('medmed', ['1' if weighted else '0'], xs_t, ys_t, fs_t or ['-'], result))
    return rows


def sine(x, a, b, c, d):
    return a * np.sin(b * x + c) + d


def cases_sine(rng):
    """Data with at least eight points a period, where the crossings of the mean estimate the
    frequency well enough that the search starts in the basin of the best fit."""
    rows = []
    for k in range(24):
        n = int(rng.randint(32, 60))
        # Equally spaced x take the rotation; jittered ones the direct sine and cosine.
        jitter = rng.uniform(-0.3, 0.3, n) if k % 2 else np.zeros(n)
        x = rng.uniform(-2, 2) + rng.uniform(8.0, 12.0) / n * (np.arange(n) + jitter)
        p = [rng.uniform(1, 5), rng.uniform(0.8, 2.0), rng.uniform(-1.5, 1.5), rng.uniform(-3, 3)]
        y = sine(x, *p) + rng.normal(size=n) * 0.01 * p[0]
        xs_t, ys_t = texts(x), texts(y)
        x, y = floats(xs_t), floats(ys_t)
        (a, b, c, d), _ = optimize.curve_fit(sine, x, y, p0=p)
        if a < 0:
            a, c = -a, c + math.pi
        c = math.remainder(c, 2 * math.pi)
        rss = ((y - sine(x, a, b, c, d)) ** 2).sum()
        rows.append(case('sin', xs_t, ys_t, [a, b, c, d, rss]))
    return rows


def logistic(x, a, b, c):
    return c / (1 + a * np.exp(-b * x))


def cases_logistic(rng):
    """Curves whose rise lies inside the data, which ten Newton steps from the integrated
    equation's estimate settle."""
    rows = []
    for k in range(24):
        n = int(rng.randint(16, 40))
        x = np.arange(n) * 10.0 / n if k % 2 == 0 else np.sort(rng.uniform(0, 10, n))
        p = [rng.uniform(3, 30), rng.uniform(0.4, 1.0), rng.uniform(5, 20)]
        y = logistic(x, *p) + rng.normal(size=n) * 0.01 * p[2]
        xs_t, ys_t = texts(x), texts(y)
        x, y = floats(xs_t), floats(ys_t)
        (a, b, c), _ = optimize.curve_fit(logistic, x, y, p0=p)
        rss = ((y - logistic(x, a, b, c)) ** 2).sum()
        rows.append(case('logistic', xs_t, ys_t, [a, b, c, rss]))
    return rows


def cases_normal_plot(rng):
    rows = []
    for _ in range(20):
        n = int(rng.randint(1, 60))
        data_t = texts(rng.normal(size=n) * 10.0 ** int(rng.randint(-2, 4)))
        data = floats(data_t)
        order = np.argsort(data, kind='stable')
        scores = stats.norm.ppf((2 * np.arange(1, n + 1) - 1) / (2.0 * n))
        rows.append(case('npplot', data_t, [data_t[i] for i in order], scores))
    return rows


# --- The statistics application's calculations, histograms, box plots and normal curves ---

def weighted_summary(x, f):
    """n, mean, sum, sum of squares, population and sample deviation of x repeated f times."""
    r = np.repeat(x, f.astype(int))
    return [int(f.sum()), np.mean(r), r.sum(), (r * r).sum(), np.std(r, ddof=0), np.std(r, ddof=1)]


def exact_modes(data, freq):
    counts = Counter()
    for t, f in zip(data, freq):
        counts[decimal.Decimal(t)] += int(f)
    top = max(counts.values())
    return sorted(v for v, c in counts.items() if c == top), top


def calc_frequencies(rng, n, weighted, low=0):
    """No frequencies (all 1), or integers from low to 4, the first and last 2."""
    if not weighted:
        return ['1'] * n
    freq = [str(int(v)) for v in rng.randint(low, 5, n)]
    freq[0] = freq[-1] = '2'
    return freq


def calc_one_variable(rng, weighted):
    n = int(rng.randint(2, 61))
    data = random_data(rng, n)
    freq = calc_frequencies(rng, n, weighted)
    rule = int(rng.randint(0, 2))
    repeated = [t for t, f in zip(data, freq) for _ in range(int(f))]
    quartiles = exact_quartiles(repeated)
    q1, med, q3 = (quartiles[3], quartiles[1], quartiles[4]) if rule else quartiles[:3]
    modes, top = exact_modes(data, freq)
    x, f = floats(data), floats(freq)
    values = weighted_summary(x, f) + [x.min(), q1, med, q3, x.max(), len(modes), top]
    return rule, data, [], freq, values, [], [format(v.normalize(), 'f') for v in modes]


def calc_two_variable(rng, weighted):
    n = int(rng.randint(2, 61))
    xs, ys = random_data(rng, n), random_data(rng, n)
    freq = calc_frequencies(rng, n, weighted)
    x, y, f = floats(xs), floats(ys), floats(freq)
    sx, sy = weighted_summary(x, f), weighted_summary(y, f)
    values = sx + sy[1:] + [(f * x * y).sum(), x.min(), x.max(), y.min(), y.max()]
    return 0, xs, ys, freq, values, [], []


def calc_polynomial(rng, kind, weighted):
    d = {3: 1, 14: 1, 5: 2, 6: 3, 7: 4}[kind]
    while True:
        n = int(rng.randint(d + 3, 61))
        # Integers and three-decimal y keep the power sums exact; the cubic and quartic take x
        # below 11, where their normal equations keep the kernel's digits.
        if rng.randint(0, 2) == 0:
            xs = [str(int(v)) for v in rng.randint(0, 21 if d < 3 else 11, n)]
            ys = [text(round(v, 3)) for v in rng.uniform(-50, 50, n)]
        else:
            xs, ys = regression_data(rng, False, n)
        if len(set(xs)) > d + 2:
            break
    freq = calc_frequencies(rng, n, weighted, low=1)
    fs = [w for w in freq] if weighted else []
    coef = [float(c) for c in poly_exact(xs, ys, fs, d)]
    x, y, f = floats(xs), floats(ys), floats(freq)
    fitted = np.polyfit(np.repeat(x, f.astype(int)), np.repeat(y, f.astype(int)), d)
    assert np.allclose(fitted, coef, rtol=1e-6, atol=1e-6 * max(1.0, np.abs(coef).max())), (fitted, coef)
    model = np.polyval(coef, x)
    sse = (f * (y - model) ** 2).sum()
    sst = (f * (y - (f * y).sum() / f.sum()) ** 2).sum()
    mse = sse / (f.sum() - (d + 1))
    if d == 1:
        r = weighted_r(x, y, f)
        if not weighted:
            assert abs(r - stats.linregress(x, y).rvalue) < 1e-9
        slope, intercept = coef
        values = ([slope, intercept] if kind == 3 else [intercept, slope]) + [r, r * r, mse]
    else:
        values = coef + [1 - sse / sst, mse]
    return 0, xs, ys, freq, values, list(y - model), []


def calc_medmed(rng, weighted):
    while True:
        n = int(rng.randint(3, 61))
        xs = [str(int(v)) for v in rng.randint(0, 40, n)]
        ys = [text(round(v, 3)) for v in rng.uniform(-50, 50, n)]
        freq = calc_frequencies(rng, n, weighted)
        result = medmed(xs, ys, freq if weighted else [])
        if result is not None:
            break
    a, b = result[:2]
    points = result[2:]
    x, y = floats(xs), floats(ys)
    values = [a, b] + [points[0], points[2], points[4], points[1], points[3], points[5]]
    return 0, xs, ys, freq, values, list(y - (a * x + b)), []


def calc_transformed(rng, kind, weighted):
    name = {8: 'log', 9: 'exp', 10: 'abexp', 11: 'power'}[kind]
    n = int(rng.randint(4, 61))
    x = rng.uniform(0.5, 10, n) if name in ('log', 'power') else rng.uniform(-3, 3, n)
    a, b = rng.uniform(0.5, 5), rng.uniform(-1, 1)
    if name == 'log':
        y = a + b * np.log(x) + rng.normal(size=n) * 0.3
    elif name == 'power':
        y = a * x ** b * np.exp(rng.normal(size=n) * 0.1)
    else:
        y = a * np.exp(b * x) * np.exp(rng.normal(size=n) * 0.1)
    xs, ys = texts(x), texts(y)
    freq = calc_frequencies(rng, n, weighted)
    x, y, f = floats(xs), floats(ys), floats(freq)
    tx = np.log(x) if name in ('log', 'power') else x
    ty = y if name == 'log' else np.log(y)
    slope, intercept = np.polyfit(np.repeat(tx, f.astype(int)), np.repeat(ty, f.astype(int)), 1)
    r = weighted_r(tx, ty, f)
    if name == 'log':
        ca, cb = intercept, slope
        model = ca + cb * np.log(x)
        residual = y - model
    else:
        ca = math.exp(intercept)
        cb = math.exp(slope) if name == 'abexp' else slope
        residual = ty - (tx * slope + intercept)
        model = ca * np.exp(cb * x) if name == 'exp' else ca * cb ** x if name == 'abexp' else ca * x ** cb
    mse = (f * residual ** 2).sum() / (f.sum() - 2)
    return 0, xs, ys, freq, [ca, cb, r, r * r, mse], list(y - model), []


def calc_sine(rng):
    n = int(rng.randint(32, 61))
    x = rng.uniform(-2, 2) + rng.uniform(8.0, 12.0) / n * np.arange(n)
    p = [rng.uniform(1, 5), rng.uniform(0.8, 2.0), rng.uniform(-1.5, 1.5), rng.uniform(-3, 3)]
    y = sine(x, *p) + rng.normal(size=n) * 0.01 * p[0]
    xs, ys = texts(x), texts(y)
    x, y = floats(xs), floats(ys)
    (a, b, c, d), _ = optimize.curve_fit(sine, x, y, p0=p)
    if a < 0:
        a, c = -a, c + math.pi
    c = math.remainder(c, 2 * math.pi)
    rss = ((y - sine(x, a, b, c, d)) ** 2).sum()
    return 0, xs, ys, ['1'] * n, [a, b, c, d, rss / (n - 2)], [], []


def calc_logistic(rng):
    n = int(rng.randint(16, 41))
    x = np.arange(n) * 10.0 / n
    p = [rng.uniform(3, 30), rng.uniform(0.4, 1.0), rng.uniform(5, 20)]
    y = logistic(x, *p) + rng.normal(size=n) * 0.01 * p[2]
    xs, ys = texts(x), texts(y)
    x, y = floats(xs), floats(ys)
    (a, b, c), _ = optimize.curve_fit(logistic, x, y, p0=p)
    rss = ((y - logistic(x, a, b, c)) ** 2).sum()
    return 0, xs, ys, ['1'] * n, [a, b, c, rss / (n - 2)], [], []


def cases_calculations(rng):
    """The driver's cases: kind, frequencies (0: the frequency "1", 1: a list of integers) and the
    quartile rule, the lists, the values StoreResults leaves in the kind's result variables in its
    order, the residual list of the regressions and the modes."""
    rows = []
    for kind in range(1, 15):
        for k in range(6):
            weighted = k % 2 == 1 and kind not in (12, 13)
            if kind == 1:
                case_ = calc_one_variable(rng, weighted)
            elif kind == 2:
                case_ = calc_two_variable(rng, weighted)
            elif kind in (3, 5, 6, 7, 14):
                case_ = calc_polynomial(rng, kind, weighted)
            elif kind == 4:
                case_ = calc_medmed(rng, weighted)
            elif kind in (8, 9, 10, 11):
                case_ = calc_transformed(rng, kind, weighted)
            elif kind == 12:
                case_ = calc_sine(rng)
            else:
                case_ = calc_logistic(rng)
            rule, xs, ys, freq, values, residuals, modes = case_
            rows.append(case('calc', [str(kind), '1' if weighted else '0', str(rule)], xs, ys or ['-'],
                             freq if weighted else ['-'], values, residuals or ['-'], modes or ['-']))
    return rows


def exact_bins(data, freq, start, step, high):
    """Bin starts s = start + (k - 1) step until one is not below high, with the weighted counts of
    start <= x < s + step; NumPy's histogram over the same edges (one more edge, so that every bin
    counted is half open) must agree."""
    starts, counts = [], []
    k = 1
    while True:
        s = start + (k - 1) * step
        e = start + k * step
        starts.append(s)
        counts.append(sum(f for x, f in zip(data, freq) if s <= x < e))
        if s >= high:
            break
        k += 1
    edges = [float(s) for s in starts] + [float(starts[-1] + step), float(starts[-1] + 2 * step)]
    reference, _ = np.histogram([float(x) for x in data], bins=edges, weights=[float(f) for f in freq])
    assert list(reference[:-1]) == [float(c) for c in counts], (reference, counts)
    return starts, counts


def cases_histograms(rng):
    rows = []
    D = decimal.Decimal
    for k in range(16):
        n = int(rng.randint(1, 61))
        data = [D(int(v)) / 4 for v in rng.randint(-40, 80, n)]
        weighted = k % 2 == 1
        freq = [int(v) for v in rng.randint(0, 4, n)] if weighted else [1] * n
        step = D(int(rng.randint(1, 9))) / 4
        start = min(data) - D(int(rng.randint(0, 3))) / 4
        starts, counts = exact_bins(data, freq, start, step, max(data))
        rows.append(case('hist', [str(x) for x in data], [str(f) for f in freq] if weighted else ['-'],
                         [str(start), str(step)], [str(s) for s in starts], [str(c) for c in counts]))
    return rows


def box_reference(data, freq, rule):
    """Five numbers, fences, whisker ends with their flags, and the distinct outliers of each side."""
    repeated = [t for t, f in zip(data, freq) for _ in range(int(f))]
    quartiles = [decimal.Decimal(q) for q in exact_quartiles(repeated)]
    q1, med, q3 = (quartiles[3], quartiles[1], quartiles[4]) if rule else quartiles[:3]
    x = [decimal.Decimal(t) for t in data]
    low, high = min(x), max(x)
    step = (q3 - q1) * decimal.Decimal('1.5')
    lower, upper = q1 - step, q3 + step
    if lower == low:
        low_end, low_flag = low, 1
    elif lower < low:
        low_end, low_flag = low, 0
    else:
        inside = [v for v in x if lower <= v <= q1]
        low_end, low_flag = (min(inside), 1) if inside else (q1, 0)
    if upper == high:
        high_end, high_flag = high, 1
    elif upper > high:
        high_end, high_flag = high, 0
    else:
        inside = [v for v in x if q3 <= v <= upper]
        high_end, high_flag = (max(inside), 1) if inside else (q3, 0)
    below = sorted(set(v for v in x if low < v <= lower))
    above = sorted(set(v for v in x if upper <= v < high))
    words = lambda values: [format(v.normalize(), 'f') for v in values]
    return (words([low, q1, med, q3, high]), words([lower, upper, low_end, high_end]) + [str(low_flag), str(high_flag)],
            words(below) or ['-'], words(above) or ['-'])


def cases_box_plots(rng):
    rows = []
    for k in range(24):
        n = int(rng.randint(4, 61))
        core = [str(int(v)) for v in rng.randint(40, 61, n)]
        # Far values on either side, some repeated, some at the extremes.
        for _ in range(int(rng.randint(0, 6))):
            core[int(rng.randint(0, n))] = str(int(rng.choice([1, 2, 2, 5, 95, 98, 98, 100])))
        weighted = k % 3 == 2
        freq = [str(int(v)) for v in rng.randint(1, 4, n)] if weighted else ['1'] * n
        rule = k % 2
        five, ends, below, above = box_reference(core, freq, rule)
        rows.append(case('box', [str(rule)], core, freq if weighted else ['-'], five, ends, below, above))
    return rows


def cases_normal_curves(rng):
    rows = []
    for _ in range(12):
        n = int(rng.randint(2, 61))
        # Data of one decimal whose sum is a multiple of n: the mean is exact on every backend
        # (the built-in one keeps 13 digits of a quotient), so the density compares the formula.
        scale = 10.0 ** int(rng.randint(0, 3))
        tenths = [int(round(v * 10)) for v in (rng.normal(size=n) + rng.uniform(-2, 2)) * scale]
        tenths[-1] -= sum(tenths) % n
        data = [text(t / 10.0) for t in tenths]
        x = floats(data)
        mu, sigma = np.mean(x), np.std(x, ddof=0)
        peak = 1 / (sigma * math.sqrt(2 * math.pi))
        assert abs(peak - stats.norm.pdf(mu, mu, sigma)) < 1e-12 * peak
        points = [mu + (k - 4.5) * sigma / 2 for k in range(10)]
        rows.append(case('ncurve', data, [mu, sigma, peak], [text(p, 8) for p in points],
                         [stats.norm.pdf(float(text(p, 8)), mu, sigma) for p in points]))
    return rows


CASE_TABLES = {
    'chi_square_tests.txt': (20265, [cases_chi]),
    'anova.txt': (20266, [cases_one_way, cases_two_way]),
    'least_squares.txt': (20267, [cases_least_squares, cases_products]),
    'one_variable.txt': (20268, [cases_one_variable]),
    'z_tests.txt': (20269, [cases_z]),
    't_tests.txt': (20270, [cases_t, cases_t_intervals]),
    'f_linreg_tests.txt': (20271, [cases_f_linreg]),
    'regressions.txt': (20272, [cases_polynomial, cases_transformed, cases_medmed, cases_sine, cases_logistic,
                                cases_normal_plot]),
    'calculations.txt': (20273, [cases_calculations, cases_histograms, cases_box_plots, cases_normal_curves]),
}


def build_cases(name):
    seed, makers = CASE_TABLES[name]
    rng = np.random.RandomState(seed)
    return [row for make in makers for row in make(rng)]


# Curve fits end where the sum of squares stops falling in floating point: along the flat valley
# of the best fit their parameters move by up to 3e-8 of the row's largest number when the data
# move by a unit in the last place, so those rows keep 1e-7 of it.
CURVE_FIT_ROWS = ('sin ', 'logistic ', 'calc 12 ', 'calc 13 ')


def case_tolerance(row):
    """A case row's tolerance: its numbers within REL of the row's largest value (a residual or a
    sum of squares that cancels to nothing is noise of that size), curve fits within 1e-7."""
    fit = 1e-7 if row.startswith(CURVE_FIT_ROWS) else REL
    return fit, 0.0, fit


def build(name):
    seed, makers = TABLES[name]
    rng = np.random.RandomState(seed)
    lines = []
    for make in makers:
        for fn, args, ref in make(rng):
            lines.append(' '.join([fn] + args + [ref]))
    return lines


# The statistics wizard's end-to-end cases (tests/apps/scripts/stat/wizard.tsv): lists typed into
# the list editor and arguments typed into the wizard, the values it shows and stores.
WIZARD_LISTS = {
    'l1': [1.2, 2.5, 3.1, 4.8, 5.0, 6.3, 2.2],
    'l2': [2.0, 3.5, 4.1, 5.9, 6.2, 7.7, 3.0],
    'l3': [3.3, 4.1, 2.9, 5.5, 6.0],
}
WIZARD_CELLS = [[4.1, 5.2], [6.3, 5.9], [7.7, 8.1], [5.0, 4.4], [6.8, 7.5], [9.2, 8.8]]


def two_sided(dist, x):
    return 2 * min(dist.cdf(x), dist.sf(x))


def wizard_references():
    l1, l2, l3 = (np.array(WIZARD_LISTS[k]) for k in ('l1', 'l2', 'l3'))
    out = {}
    # OneSampleZTest, both input modes
    z = (l1.mean() - 3) / (1.5 / math.sqrt(len(l1)))
    out.update(zl_z=z, zl_prob=2 * stats.norm.sf(abs(z)), zl_mean=l1.mean(), zl_s=l1.std(ddof=1), zl_n=len(l1))
    z = (3.2 - 3) / (1.5 / math.sqrt(10))
    out.update(zv_z=z, zv_prob=2 * stats.norm.sf(abs(z)))
    # TwoSampleTTest, pooled and not
    welch = stats.ttest_ind(l1, l2, equal_var=False)
    v1, v2 = l1.var(ddof=1) / len(l1), l2.var(ddof=1) / len(l2)
    out.update(tw_t=welch.statistic, tw_prob=welch.pvalue,
               tw_df=(v1 + v2) ** 2 / (v1 ** 2 / (len(l1) - 1) + v2 ** 2 / (len(l2) - 1)))
    pooled = stats.ttest_ind(l1, l2, equal_var=True)
    sp = math.sqrt(((len(l1) - 1) * l1.var(ddof=1) + (len(l2) - 1) * l2.var(ddof=1)) / (len(l1) + len(l2) - 2))
    out.update(tp_t=pooled.statistic, tp_prob=pooled.pvalue, tp_df=len(l1) + len(l2) - 2, tp_sp=sp)
    # LinRegTTest of l2 on l1
    fit = stats.linregress(l1, l2)
    resid = l2 - (fit.intercept + fit.slope * l1)
    out.update(lr_t=fit.slope / fit.stderr, lr_prob=fit.pvalue, lr_df=len(l1) - 2, lr_a=fit.intercept,
               lr_b=fit.slope, lr_se=math.sqrt((resid ** 2).sum() / (len(l1) - 2)), lr_r=fit.rvalue,
               lr_r2=fit.rvalue ** 2)
    # ChiTest of a 2 x 3 matrix, ChiGOFTest
    chi, p, df, _ = stats.chi2_contingency([[10, 20, 30], [15, 25, 35]], correction=False)
    out.update(ct_chi=chi, ct_prob=p, ct_df=df)
    obs, exp = np.array([10.0, 20, 30]), np.array([15.0, 20, 25])
    chi = ((obs - exp) ** 2 / exp).sum()
    out.update(gof_chi=chi, gof_prob=stats.chi2.sf(chi, 2))
    # TwoSampleFTest
    f = l1.var(ddof=1) / l2.var(ddof=1)
    out.update(ft_f=f, ft_prob=two_sided(stats.f(len(l1) - 1, len(l2) - 1), f))
    # OneWayANOVA of three lists
    groups = [l1, l2, l3]
    allv = np.concatenate(groups)
    ssa = sum(len(g) * (g.mean() - allv.mean()) ** 2 for g in groups)
    sse = sum(((g - g.mean()) ** 2).sum() for g in groups)
    dfa, dfe = len(groups) - 1, len(allv) - len(groups)
    out.update(a1_df=dfa, a1_ss=ssa, a1_ms=ssa / dfa, a1_f=(ssa / dfa) / (sse / dfe),
               a1_p=stats.f_oneway(*groups).pvalue, a1_edf=dfe, a1_ess=sse, a1_ems=sse / dfe)
    # TwoWayANOVA 2 x 3, two observations a cell (a balanced design)
    cells = np.array(WIZARD_CELLS).reshape(2, 3, 2)
    grand = cells.mean()
    ss_a = 3 * 2 * ((cells.mean(axis=(1, 2)) - grand) ** 2).sum()
    ss_b = 2 * 2 * ((cells.mean(axis=(0, 2)) - grand) ** 2).sum()
    ss_cells = 2 * ((cells.mean(axis=2) - grand) ** 2).sum()
    ss_ab = ss_cells - ss_a - ss_b
    ss_e = ((cells - cells.mean(axis=2, keepdims=True)) ** 2).sum()
    ms_e = ss_e / 6
    out.update(a2_fa=(ss_a / 1) / ms_e, a2_fb=(ss_b / 2) / ms_e, a2_fab=(ss_ab / 2) / ms_e,
               a2_pa=stats.f.sf((ss_a / 1) / ms_e, 1, 6), a2_ess=ss_e)
    # The intervals at C-level 0.95
    zc = stats.norm.ppf(0.975)
    half = zc * 1.5 / math.sqrt(len(l1))
    out.update(zi_l=l1.mean() - half, zi_r=l1.mean() + half)
    half = zc * math.sqrt(1.5 ** 2 / len(l1) + 2 ** 2 / len(l2))
    out.update(zi2_l=l1.mean() - l2.mean() - half, zi2_r=l1.mean() - l2.mean() + half)
    ph = 12 / 40
    half = zc * math.sqrt(ph * (1 - ph) / 40)
    out.update(pi_l=ph - half, pi_r=ph + half)
    p1, p2 = 12 / 40, 20 / 50
    half = zc * math.sqrt(p1 * (1 - p1) / 40 + p2 * (1 - p2) / 50)
    out.update(pi2_l=p1 - p2 - half, pi2_r=p1 - p2 + half)
    half = stats.t.ppf(0.975, len(l1) - 1) * l1.std(ddof=1) / math.sqrt(len(l1))
    out.update(ti_l=l1.mean() - half, ti_r=l1.mean() + half)
    half = stats.t.ppf(0.975, out['tw_df']) * math.sqrt(v1 + v2)
    out.update(ti2_l=l1.mean() - l2.mean() - half, ti2_r=l1.mean() - l2.mean() + half)
    # The distributions and their inverses
    out.update(ncd=stats.norm.cdf(1) - stats.norm.cdf(-1),
               inl=stats.norm.ppf(0.3), inr=stats.norm.isf(0.3),
               inc1=stats.norm.ppf(0.05), inc2=stats.norm.ppf(0.95),
               bpd=stats.binom.pmf(3, 10, 0.4),
               pcd=stats.poisson.cdf(5, 3.5) - stats.poisson.cdf(1, 3.5),
               hcd=stats.hypergeom.cdf(3, 30, 10, 5) - stats.hypergeom.cdf(0, 30, 10, 5),
               itcd=stats.t.isf(0.05, 10), ipcd=stats.poisson.ppf(0.6, 3))
    return out


def wizard_table():
    return ['# Written by tools/stat_reference.py --wizard: the wizard scripts\' reference values.'] + [
        '%s\t%r' % (k, float(v)) for k, v in wizard_references().items()]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', default=os.path.join(os.path.dirname(__file__), '..', 'tests', 'apps', 'stat', 'data'))
    parser.add_argument('--check', help='compare with the tables in this folder instead of writing')
    parser.add_argument('--wizard', help='write (or with --check compare) the wizard scripts\' table')
    options = parser.parse_args()
    failed = False
    if options.wizard:
        lines = wizard_table()
        if options.check:
            return 1 if compare_file(options.wizard, lines) else 0
        with open(options.wizard, 'w') as f:
            f.write('\n'.join(lines) + '\n')
        return 0
    for name in CASE_TABLES:
        lines = build_cases(name)
        if options.check:
            failed |= compare_file(os.path.join(options.check, name), lines, tolerance=case_tolerance) > 0
        else:
            os.makedirs(options.out, exist_ok=True)
            with open(os.path.join(options.out, name), 'w') as f:
                f.write('\n'.join(lines) + '\n')
    for name in TABLES:
        lines = build(name)
        if options.check:
            failed |= compare_file(os.path.join(options.check, name), lines) > 0
        else:
            os.makedirs(options.out, exist_ok=True)
            with open(os.path.join(options.out, name), 'w') as f:
                f.write('\n'.join(lines) + '\n')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
