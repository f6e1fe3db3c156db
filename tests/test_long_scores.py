"""Score kernels past the 16-bit bound against the 64-bit scalar Gotoh rows they replaced: the
global difference recurrences at the edges of the scores whose differences fit a byte, the local
16-bit lanes at the edge of 65535 and their hand-over to 32-bit lanes, on long, tie-heavy and
lane-straddling pairs."""

import random

import pytest
from hypothesis import example, given
from hypothesis import strategies as st

from quendal_seqs import _generic_testing as t


def kernels(local):
    if local:
        return t.smith_waterman_affine_score, t.smith_waterman_affine_score_oracle
    return t.needleman_wunsch_affine_score, t.needleman_wunsch_affine_score_oracle


def linear_kernel(local):
    return t.smith_waterman_linear_score if local else t.needleman_wunsch_linear_score


def width_for(query, target, scores):
    bound = (len(query) + len(target)) * max(map(abs, scores))
    return t.choose_width(bound, max(query + target, default=0), 0)


def check(query, target, scores, local):
    kernel, oracle = kernels(local)
    expected = oracle(query, target, *scores, 64)
    for width in (32, 64):
        if width >= width_for(query, target, scores):
            assert kernel(query, target, *scores, width) == expected, width
            assert kernel(target, query, *scores, width) == oracle(target, query, *scores, 64)
            if scores[2] == scores[3]:
                args = (scores[0], scores[1], scores[2], width)
                assert linear_kernel(local)(query, target, *args) == expected, width


def similar(rng, n, alphabet, rate):
    query = [rng.randrange(alphabet) for _ in range(n)]
    target = []
    for x in query:
        r = rng.random()
        if r >= rate:
            target.append(x)
        elif r < rate / 3:
            target.append(rng.randrange(alphabet))
        elif r < 2 * rate / 3:
            target += [x, rng.randrange(alphabet)]
    return query, target


# Differences fit a byte when gap_open <= gap_extend <= 0, gap_open >= -64,
# max(match, mismatch) - gap_open <= 127 and min(match, mismatch) >= -128; the rows just outside
# take the other kernels.
EDGE_SCORES = [
    (63, -128, -64, -64), (63, -128, -64, 0), (127, -1, 0, 0), (127, 126, 0, 0),
    (-1, -128, -64, -1), (0, 0, 0, 0), (2, -1, -3, -1), (2, -1, -1, -1),
    (64, -128, -64, -64), (63, -129, -64, -64), (1, -1, -65, -1), (128, 0, 0, 0),
    (2, -1, -1, -3), (2, -1, 1, -1),
]


@pytest.mark.parametrize("scores", EDGE_SCORES, ids=str)
@pytest.mark.parametrize("n", [1, 15, 16, 17, 31, 33, 300])
def test_global_differences_at_their_edges(scores, n):
    rng = random.Random(n)
    for alphabet in (1, 2, 4):
        query, target = similar(rng, n, alphabet, 0.3)
        check(query, target, scores, local=False)
        check(query, query[: n // 2], scores, local=False)


@st.composite
def long_cases(draw):
    alphabet = draw(st.sampled_from([1, 2, 4, 300]))
    n = draw(st.sampled_from([15, 16, 17, 255, 256, 257, 1000, 3000]))
    rng = random.Random(draw(st.integers(0, 2**32)))
    query, target = similar(rng, n, alphabet, draw(st.sampled_from([0.0, 0.075, 0.5])))
    gap_open = draw(st.integers(-8, 0))
    gap_extend = gap_open if draw(st.booleans()) else draw(st.integers(gap_open, 0))
    return query, target, (draw(st.integers(0, 12)), draw(st.integers(-8, 4)), gap_open,
                           gap_extend)


@given(long_cases(), st.booleans())
@example(([0] * 3000, [0] * 3000, (12, -1, -1, -1)), True)
@example(([0, 1] * 1500, [1, 0] * 1500, (12, -8, -8, -8)), True)
def test_long_pairs_equal_the_rows(case, local):
    check(*case, local)


# min(n, m) x match against 65535, the top of the local 16-bit lanes: identical sides reach it
# exactly; past it the kernel moves to 32-bit lanes before the column that might saturate.
@pytest.mark.parametrize(("match", "n"), [
    (32767, 2), (21845, 3), (21846, 3), (13107, 5), (13108, 5), (30, 2184), (30, 2185),
    (31, 2114), (31, 2115), (32767, 3),
])
def test_local_lanes_at_the_16_bit_top(match, n):
    rng = random.Random(match)
    query = [rng.randrange(4) for _ in range(n)]
    mutated = [x if rng.random() < 0.95 else rng.randrange(4) for x in query]
    for target in (list(query), mutated, [9] * 3 + query + [9] * 3):
        for gaps in ((-3, -1), (-1, -1), (-32768, -32768)):
            check(query, target, (match, -1, *gaps), local=True)


# Scores past 16 bits with a bound under 2^30 take the 32-bit lanes from the first column.
@pytest.mark.parametrize("scores", [
    (5, -40000, -3, -1), (40000, -1, -2, -2), (3, -1, -40000, -40000), (100000, -100000, -1, -1),
])
def test_local_lanes_of_wide_scores(scores):
    rng = random.Random(3)
    query, target = similar(rng, 2000, 4, 0.1)
    check(query, target, scores, local=True)


@pytest.mark.slow
@pytest.mark.parametrize("local", [True, False])
@pytest.mark.parametrize("gaps", [(-3, -1), (-1, -1)])
def test_pairs_of_20000_equal_the_rows(local, gaps):
    rng = random.Random(20000)
    query, target = similar(rng, 20000, 4, 0.075)
    check(query, target, (2, -1, *gaps), local)


# Global pairs whose bound outgrows 16 bits and whose differences do not fit a byte (large
# scores, an opening cheaper than an extension, a query of more than 255 distinct tokens) take
# the striped kernel's 32-bit lanes.
@pytest.mark.parametrize(("scores", "alphabet"), [
    ((200, -100, -150, -20), 4), ((2, -1, -1, -3), 4), ((3, -2, -5, -1), 300),
    ((130, -1, -1, -1), 2), ((5, -200, -70, -2), 4),
])
@pytest.mark.parametrize("n", [17, 2000])
def test_global_lanes_of_wide_pairs(scores, alphabet, n):
    rng = random.Random(n)
    query, target = similar(rng, n, alphabet, 0.2)
    if alphabet == 300:
        query += list(range(300))
    scale = 32768 // (len(query) + len(target)) // max(map(abs, scores)) + 1
    check(query, target, tuple(x * scale for x in scores), local=False)
    check(query, target, scores, local=False)


# The 32-bit lanes take bounds (n + m) x the largest magnitude below 2^30; just past it the
# 64-bit rows serve (n + m + 1 = 21 here).
@pytest.mark.parametrize("largest", [(2**30) // 21 - 1, (2**30) // 21, (2**30) // 21 + 1])
@pytest.mark.parametrize("local", [True, False])
def test_wide_lanes_at_their_bound(largest, local):
    rng = random.Random(largest)
    query = [rng.randrange(3) for _ in range(10)]
    for target in (list(query), [rng.randrange(3) for _ in range(10)]):
        for scores in ((largest, -largest, -largest, -(largest // 3)),
                       (largest // 7, -largest, -largest // 2, -largest // 2)):
            check(query, target, scores, local)


def test_local_words_stop_where_the_wide_lanes_cannot_take_over():
    # A bound past 2^30 (40,003 x 32,767) with values that reach 65,535 by the third column.
    rng = random.Random(9)
    query = [rng.randrange(2) for _ in range(40000)]
    target = query[100:103]
    check(query, target, (32767, -1, -1, -1), local=True)
    check(query, target, (32767, -1, -3, -1), local=True)
