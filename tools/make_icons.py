#!/usr/bin/env python3
"""Draws the VELOMARCH application icon and writes the PNG, ICO and raw RGBA files.

Everything is computed with the standard library only, and the output is
byte-for-byte reproducible so the committed files can be verified with --check.

    tools/make_icons.py            regenerate resources/icons/
    tools/make_icons.py --check    regenerate into a temp dir, compare with the committed files
"""

import argparse
import math
import os
import struct
import sys
import tempfile
import zlib

REPO_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUT = os.path.join(REPO_ROOT, "resources", "icons")

# windres numbers RT_ICON entries in .ico order, so 32x32 first makes it RT_ICON 1,
# which is what the window-icon RGBA dump is compared against.
ICO_ORDER = (32, 16, 24, 48, 64, 256)
WINDOW_ICON_SIZE = 32

# Vertical sub-scanlines per pixel; horizontal coverage is computed exactly.
SUBROWS = 16

GRADIENT_START = (20, 196, 176)   # top-left, teal
GRADIENT_END = (38, 58, 158)      # bottom-right, deep blue
SHADOW_STRENGTH = 0.30
SHADOW_OFFSET = (0.018, 0.030)
CORNER_RADIUS = 0.21              # fraction of the rounded square's side

# The "V" mark, unit coordinates, y down. Both arms are the same width and
# parallel-sided; the flat foot keeps the point from vanishing at 16 px.
V_MARK = (
    (0.195, 0.235), (0.360, 0.235), (0.500, 0.571), (0.640, 0.235),
    (0.805, 0.235), (0.578, 0.780), (0.422, 0.780),
)


# ---------------------------------------------------------------- rasterising

def rounded_square_span(y, lo, hi, radius):
    """Horizontal extent of a rounded square at height y, or None outside it."""
    if y < lo or y >= hi:
        return None
    inset = 0.0
    if y < lo + radius:
        dy = lo + radius - y
        inset = radius - math.sqrt(max(radius * radius - dy * dy, 0.0))
    elif y > hi - radius:
        dy = y - (hi - radius)
        inset = radius - math.sqrt(max(radius * radius - dy * dy, 0.0))
    return [(lo + inset, hi - inset)]


def polygon_spans(y, points):
    """Even-odd spans of a polygon on the horizontal line at y."""
    xs = []
    n = len(points)
    for i in range(n):
        x0, y0 = points[i]
        x1, y1 = points[(i + 1) % n]
        if (y0 <= y < y1) or (y1 <= y < y0):
            xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
    xs.sort()
    return [(xs[i], xs[i + 1]) for i in range(0, len(xs) - 1, 2)]


def accumulate(row, spans, weight):
    """Adds the exact horizontal overlap of each span (pixel units) to row."""
    width = len(row)
    for a, b in spans:
        a = max(a, 0.0)
        b = min(b, float(width))
        if b <= a:
            continue
        first = int(a)
        last = min(int(b), width - 1)
        if first == last:
            row[first] += (b - a) * weight
            continue
        row[first] += (first + 1 - a) * weight
        for px in range(first + 1, last):
            row[px] += weight
        if last < width:
            row[last] += (b - last) * weight


def coverage_maps(size):
    """Per-pixel coverage (0..1) of the rounded square, the mark and its shadow."""
    # Whole-pixel margins keep the square's straight edges crisp at every size.
    margin = round(size / 32) / size
    lo, hi = margin, 1.0 - margin
    radius = CORNER_RADIUS * (hi - lo)
    shadow = tuple((x + SHADOW_OFFSET[0], y + SHADOW_OFFSET[1]) for x, y in V_MARK)

    def scaled(spans):
        return [(a * size, b * size) for a, b in spans]

    square = [[0.0] * size for _ in range(size)]
    mark = [[0.0] * size for _ in range(size)]
    drop = [[0.0] * size for _ in range(size)]
    weight = 1.0 / SUBROWS
    for py in range(size):
        for sub in range(SUBROWS):
            y = (py + (sub + 0.5) / SUBROWS) / size
            spans = rounded_square_span(y, lo, hi, radius)
            if spans:
                accumulate(square[py], scaled(spans), weight)
            accumulate(mark[py], scaled(polygon_spans(y, V_MARK)), weight)
            accumulate(drop[py], scaled(polygon_spans(y, shadow)), weight)
    return square, mark, drop


def channel(value):
    return max(0, min(255, int(value * 255.0 + 0.5)))


def render(size):
    """Returns the icon as straight-alpha RGBA bytes, rows top to bottom."""
    square, mark, drop = coverage_maps(size)
    out = bytearray()
    for py in range(size):
        for px in range(size):
            alpha = min(square[py][px], 1.0)
            a = channel(alpha)
            if a == 0:
                out += b"\0\0\0\0"
                continue
            t = ((px + 0.5) + (py + 0.5)) / (2.0 * size)
            shade = 1.0 - SHADOW_STRENGTH * min(drop[py][px], 1.0)
            v = min(mark[py][px], 1.0)
            rgb = []
            for c0, c1 in zip(GRADIENT_START, GRADIENT_END):
                base = (c0 + (c1 - c0) * t) / 255.0 * shade
                rgb.append(channel(base + (1.0 - base) * v))
            out += bytes(rgb) + bytes((a,))
    return bytes(out)


# ---------------------------------------------------------------- PNG / ICO

def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_row(kind, row, prev, bpp):
    out = bytearray(len(row))
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if kind == 0:
            pred = 0
        elif kind == 1:
            pred = a
        elif kind == 2:
            pred = b
        elif kind == 3:
            pred = (a + b) // 2
        else:
            pred = _paeth(a, b, c)
        out[i] = (x - pred) & 0xFF
    return out


def _chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def encode_png(size, rgba):
    """8-bit RGBA PNG with per-row adaptive filtering and no ancillary chunks."""
    stride = size * 4
    prev = bytes(stride)
    raw = bytearray()
    for y in range(size):
        row = rgba[y * stride:(y + 1) * stride]
        # Usual heuristic: pick the filter with the smallest sum of signed residuals.
        best = None
        for kind in range(5):
            cand = _filter_row(kind, row, prev, 4)
            score = sum(v if v < 128 else 256 - v for v in cand)
            if best is None or score < best[0]:
                best = (score, kind, cand)
        raw.append(best[1])
        raw += best[2]
        prev = row
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", ihdr)
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


def encode_ico(pngs):
    """ICO whose entries are the given (size, png bytes) embedded unchanged."""
    header = struct.pack("<HHH", 0, 1, len(pngs))
    offset = len(header) + 16 * len(pngs)
    entries = bytearray()
    for size, data in pngs:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return header + bytes(entries) + b"".join(data for _, data in pngs)


def build():
    """Maps output file name to its bytes."""
    files = {}
    pngs = []
    for size in ICO_ORDER:
        rgba = render(size)
        png = encode_png(size, rgba)
        files["%dx%d.png" % (size, size)] = png
        pngs.append((size, png))
        if size == WINDOW_ICON_SIZE:
            files["window-icon-%dx%d.rgba" % (size, size)] = rgba
    files["velomarch.ico"] = encode_ico(pngs)
    return files


def write_all(files, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for name, data in sorted(files.items()):
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)


def check(out_dir):
    with tempfile.TemporaryDirectory() as tmp:
        files = build()
        write_all(files, tmp)
        problems = []
        for name in sorted(files):
            committed = os.path.join(out_dir, name)
            fresh = os.path.join(tmp, name)
            if not os.path.exists(committed):
                problems.append("%s: missing" % name)
                continue
            with open(committed, "rb") as a, open(fresh, "rb") as b:
                old, new = a.read(), b.read()
            if old != new:
                problems.append("%s: differs from regenerated output (%d bytes committed, %d regenerated)"
                                % (name, len(old), len(new)))
    for p in problems:
        print("make_icons --check: " + p, file=sys.stderr)
    if problems:
        return 1
    print("make_icons --check: %d files up to date in %s" % (len(files), out_dir))
    return 0


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=DEFAULT_OUT, help="icon directory (default: resources/icons)")
    parser.add_argument("--check", action="store_true",
                        help="regenerate into a temp dir and fail if the files in --out differ")
    args = parser.parse_args(argv)
    if args.check:
        return check(args.out)
    files = build()
    write_all(files, args.out)
    for name in sorted(files):
        print(os.path.join(args.out, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
