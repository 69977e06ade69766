#!/usr/bin/env python3
"""Writes the golden table of the handheld routine backend (tests/numtext/data/decimal_handheld.txt).

The handheld routines keep 15 significant digits: the four operations and
the square root give the exact result truncated toward zero (the wide
operations keep 23 digits chopped, and narrowing chops again, which is the
same as chopping the exact result to 15 digits); rounding is half away from
zero; an exponent above 999 gives error value 3, below -999 zero, a division
by zero error value 44. Python's decimal module computes every expected
result from the exact operands.

Row format (as the built-in backend's tables): op  arg  a  b  code  result  # note
  arg: digit count, power or integer ("-" when unused); a, b, result: hex
  bytes of 12-byte numbers ("-" when unused); code: the returned code.
The elementary functions have no exact digits to compare: decimal_handheld_func.txt
holds their true values to 40 digits (op  operand  value), and the tests accept one
unit of the 15th significant digit.
Run from the repository root:  python3 tools/decimal_handheld_golden.py
"""
import decimal
import os
import random

D = decimal.Decimal
EXACT = decimal.Context(prec=4000, rounding=decimal.ROUND_DOWN, Emax=99999, Emin=-99999)
CHOP = decimal.Context(prec=15, rounding=decimal.ROUND_DOWN, Emax=99999, Emin=-99999)
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "numtext", "data")
OUT = os.path.join(DATA, "decimal_handheld.txt")
OUT_FUNC = os.path.join(DATA, "decimal_handheld_func.txt")


def word_of(exponent, negative):
    v = exponent + 1000
    w = (v // 1000) << 12 | (v // 100 % 10) << 8 | (v // 10 % 10) << 4 | v % 10
    return w + (0x5000 if negative else 0)


def num(d):
    """A decimal with at most 15 significant digits and exponent -999..999 as 12 bytes."""
    b = bytearray(12)
    if d == 0:
        return b
    sign, digits, _ = d.as_tuple()
    s = "".join(map(str, digits)).lstrip("0")[:15]
    for i, ch in enumerate(s):
        v = int(ch)
        if i == 0:
            b[0] = v
        elif i % 2 == 1:
            b[(i + 1) // 2] |= v << 4
        else:
            b[(i + 1) // 2] |= v
    w = word_of(d.adjusted(), sign == 1)
    b[10], b[11] = w & 0xFF, w >> 8
    return b


def hx(b):
    return b.hex()


def error_of(a, code):
    """Error value code written over a: tag byte 0xF0, digits 2 to 15 kept, code in the word."""
    b = bytearray(num(a))
    b[0] = 0xF0
    b[8] = b[9] = 0
    b[10], b[11] = code, 0
    return b


def chopped(exact, a):
    """The 15-digit chopped result of an exact value, or the overflow error value over a."""
    if exact == 0:
        return num(D(0))
    r = CHOP.plus(exact)
    if r.adjusted() > 999:
        return error_of(a, 3)
    if r.adjusted() < -999:
        return num(D(0))
    return num(r)


def cmp(a, b):
    return 4 if a > b else 2 if a < b else 1


def round_half_away(x, places_exp):
    """x rounded half away from zero at the power 10^places_exp."""
    q = D(1).scaleb(places_exp)
    return x.quantize(q, rounding=decimal.ROUND_HALF_UP, context=EXACT)


def round_sig(x, n):
    """To n - 1 significant digits, half away from zero."""
    return round_half_away(x, x.adjusted() - (n - 2))


def round_up(x, n):
    """Upward from a tenth at 10^(e - n), e taken as the integer part of log10(x)."""
    e = x.adjusted()
    if x < 1 and x != D(1).scaleb(e):
        e += 1
    q = D(1).scaleb(e - n)
    return ((x / q + D("0.9")).to_integral_value(rounding=decimal.ROUND_FLOOR) * q)


def rand_num(rng, emin=-999, emax=999):
    ndig = rng.choice([1, 2, 3, 5, 8, 12, 15, 15, 15])
    digits = str(rng.randint(1, 9)) + "".join(str(rng.randint(0, 9)) for _ in range(ndig - 1))
    e = rng.randint(emin, emax)
    d = D(("-" if rng.random() < 0.5 else "") + digits[0] + "." + digits[1:] + "E" + str(e))
    return +d


rows = []


def row(op, arg, a, b, code, result, note):
    rows.append("%-10s %-6s %s %s %3d %s  # %s" % (op, arg, hx(num(a)) if a is not None else "-",
                                                  hx(num(b)) if b is not None else "-", code, hx(result), note))


def arith(a, b):
    row("add", "-", a, b, 0, chopped(EXACT.add(a, b), a), "%s + %s" % (a, b))
    row("sub", "-", a, b, 0, chopped(EXACT.subtract(a, b), a), "%s - %s" % (a, b))
    row("mul", "-", a, b, 0, chopped(EXACT.multiply(a, b), a), "%s * %s" % (a, b))
    if b == 0:
        row("div", "-", a, b, 0, error_of(a, 44), "%s / 0" % a)
    else:
        q = decimal.Context(prec=40, rounding=decimal.ROUND_DOWN, Emax=99999, Emin=-99999).divide(a, b)
        row("div", "-", a, b, 0, chopped(q, a), "%s / %s" % (a, b))
    row("cmp", "-", a, b, cmp(a, b), num(a), "%s <=> %s" % (a, b))
    row("eq", "-", a, b, 1 if a == b else 6, num(a), "%s == %s" % (a, b))


def unary(x):
    if x >= 0:
        r = decimal.Context(prec=40, rounding=decimal.ROUND_DOWN).sqrt(x)
        row("sqrt", "-", x, None, 0, chopped(r, x), "sqrt(%s)" % x)
    ip = x.to_integral_value(rounding=decimal.ROUND_DOWN)
    row("intpart", "-", x, None, 0, num(ip), "int(%s)" % x)
    row("fracpart", "-", x, None, 0, num(EXACT.subtract(x, ip)), "frac(%s)" % x)
    row("floor", "-", x, None, 0, num(x.to_integral_value(rounding=decimal.ROUND_FLOOR)), "floor(%s)" % x)
    row("round", "-", x, None, 0, num(round_half_away(x, 0)), "round(%s)" % x)


def digits_rounding(x, n):
    if x != 0:
        r = round_sig(x, n)
        row("roundsig", str(n), x, None, 0, chopped(r, x), "roundsig(%s, %d)" % (x, n))
        if x > 0:
            row("roundsigup", str(n), x, None, 0, chopped(round_up(x, n), x), "roundsigup(%s, %d)" % (x, n))


rng = random.Random(20261212)
EDGE = ["0", "1", "-1", "9.99999999999999E999", "-9.99999999999999E999", "1E-999", "-1E-999", "5E-999",
        "999999999999999", "1E-30", "0.1", "0.2", "0.3", "3", "2", "-2", "7", "0.5", "100000000000000",
        "123456789012345", "1.00000000000001", "99999999.9999999", "1E23", "1E-23", "4", "2.25", "1E998"]
for sa in EDGE:
    for sb in EDGE:
        arith(D(sa), D(sb))
for _ in range(700):
    a = rand_num(rng)
    r = rng.random()
    if r < 0.4:
        b = rand_num(rng, a.adjusted() - 25, a.adjusted() + 25)
        b = b.max(D("-9.99999999999999E999")).min(D("9.99999999999999E999")) if abs(b.adjusted()) <= 999 else a
    elif r < 0.5:
        b = -a if rng.random() < 0.5 else a
    else:
        b = rand_num(rng)
    arith(a, b)
for s in EDGE:
    unary(D(s))
for _ in range(400):
    x = rand_num(rng, -30, 30) if rng.random() < 0.7 else rand_num(rng)
    unary(x)
for s in ["0.5", "-2.5", "2.5", "-2.2", "0.4999", "0.05", "0.01", "123456.789", "99999.5", "9.5", "1"]:
    for n in (2, 3, 6, 11, 15):
        digits_rounding(D(s), n)
for _ in range(300):
    digits_rounding(rand_num(rng), rng.randint(2, 15))
for v in [0, 1, -1, 32767, -32768, 10000, -9999, 12345]:
    row("fromshort", str(v), None, None, 0, num(D(v)), "short %d" % v)
for v in [0, 1, -1, 2147483647, -2147483648, 100000000, -99999999, 1999999999, 123456789]:
    row("fromint", str(v), None, None, 0, num(D(v)), "int %d" % v)
for _ in range(100):
    v = rng.randint(-2147483648, 2147483647)
    row("fromint", str(v), None, None, 0, num(D(v)), "int %d" % v)
    v = rng.randint(-32768, 32767)
    row("fromshort", str(v), None, None, 0, num(D(v)), "short %d" % v)
for s in ["32767", "-32768", "-32767.9", "12.5", "0.7", "-0.7"]:
    x = D(s)
    row("toshort", "-", x, None, 0, num(D(int(x))), "short(%s) = %d" % (s, int(x)))
for s in ["2147483647", "-2147483648", "-2147483647.9", "1234567.89", "999999999"]:
    x = D(s)
    row("toint", "-", x, None, 0, num(D(int(x))), "int(%s) = %d" % (s, int(x)))
for s, n in [("5", 3), ("1.5", -7), ("-2.25", 100), ("7", 992), ("7", 993), ("1", -999), ("1", -1000),
             ("-9.99999999999999", 999), ("3", -1998)]:
    x = D(s)
    r = x.scaleb(n)
    res = chopped(r, x)
    code = 3 if r.adjusted() > 999 else 0
    row("scale10", str(n), x, None, code, res, "%s e %d" % (s, n))

with open(OUT, "w") as f:
    f.write("# Written by tools/decimal_handheld_golden.py; do not edit.\n")
    f.write("# The handheld routine backend: 15 digits chopped, rounding half away from zero.\n")
    for r in rows:
        f.write(r + "\n")
print(len(rows), "rows")

# ---- elementary functions: true values to 40 digits ----
F40 = decimal.Context(prec=60, Emax=99999, Emin=-99999)
decimal.setcontext(F40)


def sinh(x):
    return F40.divide(F40.subtract(F40.exp(x), F40.exp(-x)), 2)


def tanh(x):
    e2 = F40.exp(2 * x)
    return F40.divide(e2 - 1, e2 + 1)


def asinh(x):
    return F40.ln(F40.add(x, F40.sqrt(F40.add(F40.multiply(x, x), 1))))


def atanh(x):
    return F40.divide(F40.ln(F40.divide(1 + x, 1 - x)), 2)


def small_value(f, x):
    """f of a tiny x by its series where exp and ln would lose the digits."""
    x2 = x * x
    series = {"sinh": x + x * x2 / 6 + x * x2 * x2 / 120, "tanh": x - x * x2 / 3 + 2 * x * x2 * x2 / 15,
              "asinh": x - x * x2 / 6 + 3 * x * x2 * x2 / 40, "atanh": x + x * x2 / 3 + x * x2 * x2 / 5}
    return F40.plus(series[f])


func_rows = []
frng = random.Random(36)
SMALL = ["1E-7", "-1E-7", "9.99999999999999E-8", "1.23456789012345E-8", "-5E-8", "1E-20", "1E-999",
         "-3.14159265358979E-300"]
smalls = [D(v) for v in SMALL] + [rand_num(frng, -999, -8) for _ in range(150)]
for x in smalls:
    for f in ("sinh", "tanh", "asinh", "atanh"):
        v = decimal.Context(prec=40).plus(small_value(f, x))
        func_rows.append("%-6s %s %s" % (f, hx(num(x)), v))

with open(OUT_FUNC, "w") as f:
    f.write("# Written by tools/decimal_handheld_golden.py; do not edit.\n")
    f.write("# True values to 40 digits: function, operand (12 bytes), value.\n")
    for r in func_rows:
        f.write(r + "\n")
print(len(func_rows), "function rows")
