import math

import pytest
from hypothesis import given
from hypothesis import strategies as st

import reference
from edit_forms import token_lists
from quendal_seqs import _generic as m


@pytest.mark.parametrize(
    ("query", "target", "kwargs", "expected"),
    [
        ("MARTHA", "MARHTA", {}, 0.9611111111111111),
        ("abcdx", "abcdy", {}, 0.92),
        ("abcdx", "abcdy", {"prefix_weight": 0.5}, 1.1333333333333333),  # no clamp
        ("abcdx", "abcdy", {"prefix_threshold": 1.5}, 0.8666666666666667),
        ("abcdx", "abcdy", {"prefix_cap": 0}, 0.8666666666666667),
        ("abcdx", "abcdy", {"prefix_weight": -0.1}, 0.8666666666666667 - 0.4 * (1 - 0.8666666666666667)),
        ("abcdx", "xbcda", {"prefix_threshold": math.nan}, 0.7333333333333334),  # l = 0
        ("", "", {}, 1.0),
        ("", "a", {}, 0.0),
    ],
)
def test_jaro_winkler_similarity(query, target, kwargs, expected):
    assert m.jaro_winkler_similarity(query, target, **kwargs) == expected


def test_nan_parameters():
    # A NaN threshold always boosts; a NaN weight then gives NaN, even with no common prefix.
    assert m.jaro_winkler_similarity("ab", "xy", prefix_threshold=math.nan) == 0.0
    assert math.isnan(m.jaro_winkler_similarity("ab", "xy", prefix_threshold=math.nan,
                                                 prefix_weight=math.nan))
    assert math.isnan(m.jaro_winkler_similarity("abc", "abd", prefix_weight=math.nan))
    # Below the threshold the Jaro value comes back untouched, NaN weight or not.
    assert m.jaro_winkler_similarity("ab", "xy", prefix_weight=math.nan) == 0.0


@pytest.mark.parametrize(
    "kwargs", [{"prefix_cap": -1}, {"prefix_weight": "x"}, {"prefix_cap": 1.5}],
    ids=["negative-cap", "str-weight", "float-cap"],
)
def test_refused_parameters(kwargs):
    with pytest.raises(TypeError, match=r"incompatible function arguments"):
        m.jaro_winkler_similarity("a", "b", **kwargs)


@given(
    a=token_lists(alphabet=3),
    b=token_lists(alphabet=3),
    weight=st.floats(allow_nan=True, allow_infinity=True),
    threshold=st.floats(allow_nan=True, allow_infinity=True),
    cap=st.integers(0, 70),
)
def test_jaro_winkler_parameters_against_reference(a, b, weight, threshold, cap):
    got = m.jaro_winkler_similarity(bytes(a), bytes(b), prefix_weight=weight,
                                    prefix_threshold=threshold, prefix_cap=cap)
    want = reference.jaro_winkler(a, b, weight, threshold, cap)
    assert got == want or (math.isnan(got) and math.isnan(want))


def test_one_shot_sides_keep_their_prefix_boost():
    # Each side is read once per call: the prefix comes from the same reading as the Jaro value.
    expected = m.jaro_winkler_similarity(list("MARTHA"), list("MARHTA"))
    assert expected == 0.9611111111111111
    assert m.jaro_winkler_similarity(iter("MARTHA"), (c for c in "MARHTA")) == expected
    assert list(m.jaro_winkler_similarities((c for c in "MARTHA"), [iter("MARHTA"), "MARHTA"])) == [
        expected, expected]
