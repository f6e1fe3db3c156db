"""Inputs of every form for the edit-distance and similarity tests.

A sequence is drawn as a list of small ints (a small alphabet, so matches occur) and rendered
in each input form; every form of the same list must score alike.
"""

from hypothesis import strategies as st

# Lengths that straddle the word boundary of the bit-parallel kernels, and small ones.
LENGTHS = st.one_of(st.integers(0, 8), st.sampled_from([62, 63, 64, 65, 66]), st.integers(0, 70))


def tokens(alphabet=4, lengths=LENGTHS):
    return lengths.flatmap(lambda n: st.lists(st.integers(0, alphabet - 1), min_size=n, max_size=n))


def as_bytes(ts):
    return bytes(97 + t for t in ts)


def as_latin1(ts):
    return "".join(chr(0xE0 + t) for t in ts)


def as_wide(ts):  # 16-bit storage: code points above 255
    return "".join(chr(0x100 + t) for t in ts)


def as_astral(ts):  # 32-bit storage: code points above 65535
    return "".join(chr(0x10000 + t) for t in ts)


def as_objects(ts):  # hashed road: ints and strs mixed
    return [t if t % 2 else ("s", t) for t in ts]


FORMS = {
    "bytes": as_bytes,
    "latin1": as_latin1,
    "wide": as_wide,
    "astral": as_astral,
    "objects": as_objects,
}

# Pairs whose two sides take different forms but equal tokens: bytes against a one-byte str is
# the byte road across kinds, bytes against a list of byte values is the token road.
CROSS_FORMS = {
    "bytes-latin1": (as_bytes, lambda ts: "".join(chr(97 + t) for t in ts)),
    "bytes-list": (as_bytes, lambda ts: [97 + t for t in ts]),
    "str-chars": (as_wide, lambda ts: [chr(0x100 + t) for t in ts]),
}

ALL_FORMS = {name: (f, f) for name, f in FORMS.items()} | CROSS_FORMS

WIDTHS = [8, 16, 32, 64]
