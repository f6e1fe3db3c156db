"""The banded linear-gap CIGAR routes against the linear-gap oracle of the testing module (the
full-matrix and Hirschberg routes as first written, sharing no code with the module): the same
text on every input, ties included."""

import random

import pytest

import reference

from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t

WIDTHS = (8, 16, 32, 64)
# (match, mismatch, gap): unit cost, DNA scores, a free gap, a mismatch above the match, ties of
# a mismatch with two gaps.
SCORES = [(0, -1, -1), (2, -1, -1), (1, -1, 0), (0, -3, -3), (1, 2, -1), (3, -1, -2), (2, -4, -2),
          (1, 0, -1), (5, -3, -4),
          # values past the 16-bit lanes, and past the 32-bit ones (rows)
          (0, -200, -200), (300, -100, -150), (2**22, -2**22, -2**23)]


def widths_for(q, tg, scores):
    """The widths whose cells hold the score bound of the pair."""
    bound = (len(q) + len(tg)) * max(1, *map(abs, scores))
    return [w for w in WIDTHS if bound <= 2 ** (w - 1) - 1]


def mutated(rng, q, alphabet, rate):
    out = []
    for x in q:
        r = rng.random()
        if r < rate / 3:
            out.append(rng.randrange(alphabet))
        elif r < 2 * rate / 3:
            continue
        elif r < rate:
            out += [x, rng.randrange(alphabet)]
        else:
            out.append(x)
    return out


def random_pair(seed):
    rng = random.Random(seed)
    alphabet = rng.choice([1, 2, 2, 4])
    n = rng.choice([0, 1, 2, 7, 8, 9, 15, 16, 17, 63, 64, 65, rng.randint(0, 300)])
    q = [rng.randrange(alphabet) for _ in range(n)]
    kind = rng.random()
    if kind < 0.6:
        tg = mutated(rng, q, alphabet, rng.choice([0.02, 0.1, 0.3]))
    elif kind < 0.8:
        tg = [rng.randrange(alphabet) for _ in range(rng.randint(0, 300))]
    else:  # a piece of q inside flanks: a local alignment off the main diagonal
        lo = rng.randint(0, n)
        hi = rng.randint(lo, n)
        tg = ([rng.randrange(alphabet) for _ in range(rng.randint(0, 80))] + q[lo:hi]
              + [rng.randrange(alphabet) for _ in range(rng.randint(0, 80))])
    return q, tg, rng.choice(SCORES)


# Pairs whose optimal paths run along the band's edges or fill it with ties.
EDGE_PAIRS = [
    ([0] * 40, [0] * 40),
    ([0] * 40, [0] * 45),
    ([0] * 45, [0] * 40),
    ([0, 1] * 30, [1, 0] * 30),
    ([0] * 30 + [1] * 30, [1] * 30 + [0] * 30),
    ([1] * 20 + [0] * 50, [0] * 50),
    ([0] * 50, [0] * 50 + [1] * 20),
    ([0, 1, 2, 3] * 20, [3, 2, 1, 0] * 20),
    ([0], [1] * 100),
    ([1] * 100, [0]),
    ([0] * 70, [1] * 70),
]


def check_pair(q, tg, scores):
    match, mismatch, gap = scores
    sw = t.linear_oracle_cigar(q, tg, True, match, mismatch, gap)
    nw = t.linear_oracle_cigar(q, tg, False, match, mismatch, gap)
    nw_space = t.linear_oracle_cigar(q, tg, False, match, mismatch, gap, linear_space=True)
    for width in widths_for(q, tg, scores):
        assert t.linear_engine("sw_band", q, tg, match, mismatch, gap, width) == sw
        banded = t.linear_engine("nw_band", q, tg, match, mismatch, gap, width)
        assert banded in (None, nw)
        if match == 0 and mismatch == gap < 0 and q and tg:
            assert banded == nw
        ops = t.linear_engine("hirschberg_band", q, tg, match, mismatch, gap, width)
        assert t.cigar_from_ops(ops) == nw_space
        assert t.linear_engine("sw", q, tg, match, mismatch, gap, width) == sw
        assert t.linear_engine("nw", q, tg, match, mismatch, gap, width) == nw


@pytest.mark.parametrize("seed", range(400))
def test_band_routes_give_the_oracle_text_on_random_pairs(seed):
    check_pair(*random_pair(seed))


@pytest.mark.parametrize("scores", SCORES)
@pytest.mark.parametrize(("q", "tg"), EDGE_PAIRS)
def test_band_routes_give_the_oracle_text_at_band_edges(q, tg, scores):
    check_pair(q, tg, scores)


# The split rows take 16-bit lanes while max(n, m) x the largest score magnitude plus the best
# substitution stays below 32768, 32-bit lanes while max(n, m) <= (2^31 - 2) / 3 / largest, else
# scalar rows: pairs on either side of both edges.
@pytest.mark.parametrize(("n", "scores"), [
    (327, (67, -100, -100)), (327, (68, -100, -100)),
    (1000, (0, -715827, -715827)), (1000, (0, -715828, -715828)),
])
def test_split_rows_give_the_oracle_text_at_lane_bound_edges(n, scores):
    q, tg = dna_pair(n, 9, 0.1)
    tg = tg[:n]
    tg += [0] * (n - len(tg))
    match, mismatch, gap = scores
    expected = t.linear_oracle_cigar(q, tg, False, match, mismatch, gap, linear_space=True)
    for width in widths_for(q, tg, scores):
        ops = t.linear_engine("hirschberg_band", q, tg, match, mismatch, gap, width)
        assert t.cigar_from_ops(ops) == expected
        assert t.cigar_from_ops(t.linear_engine("hirschberg", q, tg, match, mismatch, gap,
                                                width)) == expected


def dna_pair(n, seed, rate):
    rng = random.Random(seed)
    q = [rng.randrange(4) for _ in range(n)]
    return q, mutated(rng, q, 4, rate)


# Past 2^24 cells: the local route bands, the global one runs the banded recursion; 8- to 32-bit
# cells take the vector score pass, 64-bit ones the rows.
@pytest.mark.parametrize(("scores", "width"), [((0, -1, -1), None), ((2, -1, -1), None),
                                               ((2, -1, -1), 32), ((0, -1, -1), 64)])
def test_long_pairs_give_the_oracle_text(scores, width):
    q, tg = dna_pair(4100, 3, 0.08)
    match, mismatch, gap = scores
    kw = {"match_score": match, "mismatch_score": mismatch, "gap_score": gap, "width": width}
    a, b = bytes(q), bytes(tg)
    assert m.needleman_wunsch_cigar(a, b, **kw) == t.linear_oracle_cigar(
        q, tg, False, match, mismatch, gap, linear_space=True)
    assert m.smith_waterman_cigar(a, b, **kw) == t.linear_oracle_cigar(
        q, tg, True, match, mismatch, gap)


def test_long_random_pair_takes_the_declined_band_to_the_same_text():
    rng = random.Random(11)
    q = [rng.randrange(4) for _ in range(4097)]
    tg = [rng.randrange(4) for _ in range(4100)]
    a, b = bytes(q), bytes(tg)
    assert m.needleman_wunsch_cigar(a, b, match_score=0, mismatch_score=-1, gap_score=-1) == (
        t.linear_oracle_cigar(q, tg, False, 0, -1, -1, linear_space=True))
    assert m.smith_waterman_cigar(a, b) == t.linear_oracle_cigar(q, tg, True, 2, -1, -1)


@pytest.mark.parametrize("seed", range(40))
def test_trade_route_aligns_its_piece_through_the_band(seed):
    q, tg, scores = random_pair(1000 + seed)
    q, tg = q[:150], tg[:150]
    expected = reference.linear_space_local_cigar(q, tg, *scores)
    for width in widths_for(q, tg, scores):
        assert t.linear_engine("trade", q, tg, *scores, width) == expected
