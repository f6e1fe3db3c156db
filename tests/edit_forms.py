"""Input forms for the edit-distance and similarity tests, on top of forms.py: a non-ASCII
one-byte str, and pairs whose two sides take different forms with equal tokens."""

from forms import FORMS as BASE_FORMS
from forms import as_bytes, as_ucs2, token_lists


def as_latin1(ts):  # one-byte storage beyond ASCII
    return "".join(chr(0xE0 + t) for t in ts)


def as_high_bytes(ts):  # the bytes of as_latin1
    return bytes(0xE0 + t for t in ts)


FORMS = BASE_FORMS | {"latin1": as_latin1, "high-bytes": as_high_bytes}

# bytes against a one-byte str is the byte road across kinds; bytes against a list of byte
# values and a str against a list of its characters are the token road.
CROSS_FORMS = {
    "bytes-str": (as_bytes, lambda ts: "".join(chr(97 + t) for t in ts)),
    "high-bytes-latin1": (as_high_bytes, as_latin1),
    "latin1-high-bytes": (as_latin1, as_high_bytes),
    "bytes-list": (as_bytes, lambda ts: [97 + t for t in ts]),
    "ucs2-chars": (as_ucs2, lambda ts: list(as_ucs2(ts))),
}

ALL_FORMS = {name: (f, f) for name, f in FORMS.items()} | CROSS_FORMS

WIDTHS = [8, 16, 32, 64]

__all__ = ["ALL_FORMS", "FORMS", "WIDTHS", "token_lists"]
