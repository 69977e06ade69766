#!/usr/bin/python3
"""Reference values of the numeric solvers.

Writes, with fixed seeds, one table per solver into a folder (default
tests/apps/main/numeric/data). Inputs are decimal texts of at most 15
significant digits, so that they are exact decimals on every backend; the
values come from SciPy, mpmath and Python's exact fractions:

  brent       coefficients (x^n first), bracket a b, the one root inside (scipy.optimize.brentq)
  polyroots   coefficients, then each distinct root re im and its multiplicity (mpmath.polyroots)
  systems     n, A row by row, b, the exact solution as p/q (fractions.Fraction elimination)
  integrals   kind (poly or rational), numerator coefficients, denominator coefficients, a b,
              the integral (scipy.integrate.quad, epsabs 0, epsrel 1e-12)
  extrema     selector (0 minimum, 1 maximum), coefficients, a b, abscissa and value
              (scipy.optimize.minimize_scalar, bounded, then polished on the derivative's roots)

With --check FOLDER it computes the tables again and compares them with those
in FOLDER (tools/reference_compare.py): a value that differs by more than 1e-9
relative and 1e-9 of the row's largest number fails.
"""
import argparse
import math
import os
import random
import sys
from fractions import Fraction

import mpmath
import numpy as np
from scipy import integrate, optimize

from reference_compare import REL, compare_file

mpmath.mp.dps = 50


def text(x, digits=12):
    s = format(float(x), '.%dg' % digits)
    return s.replace('e', 'E')


def value(x):
    return repr(float(x))


def coeffs_text(cs):
    return ','.join(str(c) for c in cs)


def poly(cs, x):
    v = 0.0
    for c in cs:
        v = v * x + c
    return v


def rows_brent(rng):
    rows = []
    while len(rows) < 40:
        degree = rng.randint(2, 6)
        cs = [rng.randint(-9, 9) for _ in range(degree + 1)]
        if cs[0] == 0 or cs[-1] == 0:
            continue
        roots = sorted(r.real for r in np.roots(cs) if abs(r.imag) < 1e-9)
        if not roots:
            continue
        i = rng.randrange(len(roots))
        r = roots[i]
        left = roots[i - 1] if i > 0 else r - 5
        right = roots[i + 1] if i + 1 < len(roots) else r + 5
        if min(r - left, right - r) < 0.05:
            continue
        a = float(text(r - rng.uniform(0.1, 0.4) * (r - left), 4))
        b = float(text(r + rng.uniform(0.1, 0.4) * (right - r), 4))
        if not (left < a < r < b < right) or poly(cs, a) * poly(cs, b) >= 0:
            continue
        root = optimize.brentq(lambda x: poly(cs, x), a, b, xtol=1e-300, rtol=4 * np.finfo(float).eps, maxiter=500)
        rows.append('%s %s %s %s' % (coeffs_text(cs), text(a, 4), text(b, 4), value(root)))
    return rows


def clean(z):
    re, im = float(z.real), float(z.imag)
    if abs(im) <= 1e-25 * max(1.0, abs(re)):
        im = 0.0
    if abs(re) <= 1e-25 * max(1.0, abs(im)):
        re = 0.0
    return re, im


def rows_polyroots(rng):
    rows = []
    while len(rows) < 30:
        planted = len(rows) >= 20
        degree = rng.randint(2, 4 if planted else 12)
        cs = [rng.randint(-9, 9) for _ in range(degree + 1)]
        if cs[0] == 0 or cs[-1] == 0:
            continue
        found = [clean(z) for z in mpmath.polyroots(cs, maxsteps=500, extraprec=300)]
        if any(abs(complex(*u) - complex(*v)) < 0.05 for i, u in enumerate(found) for v in found[i + 1:]):
            continue  # keep the roots well separated
        roots = [(u, 1) for u in found]
        full = cs
        if planted:
            r = Fraction(rng.choice([-3, -2, -1, 1, 2, 3]), rng.choice([1, 2]))
            if any(abs(complex(*u) - float(r)) < 0.1 for u in found):
                continue
            full = [Fraction(c) for c in cs]
            for _ in range(2):  # multiply by (x - r) twice
                full = [a - r * b for a, b in zip(full + [Fraction(0)], [Fraction(0)] + full)]
            if any(c.denominator != 1 and (c * 4).denominator != 1 for c in full):
                continue
            full = [str(float(c)).rstrip('0').rstrip('.') if c.denominator != 1 else str(c.numerator) for c in full]
            roots.append(((float(r), 0.0), 2))
        fields = [coeffs_text(full)]
        for (re, im), m in roots:
            fields.append('%s %s %d' % (value(re), value(im), m))
        rows.append(' '.join(fields))
    return rows


def solve_exact(a, b):
    n = len(b)
    m = [[Fraction(v) for v in row] + [Fraction(bv)] for row, bv in zip(a, b)]
    for k in range(n):
        p = next((i for i in range(k, n) if m[i][k] != 0), None)
        if p is None:
            return None
        m[k], m[p] = m[p], m[k]
        for i in range(n):
            if i != k and m[i][k] != 0:
                f = m[i][k] / m[k][k]
                m[i] = [x - f * y for x, y in zip(m[i], m[k])]
    return [m[i][n] / m[i][i] for i in range(n)]


def rows_systems(rng):
    rows = []
    while len(rows) < 30:
        n = rng.randint(2, 6)
        a = [[rng.randint(-9, 9) for _ in range(n)] for _ in range(n)]
        b = [rng.randint(-9, 9) for _ in range(n)]
        x = solve_exact(a, b)
        if x is None:
            continue
        rows.append('%d %s %s %s' % (n, coeffs_text(v for row in a for v in row), coeffs_text(b),
                                     ' '.join('%d/%d' % (v.numerator, v.denominator) for v in x)))
    return rows


def rows_integrals(rng):
    rows = []
    while len(rows) < 30:
        rational = len(rows) >= 12
        infinite = len(rows) >= 22
        num = [rng.randint(-9, 9) for _ in range(rng.randint(1, 3 if infinite else 6))]
        if num[0] == 0:
            continue
        if rational:
            c = rng.randint(1, 9)
            den = [1, 0, c]  # x^2 + c: no real pole
            if infinite:
                den = [1, 0, 2 * c, 0, c * c]  # (x^2 + c)^2: decays fast enough
        else:
            den = [1]
        if infinite:
            a, b = rng.choice([('-inf', 'inf'), ('0', 'inf'), ('-inf', text(rng.uniform(-3, 3), 3))])
        else:
            a = text(rng.uniform(-5, 2), 3)
            b = text(float(a) + rng.uniform(0.5, 6), 3)
        f = lambda x: poly(num, x) / poly(den, x)
        v, _ = integrate.quad(f, float(a), float(b), epsabs=0, epsrel=1e-12, limit=500)
        rows.append('%s %s %s %s %s %s' % ('rational' if rational else 'poly', coeffs_text(num), coeffs_text(den),
                                          a, b, value(v)))
    return rows


def rows_extrema(rng):
    rows = []
    while len(rows) < 30:
        degree = rng.randint(2, 4)
        cs = [rng.randint(-9, 9) for _ in range(degree + 1)]
        if cs[0] == 0:
            continue
        selector = rng.randint(0, 1)
        a = float(text(rng.uniform(-5, 0), 3))
        b = float(text(rng.uniform(0.5, 5), 3))
        sign = 1 if selector == 0 else -1
        g = lambda x: sign * poly(cs, x)
        first = optimize.minimize_scalar(g, bounds=(a, b), method='bounded', options={'xatol': 1e-12})
        # Polish: the bounds and the derivative's real roots inside are the candidates.
        d = np.polyder(cs)
        candidates = [a, b]
        for r in np.roots(d) if len(d) > 1 else []:
            if abs(r.imag) < 1e-9 and a < r.real < b:
                x0, x1 = r.real - 1e-6, r.real + 1e-6
                if poly(d, x0) * poly(d, x1) < 0:
                    candidates.append(optimize.brentq(lambda x: poly(d, x), x0, x1, xtol=1e-300,
                                                      rtol=4 * np.finfo(float).eps))
                else:
                    candidates.append(r.real)
        candidates.append(first.x)
        best = sorted(candidates, key=g)
        values = sorted(set(round(g(x), 9) for x in candidates))
        if len(values) > 1 and abs(values[1] - values[0]) < 1e-3 * max(1.0, abs(values[0])):
            continue  # two near-equal extrema: the abscissa would be a coin toss
        if abs(best[0] - first.x) > 1e-4:
            continue
        x = best[0]
        rows.append('%d %s %s %s %s %s' % (selector, coeffs_text(cs), text(a, 3), text(b, 3), value(x),
                                           value(poly(cs, x))))
    return rows


TABLES = {
    'brent': (rows_brent, 1301),
    'polyroots': (rows_polyroots, 1302),
    'systems': (rows_systems, 1303),
    'integrals': (rows_integrals, 1304),
    'extrema': (rows_extrema, 1305),
}


def build(name):
    rows, seed = TABLES[name]
    np.random.seed(seed)
    return rows(random.Random(seed))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', default=os.path.join(os.path.dirname(__file__), '..', 'tests', 'apps', 'main',
                                                      'numeric', 'data'))
    parser.add_argument('--check', help='compare with the tables in this folder instead of writing')
    options = parser.parse_args()
    failed = False
    for name in TABLES:
        lines = build(name)
        if options.check:
            # A root's imaginary part or an integral that cancels to nothing is noise of the
            # size of the row's coefficients: the row's largest number gives the floor.
            failed |= compare_file(os.path.join(options.check, name), lines, row=REL) > 0
        else:
            os.makedirs(options.out, exist_ok=True)
            with open(os.path.join(options.out, name), 'w') as f:
                f.write('\n'.join(lines) + '\n')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
