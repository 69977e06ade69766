#!/usr/bin/env python3
"""Randomized comparison of the integral command with SymPy.

Integrands are random members of the families the integration core covers:
polynomials, c*f(a*x+b) for the functions of the elementary table,
exponentials of linear forms, powers of linear forms, x*(x^2+c)^n (the
derivative-divides shape), constant multiples and sums of these, and, now
and then, such a member plus a term the core cannot integrate. Each is sent
through the test driver cas_eval as an indefinite integral in Real mode.
For every antiderivative the engine gives, SymPy differentiates it and the
derivative must equal the integrand at five random points of [-2, 2] where
both are real and finite (within 1E-9, relative above 1). An integral the
engine leaves unevaluated never fails; the share of integrands answered is
printed. Further families follow with their own share: changes of variable,
products by parts, a polynomial times one kernel, rational functions with
planted denominators (linear and irreducible quadratic factors), square
roots of quadratics and linear forms, odd powers of those roots (times
polynomials, or over a linear factor), rational terms and logarithms beside
such a root, polynomials times an exponential
or hyperbolic function beside a sine or cosine, and rational functions over
planted irreducible cubics and biquadratic quartics, repeated or beside a
linear factor. The share answered per family must not
fall below the one recorded in integrate_shares.txt beside this script.
Exit status 1 when any answer was wrong or a share fell.
"""
import argparse
import random
import subprocess
import sys

INTEGRAL = "\\xEE\\x53"
E = "\\xEE\\x02"
ARCTAN = "tan\\xED\\xFC"
FUNCTIONS = ["sin", "cos", "tan", "ln", "sinh", "cosh", "tanh", ARCTAN, "abs", "log"]
EXPONENTS = ["2", "3", "5", "-1", "-2", "-3", "(1/2)", "(-1/2)", "(1/3)", "(3/2)"]


def coefficient(rng):
    p = rng.randint(-5, 5) or 1
    q = rng.randint(1, 3)
    return "%d" % p if q == 1 else "(%d/%d)" % (p, q)


def linear(rng):
    return "(%s*x+%s)" % (coefficient(rng), coefficient(rng))


def member(rng):
    kind = rng.randrange(5)
    if kind == 0:
        return "+".join("%s*x^%d" % (coefficient(rng), k) for k in range(rng.randint(1, 5)))
    if kind == 1:
        return "%s*%s(%s)" % (coefficient(rng), rng.choice(FUNCTIONS), linear(rng))
    if kind == 2:
        return "%s^%s" % (linear(rng), rng.choice(EXPONENTS))
    if kind == 3:
        return "%s*%s^%s" % (coefficient(rng), E, linear(rng))
    return "x*(x^2+%d)^%s" % (rng.randint(1, 4), rng.choice(EXPONENTS[:7]))


def generate(rng):
    text = member(rng)
    roll = rng.random()
    if roll < 0.3:
        text = "%s*(%s)+%s" % (coefficient(rng), text, member(rng))
    elif roll < 0.4:
        text = "%s+sin(x^2)" % text
    return text


def substitution(rng):
    k = rng.randint(2, 4)
    a = rng.randint(-2, 2) or 1
    return rng.choice([
        "x^%d*%s^(%d*x^%d)" % (k - 1, E, a, k),
        "x^%d*cos(%d*x^%d+%d)" % (k - 1, a, k, rng.randint(-2, 2)),
        "sin(x)^%d*cos(x)" % rng.randint(1, 5),
        "%s^(%d*x)/(%d+%s^(%d*x))" % (E, abs(a), rng.randint(1, 4), E, 2 * abs(a)),
        "1/(%d+cos(x))" % rng.randint(2, 4),
        "1/(%d+sin(x))" % rng.randint(2, 4),
        "ln(x)^%d/x" % rng.randint(1, 5),
        "x/(%d-x^4)^(1/2)" % rng.randint(2, 6),
        "cos(x)*%s^(sin(x))" % E,
    ])


def parts(rng):
    return rng.choice([
        "x*cos(x)^(-2)",
        "x*sin(x)*cos(x)",
        "x*%s^x*cos(x)" % E,
        "(x+%d)*(x+1)^(-3)" % rng.randint(2, 5),
        "x^%d*ln(x)^%d" % (rng.randint(0, 3), rng.randint(1, 3)),
    ])


def kernel_product(rng):
    a = rng.randint(-3, 3) or 1
    kernel = rng.choice(["%s^" % E, "sin", "cos", "sinh"])
    return "%d*x^%d*%s(%d*x)" % (rng.randint(-4, 4) or 1, rng.randint(1, 4), kernel, a)


def rational(rng):
    factors = []
    for _ in range(rng.randint(1, 4)):
        if rng.random() < 0.5:
            factors.append("(x+%d)" % rng.randint(-4, 4))
        else:
            b = rng.randint(-2, 2)
            factors.append("(x^2+%d*x+%d)" % (b, b * b // 4 + rng.randint(1, 3)))
    den = "*".join("%s^%d" % (f, rng.randint(1, 2)) for f in factors)
    num = "+".join("%d*x^%d" % (rng.randint(-5, 5) or 1, k) for k in range(rng.randint(1, 6)))
    return "(%s)/(%s)" % (num, den)


def rational_higher(rng):
    """Planted irreducible cubics and quartics (biquadratic, shifted
    biquadratic, split over a quadratic field), alone or repeated,
    beside a linear factor, and numerators that are multiples of the
    denominator's derivative."""
    cubic = rng.choice(["(x^3+2)", "(x^3-3)", "(x^3+5)", "(2*x^3+1)"])
    quartic = rng.choice(["(x^4+1)", "(x^4+2)", "(x^4+3*x^2+4)", "(x^4-2*x^2+5)", "(x^4+x^2+3)",
                          # not biquadratic, split over Q(sqrt(S)) through the resolvent cubic
                          "(x^4+x^3+x^2+x+1)", "(x^4+4*x^3+6*x^2+4*x+2)", "(x^4-4*x^2+1)",
                          "(x^4+2*x^3+3*x^2+2*x+2)"])
    k = rng.randint(1, 3)
    c = rng.randint(-4, 4) or 1
    return rng.choice([
        "%d/%s^%d" % (c, cubic, k),
        "%d*x^%d/%s^%d" % (c, rng.randint(0, 2), cubic, k),
        "%d*x^%d/%s^%d" % (c, rng.randint(0, 3), quartic, rng.randint(1, 2)),
        "1/(%s*(x+%d))" % (cubic, rng.randint(-3, 3)),
        "(%d*x^2+%d)/(x^3+%d*x+%d)" % (3 * c, c * rng.choice([1, 2]), rng.choice([1, 2]), rng.randint(1, 5)),
        "%d*(5*x^4+1)/(x^5+x+%d)" % (c, rng.randint(1, 5)),
    ])


def radical(rng):
    a = rng.choice([1, 2, 3, -1, -2])
    b = rng.randint(-2, 2)
    c = rng.randint(2, 5)
    q = "%d*x^2+%d*x+%d" % (a, b, c)
    return rng.choice([
        "1/(%s)^(1/2)" % q,
        "(%d*x+%d)/(%s)^(1/2)" % (rng.randint(1, 3), rng.randint(-2, 2), q),
        "(x^%d+%d)*(%d*x+%d)^(1/2)" % (rng.randint(1, 3), rng.randint(-2, 2), rng.randint(1, 3), rng.randint(4, 6)),
    ])


def polynomial(rng, degree):
    return "(%s)" % "+".join("%d*x^%d" % (rng.randint(-3, 3) or 1, k) for k in range(degree + 1))


def radical_power(rng):
    """Odd powers of square roots of quadratics and linear forms, times polynomials or over a linear factor."""
    a = rng.choice([1, 2, 3, -1, -2])
    b = rng.randint(-2, 2)
    c = rng.randint(1, 5)
    q = "(%d*x^2+%d*x+%d)" % (a, b, c)
    lin = "(%d*x+%d)" % (rng.choice([1, 2, 3, -1]), rng.randint(-3, 3))
    h = rng.choice([-3, -2, -1, 1, 2, 3])
    return rng.choice([
        "%s*%s^(%d/2)" % (polynomial(rng, rng.randint(0, 3)), q, rng.choice([-7, -5, -3, 3, 5])),
        "%s^(%d/2)" % (q, rng.choice([-5, -3, 3])),
        "%s*%s^(%d/2)" % (polynomial(rng, rng.randint(0, 3)), lin, rng.choice([-5, -3, -1, 1, 3])),
        "%s/((x+%d)*%s^(1/2))" % (polynomial(rng, rng.randint(0, 2)), h, q),
        "%d/((x+%d)*%s^(1/2))" % (rng.randint(1, 4), h, lin),
    ])


def exp_trig(rng):
    """A polynomial times an exponential of any base (or a hyperbolic function) and a sine or cosine."""
    base = rng.choice([E, "2", "3", "(1/2)"])
    other = rng.choice(["%s^(%d*x)" % (base, rng.choice([-2, -1, 1, 2])),
                        "%s(%d*x)" % (rng.choice(["sinh", "cosh"]), rng.choice([1, 2]))])
    return "%s*%s*%s(%d*x+%d)" % (polynomial(rng, rng.randint(0, 2)), other, rng.choice(["sin", "cos"]),
                                  rng.choice([1, 2, 3]), rng.randint(-1, 1))


def radical_term(rng):
    """Rational terms beside a square root: over one or two linear factors of any sign, a root over them,
    a logarithm over the root of a linear form, roots of a*x^2 + b*x of either sign."""
    a = rng.choice([1, 2, 3, -1, -2])
    q = "(%d*x^2+%d*x+%d)" % (a, rng.randint(-3, 3), rng.randint(1, 5))
    lin = "(%d*x+%d)" % (rng.choice([1, 2, 3]), rng.randint(1, 4))
    g = rng.choice([-3, -2, -1, 1, 2, 3])
    h = rng.randint(-3, 3)
    h1, h2 = rng.sample([-3, -2, -1, 1, 2, 3], 2)
    return rng.choice([
        "%s*%s^(1/2)/((x+%d)*(x+%d))" % (polynomial(rng, rng.randint(0, 2)), q, h1, h2),
        "%s/((x+%d)*(%d*x+%d)*%s^(1/2))" % (polynomial(rng, rng.randint(0, 1)), h1, g, h2, lin),
        "%s/((%d*x+%d)*%s^(1/2))" % (polynomial(rng, rng.randint(0, 2)), g, h, q),
        "%d/((%d*x+%d)*%s^(1/2))" % (rng.randint(1, 4), g, h, lin),
        "%s*%s^(1/2)/(%d*x+%d)" % (polynomial(rng, rng.randint(0, 2)), q, g, h),
        "x^%d*ln(x)/%s^(1/2)" % (rng.randint(0, 2), lin),
        "%s/(%d*x^2+%d*x)^(1/2)" % (polynomial(rng, rng.randint(0, 2)), rng.choice([-2, -1, 1, 2]),
                                    rng.choice([-3, -2, -1, 1, 2, 3])),
    ])


FAMILIES = [("table", None), ("substitution", substitution), ("parts", parts), ("kernel products", kernel_product),
            ("rational", rational), ("radicals", radical), ("radical powers", radical_power),
            ("exp trig", exp_trig), ("rational higher degree", rational_higher),
            ("radical terms", radical_term)]


def to_sympy(text):
    import sympy
    t = (text.replace("\\xEE\x02", "E").replace("\u00b7", "*").replace("^", "**").replace("\u03c0", "pi").replace("\u2148", "I")
         .replace(E, "E").replace(ARCTAN, "atan").replace("sinh\\xED\\xFC", "asinh")
         .replace("cosh\\xED\\xFC", "acosh").replace("tanh\\xED\\xFC", "atanh")
         .replace("sin\\xED\\xFC", "asin").replace("cos\\xED\\xFC", "acos")
         .replace("log(", "log10(").replace("ln(", "log(").replace("signum(", "sign("))
    x = sympy.Symbol("x", real=True)
    return sympy.sympify(t, locals={"x": x, "E": sympy.E, "log": sympy.log, "sign": sympy.sign, "abs": sympy.Abs,
                                    "log10": lambda u: sympy.log(u, 10)}), x


def point_form(expr, x):
    """expr as a function of a rational point for real_value: one lambdified
    mpmath form in place of a substitution per point, or None."""
    import sympy
    try:
        return sympy.lambdify(x, expr, modules="mpmath")
    except Exception:  # noqa: BLE001 - a form lambdify cannot print
        return None


def form_value(form, at):
    """The form's value at 30 digits where it settles real_value's tests as the
    substitution would (finite, real or plainly not, clear of the 1E12 limit),
    else None."""
    import mpmath
    try:
        with mpmath.workdps(30):
            v = complex(form(mpmath.mpf(at.p) / at.q))
    except Exception:  # noqa: BLE001 - a pole or a name mpmath lacks
        return None
    if v != v or abs(v) == float("inf") or abs(abs(v.real) - 1e12) < 1e3:
        return None
    if v.imag != 0 and abs(v.imag) < 1e-10 * max(1.0, abs(v)):
        return None
    return v


def real_value(expr, x, at, form=None):
    import sympy
    v = None if form is None else form_value(form, at)
    if v is None:
        try:
            v = complex(sympy.N(expr.subs(x, at), 30))
        except (TypeError, ValueError, ZeroDivisionError):
            return None
    if v != v or abs(v) == float("inf") or abs(v.imag) > 1e-20 * max(1.0, abs(v)) or abs(v.real) > 1e12:
        return None
    return v.real


def judge(integrand, result, rng):
    """None when the answer is right or open, else why it is wrong; and whether it was answered."""
    import sympy
    if result.startswith("ERROR") or "\\xEES" in result:
        return (None if not result.startswith("ERROR") else "engine answered " + result), False
    try:
        f, x = to_sympy(integrand)
        big, _ = to_sympy(result)
        df = sympy.diff(big, x)
    except Exception as error:  # noqa: BLE001 - an unreadable answer is wrong
        return "unreadable result (%s)" % error, True
    points = 0
    f_form, df_form = point_form(f, x), point_form(df, x)
    for _ in range(60):
        if points == 5:
            break
        at = sympy.Rational(rng.randint(-2000, 2000), 1000)
        want = real_value(f, x, at, f_form)
        if want is None:
            continue  # the derivative's value is not needed, and it costs most
        got = real_value(df, x, at, df_form)
        if got is None:
            continue
        points += 1
        if abs(got - want) > 1e-9 * max(1.0, abs(want)):
            return "d/dx of the answer is %r at x = %s, the integrand %r" % (got, at, want), True
    return None, True


def recorded_shares():
    import os
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "integrate_shares.txt")
    shares = {}
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            line = line.strip()
            if line and not line.startswith("#"):
                name, _, share = line.rpartition(" ")
                shares[name] = float(share)
    return shares


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--driver", required=True, help="the cas_eval program")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=150)
    parser.add_argument("--family-count", type=int, default=30)
    parser.add_argument("--families", help="comma-separated family names to run (default: all)")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    families = FAMILIES
    if args.families:
        wanted = args.families.split(",")
        families = [f for f in FAMILIES if f[0] in wanted]
        if len(families) != len(wanted):
            print("unknown family in %s" % args.families)
            return 1
    cases = []
    for name, make in families:
        n = args.count if make is None else args.family_count
        cases += [(name, generate(rng) if make is None else make(rng)) for _ in range(n)]
    lines = "".join("Real\t%s(%s,x)\n" % (INTEGRAL, c) for _, c in cases)
    out = subprocess.run([args.driver], input=lines, capture_output=True, text=True, timeout=1800)
    results = out.stdout.split("\n")
    if out.returncode != 0 or len(results) < len(cases):
        print("cas_eval failed (%d): %s" % (out.returncode, out.stderr[-2000:]))
        return 1
    failures = 0
    tally = {}
    for (family, integrand), result in zip(cases, results):
        why, done = judge(integrand, result, rng)
        total, answered = tally.get(family, (0, 0))
        tally[family] = (total + 1, answered + done)
        if why:
            failures += 1
            print("FAIL %s(%s,x)\n  -> %s (%s)" % (INTEGRAL, integrand, result, why))
    shares = recorded_shares()
    fallen = 0
    for family, _ in families:
        total, answered = tally[family]
        share = 100.0 * answered / total
        floor = shares.get(family, 0.0)
        mark = ""
        if share + 1e-9 < floor:
            fallen += 1
            mark = "  (below the recorded %.0f%%)" % floor
        print("integrate, %s: %d cases, %d answered (%.0f%%)%s" % (family, total, answered, share, mark))
    print("integrate: %d cases, seed %d, %d failed" % (len(cases), args.seed, failures))
    return 1 if failures or fallen else 0


if __name__ == "__main__":
    sys.exit(main())
