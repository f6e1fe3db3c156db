import pytest
from hypothesis import given

import reference
from edit_forms import ALL_FORMS, WIDTHS, token_lists
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t


@pytest.mark.parametrize(
    ("query", "target", "expected"),
    [
        ("ca", "abc", 2),  # unrestricted: the transposed pair may be edited further
        ("abc", "ca", 2),
        ("abcd", "acbd", 1),
        ("abcdef", "badcfe", 3),
        ("", "abc", 3),
        ("abc", "", 3),
        ("", "", 0),
        (b"abc", "abc", 0),
        ([1, (2,), "x"], [(2,), 1, "x"], 1),
    ],
)
def test_true_damerau_levenshtein_score(query, target, expected):
    assert m.true_damerau_levenshtein_score(query, target) == expected


@pytest.mark.parametrize(
    ("query", "target", "expected"),
    [("", "", 1.0), ("", "ab", 0.0), ("ab", "", 0.0), ("ca", "abc", 1 - 2 / 3)],
)
def test_true_damerau_levenshtein_normalized_score(query, target, expected):
    assert m.true_damerau_levenshtein_normalized_score(query, target) == expected


@pytest.mark.parametrize("form", ALL_FORMS)
@given(a=token_lists(), b=token_lists())
def test_matches_reference_in_every_form(form, a, b):
    fq, ft = ALL_FORMS[form]
    d = reference.true_damerau_levenshtein(a, b)
    assert m.true_damerau_levenshtein_score(fq(a), ft(b)) == d
    assert d <= reference.osa(a, b) <= reference.levenshtein(a, b)
    assert m.true_damerau_levenshtein_score(ft(b), fq(a)) == d  # symmetric
    expected = reference.normalized_distance(d, max(len(a), len(b)))
    assert m.true_damerau_levenshtein_normalized_score(fq(a), ft(b)) == expected


@given(a=token_lists(alphabet=3), b=token_lists(alphabet=3))
def test_kernel_agrees_at_every_width(a, b):
    d = reference.true_damerau_levenshtein(a, b)
    for width in WIDTHS:
        assert t.true_damerau_levenshtein_distance(a, b, width) == d


def test_generator_query_has_no_length():
    assert m.true_damerau_levenshtein_score((c for c in "ca"), "abc") == 2
    with pytest.raises(TypeError) as e:
        m.true_damerau_levenshtein_normalized_score((c for c in "ab"), "ab")
    assert str(e.value) == "object of type 'generator' has no len()"
    with pytest.raises(TypeError) as e:
        m.true_damerau_levenshtein_normalized_scores((c for c in "ab"), [])
    assert str(e.value) == "object of type 'generator' has no len()"


def test_targets_are_taken_before_the_query_length():
    with pytest.raises(TypeError) as e:
        m.true_damerau_levenshtein_normalized_scores((c for c in "ab"), 5)
    assert str(e.value) == "targets must be a sequence of target sequences"
