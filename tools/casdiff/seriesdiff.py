#!/usr/bin/env python3
"""Randomized comparison of the taylor command with SymPy's series.

Family "series": random expressions analytic at 0 (sums and products of
polynomials, e^u, sin(u), cos(u), ln(1+u) and (1+u)^(p/q), u a polynomial
without constant term, one level of nesting) and an order N from 0 to 5.
Each taylor(expression, x, N) runs through the test driver cas_eval in Real
mode; the result, read back by SymPy, must equal SymPy's series to the power
N exactly (every coefficient). An error or an unevaluated taylor fails the
case. Exit status 1 when any case failed.
"""
import argparse
import random
import subprocess
import sys

from derivdiff import to_sympy

E = "\\xEE\\x02"
EXPONENTS = [(1, 2), (-1, 2), (1, 3), (-1, 1), (-2, 1), (3, 2), (2, 3)]


def inner(rng):
    """A polynomial in x without constant term: (command text, SymPy source)."""
    terms = []
    for power in range(1, rng.randint(1, 3) + 1):
        c = rng.randint(-3, 3)
        if c:
            terms.append((c, power))
    if not terms:
        terms = [(1, 1)]
    text = "+".join("%d*x^%d" % (c, p) for c, p in terms).replace("+-", "-")
    return "(%s)" % text, "(%s)" % "+".join("(%d)*x**%d" % (c, p) for c, p in terms)


def analytic(rng, depth):
    kind = rng.randrange(7 if depth > 0 else 6)
    if kind == 6:
        (a, sa), (b, sb) = analytic(rng, depth - 1), analytic(rng, depth - 1)
        if rng.random() < 0.5:
            return "(%s+%s)" % (a, b), "(%s+%s)" % (sa, sb)
        return "(%s*%s)" % (a, b), "(%s*%s)" % (sa, sb)
    u, su = inner(rng)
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


def judge(source, order, result):
    import sympy
    x = sympy.Symbol("x")
    env = {"x": x, "Rational": sympy.Rational, "exp": sympy.exp, "log": sympy.log, "sin": sympy.sin,
           "cos": sympy.cos}
    expr = eval(source, env)  # noqa: S307 - our own generated source
    want = sympy.series(expr, x, 0, order + 1).removeO()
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
    cases = [(analytic(rng, 1), rng.randint(0, 5)) for _ in range(args.count)]
    lines = "".join("Real\ttaylor(%s,x,%d)\n" % (text, n) for (text, _), n in cases)
    out = subprocess.run([args.driver], input=lines, capture_output=True, text=True, timeout=1800)
    results = out.stdout.split("\n")
    if out.returncode != 0 or len(results) < len(cases):
        print("cas_eval failed (%d): %s" % (out.returncode, out.stderr[-2000:]))
        return 1
    failures = 0
    for ((text, source), n), result in zip(cases, results):
        why = judge(source, n, result)
        if why:
            failures += 1
            print("FAIL taylor(%s,x,%d)\n  -> %s (%s)" % (text, n, result, why))
    print("series: %d cases, seed %d, %d failed" % (len(cases), args.seed, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
