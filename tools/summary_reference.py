#!/usr/bin/python3
"""Reference points of the summary table.

Writes, with a fixed seed, polynomials of degree 2 to 5 whose derivative has
distinct rational zeros, and rational functions c/(x - a) + b, each over the
view window -5 to 5, with what the summary table must hold, computed here
with SymPy: the points (the real zeros of f' and, when the f'' row is shown,
of f'' and of the denominator inside the window, and the window's edges
where f is real), sorted, and for each interval between two points the sign
of f' (and f'') at its midpoint.

With --check FILE it computes the table again and compares it with FILE
(tools/reference_compare.py: within 1e-9 relative).
"""
import argparse
import random
import sys

import sympy as sp

from reference_compare import compare_file

SEED = 20261216
X = sp.Symbol('x', real=True)
XMIN, XMAX = -5, 5


def rational_value(rnd):
    return sp.Rational(rnd.randint(-40, 40), rnd.choice([1, 2, 4, 5]))


def polynomial(rnd, degree):
    """f with f' = k * prod(x - r) for distinct rational r inside the window."""
    while True:
        roots = sorted({rational_value(rnd) for _ in range(degree - 1)})
        if len(roots) == degree - 1 and all(XMIN < r < XMAX for r in roots):
            break
    k = sp.Integer(rnd.choice([-3, -2, -1, 1, 2, 3]))
    fp = k * sp.prod([X - r for r in roots])
    return sp.expand(sp.integrate(fp, X))


def rational(rnd):
    a = rational_value(rnd)
    while not XMIN < a < XMAX:
        a = rational_value(rnd)
    c = sp.Integer(rnd.choice([-3, -2, -1, 1, 2, 3]))
    b = sp.Integer(rnd.randint(-3, 3))
    return c / (X - a) + b


def text(f):
    """The function as the handheld reads it: ^ for powers, * between factors."""
    return sp.sstr(f).replace('**', '^').replace(' ', '')


def sign(v):
    return '+' if v > 0 else '-' if v < 0 else '0'


def summary(f, second):
    fp = sp.diff(f, X)
    fpp = sp.diff(f, X, 2)
    zeros = set()
    for g in [fp] + ([fpp] if second else []) + [sp.denom(sp.together(f))]:
        for z in sp.solve(sp.Eq(g, 0), X):
            if z.is_real and XMIN <= z <= XMAX:
                zeros.add(sp.nsimplify(z))
    points = sorted(zeros | {sp.Integer(XMIN), sp.Integer(XMAX)}, key=lambda z: float(z))
    rows = [('summary', text(f), '1' if second else '0', str(XMIN), str(XMAX))]
    for p in points:
        rows.append(('point', '%.17g' % float(p)))
    for a, b in zip(points, points[1:]):
        m = (a + b) / 2
        rows.append(('sign', sign(fp.subs(X, m)), sign(fpp.subs(X, m)) if second else '-'))
    return rows


def table():
    rnd = random.Random(SEED)
    out = []
    for degree in (2, 3, 4, 5):
        out += summary(polynomial(rnd, degree), False)
    for degree in (2, 3):
        f = polynomial(rnd, degree)
        # With the f'' row: only when the zeros of f' and f'' differ.
        if not set(sp.solve(sp.diff(f, X), X)) & set(sp.solve(sp.diff(f, X, 2), X)):
            out += summary(f, True)
    for _ in range(3):
        out += summary(rational(rnd), False)
    return out


def render():
    lines = ['# Written by tools/summary_reference.py: per function its text, the f\'\' flag and the view window; '
             'then its points in order and per interval the signs of f\' and f\'\' at the midpoint.']
    lines += ['\t'.join(r) for r in table()]
    return '\n'.join(lines) + '\n'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--check', metavar='FILE')
    ap.add_argument('--out', default='tests/apps/graph/data/summary.tsv')
    args = ap.parse_args()
    if args.check:
        sys.exit(1 if compare_file(args.check, render().splitlines()) else 0)
    with open(args.out, 'w') as f:
        f.write(render())


if __name__ == '__main__':
    main()
