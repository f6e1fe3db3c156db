#!/usr/bin/env python3
"""Checks the include directions of src/cpp and that kernel headers stay free of Python.

Layers, lowest first: kernel headers (directly in a family folder), bind/ code of a family
(everything that touches Python), the boundary (module/, byte_view.*, farrar_preprocess.*) and
testing/. Families rank edit_distance < alignment < profile_traceback; nothing includes a higher
family.
  kernel   -> the standard library, tsl/, kernel headers of its own or a lower family
  bind     -> the boundary, kernel headers and bind/ headers of its own or a lower family
  boundary -> the boundary and kernel headers; never a bind/ header
  testing  -> anything
Prints one line per breach and exits 1 if there is any.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent / "src" / "cpp"
FAMILIES = ["edit_distance", "alignment", "profile_traceback"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
# Python's C API and nanobind's names: a kernel that spells one has reached past the boundary.
PYTHON_NAME = re.compile(r"\b(Py[A-Z_]\w*|_Py\w+|nanobind|nb::)")


def layer(rel: Path):
    """(kind, family rank) of a file or include path relative to src/cpp."""
    parts = rel.parts
    if parts[0] == "testing":
        return "testing", None
    if parts[0] in FAMILIES:
        rank = FAMILIES.index(parts[0])
        if len(parts) == 2:
            return "kernel", rank
        if len(parts) == 3 and parts[1] == "bind":
            return "bind", rank
        return "unknown", rank
    if parts[0] == "module" or (len(parts) == 1 and parts[0].split(".")[0] in ("byte_view", "farrar_preprocess")):
        return "boundary", None
    return "unknown", None


def allowed(src, dst) -> bool:
    (skind, srank), (dkind, drank) = src, dst
    if skind == "testing":
        return True
    if dkind == "kernel":
        return skind == "boundary" or drank <= srank
    if dkind == "bind":
        return skind == "bind" and drank <= srank
    if dkind == "boundary":
        return skind in ("bind", "boundary")
    return False


def strip_comments(text: str) -> str:
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def main() -> int:
    breaches = []
    for path in sorted(ROOT.rglob("*.[ch]pp")):
        rel = path.relative_to(ROOT)
        src = layer(rel)
        if src[0] == "unknown":
            breaches.append(f"{rel}: not in a known layer (family root, family bind/, module/, testing/)")
            continue
        text = path.read_text()
        if src[0] == "kernel" and path.suffix != ".hpp":
            breaches.append(f"{rel}: a family folder holds kernel headers only; sources go in bind/")
        for quote, name in INCLUDE.findall(text):
            if quote == "<":
                # Kernels: the standard library (no folder; SSE2 intrinsics headers included)
                # and tsl/.
                if src[0] == "kernel" and ("/" in name and not name.startswith("tsl/") or name == "Python.h"):
                    breaches.append(f"{rel}: kernel includes <{name}>")
                continue
            dst = layer(Path(name))
            if dst[0] == "unknown" or not allowed(src, dst):
                breaches.append(f'{rel}: {src[0]} code includes "{name}" ({dst[0]})')
        if src[0] == "kernel":
            for match in PYTHON_NAME.finditer(strip_comments(text)):
                breaches.append(f"{rel}: kernel names {match.group(0)}")
                break
    for line in breaches:
        print(line)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
