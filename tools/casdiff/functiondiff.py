#!/usr/bin/env python3
"""Randomized comparison of ln, log, sin, cos, tan, abs, signum and arg with SymPy.

Cases are random compositions of one or two of these functions applied to
small rationals, rational multiples of pi with the denominators of the exact
tables, and (in Complex mode) Gaussian rationals, run through the test
driver cas_eval. SymPy evaluates the same composition level by level; a level
whose value is undefined (ln, log, arg or signum of 0, tan at an odd multiple
of pi/2) makes the whole case undefined. Then:
- undefined: the engine answers "Undefined" (or, in Real mode, "Non-Real in
  Calc" when a logarithm meets the unsigned infinity of tan at pi/2, and
  plus infinity when abs meets it);
- real and finite in Real mode: the engine answers no error and its result,
  read back by SymPy, agrees within 1E-10 (relative above 1);
- non-real in Real mode, at any level: the engine answers "ERROR:Non-Real in Calc";
- Complex mode: the engine's value agrees within 1E-10.
A result the engine prints as a decimal (10 significant digits) agrees within 1E-9.
With --rewrite the cases are tExpand and tCollect of random trigonometric
polynomials (Real mode) and trigToExp and expToTrig of random sums of
circular, hyperbolic and exponential terms (Complex mode); the engine's
result, read back by SymPy, must equal the argument at five random points
(complex ones for the exponential rewriting) within 1E-10.
Exit status 1 when any case failed.
"""
import argparse
import random
import subprocess
import sys

FUNCTIONS = ["ln", "log", "sin", "cos", "tan", "abs", "signum", "arg"]
# With --inverse: the inverse circular and the hyperbolic functions, and
# compositions such as arcsin(sin(q)) whose principal branch must be SymPy's.
INVERSE = {"sin\\xED\\xFC": "asin", "cos\\xED\\xFC": "acos", "tan\\xED\\xFC": "atan",
           "sinh": "sinh", "cosh": "cosh", "tanh": "tanh",
           "sinh\\xED\\xFC": "asinh", "cosh\\xED\\xFC": "acosh", "tanh\\xED\\xFC": "atanh"}
COMPOSED = [("sin\\xED\\xFC", "sin"), ("cos\\xED\\xFC", "cos"), ("tan\\xED\\xFC", "tan"),
            ("sinh\\xED\\xFC", "sinh"), ("cosh\\xED\\xFC", "cosh"), ("tanh\\xED\\xFC", "tanh")]
TABLE_DENOMINATORS = [1, 2, 3, 4, 5, 6, 8, 10, 12]
E = "\\xEE\\x02"


def rational(rng):
    p, q = rng.randint(-6, 6), rng.randint(1, 4)
    if p == 0:
        p = rng.choice([-1, 1])
    return (p, q)


def atom(rng, complex_mode):
    kind = rng.randrange(3 if complex_mode else 2)
    if kind == 0:
        p, q = rational(rng)
        return ("num", p, q)
    if kind == 1:
        q = rng.choice(TABLE_DENOMINATORS)
        p = rng.randint(-2 * q, 2 * q)
        return ("pi", p, q)
    return ("gauss", rational(rng), rational(rng))


def generate(rng, inverse=False):
    complex_mode = rng.random() < 0.3
    tree = atom(rng, complex_mode)
    if inverse:
        if rng.random() < 0.4:
            outer, inner = rng.choice(COMPOSED)
            return complex_mode, ("fn", outer, ("fn", inner, tree))
        return complex_mode, ("fn", rng.choice(sorted(INVERSE)), tree)
    for _ in range(rng.randint(1, 2)):
        tree = ("fn", rng.choice(FUNCTIONS), tree)
    return complex_mode, tree


def frac_text(p, q):
    return "%d" % p if q == 1 else "(%d/%d)" % (p, q)


def text(tree):
    kind = tree[0]
    if kind == "num":
        return frac_text(tree[1], tree[2])
    if kind == "pi":
        return "%s*\u03c0" % frac_text(tree[1], tree[2])
    if kind == "gauss":
        (a, b), (c, d) = tree[1], tree[2]
        return "(%s+%s*\u2148)" % (frac_text(a, b), frac_text(c, d))
    return "%s(%s)" % (tree[1], text(tree[2]))


class Undefined(Exception):
    pass


class NonReal(Exception):
    pass


def value(tree, real_mode):
    """SymPy's value of the composition; in Real mode a non-real level raises NonReal."""
    v = level(tree, real_mode)
    if real_mode and tree[0] == "fn":
        import sympy
        w = complex(sympy.N(v, 30))
        if abs(w.imag) > 1e-25 * max(1.0, abs(w)):
            raise NonReal()
    return v


def level(tree, real_mode):
    import sympy
    kind = tree[0]
    if kind == "num":
        return sympy.Rational(tree[1], tree[2])
    if kind == "pi":
        return sympy.Rational(tree[1], tree[2]) * sympy.pi
    if kind == "gauss":
        (a, b), (c, d) = tree[1], tree[2]
        return sympy.Rational(a, b) + sympy.Rational(c, d) * sympy.I
    f, u = tree[1], value(tree[2], real_mode)
    zero = sympy.simplify(u) == 0 or abs(complex(sympy.N(u, 40))) < 1e-30
    if f in ("ln", "log", "arg", "signum") and zero:
        raise Undefined()
    if f in INVERSE:
        return getattr(sympy, INVERSE[f])(u)
    if f == "ln":
        return sympy.log(u)
    if f == "log":
        return sympy.log(u) / sympy.log(10)
    if f == "sin":
        return sympy.sin(u)
    if f == "cos":
        return sympy.cos(u)
    if f == "tan":
        if abs(complex(sympy.N(sympy.cos(u), 40))) < 1e-30:
            raise Undefined()
        return sympy.tan(u)
    if f == "abs":
        return sympy.Abs(u)
    if f == "signum":
        return u / sympy.Abs(u)
    return sympy.arg(u)


def to_sympy(result):
    import sympy
    t = (result.replace("\u00b7", "*").replace("^", "**").replace("\u2148", "I").replace("\u03c0", "pi")
         .replace("\\xEE\x02", "E").replace(E, "E").replace("\u212f", "E")
         .replace("sinh\\xED\\xFC", "asinh").replace("cosh\\xED\\xFC", "acosh").replace("tanh\\xED\\xFC", "atanh")
         .replace("sin\\xED\\xFC", "asin").replace("cos\\xED\\xFC", "acos").replace("tan\\xED\\xFC", "atan")
         .replace("log(", "log10(").replace("ln(", "log(").replace("signum(", "sign("))
    return sympy.sympify(t, locals={"E": sympy.E, "log": sympy.log, "sign": sympy.sign, "abs": sympy.Abs,
                                    "arg": sympy.arg, "log10": lambda u: sympy.log(u, 10)})


def judge(complex_mode, tree, result):
    import sympy
    try:
        want = value(tree, not complex_mode)
    except Undefined:
        accepted = ["Undefined"] if complex_mode else ["Undefined", "ERROR:Non-Real in Calc"]
        if "abs(" in text(tree):
            accepted.append("\u221e")  # abs of the unsigned infinity is plus infinity
        return None if result in accepted else "expected Undefined"
    except NonReal:
        return None if result == "ERROR:Non-Real in Calc" else "SymPy's value is not real"
    if want.is_infinite:
        return None if result.lstrip("-") in ("\u221e", "\\xEE\\x05") else "SymPy's value is infinite"
    w = complex(sympy.N(want, 30))
    if result.startswith("ERROR") or result == "Undefined":
        return "engine answered %s, SymPy %r" % (result, w)
    try:
        g = complex(sympy.N(to_sympy(result), 30))
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result (%s)" % error
    # A decimal result is printed with 10 significant digits.
    tolerance = 1e-9 if "." in result else 1e-10
    if abs(g - w) > tolerance * max(1.0, abs(w)):
        return "value %r, SymPy %r" % (g, w)
    return None


REWRITE_TRIG = ["sin", "cos", "tan"]
REWRITE_EXP = ["sin", "cos", "tan", "sinh", "cosh", "tanh"]


def rewrite_case(rng):
    """(command, complex mode, argument text for the engine, the same for SymPy)."""
    command = rng.choice(["tExpand", "tCollect", "trigToExp", "expToTrig"])
    complex_mode = command in ("trigToExp", "expToTrig")
    engine, sym = [], []
    for _ in range(rng.randint(1, 3)):
        c = rng.choice([-3, -2, -1, 1, 2, 3])
        factors_e, factors_s = [str(c)], [str(c)]
        degree = rng.randint(1, 4 if not complex_mode else 2)
        while degree > 0:
            k = rng.randint(1, degree)
            degree -= k
            name = rng.choice(["x", "y"])
            a, b = rng.randint(1, 3), rng.randint(0, 1)
            angle = "%d*%s%s" % (a, name, "+1" if b else "")
            if command == "expToTrig" and rng.random() < 0.6:
                re, im = rng.randint(-1, 1), rng.randint(-3, 3)
                factors_e.append("%s^((%d+%d*\u2148)*%s)" % (E, re, im, name))
                factors_s.append("exp((%d+%d*I)*%s)" % (re, im, name))
                continue
            f = rng.choice(REWRITE_TRIG if not complex_mode else REWRITE_EXP)
            factors_e.append("%s(%s)^%d" % (f, angle, k))
            factors_s.append("%s(%s)**%d" % (f, angle, k))
        engine.append("*".join(factors_e))
        sym.append("*".join(factors_s))
    return command, complex_mode, "+".join(engine).replace("+-", "-"), "+".join(sym)


def point_values(expr, x, y):
    """value(px, py): expr at a point to 30 digits, through one lambdified mpmath
    form instead of a substitution per point; where that form fails, by
    substitution as before."""
    import mpmath
    import sympy

    def by_subs(px, py):
        return complex(sympy.N(expr.subs({x: px, y: py}), 30))
    try:
        form = sympy.lambdify((x, y), expr, modules="mpmath")
    except Exception:  # noqa: BLE001 - a form lambdify cannot print
        return by_subs

    def value(px, py):
        try:
            with mpmath.workdps(30):
                return complex(form(mpmath.mpmathify(px), mpmath.mpmathify(py)))
        except Exception:  # noqa: BLE001 - a pole or a name mpmath lacks: as before
            return by_subs(px, py)
    return value


def judge_rewrite(rng, complex_mode, sym_text, result):
    import sympy
    x, y = sympy.symbols("x y")
    if result.startswith("ERROR") or result == "Undefined":
        return "engine answered %s" % result
    try:
        got = to_sympy(result)
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result (%s)" % error
    want = sympy.sympify(sym_text)
    want_at, got_at = point_values(want, x, y), point_values(got, x, y)
    checked = 0
    for _ in range(40):
        if checked == 5:
            break
        px = rng.uniform(-1.5, 1.5) + (rng.uniform(-1, 1) * 1j if complex_mode else 0)
        py = rng.uniform(-1.5, 1.5) + (rng.uniform(-1, 1) * 1j if complex_mode else 0)
        w = want_at(px, py)
        if abs(w) > 1e6:
            continue  # near a pole of tan or tanh
        g = got_at(px, py)
        if abs(g - w) > 1e-10 * max(1.0, abs(w)):
            return "value %r, SymPy %r at x=%r, y=%r" % (g, w, px, py)
        checked += 1
    return None if checked == 5 else "too few points away from the poles"


def main_rewrite(args):
    rng = random.Random(args.seed)
    cases = [rewrite_case(rng) for _ in range(args.count)]
    lines = "".join("%s\t%s(%s)\n" % ("Complex" if c else "Real", cmd, e) for cmd, c, e, _ in cases)
    out = subprocess.run([args.driver], input=lines, capture_output=True, text=True, timeout=1800)
    results = out.stdout.split("\n")
    if out.returncode != 0 or len(results) < len(cases):
        print("cas_eval failed (%d): %s" % (out.returncode, out.stderr[-2000:]))
        return 1
    failures = 0
    for (command, complex_mode, engine, sym), result in zip(cases, results):
        why = judge_rewrite(rng, complex_mode, sym, result)
        if why:
            failures += 1
            print("FAIL %s(%s)\n  -> %s (%s)" % (command, engine, result, why))
    print("rewrite: %d cases, seed %d, %d failed" % (len(cases), args.seed, failures))
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--driver", required=True, help="the cas_eval program")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--inverse", action="store_true", help="the inverse and hyperbolic functions")
    parser.add_argument("--rewrite", action="store_true", help="tExpand, tCollect, trigToExp and expToTrig")
    args = parser.parse_args()
    if args.rewrite:
        return main_rewrite(args)
    rng = random.Random(args.seed)
    cases = [generate(rng, args.inverse) for _ in range(args.count)]
    lines = "".join("%s\t%s\n" % ("Complex" if c else "Real", text(t)) for c, t in cases)
    out = subprocess.run([args.driver], input=lines, capture_output=True, text=True, timeout=1800)
    results = out.stdout.split("\n")
    if out.returncode != 0 or len(results) < len(cases):
        print("cas_eval failed (%d): %s" % (out.returncode, out.stderr[-2000:]))
        return 1
    failures = 0
    for (complex_mode, tree), result in zip(cases, results):
        why = judge(complex_mode, tree, result)
        if why:
            failures += 1
            print("FAIL %s %s\n  -> %s (%s)" % ("Complex" if complex_mode else "Real", text(tree), result, why))
    print("functions: %d cases, seed %d, %d failed" % (len(cases), args.seed, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
