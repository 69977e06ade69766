#!/usr/bin/env python3
"""Randomized comparison of eigVl and eigVc with NumPy, in the casdiff family:
random matrices from a fixed seed, run through the test driver cas_eval and
judged:

  eigVl of symmetric integer matrices 2 to 6 by 6 (the exact path) and of
  general integer matrices 7 and 8 by 8 (the numeric path, Complex mode)
  against numpy.linalg.eigvals, both sorted by the engine's rule (descending
  real parts, then descending imaginary parts, a real value before a complex
  one of equal real part), to 1E-9 relative to the largest modulus;
  eigVc of the symmetric matrices: every column v for the eigenvalue l in its
  place has unit length and satisfies A.v = l.v to 1E-8 relative.

The driver prints decimals to 10 significant digits, which the bounds allow.
Exit status 1 when any case failed."""
import argparse
import os
import random
import re
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from casdiff import Driver  # noqa: E402


def matrix_text(a):
    return "[" + ",".join("[" + ",".join(str(int(v)) for v in row) + "]" for row in a) + "]"


def parse_number(text):
    """A printed real or complex decimal as a Python complex."""
    t = text.replace("\\xEE\x03", "e").replace("\\xEC\\xEB", "-").replace("\u1d07", "e").replace("\u00b7", "")
    t = re.sub(r"(^|[+-])\u2148", r"\g<1>1j", t).replace("\u2148", "j")
    return complex(t)


def split_top(text, open_char, close_char):
    """The comma-separated items of text's outer brackets."""
    inner = text.strip()
    if not (inner.startswith(open_char) and inner.endswith(close_char)):
        raise ValueError("not a bracketed value: %r" % text)
    inner = inner[1:-1]
    items, depth, start = [], 0, 0
    for i, ch in enumerate(inner):
        if ch in "[{":
            depth += 1
        elif ch in "]}":
            depth -= 1
        elif ch == "," and depth == 0:
            items.append(inner[start:i])
            start = i + 1
    items.append(inner[start:])
    return items


def parse_list(text):
    return [parse_number(x) for x in split_top(text, "{", "}")]


def parse_matrix(text):
    return np.array([[parse_number(x) for x in split_top(row, "[", "]")] for row in split_top(text, "[", "]")])


def engine_order(values):
    """Descending real parts, then imaginary parts; a real value first among equal real parts."""
    cleaned = [complex(round(v.real, 8), 0.0 if abs(v.imag) < 1e-6 else v.imag) for v in values]
    order = sorted(range(len(values)), key=lambda i: (-cleaned[i].real, cleaned[i].imag != 0, -cleaned[i].imag))
    return [values[i] for i in order]


def same_spectrum(got, expected):
    if len(got) != len(expected):
        return "%d values, expected %d" % (len(got), len(expected))
    scale = max(1.0, max(abs(v) for v in expected))
    # Pair each expected value with the nearest unused engine value, so that
    # values equal to the print's precision may come in either order.
    unused = list(got)
    for e in expected:
        best = min(range(len(unused)), key=lambda i: abs(unused[i] - e))
        if abs(unused[best] - e) > 1e-9 * scale:
            return "%s has no match within 1E-9 (nearest %s)" % (e, unused[best])
        unused.pop(best)
    order = engine_order(got)
    if any(abs(a - b) > 1e-9 * scale for a, b in zip(order, got)):
        return "not in the engine's order"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--seed", type=int, default=67)
    parser.add_argument("--count", type=int, default=40)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    driver = Driver(args.driver)

    cases = []
    for k in range(args.count):
        if k % 4 == 3:
            n = rng.choice([7, 8])
            a = np.array([[rng.randint(-9, 9) for _ in range(n)] for _ in range(n)])
            cases.append(("general", a))
        else:
            n = rng.randint(2, 6)
            b = np.array([[rng.randint(-9, 9) for _ in range(n)] for _ in range(n)])
            cases.append(("symmetric", np.triu(b) + np.triu(b, 1).T))

    texts = []
    for kind, a in cases:
        setup = "Complex" if kind == "general" else ""
        texts.append("%s\teigVl(%s)" % (setup, matrix_text(a)))
        if kind == "symmetric":
            texts.append("\teigVc(%s)" % matrix_text(a))
    results = driver.run(texts)

    failures = 0
    at = 0
    for kind, a in cases:
        text = texts[at]
        got_text = results[at]
        at += 1
        problem = None
        try:
            got = parse_list(got_text)
            problem = same_spectrum(got, engine_order(list(np.linalg.eigvals(a.astype(float)))))
        except ValueError as error:
            problem = "unreadable result (%s)" % error
        if kind == "symmetric":
            vec_text = results[at]
            at += 1
            if problem is None:
                try:
                    p = parse_matrix(vec_text)
                    scale = max(1.0, float(np.max(np.abs(a))))
                    for j, value in enumerate(got):
                        v = p[:, j]
                        if abs(np.linalg.norm(v) - 1) > 1e-9:
                            problem = "eigVc column %d has length %s" % (j + 1, np.linalg.norm(v))
                            break
                        if np.linalg.norm(a @ v - value * v) > 1e-8 * scale * len(v):
                            problem = "eigVc column %d is not an eigenvector of %s" % (j + 1, value)
                            break
                except (ValueError, IndexError) as error:
                    problem = "unreadable eigVc result %r (%s)" % (vec_text, error)
        if problem:
            failures += 1
            print("FAIL %s: %s\n  got %s" % (text.strip(), problem, got_text))
    print("eigendiff: %d cases, %d failures" % (len(cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
