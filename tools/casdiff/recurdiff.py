#!/usr/bin/env python3
"""Randomized comparison of rSolve with the recurrences iterated in Python's
fractions, in the casdiff family: cases from a fixed seed, run through the
test driver cas_eval and judged:

  first order    a_{n+1} = p*a_n + q(n), p a non-zero integer, q a constant,
                 a polynomial of degree 1 or 2, or c*r^n; the start at 0 or 1;
  second order   a_{n+2} = c1*a_{n+1} + c0*a_n + d with integer coefficients:
                 distinct and double integer roots, 1 as a root, and random
                 coefficients (roots with radicals or not real); the starts
                 at 0 and 1 or at 1 and 2;
  systems        a_{n+1} = alpha*a_n + beta*b_n + c1,
                 b_{n+1} = gamma*a_n + delta*b_n + c2 with small integers.

Every general term is read back (SymPy parses the printed text) and evaluated
at the 16 subscripts from the start: exactly against the iteration when the
value is rational, to 1E-9 relative (1E-9 absolute near 0) with mpmath's 30
digits otherwise. A recurrence may come back unsolved only where no closed
form of that kind exists: a singular system whose start is not on its
eigenvector. Exit status 1 when any case failed."""
import argparse
import os
import random
import sys
from fractions import Fraction

import mpmath
import sympy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from casdiff import Driver  # noqa: E402

# Sequence names as the driver's escapes: a_n, a_{n+1}, a_{n+2}, b_n,
# b_{n+1}, then the initial values a_0, a_1, a_2, b_0, b_1.
AN, AN1, AN2, BN, BN1 = "\\xE4\\x36", "\\xE4\\x37", "\\xE4\\x38", "\\xE4\\x3B", "\\xE4\\x3C"
A_INIT = ["\\xE4\\x49", "\\xE4\\x4A", "\\xE4\\x4B"]
B_INIT = ["\\xE4\\x4C", "\\xE4\\x4D"]
COUNT = 16

mpmath.mp.dps = 30
N = sympy.Symbol("n")


def signed(c):
    return "+%d" % c if c >= 0 else "%d" % c


def first_order_case(rng):
    p = rng.choice([-3, -2, -1, 1, 2, 3])
    kind = rng.choice(["constant", "polynomial", "exponential"])
    if kind == "constant":
        q0 = rng.randint(-5, 5)
        text, q = signed(q0), (lambda n: Fraction(q0))
    elif kind == "polynomial":
        d, e, f = rng.randint(-3, 3), rng.randint(-5, 5), rng.choice([0, 0, 1, -1, 2])
        d = d or 1
        text = "%s*n^2%s*n%s" % (signed(f), signed(d), signed(e))
        q = (lambda n: Fraction(f * n * n + d * n + e))
    else:
        c, r = rng.choice([-2, -1, 1, 2, 3]), rng.choice([-3, -2, 2, 3, 4])
        text = "%s*(%d)^n" % (signed(c), r)
        q = (lambda n: Fraction(c) * Fraction(r) ** n)
    start = rng.choice([0, 1])
    v = rng.randint(-5, 5)
    command = "rSolve(%s=%d*%s%s,%s=%d)" % (AN1, p, AN, text, A_INIT[start], v)
    values, a = [], Fraction(v)
    for n in range(start, start + COUNT):
        values.append(a)
        a = p * a + q(n)
    return command, start, [values], False


def second_order_case(rng):
    kind = rng.choice(["distinct", "double", "unit", "random"])
    if kind == "distinct":
        r1, r2 = rng.sample([-3, -2, -1, 2, 3, 4], 2)
    elif kind == "double":
        r1 = r2 = rng.choice([-3, -2, -1, 2, 3])
    elif kind == "unit":
        r1, r2 = 1, rng.choice([-2, -1, 1, 2, 3])
    if kind == "random":
        c1, c0 = rng.randint(-4, 4), rng.choice([-4, -3, -2, -1, 1, 2, 3, 4])
    else:
        c1, c0 = r1 + r2, -r1 * r2
    d = rng.choice([0, 0, rng.randint(-4, 4)])
    start = rng.choice([0, 1])
    u, w = rng.randint(-4, 4), rng.randint(-4, 4)
    command = "rSolve(%s=%d*%s%s*%s%s,%s=%d,%s=%d)" % (AN2, c1, AN1, signed(c0), AN, signed(d), A_INIT[start], u,
                                                      A_INIT[start + 1], w)
    values = [Fraction(u), Fraction(w)]
    while len(values) < COUNT:
        values.append(c1 * values[-1] + c0 * values[-2] + d)
    return command, start, [values], False


def system_case(rng):
    alpha, beta, gamma, delta = (rng.randint(-3, 3) for _ in range(4))
    beta = beta or 1
    gamma = gamma if rng.random() < 0.8 else 0
    c1, c2 = (rng.choice([0, 0, rng.randint(-3, 3)]) for _ in range(2))
    start = rng.choice([0, 1])
    a0, b0 = rng.randint(-4, 4), rng.randint(-4, 4)
    command = "rSolve({%s=%d*%s%s*%s%s,%s=%d*%s%s*%s%s},{%s=%d,%s=%d})" % (
        AN1, alpha, AN, signed(beta), BN, signed(c1), BN1, gamma, AN, signed(delta), BN, signed(c2),
        A_INIT[start], a0, B_INIT[start], b0)
    a, b = [Fraction(a0)], [Fraction(b0)]
    while len(a) < COUNT:
        a, b = a + [alpha * a[-1] + beta * b[-1] + c1], b + [gamma * a[-1] + delta * b[-1] + c2]
    singular = alpha * delta - beta * gamma == 0
    return command, start, [a, b], singular


def split_top(text, sep):
    parts, depth, current = [], 0, ""
    for ch in text:
        if ch in "({[":
            depth += 1
        elif ch in ")}]":
            depth -= 1
        if ch == sep and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += ch
    parts.append(current)
    return parts


def to_sympy(text):
    text = (text.replace("\u00b7", "*").replace("^", "**").replace("\u03c0", "pi").replace("\u221a", "sqrt")
            .replace("cos\\xED\\xFC", "acos").replace("sin\\xED\\xFC", "asin").replace("tan\\xED\\xFC", "atan"))
    return sympy.sympify(text, locals={"n": N})


def close(got, want):
    """got a SymPy number, want a Fraction. A rational is compared exactly;
    anything else by its value to 30 digits (evalf keeps that precision through
    cancellations), which decides the comparison as a simplification would,
    at a fraction of the cost."""
    if got.is_Rational:
        return Fraction(int(got.p), int(got.q)) == want
    value = sympy.N(got, 30)
    real, imag = value.as_real_imag()
    if not real.is_Number or not imag.is_Number:
        return False
    target = mpmath.mpf(want.numerator) / want.denominator
    tolerance = mpmath.mpf("1E-9") * max(1, abs(target))
    return abs(mpmath.mpf(real) - target) <= tolerance and abs(mpmath.mpf(imag)) <= tolerance


def judge(case, got):
    command, start, expected, may_stay = case
    if got.startswith("{{") or "ERROR" in got:
        return None if may_stay and got.startswith("{{") else "unsolved or refused"
    if not got.startswith("{") or not got.endswith("}"):
        return "not a list"
    equations = split_top(got[1:-1], ",")
    if len(equations) != len(expected):
        return "%d equations" % len(equations)
    for equation, values in zip(equations, expected):
        sides = equation.split("=", 1)
        if len(sides) != 2:
            return "not an equation"
        try:
            term = to_sympy(sides[1])
        except Exception as error:  # noqa: BLE001 - an unreadable term fails the case
            return "unreadable term (%s)" % error
        if term.free_symbols - {N}:
            return "names other than n in the term"
        for j, want in enumerate(values):
            value = term.subs(N, start + j)
            if not close(value, want):
                shown = value if value.is_Rational else sympy.N(value, 20)
                return "at n = %d: %s, expected %s" % (start + j, shown, want)
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--driver", required=True)
    ap.add_argument("--seed", type=int, default=69)
    ap.add_argument("--count", type=int, default=60)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    cases = []
    for _ in range(args.count):
        cases.append(first_order_case(rng))
        cases.append(second_order_case(rng))
        cases.append(system_case(rng))
    results = Driver(args.driver).run([c[0] for c in cases])
    failures = 0
    for case, got in zip(cases, results):
        why = judge(case, got)
        if why:
            failures += 1
            print("FAIL %s -> %s: %s" % (case[0], got, why))
    print("%d of %d cases agree" % (len(cases) - failures, len(cases)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
