#!/usr/bin/env python3
"""Randomized comparison of the sum and product signs, sequence and sumSeq
with Python's fractions, in the casdiff family: cases from a fixed seed, run
through the test driver cas_eval and judged:

  finite sums and products   random polynomial and rational summands over
                             random integer ranges (reversed ones included)
                             against the same terms added or multiplied in
                             fractions;
  closed forms               sums of random polynomials of degree up to 5
                             from a random start to n, and of geometric
                             terms c*q^k (q > 0) from 0 or 1 to n: the
                             printed result (no sum sign left) evaluated at
                             n = 1 to 20 against the partial sums in
                             fractions (below the start, the command's
                             reversed-range rule);
  sequence, sumSeq           random integer lists: the interpolating
                             polynomial and the polynomial of its partial
                             sums evaluated at n = 1 to 20 against Lagrange
                             interpolation in fractions.

Exit status 1 when any case failed."""
import argparse
import os
import random
import re
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from casdiff import Driver  # noqa: E402

SUM = "\\xEE\\x51"
PRODUCT = "\\xEE\\x52"

# --- Reading printed results --------------------------------------------------

SAFE = re.compile(r"^[0-9nx+\-*/() ]*$")


def to_python(text, var):
    """The printed polynomial or power expression as Python source in var."""
    s = text.replace("\u00b7", "*").replace("^", "**")
    if not SAFE.match(s.replace("**", "*")):
        return None
    s = s.replace(var, "V")
    if "n" in s or "x" in s:
        return None
    # Integers become fractions so that every quotient is exact.
    return re.sub(r"(\d+)", r"Fraction(\1)", s)


def value_at(source, v):
    try:
        return eval(source, {"Fraction": Fraction, "__builtins__": {}}, {"V": Fraction(v)})  # noqa: S307
    except (ZeroDivisionError, SyntaxError, TypeError, OverflowError):
        return None


def exact(text):
    m = re.fullmatch(r"(-?\d+)(?:/(\d+))?", text.strip())
    if not m:
        return None
    return Fraction(int(m.group(1)), int(m.group(2) or 1))


# --- Reference values -------------------------------------------------------------


def poly_text(coeffs, var):
    """c0 + c1*var + ... as command text."""
    parts = []
    for i, c in enumerate(coeffs):
        if c == 0:
            continue
        parts.append("(%d)*%s^%d" % (c, var, i) if i else "(%d)" % c)
    return "+".join(parts) or "0"


def poly_value(coeffs, k):
    return sum(Fraction(c) * Fraction(k) ** i for i, c in enumerate(coeffs))


def folded(terms, lo, hi, product):
    """The sum or product over lo..hi with the command's reversed-range rule."""
    if lo <= hi:
        ks = range(lo, hi + 1)
        reverse = False
    else:
        ks = range(hi + 1, lo)
        reverse = True
    total = Fraction(1 if product else 0)
    for k in ks:
        t = terms(k)
        total = total * t if product else total + t
    if reverse:
        return 1 / total if product else -total
    return total


def lagrange(xs, ys, x):
    total = Fraction(0)
    for i, (xi, yi) in enumerate(zip(xs, ys)):
        term = Fraction(yi)
        for j, xj in enumerate(xs):
            if j != i:
                term *= Fraction(x - xj, xi - xj)
        total += term
    return total


# --- Cases -----------------------------------------------------------------------


def finite_case(rng):
    """(command, expected value) of a finite sum or product."""
    product = rng.random() < 0.35
    lo = rng.randint(-15, 15)
    hi = lo + rng.randint(-4, 12 if product else 40)
    kind = rng.random()
    if kind < 0.55:
        coeffs = [rng.randint(-6, 6) for _ in range(rng.randint(1, 2 if product else 4))]
        text = poly_text(coeffs, "k")

        def terms(k):
            return poly_value(coeffs, k)
    else:
        # (k + p)/(k + q) or c/(k + q)^2 with no pole in the range.
        ks = range(min(lo, hi), max(lo, hi) + 1)
        q = rng.randint(-30, 30)
        while -q in ks:
            q = rng.randint(-30, 30)
        if rng.random() < 0.5:
            p = rng.randint(-9, 9)
            text = "(k+(%d))/(k+(%d))" % (p, q)

            def terms(k):
                return Fraction(k + p, k + q)
        else:
            c = rng.choice([1, 2, -3, 5])
            text = "(%d)/(k+(%d))^2" % (c, q)

            def terms(k):
                return Fraction(c, (k + q) ** 2)
    # A reversed product divides by its factors: none may be 0.
    if product and lo > hi and any(terms(k) == 0 for k in range(hi + 1, lo)):
        return None
    command = "%s(%s,k,%d,%d)" % (PRODUCT if product else SUM, text, lo, hi)
    return command, folded(terms, lo, hi, product)


def closed_case(rng):
    """(command, reference function of n) of a sum to the symbol n."""
    if rng.random() < 0.6:
        coeffs = [rng.randint(-5, 5) for _ in range(rng.randint(1, 6))]
        start = rng.randint(0, 3)

        def reference(n):
            return folded(lambda k: poly_value(coeffs, k), start, n, False)
        return "%s(%s,k,%d,n)" % (SUM, poly_text(coeffs, "k"), start), reference
    c = rng.choice([1, 2, 3, -1, 5])
    # Positive ratios: the bounds are applied through one-sided limits, and
    # (-2)^k has none in the real numbers.
    q = rng.choice([2, 3, 5, Fraction(1, 2), Fraction(2, 3), 7])
    start = rng.randint(0, 1)
    q_text = "(%d/%d)" % (q.numerator, q.denominator) if isinstance(q, Fraction) else "(%d)" % q

    def reference(n):
        return folded(lambda k: c * Fraction(q) ** k, start, n, False)
    return "%s((%d)*%s^k,k,%d,n)" % (SUM, c, q_text, start), reference


def sequence_case(rng):
    """(command, reference function) of sequence or sumSeq of a random list."""
    count = rng.randint(1, 6)
    ys = [rng.randint(-20, 20) for _ in range(count)]
    with_xs = rng.random() < 0.4
    xs = sorted(rng.sample(range(-6, 10), count)) if with_xs else list(range(1, count + 1))
    partial = rng.random() < 0.5
    name = "sumSeq" if partial else "sequence"
    values = "{" + ",".join(str(y) for y in ys) + "}"
    if with_xs:
        command = "%s({%s},%s,x)" % (name, ",".join(str(x) for x in xs), values)
    else:
        command = "%s(%s)" % (name, values)

    def reference(n):
        if partial:
            return sum((lagrange(xs, ys, i) for i in range(1, n + 1)), Fraction(0))
        return lagrange(xs, ys, n)
    return command, reference


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--driver", required=True)
    ap.add_argument("--seed", type=int, default=68)
    ap.add_argument("--count", type=int, default=100)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    finite, closed, sequences = [], [], []
    while len(finite) < args.count:
        case = finite_case(rng)
        if case:
            finite.append(case)
    for _ in range(args.count // 2):
        closed.append(closed_case(rng))
        sequences.append(sequence_case(rng))
    driver = Driver(args.driver)
    texts = [c for c, _ in finite] + [c for c, _ in closed] + [c for c, _ in sequences]
    results = driver.run(texts)
    failures = 0

    def fail(command, got, why):
        nonlocal failures
        failures += 1
        print("FAIL %s -> %s: %s" % (command, got, why))

    for (command, expected), got in zip(finite, results[:len(finite)]):
        value = exact(got)
        if value != expected:
            fail(command, got, "expected %s" % expected)
    rest = results[len(finite):]
    for (command, reference), got in zip(closed + sequences, rest):
        var = "n" if command.startswith(SUM) else "x"
        if SUM in got or "sequence" in got or "sumSeq" in got or "ERROR" in got:
            fail(command, got, "no closed form")
            continue
        source = to_python(got, var)
        if source is None:
            fail(command, got, "result not readable")
            continue
        for n in range(1, 21):
            v = value_at(source, n)
            if v != reference(n):
                fail(command, got, "at %s=%d: %s, expected %s" % (var, n, v, reference(n)))
                break
    total = len(texts)
    print("%d of %d cases agree" % (total - failures, total))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
