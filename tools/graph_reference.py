#!/usr/bin/python3
"""Reference rows of the graph window's plotting loops.

Writes, with a fixed seed, random graphs on random view windows with the true
position of the curve at every pixel step of the full-height plot area,
computed here in binary floating point with NumPy:

  y= graphs (random polynomials of degree 1 to 5, rational functions without
  real poles, sine and cosine combinations): for every column of the area
  the true row of the curve, counted in rows from the area's top row;
  x= graphs (the same kinds in y): for every row of the area the true column,
  counted in columns from the area's left column.

Every coefficient has at most 6 significant digits and every view-window value
is written as the text the test stores, so both sides start from the same
decimal values. The area's geometry is the first data line: the columns
between the left and right edge, the rows the view window's y range spans
(the half-height window) and the rows of the full-height area, which the
drawing pass centres on the same y range.

With --check FILE it computes the rows again and compares them with FILE
(tools/reference_compare.py: within 1e-9 relative or 2e-6, the last of the six
decimals).

It also writes the function table's reference (--table-out, checked with
--check-table FILE): random y=, x=, parametric and polar functions of the
same kinds over random ranges of 8 to 12 rows, with every cell of "FResult"
when derivatives are shown: the variable, the values and the derivatives by
a central difference (h = 1e-5 of the variable's scale), polar functions in
radians.
"""
import argparse
import random
import sys

import numpy as np

from reference_compare import REL, compare_file

SEED = 20261214
ROUNDS_X = 4
ROUNDS_Y = 2
COLUMNS = 154    # the area's right column minus its left column
VIEW_ROWS = 76   # the rows the view window's y range spans
FULL_ROWS = 176  # the rows of the full-height area


def coefficient(rnd, decimals):
    """A text of at most 6 significant digits in parentheses, and its value."""
    m = rnd.randint(-999999, 999999)
    text = '%.*f' % (decimals, m / 10 ** decimals)
    return '(' + text + ')', float(text)


def polynomial(rnd, degree, v):
    terms, cs = [], []
    for k in range(degree + 1):
        t, c = coefficient(rnd, 5 + k)
        terms.append('%s*%s^%d' % (t, v, k))
        cs.append(c)
    coeffs = np.array(cs[::-1])
    return '+'.join(terms), lambda z: np.polyval(coeffs, z)


def rational(rnd, v):
    (ta, a), (tb, b), (tc, c) = (coefficient(rnd, 5) for _ in range(3))
    # The denominator's discriminant is negative: no real pole.
    d_text = '%.4f' % (c * c / 4 + 0.5 + rnd.randint(0, 99999) / 10000)
    d = float(d_text)
    text = '(%s*%s+%s)/(%s^2+%s*%s+%s)' % (ta, v, tb, v, tc, v, d_text)
    return text, lambda z: (a * z + b) / (z * z + c * z + d)


def trigonometric(rnd, v):
    (ts, s), (tk, k), (tb, b) = (coefficient(rnd, 5) for _ in range(3))
    w_text = '%.4f' % (0.5 + rnd.randint(0, 29999) / 10000)
    w = float(w_text)
    text = '%s*sin(%s*%s)+%s*cos(%s)+%s' % (ts, w_text, v, tk, v, tb)
    return text, lambda z: s * np.sin(w * z) + k * np.cos(z) + b


def graphs(rnd, v):
    out = [polynomial(rnd, degree, v) for degree in range(1, 6)]
    out.append(rational(rnd, v))
    out.append(trigonometric(rnd, v))
    return out


def two_decimals(x):
    return '%.2f' % x


def window(rnd, f):
    """A random range of the graph's variable and a value range that shows most of the curve."""
    centre, half = rnd.uniform(-3, 3), rnd.uniform(1, 6)
    lo, hi = two_decimals(centre - half), two_decimals(centre + half)
    z = np.linspace(float(lo), float(hi), COLUMNS + 1)
    values = f(z)
    vlo, vhi = float(values.min()), float(values.max())
    mid, spread = (vlo + vhi) / 2, max((vhi - vlo) / 3, 0.5)
    return lo, hi, two_decimals(mid - spread), two_decimals(mid + spread)


def fmt(x):
    return '%.6f' % x


def rows():
    rnd = random.Random(SEED)
    out = [('geometry', str(COLUMNS), str(VIEW_ROWS), str(FULL_ROWS))]
    for _ in range(ROUNDS_X):
        for text, f in graphs(rnd, 'x'):
            xmin, xmax, ymin, ymax = window(rnd, f)
            out.append(('graph', 'x', text, xmin, xmax, ymin, ymax))
            xdot = (float(xmax) - float(xmin)) / COLUMNS
            ydot = (float(ymax) - float(ymin)) / VIEW_ROWS
            top = (float(ymin) + float(ymax)) / 2 + FULL_ROWS / 2 * ydot
            x = float(xmin) + np.arange(COLUMNS + 1) * xdot
            for k, row in enumerate((top - f(x)) / ydot):
                out.append((str(k), fmt(row)))
    for _ in range(ROUNDS_Y):
        for text, g in graphs(rnd, 'y'):
            # The window is drawn for the curve's own variable, then laid on its side.
            ymin, ymax, xmin, xmax = window(rnd, g)
            out.append(('graph', 'y', text, xmin, xmax, ymin, ymax))
            xdot = (float(xmax) - float(xmin)) / COLUMNS
            ydot = (float(ymax) - float(ymin)) / VIEW_ROWS
            top = (float(ymin) + float(ymax)) / 2 + FULL_ROWS / 2 * ydot
            y = top - np.arange(FULL_ROWS + 1) * ydot
            for j, column in enumerate((g(y) - float(xmin)) / xdot):
                out.append((str(j), fmt(column)))
    return out


def render():
    lines = ['# Written by tools/graph_reference.py: the geometry; per graph its kind (x: y= graph, y: x= graph), '
             'text and view window xmin, xmax, ymin, ymax; then per column its true row from the top '
             '(x) or per row its true column from the left (y).']
    lines += ['\t'.join(r) for r in rows()]
    return '\n'.join(lines) + '\n'


TABLE_SEED = 20261215
TABLE_ROUNDS = 3


def derivative(f, z):
    h = 1e-5 * max(1.0, abs(z))
    return (f(z + h) - f(z - h)) / (2 * h)


def table_range(rnd):
    start = '%.2f' % rnd.uniform(-4, 2)
    step = rnd.choice(['0.25', '0.5', '0.1', '0.2', '0.3'])
    count = rnd.randint(8, 12)
    end = '%.2f' % (float(start) + (count - 1) * float(step) + 0.001)
    return start, end, step, count


def table_rows():
    rnd = random.Random(TABLE_SEED)
    out = []
    for _ in range(TABLE_ROUNDS):
        for kind in ('y', 'x', 'p', 'r'):
            v = {'y': 'x', 'x': 'y', 'p': 't', 'r': '\u03b8'}[kind]
            pool = graphs(rnd, 'T')
            text, f = pool[rnd.randrange(len(pool))]
            text2, g = pool[rnd.randrange(len(pool))] if kind == 'p' else ('-', None)
            start, end, step, count = table_range(rnd)
            out.append(('table', kind, text, text2, start, end, step))
            for i in range(count):
                z = float(start) + i * float(step)
                cells = [z, f(z)]
                if kind == 'p':
                    x1, y1 = f, g
                    dx, dy = derivative(x1, z), derivative(y1, z)
                    cells = [z, f(z), g(z), dx, dy, dy / dx]
                elif kind == 'r':
                    r, dr = f(z), derivative(f, z)
                    dxdt = dr * np.cos(z) - r * np.sin(z)
                    dydt = dr * np.sin(z) + r * np.cos(z)
                    cells = [z, r, dr, dydt / dxdt]
                else:
                    cells.append(derivative(f, z))
                out.append(tuple([str(i)] + ['%.17g' % c for c in cells]))
    return out


def render_table():
    lines = ['# Written by tools/graph_reference.py: per table its kind (y: y=, x: x=, p: parametric, r: polar '
             'in radians), the formula(s) in the variable T, start, end and step; then per row its index and '
             'the cells of "FResult" with derivatives shown.']
    lines += ['\t'.join(r) for r in table_rows()]
    return '\n'.join(lines) + '\n'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--check', metavar='FILE')
    ap.add_argument('--check-table', metavar='FILE')
    ap.add_argument('--out', default='tests/apps/graph/data/plot_rows.tsv')
    ap.add_argument('--table-out', default='tests/apps/graph/data/table_values.tsv')
    args = ap.parse_args()
    if args.check_table:
        # A derivative by central difference keeps the values' last-digit noise times their
        # scale over h: the row's largest number gives the floor.
        bad = compare_file(args.check_table, render_table().splitlines(), row=REL)
        sys.exit(1 if bad else 0)
    if args.check:
        # The rows are written with six decimals: a last digit may round either way.
        bad = compare_file(args.check, render().splitlines(), floor=2e-6)
        sys.exit(1 if bad else 0)
    with open(args.out, 'w') as f:
        f.write(render())
    with open(args.table_out, 'w') as f:
        f.write(render_table())


if __name__ == '__main__':
    main()
