#!/usr/bin/env python3
"""Randomized comparison of the lim command with SymPy's limit.

Family "limit": random expressions with a limit that substitution cannot give
(quotients of polynomials with a planted common root, sin(k*x)/x,
(e^(a*x)-1)/x, (1+a/x)^(b*x) at infinity, quotients of polynomials at plus or
minus infinity, x^n*e^(-x), x^n*ln(x), abs(x-r)/(x-r), 1/(x-r)^k, ln(x) at 0,
(1-cos(k*x))/x^2, x-(x^2+a*x)^(1/2), tan(k*x)/x, (sin(x)-x)/x^3, arctan(x) and
x^(1/x) at infinity, e^(1/x) at 0), each asked two-sided, from the right or from
the left (infinite points from their one side). Each lim(expression, x,
point[, direction]) runs through the test driver cas_eval in Real mode.

Family "factorial": factorials and powers whose exponent holds x, at plus
infinity unless marked: quotients of factorials of one base against powers of
x, c^x/x! and x!/c^x, x^x/x! and x!/x^x, the central binomial coefficient
against 4^x (times x^(1/2)), (x+a)^(b*x)/x^(b*x) and its inverse, exponentials
of one growth (a^(k*x)*b^x/c^x with a^k*b = c, or not), x^(k*x) at 0 from the
right, (a*x)^(1/x), (x+a)!/(x!*x^a), c^x/(x+a)!, ((x+a)/x)^x.

Every answer the engine gives must equal SymPy's: numbers within 1E-9
(relative), infinities exactly, Undefined where SymPy's two one-sided limits
differ (or a path leaves the real numbers). An unevaluated lim is no failure;
the answered share is printed. Exit status 1 when any case failed.

SymPy's limits depend on the case alone and take most of the time: they are
read from limit_<family>_cache.json beside this script where it holds the
case, computed otherwise; --refresh-cache computes all and rewrites the file.
"""
import argparse
import random
import subprocess
import sys

from derivdiff import to_sympy
from refcache import RefCache

E = "\\xEE\\x02"
INF = "\\xEE\\x05"


def poly(rng, degree, letter="x"):
    """(command text, SymPy source) of a polynomial with a non-zero leading coefficient."""
    terms = []
    for power in range(degree, -1, -1):
        c = rng.randint(-4, 4)
        if power == degree and c == 0:
            c = rng.choice([1, -1, 2, 3])
        if c:
            terms.append((c, power))
    text = "+".join("(%d)*%s^%d" % (c, letter, p) for c, p in terms)
    return "(%s)" % text, "(%s)" % "+".join("(%d)*x**%d" % (c, p) for c, p in terms)


def case(rng):
    """(text, source, point text, point source, directions allowed)."""
    kind = rng.randrange(17)
    if kind == 0:
        r = rng.randint(-3, 3)
        p, sp = poly(rng, rng.randint(0, 2))
        s = r + rng.choice([1, 2, -1, -2])
        f = "(x-(%d))" % r
        return ("%s*%s/(%s*(x-(%d)))" % (f, p, f, s), "%s*%s/(%s*(x-(%d)))" % (f, sp, f, s), str(r), str(r), True)
    if kind == 1:
        k = rng.choice([1, 2, 3, -2, 5])
        return ("sin(%d*x)/x" % k, "sin(%d*x)/x" % k, "0", "0", True)
    if kind == 2:
        a = rng.choice([1, 2, -1, 3, -3])
        return ("(%s^(%d*x)-1)/x" % (E, a), "(exp(%d*x)-1)/x" % a, "0", "0", True)
    if kind == 3:
        a, b = rng.choice([1, 2, -1, 3]), rng.choice([1, 2, 3])
        return ("(1+(%d)/x)^(%d*x)" % (a, b), "(1+(%d)/x)**(%d*x)" % (a, b), INF, "oo", False)
    if kind == 4:
        p, sp = poly(rng, rng.randint(1, 3))
        q, sq = poly(rng, rng.randint(1, 3))
        sign = rng.choice(["", "-"])
        return ("%s/%s" % (p, q), "%s/%s" % (sp, sq), sign + INF, sign + "oo", False)
    if kind == 5:
        n = rng.randint(1, 4)
        return ("x^%d*%s^(-x)" % (n, E), "x**%d*exp(-x)" % n, INF, "oo", False)
    if kind == 6:
        n = rng.randint(1, 3)
        return ("x^%d*ln(x)" % n, "x**%d*log(x)" % n, "0", "0", True)
    if kind == 7:
        r = rng.randint(-2, 2)
        return ("abs(x-(%d))/(x-(%d))" % (r, r), "Abs(x-(%d))/(x-(%d))" % (r, r), str(r), str(r), True)
    if kind == 8:
        r, k = rng.randint(-2, 2), rng.randint(1, 3)
        return ("1/(x-(%d))^%d" % (r, k), "1/(x-(%d))**%d" % (r, k), str(r), str(r), True)
    if kind == 9:
        k = rng.choice([1, 2, 3])
        return ("(1-cos(%d*x))/x^2" % k, "(1-cos(%d*x))/x**2" % k, "0", "0", True)
    if kind == 11:
        a = rng.choice([1, 2, -3, 4])
        return ("x-(x^2+(%d)*x)^(1/2)" % a, "x-sqrt(x**2+(%d)*x)" % a, INF, "oo", False)
    if kind == 12:
        k = rng.choice([1, 2, 3])
        return ("tan(%d*x)/x" % k, "tan(%d*x)/x" % k, "0", "0", True)
    if kind == 13:
        return ("(sin(x)-x)/x^3", "(sin(x)-x)/x**3", "0", "0", True)
    if kind == 14:
        sign = rng.choice(["", "-"])
        return ("tan\\xED\\xFC(x)", "atan(x)", sign + INF, sign + "oo", False)
    if kind == 15:
        return ("x^(1/x)", "x**(1/x)", INF, "oo", False)
    if kind == 16:
        return ("%s^(1/x)" % E, "exp(1/x)", "0", "0", True)
    return ("ln(x)", "log(x)", "0", "0", True)


def factorial_case(rng):
    """(text, source, point text, point source, directions allowed) of the factorial family."""
    kind = rng.randrange(11)
    if kind == 0:
        a, b, s = rng.randint(0, 3), rng.randint(0, 3), rng.choice([-1, 0, 1])
        k = b - a + s
        return ("(x+%d)!/(x+%d)!*x^(%d)" % (a, b, k), "factorial(x+%d)/factorial(x+%d)*x**(%d)" % (a, b, k),
                INF, "oo", [0])
    if kind == 1:
        c = rng.randint(2, 5)
        if rng.randrange(2):
            return ("%d^x/x!" % c, "%d**x/factorial(x)" % c, INF, "oo", [0])
        return ("x!/%d^x" % c, "factorial(x)/%d**x" % c, INF, "oo", [0])
    if kind == 2:
        if rng.randrange(2):
            return ("x^x/x!", "x**x/factorial(x)", INF, "oo", [0])
        return ("x!/x^x", "factorial(x)/x**x", INF, "oo", [0])
    if kind == 3:
        return ("(2*x)!/((x!)^2*4^x)*x^(1/2)", "factorial(2*x)/(factorial(x)**2*4**x)*sqrt(x)", INF, "oo", [0])
    if kind == 4:
        a, b = rng.choice([1, 2, -1, 3]), rng.choice([1, 2, 3])
        if rng.randrange(2):
            return ("(x+(%d))^(%d*x)/x^(%d*x)" % (a, b, b), "(x+(%d))**(%d*x)/x**(%d*x)" % (a, b, b), INF, "oo", [0])
        return ("x^(%d*x)/(x+(%d))^(%d*x)" % (b, a, b), "x**(%d*x)/(x+(%d))**(%d*x)" % (b, a, b), INF, "oo", [0])
    if kind == 5:
        a, k, b = rng.choice([2, 3]), rng.choice([1, 2]), rng.choice([2, 3, 5])
        c = a ** k * b + rng.choice([0, 0, 1, -1])
        return ("%d^(%d*x)*%d^x/%d^x" % (a, k, b, c), "%d**(%d*x)*%d**x/%d**x" % (a, k, b, c), INF, "oo", [0])
    if kind == 6:
        k = rng.choice([1, 2, 3])
        return ("x^(%d*x)" % k, "x**(%d*x)" % k, "0", "0", [1])
    if kind == 7:
        a = rng.choice([2, 3, 5])
        return ("(%d*x)^(1/x)" % a, "(%d*x)**(1/x)" % a, INF, "oo", [0])
    if kind == 8:
        a = rng.randint(1, 3)
        return ("(x+%d)!/(x!*x^%d)" % (a, a), "factorial(x+%d)/(factorial(x)*x**%d)" % (a, a), INF, "oo", [0])
    if kind == 9:
        c, a = rng.randint(2, 4), rng.randint(1, 2)
        return ("%d^x/(x+%d)!" % (c, a), "%d**x/factorial(x+%d)" % (c, a), INF, "oo", [0])
    a = rng.choice([1, 2, -1])
    return ("((x+(%d))/x)^x" % a, "((x+(%d))/x)**x" % a, INF, "oo", [0])


def sympy_limit(source, point, direction):
    """SymPy's answer: a SymPy value, or "Undefined"."""
    import sympy
    x = sympy.Symbol("x")
    env = {"x": x, "exp": sympy.exp, "log": sympy.log, "sin": sympy.sin, "cos": sympy.cos, "Abs": sympy.Abs,
           "oo": sympy.oo, "tan": sympy.tan, "atan": sympy.atan, "sqrt": sympy.sqrt,
           "factorial": sympy.factorial}
    expr = eval(source, env)  # noqa: S307 - our own generated source
    a = eval(point, env)  # noqa: S307
    if a in (sympy.oo, -sympy.oo):
        return sympy.limit(expr, x, a)
    # A path that leaves the real numbers (ln(x) from the left) is undefined in Real mode.
    for side in ((1, -1) if direction == 0 else (direction,)):
        v = complex(sympy.N(expr.subs(x, a + side * sympy.Rational(1, 10**7)), 30))
        if abs(v.imag) > 1e-9 * abs(v):
            return "Undefined"
    if direction == 1:
        value = sympy.limit(expr, x, a, "+")
    elif direction == -1:
        value = sympy.limit(expr, x, a, "-")
    else:
        right, left = sympy.limit(expr, x, a, "+"), sympy.limit(expr, x, a, "-")
        value = right if right == left else "Undefined"
    return value


def judge(source, point, direction, result, cache=None):
    import sympy
    if cache is None:
        want = sympy_limit(source, point, direction)
    else:
        want = cache.get("%s|%s|%d" % (source, point, direction), lambda: sympy_limit(source, point, direction))
    if result == "Undefined" or want == "Undefined":
        return None if result == want else "engine %s, SymPy %s" % (result, want)
    if result.startswith("ERROR"):
        return "engine answered %s" % result
    text = result.replace("\u221e", "oo")
    try:
        got = sympy.sympify(text, locals={"oo": sympy.oo}) if "oo" in text else to_sympy(result)
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result (%s)" % error
    if want in (sympy.oo, -sympy.oo, sympy.zoo) or got in (sympy.oo, -sympy.oo, sympy.zoo):
        return None if got == want else "engine %s, SymPy %s" % (got, want)
    g, w = complex(sympy.N(got, 30)), complex(sympy.N(want, 30))
    if abs(g - w) > 1e-9 * max(1.0, abs(w)):
        return "engine %s, SymPy %s" % (got, want)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--driver", required=True, help="the cas_eval program")
    parser.add_argument("--family", default="limit", choices=["limit", "factorial"])
    parser.add_argument("--seed", type=int, default=60)
    parser.add_argument("--count", type=int, default=80)
    parser.add_argument("--refresh-cache", action="store_true",
                        help="compute SymPy's limits afresh and write limit_<family>_cache.json")
    args = parser.parse_args()
    cache = RefCache("limit_%s_cache.json" % args.family, args.refresh_cache)
    rng = random.Random(args.seed)
    cases = []
    for _ in range(args.count):
        if args.family == "factorial":
            text, source, point, spoint, directions = factorial_case(rng)
            direction = rng.choice(directions)
        else:
            text, source, point, spoint, sided = case(rng)
            direction = rng.choice([0, 1, -1]) if sided else 0
        cases.append((text, source, point, spoint, direction))
    lines = "".join("Real\tlim(%s,x,%s%s)\n" % (t, p, ",%d" % d if d else "") for t, _, p, _, d in cases)
    out = subprocess.run([args.driver], input=lines, capture_output=True, text=True, timeout=1800)
    results = out.stdout.split("\n")
    if out.returncode != 0 or len(results) < len(cases):
        print("cas_eval failed (%d): %s" % (out.returncode, out.stderr[-2000:]))
        return 1
    failures = answered = 0
    for (text, source, point, spoint, direction), result in zip(cases, results):
        if result.startswith("lim("):
            continue
        answered += 1
        why = judge(source, spoint, direction, result, cache)
        if why:
            failures += 1
            print("FAIL lim(%s,x,%s,%d)\n  -> %s (%s)" % (text, point, direction, result, why))
    cache.save()
    print("%s: %d cases, seed %d, %d answered (%.0f%%), %d failed"
          % (args.family, len(cases), args.seed, answered, 100.0 * answered / max(1, len(cases)), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
