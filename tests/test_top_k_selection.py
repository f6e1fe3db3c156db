import math

import pytest
from hypothesis import given
from hypothesis import strategies as st

from quendal_seqs import _generic_testing as t


def python_heap_top_k(scores, k, higher):
    """The selection's procedures transcribed; the result's order is the heap's array order."""
    n = len(scores)
    if k == 0 or n == 0:
        return []
    if k >= n:
        return list(range(n))

    def outranks(a, b):
        return a < b if higher else a > b

    slot = [(scores[j], j) for j in range(k)]

    def push_up(hole, top, v):
        p = (hole - 1) // 2
        while hole > top and outranks(v[0], slot[p][0]):
            slot[hole] = slot[p]
            hole = p
            p = (hole - 1) // 2
        slot[hole] = v

    def sift_down(hole, L, v):
        top = c = hole
        while c < (L - 1) // 2:
            c = 2 * c + 2
            if outranks(slot[c - 1][0], slot[c][0]):
                c -= 1
            slot[hole] = slot[c]
            hole = c
        if L % 2 == 0 and c == (L - 2) // 2:
            c = 2 * c + 2
            slot[hole] = slot[c - 1]
            hole = c - 1
        push_up(hole, top, v)

    if k >= 2:
        for p in range((k - 2) // 2, -1, -1):
            sift_down(p, k, slot[p])
    for j in range(k, n):
        s = scores[j]
        if not (s > slot[0][0] if higher else s < slot[0][0]):
            continue
        if k >= 2:
            v = slot[k - 1]
            slot[k - 1] = slot[0]
            sift_down(0, k - 1, v)
        slot[k - 1] = (s, j)
        push_up(k - 1, 0, slot[k - 1])
    return [j for _, j in slot]


def indices(result):
    return [index for _, _, index in result]


@pytest.mark.parametrize(
    ("scores", "k", "higher", "expected"),
    [
        ([5, 2, 7], 5, False, [0, 1, 2]),
        ([4, 1, 3, 0, 2], 3, False, [4, 3, 1]),
        ([2, 9, 4, 7, 1, 8, 6], 4, True, [6, 3, 1, 5]),
        ([3, 3, 3, 3], 2, False, [1, 0]),
        ([5, 2, 7, 1], 1, False, [3]),
        ([5, 2, 7, 1], 0, False, []),
        ([], 3, False, []),
    ],
    ids=["k-at-least-n", "lower", "higher", "ties", "k-one", "k-zero", "empty"],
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


@given(
    st.lists(st.integers(-5, 5), max_size=40),
    st.integers(0, 45),
    st.booleans(),
)
def test_int64_selection_matches_transcription(scores, k, higher):
    assert indices(t.top_k_int64(list(range(len(scores))), scores, k, higher)) == python_heap_top_k(
        scores, k, higher
    )


@given(
    st.lists(st.sampled_from([0.0, 0.25, 0.5, 1.0, math.nan, -math.inf]), max_size=30),
    st.integers(0, 35),
    st.booleans(),
)
def test_double_selection_matches_transcription(scores, k, higher):
    got = t.top_k_double(list(range(len(scores))), scores, k, higher)
    assert indices(got) == python_heap_top_k(scores, k, higher)
