#!/usr/bin/env python3
"""Writes a copy of velomarch.exe whose packaging marker names another bundle type.

    rewrite_packaging_marker.py IN.exe OUT.exe TYPE

TYPE is deb, rpm, appimage, msi or nsis, or --code XYZ for any three printable ASCII characters
(a code that names no type makes the program answer null). The marker is the 27-character text
"__VELOMARCH_BUNDLE_TYPE_" + three characters, ended by a zero byte; the file must hold it exactly
once. Only those three bytes change, so nothing needs relinking. IN is never modified.
"""
import os
import re
import sys

PREFIX = b"__VELOMARCH_BUNDLE_TYPE_"
MARKER = re.compile(re.escape(PREFIX) + rb"[\x21-\x7e]{3}\x00")
CODES = {"deb": b"DEB", "rpm": b"RPM", "appimage": b"APP", "msi": b"MSI", "nsis": b"NSS"}


def code_of(args):
    if len(args) == 2 and args[0] == "--code":
        code = args[1].encode("ascii", "replace")
        if len(code) != 3 or not all(0x21 <= b <= 0x7E for b in code):
            raise SystemExit("a code is three printable ASCII characters")
        return code
    if len(args) == 1 and args[0] in CODES:
        return CODES[args[0]]
    raise SystemExit(__doc__)


def rewrite(data, code):
    found = [m.start() for m in MARKER.finditer(data)]
    if not found:
        raise SystemExit("no packaging marker in the file")
    if len(found) > 1:
        raise SystemExit(f"{len(found)} packaging markers in the file; expected exactly one")
    at = found[0] + len(PREFIX)
    return data[:at] + code + data[at + 3 :]


def main(argv):
    if len(argv) < 4:
        raise SystemExit(__doc__)
    source, target = argv[1], argv[2]
    code = code_of(argv[3:])
    if os.path.exists(target) and os.path.samefile(source, target):
        raise SystemExit("the copy must be another file than the original")
    with open(source, "rb") as f:
        data = f.read()
    rewritten = rewrite(data, code)
    with open(target, "wb") as f:
        f.write(rewritten)


if __name__ == "__main__":
    main(sys.argv)
