#!/usr/bin/env python3
"""Randomized comparison of the number-part, factorial and gamma commands with
Python's fractions, decimal and math modules and mpmath, in the casdiff
family: random integers, fractions and decimals from a fixed seed, run
through the test driver cas_eval and judged:

  int, intg, frac      truncation, floor and x - trunc(x) in fractions;
  mod                  a - m*floor(a/m) in fractions (the sign of the divisor,
                       mod(a, 0) = a);
  fRound, sRound       decimal's quantize with ROUND_HALF_UP to places and to
                       significant digits;
  factorial, nCr, nPr  math.factorial (to 298), math.comb and math.perm, and
                       Domain for the refused arguments;
  gamma                mpmath.gamma of random halves, thirds and decimals in
                       (-10, 10) under approx, to 1E-9 relative (the printed
                       result carries ten digits); exact at positive integers;
                       numbers with a non-zero imaginary part (real and
                       imaginary parts in (-10, 10), Complex mode) under
                       approx against mpmath.gamma to 1E-9 relative;
  propFrac             random p(x)/q(x) (degrees 0 to 4 over 1 to 2, integer
                       coefficients), with SymPy: equal to p/q, and every term
                       over a denominator in x of lower degree above than below.

Exact inputs must give exact results equal to the reference.
Exit status 1 when any case failed."""
import argparse
import math
import os
import random
import sys
from decimal import ROUND_HALF_UP, Decimal, localcontext
from fractions import Fraction

import mpmath

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from casdiff import to_sympy  # noqa: E402
from casdiff import Driver  # noqa: E402

DOMAIN = "ERROR:Domain"
UNDEFINED = "Undefined"


def random_number(rng):
    """(text, exact value) of an integer, a fraction or a decimal."""
    kind = rng.random()
    if kind < 0.3:
        n = rng.randint(-10**6, 10**6) if rng.random() < 0.5 else rng.randint(-50, 50)
        return str(n), Fraction(n)
    if kind < 0.65:
        q = rng.randint(2, 40)
        p = rng.randint(-400, 400)
        v = Fraction(p, q)
        return ("(%d/%d)" % (v.numerator, v.denominator) if v.denominator != 1 else str(v.numerator)), v
    places = rng.randint(1, 5)
    n = rng.randint(-10**7, 10**7)
    text = str(Decimal(n).scaleb(-places))
    return text, Fraction(Decimal(text))


def floor_mod(a, m):
    return a if m == 0 else a - m * math.floor(a / m)


def trunc(x):
    return Fraction(math.trunc(x))


def parse_exact(text):
    text = text.strip()
    if "/" in text:
        p, q = text.split("/")
        return Fraction(int(p), int(q))
    return Fraction(int(text)) if text.lstrip("-").isdigit() else None


def parse_decimal(text):
    # The exponent sign is printed as its handheld bytes: 0xEE 0x03, then a
    # small minus (0xEC 0xEB) or plus (0xEC 0xEA) before the digits.
    text = text.strip().replace("\\xEE\x03", "e").replace("\\xEC\\xEB", "-").replace("\\xEC\\xEA", "+")
    try:
        return float(text)
    except ValueError:
        return None


def round_places(v, n):
    """v (exact) rounded half away from zero to n places."""
    with localcontext() as ctx:
        ctx.prec = 200
        d = Decimal(v.numerator) / Decimal(v.denominator)
        return Fraction(d.quantize(Decimal(1).scaleb(-n), rounding=ROUND_HALF_UP))


def round_significant(v, n):
    if v == 0:
        return v
    with localcontext() as ctx:
        ctx.prec = 200
        d = Decimal(v.numerator) / Decimal(v.denominator)
        exponent = d.adjusted() + 1 - n
        return Fraction(d.quantize(Decimal(1).scaleb(exponent), rounding=ROUND_HALF_UP))


def cases(rng):
    """Yields (command text, judge) with judge(result text) -> bool."""
    a_text, a = random_number(rng)
    m_text, m = random_number(rng)
    exact = lambda want: (lambda got: parse_exact(got) == want)  # noqa: E731
    yield "int(%s)" % a_text, exact(trunc(a))
    yield "intg(%s)" % a_text, exact(Fraction(math.floor(a)))
    yield "frac(%s)" % a_text, exact(a - trunc(a))
    yield "mod(%s,%s)" % (a_text, m_text), exact(floor_mod(a, m))
    if rng.random() < 0.2:
        yield "mod(%s,0)" % a_text, exact(a)

    # Rounding of short decimals, away from zero at the half.
    v_text, v = random_number(rng)
    n = rng.randint(0, 9)
    yield "fRound(%s,%d)" % (v_text, n), exact(round_places(v, n))
    s = rng.randint(1, 9)
    yield "sRound(%s,%d)" % (v_text, s), exact(round_significant(v, s))
    if rng.random() < 0.3:
        bad = rng.choice([-1, 10, 12])
        yield "fRound(%s,%d)" % (v_text, bad), lambda got: got == DOMAIN

    # Factorials, combinations, permutations.
    k = rng.randint(0, 298)
    yield "%d!" % k, exact(Fraction(math.factorial(k)))
    nn = rng.randint(0, 80)
    r = rng.randint(0, 90)
    if r <= nn:
        yield "nCr(%d,%d)" % (nn, r), exact(Fraction(math.comb(nn, r)))
        yield "nPr(%d,%d)" % (nn, r), exact(Fraction(math.perm(nn, r)))
    else:
        yield "nCr(%d,%d)" % (nn, r), lambda got: got == DOMAIN
        yield "nPr(%d,%d)" % (nn, r), lambda got: got == DOMAIN

    # Gamma: positive integers exactly, halves, thirds and decimals numerically.
    g = rng.randint(1, 40)
    yield "gamma(%d)" % g, exact(Fraction(math.factorial(g - 1)))
    if rng.random() < 0.1:
        yield "gamma(%d)" % -rng.randint(0, 20), lambda got: got == UNDEFINED
    den = rng.choice([2, 3])
    num = rng.randint(-25, 25)
    while num % den == 0:
        num = rng.randint(-25, 25)
    yield "approx(gamma(%d/%d))" % (num, den), close_to(mpmath.gamma(mpmath.mpf(num) / den))
    d = Decimal(rng.randint(-999, 999)).scaleb(-2)
    if d != d.to_integral_value():
        yield "approx(gamma(%s))" % d, close_to(mpmath.gamma(mpmath.mpf(str(d))))


def parse_complex(text):
    text = text.strip().replace("\\xEE\x03", "e").replace("\\xEE\\xEC\\xEB", "e-").replace(
        "\\xEE\\xEC\\xEA", "e+").replace("\\xEC\\xEB", "-").replace("\\xEC\\xEA", "+")
    text = text.replace("\u00b7\u2148", "j").replace("\u2148", "1j").replace("+-", "-")
    try:
        return complex(text)
    except ValueError:
        return None


def complex_gamma_case(rng):
    re = Decimal(rng.randint(-999, 999)).scaleb(-2)
    im = Decimal(rng.choice([-1, 1]) * rng.randint(1, 999)).scaleb(-2)
    want = complex(mpmath.gamma(mpmath.mpc(str(re), str(im))))

    def judge(got):
        value = parse_complex(got)
        return value is not None and abs(value - want) <= 1e-9 * max(1.0, abs(want))

    return "Complex\tapprox(gamma(%s+%s*\u2148))" % (re, im), judge


def poly(rng, degree):
    coeffs = [rng.randint(-6, 6) for _ in range(degree)] + [rng.choice([-1, 1]) * rng.randint(1, 5)]
    return "+".join("(%d)*x^%d" % (c, k) for k, c in enumerate(coeffs) if c) or "0"


def prop_frac_case(rng):
    import sympy
    x = sympy.Symbol("x")
    p, q = poly(rng, rng.randint(0, 4)), poly(rng, rng.randint(1, 2))
    want = sympy.sympify(p.replace("^", "**"), locals={"x": x}) / sympy.sympify(q.replace("^", "**"), locals={"x": x})

    def judge(got):
        got = got.strip()
        if "ERROR" in got:
            return False
        value = to_sympy(got)
        if sympy.simplify(value - want) != 0:
            return False
        for term in sympy.Add.make_args(value):
            num, den = sympy.fraction(sympy.together(term))
            if den.has(x) and sympy.degree(num, x) >= sympy.degree(den, x):
                return False
        return True

    return "propFrac((%s)/(%s))" % (p, q), judge


def close_to(want):
    want = float(want)

    def judge(got):
        value = parse_decimal(got)
        return value is not None and abs(value - want) <= 1e-9 * max(1.0, abs(want))

    return judge


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--driver", required=True)
    ap.add_argument("--seed", type=int, default=68)
    ap.add_argument("--rounds", type=int, default=150)
    ap.add_argument("--complex", type=int, default=60)
    ap.add_argument("--prop-frac", type=int, default=60)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    all_cases = []
    for _ in range(args.rounds):
        all_cases.extend(cases(rng))
    complex_rng = random.Random(args.seed + 1)
    all_cases.extend(complex_gamma_case(complex_rng) for _ in range(args.complex))
    all_cases.extend(prop_frac_case(complex_rng) for _ in range(args.prop_frac))
    results = Driver(args.driver).run([text for text, _ in all_cases])
    failures = 0
    for (text, judge), got in zip(all_cases, results):
        try:
            ok = judge(got)
        except (ValueError, ZeroDivisionError):
            ok = False
        if not ok:
            failures += 1
            if failures <= 20:
                print("FAIL %s\n  engine %s" % (text, got[:200]))
    print("%d cases, %d failed" % (len(all_cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
