import pytest
from hypothesis import given
from hypothesis import strategies as st

import reference
from edit_forms import ALL_FORMS, WIDTHS
from forms import BOUNDARY_LENGTHS, tokens_of_length
from helpers import edge_or_any
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t

# Equal-length pairs.
pairs = edge_or_any(BOUNDARY_LENGTHS, 0, 140).flatmap(
    lambda n: st.tuples(tokens_of_length(n, 3), tokens_of_length(n, 3)))


def pair_message(n, m_):
    return f"Hamming requires equal-length inputs (query has length {n}, target has length {m_})"


@pytest.mark.parametrize(
    ("query", "target", "expected"),
    [
        (b"karolin", b"kathrin", 3),
        ("karolin", "kathrin", 3),
        (list("karolin"), list("kathrin"), 3),
        ("", "", 0),
        (b"abc", "abc", 0),
    ],
    ids=["bytes", "str", "lists", "empty", "bytes-str"],
)
def test_hamming_score(query, target, expected):
    assert m.hamming_score(query, target) == expected


@pytest.mark.parametrize(
    ("query", "target", "expected"), [("", "", 1.0), ("abcd", "abcf", 0.75), ("ab", "ba", 0.0)]
)
def test_hamming_normalized_score(query, target, expected):
    assert m.hamming_normalized_score(query, target) == expected


@pytest.mark.parametrize(
    "call",
    [m.hamming_score, m.hamming_normalized_score, lambda q, t: m.hamming_scores(q, [list(t)])],
    ids=["score", "normalized", "batch-token-road"],
)
@pytest.mark.parametrize(("query", "target"), [("abc", "abcd"), (["a"] * 3, "abcd")])
def test_unequal_lengths(call, query, target):
    with pytest.raises(ValueError) as e:
        call(query, target)
    assert str(e.value) == pair_message(3, 4)


def test_batch_byte_pass_names_the_target():
    with pytest.raises(ValueError) as e:
        m.hamming_scores(b"abc", [b"abd", b"abcd"])
    assert str(e.value) == (
        "Hamming requires equal-length inputs (target index 1 has length 4, query has length 3)"
    )
    with pytest.raises(ValueError) as e:
        m.hamming_normalized_scores("abc", ["abd", "abcd"])
    assert "target index 1 has length 4" in str(e.value)


def test_batch_leaves_the_byte_pass_at_a_non_byte_target():
    with pytest.raises(ValueError) as e:
        m.hamming_scores(b"abc", [b"abd", ["a", "b", "c"], b"abcd"])
    assert str(e.value) == pair_message(3, 4)
    assert list(m.hamming_scores(b"abc", [b"abd", [97, 98, 100], "abc"])) == [1, 1, 0]


def test_batch_of_empty_sides():
    assert list(m.hamming_normalized_scores("", ["", ""])) == [1.0, 1.0]
    assert m.hamming_scores("", []).dtype == "int64"


@given(pair=pairs)
def test_matches_reference_in_every_form(pair):
    a, b = pair
    d = reference.hamming(a, b)
    for form, (fq, ft) in ALL_FORMS.items():
        assert m.hamming_score(fq(a), ft(b)) == d, form
        assert m.hamming_normalized_score(fq(a), ft(b)) == (1.0 - d / len(a) if a else 1.0), form
        assert list(m.hamming_scores(fq(a), [ft(b), fq(a)])) == [d, 0], form


@given(pair=pairs)
def test_kernel_agrees_at_every_width(pair):
    a, b = pair
    for width in WIDTHS:
        assert t.hamming_distance(a, b, width) == reference.hamming(a, b)


def test_normalized_uses_python_length_of_the_query():
    with pytest.raises(TypeError) as e:
        m.hamming_normalized_score((c for c in "ab"), "ab")
    assert str(e.value) == "object of type 'generator' has no len()"
    assert m.hamming_score((c for c in "ab"), "ab") == 0
