"""The conic families of the randomized comparison (geodiff.py imports them).

  conics    the analysis of ellipses, hyperbolas and parabolas with rational
            semi-axes, turned by rotations with exact Pythagorean cosines and
            sines and moved, of line pairs and of equations without a curve:
            the kind and points against the rules on 40-digit numbers, checked
            themselves against the curve the case was made from (semi-axis
            lengths, points on the curve; vertex and focus exactly); ToMatrix
            proportional to the equation; Transform by an exact random map
            against the analysis of the exactly carried equation; the equation
            text of conics in standard position
  solvers   square systems of 1 to 6 integer equations in both modes of the
            mode byte against fraction elimination, singular ones by their
            flag; three equations; a line against conics, a line against a
            conic in homogeneous points and two planes against a quadric,
            against exact quadratics (SymPy's solutions on the first cases)
  foci      conics from foci with Pythagorean data against exact records, and
            through a point against 40-digit ones; every PointAt of a record
            on the curve (the focal sums, differences and the directrix);
            ParameterOf of the point of a parameter; Foci against the exact
            foci (SymPy's Ellipse on the first cases)
  tangents  IsTangent of lines tangent at rational points (true) and moved off
            (false), and of line pairs (false); the tangents through a point
            (each through the point and on the dual conic, their number that
            of the polar's real points, SymPy's contact points on the first
            cases); common tangents (their distances from the centres the
            signed radii); the four circle solvers: every circle returned
            meets its three conditions within 1e-9, and the choice picks the
            solution on the asked side
"""
import decimal

import sympy

from geodiff import (CTX, D, F, TOL, Budget, Expect, UNITS, add, args_text, cross, dec, dot, judge, length, mag, parse,
                     scale, sqrt, sub, sym)

CHECKS = Budget(15)


def text_digits(x):
    s = format(dec(F(x)).normalize(CTX), "f")
    return s.split(".")[1] if "." in s else ""


SHORT_UNITS = [u for u in UNITS if len(text_digits(u[0])) <= 2 and len(text_digits(u[1])) <= 2]
CTX15 = decimal.Context(prec=15)
# The kernels' near-zero tolerance and a margin kept from it by the cases.
NEAR_D = D("1e-10")


def d40(x):
    return dec(F(x)) if not isinstance(x, D) else x


def rounded(x):
    """A 40-digit value cut to the 15 digits a kernel argument holds."""
    return CTX15.plus(d40(x))


def points_close(p, q, tol):
    return abs(d40(p[0]) - d40(q[0])) <= tol and abs(d40(p[1]) - d40(q[1])) <= tol


def got_numbers(out, start, count):
    v = [parse(x) for x in out[start:start + count]]
    if len(v) < count or any(isinstance(x, str) for x in v):
        return None
    return [d40(x) for x in v]


# ---------------------------------------------------------------- exact conics

def sym_matrix(co):
    a, b, h, g, f, c = co
    return [[a, h, g], [h, b, f], [g, f, c]]


def coefficients(m):
    return (m[0][0], m[1][1], m[0][1], m[0][2], m[1][2], m[2][2])


def transpose(m):
    return [[m[j][i] for j in range(3)] for i in range(3)]


def mat_mul3(a, b):
    return [[sum((a[i][k] * b[k][j] for k in range(3)), a[i][0] * 0) for j in range(3)] for i in range(3)]


def local_frame(centre, unit):
    """The map (x, y, 1) -> (X, Y, 1) into the frame of origin centre whose X axis is unit."""
    cth, sth = unit
    x0, y0 = centre
    return [[cth, sth, -cth * x0 - sth * y0], [-sth, cth, sth * x0 - cth * y0], [F(0), F(0), F(1)]]


def to_global(local, centre, unit):
    """A conic matrix of the frame written in x, y."""
    a = local_frame(centre, unit)
    return mat_mul3(transpose(a), mat_mul3(local, a))


def to_world(p, centre, unit):
    cth, sth = unit
    return (centre[0] + cth * p[0] - sth * p[1], centre[1] + sth * p[0] + cth * p[1])


def line_to_global(l, centre, unit):
    """The frame's line a*X + b*Y + c = 0 written in x, y."""
    a = local_frame(centre, unit)
    lx = l[0] * a[0][0] + l[1] * a[1][0]
    ly = l[0] * a[0][1] + l[1] * a[1][1]
    lc = l[0] * a[0][2] + l[1] * a[1][2] + l[2]
    return (lx, ly, lc)


def quad_value(co, p):
    a, b, h, g, f, c = (d40(x) for x in co)
    x, y = d40(p[0]), d40(p[1])
    return a * x * x + b * y * y + 2 * h * x * y + 2 * g * x + 2 * f * y + c


class ConicCase:
    """A conic made from its shape: the exact coefficients and what it is."""

    def __init__(self, kind, co, **shape):
        self.kind, self.co, self.shape = kind, tuple(co), shape

    def size(self):
        return mag(*[v for v in self.shape.values() if isinstance(v, (tuple, F))])


def small(g, lo, hi, decimals=1):
    return g.pos(F(lo), hi, decimals)


def make_conic(g, i, sizes=(F(1, 2), 12), centre_mag=30, kinds=None):
    """Ellipses, hyperbolas, parabolas, line pairs and equations without a curve."""
    kinds = kinds or [0, 0, 1, 1, 2, 2, 3, 4]
    kind = kinds[i % len(kinds)]
    # Rotations with cosines and sines of at most two decimals keep the
    # coefficients well inside 15 digits.
    unit = g.choice(SHORT_UNITS) if g.chance(0.85) else (F(1), F(0))
    centre = (F(g.r.randint(-centre_mag, centre_mag)), F(g.r.randint(-centre_mag, centre_mag)))
    k = g.choice([F(1), F(-1), F(2), F(-1, 2), F(4)])
    if kind in (0, 1):
        a, b = small(g, *sizes), small(g, *sizes)
        if kind == 0 and g.chance(0.15):
            b = a
        local = [[b * b, 0, 0], [0, (a * a if kind == 0 else -a * a), 0], [0, 0, -a * a * b * b]]
        local = [[F(x) * k for x in row] for row in local]
        return ConicCase(kind, coefficients(to_global(local, centre, unit)), centre=centre, unit=unit, a=a, b=b)
    if kind == 2:
        p = small(g, *sizes) / 4 * g.choice([1, -1])
        # X^2 = 4pY in the frame: vertex at the centre, focus at (0, p).
        local = [[F(1) * k, 0, 0], [0, 0, -2 * p * k], [0, -2 * p * k, 0]]
        local = [[F(x) for x in row] for row in local]
        vertex = centre
        focus = to_world((F(0), p), centre, unit)
        return ConicCase(2, coefficients(to_global(local, centre, unit)), centre=centre, unit=unit, vertex=vertex,
                         focus=focus)
    if kind == 3:
        # (Y - m1 X)(Y - m2 X) about the centre, or X (Y - m X) with b = 0.
        # Small coefficients: the value at the centre must come out below the
        # absolute 1e-10, and the built-in backend keeps 13 digits.
        k = g.choice([F(1), F(-1)])
        m1 = F(g.r.randint(-20, 20), 10)
        m2 = m1
        while m2 == m1:
            m2 = F(g.r.randint(-20, 20), 10)
        if g.chance(0.3):
            local = [[-m1 * k, k / 2, 0], [k / 2, F(0), 0], [0, 0, 0]]
        else:
            local = [[m1 * m2 * k, -(m1 + m2) * k / 2, 0], [-(m1 + m2) * k / 2, k, 0], [0, 0, 0]]
        local = [[F(x) for x in row] for row in local]
        # Axis-aligned, so that b = 0 really reaches the kernel.
        centre = (F(g.r.randint(-2, 2)), F(g.r.randint(-2, 2)))
        return ConicCase(3, coefficients(to_global(local, centre, (F(1), F(0)))), centre=centre)
    # No curve: x^2 + y^2 + r^2 = 0, a double line's neighbours, parallel lines.
    r = small(g, *sizes)
    choice = g.r.randint(0, 2)
    if choice == 0:
        local = [[k, 0, 0], [0, k, 0], [0, 0, k * r * r]]
    elif choice == 1:
        local = [[k, 0, 0], [0, 0, 0], [0, 0, -k * r * r]]  # X^2 = r^2: two parallel lines
    else:
        local = [[k, 0, 0], [0, k, 0], [0, 0, 0]]  # a point: no real lines
    local = [[F(x) for x in row] for row in local]
    return ConicCase(4, coefficients(to_global(local, centre, unit)), centre=centre)




# ---------------------------------------------------------------- the analysis on 40-digit numbers

def ref_parabola(co):
    """Vertex and focus of a parabola from its geometry, or None."""
    with decimal.localcontext(CTX):
        a, b, h, g, f, c = (d40(x) for x in co)
        sigma = a + b
        if abs(sigma) < NEAR_D:
            return None
        alpha = sqrt(abs(a / sigma))
        beta = sqrt(abs(b / sigma))
        if h / sigma < 0:
            beta = -beta
        G = g * alpha + f * beta
        H = f * alpha - g * beta
        if abs(H / sigma) < NEAR_D:
            return None
        s0 = -G / sigma
        t0 = (G * G / sigma - c) / (2 * H)
        p = -H / (2 * sigma)
        back = lambda s, t: (alpha * s - beta * t, beta * s + alpha * t)
        return back(s0, t0), back(s0, t0 + p)


def ref_analyse(co):
    """(kind, P0, P1, P2) by the analysis rules, or (4,) when it fails."""
    with decimal.localcontext(CTX):
        a, b, h, g, f, c = (d40(x) for x in co)
        near = lambda x: abs(x) < NEAR_D
        delta = a * b - h * h
        if near(delta):
            vf = ref_parabola(co)
            if vf is None:
                return (4,)
            return (2, vf[0], vf[1], (D(0), D(0)))
        kind = 1 if delta < 0 else 0
        x0, y0 = (h * f - b * g) / delta, (h * g - a * f) / delta
        r2 = a * a + b * b + 4 * h * h - 2 * a * b
        R = D(0) if near(r2) else sqrt(r2)
        if near(h):
            v, l1, l2 = (D(1), D(0)), a, b
        else:
            vx = (a - b + R) * D("0.5") / h
            n = sqrt(vx * vx + 1)
            v, l1, l2 = (vx / n, 1 / n), (a + b + R) / 2, (a + b - R) / 2
        if near(l1) or near(l2):
            return (4,)
        cp = c + g * x0 + f * y0
        p0 = (x0, y0)
        if near(cp):
            if b == 0:
                if h == 0:
                    return (4,)
                return (3, p0, (x0, y0 + 1), (x0 + 1, y0 - a / (2 * h)))
            disc = h * h - a * b
            if not disc > 0:
                return (4,)
            root = sqrt(disc)
            return (3, p0, (x0 + 1, y0 + (-h + root) / b), (x0 + 1, y0 + (-h - root) / b))
        q1, q2 = -cp / l1, -cp / l2
        if kind == 0 and q1 < 0:
            return (4,)
        A, B = sqrt(abs(q1)), sqrt(abs(q2))
        w = (-v[1], v[0])
        along_v = (x0 + A * v[0], y0 + A * v[1])
        along_w = (x0 + B * w[0], y0 + B * w[1])
        return (kind, p0, along_w, along_v) if q1 < 0 else (kind, p0, along_v, along_w)


def consistent(case, ref):
    """None when the 40-digit analysis describes the curve the case was made from."""
    kind = ref[0]
    if kind != case.kind:
        return "made kind %d, analysed %d" % (case.kind, kind)
    if kind == 4:
        return None
    tol = D("1e-25") * dec(case.size() + 1) ** 2
    if kind == 2:
        if not points_close(ref[1], case.shape["vertex"], tol) or not points_close(ref[2], case.shape["focus"], tol):
            return "vertex or focus"
        return None
    if not points_close(ref[1], case.shape["centre"], tol):
        return "centre"
    if kind == 3:
        for p in ref[2:]:
            if abs(quad_value(case.co, p)) > tol * 100:
                return "line point off the pair"
        return None
    lengths = sorted([length(sub(ref[2], ref[1])), length(sub(ref[3], ref[1]))])
    want = sorted([dec(case.shape["a"]), dec(case.shape["b"])])
    if kind == 1:
        # P1 is the vertex: its axis has the length a of the transverse axis.
        if abs(length(sub(ref[2], ref[1])) - dec(case.shape["a"])) > tol:
            return "vertex axis"
    if any(abs(x - y) > tol for x, y in zip(lengths, want)):
        return "semi-axes %s, made %s" % (lengths, want)
    scale_ = max(abs(d40(x)) for x in case.co)
    for p in ref[2:3] if kind == 1 else ref[2:]:
        if abs(quad_value(case.co, p)) > tol * scale_:
            return "axis end off the curve"
    return None


def cancellation(co):
    """How much the value at the centre, c + g*x0 + f*y0, loses to cancellation."""
    a, b, h, g, f, c = (F(x) for x in co)
    delta = a * b - h * h
    if delta == 0:
        return 1
    x0, y0 = (h * f - b * g) / delta, (h * g - a * f) / delta
    value = c + g * x0 + f * y0
    if value == 0:
        return 1
    return max(F(1), (abs(c) + abs(g * x0) + abs(f * y0)) / abs(value))


def expect_record(ref, size):
    e = Expect(size)
    if ref[0] == 4:
        return e.int(4)
    e.int(ref[0])
    for p in ref[1:]:
        e.nums(*p)
    return e


def judge_record(ref, size, out):
    """A kind-4 answer prints its points as the failed analysis left them: only the kind counts."""
    if ref[0] == 4:
        return judge(Expect().int(4), out[:1])
    return judge(expect_record(ref, size), out)


# ---------------------------------------------------------------- family: conics

def k_analyse(g, i):
    case = make_conic(g, i)
    ref = ref_analyse(case.co)
    msg = consistent(case, ref)
    if msg:
        raise AssertionError("harness: %s for %s" % (msg, case.co))
    size = case.size() * 100 * cancellation(case.co)
    return "ConicAnalyse", args_text(case.co), lambda out: judge_record(ref, size, out)


def k_matrix(g, i):
    case = make_conic(g, i, kinds=[0, 1, 2, 3])
    m_in = sym_matrix(case.co)
    top = max(abs(x) for x in case.co)
    def check(out):
        msg = judge(Expect().int(case.kind), out[:1])
        if msg:
            return msg
        got = got_numbers(out, 1, 9)
        if got is None:
            return "special numbers in the matrix"
        flat_in = [d40(x) for row in m_in for x in row]
        j = max(range(9), key=lambda n: abs(flat_in[n]))
        ratio = got[j] / flat_in[j]
        size = max(abs(x) for x in got)
        for n in range(9):
            if abs(got[n] - ratio * flat_in[n]) > dec(TOL) * size * 1000:
                return "entry %d is %s, not %s times the equation's %s" % (n, got[n], ratio, flat_in[n])
        return None
    if top == 0:
        return None
    return "ConicMatrix", args_text(case.co), check


# Linear parts with small entries and exact inverses (det 1, 2, 4 or 5 up to sign).
LINEAR_PARTS = [m for m in ([[F(a), F(b)], [F(c), F(d)]] for a in range(-3, 4) for b in range(-3, 4)
                            for c in range(-3, 4) for d in range(-3, 4))
                if abs(m[0][0] * m[1][1] - m[0][1] * m[1][0]) in (1, 2, 4, 5)]


def small_invertible(g):
    """An exact map with a linear part of condition at most 30 and a translation of at most 10."""
    while True:
        lin = g.choice(LINEAR_PARTS)
        det = lin[0][0] * lin[1][1] - lin[0][1] * lin[1][0]
        inv = [[lin[1][1] / det, -lin[0][1] / det], [-lin[1][0] / det, lin[0][0] / det]]
        norm = lambda m: max(abs(m[0][0]) + abs(m[0][1]), abs(m[1][0]) + abs(m[1][1]))
        if norm(lin) * norm(inv) <= 30:
            break
    t = (F(g.r.randint(-10, 10)), F(g.r.randint(-10, 10)))
    m = [[lin[0][0], lin[0][1], t[0]], [lin[1][0], lin[1][1], t[1]], [F(0), F(0), F(1)]]
    ti = (-(inv[0][0] * t[0] + inv[0][1] * t[1]), -(inv[1][0] * t[0] + inv[1][1] * t[1]))
    mi = [[inv[0][0], inv[0][1], ti[0]], [inv[1][0], inv[1][1], ti[1]], [F(0), F(0), F(1)]]
    return m, mi, norm(lin) * norm(inv)


def k_transform(g, i):
    case = make_conic(g, i, sizes=(F(1), 6), centre_mag=10, kinds=[0, 1, 2])
    m, q, cond = small_invertible(g)
    numbers = [m[r][c] for r in range(2) for c in range(3)] + [q[r][c] for r in range(2) for c in range(3)]
    with decimal.localcontext(CTX):
        carried = mat_mul3(transpose(q), mat_mul3(sym_matrix(case.co), q))
        if case.kind in (0, 1):
            # The kernel carries the matrix ToMatrix writes, whose value at the
            # centre is negative; the analysis reads a matrix of the other sign
            # along its other eigenvector.
            a, b, h, g_, f, c = coefficients(carried)
            delta = a * b - h * h
            x0, y0 = (h * f - b * g_) / delta, (h * g_ - a * f) / delta
            if c + g_ * x0 + f * y0 > 0:
                carried = [[-x for x in row] for row in carried]
    ref = ref_analyse(coefficients(carried))
    if ref[0] != case.kind:
        raise AssertionError("harness: an affine map changed the kind of %s" % (case.co,))
    # Analysis, matrix, carrying and analysis again: the eigenvalues of an
    # eccentric image lose digits to cancellation in (a + b - R)/2.
    size = mag(*[x for p in ref[1:] for x in p], case.size()) * cond * cond * 100
    return "ConicTransform", args_text(case.co, numbers), lambda out: judge_record(ref, size, out)


def term_text(value, name, first):
    """The term as the equation text appends it (integers of up to 4 digits)."""
    v = int(value)
    if v == 0:
        return "", first
    sign = "-" if v < 0 else ("" if first else "+")
    body = name if abs(v) == 1 and name else str(abs(v)) + ("*" + name if name else "")
    return sign + body, False


def k_text(g, i):
    a, b = F(g.r.randint(1, 9)), F(g.r.randint(1, 9))
    kind = g.choice([0, 1, 1])
    opens_up = kind == 1 and g.chance(0.5)
    k = g.choice([F(1), F(2), F(-1), F(1, 4)])
    if kind == 0:
        terms = (b * b, a * a, -a * a * b * b)
    elif opens_up:
        terms = (-b * b, a * a, -a * a * b * b)  # y^2/b^2 - x^2/a^2 = 1
    else:
        terms = (b * b, -a * a, -a * a * b * b)
    co = (terms[0] * k, terms[1] * k, F(0), F(0), F(0), terms[2] * k)
    want, first = "", True
    for value, name in zip(terms, ["x^2", "y^2", ""]):
        piece, first = term_text(value, name, first)
        want += piece
    want += "=0"
    return "ConicText", args_text(co), lambda out: judge(Expect().int(kind).word(want), out)


# ---------------------------------------------------------------- family: solvers

def frac_solve(a, b):
    """Gaussian elimination on fractions: x, or None when singular."""
    n = len(a)
    m = [[F(x) for x in row] + [F(b[i])] for i, row in enumerate(a)]
    for k in range(n):
        p = next((r for r in range(k, n) if m[r][k] != 0), None)
        if p is None:
            return None
        m[k], m[p] = m[p], m[k]
        for r in range(n):
            if r != k and m[r][k] != 0:
                f = m[r][k] / m[k][k]
                m[r] = [x - f * y for x, y in zip(m[r], m[k])]
    return [m[i][n] / m[i][i] for i in range(n)]


def inverse_norm(a):
    n = len(a)
    cols = [frac_solve(a, [F(1) if r == c else F(0) for r in range(n)]) for c in range(n)]
    return max(sum(abs(cols[c][r]) for c in range(n)) for r in range(n))


def k_linear(g, i):
    n = g.r.randint(1, 6)
    mode = g.r.randint(0, 1)
    kind = g.r.randint(0, 3)
    if kind == 3 and n >= 3:
        # Column 1 a multiple of column 0 whose pivot has an exact reciprocal:
        # the elimination clears column 1 exactly and finds no pivot there.
        col0 = [F(g.choice([1, 2, 4, 5, 8, -1, -2, -4, -5, -8])) for _ in range(n)]
        m = F(g.r.randint(-3, 3))
        a = [[col0[r], m * col0[r]] + [F(g.r.randint(-9, 9)) for _ in range(n - 2)] for r in range(n)]
        b = [F(g.r.randint(-9, 9)) for _ in range(n)]
        want = Expect().int(1).int(1).nums(*([F(7)] * n))
    elif kind == 2 and n >= 2:
        a = [[F(0)] + [F(g.r.randint(-9, 9)) for _ in range(n - 1)] for _ in range(n)]
        b = [F(g.r.randint(-9, 9)) for _ in range(n)]
        want = Expect().int(1).int(1).nums(*([F(7)] * n))
    else:
        a = [[F(g.r.randint(-9, 9)) for _ in range(n)] for _ in range(n)]
        b = [F(g.r.randint(-20, 20)) for _ in range(n)]
        x = frac_solve(a, b)
        if x is None:
            return None
        cond = max(sum(abs(v) for v in row) for row in a) * inverse_norm(a)
        if cond > 10**4:
            return None
        want = Expect(cond * mag(*x, 1) * 10).int(0).int(0).nums(*x)
    args = [mode] + [v for r in range(n) for v in a[r] + [b[r]]]
    return "SolveLinear%d" % n, args_text(*args), lambda out: judge(want, out)


def k_solve3(g, i):
    a = [[F(g.r.randint(-9, 9)) for _ in range(3)] for _ in range(3)]
    b = [F(g.r.randint(-20, 20)) for _ in range(3)]
    if i % 3 == 0:
        # A row the sum of the others: singular, however the pivots fall.
        a[2] = [a[0][j] + a[1][j] for j in range(3)]
        b[2] = b[0] + b[1] + F(g.r.randint(0, 3))
        x = None
    else:
        x = frac_solve(a, b)
        if x is None:
            return None
        cond = max(sum(abs(v) for v in row) for row in a) * inverse_norm(a)
        if cond > 10**4:
            return None
    want = Expect().int(1).nums(0, 0, 0) if x is None else Expect(cond * mag(*x, 1) * 10).int(0).nums(*x)
    if x is None and (frac_solve([r[:2] for r in a[:2]], b[:2]) is None):
        return None
    args = [v for r in range(3) for v in a[r] + [b[r]]]
    return "Solve3", args_text(*args), lambda out: judge(want, out)


def line_points(co, line):
    """The real points of the conic on the line a*x + b*y + c = 0 (40 digits), or None near a tangency."""
    a, b, c = line
    with decimal.localcontext(CTX):
        # A point and a direction of the line, exactly.
        if b != 0:
            p0, d = (F(0), -c / b), (F(1), -a / b)
        else:
            p0, d = (-c / a, F(0)), (F(0), F(1))
        A, B, H, G, Fc, C = co
        q2 = A * d[0] ** 2 + B * d[1] ** 2 + 2 * H * d[0] * d[1]
        q1 = 2 * (A * p0[0] * d[0] + B * p0[1] * d[1] + H * (p0[0] * d[1] + p0[1] * d[0]) + G * d[0] + Fc * d[1])
        q0 = A * p0[0] ** 2 + B * p0[1] ** 2 + 2 * H * p0[0] * p0[1] + 2 * G * p0[0] + 2 * Fc * p0[1] + C
        size = max(abs(q2), abs(q1), abs(q0), F(1))
        if q2 == 0:
            if q1 == 0:
                return None
            t = -q0 / q1
            return [(p0[0] + t * d[0], p0[1] + t * d[1])]
        if abs(q2) < size / 10**6:
            return None
        disc = q1 * q1 - 4 * q2 * q0
        if disc == 0:
            t = -q1 / (2 * q2)
            return [(p0[0] + t * d[0], p0[1] + t * d[1])]
        if abs(disc) < size * size / 10**5:
            return None
        if disc < 0:
            return []
        w = sqrt(disc)
        ts = [(-dec(q1) + w) / dec(2 * q2), (-dec(q1) - w) / dec(2 * q2)]
        return [(dec(p0[0]) + t * dec(d[0]), dec(p0[1]) + t * dec(d[1])) for t in ts]


def same_point_sets(got, want, tol):
    if len(got) != len(want):
        return False
    if not got:
        return True
    if len(got) == 1:
        return points_close(got[0], want[0], tol)
    return (points_close(got[0], want[0], tol) and points_close(got[1], want[1], tol)) or \
        (points_close(got[0], want[1], tol) and points_close(got[1], want[0], tol))


def sympy_line_conic(co, line):
    x, y = sympy.symbols("x y", real=True)
    a, b, h, g, f, c = (sym(v) for v in co)
    eqs = [a * x * x + b * y * y + 2 * h * x * y + 2 * g * x + 2 * f * y + c, sym(line[0]) * x + sym(line[1]) * y +
           sym(line[2])]
    return [(D(str(sympy.N(s[x], 30))), D(str(sympy.N(s[y], 30)))) for s in sympy.solve(eqs, [x, y], dict=True)
            if s[x].is_real and s[y].is_real]


def k_conic_line(g, i):
    case = make_conic(g, i, sizes=(F(1), 10), centre_mag=10, kinds=[0, 1, 2, 3])
    if i % 5 == 0 and case.kind in (0, 1):
        # The tangent at a rational point of the curve: one point.
        local = tangent_at(g, case.kind, case.shape["a"], case.shape["b"])
        line = line_to_global(local, case.shape["centre"], case.shape["unit"])
    else:
        line = (F(g.r.randint(-5, 5)), F(g.r.randint(-5, 5)), F(g.r.randint(-40, 40)))
        if line[0] == 0 and line[1] == 0:
            return None
    pts = line_points(case.co, line)
    if pts is None:
        return None
    size = mag(case.size(), *line) * 10**3
    def check(out):
        msg = judge(Expect().int(len(pts)).int(0), out[:2])
        if msg:
            return msg
        got = []
        for k in range(len(pts)):
            p = got_numbers(out, 2 + 2 * k, 2)
            if p is None:
                return "special numbers among the points"
            got.append(p)
        untouched = got_numbers(out, 2 + 2 * len(pts), 4 - 2 * len(pts))
        if untouched is None or any(v != 7 for v in untouched):
            return "outputs beyond the count were written"
        if not same_point_sets(got, pts, dec(TOL) * dec(size)):
            return "points %s, expected %s" % (got, pts)
        if len(pts) == 2 and CHECKS.take("line-conic"):
            sp = sympy_line_conic(case.co, line)
            if not same_point_sets(got, sp, dec(TOL) * dec(size)):
                return "SymPy finds %s" % (sp,)
        return None
    return "ConicLine", args_text(case.co, line), check


def k_projective(g, i):
    case = make_conic(g, i, sizes=(F(1), 6), centre_mag=5, kinds=[0, 1, 2])
    l = (F(g.r.randint(-4, 4)), F(g.r.randint(-4, 4)), F(g.r.randint(-9, 9)))
    if l == (0, 0, 0):
        return None
    m = sym_matrix(case.co)
    form = lambda u, v: sum(u[r] * m[r][s] * v[s] for r in range(3) for s in range(3))
    cross3 = lambda u, v: [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
    unit3 = lambda j: [F(1) if k == j else F(0) for k in range(3)]
    # The points of the line with one coordinate 0: the kernel keeps one
    # coordinate at 1 and cannot find such a point when it is on the conic.
    if any(form(cross3(l, unit3(j)), cross3(l, unit3(j))) == 0 for j in range(3) if cross3(l, unit3(j)) != [0, 0, 0]):
        return None
    # Two points spanning the line in the plane of homogeneous points.
    j = max(range(3), key=lambda k: abs(l[k]))
    basis = [cross3(l, unit3(k)) for k in range(3) if k != j]
    q2, q1, q0 = form(basis[0], basis[0]), 2 * form(basis[0], basis[1]), form(basis[1], basis[1])
    disc = q1 * q1 - 4 * q2 * q0
    top = max(abs(q2), abs(q1), abs(q0))
    if disc != 0 and abs(disc) < top * top / 10**5:
        return None
    if q2 == 0 and q0 == 0 and q1 == 0:
        return None
    count = 2 if disc > 0 else 1 if disc == 0 else 0
    def check(out):
        got_count = parse(out[0]) if out else None
        if got_count != count or parse(out[1]) != 0:
            return "count %s flag %s, expected %d and 0" % (out[:1], out[1:2], count)
        for k in range(count):
            v = got_numbers(out, 2 + 3 * k, 3)
            if v is None:
                return "special numbers"
            if not any(x == 1 for x in v):
                return "no coordinate is 1 in %s" % (v,)
            on_line = sum(dec(l[j]) * v[j] for j in range(3))
            size = max(abs(x) for x in v) ** 2 * max(abs(dec(x)) for row in m for x in row)
            on_conic = sum(v[r] * dec(m[r][s]) * v[s] for r in range(3) for s in range(3))
            if abs(on_line) > dec(TOL) * max(abs(x) for x in v) * 10 or abs(on_conic) > dec(TOL) * size * 10**3:
                return "point %d %s off the line (%s) or the conic (%s)" % (k, v, on_line, on_conic)
        if count == 2:
            a_, b_ = got_numbers(out, 2, 3), got_numbers(out, 5, 3)
            crossed = [a_[1] * b_[2] - a_[2] * b_[1], a_[2] * b_[0] - a_[0] * b_[2], a_[0] * b_[1] - a_[1] * b_[0]]
            if max(abs(x) for x in crossed) < D("1e-6") * max(abs(x) for x in a_ + b_) ** 2:
                return "the two points are one"
        return None
    return "ConicLineProjective", args_text(case.co, l), check


def k_planes(g, i):
    co = [F(g.r.randint(-5, 5)) for _ in range(6)]
    m = sym_matrix(co)
    e1 = [F(g.r.randint(-5, 5)) for _ in range(4)]
    e2 = [F(g.r.randint(-5, 5)) for _ in range(4)]
    n1, n2 = e1[:3], e2[:3]
    d = [n1[1] * n2[2] - n1[2] * n2[1], n1[2] * n2[0] - n1[0] * n2[2], n1[0] * n2[1] - n1[1] * n2[0]]
    if all(x == 0 for x in d):
        if all(x == 0 for x in n1) or all(x == 0 for x in n2):
            return None
        want = Expect().int(0).int(1).nums(*([F(7)] * 6))
        return "QuadricPlanes", args_text(co, e1, e2), lambda out: judge(want, out)
    # A point of both planes: solve with the coordinate of largest |d| set to 0.
    j = max(range(3), key=lambda k: abs(d[k]))
    rest = [k for k in range(3) if k != j]
    sol = frac_solve([[n1[rest[0]], n1[rest[1]]], [n2[rest[0]], n2[rest[1]]]], [e1[3], e2[3]])
    p = [F(0)] * 3
    p[rest[0]], p[rest[1]] = sol
    form = lambda u, v: sum(u[r] * m[r][s] * v[s] for r in range(3) for s in range(3))
    q2, q1, q0 = form(d, d), 2 * form(p, d), form(p, p)
    top = max(abs(q2), abs(q1), abs(q0), F(1))
    if abs(q2) < top / 10**4:
        return None
    disc = q1 * q1 - 4 * q2 * q0
    if disc != 0 and abs(disc) < top * top / 10**4:
        return None
    if disc < 0:
        pts = []
    elif disc == 0:
        pts = [[x + (-q1 / (2 * q2)) * y for x, y in zip(p, d)]]
    else:
        w = sqrt(disc)
        ts = [(-dec(q1) + w) / dec(2 * q2), (-dec(q1) - w) / dec(2 * q2)]
        pts = [[dec(x) + t * dec(y) for x, y in zip(p, d)] for t in ts]
    size = mag(*[x for q in pts for x in q], 1) * 10**3
    def check(out):
        msg = judge(Expect().int(len(pts)).int(0), out[:2])
        if msg:
            return msg
        got = [got_numbers(out, 2 + 3 * k, 3) for k in range(len(pts))]
        if any(v is None for v in got):
            return "special numbers"
        tol = dec(TOL) * dec(size)
        close = lambda u, v: all(abs(d40(a) - d40(b)) <= tol for a, b in zip(u, v))
        if len(pts) == 1 and not close(got[0], pts[0]):
            return "point %s, expected %s" % (got[0], pts[0])
        if len(pts) == 2 and not ((close(got[0], pts[0]) and close(got[1], pts[1])) or
                                  (close(got[0], pts[1]) and close(got[1], pts[0]))):
            return "points %s, expected %s" % (got, pts)
        return None
    return "QuadricPlanes", args_text(co, e1, e2), check


# ---------------------------------------------------------------- family: foci

TRIPLES = [(3, 4, 5), (5, 12, 13), (8, 15, 17), (7, 24, 25), (20, 21, 29)]


def foci_case(g, kind):
    """Foci, the semi-axis b across the focal axis, and the exact record."""
    leg1, leg2, hyp = g.choice(TRIPLES)
    k = F(g.r.randint(1, 8), g.choice([1, 2, 4, 5]))
    u = g.choice(UNITS)
    w = (-u[1], u[0])
    centre = (F(g.r.randint(-20, 20)), F(g.r.randint(-20, 20)))
    if kind == 0:
        c, b, s = leg1 * k, leg2 * k, hyp * k  # s^2 = b^2 + c^2
    else:
        c, s, b = hyp * k, leg1 * k, leg2 * k  # s^2 = c^2 - b^2
    f1, f2 = sub(centre, scale(u, c)), add(centre, scale(u, c))
    record = (centre, add(centre, scale(u, s)), add(centre, scale(w, b)))
    return f1, f2, b, record


def k_from_foci(g, i):
    kind = g.choice([0, 1])
    f1, f2, b, record = foci_case(g, kind)
    size = mag(f1, f2, b)
    want = Expect(size).int(kind).nums(*[x for p in record for x in p])
    return "FromFoci", args_text(f1, f2, b, kind), lambda out: judge(want, out)


def k_from_foci_point(g, i):
    kind = g.choice([0, 1])
    f1, f2 = g.pt(20), g.pt(20)
    if f1 == f2:
        return None
    p = g.pt(30)
    with decimal.localcontext(CTX):
        d1, d2 = length(sub(p, f1)), length(sub(p, f2))
        c = length(sub(f1, f2)) / 2
        a = (d1 + d2) / 2 if kind == 0 else abs(d1 - d2) / 2
        b2 = a * a - c * c if kind == 0 else c * c - a * a
        if b2 < D("1e-6"):
            return None
        b = sqrt(b2)
        s = sqrt(b * b + c * c) if kind == 0 else sqrt(c * c - b * b)
        dvec = sub(f2, f1)
        n = length(dvec)
        u = (dec(dvec[0]) / n, dec(dvec[1]) / n)
        w = (-u[1], u[0])
        m = (dec(f1[0] + f2[0]) / 2, dec(f1[1] + f2[1]) / 2)
        record = (m, (m[0] + s * u[0], m[1] + s * u[1]), (m[0] + b * w[0], m[1] + b * w[1]))
    # b is the root of a difference: its digits go as (a^2 + c^2) / b^2.
    size = dec(mag(f1, f2, p)) * 10 * max(D(1), (a * a + c * c) / b2)
    want = Expect(size).int(kind).nums(*[x for q in record for x in q])
    return "FromFociPoint", args_text(f1, f2, p, kind), lambda out: judge(want, out)


def record_case(g, kind):
    """An exact record of the kind: (P0, P1, P2), with its shape."""
    if kind == 2:
        u = g.choice(UNITS)
        p = F(g.r.randint(1, 40), 4)
        v = (F(g.r.randint(-20, 20)), F(g.r.randint(-20, 20)))
        return (v, add(v, scale(u, p)), (F(0), F(0))), dict(vertex=v, focus=add(v, scale(u, p)))
    f1, f2, b, record = foci_case(g, kind)
    return record, dict(f1=f1, f2=f2)


def k_point_at(g, i):
    kind = i % 3
    record, shape = record_case(g, kind)
    if kind == 0:
        t = F(g.r.randint(0, 999), 1000)
    elif kind == 1:
        t = F(g.r.randint(5, 595), 100) * g.choice([1, -1])
    else:
        t = F(g.r.randint(-500, 500), 100)
    size = mag(*record) * 10**3
    def check(out):
        msg = judge(Expect().int(0), out[:1])
        if msg:
            return msg
        p = got_numbers(out, 1, 2)
        if p is None:
            return "special numbers"
        with decimal.localcontext(CTX):
            tol = dec(TOL) * dec(size)
            if kind == 2:
                f, v = shape["focus"], shape["vertex"]
                axis = (d40(v[0] - f[0]), d40(v[1] - f[1]))
                n = length(axis)
                # The directrix: through 2*vertex - focus, normal along the axis.
                base = (2 * d40(v[0]) - d40(f[0]), 2 * d40(v[1]) - d40(f[1]))
                to_dir = abs(((p[0] - base[0]) * axis[0] + (p[1] - base[1]) * axis[1]) / n)
                to_focus = length((p[0] - d40(f[0]), p[1] - d40(f[1])))
                if abs(to_dir - to_focus) > tol:
                    return "%s is %s from the focus, %s from the directrix" % (p, to_focus, to_dir)
                return None
            r1 = length((p[0] - d40(shape["f1"][0]), p[1] - d40(shape["f1"][1])))
            r2 = length((p[0] - d40(shape["f2"][0]), p[1] - d40(shape["f2"][1])))
            two_a = 2 * length(sub(record[1], record[0]))
            value = r1 + r2 if kind == 0 else abs(r1 - r2)
            if abs(value - two_a) > tol:
                return "focal %s %s, 2a = %s" % ("sum" if kind == 0 else "difference", value, two_a)
            if kind == 1:
                # The branch: t >= 0 nearer the second focus (P1's side).
                if (t >= 0) != (r2 < r1):
                    return "the point %s lies on the other branch" % (p,)
        return None
    return "ConicPointAt", args_text(*record, kind, t), check


def exact_point_of(record, kind, t):
    """The point of parameter t on an exact record, 40 digits."""
    with decimal.localcontext(CTX):
        p0, p1, p2 = [(d40(p[0]), d40(p[1])) for p in record]
        u = (p1[0] - p0[0], p1[1] - p0[1])
        A = sqrt(u[0] * u[0] + u[1] * u[1])
        if kind == 2:
            e = (u[0] / A, u[1] / A)
            n = (e[1], -e[0])  # the x axis of the standard frame turned with the axis
            s4 = 4 * A
            q = (dec(t), dec(t) * dec(t))
            return (p0[0] + s4 * (q[0] * n[0] + q[1] * e[0]), p0[1] + s4 * (q[0] * n[1] + q[1] * e[1]))
        e = (u[0] / A, u[1] / A)
        w = (-e[1], e[0])
        B = sqrt((p2[0] - p0[0]) ** 2 + (p2[1] - p0[1]) ** 2)
        if kind == 0:
            theta = sym(F(t)) * 2 * sympy.pi
            q = (D(str(sympy.cos(theta).evalf(40))), D(str(sympy.sin(theta).evalf(40))))
        else:
            s = sym(F(t) - 3 if t >= 0 else F(t) + 3)
            ch, sh = D(str(sympy.cosh(s).evalf(40))), D(str(sympy.sinh(s).evalf(40)))
            q = (ch if t >= 0 else -ch, sh)
        return (p0[0] + A * q[0] * e[0] + B * q[1] * w[0], p0[1] + A * q[0] * e[1] + B * q[1] * w[1])


def k_parameter_of(g, i):
    kind = i % 3
    record, _ = record_case(g, kind)
    if kind == 0:
        t = F(g.r.randint(10, 990), 1000)
    elif kind == 1:
        t = F(g.r.randint(20, 580), 100) * g.choice([1, -1])
    else:
        t = F(g.r.randint(-300, 300), 100)
    p = exact_point_of(record, kind, t)
    q = (rounded(p[0]), rounded(p[1]))
    # A point cut to 15 digits moves its parameter by about the cut over the
    # curve's speed there; the hyperbola's slows down far out.
    size = mag(*record) * 10**4
    return "ConicParameterOf", args_text(*record, kind, q), lambda out: judge(Expect(size).num(t), out)


def k_foci(g, i):
    kind = i % 3
    record, shape = record_case(g, kind)
    if kind in (0, 1) and g.chance(0.5):
        # The same conic named by its other axis ends: P1 on the shorter axis.
        record = (record[0], record[2], record[1]) if kind == 0 else record
    with decimal.localcontext(CTX):
        p0, p1, p2 = [(d40(p[0]), d40(p[1])) for p in record]
        A = length(sub(p1, p0))
        B = length(sub(p2, p0))
        u = sub(p1, p0)
        u = (u[0] / A, u[1] / A)
        e = D(0)
        if kind == 1:
            e = sqrt(A * A + B * B)
        elif kind == 0:
            if B > A:
                A, B = B, A
                u = (-u[1], u[0])
            e = sqrt(A * A - B * B)
        want = [(p0[0] - e * u[0], p0[1] - e * u[1]), (p0[0] + e * u[0], p0[1] + e * u[1])]
    if kind in (0, 1):
        truth = {tuple(d40(x) for x in shape["f1"]), tuple(d40(x) for x in shape["f2"])}
        got = {tuple(CTX.plus(x) for x in p) for p in want}
        if not all(any(points_close(a, b, D("1e-30")) for b in truth) for a in got):
            raise AssertionError("harness: foci of %s" % (record,))
    size = mag(*record) * 10
    def check(out):
        msg = judge(Expect(size).nums(*want[0], *want[1]), out)
        if msg is None and kind == 0 and CHECKS.take("foci"):
            # SymPy's foci of the same ellipse in its own frame: the focal distance.
            foci = sympy.Ellipse(sympy.Point(0, 0), sympy.Rational(str(CTX15.plus(A))),
                                 sympy.Rational(str(CTX15.plus(B)))).foci
            focal = D(str(abs(foci[0].x).evalf(30)))
            if abs(focal - e) > D("1e-12") * dec(size):
                return "SymPy's focal distance %s, expected %s" % (focal, e)
        return msg
    return "ConicFoci", args_text(*record, kind), check


# ---------------------------------------------------------------- family: tangents

def dual_value(co, l):
    """l^T adj(M) l for the conic's matrix: 0 exactly when l touches it."""
    m = [[d40(x) for x in row] for row in sym_matrix(co)]
    adj = [[m[(j + 1) % 3][(i + 1) % 3] * m[(j + 2) % 3][(i + 2) % 3] - m[(j + 1) % 3][(i + 2) % 3] *
            m[(j + 2) % 3][(i + 1) % 3] for j in range(3)] for i in range(3)]
    v = [d40(x) for x in l]
    size = max(abs(x) for row in adj for x in row) * max(abs(x) for x in v) ** 2
    return sum(v[i] * adj[i][j] * v[j] for i in range(3) for j in range(3)), size


# Points (cosh, sinh) of x^2 - y^2 = 1 with terminating decimals.
HYPERBOLA_POINTS = [(F(1), F(0)), (F(5, 4), F(3, 4)), (F(17, 8), F(15, 8)), (F(41, 40), F(9, 40))]


def tangent_at(g, kind, a, b, p=None):
    """The frame's tangent at a rational point of the standard curve, scaled to exact decimals."""
    if kind == 0:
        cs = g.choice(SHORT_UNITS)
        return (cs[0] * b, cs[1] * a, -a * b)
    if kind == 1:
        ch, sh = g.choice(HYPERBOLA_POINTS)
        ch *= g.choice([1, -1])
        sh *= g.choice([1, -1])
        return (ch * b, -sh * a, -a * b)
    x1 = F(g.r.randint(-6, 6), 2)
    return (x1, -2 * p, -x1 * x1 / 2)


def k_is_tangent(g, i):
    kind = i % 4
    if kind == 3:
        # Line pairs have no dual conic: never tangent.
        centre = (F(g.r.randint(-5, 5)), F(g.r.randint(-5, 5)))
        record = (centre, add(centre, (F(1), F(g.r.randint(-3, 3)))), add(centre, (F(1), F(g.r.randint(4, 6)))))
        line = (F(g.r.randint(-3, 3)), F(1), F(g.r.randint(-5, 5)))
        return "ConicIsTangent", args_text(*record, 3, line), lambda out: judge(Expect().int(0), out)
    # Small conics near the origin: the test is an absolute 1e-10 on the dual
    # conic's value, which grows with the square of the coefficients.
    u = g.choice(SHORT_UNITS)
    centre = (F(g.r.randint(-2, 2)), F(g.r.randint(-2, 2)))
    w = (-u[1], u[0])
    if kind == 2:
        p = F(g.choice([1, 2, 3, 4, 5]), 4)
        record = (centre, add(centre, scale(w, p)), (F(0), F(0)))
        local = tangent_at(g, 2, None, None, p)
    else:
        a = F(g.choice([2, 4, 5, 8, 10]), 4)
        b = F(g.choice([2, 4, 5, 8, 10]), 4)
        record = (centre, add(centre, scale(u, a)), add(centre, scale(w, b)))
        local = tangent_at(g, kind, a, b)
    line = line_to_global(local, centre, u)
    moved = g.chance(0.5)
    if moved:
        line = (line[0], line[1], line[2] + F(g.choice([1, -1]), 20) * max(abs(line[0]), abs(line[1])))
    # Normalised as the figures' lines are, cut to 15 digits: the cut moves
    # the line by far less than the test's tolerance.
    n = length(line[:2])
    line = tuple(rounded(dec(x) / n) for x in line)
    return "ConicIsTangent", args_text(*record, kind, line), lambda out: judge(Expect().int(0 if moved else 1), out)


def k_tangents_from_point(g, i):
    case = make_conic(g, i, sizes=(F(1), 5), centre_mag=5, kinds=[0, 1, 2])
    p = (F(g.r.randint(-12, 12)), F(g.r.randint(-12, 12)))
    co = case.co
    if abs(quad_value(co, p)) < D("1e-3") * max(abs(d40(x)) for x in co):
        return None
    m = sym_matrix(co)
    polar = tuple(sum(m[r][s] * v for s, v in enumerate((p[0], p[1], F(1)))) for r in range(3))
    if polar[0] == 0 and polar[1] == 0:
        return None
    contacts = line_points(co, polar)
    if contacts is None:
        return None
    def check(out):
        msg = judge(Expect().int(len(contacts)), out[:1])
        if msg:
            return msg
        for k in range(len(contacts)):
            l = got_numbers(out, 1 + 3 * k, 3)
            if l is None:
                return "special numbers"
            if abs(l[0] * l[0] + l[1] * l[1] - 1) > D("1e-10"):
                return "line %d is not normalised" % k
            through = l[0] * dec(p[0]) + l[1] * dec(p[1]) + l[2]
            value, size = dual_value(co, l)
            if abs(through) > dec(TOL) * dec(mag(p)) * 100 or abs(value) > dec(TOL) * size * 10**3:
                return "line %d %s: %s from the point, dual value %s" % (k, l, through, value)
            if not any(abs(l[0] * d40(c[0]) + l[1] * d40(c[1]) + l[2]) <= dec(TOL) * dec(mag(p, case.size())) * 10**3
                       for c in contacts):
                return "line %d misses the contact points %s" % (k, contacts)
        if len(contacts) == 2 and CHECKS.take("tangents-from-point"):
            sp = sympy_line_conic(co, polar)
            if len(sp) != 2:
                return "SymPy finds %d contact points" % len(sp)
        return None
    return "TangentsFromPoint", args_text(co, p), check


def k_common_tangent(g, i):
    a, b = g.pt(50), g.pt(50)
    r1 = g.num(30, 1)
    r2 = g.num(30, 1)
    kind = g.choice([1, 0, -1])
    fallback = (F(0), F(1), F(5))
    if i % 13 == 0:
        r1 = r2 = F(0)
    if i % 17 == 0:
        b = a
    D_ = sub(b, a) if kind == 1 else sub(a, b)
    delta = r1 - r2 if kind == 1 else r2 - r1
    q = dot(D_, D_)
    if r1 == 0 and r2 == 0:
        if a == b:
            want = Expect(mag(a)).int(0).nums(0, 1, -a[1])
        else:
            d = sub(b, a) if kind > 0 else sub(a, b)
            n = length(d)
            nn = (-dec(d[1]) / n, dec(d[0]) / n)
            want = Expect(mag(a, b)).int(0).nums(nn[0], nn[1], -(nn[0] * dec(a[0]) + nn[1] * dec(a[1])))
        return "CommonTangent", args_text(a, r1, b, r2, kind, fallback), lambda out: judge(want, out)
    if q == 0:
        want = Expect(mag(a, r1)).int(0).nums(0, 1, -a[1] + r1) if delta == 0 else Expect().int(1).nums(*fallback)
        return "CommonTangent", args_text(a, r1, b, r2, kind, fallback), lambda out: judge(want, out)
    e = q - delta * delta
    if abs(e) < q / 10**6:
        return None
    if e < 0:
        want = Expect().int(1).nums(*fallback)
        return "CommonTangent", args_text(a, r1, b, r2, kind, fallback), lambda out: judge(want, out)
    def check(out):
        msg = judge(Expect().int(0), out[:1])
        if msg:
            return msg
        l = got_numbers(out, 1, 3)
        if l is None:
            return "special numbers"
        tol = dec(TOL) * dec(mag(a, b, r1, r2)) * 100
        if abs(l[0] * l[0] + l[1] * l[1] - 1) > D("1e-11"):
            return "the normal is not a unit vector"
        va = l[0] * dec(a[0]) + l[1] * dec(a[1]) + l[2]
        vb = l[0] * dec(b[0]) + l[1] * dec(b[1]) + l[2]
        if abs(va - dec(r1)) > tol or abs(vb - dec(r2)) > tol:
            return "distances %s and %s, expected %s and %s" % (va, vb, r1, r2)
        # kind 1 turns the normal to the left of A->B relative to -k*D (the
        # other kinds to the right): the sign of D x n.
        turn = dec(D_[0]) * l[1] - dec(D_[1]) * l[0]
        if e > q / 10**6 and (turn < 0):
            return "the normal turns the wrong way (D x n = %s)" % turn
        return None
    return "CommonTangent", args_text(a, r1, b, r2, kind, fallback), check


# The circle solvers: lines (n, c, w, flag, side) and circles (centre, r, side).

def t_line(g):
    n = g.choice(UNITS)
    return (n[0], n[1], F(g.r.randint(-10, 10)), F(0) if g.chance(0.8) else F(g.r.randint(0, 3)),
            1 if g.chance(0.9) else 0, g.choice([1, -1]))


def t_circle(g):
    return ((F(g.r.randint(-10, 10)), F(g.r.randint(-10, 10))), F(g.r.randint(1, 40), 4), g.choice([1, -1]))


def line_row(l):
    nx, ny, c, w, flag, s = l
    return (nx, ny, F(-s) if flag else F(0), s * w - c)


def difference_row(ki, kj):
    (ci, ri, gi), (cj, rj, gj) = ki, kj
    d = sub(cj, ci)
    return (2 * d[0], 2 * d[1], 2 * (gj * rj - gi * ri), dot(d, add(ci, cj)) + (gi * ri) ** 2 - (gj * rj) ** 2)


def line_residual(l, s):
    nx, ny, c, w, flag, side = l
    value = dec(nx) * s[0] + dec(ny) * s[1] + dec(c)
    return value - dec(side) * (s[2] + dec(w)) if flag else value - dec(side) * dec(w)


def circle_residual(k, s):
    (c, r, side) = k
    return length((s[0] - dec(c[0]), s[1] - dec(c[1]))) - abs(s[2] + dec(side) * dec(r))


def solve_two_and_cone(e1, e2, k):
    """The solutions (x, y, R) of two rows and |C - Ci| = |R + g*ri|, 40 digits; None near degenerate."""
    (c, r, side) = k
    n1, n2 = e1[:3], e2[:3]
    d = [n1[1] * n2[2] - n1[2] * n2[1], n1[2] * n2[0] - n1[0] * n2[2], n1[0] * n2[1] - n1[1] * n2[0]]
    if all(x == 0 for x in d):
        return None
    j = max(range(3), key=lambda k_: abs(d[k_]))
    rest = [k_ for k_ in range(3) if k_ != j]
    sol = frac_solve([[n1[rest[0]], n1[rest[1]]], [n2[rest[0]], n2[rest[1]]]], [e1[3], e2[3]])
    p = [F(0)] * 3
    p[rest[0]], p[rest[1]] = sol
    # (x - cx)^2 + (y - cy)^2 - (R + g r)^2 along p + t d.
    off = (p[0] - c[0], p[1] - c[1], p[2] + side * r)
    q2 = d[0] ** 2 + d[1] ** 2 - d[2] ** 2
    q1 = 2 * (off[0] * d[0] + off[1] * d[1] - off[2] * d[2])
    q0 = off[0] ** 2 + off[1] ** 2 - off[2] ** 2
    top = max(abs(q2), abs(q1), abs(q0), F(1))
    if abs(q2) < top / 10**6:
        return None
    disc = q1 * q1 - 4 * q2 * q0
    if abs(disc) < top * top / 10**6:
        return None
    if disc < 0:
        return []
    w = sqrt(disc)
    ts = [(-dec(q1) + w) / dec(2 * q2), (-dec(q1) - w) / dec(2 * q2)]
    return [tuple(dec(x) + t * dec(y) for x, y in zip(p, d)) for t in ts]


def side_of_line(a, b, c):
    return -1 if cross(sub(b, a), sub(c, a)) < 0 else 1


def side_of_line_pair(q, l1, l2, t):
    det = l1[0] * l2[1] - l1[1] * l2[0]
    tq = (t[0] - dec(q[0]), t[1] - dec(q[1]))
    if det == 0:
        v = dec(l1[0]) * tq[1] - dec(l1[1]) * tq[0]
    else:
        x = ((l1[1] * l2[2] - l2[1] * l1[2]) / det, (l2[0] * l1[2] - l1[0] * l2[2]) / det)
        v = (dec(x[0]) - dec(q[0])) * tq[0] + (dec(x[1]) - dec(q[1])) * tq[1]
    return v


def side_of_circle3(ks, t):
    p = [k[0] for k in ks]
    d1, d2 = sub(p[1], p[0]), sub(p[2], p[0])
    if cross(d1, d2) == 0:
        return None
    rows = [(2 * k[0][0], 2 * k[0][1], F(-1)) for k in ks]
    rhs = [k[0][0] ** 2 + k[0][1] ** 2 - k[1] ** 2 for k in ks]
    s = frac_solve([list(r) for r in rows], rhs)
    x = (dec(s[0]), dec(s[1]))
    rho2 = x[0] ** 2 + x[1] ** 2 - dec(s[2])
    return (t[0] - x[0]) ** 2 + (t[1] - x[1]) ** 2 - abs(rho2)


def tangent_circle_case(g, i):
    kind = i % 4
    choice = g.choice([1, -1])
    if kind == 0:
        ls = [t_line(g) for _ in range(3)]
        if g.chance(0.2):
            # The second line parallel to the first.
            ls[1] = (ls[0][0], ls[0][1]) + ls[1][2:]
        rows = [line_row(l) for l in ls]
        x = frac_solve([list(r[:3]) for r in rows], [r[3] for r in rows])
        if x is None:
            want = ("singular",)
        else:
            a3 = [list(r[:3]) for r in rows]
            cond = max(sum(abs(v) for v in row) for row in a3) * inverse_norm(a3)
            if cond > 10**4:
                return None
            # Three lines have no choice: the radius may come out negative.
            want = ("lll", tuple(dec(v) for v in x))
        args = [v for l in ls for v in l]
        return "TangentLLL", args, want, (ls, [])
    if kind == 1:
        k = t_circle(g)
        l1, l2 = t_line(g), t_line(g)
        rows, supplier, side = (line_row(l1), line_row(l2)), k, \
            (lambda s: dec(side_of_line_pair(k[0], l1, l2, s)))
        args = [*k[0], k[1], k[2], *l1, *l2, choice]
        name, ls, ks = "TangentLLC", [l1, l2], [k]
    elif kind == 2:
        k1, k2 = t_circle(g), t_circle(g)
        l = t_line(g)
        rows, supplier = (difference_row(k1, k2), line_row(l)), k2
        side = lambda s: cross([dec(x) for x in sub(k2[0], k1[0])], (s[0] - dec(k1[0][0]), s[1] - dec(k1[0][1])))
        args = [*k1[0], k1[1], k1[2], *k2[0], k2[1], k2[2], *l, choice]
        name, ls, ks = "TangentLCC", [l], [k1, k2]
    else:
        ks = [t_circle(g) for _ in range(3)]
        rows, supplier = (difference_row(ks[0], ks[1]), difference_row(ks[1], ks[2])), ks[1]
        side = lambda s: side_of_circle3(ks, s)
        args = [v for k in ks for v in (*k[0], k[1], k[2])] + [choice]
        name, ls = "TangentCCC", []
    sols = solve_two_and_cone(rows[0], rows[1], supplier)
    if sols is None:
        return None
    # A solution far beyond the data comes from nearly parallel conditions,
    # where 15 digits do not fix it to the checked precision.
    if any(max(abs(x) for x in s_) > 100 * dec(mag(*args)) for s_ in sols):
        return None
    positive = [s for s in sols if s[2] > D("1e-6")]
    if any(abs(s[2]) <= D("1e-6") for s in sols):
        return None
    if len(positive) == 2:
        sides = [side(s) for s in positive]
        if any(v is None or abs(v) < D("1e-6") for v in sides):
            return None
        if (sides[0] > 0) == (sides[1] > 0):
            # Both on one side: which one is taken depends on the order the
            # solver finds them in; only the conditions are checked.
            want = ("any", positive)
        else:
            on_side = [s for s, v in zip(positive, sides) if (1 if v >= 0 else -1) * choice >= 0]
            want = ("one", on_side[0])
    elif len(positive) == 1:
        want = ("one", positive[0])
    else:
        want = ("none",)
    return name, args, want, (ls, ks)


def k_tangent_circle(g, i):
    made = tangent_circle_case(g, i)
    if made is None:
        return None
    name, args, want, (ls, ks) = made
    size = mag(*args) * 10
    def check(out):
        if want[0] in ("singular", "none"):
            return judge(Expect().int(1).nums(0, 0, 0) if want[0] == "singular" else Expect().int(1).nums(0, 0, 1),
                         out)
        msg = judge(Expect().int(0), out[:1])
        if msg:
            return msg
        s = got_numbers(out, 1, 3)
        if s is None:
            return "special numbers"
        for l in ls:
            if abs(line_residual(l, s)) > D("1e-9") * dec(size):
                return "the circle %s misses the line %s by %s" % (s, l, line_residual(l, s))
        for k in ks:
            if abs(circle_residual(k, s)) > D("1e-9") * dec(size):
                return "the circle %s misses the circle %s by %s" % (s, k, circle_residual(k, s))
        if s[2] < 0 and want[0] != "lll":
            return "a negative radius"
        candidates = want[1] if want[0] == "any" else [want[1]]
        far = dec(size) + max(abs(x) for c in candidates for x in c)
        if not any(all(abs(a - b) <= dec(TOL) * far * 100 for a, b in zip(s, c)) for c in candidates):
            return "the circle %s, expected %s" % (s, candidates)
        return None
    return name, args_text(*args), check


FAMILIES = {
    "conics": [k_analyse, k_analyse, k_matrix, k_transform, k_text],
    "solvers": [k_linear, k_linear, k_solve3, k_conic_line, k_projective, k_planes],
    "foci": [k_from_foci, k_from_foci_point, k_point_at, k_parameter_of, k_foci],
    "tangents": [k_is_tangent, k_tangents_from_point, k_common_tangent, k_tangent_circle, k_tangent_circle],
}

FAULTS = {
    "conics": ["ConicAnalyse:3", "ConicTransform:14", "ConicText:1"],
    "solvers": ["SolveLinear3:3", "ConicLine:7", "QuadricPlanes:9", "Solve3:5"],
    "foci": ["FromFoci:4", "ConicPointAt:2", "ConicFoci:3"],
    "tangents": ["ConicIsTangent:8", "CommonTangent:2", "TangentLLC:1", "TangentCCC:4"],
}
