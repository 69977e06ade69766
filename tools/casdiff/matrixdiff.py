#!/usr/bin/env python3
"""Randomized comparison of the matrix and vector commands, in the casdiff
family: random matrices of integers and fractions up to 6 by 6 from a fixed
seed, run through the test driver cas_eval and judged:

  det, rref, rank      an exact elimination on Python's fractions, written here;
  norm                 numpy.linalg.norm (Frobenius), through approx;
  colNorm, rowNorm     numpy.linalg.norm with ord 1 and inf (exact);
  variance, stdDev     Python's statistics on Fractions (stdDev through approx);
  crossP, dotP         numpy.cross and numpy.vdot (exact).

Exact inputs must give exact results equal to the reference; approximated
results are compared to 1e-9 relative. Exit status 1 when any case failed."""
import argparse
import math
import os
import random
import statistics
import sys
from fractions import Fraction

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from casdiff import Driver  # noqa: E402


# --- Random matrices -----------------------------------------------------------


def random_entry(rng, fractions):
    if fractions and rng.random() < 0.4:
        return Fraction(rng.randint(-9, 9), rng.randint(2, 5))
    return Fraction(rng.randint(-9, 9))


def random_matrix(rng, rows, columns, fractions):
    m = [[random_entry(rng, fractions) for _ in range(columns)] for _ in range(rows)]
    if rng.random() < 0.25 and rows > 1:
        # A dependent row now and then, so that singular matrices and ranks below full occur.
        k = rng.randint(-2, 2)
        i, j = rng.sample(range(rows), 2)
        m[i] = [k * x for x in m[j]]
    return m


def number_text(v):
    v = Fraction(v)
    return str(v.numerator) if v.denominator == 1 else "%d/%d" % (v.numerator, v.denominator)


def matrix_text(m):
    return "[" + ",".join("[" + ",".join(number_text(x) for x in row) + "]" for row in m) + "]"


# --- The exact reference ---------------------------------------------------------


def determinant(m):
    a = [row[:] for row in m]
    n = len(a)
    d = Fraction(1)
    for k in range(n):
        p = next((i for i in range(k, n) if a[i][k] != 0), None)
        if p is None:
            return Fraction(0)
        if p != k:
            a[k], a[p] = a[p], a[k]
            d = -d
        d *= a[k][k]
        for i in range(k + 1, n):
            f = a[i][k] / a[k][k]
            for j in range(k, n):
                a[i][j] -= f * a[k][j]
    return d


def rref(m):
    a = [row[:] for row in m]
    rows, columns = len(a), len(a[0])
    r = 0
    for c in range(columns):
        p = next((i for i in range(r, rows) if a[i][c] != 0), None)
        if p is None:
            continue
        a[r], a[p] = a[p], a[r]
        s = a[r][c]
        a[r] = [x / s for x in a[r]]
        for i in range(rows):
            if i != r and a[i][c] != 0:
                f = a[i][c]
                a[i] = [x - f * y for x, y in zip(a[i], a[r])]
        r += 1
        if r == rows:
            break
    return a, r


# --- Reading the engine's printed results ---------------------------------------------


def parse_number(text):
    text = text.strip().replace("\u1d07", "e")
    if "/" in text:
        p, q = text.split("/")
        return Fraction(int(p), int(q))
    return Fraction(text)


def parse_matrix(text):
    text = text.strip()
    if not (text.startswith("[[") and text.endswith("]]")):
        raise ValueError(text)
    return [[parse_number(x) for x in row.split(",")] for row in text[2:-2].split("],[")]


def close(a, b):
    a, b = float(a), float(b)
    return abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))


# --- Cases -----------------------------------------------------------------------


def cases(rng):
    """Yields (command text, reader, expected, exact)."""
    n = rng.randint(1, 6)
    fractions = rng.random() < 0.5
    square = random_matrix(rng, n, n, fractions)
    yield "det(%s)" % matrix_text(square), parse_number, determinant(square), True

    rows, columns = rng.randint(1, 6), rng.randint(1, 6)
    m = random_matrix(rng, rows, columns, fractions)
    reduced, rank = rref(m)
    yield "rref(%s)" % matrix_text(m), parse_matrix, reduced, True
    yield "rank(%s)" % matrix_text(m), parse_number, Fraction(rank), True

    floats = np.array([[float(x) for x in row] for row in m])
    yield "approx(norm(%s))" % matrix_text(m), parse_number, np.linalg.norm(floats), False
    yield "colNorm(%s)" % matrix_text(m), parse_number, \
        max(sum(abs(m[i][j]) for i in range(rows)) for j in range(columns)), True
    yield "rowNorm(%s)" % matrix_text(m), parse_number, max(sum(abs(x) for x in row) for row in m), True

    data = [random_entry(rng, fractions) for _ in range(rng.randint(2, 12))]
    text = "{" + ",".join(number_text(x) for x in data) + "}"
    yield "variance(%s)" % text, parse_number, statistics.variance(data), True
    yield "variance(%s,1)" % text, parse_number, statistics.pvariance(data), True
    yield "approx(stdDev(%s))" % text, parse_number, math.sqrt(statistics.variance(data)), False
    yield "approx(stdDev(%s,1))" % text, parse_number, math.sqrt(statistics.pvariance(data)), False

    length = rng.choice([2, 3])
    a = [random_entry(rng, False) for _ in range(length)]
    b = [random_entry(rng, False) for _ in range(length)]
    cross = np.cross(np.array([int(x) for x in a] + [0] * (3 - length)),
                     np.array([int(x) for x in b] + [0] * (3 - length)))
    yield "crossP(%s,%s)" % (matrix_text([a]), matrix_text([b])), parse_matrix, [[Fraction(int(x)) for x in cross]], True
    k = rng.randint(1, 6)
    a = [random_entry(rng, fractions) for _ in range(k)]
    b = [random_entry(rng, fractions) for _ in range(k)]
    column = matrix_text([[x] for x in b])
    yield "dotP(%s,%s)" % (matrix_text([a]), column), parse_number, \
        Fraction(np.vdot(np.array(b, dtype=object), np.array(a, dtype=object))), True


def agree(got, want, exact):
    if isinstance(want, list):
        return isinstance(got, list) and len(got) == len(want) and all(
            len(g) == len(w) and all(x == y for x, y in zip(g, w)) for g, w in zip(got, want))
    return got == want if exact else close(got, want)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--driver", required=True)
    ap.add_argument("--seed", type=int, default=67)
    ap.add_argument("--rounds", type=int, default=100)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    all_cases = []
    for _ in range(args.rounds):
        all_cases.extend(cases(rng))
    results = Driver(args.driver).run([text for text, _, _, _ in all_cases])
    failures = 0
    for (text, reader, want, exact), got_text in zip(all_cases, results):
        try:
            ok = agree(reader(got_text), want, exact)
        except (ValueError, ZeroDivisionError, IndexError):
            ok = False
        if not ok:
            failures += 1
            if failures <= 20:
                print("FAIL %s\n  engine %s\n  reference %s" % (text, got_text, want))
    print("%d cases, %d failed" % (len(all_cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
