#!/usr/bin/env python3
"""Reads back the identity of a built setup program: a 64-bit PE, the application's icon, its own
version block and a manifest that asks for no elevation.

    check_setup.py SETUP_EXE ICO_FILE

ICO_FILE is the application's icon (resources/icons/velomarch.ico): every image of the setup's icon
group must be byte for byte one of it. Prints one "FAIL <field>: ..." line per mismatch and exits 1,
or prints an OK summary and exits 0.
"""

import argparse
import os
import struct
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "exe"))
import check_exe  # noqa: E402  (the PE, resource and version-block readers)

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24

EXPECTED_FIXED_VERSION = {"FileVersion": "0.1.2.0", "ProductVersion": "0.1.2.0"}
EXPECTED_STRING_TABLE = "040904b0"
EXPECTED_STRINGS = {
    "CompanyName": "VELOMARCH APP",
    "FileDescription": "VELOMARCH Setup",
    "FileVersion": "0.1.2",
    "LegalCopyright": "Copyright VELOMARCH APP",
    "ProductName": "VELOMARCH",
    "ProductVersion": "0.1.2",
}
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"


def ico_images(data):
    """Returns {(width, height): image bytes} of an .ico file (0 in the directory means 256)."""
    _reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if kind != 1:
        raise ValueError("not an icon file")
    images = {}
    for index in range(count):
        width, height, _c, _r, _p, _b, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        images[(width or 256, height or 256)] = data[offset:offset + size]
    return images


def check_icon(entries, extract, ico, report):
    groups = [name for rtype, name, _, _ in entries if rtype == RT_GROUP_ICON]
    if len(groups) != 1:
        report.fail("icon group", "expected one, got %s" % groups)
        return
    group = extract(RT_GROUP_ICON, groups[0])
    _reserved, _kind, count = struct.unpack_from("<HHH", group, 0)
    seen = set()
    for index in range(count):
        width, height, _c, _r, _p, _b, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * index)
        dims = (width or 256, height or 256)
        field = "icon group entry %d (%dx%d)" % (index + 1, dims[0], dims[1])
        seen.add(dims)
        if dims not in ico:
            report.fail(field, "the application icon has no image of this size")
            continue
        image = extract(RT_ICON, icon_id)
        if image != ico[dims]:
            report.fail(field, "RT_ICON %d (%s bytes) is not the application icon's image (%d bytes)"
                        % (icon_id, len(image) if image is not None else "no", len(ico[dims])))
        report.expect(field + " bytes in group", len(ico[dims]), size, str)
    report.expect("icon group sizes", sorted(ico), sorted(seen))


def check_version(data, report):
    root = check_exe.read_version_root(data, report)
    if root is None:
        return
    f, children = root
    if f is not None:
        actual = check_exe.fixed_versions(f)
        for name, expected in EXPECTED_FIXED_VERSION.items():
            report.expect("version fixed %s" % name, expected, actual[name])
    tables = [t for c in children if c[0] == "StringFileInfo" for t in c[3]]
    report.expect("version string tables", [EXPECTED_STRING_TABLE], [t[0] for t in tables])
    for _table, _, _, strings in tables:
        values = {s[0]: s[2] for s in strings}
        report.expect("version strings", EXPECTED_STRINGS, values)


def check_manifest(data, report):
    try:
        root = ET.fromstring(data)
    except ET.ParseError as exc:
        report.fail("manifest", "not well-formed XML: %s" % exc)
        return
    levels = [e.attrib.get("level") for e in root.iter("{%s}requestedExecutionLevel" % ASM_V3)]
    report.expect("manifest requested execution level", ["asInvoker"], levels)


def check_setup(setup, ico_file, wrestool):
    report = check_exe.Report()
    try:
        with open(setup, "rb") as f:
            setup_bytes = f.read()
        with open(ico_file, "rb") as f:
            ico = ico_images(f.read())
    except (OSError, ValueError, struct.error) as exc:
        report.fail("input", str(exc))
        return report
    check_exe.check_machine(setup_bytes, report)
    try:
        entries = check_exe.parse_wrestool_list(check_exe.run_tool([wrestool, "-l", setup]).decode(errors="replace"))
    except RuntimeError as exc:
        report.fail("wrestool", str(exc))
        return report

    def extract(rtype, name):
        matches = [e for e in entries if e[0] == rtype and e[1] == name]
        if not matches:
            return None
        argv = [wrestool, "-x", "--raw", "--type=%s" % rtype, "--name=%s" % name]
        if matches[0][2] is not None:
            argv.append("--language=%s" % matches[0][2])
        return check_exe.run_tool(argv + [setup])

    try:
        check_icon(entries, extract, ico, report)
        for rtype, check, label in ((RT_VERSION, check_version, "version resource"),
                                    (RT_MANIFEST, check_manifest, "manifest")):
            data = extract(rtype, 1)
            if data is None:
                report.fail(label, "missing")
            else:
                check(data, report)
    except RuntimeError as exc:
        report.fail("wrestool", str(exc))
    return report


def main(argv=None):
    parser = argparse.ArgumentParser(description="Checks the resources of the setup program.")
    parser.add_argument("setup")
    parser.add_argument("ico_file")
    parser.add_argument("--wrestool", default=os.environ.get("WRESTOOL", "wrestool"))
    args = parser.parse_args(argv)
    report = check_setup(args.setup, args.ico_file, args.wrestool)
    for line in report.failures:
        print(line)
    if report.failures:
        print("%s: %d check(s) failed" % (args.setup, len(report.failures)))
        return 1
    print("OK %s: PE32+ x86-64, the application's icon, version %s (%s), runs as invoker"
          % (args.setup, EXPECTED_STRINGS["ProductVersion"], EXPECTED_STRINGS["FileDescription"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
