#!/usr/bin/env python3
"""Writes the golden tables of the built-in decimal backend (tests/numtext/data/decimal_*.txt).

The built-in backend computes through doubles: each operand's digits become
text, the text a double, the C library computes, and the result keeps 13
significant digits. Python floats are the same IEEE doubles and its math
module calls the same C library, so this script models that path on its own
(digits -> float(text) -> math -> "%.12e") and records the expected bytes.

Row format: op  arg  a  b  code  result  # readable form
  arg: angle unit or digit count ("-" when unused); a, b, result: hex bytes
  (12 per number, 24 per complex); code: the returned 16-bit code.
Run from the repository root:  python3 tools/decimal_golden.py
"""
import cmath
import decimal
import math
import os
import random

D = decimal.Decimal
decimal.getcontext().prec = 60
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "numtext", "data")

DEG = math.pi / 180
GRAD = math.pi / 200
INV = 200 / math.pi
PI23 = "3.1415926535897932384626"


# ---- the 14-byte working value: [tag/digit byte, 11 digit bytes, word lo, word hi] ----

def word_of(exponent, negative):
    v = exponent + 1000
    w = (v // 1000) << 12 | (v // 100 % 10) << 8 | (v // 10 % 10) << 4 | v % 10
    return w + (0x5000 if negative else 0)


def pack(digits, exponent, negative, size):
    """digits: string of decimal digits (first non-zero) -> bytearray of size 12 or 14."""
    b = bytearray(size)
    for i, ch in enumerate(digits[:15 if size == 12 else 23]):
        v = int(ch)
        if i == 0:
            b[0] = v
        elif i % 2 == 1:
            b[(i + 1) // 2] |= v << 4
        else:
            b[(i + 1) // 2] |= v
    w = word_of(exponent, negative)
    b[size - 2] = w & 0xFF
    b[size - 1] = w >> 8
    return b


def num(text):
    """Exact decimal text (<= 15 significant digits) as 12 bytes."""
    d = D(text)
    if d == 0:
        return bytearray(12)
    sign, digs, exp = d.as_tuple()
    s = "".join(map(str, digs)).lstrip("0")
    e = len(digs) + exp - 1 - (len(digs) - len("".join(map(str, digs)).lstrip("0")))
    assert len(s.rstrip("0")) <= 15, text
    return pack(s, e, sign == 1, 12)


def word(b):
    return b[-2] | b[-1] << 8


def to_float(b):
    """The double of a number (12 or 14 bytes) through its scientific text."""
    tag = b[0] & 0xF0
    if tag == 0x40:
        return -math.inf if word(b) > 0x5000 else math.inf
    if tag != 0:
        return math.nan
    w = word(b)
    if w == 0:
        return 0.0
    ndig = 15 if len(b) == 12 else 23
    digs = []
    for i in range(ndig):
        digs.append(b[0] & 15 if i == 0 else (b[(i + 1) // 2] >> 4 if i % 2 else b[(i + 1) // 2] & 15))
    neg = w >= 0x5000
    if neg:
        w -= 0x5000
    v = (w >> 12 & 15) * 1000 + (w >> 8 & 15) * 100 + (w >> 4 & 15) * 10 + (w & 15)
    e = v - 1000 if v <= 5000 else v - 6000
    text = ("-" if neg else "") + str(digs[0]) + "." + "".join(map(str, digs[1:]))
    if e:
        text += "E%d" % e
    return float(text)


def to_text(b):
    """The scientific text of a finite number (12 or 14 bytes) and its decimal exponent."""
    w = word(b)
    ndig = 15 if len(b) == 12 else 23
    digs = [b[0] & 15 if i == 0 else (b[(i + 1) // 2] >> 4 if i % 2 else b[(i + 1) // 2] & 15) for i in range(ndig)]
    neg = w >= 0x5000
    if neg:
        w -= 0x5000
    v = (w >> 12 & 15) * 1000 + (w >> 8 & 15) * 100 + (w >> 4 & 15) * 10 + (w & 15)
    e = v - 1000 if v <= 5000 else v - 6000
    return ("-" if neg else "") + str(digs[0]) + "." + "".join(map(str, digs[1:])) + "E%d" % e, e


def exact_sum(a, b, subtract):
    """a + b or a - b as the backend adds: exactly, then half to even to 13 digits, where both
    exponents lie within 280 of 0 (so the result is a normal double); elsewhere through doubles."""
    wa, wb = widen(a), widen(b)
    if word(wa) == 0 and word(wb) == 0:
        return narrow(bytearray(14))
    ta, ea = to_text(wa)
    tb, eb = to_text(wb)
    if (word(wa) and abs(ea) > 280) or (word(wb) and abs(eb) > 280):
        return binary(a, b, (lambda x, y: x - y) if subtract else (lambda x, y: x + y))
    with decimal.localcontext() as c:
        c.prec = 2000
        x = (D(ta) if word(wa) else D(0)) + (-1 if subtract else 1) * (D(tb) if word(wb) else D(0))
        if x == 0:
            return narrow(bytearray(14))
        c.prec = 13
        c.rounding = decimal.ROUND_HALF_EVEN
        x = +x
    sign, digs, exp = x.as_tuple()
    s = "".join(map(str, digs))
    return narrow(pack(s, len(s) + exp - 1, sign == 1, 14))


def put(w, d):
    """A result double into the working value w (in place), as the backend writes it."""
    if math.isnan(d):
        w[0] = 0x80
    elif math.isinf(d):
        w[0] = 0x40
        ww = 0x6000 if d < 0 else 0x1000
        w[-2], w[-1] = ww & 0xFF, ww >> 8
    elif d == 0:
        w[:] = bytearray(len(w))
    else:
        s = "%.12e" % d
        neg = s[0] == "-"
        s = s.lstrip("-")
        mant, e = s.split("e")
        w[:] = pack(mant.replace(".", ""), int(e), neg, len(w))
    return w


def widen(x):
    return bytearray(x[:8]) + bytearray(4) + bytearray(x[10:12])


def narrow(w):
    return bytearray(w[:8]) + bytearray(2) + bytearray(w[12:14])


def hx(b):
    return b.hex()


def safe(f, *args):
    try:
        return f(*args)
    except OverflowError:
        return math.inf
    except (ValueError, ZeroDivisionError):
        return math.nan


def unary(x, f):
    """Widen, compute f on the double, write the result, narrow."""
    w = widen(x)
    put(w, safe(f, to_float(w)))
    return narrow(w)


def binary(a, b, f):
    wa, wb = widen(a), widen(b)
    put(wa, safe(f, to_float(wa), to_float(wb)))
    return narrow(wa)


def wide_const(text):
    d = D(text)
    sign, digs, exp = d.as_tuple()
    s = "".join(map(str, digs))
    return pack(s, len(digs) + exp - 1, sign == 1, 14)


# ---- rows ----

rows = {}


def row(table, op, arg, a, b, code, result, note):
    rows.setdefault(table, []).append(
        "%-10s %-3s %s %s %3d %s  # %s" % (op, arg, hx(a), hx(b) if b is not None else "-", code, hx(result), note))


def err(code, base):
    r = bytearray(base)
    r[0] = 0xF0
    r[10], r[11] = code & 0xFF, code >> 8
    return r


# ---- arithmetic ----

def div(a, b):
    if b == 0:
        return math.nan
    return a / b


ARITH = [("1", "3"), ("0.1", "0.2"), ("-1234.5", "0.0005"), ("1e300", "1e300"), ("9.99999999999999e99", "1e-5"),
         ("123456789012345", "-987654321098765"), ("2", "-2"), ("-7.25", "3.5"), ("1e-300", "1e-300"),
         ("3.14159265358979", "2.71828182845905"), ("1", "0"), ("0", "5"), ("-0.000123", "456000")]
for sa, sb in ARITH:
    a, b = num(sa), num(sb)
    row("arith", "add", "-", a, b, 0, exact_sum(a, b, False), "%s + %s" % (sa, sb))
    row("arith", "sub", "-", a, b, 0, exact_sum(a, b, True), "%s - %s" % (sa, sb))
    row("arith", "mul", "-", a, b, 0, binary(a, b, lambda x, y: x * y), "%s * %s" % (sa, sb))
    row("arith", "div", "-", a, b, 0, binary(a, b, div), "%s / %s" % (sa, sb))
    fa, fb = to_float(a), to_float(b)
    cmp = 4 if fb < fa else (2 if fb != fa else 1)
    row("arith", "cmp", "-", a, b, cmp, a, "%s <=> %s" % (sa, sb))
    row("arith", "eq", "-", a, b, 1 if fa == fb else 6, a, "%s == %s" % (sa, sb))
# Sums that doubles would get wrong: operands that differ in their last digits, ties at the
# thirteenth digit, far-apart exponents; then random pairs of up to 15 digits (fixed seed)
# whose exponents are near each other, where cancellation and rounding show.
SUMS = [("10.00000000005", "10.00000000015"), ("123456789012345", "123456789012344"),
        ("1.00000000000005", "0"), ("1.00000000000015", "0"), ("-1234567890122.5", "0"),
        ("9.9999999999995e20", "-1e-30"), ("9.9999999999995e20", "1e-30"), ("1e20", "-1e-20"),
        ("0.30000000000001", "-0.1"), ("5.55555555555555e-200", "4.44444444444445e-200"),
        ("-7.25", "7.25"), ("1.5e280", "1e270")]
rng = random.Random(20261215)
for _ in range(60):
    e = rng.randint(-30, 30)
    sa = "%s%d.%dE%d" % (rng.choice("-+"), rng.randint(1, 9), rng.randint(0, 10 ** 14 - 1), e)
    sb = "%s%d.%dE%d" % (rng.choice("-+"), rng.randint(1, 9), rng.randint(0, 10 ** 14 - 1), e + rng.randint(-16, 16))
    SUMS.append((sa, sb))
for sa, sb in SUMS:
    a, b = num(sa), num(sb)
    row("arith", "add", "-", a, b, 0, exact_sum(a, b, False), "%s + %s" % (sa, sb))
    row("arith", "sub", "-", a, b, 0, exact_sum(a, b, True), "%s - %s" % (sa, sb))
for sx in ["3", "-0.5", "1e-200", "7", "-2.5e150"]:
    x = num(sx)
    row("arith", "square", "-", x, None, 0, binary(x, x, lambda p, q: p * q), "%s^2" % sx)
    row("arith", "recip", "-", x, None, 0, binary(num("1"), x, div), "1/%s" % sx)

# ---- elementary functions ----


def unit_factor_to(kind, unit):
    """The wide conversion factor as the API makes it (a wide division on the backend)."""
    pi = wide_const(PI23)
    if kind == "deg":
        num_, den = (pi, wide_const("180")) if unit == 1 else (wide_const("10"), wide_const("9"))
    else:
        num_, den = (wide_const("180"), pi) if unit == 0 else (wide_const("200"), pi)
    w = bytearray(num_)
    put(w, to_float(num_) / to_float(den))
    return to_float(w)


def grads_to(w, unit):
    if unit == 1:
        put(w, to_float(w) * to_float(wide_const("0.0157079632679489661923132")))
    elif unit == 0:
        put(w, to_float(w) * 0.9)


def trig(x, unit, f):
    w = widen(x)
    a = to_float(w)
    put(w, f(a * DEG if unit == 0 else a if unit == 1 else a * GRAD))
    return narrow(w)


def inverse(x, unit, f):
    w = widen(x)
    put(w, f(to_float(w)) * INV)
    grads_to(w, unit)
    return narrow(w)


def asinh_(a):
    s = a * a
    r = (s + 1) ** 0.5
    return math.log(a + r) if a >= 0 else -math.log(r - a)


def acosh_(a):
    return math.log((a * a - 1) ** 0.5 + a)


FUNCS = {
    "sqrt": lambda a: math.pow(a, 0.5), "ln": math.log, "log10": math.log10,
    "lnp1": lambda a: math.log(a + 1), "log10p1": lambda a: math.log10(a + 1),
    "exp": math.exp, "pow10": lambda a: math.pow(10, a), "pow10m1": lambda a: math.pow(10, a) - 1,
    "sinh": math.sinh, "cosh": math.cosh, "tanh": math.tanh, "asinh": asinh_, "acosh": acosh_,
    "atanh": lambda a: 0.5 * math.log(2 * a / (1 - a) + 1),
}
ARGS = {
    "sqrt": ["2", "0.25", "1e-99", "12345.6789"], "ln": ["2", "10", "1e-300", "0.5"], "log10": ["2", "1000", "3.7e-12"],
    "lnp1": ["1e-10", "-0.5", "3"], "log10p1": ["9", "-0.9"], "exp": ["1", "-1", "709", "700.5", "-745"],
    "pow10": ["0.5", "-3", "308.5"], "pow10m1": ["1e-5", "2"], "sinh": ["1", "-0.001", "710"], "cosh": ["2", "-3"],
    "tanh": ["0.5", "-20"], "asinh": ["1", "-3.5", "1e200"], "acosh": ["1", "2.5", "1e200"],
    "atanh": ["0.5", "-0.999", "1e-3"],
}
for op, args in ARGS.items():
    for s in args:
        x = num(s)
        row("func", op, "-", x, None, 0, unary(x, FUNCS[op]), "%s(%s)" % (op, s))
for unit in (0, 1, 2):
    for s in ["30", "-45.5", "1", "1e-5", "8.9e9" if unit == 0 else "12345"]:
        x = num(s)
        row("func", "sin", unit, x, None, 0, trig(x, unit, math.sin), "sin(%s) unit %d" % (s, unit))
        row("func", "cos", unit, x, None, 0, trig(x, unit, math.cos), "cos(%s) unit %d" % (s, unit))
        row("func", "tan", unit, x, None, 0, trig(x, unit, math.tan), "tan(%s) unit %d" % (s, unit))
    for s in ["0.5", "-1", "0.123456789"]:
        x = num(s)
        row("func", "asin", unit, x, None, 0, inverse(x, unit, math.asin), "asin(%s) unit %d" % (s, unit))
        row("func", "acos", unit, x, None, 0, inverse(x, unit, math.acos), "acos(%s) unit %d" % (s, unit))
        row("func", "atan", unit, x, None, 0, inverse(x, unit, math.atan), "atan(%s) unit %d" % (s, unit))
    for s in ["90", "-1.5", "1e100"]:
        x = num(s)
        if unit != 0:
            w = widen(x)
            put(w, to_float(w) * unit_factor_to("deg", unit))
            row("func", "deg2unit", unit, x, None, 0, narrow(w), "%s degrees in unit %d" % (s, unit))
        if unit != 1:
            w = widen(x)
            put(w, to_float(w) * unit_factor_to("rad", unit))
            row("func", "rad2unit", unit, x, None, 0, narrow(w), "%s radians in unit %d" % (s, unit))
for s, n in [("5", 3), ("1.5", -7), ("-2.25", 100), ("7", 300), ("1", -300)]:
    x = num(s)
    w = bytearray(x)
    put(w, math.pow(10, n) * to_float(x))
    row("func", "scale10", n, x, None, 0, w, "%s scaled by 10^%d" % (s, n))
for sa, sb in [("2", "10"), ("2", "0.5"), ("-8", "3"), ("10", "-2"), ("1.5", "2.5"), ("-2", "-3"), ("9", "0.5")]:
    a, b = num(sa), num(sb)
    row("func", "power", "-", a, b, 0, binary(a, b, math.pow), "%s ^ %s" % (sa, sb))


def mod(sa, sb):
    a, b = num(sa), num(sb)
    wa, wb = widen(a), widen(b)
    q = bytearray(wa)
    put(q, to_float(q) / to_float(wb))
    put(q, math.modf(to_float(q))[1])
    put(q, to_float(q) * to_float(wb))
    put(wa, to_float(wa) - to_float(q))
    return a, b, narrow(wa)


for sa, sb in [("-7", "3"), ("7", "3"), ("7", "-3"), ("100", "7"), ("123456789", "1000"), ("-15", "5")]:
    a, b, r = mod(sa, sb)
    row("func", "mod", "-", a, b, 0, r, "%s mod %s" % (sa, sb))

# ---- rounding and conversions ----


def round_half_away(a):
    return float(D(a).quantize(D(1), rounding=decimal.ROUND_HALF_UP))


def floor_(a):
    f, i = math.modf(a)
    return i - 1 if a < 0 and f != 0 else i


for s in ["-2.7", "2.5", "-2.5", "-2.2", "0.4999", "123456.789", "-0.3", "1e14"]:
    x = num(s)
    row("round", "intpart", "-", x, None, 0, unary(x, lambda a: math.modf(a)[1]), "int(%s)" % s)
    row("round", "fracpart", "-", x, None, 0, unary(x, lambda a: math.modf(a)[0]), "frac(%s)" % s)
    row("round", "floor", "-", x, None, 0, unary(x, floor_), "floor(%s)" % s)
    row("round", "round", "-", x, None, 0, unary(x, round_half_away), "round(%s)" % s)


def round_sig(a, n):
    l = math.log10(abs(a))
    k = math.trunc(l)
    e = k - n + 2 if l > 0 else k - n + 1
    p = math.pow(10, e)
    a2 = a + p / 2 if a > 0 else a - p / 2
    w = bytearray(14)
    put(w, a2 / p)
    k2 = math.trunc(to_float(w))
    put(w, p * k2)
    return w


def round_up(a, n):
    l = math.log2(a) * math.log10(2)
    e = math.trunc(l) - n
    p = math.pow(10, e)
    w = bytearray(14)
    put(w, (p * 0.9 + a) / p)
    k = math.trunc(to_float(w))
    put(w, p * k)
    return w


for s, n in [("3.14159265358979", 11), ("-2.71828182845905", 5), ("123.456", 3), ("0.00987654", 4), ("99999.5", 6),
             ("1", 11), ("0.1", 3), ("-1234567.89", 2)]:
    x = num(s)
    w = widen(x)
    w[:] = round_sig(to_float(w), n)
    row("round", "roundsig", n, x, None, 0, narrow(w), "%s to %d-1 digits" % (s, n))
for s, n in [("3.14159265358979", 3), ("123.44", 2), ("0.0123", 2)]:
    x = num(s)
    w = widen(x)
    w[:] = round_up(to_float(w), n)
    row("round", "roundsigup", n, x, None, 0, narrow(w), "%s up at %d" % (s, n))
for v in [0, 1, -1, 32767, -32768, 12345, -2147483648, 2147483647, 1000000]:
    x = num(str(v))
    if -32768 <= v <= 32767:
        row("round", "fromshort", v, bytearray(12), None, 0, x, "short %d" % v)
    row("round", "fromint", v, bytearray(12), None, 0, x, "int %d" % v)

# ---- scientific text of the built-in backend ----
for s in ["1", "12.5", "-1234.5", "0.05", "0", "9.99999999999999e999", "-1e-999", "123456789012345"]:
    x = num(s)
    t = to_float(x)
    w = word(x)
    if w == 0:
        text = "0"
    else:
        neg = w >= 0x5000
        ww = w - 0x5000 if neg else w
        v = (ww >> 12 & 15) * 1000 + (ww >> 8 & 15) * 100 + (ww >> 4 & 15) * 10 + (ww & 15)
        e = v - 1000
        digs = "".join(str(b) for b in [x[0] & 15] + [n for i in range(1, 8) for n in (x[i] >> 4, x[i] & 15)])
        text = ("-" if neg else "") + digs[0] + "." + digs[1:] + ("E%d" % e if e else "")
    rows.setdefault("builtin", []).append("text %s %s  # %s" % (hx(x), text, s))
for d in [0.1, 1 / 3, -2.5, 1e300, 5e-324, 123456789.123456789, -0.000123456789012345]:
    rows.setdefault("builtin", []).append("fromdouble %r %s" % (d, hx(put(bytearray(12), d))))

# ---- complex: exact answers, rounded independently from cmath ----


def cnum(z):
    def part(v):
        return num("%.10g" % v) if v != 0 else bytearray(12)
    return part(z.real) + part(z.imag)


CX = [("cmul", 1j, 1j, None), ("cmul", 2 + 3j, 4 - 5j, None), ("cdiv", 1, 1j, None), ("cdiv", 7 + 1j, 3 - 4j, None),
      ("cdiv", 1 + 2j, 4 + 0j, None), ("cdiv", 6 + 3j, 3j, None), ("cabs", 3 + 4j, None, None),
      ("cabs", -2j, None, None), ("cabs", 5 + 12j, None, None), ("csqrt", 2j, None, 0), ("csqrt", -4, None, 0),
      ("csqrt", 3 + 4j, None, 0), ("csqrt", -3 + 4j, None, 0), ("csqrt", -3 - 4j, None, 0), ("csqrt", -2j, None, 0),
      ("cadd", 1 + 2j, 3 - 2j, None), ("csub", 1 + 2j, 1 + 2j, None)]
for op, z, w, mode in CX:
    z = complex(z)
    r = {"cmul": lambda: z * w, "cdiv": lambda: z / w, "cabs": lambda: complex(abs(z)), "csqrt": lambda: cmath.sqrt(z),
         "cadd": lambda: z + w, "csub": lambda: z - w}[op]()
    rows.setdefault("complex", []).append("%-6s %s %s %s %s  # %s %s %s" % (
        op, "-" if mode is None else mode, hx(cnum(z)), hx(cnum(complex(w))) if w is not None else "-", hx(cnum(r)),
        op, z, w if w is not None else ""))

HEADER = {
    "arith": "# Four operations and comparison on the built-in backend (13 significant digits).",
    "func": "# Elementary functions on the built-in backend.",
    "round": "# Rounding and integer conversions on the built-in backend.",
    "builtin": "# Built-in backend conversions: scientific text of a number; 13-digit form of a double.",
    "complex": "# Complex operations with exact answers: op realMode z w result (24 bytes each).",
}
for name, lines in rows.items():
    with open(os.path.join(OUT, "decimal_%s.txt" % name), "w") as f:
        f.write("# Written by tools/decimal_golden.py; do not edit.\n" + HEADER[name] + "\n")
        f.write("\n".join(lines) + "\n")
