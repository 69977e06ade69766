#!/usr/bin/python3
"""Reference features of conics.

Writes, with a fixed seed, random conics with small integer coefficients of
every kind the conics graph analyses (parabolas with a horizontal, vertical or
rotated axis, circles, ellipses with parallel and rotated axes, hyperbolas
with a horizontal, vertical or rotated transverse axis), each as an equation
in x and y, with its features computed exactly by SymPy from the canonical
form in the conic's own axes: foci, vertices, centre, radius, eccentricity,
latus rectum length, directrix, axis of symmetry and asymptotes.

Rows: equation, the kinds the engine may give it, the feature and its value:
points "x,y;x,y", a number, or lines "y:m,c" (y = m*x + c) or "x:c" joined by
";". Numbers are written to 25 significant digits.

With --check FILE it computes the table again and compares it with FILE
(tools/reference_compare.py: within 1e-9 relative).
"""
import argparse
import random
import sys

import sympy as sp

from reference_compare import compare_file

SEED = 20261215
PER_CLASS = 4
DIGITS = 25
X, Y = sp.symbols('x y', real=True)

# The classes, the kinds the engine gives them and the features the analysis offers them.
PARABOLA = ['focus', 'vertex', 'directrix', 'symmetry', 'latus', 'eccentricity']
CLASSES = [
    ('parabola_x', '2,3', PARABOLA),
    ('parabola_y', '4,5', PARABOLA),
    ('parabola_rotated', '6', PARABOLA),
    ('circle', '7,8', ['center', 'radius']),
    ('ellipse', '9', ['focus', 'vertex', 'center', 'eccentricity']),
    ('ellipse_rotated', '10', ['focus', 'vertex', 'center', 'eccentricity']),
    ('hyperbola_x', '11', ['focus', 'vertex', 'center', 'asymptotes', 'eccentricity']),
    ('hyperbola_y', '12', ['focus', 'vertex', 'center', 'asymptotes', 'eccentricity']),
    ('hyperbola_rotated', '13', ['focus', 'vertex', 'center', 'asymptotes', 'eccentricity']),
]


def nonzero(rnd, low, high):
    v = 0
    while v == 0:
        v = rnd.randint(low, high)
    return v


def quadratic_form(rnd, kind):
    """A, B, C of a form that is definite (ellipse) or indefinite (hyperbola), B != 0."""
    while True:
        a, c = rnd.randint(-4, 4), rnd.randint(-4, 4)
        b = nonzero(rnd, -4, 4)
        d = b * b - 4 * a * c
        if kind == 'ellipse' and d < 0 and a > 0 and a != c:
            return a, b, c
        if kind == 'hyperbola' and d > 0 and a != 0 and c != 0:
            return a, b, c


def make(rnd, name):
    """The conic's polynomial (= 0) with integer coefficients."""
    h, k = rnd.randint(-3, 3), rnd.randint(-3, 3)
    if name == 'parabola_x':
        return -X + nonzero(rnd, -3, 3) * Y**2 + rnd.randint(-4, 4) * Y + rnd.randint(-4, 4)
    if name == 'parabola_y':
        return -Y + nonzero(rnd, -3, 3) * X**2 + rnd.randint(-4, 4) * X + rnd.randint(-4, 4)
    if name == 'parabola_rotated':
        while True:
            p, q = nonzero(rnd, -3, 3), nonzero(rnd, -3, 3)
            d, e = rnd.randint(-5, 5), rnd.randint(-5, 5)
            if e * p - d * q != 0 and p * p != q * q:
                return sp.expand((p * X + q * Y)**2 + d * X + e * Y + rnd.randint(-5, 5))
    if name == 'circle':
        return sp.expand((X - h)**2 + (Y - k)**2 - rnd.randint(1, 9))
    if name == 'ellipse':
        while True:
            a, c = rnd.randint(1, 5), rnd.randint(1, 5)
            if a != c:
                return sp.expand(a * (X - h)**2 + c * (Y - k)**2 - rnd.randint(1, 12))
    if name in ('hyperbola_x', 'hyperbola_y'):
        a, c, m = rnd.randint(1, 5), rnd.randint(1, 5), rnd.randint(1, 12)
        sign = 1 if name == 'hyperbola_x' else -1
        return sp.expand(a * (X - h)**2 - c * (Y - k)**2 - sign * m)
    kind = 'ellipse' if name == 'ellipse_rotated' else 'hyperbola'
    a, b, c = quadratic_form(rnd, kind)
    u, v = X - h, Y - k
    m = rnd.randint(1, 12) if kind == 'ellipse' else nonzero(rnd, -12, 12)
    return sp.expand(a * u**2 + b * u * v + c * v**2 - m)


def coefficients(poly):
    p = sp.Poly(poly, X, Y)
    return [sp.Integer(p.coeff_monomial(m)) for m in (X**2, X * Y, Y**2, X, Y, 1)]


def unit(v):
    return v / sp.sqrt(v.dot(v))


def line_through(point, direction):
    """y:m,c or x:c for the line through point along direction."""
    if sp.simplify(direction[0]) == 0:
        return ('x', point[0])
    m = sp.simplify(direction[1] / direction[0])
    return ('y', m, sp.simplify(point[1] - m * point[0]))


def parabola(A, B, C, D, E, F):
    lam = A + C
    # The direction across the axis: the eigenvector of lam (the other eigenvalue is 0).
    n = unit(sp.Matrix([A, B / 2]) if (A, B) != (0, 0) else sp.Matrix([B / 2, C]))
    n1, n2 = n
    # lam*s^2 + alpha*s + beta*t + F = 0 with s = n.(x, y), t = (-n2, n1).(x, y).
    alpha = D * n1 + E * n2
    beta = E * n1 - D * n2
    a, b, c = -lam / beta, -alpha / beta, -F / beta
    s0 = -b / (2 * a)
    t0 = c - b**2 / (4 * a)
    f = 1 / (4 * a)

    def xy(s, t):
        return (sp.simplify(n1 * s - n2 * t), sp.simplify(n2 * s + n1 * t))

    along = sp.Matrix([-n2, n1])
    return {
        'focus': [xy(s0, t0 + f)],
        'vertex': [xy(s0, t0)],
        # The directrix runs across the axis, the axis along it.
        'directrix': [line_through(xy(s0, t0 - f), sp.Matrix([n1, n2]))],
        'symmetry': [line_through(xy(s0, t0), along)],
        'latus': sp.Abs(1 / a),
        'eccentricity': sp.Integer(1),
    }


def central(A, B, C, D, E, F):
    h, k = sp.symbols('h k')
    centre = sp.solve([2 * A * h + B * k + D, B * h + 2 * C * k + E], [h, k], dict=True)[0]
    h, k = centre[h], centre[k]
    F1 = F + (D * h + E * k) / 2
    M = sp.Matrix([[A, B / 2], [B / 2, C]])
    if B == 0:
        axes = [(A, sp.Matrix([1, 0])), (C, sp.Matrix([0, 1]))]
    else:
        axes = []
        for value, _, vectors in M.eigenvects():
            for v in vectors:
                axes.append((sp.simplify(value), unit(v)))
    point = lambda u, axis: (sp.simplify(h + u * axis[0]), sp.simplify(k + u * axis[1]))
    out = {'center': [(h, k)]}
    squares = [sp.simplify(-F1 / lam) for lam, _ in axes]
    if len(axes) == 1 or sp.simplify(axes[0][0] - axes[1][0]) == 0:
        out['radius'] = sp.sqrt(squares[0])
        return out
    if all(s > 0 for s in squares):
        major = 0 if squares[0] > squares[1] else 1
        minor = 1 - major
        a, b = sp.sqrt(squares[major]), sp.sqrt(squares[minor])
        c = sp.sqrt(squares[major] - squares[minor])
        out['focus'] = [point(c, axes[major][1]), point(-c, axes[major][1])]
        out['vertex'] = [point(s * r, axes[i][1]) for i, r in ((major, a), (minor, b)) for s in (1, -1)]
        out['eccentricity'] = sp.simplify(c / a)
        return out
    t = 0 if squares[0] > 0 else 1
    o = 1 - t
    a2, b2 = squares[t], -squares[o]
    c = sp.sqrt(a2 + b2)
    vt, vo = axes[t][1], axes[o][1]
    out['focus'] = [point(c, vt), point(-c, vt)]
    out['vertex'] = [point(sp.sqrt(a2), vt), point(-sp.sqrt(a2), vt)]
    out['eccentricity'] = sp.simplify(c / sp.sqrt(a2))
    r = sp.sqrt(sp.simplify(-axes[t][0] / axes[o][0]))
    out['asymptotes'] = [line_through((h, k), vt + s * r * vo) for s in (1, -1)]
    return out


def number(v):
    return sp.N(v, DIGITS).__format__('') if v != 0 else '0'


def fmt(value):
    if isinstance(value, list):
        parts = []
        for item in value:
            if item[0] == 'x' and len(item) == 2:
                parts.append('x:' + number(item[1]))
            elif item[0] == 'y':
                parts.append('y:' + number(item[1]) + ',' + number(item[2]))
            else:
                parts.append(number(item[0]) + ',' + number(item[1]))
        return ';'.join(parts)
    return number(value)


def text(poly):
    return sp.sstr(poly).replace('**', '^').replace(' ', '') + '=0'


def table():
    rnd = random.Random(SEED)
    rows = []
    for name, kinds, features in CLASSES:
        for _ in range(PER_CLASS):
            poly = make(rnd, name)
            A, B, C, D, E, F = coefficients(poly)
            found = parabola(A, B, C, D, E, F) if name.startswith('parabola') else central(A, B, C, D, E, F)
            for feature in features:
                rows.append('\t'.join([text(poly), kinds, feature, fmt(found[feature])]))
    return rows


HEADER = '# equation\tkinds\tfeature\tvalue (tools/conic_reference.py)'


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--check', metavar='FILE')
    args = parser.parse_args()
    rows = [HEADER] + table()
    if args.check:
        return 1 if compare_file(args.check, rows) else 0
    sys.stdout.write('\n'.join(rows) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
