#!/usr/bin/python3
"""Reference results of the graph window's numeric G-Solve searches.

Writes, with a fixed seed, graphs with a view window each: products of linear
and quadratic factors (double roots among them), random polynomials of degree
2 to 6, rational functions without poles in the view and sums of sines and
cosines, all with coefficients of at most 6 significant digits. For each it
lists what Root, Max, Min and x-Cal must find in the view, and for random
pairs what Intersect must find:

- roots: brentq on the sign changes of a fine grid, and the double roots of
  the products exactly;
- local maxima and minima: minimize_scalar (bounded) on each bracket of a
  sign change of f', polished with brentq on f';
- intersections: the roots of f - g.

A case is kept only when every result lies at least two plot columns from
the view's edges and from the other results of its row, so that the scan of
the view sees each one apart.

Rows: kind, f, g (Intersect) or the target (x-Cal), xmin, xmax, ymin, ymax,
the results (x, or x:y for Max and Min) separated by spaces.

With --check FILE it computes the table again and compares it with FILE
(tools/reference_compare.py: within 1e-9 relative or 1e-9 of the row's largest
number).
"""
import argparse
import random
import sys

import numpy as np
import sympy as sp
from scipy import optimize

from reference_compare import REL, compare_file

SEED = 20261214
COLUMNS = 154  # plot columns of the 160-pixel screen: (160 - 5) rounded down to even
GRID = 40000
X = sp.Symbol('x', real=True)


def dec(rnd, lo, hi, places):
    """A decimal text in [lo, hi] with the given places (at most 6 significant digits)."""
    v = round(rnd.uniform(lo, hi), places)
    if v == 0:
        v = 1.0
    text = ('%.*f' % (places, v)).rstrip('0').rstrip('.')
    return text


def term(coefficient, power):
    if power == 0:
        return coefficient
    body = 'x' if power == 1 else 'x^%d' % power
    return body if coefficient == '1' else coefficient + '*' + body


def join_terms(terms):
    out = ''
    for t in terms:
        if t.startswith('-'):
            out += t
        else:
            out += ('+' if out else '') + t
    return out


def factor_text(r):
    return '(x-%s)' % r if not r.startswith('-') else '(x+%s)' % r[1:]


def product_case(rnd):
    roots, double = [], []
    factors = []
    for _ in range(rnd.randint(2, 3)):
        r = dec(rnd, -4, 4, 2)
        roots.append(r)
        factors.append(factor_text(r))
    if rnd.random() < 0.5:
        r = dec(rnd, -4, 4, 1)
        double.append(r)
        factors.append(factor_text(r) + '^2')
    if rnd.random() < 0.5:
        b, c = dec(rnd, -2, 2, 2), dec(rnd, 0.5, 3, 2)
        factors.append('(x^2%s*x+%s)' % (b if b.startswith('-') else '+' + b, c))
    a = dec(rnd, 0.2, 3, 2)
    if rnd.random() < 0.5:
        a = '-' + a
    return a + '*' + '*'.join(factors), [float(d) for d in double]


def polynomial_case(rnd):
    degree = rnd.randint(2, 6)
    terms = []
    for p in range(degree, -1, -1):
        c = dec(rnd, -5, 5, 3)
        terms.append(term(c, p))
    return join_terms(terms), []


def rational_case(rnd):
    num = join_terms([term(dec(rnd, -3, 3, 2), 2), term(dec(rnd, -3, 3, 2), 1), dec(rnd, -3, 3, 2)])
    return '(%s)/(x^2+%s)' % (num, dec(rnd, 0.5, 4, 2)), []


def trig_case(rnd):
    terms = [dec(rnd, 0.5, 3, 2) + '*sin(' + dec(rnd, 0.5, 3, 2) + '*x)',
             dec(rnd, -2, 2, 2) + '*cos(' + dec(rnd, 0.3, 2, 2) + '*x)', dec(rnd, -1, 1, 2)]
    return join_terms(terms), []


def sym(text):
    return sp.sympify(text.replace('^', '**'), locals={'x': X})


def roots_of(expr, lo, hi, exact):
    f = sp.lambdify(X, expr, 'numpy')
    xs = np.linspace(lo, hi, GRID)
    ys = f(xs)
    found = [r for r in exact if lo < r < hi]
    for k in range(GRID - 1):
        a, b = ys[k], ys[k + 1]
        if a == 0:
            found.append(float(xs[k]))
        elif a * b < 0:
            found.append(optimize.brentq(f, xs[k], xs[k + 1], xtol=1e-15, rtol=1e-15))
    found = sorted(found)
    out = []
    for r in found:
        if not out or abs(r - out[-1]) > 1e-9 * max(1.0, abs(r)):
            out.append(r)
    return out


def extrema_of(expr, lo, hi):
    f = sp.lambdify(X, expr, 'numpy')
    fp = sp.lambdify(X, sp.diff(expr, X), 'numpy')
    xs = np.linspace(lo, hi, GRID)
    ds = fp(xs)
    maxima, minima = [], []
    for k in range(GRID - 1):
        a, b = ds[k], ds[k + 1]
        if a * b >= 0:
            continue
        is_max = a > 0
        sign = -1.0 if is_max else 1.0
        m = optimize.minimize_scalar(lambda v: sign * f(v), bounds=(xs[k], xs[k + 1]), method='bounded',
                                     options={'xatol': 1e-12})
        x = m.x
        try:
            x = optimize.brentq(fp, xs[k], xs[k + 1], xtol=1e-15, rtol=1e-15)
        except ValueError:
            pass
        (maxima if is_max else minima).append((x, float(f(x))))
    return maxima, minima


def apart(values, lo, hi):
    column = (hi - lo) / COLUMNS
    xs = sorted(values)
    if any(v - lo < 2 * column or hi - v < 2 * column for v in xs):
        return False
    return all(b - a >= 2 * column for a, b in zip(xs, xs[1:]))


def view_of(rnd, exprs):
    lo = -float(dec(rnd, 3, 6, 1))
    hi = float(dec(rnd, 3, 6, 1))
    xs = np.linspace(lo, hi, 2000)
    ys = np.concatenate([sp.lambdify(X, e, 'numpy')(xs) * np.ones_like(xs) for e in exprs])
    top, bottom = float(np.max(ys)), float(np.min(ys))
    span = max(top - bottom, 1.0)
    ymax = float('%.2g' % (top + 0.1 * span))
    ymin = float('%.2g' % (bottom - 0.1 * span))
    return lo, hi, ymin, ymax


def fmt(v):
    return repr(float(v))


def numtext(v):
    return ('%.6g' % v)


def render():
    rnd = random.Random(SEED)
    rows = []
    makers = [product_case] * 10 + [polynomial_case] * 8 + [rational_case] * 5 + [trig_case] * 5
    singles = []
    for make in makers:
        for _ in range(50):
            text, double = make(rnd)
            expr = sym(text)
            lo, hi, ymin, ymax = view_of(rnd, [expr])
            if abs(ymin) > 1e5 or abs(ymax) > 1e5:
                continue
            roots = roots_of(expr, lo, hi, double)
            maxima, minima = extrema_of(expr, lo, hi)
            if not apart(roots, lo, hi) or not apart([m[0] for m in maxima + minima], lo, hi):
                continue
            view = '\t'.join(numtext(v) for v in (lo, hi, ymin, ymax))
            rows.append('root\t%s\t\t%s\t%s' % (text, view, ' '.join(fmt(r) for r in roots)))
            rows.append('max\t%s\t\t%s\t%s' % (text, view, ' '.join(fmt(x) + ':' + fmt(y) for x, y in maxima)))
            rows.append('min\t%s\t\t%s\t%s' % (text, view, ' '.join(fmt(x) + ':' + fmt(y) for x, y in minima)))
            singles.append((text, expr, lo, hi, ymin, ymax))
            break
    # x-Cal: the roots of f - target for a target inside the y range.
    for text, expr, lo, hi, ymin, ymax in singles[::4]:
        for _ in range(20):
            target = dec(rnd, ymin * 0.6, ymax * 0.6, 1)
            roots = roots_of(expr - sp.Float(target, 30), lo, hi, [])
            if roots and apart(roots, lo, hi):
                view = '\t'.join(numtext(v) for v in (lo, hi, ymin, ymax))
                rows.append('xcal\t%s\t%s\t%s\t%s' % (text, target, view, ' '.join(fmt(r) for r in roots)))
                break
    # Intersect: random pairs in one view.
    pairs = 0
    while pairs < 8:
        f_text, _ = rnd.choice([product_case, polynomial_case, trig_case])(rnd)
        g_text, _ = rnd.choice([polynomial_case, trig_case, rational_case])(rnd)
        f, g = sym(f_text), sym(g_text)
        lo, hi, ymin, ymax = view_of(rnd, [f, g])
        if abs(ymin) > 1e5 or abs(ymax) > 1e5:
            continue
        roots = roots_of(f - g, lo, hi, [])
        if not roots or not apart(roots, lo, hi):
            continue
        view = '\t'.join(numtext(v) for v in (lo, hi, ymin, ymax))
        rows.append('intersect\t%s\t%s\t%s\t%s' % (f_text, g_text, view, ' '.join(fmt(r) for r in roots)))
        pairs += 1
    return '\n'.join(rows) + '\n'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--check', metavar='FILE')
    ap.add_argument('--out', default='tests/apps/graph/data/gsolve.tsv')
    args = ap.parse_args()
    if args.check:
        # A value at a double root is noise of the size of the view's numbers: the row's largest
        # number gives the floor.
        sys.exit(1 if compare_file(args.check, render().splitlines(), row=REL) else 0)
    with open(args.out, 'w') as f:
        f.write(render())


if __name__ == '__main__':
    main()
