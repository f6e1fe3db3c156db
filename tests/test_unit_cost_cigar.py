"""Global CIGARs under scores that rank alignments as the edit distance does (unit cost and its
scaled and shifted forms) come from the Levenshtein band's bit vectors: the stored band's walk
below 2^24 cells, the divide and conquer from there. Each must give the text of the route it
replaced: the full matrix's walk (reference.py, the scalar oracle) and the linear-gap recursion
(reference.py's Hirschberg, the SIMD recursion of the testing module)."""

import random

import pytest
from hypothesis import example, given, settings
from hypothesis import strategies as st

from edges import WORD_EDGES
from helpers import examples
from reference import cigar, hirschberg_ops, profile_linear_traceback, replay_cigar
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t

# (match, mismatch, gap) with mismatch < match and 2 gap = 2 mismatch - match: every path scores
# match (n + m) / 2 - (match - mismatch) x its edit cost. The last two rank differently.
RANKED = [(0, -1, -1), (0, -3, -3), (2, -1, -2), (2, 0, -1), (4, 1, -1)]
UNRANKED = [(0, -1, -2), (1, -1, -1)]


def kw(scores):
    match, mismatch, gap = scores
    return {"match_score": match, "mismatch_score": mismatch, "gap_score": gap}


@st.composite
def pairs(draw, lengths=WORD_EDGES, max_len=200):
    """A query at or near a word edge (or any length, empty included) and a target that is an
    edited copy or independent, over 2 to 4 symbols so that ties abound."""
    alphabet = draw(st.sampled_from([2, 3, 4]))
    n = draw(st.one_of(st.sampled_from([0, *lengths]), st.integers(0, max_len)))
    rng = random.Random(draw(st.integers(0, 2**32)))
    a = [rng.randrange(alphabet) for _ in range(n)]
    if draw(st.booleans()):
        k = draw(st.one_of(st.sampled_from([0, *lengths]), st.integers(0, max_len)))
        return a, [rng.randrange(alphabet) for _ in range(k)]
    b = list(a)
    for _ in range(draw(st.integers(0, max(1, n // 6)))):
        op, p = rng.choice("sdi"), rng.randrange(len(b) + 1)
        if op == "i":
            b[p:p] = [rng.randrange(alphabet)] * draw(st.sampled_from([1, 1, 2, 65]))
        elif p < len(b):
            if op == "s":
                b[p] = rng.randrange(alphabet)
            else:
                del b[p:p + draw(st.sampled_from([1, 1, 3, 64]))]
    return a, b


def texts(a, b, scores):
    """The full matrix's text and the recursion's, from the plain references."""
    full = profile_linear_traceback(a, b, *scores, False)[0]
    return full, cigar(hirschberg_ops(a, b, *scores))


@settings(max_examples=examples(60))
@given(pairs(), st.sampled_from(RANKED))
@example(([], [0, 1]), (0, -1, -1))
@example(([0, 1, 1], []), (0, -1, -1))
@example(([0] * 65, [0] * 63), (0, -1, -1))
@example(([0, 1] * 40, [1, 0] * 40), (0, -1, -1))  # ties everywhere
@example(([1], [0, 1, 0, 1, 1] * 30), (0, -1, -1))  # one query token: the recursion's base case
def test_routes_give_the_replaced_texts(pair, scores):
    a, b = pair
    full, recursion = texts(a, b, scores)
    q, tg = bytes(a), bytes(b)
    assert m.needleman_wunsch_cigar(q, tg, **kw(scores)) == full
    if a and b:
        assert t.linear_engine("unit_walk", q, tg, *scores, 64) == full
    assert t.linear_engine("unit_divide", q, tg, *scores, 64) == recursion
    assert replay_cigar(full, a, b, 0, 0, scores[2], scores[2], scores[0], scores[1])[1:] == (
        len(a), len(b))


@settings(max_examples=examples(15))
@given(pairs(lengths=[511, 512, 513, 640, 641], max_len=900))
def test_long_windows_against_the_simd_routes(pair):
    """Pairs past 8 words, where the band moves, against the full-matrix route and the linear-gap
    recursion of the testing module, which share no code with the bit vectors."""
    a, b = pair
    q, tg = bytes(a), bytes(b)
    full = t.linear_oracle_cigar(q, tg, False, 0, -1, -1)
    assert m.needleman_wunsch_cigar(q, tg, **kw((0, -1, -1))) == full
    if a and b:
        assert t.linear_engine("unit_walk", q, tg, 0, -1, -1, 32) == full
    recursion = t.cigar_from_ops(t.linear_engine("hirschberg", q, tg, 0, -1, -1, 32))
    assert t.linear_engine("unit_divide", q, tg, 0, -1, -1, 32) == recursion


@pytest.mark.parametrize("kind", ["similar", "shifted", "unrelated", "skinny"])
def test_pairs_past_the_full_matrix(kind):
    """Past 2^24 cells the public function gives the linear-gap recursion's text, a query of a
    few tokens included (its base cases keep the full matrix, the smaller store there)."""
    rng = random.Random(kind)
    a = [rng.randrange(4) for _ in range(4100)]
    if kind == "skinny":
        a, b = a[:9], [rng.randrange(4) for _ in range(1 << 21)]
    elif kind == "similar":
        b = [x if rng.random() > 0.1 else rng.randrange(4) for x in a[:4096]]
    elif kind == "shifted":
        b = [3] * 70 + a[: 4100 - 70 - 4]
    else:
        b = [rng.randrange(4) for _ in range(4096)]
    assert len(a) * len(b) >= 1 << 24
    q, tg = bytes(a), bytes(b)
    want = t.cigar_from_ops(t.linear_engine("hirschberg", q, tg, 0, -1, -1, 16))
    assert m.needleman_wunsch_cigar(q, tg, **kw((0, -1, -1))) == want
    assert m.needleman_wunsch_cigar(q, tg, **kw((2, -1, -2))) == want
    assert t.linear_oracle_cigar(q, tg, False, 0, -1, -1, linear_space=True) == want


@settings(max_examples=examples(30))
@given(pairs(max_len=60), st.sampled_from(UNRANKED))
def test_other_scores_keep_their_route(pair, scores):
    a, b = pair
    assert m.needleman_wunsch_cigar(bytes(a), bytes(b), **kw(scores)) == texts(a, b, scores)[0]
