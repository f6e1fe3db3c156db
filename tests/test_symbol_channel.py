import pytest

from messages import SYMBOLS as TOO_MANY
from quendal_seqs import _generic_testing as t



def channel(query, target, **kw):
    width, count, bound, q, tg = t.farrar_preprocess(query, target, **kw)
    return {"width": width, "count": count, "bound": bound, "q": q, "t": tg}


@pytest.mark.parametrize(
    ("query", "target", "q", "tg", "count"),
    [
        (b"ba", b"ab", [98, 97], [97, 98], 2),  # bytes keep their values
        ("ba", "ab", [0, 1], [1, 0], 2),
        ("zz", "z", [0, 0], [0], 1),  # a later call sees a reset table
        ("a\u0100", "\u0100b", [0, 1], [1, 2], 3),  # two-byte table
        ("a\U0001F600", "\U0001F600a", [0, 1], [1, 0], 2),  # hashed channel
        ("ab", "a\U0001F600", [0, 1], [0, 2], 3),
        ([1, 2], [2, 3], [0, 1], [1, 2], 3),
        ([1, 1.0, True], ["x"], [0, 0, 0], [1], 2),
        (b"ab", [97, 98], [0, 1], [0, 1], 2),  # a bytes side against objects: its ints
        ("", "", [], [], 0),
        (b"", b"", [], [], 0),
    ],
)
def test_codes(query, target, q, tg, count):
    c = channel(query, target)
    assert (c["q"], c["t"], c["count"]) == (q, tg, count)


@pytest.mark.parametrize(
    "make",
    [
        lambda n: "".join(map(chr, range(n))),  # one-byte table (0..255), then two-byte
        lambda n: "".join(chr(0x100 + i) for i in range(n)),
        lambda n: "".join(chr(0x10000 + i) for i in range(n)),
        lambda n: list(range(n)),
    ],
    ids=["latin1", "ucs2", "ucs4", "objects"],
)
def test_256_symbols_and_the_257th(make):
    assert channel(make(256), make(0)[:0])["count"] == 256
    with pytest.raises(ValueError) as e:
        channel(make(256), make(257)[256:])
    assert str(e.value) == TOO_MANY
    # the failed call leaves the thread's table usable
    assert channel("ba", "ab")["q"] == [0, 1]
    assert channel("\u0101\u0100", "\u0100")["q"] == [0, 1]


def test_bytes_never_overflow():
    c = channel(bytes(range(256)), bytes(range(256)))
    assert c["count"] == 256 and c["q"] == list(range(256))


@pytest.mark.parametrize(
    ("kw", "width", "bound"),
    [({}, 16, 128), ({"width": 0}, 16, 128), ({"width": 32}, 32, 128)],
)
def test_bound_and_width(kw, width, bound):
    c = channel("a" * 30, "b" * 34, **kw)
    assert (c["width"], c["bound"]) == (width, bound)


def test_empty_sides():
    c = channel("", "")
    assert (c["width"], c["bound"], c["count"]) == (8, 0, 0)


@pytest.mark.parametrize(
    ("query", "target", "kw", "error", "message"),
    [
        ("a" * 30, "b" * 34, {"width": 8}, ValueError,
         "width cannot be narrower than the automatically selected kernel width"),
        ("a", "b", {"width": 7}, ValueError, "width must be None, 0, 8, 16, 32, or 64"),
        ("a", "b", {"match": 2**62}, OverflowError, "alignment score bound exceeds the 64-bit kernel capacity"),
        (b"a", "a", {}, TypeError, "bytes and str inputs cannot be aligned directly against each other"),
        (5, "a", {}, TypeError, "query must be bytes, str, or a sequence of immutable hashable objects"),
        ([1], 5, {}, TypeError, "target must be bytes, str, or a sequence of immutable hashable objects"),
        ([[1]], [1], {}, TypeError, "unhashable type: 'list'"),
    ],
)
def test_errors(query, target, kw, error, message):
    with pytest.raises(error) as e:
        channel(query, target, **kw)
    assert str(e.value) == message
