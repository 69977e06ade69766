#!/usr/bin/env python3
"""Randomized comparison of the numeric commands, in the casdiff family: from a
fixed seed, run through the test driver cas_eval and judged:

  rangeAppoint   random lists of integers, fractions and decimals (and the
                 same as solutions x = value) between random bounds given in
                 either order, against a filter, sort and de-duplication in
                 Python's fractions; nothing left is "No Solution".
  FFT, IFFT      random real and complex lists of lengths 1 to 256 (powers
                 of two) in Complex mode, in each of the three scalings of
                 set-up flag 36 and as the second argument, against
                 numpy.fft.fft and ifft with the matching norm, to 1e-9
                 relative to the largest magnitude; IFFT(FFT(x)) = x.
  fMin, fMax     the numeric form (fifth argument n = 3 to 9) on random
                 quadratics and cubics over random intervals, against the
                 least or greatest value on a dense grid of the interval (its
                 ends included) to what precision n allows; the value must
                 also be the polynomial's value at the place given. The
                 exact form (four arguments) on the same kind of polynomials:
                 the value, read with SymPy, equal to the grid's best to
                 1e-6, and the polynomial's value at every place given.

Exit status 1 when any case failed."""
import argparse
import functools
import os
import random
import sys
from fractions import Fraction

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from casdiff import Driver  # noqa: E402
from listdiff import agree, parse_number, random_list  # noqa: E402

NO_SOLUTION = "No Solution"


def bound(rng):
    if rng.random() < 0.7:
        n = rng.randint(-30, 30)
        return str(n), Fraction(n)
    q = rng.randint(2, 7)
    value = Fraction(rng.randint(-60, 60), q)
    return ("(%d/%d)" % (value.numerator, value.denominator) if value.denominator != 1 else str(value.numerator)), value


def range_case(rng):
    decimals = rng.random() < 0.4
    items = random_list(rng, decimals)
    (ta, a), (tb, b) = bound(rng), bound(rng)
    solutions = rng.random() < 0.3
    elements = ["x=" + t if solutions else t for t, _ in items]
    text = "rangeAppoint({%s},%s,%s)" % (",".join(elements), ta, tb)
    lo, hi = min(a, b), max(a, b)
    want = sorted({v for _, v in items if lo <= v <= hi})
    exact = not decimals or all("." not in t for t, _ in items)
    return text, (solutions, want, exact)


def judge_range(expected, got_text):
    solutions, want, exact = expected
    got_text = got_text.strip()
    if not want:
        return got_text == NO_SOLUTION
    if not (got_text.startswith("{") and got_text.endswith("}")):
        return False
    parts = got_text[1:-1].split(",")
    if solutions:
        if not all(p.startswith("x=") for p in parts):
            return False
        parts = [p[2:] for p in parts]
    return agree([parse_number(p) for p in parts], want, exact)


NORMS = {0: "backward", 1: "ortho", 2: "forward"}


def random_number(rng, real):
    def part():
        return round(rng.uniform(-100, 100), rng.randint(0, 3))
    if real:
        x = part()
        return repr(x), complex(x, 0)
    a, b = part(), part()
    return "(%r+%r*ⅈ)" % (a, b), complex(a, b)


def fft_case(rng):
    n = 2 ** rng.randint(0, 8)
    real = rng.random() < 0.5
    items = [random_number(rng, real) for _ in range(n)]
    x = np.array([v for _, v in items])
    scaling = rng.randint(0, 2)
    inverse = rng.random() < 0.3
    round_trip = rng.random() < 0.2
    body = "{" + ",".join(t for t, _ in items) + "}"
    if round_trip:
        text = "IFFT(FFT(%s,%d),%d)" % (body, scaling, scaling)
        want = x
    elif rng.random() < 0.5:
        text = "%s(%s,%d)" % ("IFFT" if inverse else "FFT", body, scaling)
        want = (np.fft.ifft if inverse else np.fft.fft)(x, norm=NORMS[scaling])
    else:
        text = "%s(%s)" % ("IFFT" if inverse else "FFT", body)
        want = (np.fft.ifft if inverse else np.fft.fft)(x, norm=NORMS[scaling])
        return ("Complex;flag 36 = %d" % scaling, text), want
    return ("Complex", text), want


def parse_complex(text):
    # The exponent sign and the minus sign of an exponent come out as escaped handheld bytes.
    text = text.strip().replace("\x03", "").replace("\\xEE\\xEC", "e").replace("\\xEB", "-").replace("\u00b7\u2148", "j").replace("\u2148", "1j")
    return complex(text.replace("+-", "-"))


def judge_fft(want, got_text):
    got_text = got_text.strip()
    if not (got_text.startswith("{") and got_text.endswith("}")):
        return False
    got = np.array([parse_complex(p) for p in got_text[1:-1].split(",")])
    if got.shape != want.shape:
        return False
    scale = max(1.0, float(np.max(np.abs(want))))
    return bool(np.max(np.abs(got - want)) <= 1e-9 * scale)


def poly_text(coeffs):
    terms = []
    for power, c in enumerate(coeffs):
        if c == 0:
            continue
        terms.append("(%d)*x^%d" % (c, power) if power else "(%d)" % c)
    return "+".join(terms) or "0"


def extremum_case(rng):
    degree = rng.choice([2, 3])
    coeffs = [rng.randint(-9, 9) for _ in range(degree)] + [rng.choice([-1, 1]) * rng.randint(1, 9)]
    a = rng.randint(-10, 8)
    b = rng.randint(a + 1, 10)
    n = rng.randint(3, 9)
    is_min = rng.random() < 0.5
    text = "%s(%s,x,%d,%d,%d)" % ("fMin" if is_min else "fMax", poly_text(coeffs), a, b, n)
    return text, (coeffs, a, b, n, is_min)


@functools.lru_cache(maxsize=None)
def grid_of(a, b):
    """The dense grid of [a, b], its ends included: the same few intervals
    come back often. Read only."""
    grid = np.linspace(a, b, 400001)
    grid.setflags(write=False)
    return grid


def judge_extremum(expected, got_text):
    coeffs, a, b, n, is_min = expected
    got_text = got_text.strip()
    name = "MinValue=" if is_min else "MaxValue="
    if not (got_text.startswith("{" + name) and got_text.endswith("}")):
        return False
    parts = got_text[1:-1].split(",")
    if len(parts) != 2 or not parts[1].startswith("x="):
        return False
    value = parse_complex(parts[0][len(name):]).real
    place = parse_complex(parts[1][2:]).real
    p = np.polynomial.Polynomial(coeffs)
    grid = grid_of(a, b)
    ys = p(grid)
    best = float(ys.min() if is_min else ys.max())
    # f'' of a cubic is linear, and rounding keeps its values in order, so its
    # largest magnitude on the grid is at one of the ends.
    second = p.deriv(2)
    if second.degree() <= 1:
        curvature = float(max(abs(second(grid[0])), abs(second(grid[-1]))))
    else:
        curvature = float(np.max(np.abs(second(grid))))
    h = (b - a) / 400000
    scale = 1.0 + abs(best)
    # The place is found to 10^-n; near an inner extremum the value then errs
    # by about f''·10^-2n, the grid by f''·h^2/8.
    tolerance = 1e-9 * scale + curvature * (10.0 ** (-2 * n) + h * h)
    if a - 1e-9 > place or place > b + 1e-9:
        return False
    if abs(float(p(place)) - value) > 1e-8 * scale + abs(float(p.deriv()(place))) * 1e-11:
        return False
    return (value <= best + tolerance) if is_min else (value >= best - tolerance)


def exact_extremum_case(rng):
    text, (coeffs, a, b, n, is_min) = extremum_case(rng)
    return text[: text.rindex(",")] + ")", (coeffs, a, b, is_min)


def judge_exact_extremum(expected, got_text):
    from casdiff import to_sympy
    coeffs, a, b, is_min = expected
    got_text = got_text.strip()
    name = "MinValue=" if is_min else "MaxValue="
    if not (got_text.startswith("{" + name) and got_text.endswith("}")) or "." in got_text:
        return False
    parts = got_text[1:-1].split(",")
    value = float(to_sympy(parts[0][len(name):]).evalf(30))
    p = np.polynomial.Polynomial(coeffs)
    ys = p(grid_of(a, b))
    best = float(ys.min() if is_min else ys.max())
    scale = 1.0 + abs(best)
    if abs(value - best) > 1e-6 * scale:
        return False
    places = parts[1:]
    if not places or not all(q.startswith("x=") for q in places):
        return False
    for q in places:
        x = float(to_sympy(q[2:]).evalf(30))
        if not (a - 1e-12 <= x <= b + 1e-12) or abs(float(p(x)) - value) > 1e-9 * scale:
            return False
    return True


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--driver", required=True)
    ap.add_argument("--seed", type=int, default=71)
    ap.add_argument("--rounds", type=int, default=150)
    ap.add_argument("--fft", type=int, default=120)
    ap.add_argument("--extrema", type=int, default=60)
    ap.add_argument("--exact-extrema", type=int, default=40)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    cases = [(("", text), want, judge_range) for text, want in (range_case(rng) for _ in range(args.rounds))]
    cases += [fc + (judge_fft,) for fc in (fft_case(rng) for _ in range(args.fft))]
    cases += [(("", text), want, judge_extremum) for text, want in (extremum_case(rng) for _ in range(args.extrema))]
    exact = [exact_extremum_case(rng) for _ in range(args.exact_extrema)]
    cases += [(("", text), want, judge_exact_extremum) for text, want in exact]
    results = Driver(args.driver).run([(setup + "\t" + text) if setup else text for (setup, text), _, _ in cases])
    failures = 0
    for (text, expected, judge), got_text in zip(cases, results):
        try:
            ok = judge(expected, got_text)
        except (ValueError, ZeroDivisionError, TypeError):
            ok = False
        if not ok:
            failures += 1
            if failures <= 20:
                print("FAIL %s | %s\n  engine %s\n  reference %s" % (text[0], text[1], got_text[:300], str(expected)[:300]))
    print("%d cases, %d failed" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
