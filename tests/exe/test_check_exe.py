#!/usr/bin/env python3
"""Tests for check_exe.py.

The parsing/checking functions are tested on synthesised inputs. The end-to-end
tests patch a copy of a real build and need VELOMARCH_EXE (path to velomarch.exe);
they are skipped when it is unset. VELOMARCH_RGBA overrides the window-icon dump
(default: resources/icons/window-icon-32x32.rgba).

    VELOMARCH_EXE=build/velomarch.exe python3 -m unittest discover -s tests/exe -v
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
REPO_ROOT = os.path.dirname(os.path.dirname(HERE))
CHECKER = os.path.join(HERE, "check_exe.py")
ICON_DIR = os.path.join(REPO_ROOT, "resources", "icons")
sys.path.insert(0, HERE)

import check_exe  # noqa: E402


def failures_of(fn, *args):
    report = check_exe.Report()
    fn(*args, report)
    return report.failures


def failed_fields(lines):
    return {re.match(r"FAIL (.+?): ", line).group(1) for line in lines if line.startswith("FAIL ")}


# ------------------------------------------------------------------ PNG helpers

def sample_pixels(width, height):
    """Deterministic RGBA pattern with smooth and noisy parts, so every filter matters."""
    out = bytearray()
    seed = 12345
    for y in range(height):
        for x in range(width):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            out += bytes(((x * 37 + y * 11) & 0xFF, (y * 53) & 0xFF, seed >> 23 & 0xFF,
                          (255 - x * 7) & 0xFF))
    return bytes(out)


def forward_filter(kind, row, prev, bpp=4):
    out = bytearray(len(row))
    for i in range(len(row)):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        pred = [0, a, b, (a + b) // 2, check_exe._paeth(a, b, c)][kind]
        out[i] = (row[i] - pred) & 0xFF
    return bytes(out)


def chunk(kind, data, crc=None):
    if crc is None:
        crc = zlib.crc32(kind + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)


def make_png(width, height, pixels, kinds, depth=8, colour=6, interlace=0, raw=None, end=True):
    """PNG whose row y uses filter kinds[y % len(kinds)]."""
    if raw is None:
        stride = width * 4
        prev = bytes(stride)
        raw = bytearray()
        for y in range(height):
            row = pixels[y * stride:(y + 1) * stride]
            kind = kinds[y % len(kinds)]
            raw += bytes((kind,)) + forward_filter(kind, row, prev)
            prev = row
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    data = (check_exe.PNG_SIGNATURE + chunk(b"IHDR", ihdr)
            + chunk(b"IDAT", zlib.compress(bytes(raw))))
    return data + chunk(b"IEND", b"") if end else data


class PngDecoderTests(unittest.TestCase):
    def test_round_trips_every_filter_type(self):
        pixels = sample_pixels(9, 7)
        for kinds in ([0], [1], [2], [3], [4], [0, 1, 2, 3, 4], [4, 3, 2, 1, 0]):
            with self.subTest(filters=kinds):
                width, height, decoded = check_exe.decode_png_rgba(make_png(9, 7, pixels, kinds))
                self.assertEqual((width, height), (9, 7))
                self.assertEqual(decoded, pixels)

    def test_single_pixel_image(self):
        for kind in range(5):
            with self.subTest(filter=kind):
                png = make_png(1, 1, b"\x01\x02\x03\x04", [kind])
                self.assertEqual(check_exe.decode_png_rgba(png), (1, 1, b"\x01\x02\x03\x04"))

    def test_rejects_broken_images(self):
        pixels = sample_pixels(4, 4)
        good = make_png(4, 4, pixels, [0])
        cases = [
            ("no signature", good[8:], "signature"),
            ("bad CRC", good[:29] + bytes((good[29] ^ 1,)) + good[30:], "CRC"),
            ("truncated header", good[:40], "truncated chunk header"),
            ("truncated data", good[:60], "past the end"),
            ("unknown filter", make_png(4, 4, None, None, raw=b"\x05" + bytes(16) + b"\x00" * 51), "filter type 5"),
            ("short image data", make_png(4, 4, None, None, raw=bytes(10)), "image data"),
            ("RGB colour type", make_png(4, 4, pixels, [0], colour=2), "colour type 2"),
            ("16-bit", make_png(4, 4, pixels, [0], depth=16), "bit depth 16"),
            ("interlaced", make_png(4, 4, pixels, [0], interlace=1), "interlaced"),
            ("no IEND", make_png(4, 4, pixels, [0], end=False), "IEND"),
        ]
        for name, data, message in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(check_exe.PngError, message):
                    check_exe.decode_png_rgba(data)


class CommittedIconTests(unittest.TestCase):
    """The checker's expectations hold for the committed icon files themselves."""

    def read(self, name):
        with open(os.path.join(ICON_DIR, name), "rb") as f:
            return f.read()

    def test_window_icon_dump_matches_32px_png(self):
        width, height, pixels = check_exe.decode_png_rgba(self.read("32x32.png"))
        self.assertEqual((width, height), (32, 32))
        self.assertEqual(pixels, self.read("window-icon-32x32.rgba"))

    def test_ico_embeds_the_pngs_in_order(self):
        ico = self.read("velomarch.ico")
        self.assertEqual(struct.unpack_from("<HHH", ico), (0, 1, 6))
        for index, size in enumerate(check_exe.ICON_SIZES):
            w, h, colours, _, planes, bits, nbytes, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * index)
            dim = 0 if size == 256 else size
            self.assertEqual((w, h, colours, planes, bits), (dim, dim, 0, 1, 32))
            self.assertEqual(ico[offset:offset + nbytes], self.read("%dx%d.png" % (size, size)))


# ------------------------------------------------------------------ header, import and resource checks

class ImportTests(unittest.TestCase):
    def test_allowed_dlls_pass(self):
        dlls = ["KERNEL32.dll", "user32.DLL", "msvcrt.dll", "api-ms-win-crt-runtime-l1-1-0.dll",
                "UxTheme.dll", "dwmapi.dll", "SHCORE.dll", "COMDLG32.dll", "ntdll.dll"]
        self.assertEqual(failures_of(check_exe.check_imports, dlls), [])

    def test_rejected_dlls_are_named(self):
        cases = [
            ("libstdc++-6.dll", "forbidden DLL libstdc++-6.dll"),
            ("libgcc_s_seh-1.dll", "forbidden DLL libgcc_s_seh-1.dll"),
            ("LIBWINPTHREAD-1.DLL", "forbidden DLL LIBWINPTHREAD-1.DLL"),
            ("WebView2Loader.dll", "forbidden DLL WebView2Loader.dll"),
            ("zlib1.dll", "zlib1.dll is not a Windows system DLL"),
            ("api-ms-win-core-file-l1-1-0.dll", "api-ms-win-core-file-l1-1-0.dll is not"),
            ("COMCTL32.dll", "COMCTL32.dll is loaded at start-up; it is meant to load on first use "
                             "(list the function in cmake/delay-load/comctl32.def)"),
            ("bcrypt.dll", "bcrypt.dll is loaded at start-up"),
        ]
        for dll, message in cases:
            with self.subTest(dll):
                lines = failures_of(check_exe.check_imports, ["KERNEL32.dll", dll])
                self.assertEqual(len(lines), 1, lines)
                self.assertIn("FAIL imports: " + message, lines[0])

    def test_no_imports_at_all_fails(self):
        self.assertEqual(failed_fields(failures_of(check_exe.check_imports, [])), {"imports"})


class SizeTests(unittest.TestCase):
    def test_ceiling_is_inclusive(self):
        cases = [(0, set()), (check_exe.MAX_EXE_BYTES, set()), (check_exe.MAX_EXE_BYTES + 1, {"size"})]
        for size, fields in cases:
            with self.subTest(size):
                self.assertEqual(failed_fields(failures_of(check_exe.check_size, size)), fields)

    def test_failure_names_size_and_ceiling(self):
        lines = failures_of(check_exe.check_size, 2_631_680)
        self.assertEqual(lines, ["FAIL size: 2631680 bytes, over the ceiling of 1048576 bytes (1 MiB)"])


OBJDUMP_GOOD = """
x.exe:     file format pei-x86-64

Magic\t\t\t020b\t(PE32+)
MajorOSystemVersion\t6
MinorOSystemVersion\t0
MajorSubsystemVersion\t6
MinorSubsystemVersion\t0
Subsystem\t\t00000002\t(Windows GUI)
DllCharacteristics\t00008160
SizeOfStackReserve\t0000000000100000
SizeOfStackCommit\t0000000000001000
SizeOfHeapReserve\t0000000000100000
SizeOfHeapCommit\t0000000000001000

Entry 0 0000000000000000 00000000 Export Directory [.edata (or where ever we found it)]
Entry 4 0000000000000000 00000000 Security Directory

\tDLL Name: KERNEL32.dll
"""


class HeaderTests(unittest.TestCase):
    """Directory entries that cannot be produced by patching a normal exe safely."""

    def check(self, text):
        return failed_fields(failures_of(check_exe.check_headers, check_exe.parse_objdump(text)))

    def test_good_headers_pass(self):
        self.assertEqual(self.check(OBJDUMP_GOOD), set())

    def test_directory_problems(self):
        cases = [
            ("export directory",
             OBJDUMP_GOOD.replace("Entry 0 0000000000000000 00000000", "Entry 0 0000000000009000 00000050"),
             {"export table"}),
            ("export table line only",
             OBJDUMP_GOOD + "\nThere is an export table in .edata at 0x140009000\n", {"export table"}),
            ("certificate",
             OBJDUMP_GOOD.replace("Entry 4 0000000000000000 00000000", "Entry 4 0000000000012000 00000a00"),
             {"security directory"}),
            ("no security entry",
             OBJDUMP_GOOD.replace("Entry 4 0000000000000000 00000000 Security Directory", ""),
             {"security directory"}),
            ("PE32", OBJDUMP_GOOD.replace("020b\t(PE32+)", "010b\t(PE32)"), {"Magic"}),
            ("32-bit format", OBJDUMP_GOOD.replace("pei-x86-64", "pei-i386"), {"file format"}),
        ]
        for name, text, fields in cases:
            with self.subTest(name):
                self.assertEqual(self.check(text), fields)


GOOD_RESOURCES = ([(3, n, 1033, 100) for n in range(1, 7)]
                  + [(14, 32512, 1033, 90), (16, 1, 1033, 484), (24, 1, 1033, 393)])


class ResourceListTests(unittest.TestCase):
    def test_parses_wrestool_listing(self):
        text = ("--type=3 --name=1 --language=1033 [type=icon offset=0xb220 size=998]\n"
                "--type=24 --name=1 --language=1033 [offset=0xec40 size=393]\n"
                "--type='PNG' --name='LOGO' --language=0 [offset=0xf000 size=12]\n")
        self.assertEqual(check_exe.parse_wrestool_list(text),
                         [(3, 1, 1033, 998), (24, 1, 1033, 393), ("PNG", "LOGO", 0, 12)])

    def test_expected_set_passes(self):
        self.assertEqual(failures_of(check_exe.check_resource_list, GOOD_RESOURCES), [])

    def test_deviations(self):
        cases = [
            ("extra string table", GOOD_RESOURCES + [(6, 1, 1033, 40)], {"resource types"}),
            ("named type", GOOD_RESOURCES + [("PNG", "LOGO", 1033, 40)], {"resource types"}),
            ("German version", GOOD_RESOURCES[:-2] + [(16, 1, 1031, 484), GOOD_RESOURCES[-1]],
             {"resource language"}),
            ("neutral manifest", GOOD_RESOURCES[:-1] + [(24, 1, 0, 393)], {"resource language"}),
            ("five icons", GOOD_RESOURCES[1:], {"RT_ICON (3) ids"}),
            ("icon group id 1", [r if r[0] != 14 else (14, 1, 1033, 90) for r in GOOD_RESOURCES],
             {"RT_GROUP_ICON (14) ids"}),
            ("manifest id 2", GOOD_RESOURCES[:-1] + [(24, 2, 1033, 393)], {"RT_MANIFEST (24) ids"}),
            ("no version", [r for r in GOOD_RESOURCES if r[0] != 16],
             {"resource types", "RT_VERSION (16) ids"}),
            ("second language of version", GOOD_RESOURCES + [(16, 1, 1031, 484)],
             {"resource language", "RT_VERSION (16) ids"}),
        ]
        for name, entries, fields in cases:
            with self.subTest(name):
                self.assertEqual(failed_fields(failures_of(check_exe.check_resource_list, entries)), fields)


def group_icon(entries, count=None):
    data = struct.pack("<HHH", 0, 1, len(entries) if count is None else count)
    for e in entries:
        data += struct.pack("<BBBBHHIH", *e)
    return data


ICON_BYTES = {i: 500 + i for i in range(1, 7)}
GOOD_GROUP = [(0 if s == 256 else s, 0 if s == 256 else s, 0, 0, 1, 32, ICON_BYTES[i + 1], i + 1)
              for i, s in enumerate(check_exe.ICON_SIZES)]


class GroupIconTests(unittest.TestCase):
    def check(self, data):
        return failed_fields(failures_of(check_exe.check_group_icon, data, ICON_BYTES))

    def test_good_group_passes(self):
        self.assertEqual(self.check(group_icon(GOOD_GROUP)), set())

    def test_deviations(self):
        def changed(index, **kw):
            entries = [list(e) for e in GOOD_GROUP]
            for pos, value in kw.items():
                entries[index][int(pos[1:])] = value
            return group_icon([tuple(e) for e in entries])

        cases = [
            ("16 before 32", group_icon([GOOD_GROUP[1], GOOD_GROUP[0]] + GOOD_GROUP[2:]),
             {"icon group entry 1 size", "icon group entry 1 image id",
              "icon group entry 2 size", "icon group entry 2 image id"}),
            ("256 stored as 255", changed(5, f0=255, f1=255), {"icon group entry 6 size"}),
            ("24-bit entry", changed(2, f5=24), {"icon group entry 3 bit count"}),
            ("zero planes", changed(3, f4=0), {"icon group entry 4 planes"}),
            ("palette", changed(1, f2=16), {"icon group entry 2 colour count"}),
            ("size mismatch", changed(4, f6=1), {"icon group entry 5 bytes in resource"}),
            ("five entries", group_icon(GOOD_GROUP[:5]), {"icon group count"}),
            ("cursor group", group_icon(GOOD_GROUP)[:2] + b"\x02\x00" + group_icon(GOOD_GROUP)[4:],
             {"icon group header"}),
            ("count past end", group_icon(GOOD_GROUP[:3], count=6), {"icon group"}),
        ]
        for name, data, fields in cases:
            with self.subTest(name):
                self.assertEqual(self.check(data), fields)

    def test_icon_images(self):
        pixels = sample_pixels(16, 16)
        cases = [
            ("good", 2, make_png(16, 16, pixels, [0]), set()),
            ("wrong size", 1, make_png(16, 16, pixels, [0]), {"RT_ICON 1 pixel size"}),
            ("RGB", 2, make_png(16, 16, pixels, [0], colour=2), {"RT_ICON 2 PNG colour type"}),
            ("BMP", 2, b"\x28\x00\x00\x00" + bytes(100), {"RT_ICON 2"}),
        ]
        for name, icon_id, data, fields in cases:
            with self.subTest(name):
                self.assertEqual(failed_fields(failures_of(check_exe.check_icon_image, icon_id, data)), fields)


# ------------------------------------------------------------------ version resource

def vnode(key, value=b"", vtype=0, children=(), value_len=None):
    body = struct.pack("<HHH", 0, 0, 0) + key.encode("utf-16-le") + b"\0\0"
    body += bytes(-len(body) % 4) + value
    for child in children:
        body += bytes(-len(body) % 4) + child
    if value_len is None:
        value_len = len(value)
    return struct.pack("<HHH", len(body), value_len, vtype) + body[6:]


def vstring(key, text, count_nul=True):
    return vnode(key, (text + "\0").encode("utf-16-le"), 1, value_len=len(text) + count_nul)


def version_blob(fixed=None, strings=None, tables=("000004b0",), translation=(0, 1200), extra_blocks=(),
                 count_nul=True):
    f = dict(sig=0xFEEF04BD, fv=(0, 1, 2, 0), pv=(0, 1, 2, 0), mask=0x3F, flags=0, os=0x40004,
             type=1, sub=0, date=0)
    f.update(fixed or {})
    fixed_bytes = struct.pack("<13I", f["sig"], 0x10000, f["fv"][0] << 16 | f["fv"][1], f["fv"][2] << 16 | f["fv"][3],
                              f["pv"][0] << 16 | f["pv"][1], f["pv"][2] << 16 | f["pv"][3], f["mask"], f["flags"],
                              f["os"], f["type"], f["sub"], f["date"] >> 32, f["date"] & 0xFFFFFFFF)
    if strings is None:
        strings = dict(check_exe.EXPECTED_STRINGS)
    table_nodes = [vnode(t, vtype=1, children=[vstring(k, v, count_nul) for k, v in strings.items()]) for t in tables]
    blocks = [vnode("StringFileInfo", vtype=1, children=table_nodes),
              vnode("VarFileInfo", vtype=1,
                    children=[vnode("Translation", struct.pack("<%dH" % len(translation), *translation))])]
    return vnode("VS_VERSION_INFO", fixed_bytes, 0, blocks + list(extra_blocks))


class VersionTests(unittest.TestCase):
    def check(self, data):
        return failed_fields(failures_of(check_exe.check_version, data))

    def test_good_version_passes(self):
        self.assertEqual(self.check(version_blob()), set())

    def test_deviations(self):
        strings = check_exe.EXPECTED_STRINGS
        cases = [
            ("file version", version_blob(fixed={"fv": (0, 1, 3, 0)}), {"version fixed file version"}),
            ("product version", version_blob(fixed={"pv": (1, 0, 0, 0)}), {"version fixed product version"}),
            ("flags mask", version_blob(fixed={"mask": 0x17}), {"version fixed flags mask"}),
            ("debug flag", version_blob(fixed={"flags": 1}), {"version fixed flags"}),
            ("OS", version_blob(fixed={"os": 0x4}), {"version fixed OS"}),
            ("DLL type", version_blob(fixed={"type": 2}), {"version fixed type"}),
            ("subtype", version_blob(fixed={"sub": 7}), {"version fixed subtype"}),
            ("date", version_blob(fixed={"date": 1 << 32}), {"version fixed date"}),
            ("signature", version_blob(fixed={"sig": 0}), {"version fixed info signature"}),
            ("extra key", version_blob(strings=dict(strings, LegalCopyright="x")), {"version string keys"}),
            ("wrong value", version_blob(strings=dict(strings, CompanyName="Someone")),
             {"version string CompanyName"}),
            ("missing key", version_blob(strings={k: v for k, v in strings.items() if k != "ProductVersion"}),
             {"version string ProductVersion"}),
            ("US English table", version_blob(tables=("040904b0",)), {"version string tables"}),
            ("two tables", version_blob(tables=("000004b0", "040904b0")), {"version string tables"}),
            ("translation", version_blob(translation=(0x409, 1252)), {"version Translation"}),
            ("two translations", version_blob(translation=(0, 1200, 0x409, 1200)), {"version Translation"}),
            ("extra block", version_blob(extra_blocks=[vnode("Extra", vtype=1)]), {"version blocks"}),
            ("truncated", version_blob()[:200], {"version resource"}),
        ]
        for name, data, fields in cases:
            with self.subTest(name):
                self.assertEqual(self.check(data), fields)

    def test_string_length_with_or_without_nul(self):
        # windres counts the terminating NUL in wValueLength; other compilers may not.
        for count_nul in (True, False):
            with self.subTest(count_nul=count_nul):
                self.assertEqual(self.check(version_blob(count_nul=count_nul)), set())


# ------------------------------------------------------------------ manifest

IDENTITY = ('type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0" '
            'processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"')


def manifest(identity=IDENTITY, inside_dependent="", after_dependency="", root_attrs='manifestVersion="1.0"',
             ns="urn:schemas-microsoft-com:asm.v1"):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<assembly xmlns="%s" %s>\n'
            '  <dependency>\n    <dependentAssembly>\n      <assemblyIdentity %s/>\n%s'
            '    </dependentAssembly>\n  </dependency>\n%s</assembly>\n'
            % (ns, root_attrs, identity, inside_dependent, after_dependency)).encode()


class ManifestTests(unittest.TestCase):
    def check(self, data):
        return failed_fields(failures_of(check_exe.check_manifest, data))

    def test_good_manifest_passes(self):
        self.assertEqual(self.check(manifest()), set())
        with open(os.path.join(REPO_ROOT, "resources", "velomarch.manifest"), "rb") as f:
            self.assertEqual(self.check(f.read()), set())

    def test_deviations(self):
        trust = ('<trustInfo xmlns="urn:schemas-microsoft-com:asm.v3"><security><requestedPrivileges>'
                 '<requestedExecutionLevel level="asInvoker" uiAccess="false"/></requestedPrivileges>'
                 '</security></trustInfo>\n')
        dpi = ('<application xmlns="urn:schemas-microsoft-com:asm.v3"><windowsSettings>'
               '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>'
               '</windowsSettings></application>\n')
        compat = ('<compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1"><application>'
                  '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/></application></compatibility>\n')
        cases = [
            ("trustInfo", manifest(after_dependency=trust), {"manifest assembly children"}),
            ("dpiAware", manifest(after_dependency=dpi), {"manifest assembly children"}),
            ("compatibility", manifest(after_dependency=compat), {"manifest assembly children"}),
            ("second dependency", manifest(after_dependency="<dependency/>"), {"manifest assembly children"}),
            ("comment", manifest(inside_dependent="<!-- hi -->"), {"manifest dependentAssembly children"}),
            ("text", manifest(after_dependency="hello"), {"manifest assembly"}),
            ("version 5", manifest(IDENTITY.replace("6.0.0.0", "5.82.0.0")), {"manifest assemblyIdentity@version"}),
            ("x86 only", manifest(IDENTITY.replace('Architecture="*"', 'Architecture="x86"')),
             {"manifest assemblyIdentity@processorArchitecture"}),
            ("no language", manifest(IDENTITY.replace(' language="*"', "")), {"manifest assemblyIdentity@language"}),
            ("extra attribute", manifest(IDENTITY + ' foo="bar"'), {"manifest assemblyIdentity@foo"}),
            ("wrong token", manifest(IDENTITY.replace("6595b64144ccf1df", "0000000000000000")),
             {"manifest assemblyIdentity@publicKeyToken"}),
            ("manifestVersion", manifest(root_attrs='manifestVersion="2.0"'), {"manifest assembly@manifestVersion"}),
            ("extra root attribute", manifest(root_attrs='manifestVersion="1.0" foo="1"'), {"manifest assembly@foo"}),
            ("asm.v3 root", manifest(ns="urn:schemas-microsoft-com:asm.v3"), {"manifest assembly"}),
            ("not XML", b"<assembly", {"manifest"}),
        ]
        for name, data, fields in cases:
            with self.subTest(name):
                self.assertEqual(self.check(data), fields)


# ------------------------------------------------------------------ whole exe

EXE = os.environ.get("VELOMARCH_EXE")
RGBA = os.environ.get("VELOMARCH_RGBA", os.path.join(ICON_DIR, "window-icon-32x32.rgba"))


def run_checker(exe, rgba=RGBA):
    proc = subprocess.run([sys.executable, CHECKER, exe, rgba],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return proc.returncode, proc.stdout + proc.stderr


def optional_header(data):
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    return pe + 24


def set_field(offset_in_optional, fmt, *values):
    def patch(data):
        struct.pack_into(fmt, data, optional_header(data) + offset_in_optional, *values)
    return patch


def clear_dll_characteristic(bit):
    def patch(data):
        pos = optional_header(data) + 70
        (value,) = struct.unpack_from("<H", data, pos)
        struct.pack_into("<H", data, pos, value & ~bit)
    return patch


def replace_once(old, new):
    def patch(data):
        pos = data.find(old)
        assert pos >= 0 and data.find(old, pos + 1) < 0, "expected exactly one %r" % old
        data[pos:pos + len(old)] = new
    return patch


def patches(*fns):
    def patch(data):
        for fn in fns:
            fn(data)
    return patch


def rva_to_file_offset(data, rva):
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    sections, opt_size = struct.unpack_from("<H12xH", data, pe + 6)
    for i in range(sections):
        vsize, vaddr, _, raw_ptr = struct.unpack_from("<IIII", data, pe + 24 + opt_size + 40 * i + 8)
        if vaddr <= rva < vaddr + vsize:
            return raw_ptr + rva - vaddr
    raise ValueError("RVA 0x%X is in no section" % rva)


def set_group_entry_bit_count(exe, index, bits):
    # wrestool lists resource data by RVA.
    listing = subprocess.run(["wrestool", "-l", exe], stdout=subprocess.PIPE, text=True, check=True).stdout
    rva = int(re.search(r"--type=14 .*offset=(0x[0-9a-f]+)", listing).group(1), 16)

    def patch(data):
        struct.pack_into("<H", data, rva_to_file_offset(data, rva) + 6 + 14 * index + 6, bits)
    return patch


@unittest.skipUnless(EXE, "set VELOMARCH_EXE to a built velomarch.exe")
class WholeExeTests(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)

    def patched(self, patch):
        with open(EXE, "rb") as f:
            data = bytearray(f.read())
        patch(data)
        path = os.path.join(self.tmp, "velomarch.exe")
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_good_exe_passes(self):
        rc, out = run_checker(EXE)
        self.assertEqual(rc, 0, out)
        self.assertTrue(out.startswith("OK "), out)
        self.assertNotIn("FAIL", out)

    def test_patched_exe_fails_naming_the_field(self):
        cases = [
            ("console subsystem", set_field(68, "<H", 3), {"Subsystem"}, "expected 0x2, got 0x3"),
            ("stack reserve", set_field(72, "<Q", 0x200000), {"SizeOfStackReserve"},
             "expected 0x100000, got 0x200000"),
            ("stack commit", set_field(80, "<Q", 0x2000), {"SizeOfStackCommit"}, "got 0x2000"),
            ("heap reserve", set_field(88, "<Q", 0x400000), {"SizeOfHeapReserve"}, "got 0x400000"),
            ("heap commit", set_field(96, "<Q", 0x2000), {"SizeOfHeapCommit"}, "got 0x2000"),
            ("OS version", set_field(40, "<H", 10), {"MajorOSystemVersion"}, "expected 6, got 10"),
            ("subsystem minor", set_field(50, "<H", 1), {"MinorSubsystemVersion"}, "expected 0, got 1"),
            ("no NX", clear_dll_characteristic(0x100), {"DllCharacteristics"}, "missing NX_COMPAT"),
            ("no ASLR", clear_dll_characteristic(0x40 | 0x20), {"DllCharacteristics"},
             "missing HIGH_ENTROPY_VA, DYNAMIC_BASE"),
            ("not TS aware", clear_dll_characteristic(0x8000), {"DllCharacteristics"},
             "missing TERMINAL_SERVICE_AWARE"),
            ("certificate", set_field(112 + 8 * 4, "<II", 0x40000, 0x800), {"security directory"},
             "offset 0x40000 size 0x800"),
            ("company name", replace_once("VELOMARCH APP".encode("utf-16-le"), "VELOMARCH APQ".encode("utf-16-le")),
             {"version string CompanyName"}, "expected 'VELOMARCH APP', got 'VELOMARCH APQ'"),
            ("manifest version", replace_once(b'version="6.0.0.0"', b'version="6.0.0.1"'),
             {"manifest assemblyIdentity@version"}, "expected '6.0.0.0', got '6.0.0.1'"),
            # Same-length edits keep the resource size: <trustInfo/> before, an empty <dependency/> after.
            ("manifest elevation", patches(replace_once(b"<dependency>", b"<trustInfo/>"),
                                           replace_once(b"</dependency>", b"<dependency/>")),
             {"manifest assembly children"}, None),
            ("group bit count", set_group_entry_bit_count(EXE, 1, 24), {"icon group entry 2 bit count"},
             "expected 32, got 24"),
        ]
        for name, patch, fields, detail in cases:
            with self.subTest(name):
                rc, out = run_checker(self.patched(patch))
                self.assertEqual(rc, 1, out)
                self.assertEqual(failed_fields(out.splitlines()), fields, out)
                if detail:
                    self.assertIn(detail, out)

    def test_wrong_machine_is_reported(self):
        def patch(data):
            (pe,) = struct.unpack_from("<I", data, 0x3C)
            struct.pack_into("<H", data, pe + 4, 0x014C)
        rc, out = run_checker(self.patched(patch))
        self.assertEqual(rc, 1, out)
        self.assertIn("FAIL machine: expected 0x8664 (x86-64), got 0x014C", out)

    def test_wrong_rgba_file_fails(self):
        with open(RGBA, "rb") as f:
            good = f.read()
        field = "FAIL window icon pixels (RT_ICON 1 vs expected.rgba)"
        flipped = bytearray(good)
        flipped[4 * (3 * 32 + 5) + 2] ^= 0x40
        cases = [
            ("one channel off", bytes(flipped), "1 bytes differ; first at byte 406 (x=5, y=3, channel B)"),
            ("short", good[:-1], "RGBA file is 4095 bytes, expected 4096"),
            ("rows flipped", b"".join(good[y * 128:(y + 1) * 128] for y in reversed(range(32))), "bytes differ"),
            ("premultiplied", bytes(c if i % 4 == 3 else c * good[i - i % 4 + 3] // 255
                                    for i, c in enumerate(good)), "bytes differ"),
        ]
        for name, content, detail in cases:
            with self.subTest(name):
                path = os.path.join(self.tmp, "expected.rgba")
                with open(path, "wb") as f:
                    f.write(content)
                rc, out = run_checker(EXE, path)
                self.assertEqual(rc, 1, out)
                self.assertEqual(failed_fields(out.splitlines()), {field[5:]}, out)
                self.assertIn(detail, out)

    def test_missing_rgba_file_fails(self):
        rc, out = run_checker(EXE, os.path.join(self.tmp, "nope.rgba"))
        self.assertEqual(rc, 1, out)
        self.assertIn("cannot read RGBA file", out)

    def test_size_line_is_printed(self):
        rc, out = run_checker(EXE)
        self.assertEqual(rc, 0, out)
        self.assertRegex(out, r"size .*: %d bytes \(\d+\.\d\d MiB; ceiling 1048576 bytes\)" % os.path.getsize(EXE))

    def test_oversized_exe_fails(self):
        path = os.path.join(self.tmp, "velomarch.exe")
        with open(EXE, "rb") as src, open(path, "wb") as dst:
            dst.write(src.read())
            dst.write(bytes(check_exe.MAX_EXE_BYTES))  # overlay bytes: headers and resources unchanged
        rc, out = run_checker(path)
        self.assertEqual(rc, 1, out)
        self.assertEqual(failed_fields(out.splitlines()), {"size"}, out)

    def test_not_an_exe_fails(self):
        path = os.path.join(self.tmp, "velomarch.exe")
        with open(path, "wb") as f:
            f.write(b"MZ" + bytes(200))
        rc, out = run_checker(path)
        self.assertEqual(rc, 1, out)
        self.assertIn("FAIL machine", out)
        self.assertIn("FAIL objdump", out)


if __name__ == "__main__":
    unittest.main()
