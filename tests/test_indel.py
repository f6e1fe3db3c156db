import pytest
from hypothesis import given

import reference
from edit_forms import ALL_FORMS, WIDTHS, token_lists
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t


@pytest.mark.parametrize(
    ("query", "target", "expected"),
    [
        ("flaw", "lawn", 2),
        ("", "abc", 3),
        ("abc", "", 3),
        ("", "", 0),
        (b"abc", "abc", 0),
        ("ab\u0100", "b\u0100a", 2),  # 16-bit cell
    ],
)
def test_indel_score(query, target, expected):
    assert m.indel_score(query, target) == expected


@pytest.mark.parametrize(
    ("query", "target", "expected"),
    [("", "", 1.0), ("", "ab", 0.0), ("abc", "abd", 1 - 2 / 6)],
)
def test_indel_normalized_score(query, target, expected):
    assert m.indel_normalized_score(query, target) == expected


class LyingLength(list):
    """A sequence whose len() differs from its item count: the normalization uses len()."""

    def __len__(self):
        return 10


def test_normalization_divides_by_python_lengths():
    assert m.indel_score(LyingLength("ab"), "ab") == 0
    assert m.indel_normalized_score(LyingLength("ab"), "ax") == 1 - 2 / 12
    assert list(m.indel_normalized_scores(LyingLength("ab"), ["ax"])) == [1 - 2 / 12]


@pytest.mark.parametrize("form", ALL_FORMS)
@given(a=token_lists(), b=token_lists())
def test_matches_reference_in_every_form(form, a, b):
    fq, ft = ALL_FORMS[form]
    d = reference.indel(a, b)
    assert m.indel_score(fq(a), ft(b)) == d
    total = len(a) + len(b)
    expected = 1.0 if total == 0 else 1.0 - d / total
    assert m.indel_normalized_score(fq(a), ft(b)) == expected


@given(a=token_lists(alphabet=3), b=token_lists(alphabet=3))
def test_kernels_agree_at_every_width(a, b):
    d = reference.indel(a, b)
    for width in WIDTHS:
        assert t.indel_distance(a, b, width) == d
        if a and b:
            assert t.indel_distance_rows(a, b, width) == d


def test_generator_query_has_no_length():
    assert m.indel_score((c for c in "ab"), "ab") == 0
    with pytest.raises(TypeError) as e:
        m.indel_normalized_score((c for c in "ab"), "ab")
    assert str(e.value) == "object of type 'generator' has no len()"
    with pytest.raises(TypeError) as e:
        m.indel_normalized_scores((c for c in "ab"), ["ab"])
    assert str(e.value) == "object of type 'generator' has no len()"


def test_query_length_is_taken_before_the_targets():
    with pytest.raises(TypeError) as e:
        m.indel_normalized_scores((c for c in "ab"), 5)
    assert str(e.value) == "object of type 'generator' has no len()"
