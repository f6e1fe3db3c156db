"""The width-chosen score kernels (striped SSE2 for 8/16-bit cells) against the kernels they
replaced: the 64-bit scalar Gotoh rows and the linear anti-diagonal strips, kept as oracles."""

import random

import pytest
from hypothesis import example, given
from hypothesis import strategies as st
from reference import affine_alignment_score, profile_affine_traceback

import row_reference
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t

WIDTHS = (8, 16, 32, 64)
CELL_LIMIT = {8: 127, 16: 32767}
# A column of the 16-bit striped kernel is 8 lanes of ceil(n / 8) segments: lengths around the
# lane count and a few segment counts.
LENGTHS = [0, 1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 25, 63, 64, 65]


def affine_kernels(local):
    if local:
        return t.smith_waterman_affine_score, t.smith_waterman_affine_score_oracle
    return t.needleman_wunsch_affine_score, t.needleman_wunsch_affine_score_oracle


def linear_kernels(local):
    if local:
        return t.smith_waterman_linear_score, t.smith_waterman_linear_score_oracle
    return t.needleman_wunsch_linear_score, t.needleman_wunsch_linear_score_oracle


def check_every_width(query, target, scores):
    """Each kernel at every width the bound allows equals its oracle."""
    bound = (len(query) + len(target)) * max(map(abs, scores))
    auto = t.choose_width(bound, max(query + target, default=0), 0)
    match, mismatch, gap_open, gap_extend = scores
    for local in (True, False):
        kernel, oracle = affine_kernels(local)
        expected = oracle(query, target, *scores, 64)
        linear = linear_kernels(local)
        for width in WIDTHS:
            if width < auto:
                continue
            assert kernel(query, target, *scores, width) == expected, (local, width)
            if gap_open == gap_extend:
                new, old = linear
                args = (query, target, match, mismatch, gap_open, width)
                assert new(*args) == old(*args) == expected, (local, width)


lengths = st.one_of(st.sampled_from(LENGTHS), st.integers(0, 90))


@st.composite
def cases(draw):
    # Tiny alphabets make ties common; 300 makes tokens wider than a byte.
    alphabet = draw(st.sampled_from([1, 2, 4, 300]))
    tokens = lengths.flatmap(lambda n: st.lists(st.integers(0, alphabet - 1), min_size=n,
                                                max_size=n))
    query, target = draw(tokens), draw(tokens)
    if draw(st.booleans()):
        target = list(query)
    gap_open = draw(st.integers(-6, 2))
    gap_extend = gap_open if draw(st.booleans()) else draw(st.integers(-4, 2))
    return query, target, (draw(st.integers(-3, 5)), draw(st.integers(-5, 3)), gap_open,
                           gap_extend)


# Local affine pairs whose optimum a kernel stopping or restarting mid-pair loses: the best cell at
# (15, 15) of 30 x 30 protein letters, and a DNA query found whole from its row 1 behind 19 letters
# of its own prefix.
WHOLE_QUERY = "GAATTTCCGCGACCCTAGGCAAGTGTAGGCTTGTGCACAGAGACATCGACGCTAACGCGCGGTCTTTATTAAGT"


@given(cases())
@example((list(b"YDWHCIPNFKNRYLDTYNVFGMVQKVAMYY"), list(b"YDWNCIPNFGNCYLDNPWIFWCTRKVAMSM"),
          (5, -6, -7, -1)))
@example((list(WHOLE_QUERY.encode()),
          list(f"{WHOLE_QUERY[:19]}{WHOLE_QUERY}AACATATTCATAGGCTGTACGCT".encode()),
          (5, -4, -10, -1)))
@example(([0, 1, 2], [3], (1, -1, -(2**60), -1)))
@example(([], [1, 2, 3], (2, -1, -3, -1)))
@example(([1, 2], [], (2, -1, -3, -1)))
@example(([0] * 40, [0] * 40, (0, 0, 0, 0)))
def test_kernels_equal_their_oracles(case):
    check_every_width(*case)


# Scores scaled to the largest magnitude a width's bound allows, so that real totals reach the
# edge of the cell range.
@pytest.mark.parametrize("width", [8, 16])
@pytest.mark.parametrize("seed", range(6))
def test_kernels_at_the_bound_edge(width, seed):
    rng = random.Random(seed)
    for _ in range(25):
        n, m_ = rng.choice(LENGTHS[1:]), rng.randint(1, 70)
        big = CELL_LIMIT[width] // (n + m_)
        if big == 0:
            continue
        alphabet = rng.choice([1, 2, 4])
        query = [rng.randrange(alphabet) for _ in range(n)]
        target = [rng.randrange(alphabet) for _ in range(m_)]
        gap_open = rng.choice([-big, rng.randint(-big, 0)])
        scores = (rng.choice([big, rng.randint(-big, big)]), rng.choice([-big, rng.randint(-big, big)]),
                  gap_open, rng.choice([gap_open, -big, 0, rng.randint(-big, 0)]))
        assert t.choose_width((n + m_) * max(map(abs, scores)), alphabet, 0) <= width
        check_every_width(query, target, scores)


def test_many_distinct_tokens_fall_back_to_the_rows():
    # Enough distinct tokens that no profile is built.
    query = list(range(3000))
    target = list(range(0, 6000, 2))
    for local in (True, False):
        kernel, oracle = affine_kernels(local)
        assert kernel(query, target, 1, -1, -2, -1, 16) == oracle(query, target, 1, -1, -2, -1, 64)


@pytest.mark.parametrize("local", [True, False])
def test_batch_reuses_one_profile_exactly(local):
    # Targets of every width class after the query's: empty, short, long (a wider bound), str
    # against a str query of another storage kind.
    rng = random.Random(5)
    query = "".join(rng.choice("ACGT") for _ in range(150))
    targets = ["", "A", query, query[::-1], "".join(rng.choice("ACGT") for _ in range(40000)),
               "αβACGT", "ACGT" * 30]
    one = m.smith_waterman_score if local else m.needleman_wunsch_score
    many = m.smith_waterman_scores if local else m.needleman_wunsch_scores
    for kwargs in ({"gap_open_score": -3, "gap_extend_score": -1}, {"gap_score": -2},
                   {"gap_open_score": 1, "gap_extend_score": -1}):
        got = many(query, targets, **kwargs).tolist()
        assert got == [one(query, x, **kwargs) for x in targets]
        scores = (2, -1, kwargs.get("gap_open_score", kwargs.get("gap_score")),
                  kwargs.get("gap_extend_score", kwargs.get("gap_score")))
        assert got == [row_reference.alignment_score(query, x, *scores, local=local)
                       for x in targets]


# A local pair takes 8-bit lanes when min(n, m) x the largest substitution score plus the
# substitution bias is at most 255: identical sides reach that top exactly.
@pytest.mark.parametrize(("match", "mismatch", "n"), [
    (5, -5, 50), (5, -6, 50), (1, -1, 254), (1, -1, 255), (1, -2, 254), (3, -3, 84), (3, -4, 84),
    (255, -1, 1), (254, -1, 1), (2, 3, 84), (0, -255, 40),
])
def test_local_kernel_at_the_8_bit_edge(match, mismatch, n):
    rng = random.Random(n)
    query = [rng.randrange(4) for _ in range(n)]
    mutated = [x if rng.random() < 0.9 else rng.randrange(4) for x in query]
    for target in (list(query), mutated, mutated[: n // 2] + [9] * 3 + mutated[n // 2:]):
        for gap_open, gap_extend in ((-3, -1), (-1, -1), (0, 0), (-300, -300)):
            scores = (match, mismatch, gap_open, gap_extend)
            bound = (n + len(target)) * max(map(abs, scores))
            width = max(16, t.choose_width(bound, 9, 0))
            expected = t.smith_waterman_affine_score_oracle(query, target, *scores, 64)
            assert t.smith_waterman_affine_score(query, target, *scores, width) == expected


# Local values lie in 0..min(n, m) x the top substitution score whatever the bound, so local
# pairs of 32/64-bit widths still take the 8/16-bit lanes when that product fits; scores past
# 16 bits (a huge mismatch or gap penalty) then only floor sums at 0.
@pytest.mark.parametrize(("m_", "scores"), [
    (40, (2, -1, -3, -1)), (2000, (2, -1, -3, -1)), (2000, (2, -1, -2, -2)),
    (3, (10000, -(10**9), -(10**9), -(10**9))), (4, (8000, -5, -40000, -1)),
    (2, (16383, -16384, -70000, -70000)), (5, (7000, -1, -1, -1)),
])
def test_local_kernels_of_wide_pairs(m_, scores):
    rng = random.Random(m_)
    query = [rng.randrange(4) for _ in range(12000)]
    start = rng.randrange(11000)
    target = [x if rng.random() < 0.8 else rng.randrange(4) for x in query[start:start + m_]]
    bound = (len(query) + m_) * max(map(abs, scores))
    expected = t.smith_waterman_affine_score_oracle(query, target, *scores, 64)
    for width in (32, 64):
        if width >= t.choose_width(bound, 3, 0):
            assert t.smith_waterman_affine_score(query, target, *scores, width) == expected
            assert t.smith_waterman_affine_score(target, query, *scores, width) == expected
            if scores[2] == scores[3]:
                args = (scores[0], scores[1], scores[2], width)
                assert t.smith_waterman_linear_score(query, target, *args) == expected


# A local affine optimum of eleven matches of 8 around one mismatch (74, 75 or 76) and a later run
# of three matches: distinct tokens leave no other match in those columns, and a gap costs more
# than the mismatch. 30 columns take the 8-bit lanes, 40 the 16-bit ones.
@pytest.mark.parametrize("mismatch", [-6, -5, -4])
@pytest.mark.parametrize("m_", [16, 17, 30, 40])
def test_local_affine_score_of_one_mismatch_run(mismatch, m_):
    query = list(range(1, 100))
    target = query[:11] + [250] * (m_ - 11)
    target[5] = 200
    target[-3:] = query[60:63]
    scores = (8, mismatch, -20, -1)
    expected = affine_alignment_score(query, target, *scores, local=True)
    assert t.smith_waterman_affine_score(query, target, *scores, 16) == expected
    assert m.smith_waterman_score(query, target, match_score=8, mismatch_score=mismatch,
                                  gap_open_score=-20, gap_extend_score=-1) == expected
    assert m.smith_waterman_cigar(query, target, match_score=8, mismatch_score=mismatch,
                                  gap_open_score=-20, gap_extend_score=-1) == \
        profile_affine_traceback(query, target, *scores, True)[0]


# A query copied from its target's first 1,024 tokens with one in ten redrawn, in the 16-bit local
# lanes, whose vertical gaps run long below the diagonal: 1,024 x 2,047..2,049.
@pytest.mark.parametrize("m_", [2047, 2048, 2049])
def test_local_affine_score_of_a_long_related_pair(m_):
    rng = random.Random(m_)
    target = [rng.randrange(4) for _ in range(m_)]
    query = [x if rng.random() < 0.9 else rng.randrange(4) for x in target[:1024]]
    scores = (2, -1, -3, -1)
    expected = t.smith_waterman_affine_score_oracle(query, target, *scores, 64)
    assert t.smith_waterman_affine_score(query, target, *scores, 16) == expected
    assert m.smith_waterman_score(query, target, match_score=2, mismatch_score=-1,
                                  gap_open_score=-3, gap_extend_score=-1) == expected
