#!/usr/bin/env python3
"""Randomized comparison of backend 1's elementary functions with Python's decimal module.

Feeds random 15-digit arguments (over each function's whole domain, plus the
edges: arguments next to 1 for the logarithms, small ones for the forms of
1 + x and 10^x - 1, exponents near the ends of the range) to the driver
tests/numtext/decimal_func_driver.cpp, computes the true value at 60 digits,
and requires of every finite result that it lies within one unit of the 15th
significant digit of the true value; results beyond the range must be error
value 3 (overflow) or zero (underflow). Prints a summary with the largest
instruction count per function.

Run: handheld_funcs.py --driver BUILD/tests/numtext/decimal_func_driver --seed 36 --count 400
"""
import argparse
import decimal
import random

import mpmath
import subprocess
import sys

D = decimal.Decimal
CTX = decimal.Context(prec=60, Emax=999999, Emin=-999999)
CTX15 = decimal.Context(prec=15, Emax=999, Emin=-999)
LN10 = CTX.ln(D(10))


def encode(d):
    """A decimal with at most 15 significant digits (exponent -999..999) as 12 hex bytes."""
    b = bytearray(12)
    if d == 0:
        return b.hex()
    d = d.normalize(CTX)
    sign, digits, _ = d.as_tuple()
    s = "".join(map(str, digits)).lstrip("0")
    assert 0 < len(s) <= 15, d
    s = s.ljust(15, "0")
    for i, ch in enumerate(s):
        v = int(ch)
        if i == 0:
            b[0] = v
        elif i % 2 == 1:
            b[(i + 1) // 2] |= v << 4
        else:
            b[(i + 1) // 2] |= v
    v = d.adjusted() + 1000
    w = (v // 1000) << 12 | (v // 100 % 10) << 8 | (v // 10 % 10) << 4 | v % 10
    w += 0x5000 if sign else 0
    b[10], b[11] = w & 0xFF, w >> 8
    return b.hex()


def decode(h):
    """The value of a 12-byte result: a Decimal, or ('error', code) / ('kind', tag)."""
    b = bytes.fromhex(h)
    tag = b[0] >> 4
    w = b[10] | b[11] << 8
    if tag == 0xF:
        return ("error", b[10])
    if tag != 0:
        return ("kind", tag, w)
    if w == 0:
        return D(0)
    digits = "%d" % (b[0] & 15) + "".join("%02x" % x for x in b[1:8])
    v = (w >> 12 & 15) * 1000 + (w >> 8 & 15) * 100 + (w >> 4 & 15) * 10 + (w & 15)
    neg = v > 5000
    e = (v - 5000 if neg else v) - 1000
    return D(("-" if neg else "") + digits[0] + "." + digits[1:] + "E" + str(e))


def truth(name, x):
    c = CTX
    if name in ("atan", "asin", "acos"):
        mpmath.mp.dps = 70
        v = {"atan": mpmath.atan, "asin": mpmath.asin, "acos": mpmath.acos}[name](mpmath.mpf(str(x))) * 200 / mpmath.pi
        return D(mpmath.nstr(v, 60, min_fixed=1, max_fixed=0))
    if name[:3] in ("sin", "cos", "tan") and name[3:].isdigit():
        mpmath.mp.dps = 70
        unit = int(name[3])
        a = mpmath.mpf(str(x))
        if unit == 0:
            a = a * mpmath.pi / 180
        elif unit == 2:
            a = a * mpmath.pi / 200
        v = {"sin": mpmath.sin, "cos": mpmath.cos, "tan": mpmath.tan}[name[:3]](a)
        v = D(mpmath.nstr(v, 60, min_fixed=1, max_fixed=0))
        # a multiple of a half turn: zero, which the working precision shows as a tiny value
        return D(0) if abs(v) < D("1e-45") and abs(x) > D("1e-10") else v
    if name == "pow":
        a, b = x
        v = c.power(abs(a), b)
        return -v if a < 0 and int(b) % 2 else v
    if name == "ln":
        return c.ln(x)
    if name == "log10":
        return c.log10(x)
    if name in ("ln1p", "log10_1p"):
        if abs(x) < D("1e-30"):
            v = c.subtract(x, c.divide(c.multiply(x, x), 2))
        else:
            v = c.ln(c.add(1, x))
        return v if name == "ln1p" else c.divide(v, LN10)
    if name == "exp":
        return c.exp(x)
    if name in ("sinh", "cosh", "tanh"):
        big = decimal.Context(prec=80, Emax=999999, Emin=-999999)
        if name != "cosh" and abs(x) < D("1e-15"):
            return c.add(x, c.divide(c.power(x, 3), 6 if name == "sinh" else -3))
        ep, em = big.exp(x), big.exp(-x)
        if name == "sinh":
            return c.divide(big.subtract(ep, em), 2)
        if name == "cosh":
            return c.divide(big.add(ep, em), 2)
        return c.divide(big.subtract(ep, em), big.add(ep, em))
    if name == "asinh":
        if abs(x) < D("1e-20"):
            return c.subtract(x, c.divide(c.power(x, 3), 6))
        a = abs(x)
        v = c.ln(c.add(a, c.sqrt(c.add(c.multiply(a, a), 1))))
        return -v if x < 0 else v
    if name == "acosh":
        return c.ln(c.add(x, c.sqrt(c.subtract(c.multiply(x, x), 1))))
    if name == "atanh":
        if abs(x) < D("1e-20"):
            return c.add(x, c.divide(c.power(x, 3), 3))
        return c.divide(c.ln(c.divide(c.add(1, x), c.subtract(1, x))), 2)
    if name == "pow10":
        return c.power(D(10), x)
    if name == "pow10m1":
        if abs(x) < D("1e-30"):
            return c.multiply(x, LN10)
        return c.subtract(c.power(D(10), x), 1)
    raise ValueError(name)


def rand15(rng, lo_exp, hi_exp, sign=None):
    digits = "".join(rng.choice("0123456789") for _ in range(14))
    m = D(str(rng.randint(1, 9)) + "." + digits)
    e = rng.randint(lo_exp, hi_exp)
    s = sign if sign is not None else rng.choice((1, -1))
    return CTX.multiply(s * m, CTX.power(D(10), e))


def near_quarter_turns(rng, count):
    """15-digit arguments next to k pi/2, where a reduction that drops bits of x
    loses the result's digits: k pi/2 rounded and its neighbours for small k and
    random k up to 10^8, and the multiples that come closest to a 15-digit
    decimal of each magnitude (denominators of the continued fractions of
    pi/2 10^(14 - e))."""
    mpmath.mp.dps = 60
    half_pi = mpmath.pi / 2
    ks = list(range(1, 13)) + [rng.randint(13, 10**8) for _ in range(count)]
    for e in range(9):
        x = half_pi * mpmath.mpf(10) ** (14 - e)
        q0, q1 = 1, 0
        for _ in range(40):
            t = int(mpmath.floor(x))
            q0, q1 = q1, t * q1 + q0
            if q1 * half_pi >= 10 ** (e + 1):
                break
            if q1 * half_pi >= 10**e:
                ks.append(q1)
            if x == t:
                break
            x = 1 / (x - t)
    out = []
    for k in ks:
        near = CTX15.plus(D(mpmath.nstr(k * half_pi, 40, min_fixed=1, max_fixed=0)))
        ulp = CTX.power(D(10), near.adjusted() - 14)
        out += [near, near + ulp, near - ulp, -near]
    return out


def arguments(name, rng, count):
    """Random arguments over the domain, then the edges."""
    out = []
    if name in ("atan", "asin", "acos"):
        for _ in range(count):
            if name == "atan":
                out.append(rand15(rng, -999, 999) if rng.random() < 0.3 else rand15(rng, -20, 3))
            else:
                out.append(rand15(rng, -20, -1))
        one = D(1)
        out += [one, -one, D("0.5"), D("-0.5"), one - D("1e-14"), -one + D("1e-14"), D("1e-7"), D("0.01"),
                D("0.00999999999999999"), D("0.0625"), D("0.9375"), D("0.999999999999999")]
        if name == "atan":
            out += [one + D("1e-14"), D("1e999"), D("-9.99999999999999e999"), D("1e-999"), D("57.2957795130823")]
        return [CTX15.plus(v) for v in out]
    if name[:3] in ("sin", "cos", "tan") and name[3:].isdigit():
        unit = int(name[3])
        limit = (D(9) * 10**9, D("1.57079632679489e8"), D(10) ** 10)[unit]
        for _ in range(count):
            if rng.random() < 0.5:
                out.append(rand15(rng, -20, 3))
            else:
                out.append(rand15(rng, 3, 9))
        quarter = (D(90), None, D(100))[unit]
        if quarter:
            out += [quarter * k / 6 for k in range(-30, 31)] + [quarter * k + d for k in range(-4, 5)
                                                              for d in (D("1e-10"), D("-1e-10"), D("1e-14"))]
        if unit == 1:
            out += near_quarter_turns(rng, count // 10)
        out += [limit - D(1), -(limit - D(1)), CTX15.plus(limit * D("0.999999999999999")), D("1e-7"), D("-3e-30")]
        out = [CTX15.plus(v) for v in out if abs(v) < limit]
        return out
    if name == "pow_y1000":
        # a between 0.1 and 10 with b log10 a near +-1000: y needs about 19
        # significant digits there, the logarithm some 2^-80 (b reaches 10^8
        # for a near 1).
        for _ in range(count):
            a = CTX15.plus(rand15(rng, -1, 0, 1))
            if a == 1:
                continue
            y = D(rng.uniform(985, 999.99)).quantize(D("1e-10")) * rng.choice((1, -1))
            out.append((a, CTX15.plus(CTX.divide(y, CTX.log10(a)))))
        return out
    if name == "pow":
        for _ in range(count):
            kind = rng.random()
            if kind < 0.3:  # integral exponents, negative bases among them
                a = rand15(rng, -3, 3)
                b = D(rng.randint(-60, 60) or 1)
            elif kind < 0.5:  # bases near 1
                a = CTX.add(1, rand15(rng, -14, -3))
                b = rand15(rng, -3, 6)
            else:
                a = rand15(rng, -300, 300, 1)
                b = rand15(rng, -5, 1)
            a = CTX15.plus(a)
            b = CTX15.plus(b)
            if abs(CTX.multiply(b, CTX.log10(abs(a)))) > 1200:
                b = CTX15.plus(CTX.divide(b, 1000))
            out.append((a, b))
        out += [(D(2), D(10)), (D(-2), D(3)), (D(10), D(-3)), (D(-1), D(7)), (D(1), D("123.456")),
                (D("0.5"), D(-1)), (D(9), D("0.5")), (D(10), D(999)), (D(10), D(1000)), (D(10), D(-999)),
                (D(10), D(-1000)), (D("1.00000000000001"), D("1e15")), (D(-3), D(30))]
        return out
    for _ in range(count):
        if name in ("ln", "log10"):
            out.append(rand15(rng, -999, 999, 1))
        elif name in ("ln1p", "log10_1p"):
            if rng.random() < 0.5:
                out.append(rand15(rng, -30, 999, 1))
            else:
                out.append(rand15(rng, -30, -1, -1))
        elif name == "exp":
            out.append(rand15(rng, -20, 3))
        elif name in ("sinh", "cosh", "tanh"):
            out.append(rand15(rng, -7, 3))
        elif name == "asinh":
            out.append(rand15(rng, -9, 30) if rng.random() < 0.9 else rand15(rng, 30, 999))
        elif name == "acosh":
            r = rng.random()
            out.append(CTX.add(1, rand15(rng, -14, -1, 1)) if r < 0.4 else rand15(rng, 0, 30 if r < 0.9 else 999, 1))
        elif name == "atanh":
            out.append(rand15(rng, -9, -1) if rng.random() < 0.8 else CTX.subtract(1, rand15(rng, -15, -2, 1)))
        else:
            out.append(rand15(rng, -20, 2))
    # edges: 1 +- 1e-14 and its neighbours, the forms' switch at 10^-2, the range ends
    one = D(1)
    tiny = [D("1e-14"), D("2e-14"), D("1e-13"), D("9.99999999999999e-3"), D("1e-2"), D("1.00000000000001e-2")]
    if name in ("ln", "log10"):
        out += [one + t for t in tiny] + [one - t for t in tiny]
        out += [D("1e-999"), D("9.99999999999999e999"), D("0.99"), D("1.01"), D("0.989999999999999"), D("10"),
                D("1000"), D("0.001")]
    elif name in ("ln1p", "log10_1p"):
        out += tiny + [-t for t in tiny] + [D("-0.999999999999999"), D("-0.99999999999999"), D("1e-999"),
                                             D("-1e-999"), D("9.99999999999999e999")]
    elif name in ("sinh", "cosh", "tanh"):
        out += [D("1e-7"), D("-1.00000000000001e-7"), D("0.1"), D("-0.0999999999999999"), D("2302.58509299404"),
                D("2303.27"), D("2303.28"), D("-2303.27"), D("23"), D("100"), D("99.9999999999999"), D("1e4"),
                D("-9999.99999999999"), D("1"), D("-1")]
    elif name == "asinh":
        out += [D("1e-7"), D("-9.99999999999999e-8"), D("1"), D("-1"), D("9.99999999999999e99"), D("1e100"),
                D("-4.99999999999999e999"), D("1e-999")]
    elif name == "acosh":
        out += [D("1"), D("1.00000000000001"), D("1.0000001"), D("2"), D("9.99999999999999e99"), D("1e100"),
                D("4.99999999999999e999")]
    elif name == "atanh":
        out += [D("1e-7"), D("-9.99999999999999e-8"), D("0.5"), D("-0.5"), D("0.999999999999999"),
                D("-0.999999999999999"), D("0.99999999999999"), D("0.01"), D("-0.00999999999999999"), D("0.1")]
    elif name == "exp":
        out += [D("2302.58509299404"), D("2302.58509299405"), D("-2302.58509299404"), D("-2304.89"),
                D("2303"), D("-2303"), D("1e-999"), D("-1e-999"), D("1"), D("-1"), D("230.258509299405")]
    else:
        out += [D("999.999999999999"), D("999"), D("-999"), D("-999.000000000001"), D("-1000"),
                D("1e-999"), D("-1e-999"), D("0.5"), D("-0.5")]
        if name == "pow10m1":
            out += tiny + [-t for t in tiny]
    return [CTX15.plus(x) for x in out]


def check(name, x, got):
    """None when got is right for f(x), else a message."""
    t = CTX.plus(truth(name, x))
    if isinstance(got, tuple):
        if got[0] == "error" and got[1] == 3 and abs(t) >= D("1e1000"):
            return None
        if got[0] == "error" and got[1] == 44 and name[:3] == "tan" and abs(t) > D("1e40"):
            return None  # an odd number of quarter turns, exact in degrees and grads
        return "gave %r, true %s" % (got, t)
    if isinstance(got, D) and t == 0 and name[:3] == "cos" and got == 0:
        return None
    if t != 0 and abs(t) < D("1e-999"):
        return None if got == 0 else "gave %s for an underflow %s" % (got, t)
    if abs(t) >= D("1e1000"):
        return "gave %s, true %s overflows" % (got, t)
    if t == 0:
        return None if got == 0 else "gave %s, true 0" % got
    unit = CTX.power(D(10), t.adjusted() - 14)
    if abs(CTX.subtract(got, t)) <= unit:
        return None
    return "gave %s, true %s" % (got, t)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", required=True)
    ap.add_argument("--seed", type=int, default=36)
    ap.add_argument("--count", type=int, default=300)
    ap.add_argument("--functions", default="ln,log10,ln1p,log10_1p,exp,pow10,pow10m1,pow,"
                    "pow_y1000,sin0,sin1,sin2,cos0,cos1,cos2,tan0,tan1,tan2,atan,asin,acos,sinh,cosh,tanh,asinh,acosh,"
                    "atanh")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    proc = subprocess.Popen([args.driver], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    failures = 0
    for name in args.functions.split(","):
        peak = 0
        xs = arguments(name, rng, args.count)
        for x in xs:
            base = "pow" if name.startswith("pow_") else name
            operands = " ".join(encode(v) for v in x) if base == "pow" else encode(x)
            proc.stdin.write("1 %s %s\n" % (base, operands))
            proc.stdin.flush()
            reply = proc.stdout.readline().split()
            if len(reply) != 3:
                print("%s(%s): driver answered %r" % (name, x, reply))
                failures += 1
                continue
            peak = max(peak, int(reply[2]))
            message = check(base, x, decode(reply[0]))
            if message:
                failures += 1
                if failures <= 40:
                    print("%s(%s): %s" % (name, x, message))
        print("%-9s %4d arguments, at most %d instructions" % (name, len(xs), peak))
    proc.stdin.close()
    proc.wait()
    print("failures: %d" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
