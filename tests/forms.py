"""The same token content in every input form the module accepts, for differential tests."""

from hypothesis import strategies as st

from helpers import edge_or_any

# Lengths that straddle the 64-bit word boundaries of the bit-parallel kernels.
BOUNDARY_LENGTHS = [0, 1, 2, 5, 31, 63, 64, 65, 127, 128, 129]


def token_lists(alphabet=4, lengths=BOUNDARY_LENGTHS, max_random=140):
    """Lists of small ints (an alphabet of `alphabet` symbols), of boundary or random length."""
    return edge_or_any(lengths, 0, max_random).flatmap(
        lambda n: st.lists(st.integers(0, alphabet - 1), min_size=n, max_size=n)
    )


def as_bytes(tokens):
    return bytes(97 + t for t in tokens)


def as_str(tokens):
    return "".join(chr(97 + t) for t in tokens)


def as_ucs2(tokens):
    return "".join(chr(0x3B1 + t) for t in tokens)


def as_ucs4(tokens):
    return "".join(chr(0x1F600 + t) for t in tokens)


OBJECTS = ["a", 1, None, (2, "b"), 3.5, "c", frozenset({1}), b"x"]


def as_objects(tokens):
    return [OBJECTS[t % len(OBJECTS)] for t in tokens]


# Renderings of one token list; each keeps equality between tokens exactly as in the list.
FORMS = {
    "bytes": as_bytes,
    "str": as_str,
    "ucs2": as_ucs2,
    "ucs4": as_ucs4,
    "objects": as_objects,
}
