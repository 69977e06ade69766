#!/usr/bin/env python3
"""A stand-in for the test driver cas_eval that shows whether a comparison
script catches wrong answers: it runs the real driver on the same input and
spoils some of its answers before passing them on.

    CASDIFF_REAL_DRIVER=build/test/tests/cas_eval/cas_eval \\
        tools/casdiff/recurdiff.py --driver tools/casdiff/perturb_driver.py --seed 69 --count 40

Every CASDIFF_PERTURB_EVERY-th answer (default 5, counted from the first) is
spoiled: its first digit 1-9 is raised by one (9 becomes 1), or, in an answer
without such a digit, a minus sign is put in front. The script should then
report those cases as failures; the count of failures is the measure, to
compare between versions of a script. With CASDIFF_INPUT_LOG set, the input
rows are also written to that file, so that two versions of a script can be
shown to send the same cases. Not run by the test suite."""
import os
import subprocess
import sys


def spoil(answer):
    for i, ch in enumerate(answer):
        if ch in "123456789":
            return answer[:i] + ("1" if ch == "9" else chr(ord(ch) + 1)) + answer[i + 1:]
    return "-(" + answer + ")"


def main():
    real = os.environ.get("CASDIFF_REAL_DRIVER")
    if not real:
        sys.exit("perturb_driver.py: set CASDIFF_REAL_DRIVER to the path of cas_eval")
    every = int(os.environ.get("CASDIFF_PERTURB_EVERY", "5"))
    data = sys.stdin.read()
    log = os.environ.get("CASDIFF_INPUT_LOG")
    if log:
        with open(log, "a", encoding="utf-8") as f:
            f.write(data)
    out = subprocess.run([real] + sys.argv[1:], input=data, capture_output=True, text=True)
    sys.stderr.write(out.stderr)
    lines = out.stdout.split("\n")
    rows = data.count("\n")
    for i in range(min(rows, len(lines))):
        if every > 0 and i % every == 0:
            lines[i] = spoil(lines[i])
    sys.stdout.write("\n".join(lines))
    return out.returncode


if __name__ == "__main__":
    sys.exit(main())
