#!/usr/bin/env python3
"""Randomized comparison of the engine's derivatives with SymPy's.

Family "diff": random expressions of depth up to 4 in x over sums, products,
powers with small integer and fraction exponents, powers of 2 and e, and the
functions the differentiation engine has rules for (sin, cos, tan, ln, log,
abs, the inverse circular and the hyperbolic functions and their inverses).
Each diff(expression, x) runs through the test driver cas_eval in Real mode;
the result, read back by SymPy, must equal SymPy's derivative at five random
points of [0.2, 2.5] within 1E-9 relative (a point where SymPy's derivative
is not finite is skipped). An error or an unevaluated diff fails the case.
Exit status 1 when any case failed.

SymPy's derivative at a point depends on the case alone, and a few of them
(nested substitutions from abs) take most of the time: the values are read
from diff_cache.json beside this script where it holds the case and point,
computed otherwise; --refresh-cache computes all and rewrites the file.
"""
import argparse
import random
import subprocess
import sys

from refcache import RefCache

E = "\\xEE\\x02"
INV = "\\xED\\xFC"
# name in command text, SymPy function
FUNCTIONS = [
    ("sin", "sin"), ("cos", "cos"), ("tan", "tan"), ("ln", "log"), ("log", "log10"), ("abs", "Abs"),
    ("sin" + INV, "asin"), ("tan" + INV, "atan"), ("sinh", "sinh"), ("cosh", "cosh"), ("tanh", "tanh"),
    ("sinh" + INV, "asinh"),
]
EXPONENTS = [(2, 1), (3, 1), (-1, 1), (-2, 1), (1, 2), (1, 3), (-1, 2), (3, 2)]


def frac_text(p, q):
    return "%d" % p if q == 1 else "(%d/%d)" % (p, q)


def generate(rng, depth):
    """A pair (command text, SymPy source) of a random expression in x."""
    if depth == 0 or rng.random() < 0.2:
        kind = rng.randrange(4)
        if kind < 2:
            return "x", "x"
        if kind == 2:
            n = rng.randint(1, 5)
            return str(n), str(n)
        p, q = rng.randint(-5, 5) or 1, rng.randint(2, 4)
        return frac_text(p, q), "Rational(%d,%d)" % (p, q)
    kind = rng.randrange(6)
    if kind == 0:
        (a, sa), (b, sb) = generate(rng, depth - 1), generate(rng, depth - 1)
        return "(%s+%s)" % (a, b), "(%s+%s)" % (sa, sb)
    if kind == 1:
        (a, sa), (b, sb) = generate(rng, depth - 1), generate(rng, depth - 1)
        return "(%s*%s)" % (a, b), "(%s*%s)" % (sa, sb)
    if kind == 2:
        a, sa = generate(rng, depth - 1)
        p, q = rng.choice(EXPONENTS)
        return "(%s)^%s" % (a, frac_text(p, q)), "(%s)**Rational(%d,%d)" % (sa, p, q)
    if kind == 3:
        a, sa = generate(rng, depth - 1)
        if rng.random() < 0.5:
            return "%s^(%s)" % (E, a), "exp(%s)" % sa
        return "2^(%s)" % a, "2**(%s)" % sa
    a, sa = generate(rng, depth - 1)
    name, sym = rng.choice(FUNCTIONS)
    return "%s(%s)" % (name, a), "%s(%s)" % (sym, sa)


def to_sympy(result):
    import sympy
    t = result.replace("\u00b7", "*").replace("^", "**").replace("\u03c0", "pi").replace("\u221a(", "sqrt(")
    t = t.replace("\\xEE\x02", "E").replace("\\xEE\\x02", "E").replace("\u212f", "E")
    for name, sym in (("sinh", "asinh"), ("cosh", "acosh"), ("tanh", "atanh"), ("sin", "asin"), ("cos", "acos"),
                      ("tan", "atan")):
        t = t.replace(name + "\\xED\\xFC(", sym + "(")
    t = t.replace("log(", "log10(").replace("ln(", "log(").replace("signum(", "sign(")
    return sympy.sympify(t, locals={"E": sympy.E, "log": sympy.log, "sign": sympy.sign, "abs": sympy.Abs,
                                    "log10": lambda u: sympy.log(u, 10), "x": sympy.Symbol("x")})


def constant_non_real(expr):
    """Whether a subexpression free of x has a non-real value."""
    import sympy
    for sub in sympy.preorder_traversal(expr):
        if not sub.free_symbols and not sub.is_number is False:
            try:
                v = complex(sympy.N(sub, 30))
            except (TypeError, ValueError):
                continue
            if abs(v.imag) > 1e-20 * max(1.0, abs(v)):
                return True
    return False


def nowhere_real(expr, x):
    """Whether expr has a non-real value at every point of a grid over [-5, 5]
    where it has a value at all (and has one somewhere)."""
    import sympy
    seen = False
    for i in range(-50, 51):
        p = sympy.Rational(i, 10) + sympy.Rational(1, 97)
        try:
            v = complex(sympy.N(expr.subs(x, p), 30))
        except (TypeError, ValueError, ZeroDivisionError, RecursionError, OverflowError):
            continue
        if v != v:
            continue
        seen = True
        if abs(v.imag) <= 1e-20 * max(1.0, abs(v)):
            return False
    return seen


# A point where SymPy's derivative has no value to compare.
NO_VALUE = "no value"


def want_value(want_expr, x, p):
    import sympy
    try:
        return complex(sympy.N(want_expr.subs(x, p), 30))
    except (TypeError, ValueError, ZeroDivisionError, RecursionError, OverflowError):
        return NO_VALUE


def encode_value(value):
    return value if value == NO_VALUE else [value.real, value.imag]


def decode_value(value):
    return value if value == NO_VALUE else complex(value[0], value[1])


def judge(source, result, rng, cache=None):
    import sympy
    x = sympy.Symbol("x")
    env = {"x": x, "Rational": sympy.Rational, "exp": sympy.exp, "log": sympy.log, "Abs": sympy.Abs,
           "log10": lambda u: sympy.log(u, 10)}
    for name in ("sin", "cos", "tan", "asin", "atan", "sinh", "cosh", "tanh", "asinh"):
        env[name] = getattr(sympy, name)
    try:
        expr = eval(source, env)  # noqa: S307 - our own generated source
        want_expr = sympy.diff(expr, x)
    except RecursionError:
        return None  # SymPy cannot build the derivative of a tower such as 2^2^2^x: nothing to compare
    if result == "ERROR:Non-Real in Calc":
        # SymPy folds some such constants away as it builds the tree
        # (cos(ln(-1)) is cosh(pi)): the tree as written is looked at too.
        with sympy.evaluate(False):
            written = eval(source, env)  # noqa: S307 - our own generated source
        if constant_non_real(expr) or constant_non_real(written):
            return None  # Real mode refuses a constant such as arcsin(4) or (-1/2)^(1/2)
        if nowhere_real(expr, x):
            return None  # nor a function without a real value, such as arcsin(2+x^2)
    if result == "Undefined" and expr.has(sympy.zoo, sympy.nan, sympy.oo, -sympy.oo):
        return None  # a constant without a value, such as ln(0)
    if result.startswith("ERROR") or "diff(" in result or result == "Undefined":
        return "engine answered %s" % result
    try:
        got_expr = to_sympy(result)
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result (%s)" % error
    for _ in range(5):
        p = sympy.Rational(rng.randint(200, 2500), 1000)
        if cache is None:
            w = want_value(want_expr, x, p)
        else:
            w = cache.get("%s|%s" % (source, p), lambda: want_value(want_expr, x, p))
        if w == NO_VALUE:
            continue
        if w != w or abs(w) > 1e12:
            continue
        try:
            g = complex(sympy.N(got_expr.subs(x, p), 30))
        except (TypeError, ValueError, ZeroDivisionError, RecursionError, OverflowError):
            return "no value at x = %s, SymPy %r" % (p, w)
        if abs(g - w) > 1e-9 * max(1.0, abs(w)):
            return "at x = %s: %r, SymPy %r" % (p, g, w)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--driver", required=True, help="the cas_eval program")
    parser.add_argument("--family", default="diff", choices=["diff"])
    parser.add_argument("--seed", type=int, default=58)
    parser.add_argument("--count", type=int, default=150)
    parser.add_argument("--refresh-cache", action="store_true",
                        help="compute SymPy's values afresh and write diff_cache.json")
    args = parser.parse_args()
    cache = RefCache("diff_cache.json", args.refresh_cache, encode=encode_value, decode=decode_value)
    rng = random.Random(args.seed)
    cases = [generate(rng, rng.randint(1, 4)) for _ in range(args.count)]
    lines = "".join("Real\tdiff(%s,x)\n" % text for text, _ in cases)
    out = subprocess.run([args.driver], input=lines, capture_output=True, text=True, timeout=1800)
    results = out.stdout.split("\n")
    if out.returncode != 0 or len(results) < len(cases):
        print("cas_eval failed (%d): %s" % (out.returncode, out.stderr[-2000:]))
        return 1
    failures = 0
    for (text, source), result in zip(cases, results):
        why = judge(source, result, rng, cache)
        if why:
            failures += 1
            print("FAIL diff(%s,x)\n  -> %s (%s)" % (text, result, why))
    cache.save()
    print("diff: %d cases, seed %d, %d failed" % (len(cases), args.seed, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
