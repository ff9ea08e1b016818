#!/usr/bin/env python3
"""Checks the PE headers, imports and resources of a built velomarch.exe.

    check_exe.py EXE RGBA_FILE

RGBA_FILE is the 32x32 window-icon pixel dump (resources/icons/window-icon-32x32.rgba);
it must equal the decoded pixels of the exe's first icon image.

Prints one "FAIL <field>: ..." line per mismatch and exits 1, or prints an OK
summary and exits 0. Uses x86_64-w64-mingw32-objdump and wrestool (override
with $OBJDUMP / $WRESTOOL); everything else is parsed here with the standard library.
"""

import argparse
import fnmatch
import os
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

# ------------------------------------------------------------------ expectations

EXPECTED_HEADER = {
    "Magic": 0x020B,
    "MajorOSystemVersion": 6,
    "MinorOSystemVersion": 0,
    "MajorSubsystemVersion": 6,
    "MinorSubsystemVersion": 0,
    "Subsystem": 2,
    "SizeOfStackReserve": 0x100000,
    "SizeOfStackCommit": 0x1000,
    "SizeOfHeapReserve": 0x100000,
    "SizeOfHeapCommit": 0x1000,
}
# objdump prints these numbers in decimal; the rest are hex.
DECIMAL_HEADER_FIELDS = {"MajorOSystemVersion", "MinorOSystemVersion",
                         "MajorSubsystemVersion", "MinorSubsystemVersion"}

REQUIRED_DLL_CHARACTERISTICS = (
    ("HIGH_ENTROPY_VA", 0x0020),
    ("DYNAMIC_BASE", 0x0040),
    ("NX_COMPAT", 0x0100),
    ("TERMINAL_SERVICE_AWARE", 0x8000),
)

ALLOWED_DLLS = (
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
    "shlwapi.dll", "ole32.dll", "oleaut32.dll", "comctl32.dll", "msvcrt.dll",
    "api-ms-win-crt-*.dll", "bcrypt.dll", "uxtheme.dll", "dwmapi.dll", "version.dll",
    "ws2_32.dll", "crypt32.dll", "ntdll.dll", "shcore.dll", "comdlg32.dll",
)
# Named separately so a leaked runtime DLL gets a precise message, not just "not allowed".
FORBIDDEN_DLLS = ("libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll",
                  "webview2loader.dll")

# System DLLs that start-up does not need, delay-loaded on their first call (cmake/DelayLoad.cmake).
# A call to a function their .def does not list brings the DLL back among the load-time imports.
LOADED_ON_FIRST_USE = ("comctl32.dll", "bcrypt.dll")

# What a user downloads: the ceiling the build must stay under (1 MiB).
MAX_EXE_BYTES = 1_048_576

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
RESOURCE_TYPE_NAMES = {1: "RT_CURSOR", 2: "RT_BITMAP", 3: "RT_ICON", 4: "RT_MENU",
                       5: "RT_DIALOG", 6: "RT_STRING", 9: "RT_ACCELERATOR",
                       10: "RT_RCDATA", 12: "RT_GROUP_CURSOR", 14: "RT_GROUP_ICON",
                       16: "RT_VERSION", 24: "RT_MANIFEST"}
EXPECTED_RESOURCE_NAMES = {
    RT_ICON: [1, 2, 3, 4, 5, 6],
    RT_GROUP_ICON: [32512],
    RT_VERSION: [1],
    RT_MANIFEST: [1],
}
LANG_EN_US = 1033

# Icon image sizes in group order; RT_ICON n is the n-th one.
ICON_SIZES = (32, 16, 24, 48, 64, 256)
WINDOW_ICON_ID = 1
WINDOW_ICON_SIZE = 32

EXPECTED_FIXED_VERSION = (
    ("file version", "FileVersion", "0.1.2.0"),
    ("product version", "ProductVersion", "0.1.2.0"),
    ("flags mask", "FileFlagsMask", 0x3F),
    ("flags", "FileFlags", 0),
    ("OS", "FileOS", 0x40004),
    ("type", "FileType", 1),
    ("subtype", "FileSubtype", 0),
    ("date", "FileDate", 0),
)
EXPECTED_STRING_TABLE = "000004b0"
EXPECTED_STRINGS = {
    "CompanyName": "VELOMARCH APP",
    "FileDescription": "VELOMARCH",
    "FileVersion": "0.1.2",
    "ProductName": "VELOMARCH",
    "ProductVersion": "0.1.2",
}
EXPECTED_TRANSLATION = (0x0000, 0x04B0)

ASM_NS = "urn:schemas-microsoft-com:asm.v1"
EXPECTED_ASSEMBLY_IDENTITY = {
    "type": "win32",
    "name": "Microsoft.Windows.Common-Controls",
    "version": "6.0.0.0",
    "processorArchitecture": "*",
    "publicKeyToken": "6595b64144ccf1df",
    "language": "*",
}


class Report:
    def __init__(self):
        self.failures = []

    def fail(self, field, message):
        self.failures.append("FAIL %s: %s" % (field, message))

    def expect(self, field, expected, actual, fmt=repr):
        if expected != actual:
            self.fail(field, "expected %s, got %s" % (fmt(expected), fmt(actual)))
            return False
        return True


def hex_fmt(value):
    return "0x%X" % value if isinstance(value, int) else repr(value)


# ------------------------------------------------------------------ PNG decoding

class PngError(Exception):
    pass


PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_chunks(data):
    """Yields (type, payload) for each chunk, verifying lengths and CRCs."""
    if not data.startswith(PNG_SIGNATURE):
        raise PngError("missing PNG signature")
    pos = len(PNG_SIGNATURE)
    while pos < len(data):
        if pos + 12 > len(data):
            raise PngError("truncated chunk header at offset %d" % pos)
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        end = pos + 8 + length
        if end + 4 > len(data):
            raise PngError("chunk %r runs past the end of the data" % kind)
        payload = data[pos + 8:end]
        (crc,) = struct.unpack(">I", data[end:end + 4])
        if crc != zlib.crc32(kind + payload) & 0xFFFFFFFF:
            raise PngError("bad CRC in chunk %r" % kind)
        yield kind, payload
        pos = end + 4


def png_header(data):
    """Returns (width, height, bit depth, colour type, interlace) from IHDR."""
    for kind, payload in png_chunks(data):
        if kind != b"IHDR" or len(payload) != 13:
            raise PngError("first chunk is not a valid IHDR")
        width, height, depth, colour, _comp, _filt, interlace = struct.unpack(">IIBBBBB", payload)
        return width, height, depth, colour, interlace
    raise PngError("no chunks")


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height, bpp):
    """Reverses PNG scanline filtering (types 0-4); returns the bare pixel bytes."""
    stride = width * bpp
    if len(raw) != height * (stride + 1):
        raise PngError("image data is %d bytes, expected %d" % (len(raw), height * (stride + 1)))
    out = bytearray(height * stride)
    prev = bytearray(stride)
    for y in range(height):
        base = y * (stride + 1)
        kind = raw[base]
        line = raw[base + 1:base + 1 + stride]
        cur = bytearray(stride)
        for i in range(stride):
            a = cur[i - bpp] if i >= bpp else 0
            b = prev[i]
            if kind == 0:
                pred = 0
            elif kind == 1:
                pred = a
            elif kind == 2:
                pred = b
            elif kind == 3:
                pred = (a + b) >> 1
            elif kind == 4:
                pred = _paeth(a, b, prev[i - bpp] if i >= bpp else 0)
            else:
                raise PngError("row %d has unknown filter type %d" % (y, kind))
            cur[i] = (line[i] + pred) & 0xFF
        out[y * stride:(y + 1) * stride] = cur
        prev = cur
    return bytes(out)


def decode_png_rgba(data):
    """Decodes an 8-bit RGBA non-interlaced PNG to (width, height, pixels)."""
    width, height, depth, colour, interlace = png_header(data)
    if depth != 8 or colour != 6:
        raise PngError("only 8-bit RGBA is supported, got bit depth %d colour type %d"
                       % (depth, colour))
    if interlace != 0:
        raise PngError("interlaced images are not supported")
    idat = bytearray()
    seen_end = False
    for kind, payload in png_chunks(data):
        if kind == b"IDAT":
            idat += payload
        elif kind == b"IEND":
            seen_end = True
            break
    if not seen_end:
        raise PngError("no IEND chunk")
    try:
        raw = zlib.decompress(bytes(idat))
    except zlib.error as exc:
        raise PngError("bad zlib stream: %s" % exc)
    return width, height, unfilter(raw, width, height, 4)


# ------------------------------------------------------------------ PE headers (objdump)

def parse_objdump(text):
    """Pulls what the checks need out of `objdump -p` output."""
    info = {"format": None, "fields": {}, "directories": {}, "dlls": [],
            "export_table_line": False}
    m = re.search(r"file format (\S+)", text)
    if m:
        info["format"] = m.group(1)
    for line in text.splitlines():
        m = re.match(r"^(\w+)\s+([0-9a-fA-F]+)\b", line)
        if m and m.group(1) in set(EXPECTED_HEADER) | {"DllCharacteristics"}:
            name = m.group(1)
            base = 10 if name in DECIMAL_HEADER_FIELDS else 16
            info["fields"].setdefault(name, int(m.group(2), base))
            continue
        m = re.match(r"^Entry ([0-9a-fA-F]) ([0-9a-fA-F]+) ([0-9a-fA-F]+) ", line)
        if m:
            info["directories"][int(m.group(1), 16)] = (int(m.group(2), 16), int(m.group(3), 16))
            continue
        m = re.match(r"^\s*DLL Name: (.+?)\s*$", line)
        if m:
            info["dlls"].append(m.group(1))
            continue
        if line.startswith("There is an export table"):
            info["export_table_line"] = True
    return info


def check_headers(info, report):
    report.expect("file format", "pei-x86-64", info["format"])
    fields = info["fields"]
    for name, expected in EXPECTED_HEADER.items():
        fmt = str if name in DECIMAL_HEADER_FIELDS else hex_fmt
        report.expect(name, expected, fields.get(name), fmt)
    dll_chars = fields.get("DllCharacteristics")
    if dll_chars is None:
        report.fail("DllCharacteristics", "not found in objdump output")
    else:
        missing = [name for name, bit in REQUIRED_DLL_CHARACTERISTICS if not dll_chars & bit]
        if missing:
            report.fail("DllCharacteristics", "expected %s set, got 0x%04X (missing %s)"
                        % ("|".join(n for n, _ in REQUIRED_DLL_CHARACTERISTICS), dll_chars,
                           ", ".join(missing)))
    dirs = info["directories"]
    if dirs.get(0, (0, 0)) != (0, 0) or info["export_table_line"]:
        report.fail("export table", "expected none, got directory entry 0x%X size 0x%X"
                    % dirs.get(0, (0, 0)))
    if 4 not in dirs:
        report.fail("security directory", "data directory entry 4 not found")
    elif dirs[4] != (0, 0):
        report.fail("security directory", "expected empty (no certificate), got offset 0x%X size 0x%X"
                    % dirs[4])


def check_machine(exe_bytes, report):
    """Reads the COFF Machine field directly; objdump only implies it through the format name."""
    try:
        (pe_offset,) = struct.unpack_from("<I", exe_bytes, 0x3C)
        signature, machine = struct.unpack_from("<4sH", exe_bytes, pe_offset)
    except struct.error:
        report.fail("machine", "file too short for a PE header")
        return
    if signature != b"PE\0\0":
        report.fail("machine", "no PE signature at offset 0x%X" % pe_offset)
        return
    report.expect("machine", 0x8664, machine, lambda v: "0x%04X%s" % (v, " (x86-64)" if v == 0x8664 else ""))


def check_size(size, report):
    if size > MAX_EXE_BYTES:
        report.fail("size", "%d bytes, over the ceiling of %d bytes (1 MiB)" % (size, MAX_EXE_BYTES))


def check_imports(dlls, report):
    if not dlls:
        report.fail("imports", "no imported DLLs found in objdump output")
    for dll in dlls:
        low = dll.lower()
        if low in FORBIDDEN_DLLS:
            report.fail("imports", "forbidden DLL %s is imported" % dll)
        elif low in LOADED_ON_FIRST_USE:
            report.fail("imports", "%s is loaded at start-up; it is meant to load on first use "
                        "(list the function in cmake/delay-load/%s.def)" % (dll, low[:-4]))
        elif not any(fnmatch.fnmatchcase(low, pattern) for pattern in ALLOWED_DLLS):
            report.fail("imports", "%s is not a Windows system DLL on the allow-list" % dll)


# ------------------------------------------------------------------ resources (wrestool)

def _id(text):
    text = text.strip("'\"")
    return int(text) if text.isdigit() else text


def parse_wrestool_list(text):
    """Returns [(type, name, language, size)] from `wrestool -l` output."""
    entries = []
    for line in text.splitlines():
        m = re.match(r"^--type=(\S+) --name=(\S+)(?: --language=(\S+))?.*?\bsize=(\d+)", line)
        if m:
            lang = _id(m.group(3)) if m.group(3) is not None else None
            entries.append((_id(m.group(1)), _id(m.group(2)), lang, int(m.group(4))))
    return entries


def id_order(value):
    # Numeric ids sort numerically, named ones after them.
    return (1, value) if isinstance(value, str) else (0, value)


def type_label(rtype):
    return "%s (%s)" % (RESOURCE_TYPE_NAMES.get(rtype, "type"), rtype)


def check_resource_list(entries, report):
    types = sorted({t for t, _, _, _ in entries}, key=id_order)
    expected_types = sorted(EXPECTED_RESOURCE_NAMES)
    if types != expected_types:
        report.fail("resource types", "expected %s, got %s"
                    % (", ".join(map(type_label, expected_types)), ", ".join(map(type_label, types))))
    for rtype, name, lang, _ in entries:
        if lang != LANG_EN_US:
            report.fail("resource language", "%s %s: expected %d, got %s"
                        % (type_label(rtype), name, LANG_EN_US, lang))
    for rtype, expected in EXPECTED_RESOURCE_NAMES.items():
        names = sorted((n for t, n, _, _ in entries if t == rtype), key=id_order)
        if names != expected:
            report.fail("%s ids" % type_label(rtype), "expected %s, got %s" % (expected, names))


def check_group_icon(data, icon_sizes, report):
    """icon_sizes maps RT_ICON id to its data size."""
    if len(data) < 6:
        report.fail("icon group", "only %d bytes" % len(data))
        return
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    report.expect("icon group header", (0, 1), (reserved, kind))
    if not report.expect("icon group count", len(ICON_SIZES), count, str):
        return
    if len(data) < 6 + 14 * count:
        report.fail("icon group", "%d bytes is too short for %d entries" % (len(data), count))
        return
    for index, size in enumerate(ICON_SIZES):
        width, height, colours, _res, planes, bits, nbytes, icon_id = struct.unpack_from(
            "<BBBBHHIH", data, 6 + 14 * index)
        dim = 0 if size == 256 else size
        field = "icon group entry %d" % (index + 1)
        report.expect(field + " size", (dim, dim), (width, height), str)
        report.expect(field + " planes", 1, planes, str)
        report.expect(field + " bit count", 32, bits, str)
        report.expect(field + " colour count", 0, colours, str)
        report.expect(field + " image id", index + 1, icon_id, str)
        if icon_id in icon_sizes:
            report.expect(field + " bytes in resource", icon_sizes[icon_id], nbytes, str)


def check_icon_image(icon_id, data, report):
    expected = ICON_SIZES[icon_id - 1]
    field = "RT_ICON %d" % icon_id
    try:
        width, height, depth, colour, _ = png_header(data)
    except PngError as exc:
        report.fail(field, "expected a PNG image, %s" % exc)
        return
    report.expect(field + " PNG bit depth", 8, depth, str)
    report.expect(field + " PNG colour type", 6, colour, str)
    report.expect(field + " pixel size", "%dx%d" % (expected, expected), "%dx%d" % (width, height), str)


def parse_version_node(data, pos):
    """Parses one VS_VERSIONINFO-style node; returns ((key, type, value, children), end)."""
    if pos + 6 > len(data):
        raise ValueError("node header at offset %d is truncated" % pos)
    length, value_length, vtype = struct.unpack_from("<HHH", data, pos)
    end = pos + length
    if length < 6 or end > len(data):
        raise ValueError("node at offset %d has bad length %d" % (pos, length))
    key_end = pos + 6
    while True:
        if key_end + 2 > end:
            raise ValueError("unterminated key at offset %d" % pos)
        if data[key_end:key_end + 2] == b"\0\0":
            break
        key_end += 2
    key = data[pos + 6:key_end].decode("utf-16-le")
    cur = (key_end + 2 + 3) & ~3
    value_bytes = value_length * 2 if vtype == 1 else value_length
    value = data[cur:min(cur + value_bytes, end)]
    if vtype == 1:
        value = value.decode("utf-16-le").rstrip("\0")
    cur = (cur + value_bytes + 3) & ~3
    children = []
    while cur < end:
        child, cur = parse_version_node(data, cur)
        children.append(child)
        cur = (cur + 3) & ~3
    return (key, vtype, value, children), end


def read_version_root(data, report):
    """The version resource's root: (fixed info as its 13 numbers or None, children); None when
    the resource cannot be read. What is wrong is reported."""
    try:
        (key, _, fixed, children), _ = parse_version_node(data, 0)
    except (ValueError, UnicodeDecodeError) as exc:
        report.fail("version resource", "malformed: %s" % exc)
        return None
    report.expect("version root key", "VS_VERSION_INFO", key)
    if len(fixed) != 52:
        report.fail("version fixed info", "expected 52 bytes, got %d" % len(fixed))
        return None, children
    return struct.unpack("<13I", fixed), children


def fixed_versions(f):
    """FileVersion and ProductVersion of the fixed info, as dotted texts."""
    return {
        "FileVersion": "%d.%d.%d.%d" % (f[2] >> 16, f[2] & 0xFFFF, f[3] >> 16, f[3] & 0xFFFF),
        "ProductVersion": "%d.%d.%d.%d" % (f[4] >> 16, f[4] & 0xFFFF, f[5] >> 16, f[5] & 0xFFFF),
    }


def check_version(data, report):
    root = read_version_root(data, report)
    if root is None:
        return
    f, children = root
    if f is not None:
        report.expect("version fixed info signature", 0xFEEF04BD, f[0], hex_fmt)
        actual = dict(fixed_versions(f), FileFlagsMask=f[6], FileFlags=f[7], FileOS=f[8], FileType=f[9],
                      FileSubtype=f[10], FileDate=(f[11] << 32) | f[12])
        for label, name, expected in EXPECTED_FIXED_VERSION:
            report.expect("version fixed %s" % label, expected, actual[name], hex_fmt)

    blocks = [c[0] for c in children]
    report.expect("version blocks", ["StringFileInfo", "VarFileInfo"], sorted(blocks))
    tables = [t for c in children if c[0] == "StringFileInfo" for t in c[3]]
    report.expect("version string tables", [EXPECTED_STRING_TABLE], [t[0] for t in tables])
    for table_key, _, _, strings in tables:
        if table_key != EXPECTED_STRING_TABLE:
            continue
        keys = [s[0] for s in strings]
        for k in sorted(set(keys)):
            if keys.count(k) > 1:
                report.fail("version string %s" % k, "appears %d times" % keys.count(k))
        extra = sorted(set(keys) - set(EXPECTED_STRINGS))
        if extra:
            report.fail("version string keys", "unexpected %s" % ", ".join(extra))
        values = {s[0]: s[2] for s in strings}
        for name, expected in EXPECTED_STRINGS.items():
            if name not in values:
                report.fail("version string %s" % name, "missing, expected %r" % expected)
            else:
                report.expect("version string %s" % name, expected, values[name])
    variables = [v for c in children if c[0] == "VarFileInfo" for v in c[3]]
    report.expect("version VarFileInfo entries", ["Translation"], [v[0] for v in variables])
    for var_key, _, value, _ in variables:
        if var_key == "Translation":
            if isinstance(value, bytes) and len(value) % 4 == 0:
                actual = tuple(struct.unpack("<%dH" % (len(value) // 2), value))
            else:
                actual = value
            report.expect("version Translation", EXPECTED_TRANSLATION, actual,
                          lambda v: ", ".join("0x%04X" % x for x in v) if isinstance(v, tuple) else repr(v))


def _blank(text):
    return text is None or not text.strip()


def check_manifest(data, report):
    builder = ET.TreeBuilder(insert_comments=True, insert_pis=True)
    parser = ET.XMLParser(target=builder)
    try:
        parser.feed(data)
        root = parser.close()
    except ET.ParseError as exc:
        report.fail("manifest", "not well-formed XML: %s" % exc)
        return

    def element(node, path, expected_local, expected_attrib):
        """Checks one element; returns its children, or None if it is not the expected element."""
        tag = node.tag if isinstance(node.tag, str) else "<!-- comment or PI -->"
        want = "{%s}%s" % (ASM_NS, expected_local)
        if not report.expect("manifest %s" % path, want, tag):
            return None
        if expected_attrib is not None:
            for name in sorted(set(node.attrib) | set(expected_attrib)):
                report.expect("manifest %s@%s" % (path, name),
                              expected_attrib.get(name), node.attrib.get(name))
        if not _blank(node.text):
            report.fail("manifest %s" % path, "unexpected text %r" % node.text.strip())
        for child in node:
            if not _blank(child.tail):
                report.fail("manifest %s" % path, "unexpected text %r" % child.tail.strip())
        return list(node)

    def only_child(children, path, expected_local):
        names = [c.tag if isinstance(c.tag, str) else "<!-- comment or PI -->" for c in children]
        if len(children) != 1:
            report.fail("manifest %s children" % path, "expected only {%s}%s, got %s"
                        % (ASM_NS, expected_local, names or "none"))
            return None
        return children[0]

    children = element(root, "assembly", "assembly", {"manifestVersion": "1.0"})
    if children is None:
        return
    dependency = only_child(children, "assembly", "dependency")
    if dependency is None:
        return
    # Elements without children are falsy, hence the explicit None tests.
    children = element(dependency, "dependency", "dependency", {})
    if children is None:
        return
    dependent = only_child(children, "dependency", "dependentAssembly")
    if dependent is None:
        return
    children = element(dependent, "dependentAssembly", "dependentAssembly", {})
    if children is None:
        return
    identity = only_child(children, "dependentAssembly", "assemblyIdentity")
    if identity is None:
        return
    children = element(identity, "assemblyIdentity", "assemblyIdentity", EXPECTED_ASSEMBLY_IDENTITY)
    if children:
        report.fail("manifest assemblyIdentity children", "expected none, got %d" % len(children))


def check_window_icon(png, rgba_file, report):
    field = "window icon pixels (RT_ICON %d vs %s)" % (WINDOW_ICON_ID, os.path.basename(rgba_file))
    try:
        with open(rgba_file, "rb") as f:
            expected = f.read()
    except OSError as exc:
        report.fail(field, "cannot read RGBA file: %s" % exc)
        return
    want_len = WINDOW_ICON_SIZE * WINDOW_ICON_SIZE * 4
    if len(expected) != want_len:
        report.fail(field, "RGBA file is %d bytes, expected %d" % (len(expected), want_len))
        return
    try:
        width, height, pixels = decode_png_rgba(png)
    except PngError as exc:
        report.fail(field, "cannot decode icon: %s" % exc)
        return
    if (width, height) != (WINDOW_ICON_SIZE, WINDOW_ICON_SIZE):
        report.fail(field, "icon is %dx%d, expected %dx%d" % (width, height, WINDOW_ICON_SIZE, WINDOW_ICON_SIZE))
        return
    if pixels != expected:
        diffs = [i for i in range(want_len) if pixels[i] != expected[i]]
        first = diffs[0]
        px = first // 4
        report.fail(field, "%d bytes differ; first at byte %d (x=%d, y=%d, channel %s): expected %d, got %d"
                    % (len(diffs), first, px % WINDOW_ICON_SIZE, px // WINDOW_ICON_SIZE,
                       "RGBA"[first % 4], expected[first], pixels[first]))


# ------------------------------------------------------------------ driver

def run_tool(argv):
    """Returns stdout bytes, or raises RuntimeError with a readable reason."""
    try:
        proc = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    except OSError as exc:
        raise RuntimeError("cannot run %s: %s" % (argv[0], exc))
    if proc.returncode != 0:
        raise RuntimeError("%s exited with %d: %s" % (" ".join(argv), proc.returncode,
                                                        proc.stderr.decode(errors="replace").strip()))
    return proc.stdout


def check_exe(exe, rgba_file, objdump, wrestool):
    report = Report()
    try:
        with open(exe, "rb") as f:
            exe_bytes = f.read()
    except OSError as exc:
        report.fail("exe", "cannot read: %s" % exc)
        return report

    check_machine(exe_bytes, report)
    check_size(len(exe_bytes), report)
    try:
        info = parse_objdump(run_tool([objdump, "-p", exe]).decode(errors="replace"))
    except RuntimeError as exc:
        report.fail("objdump", str(exc))
    else:
        check_headers(info, report)
        check_imports(info["dlls"], report)

    try:
        entries = parse_wrestool_list(run_tool([wrestool, "-l", exe]).decode(errors="replace"))
    except RuntimeError as exc:
        report.fail("wrestool", str(exc))
        return report
    check_resource_list(entries, report)

    def extract(rtype, name):
        matches = [e for e in entries if e[0] == rtype and e[1] == name]
        if not matches:
            return None
        argv = [wrestool, "-x", "--raw", "--type=%s" % rtype, "--name=%s" % name]
        if matches[0][2] is not None:
            argv.append("--language=%s" % matches[0][2])
        try:
            return run_tool(argv + [exe])
        except RuntimeError as exc:
            report.fail("wrestool", str(exc))
            return None

    icons = {}
    for icon_id in range(1, len(ICON_SIZES) + 1):
        data = extract(RT_ICON, icon_id)
        if data is None:
            report.fail("RT_ICON %d" % icon_id, "missing")
            continue
        icons[icon_id] = data
        check_icon_image(icon_id, data, report)

    group = extract(RT_GROUP_ICON, 32512)
    if group is None:
        report.fail("icon group", "RT_GROUP_ICON 32512 missing")
    else:
        check_group_icon(group, {k: len(v) for k, v in icons.items()}, report)

    version = extract(RT_VERSION, 1)
    if version is None:
        report.fail("version resource", "RT_VERSION 1 missing")
    else:
        check_version(version, report)

    manifest = extract(RT_MANIFEST, 1)
    if manifest is None:
        report.fail("manifest", "RT_MANIFEST 1 missing")
    else:
        check_manifest(manifest, report)

    if WINDOW_ICON_ID in icons:
        check_window_icon(icons[WINDOW_ICON_ID], rgba_file, report)
    return report


def main(argv=None):
    parser = argparse.ArgumentParser(description="Checks headers and resources of velomarch.exe.")
    parser.add_argument("exe")
    parser.add_argument("rgba_file", help="expected 32x32 RGBA pixels of the window icon")
    parser.add_argument("--objdump", default=os.environ.get("OBJDUMP", "x86_64-w64-mingw32-objdump"))
    parser.add_argument("--wrestool", default=os.environ.get("WRESTOOL", "wrestool"))
    args = parser.parse_args(argv)

    report = check_exe(args.exe, args.rgba_file, args.objdump, args.wrestool)
    for line in report.failures:
        print(line)
    if report.failures:
        print("%s: %d check(s) failed" % (args.exe, len(report.failures)))
    else:
        print("OK %s: PE32+ x86-64 GUI subsystem 6.0, system DLL imports only, "
              "%d icons + group 32512, version %s, common-controls manifest, window icon pixels match"
              % (args.exe, len(ICON_SIZES), EXPECTED_STRINGS["FileVersion"]))
    if os.path.isfile(args.exe):
        size = os.path.getsize(args.exe)
        print("size %s: %d bytes (%.2f MiB; ceiling %d bytes)" % (args.exe, size, size / 1048576, MAX_EXE_BYTES))
    return 1 if report.failures else 0


if __name__ == "__main__":
    sys.exit(main())
