#!/usr/bin/env python3
"""What velomarch.exe is made of, by origin, read from the linker's map (-Wl,-Map).

    tools/exe_size_breakdown.py build/windows/src/host/velomarch.map [--exe velomarch.exe] [--top N]

Every input section placed in the image is split at the symbols the map lists in it and each piece
is attributed by its symbol's namespace (boost::json, boost::urls, boost::asio, std, velomarch), or
by the archive member it came from (libstdc++'s locale and stream members, the C runtime, import
thunks, the embedded scripts and pixels). Bytes are virtual sizes before file alignment; .bss and
debug sections are left out since they take no room in the file.
"""
import argparse
import collections
import re
import subprocess
import sys

# Output sections that occupy the file; .bss and the debug sections do not.
IMAGE_SECTIONS = {".text", ".data", ".rdata", ".pdata", ".xdata", ".idata", ".CRT", ".tls", ".rsrc", ".reloc"}
KIND = {".text": "code", ".rdata": "data", ".data": "data", ".pdata": "unwind", ".xdata": "unwind"}

# libstdc++ archive members that belong to the stream and locale machinery.
LOCALE_MEMBER = re.compile(
    r"(locale|ios|stream|codecvt|ctype|messages|monetary|numeric_members|time_members|collate|"
    r"shim_facets|basic_file|globals_io|misc-inst|ext11-inst|fstream|c\+\+locale)")
RUNTIME_ARCHIVES = re.compile(r"lib(gcc|gcc_eh|mingw32|mingwex|msvcrt|pthread|winpthread|moldname)\.a$")
CRT_OBJECT = re.compile(r"(crt\w*|dllcrt\w*)\.o$")
EMBEDDED_MEMBER = re.compile(r"^(page_\w+|window_icon_rgba)\.cpp\.obj$")
OUR_OBJECT = re.compile(r"(libvelomarch_\w+\.a|velomarch\.dir/.*\.obj)$")
LTO_OUTPUT = re.compile(r"(\.lto\.o|\.ltrans\.o)$")

CATEGORIES = [
    "our code",
    "std templates in our code",
    "Boost.JSON",
    "Boost.URL",
    "Asio",
    "Boost other (system, container, ...)",
    "embedded scripts and pixels",
    "libstdc++ iostream/locale",
    "libstdc++ other",
    "C runtime (mingw-w64, libgcc, winpthreads)",
    "Windows import thunks",
    "resources, relocations, import tables",
    "constants without a symbol (LTO output)",
    "unattributed",
]

INPUT_LINE = re.compile(r"^ (\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(.+)$")
SYMBOL_LINE = re.compile(r"^\s{16}0x([0-9a-f]+)\s{16}(\S.*)$")
OUTPUT_LINE = re.compile(r"^(\.\S+)")


def split_archive(path):
    m = re.match(r"^(.*?)\((.*)\)$", path)
    return (m.group(1), m.group(2)) if m else (path, None)


def qualified_name(demangled):
    """The entity's qualified name without template arguments, parameters or return type."""
    for prefix in ("typeinfo name for ", "typeinfo for ", "vtable for ", "VTT for ", "guard variable for ",
                   "construction vtable for ", "non-virtual thunk to ", "virtual thunk to "):
        if demangled.startswith(prefix):
            demangled = demangled[len(prefix):]
    text = demangled.replace("(anonymous namespace)", "{anonymous}")
    while True:
        stripped = re.sub(r"<[^<>]*>", "", text)
        if stripped == text:
            break
        text = stripped
    text = text.split("(", 1)[0].strip()
    return text.rsplit(" ", 1)[-1] if " " in text else text


def by_name(name):
    q = qualified_name(name)
    if q.startswith("velomarch::embedded::"):
        return "embedded scripts and pixels"
    if q.startswith("boost::json::"):
        return "Boost.JSON"
    if q.startswith("boost::urls::"):
        return "Boost.URL"
    if q.startswith("boost::asio::"):
        return "Asio"
    if q.startswith("boost::"):
        return "Boost other (system, container, ...)"
    if q.startswith(("std::", "__gnu_cxx::", "__cxxabiv1::")):
        return "std templates in our code"
    if q.startswith(("velomarch::", "wWinMain", "{anonymous}::run")):
        return "our code"
    return None


def by_file(path):
    archive, member = split_archive(path)
    if archive.endswith("libstdc++.a"):
        return "libstdc++ iostream/locale" if LOCALE_MEMBER.search(member or "") else "libstdc++ other"
    if RUNTIME_ARCHIVES.search(archive) or CRT_OBJECT.search(archive):
        return "C runtime (mingw-w64, libgcc, winpthreads)"
    if re.search(r"lib\w+\.a$", archive) and not archive.rsplit("/", 1)[-1].startswith("libvelomarch_"):
        return "Windows import thunks"
    if member and EMBEDDED_MEMBER.match(member):
        return "embedded scripts and pixels"
    if path.endswith(".res"):
        return "resources, relocations, import tables"
    return None


def is_ours(path):
    return OUR_OBJECT.search(split_archive(path)[0]) is not None or path.endswith(".obj")


def read_pieces(map_path):
    """Yields (output section, input section name, file, symbol or None, size)."""
    with open(map_path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    try:
        start = lines.index("Linker script and memory map")
    except ValueError:
        sys.exit(f"{map_path}: not a GNU ld map")
    out_section = None
    current = None  # [input name, file, start, size, [(address, symbol)]]
    pending_name = None
    sections = []
    for line in lines[start + 1:]:
        m = OUTPUT_LINE.match(line)
        if m:
            out_section = m.group(1)
            continue
        if out_section not in IMAGE_SECTIONS:
            continue
        if line.startswith(" ") and not line.startswith("  ") and len(line.split()) == 1:
            pending_name = line.strip()  # a long section name; its address follows on the next line
            continue
        m = INPUT_LINE.match(line)
        if m and (m.group(1) or pending_name) and not (m.group(1) or "").startswith("*"):
            name = m.group(1) or pending_name
            pending_name = None
            current = [name, m.group(4).strip(), int(m.group(2), 16), int(m.group(3), 16), []]
            if current[3]:
                sections.append((out_section, current))
            continue
        pending_name = None
        m = SYMBOL_LINE.match(line)
        if m and current is not None and "=" not in m.group(2):
            current[4].append((int(m.group(1), 16), m.group(2).strip()))
    for out_section, (name, path, begin, size, symbols) in sections:
        inside = sorted({(a, s) for a, s in symbols if begin <= a < begin + size})
        edges = [begin] + [a for a, _ in inside] + [begin + size]
        names = [None] + [s for _, s in inside]
        for i, sym in enumerate(names):
            piece = edges[i + 1] - edges[i]
            if piece > 0:
                yield out_section, name, path, sym, piece


def demangle_all(names):
    names = sorted(set(names))
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True, check=True).stdout
    return dict(zip(names, out.split("\n")))


def section_symbol(name):
    # .text$_ZN..., .rdata$_ZN..., .text._ZN... (function and data sections, COMDAT groups)
    m = re.match(r"^\.[a-z]+[$.](?:\.?refptr\.)?(.+)$", name)
    return m.group(1) if m else None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("map")
    ap.add_argument("--exe", help="the linked exe, for its file size")
    ap.add_argument("--top", type=int, default=0, help="also list the N largest pieces")
    args = ap.parse_args()

    pieces = list(read_pieces(args.map))
    demangled = demangle_all(section_symbol(n) for _, n, _, _, _ in pieces if section_symbol(n))
    totals = collections.defaultdict(lambda: collections.Counter())
    largest = []
    for out_section, name, path, sym, size in pieces:
        category = None
        if out_section in (".idata", ".reloc", ".rsrc"):
            category = "resources, relocations, import tables"
        if category is None:
            category = by_file(path)
        if category is None and sym:
            category = by_name(sym)
        if category is None and section_symbol(name):
            category = by_name(demangled.get(section_symbol(name), ""))
        if category is None and LTO_OUTPUT.search(path):
            category = "constants without a symbol (LTO output)"
        if category is None:
            category = "our code" if is_ours(path) else "unattributed"
        totals[category][KIND.get(out_section, "other")] += size
        largest.append((size, category, sym or name, path))

    kinds = ["code", "data", "unwind", "other"]
    print(f"{'origin':44} {'total':>10} " + " ".join(f"{k:>9}" for k in kinds))
    grand = collections.Counter()
    for category in CATEGORIES:
        row = totals.get(category)
        if not row:
            continue
        grand.update(row)
        print(f"{category:44} {sum(row.values()):>10,} " + " ".join(f"{row[k]:>9,}" for k in kinds))
    print(f"{'all sections':44} {sum(grand.values()):>10,} " + " ".join(f"{grand[k]:>9,}" for k in kinds))
    if args.exe:
        import os
        print(f"{'file size':44} {os.path.getsize(args.exe):>10,}")
    if args.top:
        print()
        for size, category, what, path in sorted(largest, reverse=True)[: args.top]:
            what = demangled.get(section_symbol(what) or "", what)
            print(f"{size:>9,}  {category:28.28}  {what[:90]}  [{split_archive(path)[1] or path.rsplit('/', 1)[-1]}]")


if __name__ == "__main__":
    main()
