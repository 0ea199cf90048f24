"""The command line every table generator shares: write the generated text, or
with --check compare it with the committed file and show the difference."""

import argparse
import difflib
import os
import sys


def run(description, root, output, command, generate):
    """Writes generate() to root/output, or checks it with --check; answers the exit status."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--check", action="store_true", help="compare with the committed output")
    args = parser.parse_args()
    text = generate()
    target = os.path.join(root, output)
    if args.check:
        try:
            with open(target, encoding="ascii") as f:
                committed = f.read()
        except FileNotFoundError:
            committed = ""
        if committed != text:
            sys.stdout.writelines(difflib.unified_diff(committed.splitlines(True), text.splitlines(True),
                                                       output, "regenerated"))
            print("%s is not what %s generates" % (output, command))
            return 1
        return 0
    with open(target, "w", encoding="ascii") as f:
        f.write(text)
    return 0
