#!/usr/bin/env python3
"""Randomized comparison of the taylor command with SymPy's series.

Family "series": random expressions analytic at the point (sums, products
and quotients of polynomials, e^u, sin(u), cos(u), sinh(u), cosh(u), tan(u),
arctan(u), arcsin(u), ln(1+u) and (1+u)^(p/q), u a polynomial vanishing at
the point, one level of nesting), an order N from 0 to 8 and a point 0, 1 or
-1/2. Each taylor(expression, x, N, point) runs through the test driver
cas_eval in Real mode; the result, read back by SymPy, must equal SymPy's
series about the point to the power N exactly (every coefficient). An error
or an unevaluated taylor fails the case. Exit status 1 when any case failed.
"""
import argparse
import random
import subprocess
import sys

from derivdiff import to_sympy

E = "\\xEE\\x02"
EXPONENTS = [(1, 2), (-1, 2), (1, 3), (-1, 1), (-2, 1), (3, 2), (2, 3)]


POINTS = [("0", "0"), ("1", "1"), ("-1/2", "Rational(-1,2)")]


def inner(rng, point):
    """A polynomial in x vanishing at the point: (command text, SymPy source)."""
    text, source = point
    base = "x" if text == "0" else "(x-(%s))" % text
    sbase = "x" if text == "0" else "(x-(%s))" % source
    terms = []
    for power in range(1, rng.randint(1, 3) + 1):
        c = rng.randint(-3, 3)
        if c:
            terms.append((c, power))
    if not terms:
        terms = [(1, 1)]
    body = "+".join("%d*%s^%d" % (c, base, p) for c, p in terms).replace("+-", "-")
    return "(%s)" % body, "(%s)" % "+".join("(%d)*%s**%d" % (c, sbase, p) for c, p in terms)


def analytic(rng, depth, point):
    kind = rng.randrange(12 if depth > 0 else 11)
    if kind == 11:
        (a, sa), (b, sb) = analytic(rng, depth - 1, point), analytic(rng, depth - 1, point)
        choice = rng.random()
        if choice < 0.4:
            return "(%s+%s)" % (a, b), "(%s+%s)" % (sa, sb)
        if choice < 0.8:
            return "(%s*%s)" % (a, b), "(%s*%s)" % (sa, sb)
        # A quotient by something that does not vanish at the point.
        c = rng.choice([2, 3, -2])
        return "(%s/(%d+%s))" % (a, c, b), "(%s/(%d+%s))" % (sa, c, sb)
    u, su = inner(rng, point)
    if kind == 6:
        return "sinh%s" % u, "sinh%s" % su
    if kind == 7:
        return "cosh%s" % u, "cosh%s" % su
    if kind == 8:
        return "tan%s" % u, "tan%s" % su
    if kind == 9:
        return "tan\\xED\\xFC%s" % u, "atan%s" % su
    if kind == 10:
        return "sin\\xED\\xFC%s" % u, "asin%s" % su
    if kind == 0:
        c = rng.randint(-4, 4)
        return "(%d+%s)" % (c, u), "(%d+%s)" % (c, su)
    if kind == 1:
        return "%s^%s" % (E, u), "exp%s" % su
    if kind == 2:
        return "sin%s" % u, "sin%s" % su
    if kind == 3:
        return "cos%s" % u, "cos%s" % su
    if kind == 4:
        return "ln(1+%s)" % u, "log(1+%s)" % su
    p, q = rng.choice(EXPONENTS)
    exponent = "%d" % p if q == 1 else "(%d/%d)" % (p, q)
    return "(1+%s)^%s" % (u, exponent), "(1+%s)**Rational(%d,%d)" % (su, p, q)


def judge(source, order, point, result):
    import sympy
    x = sympy.Symbol("x")
    env = {"x": x, "Rational": sympy.Rational, "exp": sympy.exp, "log": sympy.log}
    for name in ("sin", "cos", "tan", "asin", "atan", "sinh", "cosh"):
        env[name] = getattr(sympy, name)
    expr = eval(source, env)  # noqa: S307 - our own generated source
    a = eval(point, env)  # noqa: S307
    want = sympy.series(expr, x, a, order + 1).removeO()
    if result.startswith("ERROR") or "taylor(" in result or result == "Undefined":
        return "engine answered %s" % result
    try:
        got = to_sympy(result)
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result (%s)" % error
    difference = sympy.expand(got - want)
    if difference != 0:
        return "differs from SymPy's %s by %s" % (want, difference)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--driver", required=True, help="the cas_eval program")
    parser.add_argument("--family", default="series", choices=["series"])
    parser.add_argument("--seed", type=int, default=60)
    parser.add_argument("--count", type=int, default=80)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    cases = []
    for _ in range(args.count):
        point = rng.choice(POINTS)
        cases.append((analytic(rng, 1, point), rng.randint(0, 8), point))
    lines = "".join("Real\ttaylor(%s,x,%d,%s)\n" % (text, n, point[0]) for (text, _), n, point in cases)
    out = subprocess.run([args.driver], input=lines, capture_output=True, text=True, timeout=1800)
    results = out.stdout.split("\n")
    if out.returncode != 0 or len(results) < len(cases):
        print("cas_eval failed (%d): %s" % (out.returncode, out.stderr[-2000:]))
        return 1
    failures = 0
    for ((text, source), n, point), result in zip(cases, results):
        why = judge(source, n, point[1], result)
        if why:
            failures += 1
            print("FAIL taylor(%s,x,%d,%s)\n  -> %s (%s)" % (text, n, point[0], result, why))
    print("series: %d cases, seed %d, %d failed" % (len(cases), args.seed, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
