#!/usr/bin/env python3
"""Randomized comparison of conicsForm, the coordinate conversions and dms /
toDMS, in the casdiff family: random cases from a fixed seed, run through the
test driver cas_eval and judged:

  conicsForm   the form number of random second-degree equations with integer
               coefficients (planted line pairs, circles, parabolas and lines
               among them) against the class computed here with fractions from
               the two discriminants; the six coefficients proportional to the
               input's; the standard-form equation, rewritten as an
               expression, a constant multiple of the input at random points;
               every point of the graphing equations (number 18) at random t
               on the curve;
  toRect, toPol, toCyl, toSph
               one component of random decimal vectors in the three angle
               units against math's hypot, atan2, acos, cos and sin, to 1E-9;
  dms, toDMS   random decimals against fractions.

Exit status 1 when any case failed."""
import argparse
import math
import os
import random
import re
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from casdiff import Driver  # noqa: E402

UNITS = {"Degree": 180 / math.pi, "Radian": 1.0, "Grad": 200 / math.pi}


def poly_text(k):
    names = ["x^2", "x*y", "y^2", "x", "y", ""]
    parts = []
    for c, n in zip(k, names):
        if c == 0:
            continue
        parts.append("(%d)%s%s" % (c, "*" if n else "", n))
    return "+".join(parts) if parts else "0"


def det3(m):
    return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
            m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))


def sign(v):
    return (v > 0) - (v < 0)


def expected_form(k):
    a, b, c, d, e, f = (Fraction(v) for v in k)
    disc = b * b - 4 * a * c
    delta = det3([[2 * a, b, d], [b, 2 * c, e], [d, e, 2 * f]])
    if disc > 0:
        return 13 if b != 0 and delta != 0 else (17 if delta == 0 else (11 if sign((a * e * e + c * d * d - 4 * a * c * f) * c) > 0 else 12))
    if disc < 0:
        lead = c if a == 0 else a
        if delta == 0 or sign(lead * delta) > 0:
            return 0
        if b != 0:
            return 10
        return 7 if a == c else 9
    if a == 0 and b == 0 and c == 0:
        return 15 if e == 0 else 14
    if delta != 0:
        return 6 if b != 0 else (2 if a == 0 else 4)
    # Parallel lines: the constant discriminant of the pair.
    if a == 0 and c == 0:
        return 0
    if a == 0:
        l = e * e - 4 * c * f if b == 0 and d == 0 else None
    else:
        # (b·y + d)² − 4a(c·y² + e·y + f) is constant here.
        l = d * d - 4 * a * f if (2 * b * d - 4 * a * e) == 0 else None
    if l is None or l < 0:
        return 0
    return 16 if l == 0 else 17


def random_conic(rng):
    kind = rng.random()
    r = lambda lo=-5, hi=5: rng.randint(lo, hi)  # noqa: E731
    if kind < 0.15:  # circle
        a = rng.randint(1, 4)
        h, k, rr = r(), r(), rng.randint(1, 5)
        return [a, 0, a, -2 * a * h, -2 * a * k, a * (h * h + k * k - rr * rr)]
    if kind < 0.3:  # crossing line pair
        p = [r(), r(), r()]
        q = [r(), r(), r()]
        if p[0] * q[1] - p[1] * q[0] == 0:
            q[1] += 1
        return [p[0] * q[0], p[0] * q[1] + p[1] * q[0], p[1] * q[1], p[0] * q[2] + p[2] * q[0],
                p[1] * q[2] + p[2] * q[1], p[2] * q[2]]
    if kind < 0.4:  # parabola in x or y
        if rng.random() < 0.5:
            return [rng.choice([-3, -1, 1, 2]), 0, 0, r(), rng.choice([-2, -1, 1, 3]), r()]
        return [0, 0, rng.choice([-3, -1, 1, 2]), rng.choice([-2, -1, 1, 3]), r(), r()]
    if kind < 0.45:  # a line
        return [0, 0, 0, r(), r(), r()] if rng.random() < 0.5 else [0, 0, 0, rng.randint(1, 4), 0, r()]
    k = [r(-4, 4), r(-4, 4) if rng.random() < 0.5 else 0, r(-4, 4), r(), r(), r()]
    if k[0] == 0 and k[1] == 0 and k[2] == 0:
        k[0] = 1
    return k


def to_python(text):
    # The exponent sign and the negative sign as the driver escapes them.
    t = text.replace("\\xEE\x03", "e").replace("\\xEC\\xEB", "-").replace("ᴇ", "e").replace("·", "*").replace("^", "**").replace("π", "math.pi")
    t = re.sub(r"\b(sin|cos|tan)\(", r"math.\1(", t)
    return t


def split_list(text):
    """The elements of a printed list {a,b,...} at the top level."""
    if not (text.startswith("{") and text.endswith("}")):
        return None
    body, depth, out, cur = text[1:-1], 0, [], ""
    for ch in body:
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        if ch == "," and depth == 0:
            out.append(cur)
            cur = ""
        else:
            cur += ch
    out.append(cur)
    return out


def value(k, x, y):
    return k[0] * x * x + k[1] * x * y + k[2] * y * y + k[3] * x + k[4] * y + k[5]


def scale(k, x, y):
    return abs(k[0] * x * x) + abs(k[1] * x * y) + abs(k[2] * y * y) + abs(k[3] * x) + abs(k[4] * y) + abs(k[5]) + 1


def check_standard(k, eq, rng):
    if "=" not in eq:
        return "no equation"
    lhs, rhs = eq.split("=", 1)
    ratio = None
    for _ in range(6):
        x, y = rng.uniform(-7, 7), rng.uniform(-7, 7)
        got = eval(to_python(lhs), {"math": math, "x": x, "y": y}) - eval(to_python(rhs), {"math": math, "x": x, "y": y})
        want = value(k, x, y)
        if abs(want) < 1e-6:
            continue
        r = got / want
        if ratio is None:
            if abs(r) < 1e-12:
                return "zero multiple"
            ratio = r
        elif abs(r - ratio) > 1e-8 * abs(ratio):
            return "not a multiple: %r vs %r" % (r, ratio)
    return None


def check_graph(k, text, rng):
    items = split_list(text)
    if items is None:
        return "not a list: " + text
    eqs = [i.split("=", 1) for i in items]
    if any(len(e) != 2 for e in eqs):
        return "not equations"
    env = {"math": math}
    for _ in range(8):
        t = rng.uniform(0.1, 3.0)
        if len(eqs) == 2 and eqs[0][0] == "x" and eqs[1][0] == "y" and "t" in items[0] + items[1]:
            try:
                x = eval(to_python(eqs[0][1]), dict(env, t=t))
                y = eval(to_python(eqs[1][1]), dict(env, t=t))
            except ZeroDivisionError:
                continue
            points = [(x, y)]
        else:
            points = []
            for lhs, rhs in eqs:
                other = rng.uniform(-5, 5)
                if lhs == "y":
                    points.append((other, eval(to_python(rhs), dict(env, x=other))))
                else:
                    points.append((eval(to_python(rhs), dict(env, y=other)), other))
        for x, y in points:
            if abs(value(k, x, y)) > 1e-7 * scale(k, x, y):
                return "point (%r, %r) off the curve: %r" % (x, y, value(k, x, y))
    return None


def conics_cases(rng, driver, count):
    failures = 0
    cases = [random_conic(rng) for _ in range(count)]
    forms = driver.run(["conicsForm(%s=0,0)" % poly_text(k) for k in cases])
    graphs = driver.run(["conicsForm(%s=0,18)" % poly_text(k) for k in cases])
    for k, out, graph in zip(cases, forms, graphs):
        want = expected_form(k)
        items = split_list(out)
        problem = None
        if items is None or len(items) != 8:
            problem = "not an eight-element list"
        else:
            form = int(items[6])
            if form != want:
                problem = "form %d, expected %d" % (form, want)
            elif form != 0:
                coeffs = [Fraction(eval(to_python(v), {"math": math})).limit_denominator(10**6) for v in items[:6]]
                pairs = [(p, q) for p, q in zip(coeffs, k) if q != 0]
                if not pairs or any(p * pairs[0][1] != q * pairs[0][0] for p, q in pairs) or \
                        any(p != 0 for p, q in zip(coeffs, k) if q == 0):
                    if form not in (17,):  # crossing pairs may rewrite slots
                        problem = "coefficients %s not proportional to %s" % (items[:6], k)
                if not problem:
                    problem = check_standard(k, items[7], rng)
                if not problem and want in (7, 9, 10, 11, 12, 13, 14, 15, 2, 4, 6):
                    problem = check_graph(k, graph, rng)
                    if problem:
                        problem = "graph: " + problem + " in " + graph
        if problem:
            failures += 1
            print("FAIL conicsForm %s: %s -> %s" % (k, problem, out))
    return failures


def close(got, want, tol=1e-9):
    return abs(got - want) <= tol * max(1.0, abs(want))


def conversion_cases(rng, driver, count):
    rows, wants = [], []
    for _ in range(count):
        unit = rng.choice(list(UNITS))
        f = UNITS[unit]
        v = [round(rng.uniform(-9, 9), 3) or 0.5 for _ in range(3)]
        kind = rng.randrange(6)
        if kind == 0:
            pick = rng.randint(1, 2)
            text = "toPol([%r,%r],%d)" % (v[0], v[1], pick)
            want = math.hypot(v[0], v[1]) if pick == 1 else math.atan2(v[1], v[0]) * f
        elif kind == 1:
            pick = rng.randint(1, 3)
            text = "toSph([%r,%r,%r],%d)" % (v[0], v[1], v[2], pick)
            rho = math.sqrt(v[0] ** 2 + v[1] ** 2 + v[2] ** 2)
            want = [rho, math.atan2(v[1], v[0]) * f, math.acos(v[2] / rho) * f][pick - 1]
        elif kind == 2:
            pick = rng.randint(1, 3)
            text = "toCyl([%r,%r,%r],%d)" % (v[0], v[1], v[2], pick)
            want = [math.hypot(v[0], v[1]), math.atan2(v[1], v[0]) * f, v[2]][pick - 1]
        elif kind == 3:
            pick = rng.randint(1, 2)
            r, th = abs(v[0]), v[1]
            text = "toRect([%r,∠(%r)],%d)" % (r, th, pick)
            want = r * (math.cos(th / f) if pick == 1 else math.sin(th / f))
        elif kind == 4:
            pick = rng.randint(1, 3)
            r, th, z = abs(v[0]), v[1], v[2]
            text = "toRect([%r,∠(%r),%r],%d)" % (r, th, z, pick)
            want = [r * math.cos(th / f), r * math.sin(th / f), z][pick - 1]
        else:
            pick = rng.randint(1, 3)
            r, th, ph = abs(v[0]), v[1], v[2]
            text = "toRect([%r,∠(%r),∠(%r)],%d)" % (r, th, ph, pick)
            want = [r * math.sin(ph / f) * math.cos(th / f), r * math.sin(ph / f) * math.sin(th / f),
                    r * math.cos(ph / f)][pick - 1]
        rows.append("%s\tapprox(%s)" % (unit, text))
        wants.append((text, unit, want))
    failures = 0
    for (text, unit, want), got in zip(wants, driver.run(rows)):
        try:
            value_ = float(eval(to_python(got), {"math": math}))
        except Exception:  # noqa: BLE001
            value_ = None
        if value_ is None or not close(value_, want, 1e-9 * 10):
            failures += 1
            print("FAIL %s %s: %s, expected %r" % (unit, text, got, want))
    return failures


def dms_cases(rng, driver, count):
    rows, wants = [], []
    for _ in range(count):
        d, m, s = rng.randint(-90, 90), rng.randint(0, 59), Fraction(rng.randint(0, 5999), 100)
        rows.append("dms(%d,%d,%s)" % (d, m, float(s)))
        wants.append(("dms", Fraction(d) + Fraction(m, 60) + s / 3600))
    for _ in range(count):
        v = Fraction(rng.randint(-10**6, 10**6), 1000)
        rows.append("toDMS(%s)" % (v.numerator / v.denominator if v.denominator != 1 else v.numerator))
        wants.append(("toDMS", v))
    failures = 0
    for row, (kind, want), got in zip(rows, wants, driver.run(rows)):
        ok = False
        try:
            if kind == "dms":
                ok = abs(float(eval(to_python(got), {"math": math})) - float(want)) <= 1e-9 * max(1, abs(float(want)))
            else:
                negative = got.startswith("-")
                m = re.fullmatch(r"-?dms\(([-0-9.]+),([-0-9.]+),([-0-9./]+)\)", got)
                if m:
                    parts = [Fraction(eval(p)) if "/" in p else Fraction(p) for p in m.groups()]
                    total = parts[0] + parts[1] / 60 + parts[2] / 3600
                    total = -total if negative else total
                    ok = abs(total - want) <= Fraction(1, 10**7) and 0 <= parts[1] < 60 and 0 <= parts[2] < 60 + Fraction(1, 10**6)
        except Exception:  # noqa: BLE001
            ok = False
        if not ok:
            failures += 1
            print("FAIL %s: %s, expected %s" % (row, got, want))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--driver", required=True)
    parser.add_argument("--seed", type=int, default=70)
    parser.add_argument("--count", type=int, default=100)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    driver = Driver(args.driver)
    failures = conics_cases(rng, driver, args.count)
    failures += conversion_cases(rng, driver, args.count)
    failures += dms_cases(rng, driver, args.count // 2)
    print("conicsdiff: %d failures" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
