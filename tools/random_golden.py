#!/usr/bin/env python3
"""Writes tests/storage/data/random_golden.txt: the first random numbers after
RandSeed 1 to 9, computed independently of the C++ code by emulating the
built-in decimal backend: sums and differences are exact, then rounded half
to even to 13 significant digits; for the other operations every operand is
read as the correctly rounded double of its digits and every result is the
double rounded to 13 significant digits (printf's %.12e); BcdRandom keeps 10
significant digits of its result by cutting the rest."""
import math
import pathlib
from decimal import ROUND_HALF_EVEN, Context, Decimal, getcontext

getcontext().prec = 60


def r13(f):
    return Decimal(0) if f == 0 else Decimal("%.12e" % f)


def d(x):
    return float(x)


def exact13(x):
    return Decimal(0) if x == 0 else Context(prec=13, rounding=ROUND_HALF_EVEN).plus(x)


def add(a, b): return exact13(a + b)
def sub(a, b): return exact13(a - b)
def mul(a, b): return r13(d(a) * d(b))
def div(a, b): return r13(d(a) / d(b))
def intpart(a): return r13(math.modf(d(a))[1])
def integral(a): return math.modf(d(a))[0] == 0


def xor(a, mask):
    v = int(a)
    if v < 0:
        v += 1 << 32
    r = v ^ mask
    if r > 2147483647:
        r -= 1 << 32
    return Decimal(r)


MODULUS = Decimal(2147483647)


def step(s, p):
    if d(p) == -1:
        w = xor(s, 123459876)
    elif integral(p):
        w = xor(p, 123459876)
    else:
        w = mul(p, MODULUS)
    assert d(w) >= 0
    k = intpart(div(w, Decimal(127773)))
    low = mul(sub(w, mul(k, Decimal(127773))), Decimal(16807))
    w = sub(low, mul(k, Decimal(2836)))
    if d(w) < 0:
        w = add(w, MODULUS)
    q = mul(w, div(Decimal(1), MODULUS))
    return q, q


def ten_digits(x):
    sign, digits, exponent = x.as_tuple()
    kept = digits[:10]
    return Decimal((sign, kept, exponent + len(digits) - len(kept)))


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "tests" / "storage" / "data" / "random_golden.txt"
    out.parent.mkdir(parents=True, exist_ok=True)
    lines = ["# seed call result (RandSeed seed, then BcdRandom calls in order), made by tools/random_golden.py"]
    for seed in range(1, 10):
        s, p = Decimal(seed), Decimal(-1)
        for call in range(1, 4):
            if d(p) == -1:
                p, _ = step(s, p)
            p, q = step(s, p)
            lines.append(f"{seed} {call} {ten_digits(q).normalize():f}")
    out.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
