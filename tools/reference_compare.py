"""The comparison that every reference check (`--check`) makes between the table it computes
again and the committed one.

A row is cut into numbers and the text between them. The text must agree exactly (names,
formulas' operators, separators, words such as "-" or "nan"); two numbers agree when they
differ by at most `rel` of the larger of them, or by at most the row's floor. The floor is for
values that come out of cancellation (a residual, a value at a double root, a difference of two
probabilities), whose last digits are noise of the size of the numbers they came from: a check
gives it as a fraction of the row's largest number (`row`), or as an absolute amount (`floor`)
where the quantity has a natural scale.

Floating point does not give the same last digits on every processor and library build (NumPy's
SIMD loops, the BLAS, the vector maths library differ), so an exact or nearly exact comparison
fails on a correct table. `REL` is far above that noise (1e-16 to 1e-13 of a value measured
between two makes of processor) and far below a wrong fifth digit (1e-5 of the value and more).
"""
import math
import re

REL = 1e-9

# A decimal number with its sign and exponent; "inf" and "nan" stay words, compared exactly.
_NUMBER = re.compile(r'[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?')


def tokens(row):
    """The row's numbers (floats) and the texts between them (strings), in order."""
    out, at = [], 0
    for m in _NUMBER.finditer(row):
        if m.start() > at:
            out.append(row[at:m.start()])
        out.append(float(m.group()))
        at = m.end()
    if at < len(row):
        out.append(row[at:])
    return out


def largest(row_tokens):
    """The largest magnitude among the numbers of a row's tokens (0 when there are none)."""
    return max((abs(t) for t in row_tokens if isinstance(t, float) and math.isfinite(t)), default=0.0)


def close(a, b, rel=REL, floor=0.0):
    if a == b or (math.isnan(a) and math.isnan(b)):
        return True
    return abs(a - b) <= max(rel * max(abs(a), abs(b)), floor)


def same(new, old, rel=REL, floor=0.0, row=0.0):
    """Whether the computed row new and the committed row old agree (see the module's note)."""
    if new == old:
        return True
    n, o = tokens(new), tokens(old)
    if len(n) != len(o):
        return False
    limit = max(floor, row * largest(n))
    for a, b in zip(n, o):
        if isinstance(a, float) != isinstance(b, float):
            return False
        if not (close(a, b, rel, limit) if isinstance(a, float) else a == b):
            return False
    return True


def compare(name, new_lines, old_lines, rel=REL, floor=0.0, row=0.0, tolerance=None, shown=10):
    """Compares the computed rows with the committed ones, prints the first differences, and
    answers how many rows differ (a different row count counts as one). tolerance, when given,
    answers (rel, floor, row) for a computed row in place of the common ones."""
    bad = 0
    for k, (new, old) in enumerate(zip(new_lines, old_lines)):
        r, f, w = tolerance(new) if tolerance else (rel, floor, row)
        if not same(new, old, r, f, w):
            bad += 1
            if bad <= shown:
                print('%s row %d: computed %r, committed %r' % (name, k + 1, new, old))
    if bad > shown:
        print('%s: %d more rows differ' % (name, bad - shown))
    if len(new_lines) != len(old_lines):
        print('%s: %d rows computed, %d committed' % (name, len(new_lines), len(old_lines)))
        bad += 1
    return bad


def compare_file(path, new_lines, **tolerances):
    """compare() against the rows of the committed file at path."""
    with open(path, encoding='utf-8') as f:
        old_lines = f.read().splitlines()
    return compare(path, new_lines, old_lines, **tolerances)
