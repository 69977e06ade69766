#!/usr/bin/env python3
"""Randomized comparison of the geometry kernels with exact arithmetic.

Draws inputs from small exact decimals (integers and numbers with at most
three decimals, magnitude up to 1000; unit normals from exact Pythagorean
directions such as (0.6, 0.8)), keeps them away from the kernels' tolerance
boundaries (1e-10 for near zero, 1e-6 for parallel lines) unless a case aims
at a boundary, runs the test driver geo_eval once per family, and compares:
flags, counts, kinds and codes exactly; numbers within 1e-11 relative to the
size of the inputs (absolute near zero).

The truth is computed with fractions; square roots with Python's decimal at
40 digits; cosines, sines and direction angles by SymPy at 30 digits; and the
closed forms of the line-circle and circle-circle intersections are checked
against SymPy's Line and Circle intersections on the first cases of each run.

  lines          lines through points, normal and offset forms, values,
                 Normalize, ClipLine against the exact chord of the rectangle
  clip           ClipToRect against exact segment clipping (visibility, and
                 the ends on the segment in the widened rectangle), Outcode
  intersections  the three intersections with both signs, and their offset forms
  constructions  projections, reflections, bisectors, turned lines, sides
  transforms     every constructor and Compose against exact 3x3 products
                 (M*Inv the identity), Invert, the images of points, vectors,
                 lines (points of the line land on the image), circles and
                 rectangles, IsSimilarity
  matrices       InvertSymmetric, QuadraticForm, TransformConic (p on the new
                 conic exactly when Inv*p is on the old), cross products
  distances      segment distances and meetings, direction angles, the gaps
                 between points, lines and circles
  visibility     GeoRect::MeetsSegment, MeetsCircle, MeetsLine against exact geometry
  ranges         GeoPickRoundValue and GeoMiddleMultiple against the same
                 steps on fractions (the result inside the range)
  conics, solvers, foci, tangents
                 the conic analysis, the two solvers and their front ends,
                 conics from foci and their parameters, tangent lines and
                 circles (geodiff_conics.py says how)

A failing case is printed as the geo_eval line that reproduces it.
--self-test runs each family with one kernel's input given the wrong sign
(geo_eval --fault) and fails unless every such fault is caught.

Run: geodiff.py --driver BUILD/tests/apps/geometry/math/geo_eval --seed 108 --count 2000
Exit status 1 when any case failed."""
import argparse
import decimal
import random
import subprocess
import sys
import time
from fractions import Fraction as F

import sympy

D = decimal.Decimal
CTX = decimal.Context(prec=40)
TOL = F(1, 10**11)
NEAR = F(1, 10**10)
TWO_PI_CUT = F("6.28318530717958")


# ---------------------------------------------------------------- numbers

def dec(x):
    """A Fraction or Decimal as a 40-digit Decimal."""
    if isinstance(x, D):
        return x
    return CTX.divide(D(x.numerator), D(x.denominator))


def sqrt(x):
    return CTX.sqrt(dec(x))


def text(x):
    """The exact decimal text of a Fraction (or Decimal) with a terminating expansion."""
    x = F(x)
    d = CTX.divide(D(x.numerator), D(x.denominator))
    assert F(d) == x, x
    s = format(d.normalize(CTX), "f")
    return "0" if s in ("-0", "0") else s


def sym(x):
    return sympy.Rational(x.numerator, x.denominator)


def cos_sin(theta):
    t = sym(theta)
    return D(str(sympy.cos(t).evalf(30))), D(str(sympy.sin(t).evalf(30)))


def atan2(y, x):
    return D(str(sympy.atan2(sym(y), sym(x)).evalf(30)))


def parse(token):
    if token in ("inf", "-inf", "Undefined", "Error", "TRUE", "FALSE", "?", "empty"):
        return token
    try:
        return F(D(token))
    except (decimal.InvalidOperation, ValueError):
        return token  # a word, such as an equation text


# Unit vectors with exact decimal components, in all eight symmetric positions.
UNIT_BASE = [(F(1), F(0)), (F("0.6"), F("0.8")), (F("0.28"), F("0.96")), (F("0.352"), F("0.936")),
             (F("0.5376"), F("0.8432"))]
UNITS = sorted({(sx * x, sy * y) for x, y in UNIT_BASE for sx in (1, -1) for sy in (1, -1)} |
               {(sx * y, sy * x) for x, y in UNIT_BASE for sx in (1, -1) for sy in (1, -1)})


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)

    def num(self, mag=1000, decimals=3):
        """An integer or a number with up to `decimals` decimals, |x| <= mag."""
        places = self.r.randint(0, decimals)
        scale = 10**places
        return F(self.r.randint(-mag * scale, mag * scale), scale)

    def pos(self, lo=F(1, 10), hi=500, decimals=3):
        scale = 10**decimals
        return F(self.r.randint(int(lo * scale), int(hi * scale)), scale)

    def pt(self, mag=1000):
        return (self.num(mag), self.num(mag))

    def unit(self):
        return self.r.choice(UNITS)

    def line(self, mag=1000):
        """A line with an exact unit normal through a random point."""
        n = self.unit()
        p = self.pt(mag)
        return (n[0], n[1], -(n[0] * p[0] + n[1] * p[1]))

    def any_line(self):
        """A line with a random (not unit) normal."""
        while True:
            a, b = self.num(20, 2), self.num(20, 2)
            if max(abs(a), abs(b)) >= F(1, 10):
                return (a, b, self.num(1000))

    def choice(self, seq):
        return self.r.choice(seq)

    def chance(self, p):
        return self.r.random() < p


# ---------------------------------------------------------------- checking

class Expect:
    """Expected tokens: exact ints and special words, and numbers compared
    within 1e-11 times the scale (at least 1)."""

    def __init__(self, scale=1):
        self.items = []
        self.scale = max(D(1), dec(F(scale)) if not isinstance(scale, D) else scale)

    def int(self, v):
        self.items.append(("int", int(v)))
        return self

    def num(self, v):
        self.items.append(("num", v))
        return self

    def nums(self, *vs):
        for v in vs:
            self.num(v)
        return self

    def word(self, w):
        self.items.append(("word", w))
        return self


def judge(exp, got):
    """None when the printed tokens match, else a description."""
    if len(got) != len(exp.items):
        return "%d results, expected %d" % (len(got), len(exp.items))
    tol = dec(TOL) * exp.scale
    for i, ((kind, want), token) in enumerate(zip(exp.items, got)):
        v = parse(token)
        if kind == "int":
            if v != want:
                return "result %d: %s, expected %d" % (i, token, want)
        elif kind == "word":
            if v != want:
                return "result %d: %s, expected %s" % (i, token, want)
        else:
            if isinstance(v, str):
                return "result %d: %s, expected %s" % (i, token, dec(want))
            if abs(dec(v) - dec(want)) > tol:
                return "result %d: %s, expected %s (tolerance %s)" % (i, token, CTX.plus(dec(want)), tol)
    return None


def args_text(*values):
    out = []
    for v in values:
        if isinstance(v, (tuple, list)):
            out.extend(text(x) if isinstance(x, (F, D)) else str(x) for x in v)
        elif isinstance(v, (F, D)):
            out.append(text(v))
        else:
            out.append(str(v))
    return out


def mag(*values):
    m = F(1)
    for v in values:
        if isinstance(v, (tuple, list)):
            for x in v:
                m = max(m, abs(F(x)))
        else:
            m = max(m, abs(F(v)))
    return m


# ---------------------------------------------------------------- geometry helpers

def dot(a, b):
    return a[0] * b[0] + a[1] * b[1]


def cross(a, b):
    return a[0] * b[1] - a[1] * b[0]


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def scale(p, s):
    return (p[0] * s, p[1] * s)


def length(v):
    return sqrt(v[0] * v[0] + v[1] * v[1])


def unit_normal(v):
    """(-v.y, v.x) made unit as Decimals; (1, 0) for a zero vector."""
    if v[0] == 0 and v[1] == 0:
        return (D(1), D(0))
    n = length(v)
    return (dec(-v[1]) / n, dec(v[0]) / n)


def project(p, line):
    """Foot of p on a line with a unit normal."""
    a, b, c = line
    v = a * p[0] + b * p[1] + c
    return (p[0] - v * a, p[1] - v * b)


def dline(n, p):
    """The line with normal n through p, constant -n.p, as Decimals."""
    return (dec(n[0]), dec(n[1]), -(dec(n[0]) * dec(p[0]) + dec(n[1]) * dec(p[1])))


def clip_segment(p, q, rect):
    """Exact Liang-Barsky clipping of pq to the closed rectangle: (t0, t1) or None."""
    xmin, ymin, xmax, ymax = rect
    t0, t1 = F(0), F(1)
    d = sub(q, p)
    for num, den in ((p[0] - xmin, d[0]), (xmax - p[0], -d[0]), (p[1] - ymin, d[1]), (ymax - p[1], -d[1])):
        # Inside the edge where num + t * den >= 0.
        if den == 0:
            if num < 0:
                return None
            continue
        t = -num / den
        if den > 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
    return (t0, t1) if t0 <= t1 else None


def grown(rect, e):
    return (rect[0] - e, rect[1] - e, rect[2] + e, rect[3] + e)


def rect_gen(g, mag=500):
    x0, x1 = sorted((g.num(mag), g.num(mag)))
    y0, y1 = sorted((g.num(mag), g.num(mag)))
    if x1 - x0 < 1:
        x1 = x0 + 1 + g.pos(F(0), 50)
    if y1 - y0 < 1:
        y1 = y0 + 1 + g.pos(F(0), 50)
    return (x0, y0, x1, y1)


# ---------------------------------------------------------------- transforms (exact 3x3 with Decimal or Fraction)

def mat_mul(a, b):
    return [[sum((a[i][k] * b[k][j] for k in range(3)), a[i][0] * 0) for j in range(3)] for i in range(3)]


def affine(u, v, t):
    """[[u.x, u.y, t.x], [v.x, v.y, t.y], [0, 0, 1]] in 40-digit Decimals."""
    return [[dec(u[0]), dec(u[1]), dec(t[0])], [dec(v[0]), dec(v[1]), dec(t[1])], [D(0), D(0), D(1)]]


class T:
    """An affine map with its inverse, both exact or 40-digit."""

    def __init__(self, m, inv):
        self.m, self.inv = m, inv

    @staticmethod
    def identity():
        i = affine((F(1), F(0)), (F(0), F(1)), (F(0), F(0)))
        return T(i, i)

    @staticmethod
    def rot_cs(c, s):
        c, s = dec(c), dec(s)
        return T(affine((c, -s), (s, c), (0, 0)), affine((c, s), (-s, c), (0, 0)))

    @staticmethod
    def translation(t):
        return T(affine((1, 0), (0, 1), t), affine((1, 0), (0, 1), (-dec(t[0]), -dec(t[1]))))

    @staticmethod
    def scale(sx, sy):
        sx, sy = dec(sx), dec(sy)
        return T(affine((sx, 0), (0, sy), (0, 0)), affine((1 / sx, 0), (0, 1 / sy), (0, 0)))

    def compose(self, b):
        """self after b."""
        return T(mat_mul(self.m, b.m), mat_mul(b.inv, self.inv))

    def inverted(self):
        return T(self.inv, self.m)

    def det(self):
        return self.m[0][0] * self.m[1][1] - self.m[1][0] * self.m[0][1]

    def apply(self, p):
        m, x, y = self.m, dec(p[0]), dec(p[1])
        return (m[0][0] * x + m[0][1] * y + m[0][2], m[1][0] * x + m[1][1] * y + m[1][2])

    def numbers(self):
        return [self.m[r][c] for r in range(2) for c in range(3)] + [self.inv[r][c] for r in range(2) for c in range(3)]


def expect_transform(e, t):
    """Appends M, Inv, det and scale of t."""
    e.nums(*t.numbers())
    det = t.det()
    e.num(det)
    e.num(sqrt(abs(det)) if abs(dec(det)) > dec(NEAR) else F(0))
    return e


def parse_transform(tokens):
    """Kernel output: 12 numbers (M and Inv rows), det, scale -> exact matrices."""
    v = [parse(x) for x in tokens[:12]]
    if len(v) < 12 or any(isinstance(x, str) for x in v):
        return None
    return T(affine((v[0], v[1]), (v[3], v[4]), (v[2], v[5])), affine((v[6], v[7]), (v[9], v[10]), (v[8], v[11])))


def inverse_check(tokens, size):
    """M*Inv of the printed transform is the identity (None) or a message."""
    t = parse_transform(tokens)
    if t is None:
        return "special numbers in M or Inv"
    p = mat_mul(t.m, t.inv)
    for i in range(3):
        for j in range(3):
            if abs(p[i][j] - (1 if i == j else 0)) > dec(TOL * size):
                return "M*Inv is not the identity: entry %d,%d is %s" % (i, j, dec(p[i][j]))
    return None


def random_invertible(g, with_translation=True):
    """An exact (M, Inv) pair: integer linear part of determinant +-1, 2, 4, 5, 8 or 10."""
    while True:
        a, b, c, d = (F(g.r.randint(-6, 6)) for _ in range(4))
        det = a * d - b * c
        if abs(det) in (1, 2, 4, 5, 8, 10):
            break
    t = (g.num(100), g.num(100)) if with_translation else (F(0), F(0))
    lin = T(affine((a, b), (c, d), (F(0), F(0))), affine((d / det, -b / det), (-c / det, a / det), (F(0), F(0))))
    return T.translation(t).compose(lin)


# ---------------------------------------------------------------- families
# Each kernel: gen(g, i) -> (name, args, check) where check(tokens) -> None or a message.

def k_line_through_points(g, i):
    a, f = g.pt(), g.choice([(F(0), F(1)), (F(1), F(0)), (F(2), F(-3))])
    b = a if i % 17 == 0 else g.pt()
    def check(out):
        d = sub(b, a)
        n = f if d == (0, 0) else unit_normal(d)
        return judge(Expect(mag(a)).nums(*dline(n, a)), out)
    return "LineThroughPoints", args_text(a, b, f), check


def k_line_oriented(g, i):
    p0, p1, f = g.pt(), g.pt(), (F(0), F(1))
    k = g.choice([-2, -1, 0, 1, 2])
    def check(out):
        d = sub(p1, p0) if k > 0 else sub(p0, p1)
        return judge(Expect(mag(p0)).nums(*dline(unit_normal(d), p0)), out)
    return "LineThroughPointsOriented", args_text(p0, p1, k, f), check


def k_perp_bisector(g, i):
    a, f = g.pt(), (F(3), F(4))
    b = a if i % 13 == 0 else g.pt()
    def check(out):
        d = sub(b, a)
        if d == (0, 0):
            return judge(Expect(mag(a)).nums(*dline(f, a)), out)
        n = (dec(d[0]) / length(d), dec(d[1]) / length(d))
        return judge(Expect(mag(a, b)).nums(*dline(n, scale(add(a, b), F(1, 2)))), out)
    return "LinePerpendicularBisector", args_text(a, b, f), check


def k_from_normal(g, i):
    p, d, v = g.pt(), g.num(), (g.num(10, 2), g.num(10, 2))
    def check(out):
        return judge(Expect(mag(p, d) * mag(v)).nums(v[0], v[1], -dot(v, p) + d), out)
    return "LineFromNormal", args_text(p, d, v), check


def k_from_direction(g, i):
    v, p, d = g.pt(), g.pt(), g.num()
    if v == (0, 0):
        v = (F(1), F(2))
    def check(out):
        n = unit_normal(v)
        return judge(Expect(mag(p, d)).nums(n[0], n[1], -(n[0] * dec(p[0]) + n[1] * dec(p[1])) + dec(d)), out)
    return "LineFromDirection", args_text(v, p, d), check


def k_set_normal_point(g, i):
    u, p = (g.num(10, 2), g.num(10, 2)), g.pt()
    def check(out):
        return judge(Expect(mag(p) * mag(u)).nums(u[0], u[1], -dot(u, p)), out)
    return "SetNormalPoint", args_text(u, p), check


def k_offset(g, i):
    l, d = g.any_line(), g.num()
    def check(out):
        return judge(Expect(mag(l, d)).nums(l[0], l[1], l[2] - d), out)
    return "LineOffset", args_text(l, d), check


def k_value_at(g, i):
    p, l = g.pt(), g.any_line()
    def check(out):
        return judge(Expect(mag(p) * mag(l)).num(l[0] * p[0] + l[1] * p[1] + l[2]), out)
    return "LineValueAt", args_text(p, l), check


def k_normalize(g, i):
    l = (F(0), F(0), g.num()) if i % 19 == 0 else (g.num(1000), g.num(1000), g.num(1000))
    def check(out):
        if l[0] == 0 and l[1] == 0:
            return judge(Expect().nums(*l), out)
        n = length(l)
        return judge(Expect(mag(l) / max(F(1), F(n))).nums(*(dec(x) / n for x in l)), out)
    return "LineNormalize", args_text(l), check


def k_nearest_origin(g, i):
    l = g.line()
    def check(out):
        return judge(Expect(mag(l)).nums(-l[2] * l[0], -l[2] * l[1]), out)
    return "PointNearestOrigin", args_text(l), check


def k_clip_line(g, i):
    rect = rect_gen(g, 200)
    cx, cy = (rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2
    while True:
        n = (g.num(20, 2), g.num(20, 2))
        if max(abs(n[0]), abs(n[1])) >= 1:
            break
    # Lines through points near the rectangle, some missing it.
    p = (cx + g.num(300), cy + g.num(300))
    l = (n[0], n[1], -dot(n, p))
    def chord(r):
        """Ends of the line's piece in the closed rectangle r, or None."""
        a, b, c = l
        if abs(a) > abs(b):
            p1, p2 = (-(b * r[3] + c) / a, r[3]), (-(b * r[1] + c) / a, r[1])
        else:
            p1, p2 = (r[0], -(a * r[0] + c) / b), (r[2], -(a * r[2] + c) / b)
        t = clip_segment(p1, p2, r)
        if t is None:
            return None
        d = sub(p2, p1)
        return add(p1, scale(d, t[0])), add(p1, scale(d, t[1]))
    inner, outer = chord(grown(rect, F(-1, 10**6))), chord(grown(rect, F(1, 10**6)))
    if (inner is None) != (outer is None):
        return None  # grazes a corner: the boundary case is left to the tables
    def check(out):
        exact = chord(rect)
        e = Expect(mag(rect, p) * 10)
        if exact is None:
            return judge(e.int(0), out)
        return judge(e.int(1).nums(*exact[0], *exact[1]), out)
    return "ClipLine", args_text(rect, l), check


def k_clip_to_rect(g, i):
    rect = rect_gen(g, 200)
    p = (g.num(400), g.num(400))
    q = p if i % 29 == 0 else (g.num(400), g.num(400))
    if (clip_segment(p, q, grown(rect, F(-1, 10**6))) is None) != (clip_segment(p, q, grown(rect, F(1, 10**6))) is None):
        return None
    def check(out):
        t = clip_segment(p, q, rect)
        if t is None:
            return judge(Expect().int(0), out[:1]) if out[:1] else "no output"
        d = sub(q, p)
        a, b = add(p, scale(d, t[0])), add(p, scale(d, t[1]))
        msg = judge(Expect(mag(rect, p, q)).int(1).nums(*a, *b), out)
        if msg:
            return msg
        # The ends lie on the segment and in the rectangle widened by 1e-10.
        wide = grown(rect, NEAR + TOL * mag(rect))
        for k in (1, 3):
            e = (parse(out[k]), parse(out[k + 1]))
            if not (wide[0] <= e[0] <= wide[2] and wide[1] <= e[1] <= wide[3]):
                return "end %s outside the widened rectangle" % (e,)
            if abs(dec(cross(d, sub(e, p)))) > dec(TOL * mag(rect, p, q) * mag(d)):
                return "end %s off the segment" % (e,)
        return None
    return "ClipToRect", args_text(rect, p, q), check


def k_outcode(g, i):
    rect = rect_gen(g, 50)
    eps = g.choice([F(5, 10**11), F(2, 10**10), F(1, 1000), F(3)])
    x = g.choice([rect[0] - eps, rect[2] + eps, rect[0] + eps, (rect[0] + rect[2]) / 2])
    y = g.choice([rect[1] - eps, rect[3] + eps, rect[3] - eps, (rect[1] + rect[3]) / 2])
    def check(out):
        code = (8 if x < rect[0] - NEAR else 0) | (4 if x > rect[2] + NEAR else 0) | \
               (2 if y < rect[1] - NEAR else 0) | (1 if y > rect[3] + NEAR else 0)
        return judge(Expect().int(code), out)
    return "Outcode", args_text((x, y), rect), check


def k_intersect_lines(g, i):
    q = g.pt()
    kind = i % 5
    if kind == 0:  # parallel, distinct or coincident, normals either way
        l1 = g.line()
        s = g.choice([1, -1])
        c2 = l1[2] * s if g.chance(0.4) else g.num()
        l2 = (l1[0] * s, l1[1] * s, c2)
    elif kind == 1:  # at the parallel boundary: determinant 5e-7 or 2e-6
        l1 = (F(1), F(0), g.num(100))
        l2 = (F(1), g.choice([F(5, 10**7), F(2, 10**6), F(-5, 10**7)]), g.num(100))
        q = (g.num(100), g.num(100))
    else:
        while True:
            l1, l2 = g.any_line(), g.any_line()
            if abs(cross(l1, l2)) >= F(1, 20) * mag(l1[:2]) * mag(l2[:2]):
                break
    def check(out):
        det = cross(l1, l2)
        if abs(det) < F(1, 10**6):
            s = 1 if dot(l1, l2) > 0 else -1
            flag = 1 if abs(l1[2] - s * l2[2]) >= NEAR else 0
            a, b, c = l1
            v = a * q[0] + b * q[1] + c
            foot = (q[0] - v * a, q[1] - v * b)
            return judge(Expect(mag(q, l1)).int(flag).nums(*foot), out)
        x = (l1[1] * l2[2] - l2[1] * l1[2]) / det
        y = (l2[0] * l1[2] - l1[0] * l2[2]) / det
        return judge(Expect(mag(l1, l2, (x, y))).int(0).nums(x, y), out)
    return "IntersectLines", args_text(l1, l2, q), check


def line_circle_truth(c, r, l, sign):
    """The kernel's rule with exact arithmetic (l with a unit normal)."""
    a, b, k = l
    v = a * c[0] + b * c[1] + k
    foot = (c[0] - v * a, c[1] - v * b)
    s = abs(v)
    if not abs(s - r) > NEAR:
        return 0, foot
    if s > abs(r):
        return -1, foot
    h = sqrt(r * r - s * s)
    return 0, (dec(foot[0]) + sign * h * dec(-b), dec(foot[1]) + sign * h * dec(a))


def line_circle_case(g, i):
    c, n = g.pt(500), g.unit()
    r = g.pos(F(1), 400)
    # Mostly lines that cut the circle: through a point at up to 1.3 r from
    # the centre along the normal, and anywhere along the line.
    q = add(c, add(scale(n, g.num(int(r * 13 / 10) + 1)), scale((-n[1], n[0]), g.num(500))))
    l = (n[0], n[1], -dot(n, q))
    v = l[0] * c[0] + l[1] * c[1] + l[2]
    if i % 7 == 0:  # touching exactly
        l = (l[0], l[1], l[2] - v + g.choice([r, -r]))
    elif i % 11 == 0:
        r = -r
    v = l[0] * c[0] + l[1] * c[1] + l[2]
    s = abs(v)
    if abs(s - abs(r)) != 0 and (abs(s - abs(r)) < abs(r) / 100 or (s < abs(r) and r * r - s * s < r * r / 400)):
        return None  # near tangency
    sign = g.choice([1, -1, 1, -1, 0, 2])
    return c, r, l, sign


def sympy_line_circle(c, r, l):
    a, b, k = (sym(x) for x in l)
    p0 = sympy.Point(-a * k, -b * k)
    line = sympy.Line(p0, p0 + sympy.Point(-b, a))
    return sympy.Circle(sympy.Point(sym(c[0]), sym(c[1])), abs(sym(r))).intersection(line)


class Budget:
    """How many cases of each kind are also checked against SymPy's geometry
    (about 35 ms each), and how many were."""

    def __init__(self, each):
        self.each, self.used = each, {}

    def take(self, kind):
        if self.used.get(kind, 0) >= self.each:
            return False
        self.used[kind] = self.used.get(kind, 0) + 1
        return True


SYMPY_CHECKS = Budget(15)


def on_some(point, sympy_points, size):
    for q in sympy_points:
        if abs(point[0] - D(str(q.x.evalf(30)))) <= dec(TOL * size) and \
                abs(point[1] - D(str(q.y.evalf(30)))) <= dec(TOL * size):
            return True
    return False


def k_line_circle(g, i, offset=False):
    case = line_circle_case(g, i)
    if case is None:
        return None
    c, r, l, sign = case
    d = g.num(50) if offset else F(0)
    lk = (l[0], l[1], l[2] + d)  # given so that the offset line is l
    def check(out):
        flag, p = line_circle_truth(c, r, l, sign)
        msg = judge(Expect(mag(c, r, l)).int(flag).nums(*p), out)
        if msg is None and flag == 0 and sign in (1, -1) and SYMPY_CHECKS.take("line-circle"):
            pts = sympy_line_circle(c, r, l)
            if not on_some((dec(p[0]), dec(p[1])), pts, mag(c, r, l)):
                return "the closed form disagrees with SymPy's intersection %s" % (pts,)
        return msg
    if offset:
        return "IntersectCircleOffsetLine", args_text(c, r, lk, d, sign), check
    return "IntersectLineCircle", args_text(c, r, l, sign), check


def circles_truth(c1, r1, c2, r2, sign, rp):
    d2 = (c2[0] - c1[0]) ** 2 + (c2[1] - c1[1]) ** 2
    if d2 == 0:
        flag = -1 if abs(r1 - r2) > NEAR else 0
        u = (D(1), D(0))
        if rp != c1:
            n = length(sub(rp, c1))
            u = (dec(rp[0] - c1[0]) / n, dec(rp[1] - c1[1]) / n)
        return flag, (dec(c1[0]) + dec(r1) * u[0], dec(c1[1]) + dec(r1) * u[1])
    d = sqrt(d2)
    u = (dec(c2[0] - c1[0]) / d, dec(c2[1] - c1[1]) / d)
    outer = d - dec(r1) - dec(r2)
    inner = d - dec(abs(r1 - r2))
    if abs(outer) < dec(NEAR) or abs(inner) < dec(NEAR):
        k = dec(r1) if abs(outer) < dec(NEAR) or r1 > r2 else -dec(r1)
        return 0, (dec(c1[0]) + k * u[0], dec(c1[1]) + k * u[1])
    a = (dec(r1 * r1 - r2 * r2) / d + d) / 2
    h2 = dec(r1 * r1) - a * a
    if h2 < dec(NEAR):
        return -1, (F(0), F(0))
    h = CTX.sqrt(h2)
    m = (-u[1], u[0])
    return 0, (dec(c1[0]) + a * u[0] + sign * h * m[0], dec(c1[1]) + a * u[1] + sign * h * m[1])


def k_circles(g, i):
    c1 = g.pt(300)
    kind = i % 9
    rp = g.pt(300)
    if kind == 0:  # concentric
        c2, r1 = c1, g.pos(F(1), 300)
        r2 = r1 if g.chance(0.5) else g.pos(F(1), 300)
        if g.chance(0.2):
            rp = c1
    elif kind in (1, 2):  # touching exactly, outside or inside
        k = g.pos(F(1, 10), 40, 2)
        v = g.choice([(3, 4), (-4, 3), (5, 12), (0, 1), (-1, 0), (8, -15)])
        hyp = {(3, 4): 5, (-4, 3): 5, (5, 12): 13, (0, 1): 1, (-1, 0): 1, (8, -15): 17}[v]
        c2 = (c1[0] + k * v[0], c1[1] + k * v[1])
        d = k * hyp
        r1 = g.pos(F(1, 10), d if kind == 1 else 300, 2)
        if kind == 1 and r1 >= d:
            r1 = d / 2
        r2 = d - r1 if kind == 1 else r1 + d
        if kind == 2 and g.chance(0.5):
            r1, r2, c1, c2 = r2, r1, c2, c1
    else:
        r1, r2 = g.pos(F(1), 400), g.pos(F(1), 400)
        # Mostly circles that meet: centres up to 1.2 (r1 + r2) apart.
        reach = int((r1 + r2) * 6 / 5) + 1
        c2 = (c1[0] + g.num(reach), c1[1] + g.num(reach))
    sign = g.choice([1, -1, 1, -1, 0])
    if kind > 2 and c1 != c2:
        d = sqrt((c2[0] - c1[0]) ** 2 + (c2[1] - c1[1]) ** 2)
        a = (dec(r1 * r1 - r2 * r2) / d + d) / 2
        h2 = dec(r1 * r1) - a * a
        if abs(h2) < dec(r1 * r1) / 400:
            return None  # near tangency
    def check(out):
        flag, p = circles_truth(c1, r1, c2, r2, sign, rp)
        msg = judge(Expect(mag(c1, c2, r1, r2, rp)).int(flag).nums(*p), out)
        if msg is None and flag == 0 and sign in (1, -1) and kind > 2 and SYMPY_CHECKS.take("circles"):
            pts = sympy.Circle(sympy.Point(sym(c1[0]), sym(c1[1])), sym(r1)).intersection(
                sympy.Circle(sympy.Point(sym(c2[0]), sym(c2[1])), sym(r2)))
            if not on_some(p, pts, mag(c1, c2, r1, r2)):
                return "the closed form disagrees with SymPy's intersection %s" % (pts,)
        return msg
    return "IntersectCircles", args_text(c1, r1, c2, r2, sign, rp), check


def k_offset_lines(g, i):
    while True:
        l1, l2 = g.any_line(), g.any_line()
        if abs(cross(l1, l2)) >= F(1, 20) * mag(l1[:2]) * mag(l2[:2]):
            break
    d1, d2, q = g.num(100), g.num(100), g.pt()
    def check(out):
        a1, b1, c1 = l1[0], l1[1], l1[2] - d1
        a2, b2, c2 = l2[0], l2[1], l2[2] - d2
        det = a1 * b2 - b1 * a2
        x, y = (b1 * c2 - b2 * c1) / det, (a2 * c1 - a1 * c2) / det
        return judge(Expect(mag(l1, l2, d1, d2, (x, y))).int(0).nums(x, y), out)
    return "IntersectOffsetLines", args_text(l1, d1, l2, d2, q), check


def k_project(g, i):
    p, l = g.pt(), g.line()
    return "LineProject", args_text(p, l), lambda out: judge(Expect(mag(p, l)).nums(*project(p, l)), out)


def k_project_offset(g, i):
    l, d, p = g.line(), g.num(), g.pt()
    def check(out):
        return judge(Expect(mag(p, l, d)).nums(*project(p, (l[0], l[1], l[2] - d))), out)
    return "LineProjectOnOffset", args_text(l, d, p), check


def k_reflect(g, i):
    p, l = g.pt(), g.line()
    def check(out):
        f = project(p, l)
        return judge(Expect(mag(p, l)).nums(2 * f[0] - p[0], 2 * f[1] - p[1]), out)
    return "LineReflect", args_text(p, l), check


def k_toward(g, i):
    a, lam = g.pt(), g.num()
    b = a if i % 23 == 0 else g.pt()
    def check(out):
        if a == b:
            return judge(Expect(mag(a, lam)).nums(a[0] + lam, a[1]), out)
        n = length(sub(b, a))
        return judge(Expect(mag(a, lam)).nums(dec(a[0]) + dec(lam) * dec(b[0] - a[0]) / n,
                                               dec(a[1]) + dec(lam) * dec(b[1] - a[1]) / n), out)
    return "PointToward", args_text(a, lam, b), check


def k_side(g, i):
    a = g.pt()
    if i % 6 == 0:  # on the line, along a direction whose unit normal is exact
        v = g.choice([(3, 4), (-4, 3), (1, 0), (0, -1), (6, -8), (F("0.6"), F("0.8"))])
        b = (a[0] + v[0], a[1] + v[1])
        c = (a[0] - v[0] * F(5, 2), a[1] - v[1] * F(5, 2))
    else:
        b, c = g.pt(), g.pt()
        if b == a or abs(cross(sub(b, a), sub(c, a))) < 1:
            return None
    def check(out):
        return judge(Expect().int(-1 if cross(sub(b, a), sub(c, a)) < 0 else 1), out)
    return "SideOfLine", args_text(a, b, c), check


def k_bisector_direction(g, i):
    p = g.unit()
    q = (-p[0], -p[1]) if i % 5 == 0 else g.unit()
    if (p[0] + q[0], p[1] + q[1]) != (0, 0) and length(add(p, q)) < D("0.01"):
        return None
    def check(out):
        s = add(p, q)
        if s == (0, 0):
            return judge(Expect().int(1).nums(-p[1], p[0]), out)
        n = length(s)
        return judge(Expect().int(0).nums(dec(s[0]) / n, dec(s[1]) / n), out)
    return "BisectorDirection", args_text(p, q), check


def k_angle_bisector(g, i):
    l1 = g.line()
    if i % 6 == 0:
        s = g.choice([1, -1])
        l2 = (l1[0] * s, l1[1] * s, g.num())
    else:
        l2 = g.line()
    s1, s2 = g.choice([1, -1, 0, 2]), g.choice([1, -1, 1])
    n1 = (-l1[0], -l1[1]) if s1 == -1 else l1[:2]
    n2 = (-l2[0], -l2[1]) if s2 == -1 else l2[:2]
    ssum = add(n1, n2)
    if ssum != (0, 0) and length(ssum) < D("0.01"):
        return None
    det = cross(l1, l2)
    if det != 0 and abs(det) < F(1, 100):
        return None
    def check(out):
        if ssum == (0, 0):
            normal = (-dec(n1[1]), dec(n1[0]))
        else:
            n = length(ssum)
            normal = (dec(ssum[0]) / n, dec(ssum[1]) / n)
        if det == 0:
            sgn = 1 if dot(l1, l2) > 0 else -1
            f1 = project((F(0), F(0)), l1)
            if abs(l1[2] - sgn * l2[2]) >= NEAR:
                f2 = project((F(0), F(0)), l2)
                x = ((f1[0] + f2[0]) / 2, (f1[1] + f2[1]) / 2)
            else:
                x = f1
        else:
            x = ((l1[1] * l2[2] - l2[1] * l1[2]) / det, (l2[0] * l1[2] - l1[0] * l2[2]) / det)
        return judge(Expect(mag(l1, l2, x)).nums(*dline(normal, x)), out)
    return "AngleBisector", args_text(l1, s1, l2, s2), check


def k_rotated(g, i, about=False):
    l, theta, p = g.line(), g.num(7, 3), g.pt()
    k = g.num() if about else F(0)
    def check(out):
        c, s = cos_sin(theta)
        n = (c * dec(l[0]) - s * dec(l[1]), s * dec(l[0]) + c * dec(l[1]))
        line = dline(n, p)
        return judge(Expect(mag(p, k)).nums(line[0], line[1], line[2] + dec(k)), out)
    if about:
        return "LineRotateAbout", args_text(l, theta, p, k), check
    return "LineThroughPointRotated", args_text(l, theta, p), check


# --- transforms

def transform_case(name, args, expected_t, size, extra_first=None, inverse_holds=True):
    """A constructor case: optional leading flag, then M, Inv, det, scale."""
    def check(out):
        e = Expect(size)
        if extra_first is not None:
            e.int(extra_first)
        expect_transform(e, expected_t)
        msg = judge(e, out)
        if msg is None and inverse_holds:
            msg = inverse_check(out[1:] if extra_first is not None else out, size * size)
        return msg
    return name, args, check


def k_transform_constructors(g, i):
    kind = i % 17
    one, zero = F(1), F(0)
    if kind == 0:
        return transform_case("Identity", [], T.identity(), 1)
    if kind == 1:
        u = g.unit()
        k = g.choice([F(1), F(2), F("0.5")])
        return transform_case("RotationCS", args_text(u[0] * k, u[1] * k), T.rot_cs(u[0] * k, u[1] * k), 4,
                              inverse_holds=(k == 1))
    if kind == 2:
        theta = g.num(7, 3)
        c, s = cos_sin(theta)
        return transform_case("Rotation", args_text(theta), T.rot_cs(c, s), 8)
    if kind == 3:
        a, b = g.unit(), g.unit()
        return transform_case("RotationBetween", args_text(a, b),
                              T.rot_cs(dot(a, b), a[1] * b[0] - a[0] * b[1]), 1)
    if kind == 4:
        sx = g.choice([g.num(20, 2), F(0)]) if g.chance(0.1) else g.num(20, 2)
        sy = g.num(20, 2)
        if sx == 0 or sy == 0 or abs(sx) < F(1, 10) or abs(sy) < F(1, 10):
            sx, sy = g.pos(F(1, 10), 20, 2), g.choice([F(-2), F("0.25")])
        return transform_case("Scale", args_text(sx, sy), T.scale(sx, sy), mag(sx, sy, 1 / sx, 1 / sy))
    if kind == 5:
        s = g.choice([F(2), F(-4), F("0.5"), F("1.25"), F(-10)])
        return transform_case("ScaleUniform", args_text(s), T.scale(s, s), mag(s, 1 / s))
    if kind == 6:
        t = g.pt()
        return transform_case("Translation", args_text(t), T.translation(t), mag(t))
    if kind == 7:
        name, m = g.choice([("MirrorX", ((-one, zero), (zero, one))), ("MirrorY", ((one, zero), (zero, -one))),
                            ("SwapXY", ((zero, one), (one, zero)))])
        a = affine(m[0], m[1], (zero, zero))
        return transform_case(name, [], T(a, a), 1)
    if kind == 8:
        l = g.line()
        foot = (-l[2] * l[0], -l[2] * l[1])
        t = T.rot_cs(l[0], -l[1]).compose(T.translation((-foot[0], -foot[1])))
        return transform_case("LineToAxis", args_text(l), t, mag(l))
    if kind == 9:
        l = g.line()
        foot = (-l[2] * l[0], -l[2] * l[1])
        ta = T.rot_cs(l[0], -l[1]).compose(T.translation((-foot[0], -foot[1])))
        mirror = affine((-one, zero), (zero, one), (zero, zero))
        t = ta.inverted().compose(T(mirror, mirror)).compose(ta)
        return transform_case("ReflectInLine", args_text(l), t, mag(l))
    if kind == 10:
        p1, p2, q1, q2 = g.pt(100), g.pt(100), g.pt(100), g.pt(100)
        if i % 3 == 0:
            p2 = p1
        if p1 == p2 or q1 == q2:
            return transform_case("Similarity", args_text(p1, p2, q1, q2), T.identity(), 1, extra_first=1)
        dp, dq = sub(p2, p1), sub(q2, q1)
        den = dp[0] ** 2 + dp[1] ** 2
        al = (dq[0] * dp[0] + dq[1] * dp[1]) / den
        be = (dq[1] * dp[0] - dq[0] * dp[1]) / den
        if al * al + be * be < F(1, 10**4) or al * al + be * be > 10**4:
            return None
        lin = T.rot_cs(al, be)
        k2 = al * al + be * be
        lin = T(lin.m, affine((al / k2, be / k2), (-be / k2, al / k2), (zero, zero)))
        t = T.translation(q1).compose(lin).compose(T.translation((-p1[0], -p1[1])))
        return transform_case("Similarity", args_text(p1, p2, q1, q2), t, mag(p1, q1) * mag(al, be, 1 / al if al else 1),
                              extra_first=0)
    if kind == 11:
        p1, p2, q1, q2 = g.pt(100), g.pt(100), g.pt(100), g.pt(100)
        if i % 4 == 0:
            p2 = (p2[0], p1[1])
        sides = (p2[0] - p1[0], q2[0] - q1[0], p2[1] - p1[1], q2[1] - q1[1])
        if any(s == 0 for s in sides):
            return transform_case("BoxMap", args_text(p1, p2, q1, q2), T.identity(), 1, extra_first=1)
        sx, sy = sides[1] / sides[0], sides[3] / sides[2]
        if max(abs(sx), abs(sy), abs(1 / sx), abs(1 / sy)) > 1000:
            return None
        t = T.translation(q1).compose(T.scale(sx, sy)).compose(T.translation((-p1[0], -p1[1])))
        return transform_case("BoxMap", args_text(p1, p2, q1, q2), t, mag(p1, q1) * mag(sx, sy, 1 / sx, 1 / sy),
                              extra_first=0)
    if kind == 12:
        u, t = (g.num(10, 1), g.num(10, 1)), g.pt(100)
        if i % 3 == 0:
            k = g.choice([F(2), F(-3), F("0.5")])
            v = (u[0] * k, u[1] * k)
        else:
            v = (g.num(10, 1), g.num(10, 1))
        det = u[0] * v[1] - u[1] * v[0]
        if det != 0 and abs(det) < F(1, 10):
            return None
        adj = [(v[1], -u[1], u[1] * t[1] - v[1] * t[0]), (-v[0], u[0], v[0] * t[0] - u[0] * t[1])]
        r = F(1) if det == 0 else 1 / det
        inv = affine((adj[0][0] * r, adj[0][1] * r), (adj[1][0] * r, adj[1][1] * r), (adj[0][2] * r, adj[1][2] * r))
        e = T(affine(u, v, t), inv)
        return transform_case("FromMatrix", args_text(u, v, t), e, mag(u, v, t) * mag(r) * 100,
                              extra_first=1 if det == 0 else 0, inverse_holds=det != 0)
    if kind == 13:
        theta, p = g.num(7, 3), g.pt(100)
        c, s = cos_sin(theta)
        t = T.translation(p).compose(T.rot_cs(c, s)).compose(T.translation((-p[0], -p[1])))
        return transform_case("RotationAbout", args_text(theta, p), t, mag(p) * 10)
    if kind == 14:
        k, p = g.choice([F(2), F(-3), F("0.5"), F("1.25"), F("-0.2")]), g.pt(100)
        t = T.translation(p).compose(T.scale(k, k)).compose(T.translation((-p[0], -p[1])))
        return transform_case("DilationAbout", args_text(k, p), t, mag(p) * mag(k, 1 / k))
    if kind == 15:
        l1 = g.line(100)
        if g.chance(0.5):
            s = g.choice([1, -1])
            l2 = (l1[0] * s, l1[1] * s, l1[2] * s if g.chance(0.3) else g.num(100))
        else:
            l2 = g.line(100)
        det = cross(l1, l2)
        if det != 0 and abs(det) < F(1, 100):
            return None
        c, s = dot(l1, l2), cross(l1, l2)
        if det != 0:
            x = ((l1[1] * l2[2] - l2[1] * l1[2]) / det, (l2[0] * l1[2] - l1[0] * l2[2]) / det)
        else:
            x = project((F(0), F(0)), l1)
        distinct = det == 0 and abs(l1[2] - (1 if c > 0 else -1) * l2[2]) >= NEAR
        if not distinct:
            t = T.translation(x).compose(T.rot_cs(c, s)).compose(T.translation((-x[0], -x[1])))
        elif c > 0:
            t = T.translation(((l1[2] - l2[2]) * l1[0], (l1[2] - l2[2]) * l1[1]))
        else:
            mid = (l1[0], l1[1], (l1[2] - l2[2]) / 2)
            foot = (-mid[2] * mid[0], -mid[2] * mid[1])
            ta = T.rot_cs(mid[0], -mid[1]).compose(T.translation((-foot[0], -foot[1])))
            mirror = affine((-one, zero), (zero, one), (zero, zero))
            t = ta.inverted().compose(T(mirror, mirror)).compose(ta)
        return transform_case("LineToLine", args_text(l1, l2), t, mag(l1, l2, x) * 10)
    # Compose of two arbitrary matrix pairs: exact products.
    a = [g.num(10, 2) for _ in range(12)]
    b = [g.num(10, 2) for _ in range(12)]
    ta = T(affine((a[0], a[1]), (a[3], a[4]), (a[2], a[5])), affine((a[6], a[7]), (a[9], a[10]), (a[8], a[11])))
    tb = T(affine((b[0], b[1]), (b[3], b[4]), (b[2], b[5])), affine((b[6], b[7]), (b[9], b[10]), (b[8], b[11])))
    return transform_case("Compose", args_text(a, b), ta.compose(tb), 1000, inverse_holds=False)


def k_transform_apply(g, i):
    t = random_invertible(g)
    size = mag(*t.m[0], *t.m[1], *t.inv[0], *t.inv[1])
    kind = i % 7
    if kind == 0:
        p = g.pt(100)
        return "ApplyPoint", args_text(t.numbers(), p), lambda out: judge(Expect(size * mag(p)).nums(*t.apply(p)), out)
    if kind == 1:
        v = g.pt(100)
        exp = (t.m[0][0] * dec(v[0]) + t.m[0][1] * dec(v[1]), t.m[1][0] * dec(v[0]) + t.m[1][1] * dec(v[1]))
        return "ApplyVector", args_text(t.numbers(), v), lambda out: judge(Expect(size * mag(v)).nums(*exp), out)
    if kind == 2:
        l = g.any_line()
        n, la, lb, lc = t.inv, dec(l[0]), dec(l[1]), dec(l[2])
        a2 = la * n[0][0] + lb * n[1][0]
        b2 = la * n[0][1] + lb * n[1][1]
        c2 = la * n[0][2] + lb * n[1][2] + lc
        ln = CTX.sqrt(a2 * a2 + b2 * b2)
        # Two points of the line, mapped: they lie on the image line.
        if l[1] != 0:
            pts = [(x, -(l[0] * x + l[2]) / l[1]) for x in (F(0), F(7))]
        else:
            pts = [(-(l[1] * y + l[2]) / l[0], y) for y in (F(0), F(7))]
        def check(out):
            msg = judge(Expect(size * mag(l)).nums(a2 / ln, b2 / ln, c2 / ln), out)
            if msg:
                return msg
            got = [dec(parse(x)) for x in out]
            for p in pts:
                q = t.apply(p)
                if abs(got[0] * q[0] + got[1] * q[1] + got[2]) > dec(TOL * size * mag(q, l) * 10):
                    return "the image of %s is not on the image line" % (q,)
            return None
        return "ApplyLine", args_text(t.numbers(), l), check
    if kind == 3:
        c, r = g.pt(100), g.num(100)
        det = t.det()
        return "ApplyCircle", args_text(t.numbers(), c, r), \
            lambda out: judge(Expect(size * mag(c, r)).nums(*t.apply(c), abs(dec(r) * sqrt(abs(det)))), out)
    if kind == 4:
        rect = rect_gen(g, 100)
        corners = [t.apply(p) for p in ((rect[0], rect[3]), (rect[0], rect[1]), (rect[2], rect[3]), (rect[2], rect[1]))]
        xs, ys = [p[0] for p in corners], [p[1] for p in corners]
        return "ApplyRect", args_text(t.numbers(), rect), \
            lambda out: judge(Expect(size * mag(rect)).nums(min(xs), max(xs), max(ys), min(ys)).int(1), out)
    if kind == 5:
        inv = t.inverted()
        return "Invert", args_text(t.numbers()), lambda out: judge(expect_transform(Expect(size), inv), out)
    # IsSimilarity: rotations and dilations with short decimals, or axis scalings.
    u = g.unit()
    k = g.choice([F(1), F(2), F("0.5"), F(-1)])
    if g.chance(0.5):
        m = T.rot_cs(u[0] * k, u[1] * k)
        m = T(m.m, affine((u[0] / k, u[1] / k), (-u[1] / k, u[0] / k), (F(0), F(0))))
        similar = 1
    else:
        sx, sy = g.choice([(F(2), F(1)), (F(1), F("0.5")), (F(-1), F(4))])
        m = T.scale(sx, sy)
        similar = 0
    m = T.translation(g.pt(10)).compose(m)
    return "IsSimilarity", args_text(m.numbers()), lambda out: judge(Expect().int(similar), out)


def sym3(a, b, h, gg, f, c):
    return [[a, h, gg], [h, b, f], [gg, f, c]]


def k_matrices(g, i):
    kind = i % 5
    if kind == 0:
        co = [g.num(20, 1) for _ in range(6)]
        if i % 15 == 0:  # singular: the third row the sum of the first two
            a, b, h = co[0], co[1], co[2]
            gg, f = a + h, h + b
            co = [a, b, h, gg, f, gg + f]
        a, b, h, gg, f, c = co
        det = a * b * c - a * f * f - b * gg * gg - h * h * c + 2 * h * gg * f
        top = mag(*co) ** 3
        if det != 0 and abs(det) < top / 1000:
            return None
        def check(out):
            if abs(det) < NEAR:
                return judge(Expect().int(0).nums(*([F(7)] * 9)), out)
            inv = sym3((b * c - f * f) / det, (a * c - gg * gg) / det, (gg * f - h * c) / det,
                       (h * f - b * gg) / det, (h * gg - a * f) / det, (a * b - h * h) / det)
            size = max(abs(x) for row in inv for x in row)
            return judge(Expect(size).int(1).nums(*(x for row in inv for x in row)), out)
        return "InvertSymmetric", args_text(co), check
    if kind == 1:
        co = [g.num(100, 2) for _ in range(6)]
        x, y = g.num(100), g.num(100)
        a, b, h, gg, f, c = co
        terms = [a * x * x, b * y * y, 2 * h * x * y, 2 * gg * x, 2 * f * y, c]
        return "QuadraticForm", args_text(co, x, y), \
            lambda out: judge(Expect(sum(abs(v) for v in terms)).num(sum(terms)), out)
    if kind == 2:
        co = [g.num(100, 2) for _ in range(6)]
        x, y, w = g.num(100), g.num(100), g.num(10, 1)
        a, b, h, gg, f, c = co
        terms = [a * x * x, b * y * y, 2 * h * x * y, 2 * gg * x * w, 2 * f * y * w, c * w * w]
        return "QuadraticForm3", args_text(co, x, y, w), \
            lambda out: judge(Expect(sum(abs(v) for v in terms)).num(sum(terms)), out)
    if kind == 3:
        co = [g.num(10, 1) for _ in range(6)]
        t = random_invertible(g)
        cm = [[dec(x) for x in row] for row in sym3(*co)]
        q = t.inv
        qt = [[q[j][i2] for j in range(3)] for i2 in range(3)]
        r = mat_mul(qt, mat_mul(cm, q))
        size = max(D(1), max(abs(x) for row in r for x in row))
        pts = [g.pt(50) for _ in range(3)]
        def check(out):
            msg = judge(Expect(size).nums(*(x for row in r for x in row)), out)
            if msg:
                return msg
            got = [dec(parse(x)) for x in out]
            rm = [got[0:3], got[3:6], got[6:9]]
            for p in pts:
                ph = (dec(p[0]), dec(p[1]), D(1))
                new = sum(ph[i2] * rm[i2][j] * ph[j] for i2 in range(3) for j in range(3))
                back = (q[0][0] * ph[0] + q[0][1] * ph[1] + q[0][2], q[1][0] * ph[0] + q[1][1] * ph[1] + q[1][2], D(1))
                old = sum(back[i2] * cm[i2][j] * back[j] for i2 in range(3) for j in range(3))
                if abs(new - old) > dec(TOL) * size * dec(mag(p) ** 2 * 10):
                    return "at %s the new conic gives %s, the old at Inv*p %s" % (p, new, old)
            return None
        return "TransformConic", args_text(co, t.numbers()), check
    a, b = [g.num(100, 2) for _ in range(3)], [g.num(100, 2) for _ in range(3)]
    exp = (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
    return "Vector3Cross", args_text(a, b), lambda out: judge(Expect(mag(a) * mag(b)).nums(*exp), out)


def seg_distance(p, a, b):
    d = sub(b, a)
    l2 = d[0] ** 2 + d[1] ** 2
    if l2 == 0:
        return length(sub(a, p))
    t = min(F(1), max(F(0), -dot(sub(a, p), d) / l2))
    return length(add(sub(a, p), scale(d, t)))


def segments_meet(a1, a2, b1, b2):
    """The kernel's classification with exact arithmetic."""
    d, e = sub(a2, a1), sub(b2, b1)
    den = e[0] * d[1] - e[1] * d[0]
    if den == 0:
        if seg_distance(b1, a1, a2) == 0 or seg_distance(b2, a1, a2) == 0:
            return 2
        if seg_distance(a1, b1, b2) == 0 or seg_distance(a2, b1, b2) == 0:
            return 1
        return 0
    w = sub(b1, a1)
    t = (e[0] * w[1] - e[1] * w[0]) / den
    u = (d[0] * w[1] - d[1] * w[0]) / den
    if t < 0 or t > 1 or u < 0 or u > 1:
        return 0
    x = add(a1, scale(d, t))
    return 2 if x in (b1, b2) else 1


def near_01(v):
    return min(abs(v), abs(v - 1)) < F(1, 10**6)


def k_distances(g, i):
    kind = i % 9
    if kind == 0:
        p, a = g.pt(), g.pt()
        b = a if i % 27 == 0 else g.pt()
        return "SegmentDistance", args_text(p, a, b), \
            lambda out: judge(Expect(mag(p, a, b)).num(seg_distance(p, a, b)), out)
    if kind in (1, 2):
        if kind == 1:  # general position, away from the ends
            a1, a2, b1, b2 = g.pt(), g.pt(), g.pt(), g.pt()
            d, e = sub(a2, a1), sub(b2, b1)
            den = e[0] * d[1] - e[1] * d[0]
            if den == 0 or abs(den) < F(1, 100) * mag(d) * mag(e):
                return None
            w = sub(b1, a1)
            if near_01((e[0] * w[1] - e[1] * w[0]) / den) or near_01((d[0] * w[1] - d[1] * w[0]) / den):
                return None
        else:  # aimed at the ends: small integers, divisors whose reciprocals are exact
            while True:
                a1, a2, b1, b2 = [(F(g.r.randint(-4, 4)), F(g.r.randint(-4, 4))) for _ in range(4)]
                d, e = sub(a2, a1), sub(b2, b1)
                den = e[0] * d[1] - e[1] * d[0]
                if abs(den) in (1, 2, 4, 5, 8, 10, 16, 20) or (den == 0 and d != (0, 0) and e != (0, 0)):
                    break
        return "SegmentsMeet", args_text(a1, a2, b1, b2), \
            lambda out: judge(Expect().int(segments_meet(a1, a2, b1, b2)), out)
    if kind == 3:
        v = g.pt(100)
        if i % 4 == 0:
            v = g.choice([(F(3), F(0)), (F(0), F(2)), (F(-5), F(0)), (F(0), F(-1)), (F(1), F(1)), (F(-2), F(-2))])
        if v == (0, 0):
            return None
        def check(out):
            a = atan2(v[1], v[0])
            if a < 0:
                a += dec(TWO_PI_CUT)
            return judge(Expect(7).num(a), out)
        return "DirectionAngle", args_text(v), check
    if kind == 4:
        u, w = g.pt(100), g.pt(100)
        if u == (0, 0) or w == (0, 0):
            return None
        def check(out):
            au, aw = atan2(u[1], u[0]), atan2(w[1], w[0])
            au += dec(TWO_PI_CUT) if au < 0 else 0
            aw += dec(TWO_PI_CUT) if aw < 0 else 0
            a = aw - au
            if a < 0:
                a += dec(TWO_PI_CUT)
            return judge(Expect(7).num(a), out)
        if cross(u, w) == 0 and dot(u, w) > 0:
            return None  # the same direction: 0 or a hair below 2 pi
        return "AngleBetween", args_text(u, w), check
    if kind == 5:
        p, c, r = g.pt(), g.pt(), g.num()
        return "PointCircleDistance", args_text(p, c, r), \
            lambda out: judge(Expect(mag(p, c, r)).num(abs(length(sub(p, c)) - dec(r))), out)
    if kind == 6:
        l, c, r = g.any_line(), g.pt(), g.num()
        return "CircleLineGap", args_text(l, c, r), \
            lambda out: judge(Expect(mag(l) * mag(c, r)).num(abs(l[0] * c[0] + l[1] * c[1] + l[2]) - r), out)
    if kind == 7:
        l1 = g.line()
        if g.chance(0.6):
            s = g.choice([1, -1])
            l2 = (l1[0] * s, l1[1] * s, l1[2] * s if g.chance(0.2) else g.num())
        else:
            l2 = g.line()
        det = cross(l1, l2)
        if det != 0 and abs(det) < F(1, 100):
            return None
        def check(out):
            if det != 0:
                return judge(Expect().num(F(0)), out)
            sgn = 1 if dot(l1, l2) > 0 else -1
            if abs(l1[2] - sgn * l2[2]) < NEAR:
                return judge(Expect().num(F(0)), out)
            f = project((F(0), F(0)), l1)
            return judge(Expect(mag(l1, l2)).num(l2[0] * f[0] + l2[1] * f[1] + l2[2]), out)
        return "LineLineDistance", args_text(l1, l2), check
    c1, c2 = g.pt(300), g.pt(300)
    if i % 5 == 0:
        c2 = c1
    r1, r2 = g.pos(F(1, 10), 400), g.pos(F(1, 10), 400)
    d = sqrt((c2[0] - c1[0]) ** 2 + (c2[1] - c1[1]) ** 2)
    conds = [d - dec(r1 + r2), dec(r1) - d - dec(r2), dec(r2) - d - dec(r1)]
    if any(0 < abs(x) < D("1e-6") * dec(mag(c1, c2, r1, r2)) for x in conds):
        return None
    def check(out):
        near = dec(NEAR)
        if d > dec(r1 + r2) + near:
            v = d - dec(r1 + r2)
        elif dec(r1) > d + dec(r2) - near:
            v = dec(r1) - (d + dec(r2))
        elif dec(r2) > d + dec(r1) - near:
            v = dec(r2) - (d + dec(r1))
        else:
            v = d - dec(r1 + r2)
        return judge(Expect(mag(c1, c2, r1, r2)).num(v), out)
    return "CircleCircleGap", args_text(c1, r1, c2, r2), check


def rect_point_distance(p, rect):
    dx = max(rect[0] - p[0], F(0), p[0] - rect[2])
    dy = max(rect[1] - p[1], F(0), p[1] - rect[3])
    return dx * dx + dy * dy


def k_visibility(g, i):
    rect = rect_gen(g, 100)
    kind = i % 3
    if kind == 0:
        a, b = g.pt(200), g.pt(200)
        meets = clip_segment(a, b, rect) is not None
        if meets != (clip_segment(a, b, grown(rect, F(-1, 10**6))) is not None) or \
                meets != (clip_segment(a, b, grown(rect, F(1, 10**6))) is not None):
            return None
        return "MeetsSegment", args_text(rect, a, b), lambda out: judge(Expect().int(1 if meets else 0), out)
    if kind == 1:
        c, r = g.pt(200), g.pos(F(1, 10), 200)
        corners = [(rect[0], rect[1]), (rect[0], rect[3]), (rect[2], rect[1]), (rect[2], rect[3])]
        near2 = rect_point_distance(c, rect)
        far2 = max((p[0] - c[0]) ** 2 + (p[1] - c[1]) ** 2 for p in corners)
        # The circle line meets the closed rectangle when r lies between the
        # nearest and the farthest distance of the rectangle's points.
        meets = near2 <= r * r <= far2
        if min(abs(r * r - near2), abs(r * r - far2)) < F(1, 10**4) * r * r:
            return None
        return "MeetsCircle", args_text(rect, c, r), lambda out: judge(Expect().int(1 if meets else 0), out)
    l = g.any_line()
    if i % 7 == 0:  # through a corner
        corner = g.choice([(rect[0], rect[1]), (rect[2], rect[3]), (rect[0], rect[3])])
        l = (l[0], l[1], -(l[0] * corner[0] + l[1] * corner[1]))
    values = [l[0] * x + l[1] * y + l[2] for x, y in ((rect[0], rect[1]), (rect[0], rect[3]), (rect[2], rect[1]),
                                                       (rect[2], rect[3]))]
    if any(v != 0 and abs(v) < F(1, 10**6) for v in values):
        return None
    meets = min(values) <= 0 <= max(values)
    return "MeetsLine", args_text(rect, l), lambda out: judge(Expect().int(1 if meets else 0), out)


def middle_multiple(lo, hi, s):
    def floor(x):
        return F(x.numerator // x.denominator)
    upper = floor(hi / s)
    top = s * upper
    if not top > lo:
        return None
    n = upper - floor(lo / s)
    k = floor((n - 1) / 2)
    return top - s * k


def pick_round(lo, hi):
    d, u = hi - lo, F(1)
    if d > 1:
        for _ in range(5):
            if not d > u:
                break
            u *= 10
    else:
        for _ in range(5):
            if not d < u:
                break
            u /= 10
        u *= 10
    for s in (u, u / 2, u / 4, u / 10):
        v = middle_multiple(lo, hi, s)
        if v is not None:
            return v
    return (lo + hi) / 2


def significant_digits(x):
    digits = text(abs(x)).replace(".", "").strip("0")
    return len(digits)


def k_ranges(g, i):
    if i % 3 == 2:
        lo = g.num(1000)
        hi = lo + g.choice([g.num(1, 3), g.num(20, 3), g.pos(F(0), 2000)]).__abs__()
        s = g.choice([F(1), F(5), F("0.25"), F("0.001"), F(100), F("2.5")])
        def check(out):
            v = middle_multiple(lo, hi, s)
            return judge(Expect(mag(lo, hi)).int(0) if v is None else Expect(mag(lo, hi)).int(1).num(v), out)
        return "MiddleMultiple", args_text(lo, hi, s), check
    lo = g.num(1000)
    width = g.choice([g.pos(F(0), F(1, 100), 3), g.pos(F(0), 1, 3), g.pos(F(0), 50, 2), g.pos(F(0), 5000, 0), F(0)])
    hi = lo + width
    def check(out):
        # The steps on exact numbers give v; a backend whose subtraction is
        # not exact may start from another power of ten. Either way the pick
        # lies in (lo, hi] (or is the midpoint when nothing fits) and has no
        # more significant digits than v.
        v = pick_round(lo, hi)
        if judge(Expect().num(v), out) is None:
            return None
        got = parse(out[0]) if len(out) == 1 else None
        if not isinstance(got, F):
            return "got %s, expected %s" % (" ".join(out), text(v))
        inside = lo < got <= hi or (v == (lo + hi) / 2 and got == v)
        if not inside or significant_digits(got) > significant_digits(v):
            return "the pick %s, expected %s or a shorter number in (%s, %s]" % (text(got), text(v), text(lo), text(hi))
        return None
    return "PickRoundValue", args_text(lo, hi), check


FAMILIES = {
    "lines": [k_line_through_points, k_line_oriented, k_perp_bisector, k_from_normal, k_from_direction,
              k_set_normal_point, k_offset, k_value_at, k_normalize, k_nearest_origin, k_clip_line, k_clip_line],
    "clip": [k_clip_to_rect, k_clip_to_rect, k_outcode],
    "intersections": [k_intersect_lines, k_line_circle, k_circles, k_offset_lines,
                      lambda g, i: k_line_circle(g, i, offset=True), k_circles],
    "constructions": [k_project, k_project_offset, k_reflect, k_toward, k_side, k_bisector_direction,
                      k_angle_bisector, k_rotated, lambda g, i: k_rotated(g, i, about=True)],
    "transforms": [k_transform_constructors, k_transform_constructors, k_transform_apply],
    "matrices": [k_matrices],
    "distances": [k_distances],
    "visibility": [k_visibility],
    "ranges": [k_ranges],
}

# One deliberately wrong sign per family, each of which must be caught:
# geo_eval negates the input number at that index.
FAULTS = {
    "lines": ["LineThroughPoints:3", "ClipLine:5"],
    "clip": ["ClipToRect:5"],
    "intersections": ["IntersectCircles:6", "IntersectLineCircle:6", "IntersectLines:2"],
    "constructions": ["LineReflect:1", "AngleBisector:3"],
    "transforms": ["Rotation:0", "Compose:1", "ApplyLine:14"],
    "matrices": ["InvertSymmetric:2", "TransformConic:5"],
    "distances": ["SegmentDistance:1", "CircleCircleGap:2", "DirectionAngle:1"],
    "visibility": ["MeetsCircle:4"],
    "ranges": ["PickRoundValue:0"],
}


def run_family(driver, name, seed, count, extra=()):
    g = Gen("%s/%s" % (seed, name))
    kernels = FAMILIES[name]
    cases = []
    i = 0
    tries = 0
    while len(cases) < count and tries < count * 20:
        tries += 1
        made = kernels[i % len(kernels)](g, i)
        i += 1
        if made is None:
            continue
        cases.append(made)
    lines = "".join("%s %s\n" % (c[0], " ".join(c[1])) for c in cases)
    proc = subprocess.run([driver, *extra], input=lines, capture_output=True, text=True)
    if proc.returncode != 0:
        return cases, ["geo_eval ended with status %d: %s" % (proc.returncode, proc.stderr[-2000:])]
    outputs = proc.stdout.split("\n")
    failures = []
    for k, (kernel, args, check) in enumerate(cases):
        out = outputs[k].split() if k < len(outputs) else []
        try:
            msg = check(out)
        except Exception as exc:  # a malformed answer is a failure, not a crash of the harness
            msg = "cannot judge %r: %s" % (out, exc)
        if msg:
            failures.append("%s %s\n    got: %s\n    %s" % (kernel, " ".join(args), " ".join(out), msg))
    return cases, failures


def add_conic_families():
    """The conic families live in geodiff_conics.py, which takes its helpers from this module."""
    sys.modules.setdefault("geodiff", sys.modules[__name__])
    import geodiff_conics
    FAMILIES.update(geodiff_conics.FAMILIES)
    FAULTS.update(geodiff_conics.FAULTS)
    return geodiff_conics.CHECKS


def main():
    conic_checks = add_conic_families()
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--driver", required=True)
    ap.add_argument("--seed", type=int, default=108)
    ap.add_argument("--count", type=int, default=2000, help="cases per family")
    ap.add_argument("--family", action="append", choices=sorted(FAMILIES))
    ap.add_argument("--handheld", action="store_true", help="run the kernels on the handheld's own routines")
    ap.add_argument("--self-test", action="store_true", help="prove that a wrong sign in each family is caught")
    ns = ap.parse_args()
    families = ns.family or list(FAMILIES)
    extra = ["--handheld"] if ns.handheld else []
    bad = 0
    start = time.time()
    for name in families:
        t0 = time.time()
        if ns.self_test:
            for fault in FAULTS[name]:
                cases, failures = run_family(ns.driver, name, ns.seed, ns.count, extra + ["--fault", fault])
                kernel = fault.split(":")[0]
                caught = sum(1 for f in failures if f.startswith(kernel + " "))
                print("%-14s fault %-24s caught in %d of %d cases" % (name, fault, caught, len(cases)))
                if caught == 0:
                    print("  NOT CAUGHT")
                    bad += 1
            continue
        cases, failures = run_family(ns.driver, name, ns.seed, ns.count, extra)
        counts = {}
        for c in cases:
            counts[c[0]] = counts.get(c[0], 0) + 1
        print("%-14s %5d cases, %d failed (%.1f s): %s" % (name, len(cases), len(failures), time.time() - t0,
                                                          ", ".join("%s %d" % kv for kv in sorted(counts.items()))))
        for f in failures[:10]:
            print("  " + f)
        bad += len(failures)
    if SYMPY_CHECKS.used or conic_checks.used:
        print("closed forms checked against SymPy: %s" %
              ", ".join("%s %d" % kv for kv in sorted({**SYMPY_CHECKS.used, **conic_checks.used}.items())))
    print("%s in %.1f s" % ("all passed" if bad == 0 else "%d failed" % bad, time.time() - start))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
