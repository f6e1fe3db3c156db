import pytest
from hypothesis import given

import reference
from edit_forms import ALL_FORMS, WIDTHS, token_lists
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t


@pytest.mark.parametrize(
    ("query", "target", "expected"),
    [
        ("ca", "abc", 3),  # restricted: the transposed pair is not edited again
        ("abcd", "acbd", 1),
        ("abcd", "badc", 2),
        ("", "abc", 3),
        ("abc", "", 3),
        ("", "", 0),
        (b"abc", "abc", 0),  # byte road across kinds
        (["a", 1, None], [1, "a", None], 1),
    ],
    ids=["ca-abc", "adjacent", "two-swaps", "empty-query", "empty-target", "both-empty",
         "bytes-str", "objects"],
)
def test_damerau_levenshtein_score(query, target, expected):
    assert m.damerau_levenshtein_score(query, target) == expected


@pytest.mark.parametrize(
    ("query", "target", "expected"),
    [("", "", 1.0), ("", "ab", 0.0), ("ab", "", 0.0), ("abcd", "acbd", 0.75)],
)
def test_damerau_levenshtein_normalized_score(query, target, expected):
    assert m.damerau_levenshtein_normalized_score(query, target) == expected


@pytest.mark.parametrize("form", ALL_FORMS)
@given(a=token_lists(), b=token_lists())
def test_matches_reference_in_every_form(form, a, b):
    fq, ft = ALL_FORMS[form]
    d = reference.osa(a, b)
    assert m.damerau_levenshtein_score(fq(a), ft(b)) == d
    expected = reference.normalized_distance(d, max(len(a), len(b)))
    assert m.damerau_levenshtein_normalized_score(fq(a), ft(b)) == expected


@given(a=token_lists(alphabet=3), b=token_lists(alphabet=3))
def test_kernels_agree_at_every_width(a, b):
    d = reference.osa(a, b)
    for width in WIDTHS:
        assert t.damerau_levenshtein_distance(a, b, width) == d
        if a and b:
            assert t.damerau_levenshtein_distance_rows(a, b, width) == d


def test_wide_token_against_bytes_is_refused():
    with pytest.raises(TypeError) as e:
        m.damerau_levenshtein_score(b"ab", "a\u0100")
    assert str(e.value) == "bytes and str inputs cannot be aligned directly against each other"
