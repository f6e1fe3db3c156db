import pytest

from quendal_seqs import _generic_testing as t

BYTES, STR, OBJECTS = 0, 1, 2


def prep(query, target, **kw):
    kind, width, max_token, bound, q, tg = t.preprocess(query, target, **kw)
    return {"kind": kind, "width": width, "max_token": max_token, "bound": bound, "q": q, "t": tg}


@pytest.mark.parametrize(
    ("query", "target", "kind", "width", "max_token", "bound"),
    [
        ("abc", "abd", STR, 8, 100, 6),
        ("a" * 64, "b" * 64, STR, 16, 98, 128),
        ("a" * 63, "b" * 63, STR, 8, 98, 126),
        ("a\u0100", "", STR, 16, 256, 2),
        ("a\U00010000", "", STR, 32, 0x10000, 2),
        (b"", b"", BYTES, 8, 0, 0),
        (b"\xff", b"a", BYTES, 8, 255, 2),
        (list(range(128)), list(range(128, 256)), OBJECTS, 16, 256, 256),
        (b"ab", [97, 98], OBJECTS, 8, 2, 4),
    ],
)
def test_kind_width_and_bound(query, target, kind, width, max_token, bound):
    p = prep(query, target)
    assert (p["kind"], p["width"], p["max_token"], p["bound"]) == (kind, width, max_token, bound)


def test_256_distinct_objects_need_16_bits_even_with_bound_zero():
    p = prep(list(range(128)), list(range(128, 256)), match=0, mismatch=0, gap_open=0, gap_extend=0)
    assert (p["bound"], p["width"], p["max_token"]) == (0, 16, 256)


@pytest.mark.parametrize(
    ("query", "target", "q", "tg"),
    [
        ([1, 2], [1.0, True], [1, 2], [1, 1]),
        (b"ab", [97, 98], [1, 2], [1, 2]),  # a bytes side read item by item yields ints
        ("ab", ["a", "b"], [1, 2], [1, 2]),
        ("ab", "ba", [97, 98], [98, 97]),  # str tokens are code points
        ((x for x in "ab"), iter("b"), [1, 2], [2]),
        ([], [], [], []),
    ],
)
def test_tokens(query, target, q, tg):
    p = prep(query, target)
    assert (p["q"], p["t"]) == (q, tg)


@pytest.mark.parametrize(
    ("query", "target", "error", "message"),
    [
        (b"ab", "ab", TypeError, "bytes and str inputs cannot be aligned directly against each other"),
        ("ab", b"ab", TypeError, "bytes and str inputs cannot be aligned directly against each other"),
        (type("S", (str,), {})("ab"), b"ab", TypeError,
         "bytes and str inputs cannot be aligned directly against each other"),
        (5, [1], TypeError, "query must be bytes, str, or a sequence of immutable hashable objects"),
        ([1], 5, TypeError, "target must be bytes, str, or a sequence of immutable hashable objects"),
        ([[1], [2]], [1], TypeError, "unhashable type: 'list'"),
    ],
)
def test_input_errors(query, target, error, message):
    with pytest.raises(error) as e:
        t.preprocess(query, target)
    assert str(e.value) == message


def test_errors_while_iterating_pass_through():
    def gen():
        yield 1
        raise KeyError("boom")

    with pytest.raises(KeyError):
        t.preprocess(gen(), [1])


@pytest.mark.parametrize(
    ("kw", "error", "message"),
    [
        ({"width": 8, "match": 100}, ValueError,
         "width cannot be narrower than the automatically selected kernel width"),
        ({"width": 12}, ValueError, "width must be None, 0, 8, 16, 32, or 64"),
        ({"match": 2**62}, OverflowError, "alignment score bound exceeds the 64-bit kernel capacity"),
        ({"match": 2**62, "width": 12}, OverflowError,
         "alignment score bound exceeds the 64-bit kernel capacity"),  # the bound is checked first
        ({"mismatch": -(2**63)}, OverflowError,
         "alignment score bound exceeds the 64-bit kernel capacity"),  # product beyond 64 bits
    ],
)
def test_width_and_bound_errors(kw, error, message):
    with pytest.raises(error) as e:
        t.preprocess("a", "b", **kw)
    assert str(e.value) == message


@pytest.mark.parametrize(
    ("kw", "width"),
    [({}, 8), ({"width": 0}, 8), ({"width": 16}, 16), ({"width": 64}, 64),
     ({"match": 2**62 - 1}, 64), ({"match": 127 // 2}, 8), ({"match": 64}, 16),
     ({"match": 2**30}, 64), ({"match": 2**30 - 1}, 32)],
)
def test_width_choice(kw, width):
    assert prep("a", "b", **kw)["width"] == width


@pytest.mark.parametrize(
    ("gap", "open_", "extend", "expected"),
    [(-1, None, None, (-1, -1)), (-1, -3, None, (-3, -3)), (-1, -3, -2, (-3, -2)),
     (-1, None, -2, (-1, -2)), (-1, "4", None, (4, 4))],
)
def test_resolve_gap_scores(gap, open_, extend, expected):
    assert t.resolve_gap_scores(gap, open_, extend) == expected


@pytest.mark.parametrize("bad", [1.5, 2**63, "x"])
def test_resolve_gap_scores_refusals(bad):
    with pytest.raises(RuntimeError) as e:
        t.resolve_gap_scores(-1, bad, None)
    assert str(e.value) == "std::bad_cast"


@pytest.mark.parametrize(
    ("obj", "kind"),
    [(b"ab", 1), (bytearray(b"ab"), 0), ("ab", 2), ("\xff", 2), ("\u0100", 0), ([1], 0),
     (type("B", (bytes,), {})(b"x"), 1)],
)
def test_classify(obj, kind):
    assert t.classify(obj) == kind
