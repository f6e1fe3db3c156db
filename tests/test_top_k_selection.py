import math

import pytest
from hypothesis import given
from hypothesis import strategies as st

import reference
from quendal_seqs import _generic_testing as t


def indices(result):
    return [index for _, _, index in result]


@pytest.mark.parametrize(
    ("scores", "k", "higher", "expected"),
    [
        ([5, 2, 7], 5, False, [0, 1, 2]),
        ([4, 1, 3, 0, 2], 3, False, [4, 3, 1]),
        ([2, 9, 4, 7, 1, 8, 6], 4, True, [6, 3, 1, 5]),
        ([3, 3, 3, 3], 2, False, [1, 0]),
        ([3, 3, 2], 2, False, [0, 2]),  # the top of the two-slot heap (index 1) is dropped
        ([1, 0, 0], 1, False, [1]),  # an equal score never enters
        ([5, 2, 7, 1], 1, False, [3]),
        ([5, 2, 7, 1], 0, False, []),
        ([], 3, False, []),
    ],
    ids=["k-at-least-n", "lower", "higher", "ties", "ties-at-the-top", "equal-stays-out", "k-one",
         "k-zero", "empty"],
)
def test_int64_selection_order(scores, k, higher, expected):
    targets = [f"t{j}" for j in range(len(scores))]
    result = t.top_k_int64(targets, scores, k, higher)
    assert indices(result) == expected
    assert result == [(targets[j], scores[j], j) for j in expected]


@pytest.mark.parametrize(
    ("scores", "k", "expected"),
    [
        ([0.2, 0.9, 0.5, 0.9, 0.7, 0.1], 3, [4, 3, 1]),
        ([0.2, 0.9, 0.5, 0.9, 0.7, 0.1], 2, [1, 3]),
        ([math.nan, 0.5, 0.7, 0.9], 2, [0, 2]),  # a NaN at the top blocks every later entry
    ],
    ids=["higher", "ties-stay-out", "nan-blocks"],
)
def test_double_selection_order(scores, k, expected):
    result = t.top_k_double(list(range(len(scores))), scores, k, True)
    assert indices(result) == expected
    for target, score, index in result:
        assert target == index and type(score) is float


def check_selection(result, scores, k, higher):
    """What the selection promises whatever its procedures: the k best scores, each target once
    as (target, score, index); input order when k >= n; else a heap in array order, the worst
    kept score on top, no entry below a parent that it outranks."""
    n = len(scores)
    got = indices(result)
    assert [(target, score) for target, score, _ in result] == [(j, scores[j]) for j in got]
    assert len(set(got)) == len(got) == min(k, n)
    best = sorted(scores, reverse=higher)[:k]
    assert sorted(scores[j] for j in got) == sorted(best)
    if k >= n:
        assert got == list(range(n))
        return
    if k == 0:
        return
    kept = [scores[j] for j in got]
    worse = (lambda a, b: a < b) if higher else (lambda a, b: a > b)
    for child in range(1, len(kept)):
        assert not worse(kept[child], kept[(child - 1) // 2]), (kept, child)
    # A target strictly better than the worst kept score is never left out.
    assert all(j in got for j in range(n) if worse(kept[0], scores[j]))


@given(st.lists(st.integers(-5, 5), max_size=40), st.integers(0, 45), st.booleans())
def test_int64_selection_keeps_the_k_best(scores, k, higher):
    check_selection(t.top_k_int64(list(range(len(scores))), scores, k, higher), scores, k, higher)


@given(st.lists(st.sampled_from([0.0, 0.25, 0.5, 1.0, -math.inf, math.inf]), max_size=30),
       st.integers(0, 35), st.booleans())
def test_double_selection_keeps_the_k_best(scores, k, higher):
    result = t.top_k_double(list(range(len(scores))), scores, k, higher)
    assert all(type(score) is float for _, score, _ in result)
    check_selection(result, scores, k, higher)


# ---- the exact array order, against the transcribed heap ----

SELECT = {"int64": t.top_k_int64, "double": t.top_k_double}
TIED = {
    "all-tied": [4] * 9,
    "pairs": [1, 1, 2, 2, 3, 3, 1, 2, 3],
    "two-levels": [0, 1, 1, 0, 1, 0, 0, 1, 1, 0],
    "one-apart": [5, 2, 5, 2, 2, 5, 3, 3],
}


@pytest.mark.parametrize("instance", SELECT)
@pytest.mark.parametrize("higher", [False, True])
@pytest.mark.parametrize("scores", list(TIED.values()), ids=list(TIED))
def test_tied_selection_is_the_heaps_array_order(scores, higher, instance):
    n = len(scores)
    scores = [float(s) for s in scores] if instance == "double" else scores
    for k in sorted({1, 2, 3, n - 1, n, n + 1}):
        expected = reference.top_k(list(range(n)), scores, k, higher)
        assert SELECT[instance](list(range(n)), scores, k, higher) == expected, k


def same_entries(got, expected):
    """Equal (target, score, index) lists, a NaN score equal to a NaN."""
    assert [(x, j) for x, _, j in got] == [(x, j) for x, _, j in expected]
    for (_, a, _), (_, b, _) in zip(got, expected):
        assert a == b or (math.isnan(a) and math.isnan(b))


@given(st.lists(st.integers(-2, 2), max_size=40), st.integers(0, 45), st.booleans())
def test_int64_selection_is_the_reference_heap(scores, k, higher):
    targets = list(range(len(scores)))
    assert t.top_k_int64(targets, scores, k, higher) == reference.top_k(targets, scores, k, higher)


@given(st.lists(st.sampled_from([0.0, 0.5, 1.0, -math.inf, math.nan]), max_size=30),
       st.integers(0, 35), st.booleans())
def test_double_selection_is_the_reference_heap(scores, k, higher):
    targets = list(range(len(scores)))
    same_entries(t.top_k_double(targets, scores, k, higher),
                 reference.top_k(targets, scores, k, higher))
