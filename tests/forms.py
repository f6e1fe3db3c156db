"""The same token content in every input form the module accepts, for differential tests."""

from hypothesis import strategies as st

from helpers import edge_or_any

# Lengths that straddle the 64-bit word boundaries of the bit-parallel kernels.
BOUNDARY_LENGTHS = [0, 1, 2, 5, 31, 63, 64, 65, 127, 128, 129]


def token_lists(alphabet=4, lengths=BOUNDARY_LENGTHS, max_random=140):
    """Lists of small ints (an alphabet of `alphabet` symbols), of boundary or random length."""
    return edge_or_any(lengths, 0, max_random).flatmap(lambda n: tokens_of_length(n, alphabet))


def tokens_of_length(n, alphabet=4):
    """n tokens drawn at once as bytes (each shrinks to 0) rather than one integer at a time."""
    assert alphabet <= 256
    return st.binary(min_size=n, max_size=n).map(lambda bs: [b % alphabet for b in bs])


@st.composite
def similar_pairs(draw, query_lengths, target_lengths, alphabet, changed=0.2):
    """A query and a target of the drawn lengths that copies the query but for about `changed`
    of its tokens (and past the query's end), all drawn in bulk so that failures shrink."""
    n, m = draw(query_lengths), draw(target_lengths)
    query = draw(tokens_of_length(n, alphabet))
    noise = draw(st.binary(min_size=m, max_size=m))
    keep = 256 * changed
    target = [query[j] if j < n and b >= keep else b % alphabet for j, b in enumerate(noise)]
    return query, target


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
