"""Alignment scores where the cell width switches, where one gap score alone sets the bound, on
pairs of thousands of tokens, and local end cells at the edges of SSE2 strips and lanes, against
the NumPy row oracle (which shares no code with the module). Deterministic: every edge is
reached on every run."""

import random

import pytest

import reference
import row_reference
from helpers import allowed_widths, score_kwargs
from quendal_seqs import _generic as m

def kwargs_of(scores):
    return score_kwargs(*scores)


def widths_for(query, target, scores):
    """The automatic width (None) and every width allowed."""
    return [None, *allowed_widths(query, target, *scores)]


def score_calls(local):
    """Every function that reports the optimal score of one pair: name, call."""
    kind = "smith_waterman" if local else "needleman_wunsch"
    calls = {
        "score": getattr(m, f"{kind}_score"),
        "batch": lambda q, x, **kw: getattr(m, f"{kind}_scores")(q, [x, x], **kw).tolist()[1],
        "path": lambda q, x, **kw: getattr(m, f"{kind}_path_info")(q, x, **kw).score,
    }
    if local:
        calls["farrar"] = m.smith_waterman_farrar_score
        calls["farrar-batch"] = lambda q, x, **kw: m.smith_waterman_farrar_scores(
            q, [x], **kw).tolist()[0]
    return calls


def check_every_score(local, query, target, scores, paths=True):
    want = row_reference.alignment_score(query, target, *scores, local=local)
    q, tg = bytes(query), bytes(target)
    for name, call in score_calls(local).items():
        if name == "path" and not paths:
            continue
        for width in widths_for(query, target, scores):
            assert call(q, tg, width=width, **kwargs_of(scores)) == want, (name, width)
    return want


def _a(n):
    return [0] * n


def _c(n):
    return [1] * n


# (local, query, target, (match, mismatch, gap_open, gap_extend)): values within a few steps of
# the bound (n + m) x the largest score magnitude, on either side of each width's limit.
LIMIT_CASES = {
    # Needleman-Wunsch of disjoint sides: close to minus the bound.
    "nw-8-inside": (False, _a(126), _c(1), (1, -1, -1, -1)),
    "nw-8-outside": (False, _a(127), _c(1), (1, -1, -1, -1)),
    "nw-16-inside": (False, _a(126), _c(1), (258, -258, -258, -258)),
    "nw-16-outside": (False, _a(127), _c(1), (256, -256, -256, -256)),
    "nw-32-inside": (False, _a(127), _c(1), (2**24 - 1, -(2**24 - 1), -(2**24 - 1), -(2**24 - 1))),
    "nw-32-outside": (False, _a(127), _c(1), (2**24, -(2**24), -(2**24), -(2**24))),
    "nw-affine-16-inside": (False, _a(100), _c(27), (1, -1, -258, -258)),
    "nw-affine-16-outside": (False, _a(100), _c(28), (1, -1, -256, -256)),
    # Smith-Waterman of equal sides: half the bound, the top of the local range.
    "sw-8-inside": (True, _a(63), _a(63), (1, -1, -1, -1)),
    "sw-8-outside": (True, _a(64), _a(64), (1, -1, -1, -1)),
    "sw-16-inside": (True, _a(63), _a(64), (258, -1, -1, -1)),
    "sw-16-outside": (True, _a(64), _a(64), (256, -1, -1, -1)),
    "sw-32-inside": (True, _a(64), _a(63), (2**24 - 1, -1, -1, -1)),
    "sw-32-outside": (True, _a(64), _a(64), (2**24, -1, -1, -1)),
    # The biased unsigned 8-bit local lanes serve min(n, m) x match + bias <= 255.
    "sw-u8-inside": (True, _a(126), _a(126), (2, -3, -1, -1)),
    "sw-u8-outside": (True, _a(127), _a(127), (2, -3, -1, -1)),
    # 16-bit local lanes serve min(n, m) x match <= 32767 whatever the bound.
    "sw-local-16-inside": (True, _a(109), _a(300), (300, -1, -1, -1)),
    "sw-local-16-outside": (True, _a(110), _a(300), (300, -1, -1, -1)),
}


@pytest.mark.parametrize("case", LIMIT_CASES)
def test_scores_at_the_cell_limits(case):
    local, query, target, scores = LIMIT_CASES[case]
    want = check_every_score(local, query, target, scores)
    assert want == reference.affine_alignment_score(query, target, *scores, local=local)


# One gap score alone lifts the bound past a width: a bound that forgot it would take a cell
# too narrow for the values the pair reaches (long gaps opened, extended or rewarded).
DOMINANT_GAP = {
    "open-costs": (-100, -1),
    "extend-costs": (-1, -100),
    "open-pays": (100, -1),
    "extend-pays": (-1, 100),
    "open-costs-16": (-400, -1),
    "extend-costs-16": (-1, -400),
}


@pytest.mark.parametrize("local", [True, False], ids=["sw", "nw"])
@pytest.mark.parametrize("gaps", DOMINANT_GAP)
def test_one_gap_score_sets_the_bound(local, gaps):
    gap_open, gap_extend = DOMINANT_GAP[gaps]
    rng = random.Random(gaps)
    for query, target in [(_a(60), _a(20)), (_a(20), _a(60)), ([0] * 30 + [1] * 30, [1] * 40),
                          ([rng.randrange(3) for _ in range(70)], [rng.randrange(3) for _ in range(50)])]:
        check_every_score(local, query, target, (1, -1, gap_open, gap_extend))


SCORE_SETS = [(2, -1, -1, -1), (5, -4, -3, -1), (2, -1, -1, -3), (1, -2, 0, 0), (3, -2, -8, -1)]


@pytest.mark.parametrize("n", [600, 1000, 2500])
def test_long_pairs(n):
    rng = random.Random(n)
    query = [rng.randrange(4) for _ in range(n)]
    target = [x if rng.random() > 0.1 else rng.randrange(4) for x in query[n // 10:]]
    target = target[: n // 2] + [rng.randrange(4) for _ in range(n // 20)] + target[n // 2:]
    for scores in SCORE_SETS:
        for local in (True, False):
            check_every_score(local, query, target, scores, paths=n <= 1000)
        if n <= 1000:
            check_long_path(query, target, scores)


def check_long_path(query, target, scores):
    """The local path ends at the first best cell, and its CIGAR replays to the score from its
    start (gap runs are single gaps where extending is never worse than opening)."""
    match, mismatch, gap_open, gap_extend = scores
    want = row_reference.local_end(query, target, *scores)
    path = m.smith_waterman_path_info(bytes(query), bytes(target), **kwargs_of(scores))
    assert (path.score, path.query_end, path.target_end) == want
    if gap_extend >= gap_open:
        replayed = reference.replay_cigar(path.cigar, query, target, path.query_start,
                                          path.target_start, gap_open, gap_extend, match, mismatch)
        assert replayed == (path.score, path.query_end, path.target_end)


# Path fills run strips of 16 rows (8-bit cells) or 8 rows (16-bit cells): the end cell is put
# on the rows around each strip edge and on the last row of a partial strip. A copy of the
# target ends at row `end`; a second copy ending later ties, and the first must win.
STRIP_ENDS = [7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 40]


@pytest.mark.parametrize("width", [8, 16, 32])
@pytest.mark.parametrize("gaps", [(-1, -1), (-2, -1)], ids=["linear", "affine"])
def test_local_end_cell_at_strip_edges(width, gaps):
    alphabet = [2, 3, 4, 5, 6, 7, 8, 9]
    for end in STRIP_ENDS:
        for tie in (False, True):
            rng = random.Random(end)
            query = [rng.choice(alphabet) for _ in range(41)]
            piece = query[end - 5:end]
            if tie and end + 6 <= len(query):
                query[end + 1:end + 6] = piece  # the same score ending 6 rows lower
            target = [0] + piece + [1]
            scores = (2, -1, *gaps)
            if width not in widths_for(query, target, scores):
                continue
            want = row_reference.local_end(query, target, *scores)
            for call in (m.smith_waterman_path_info, m.smith_waterman_path):
                got = call(bytes(query), bytes(target), width=width, **kwargs_of(scores))
                assert (got.score, got.query_end, got.target_end) == want, (end, tie, call)
            ops = reference.profile_affine_traceback(query, target, *scores, True)
            cigar = m.smith_waterman_cigar(bytes(query), bytes(target), width=width,
                                           **kwargs_of(scores))
            assert cigar == ops[0], (end, tie)


# The striped batch kernels put row i of a column in lane (i - 1) / s of segment (i - 1) % s,
# s = ceil(n / lanes), with 16 lanes (8-bit cells) or 8 (16-bit): query lengths around lane
# multiples, the best cell on the last row of a lane, and vertical gaps (runs of query tokens
# against nothing) across one and two lane boundaries, where the lazy correction must carry them.
@pytest.mark.parametrize("n", [1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 49, 64, 65, 129])
def test_striped_lane_edges(n):
    rng = random.Random(n)
    query = [rng.randrange(4) for _ in range(n)]
    targets = [query, query[: n // 2], [5] + query[n // 3:] + [5]]
    for lanes in (8, 16):
        segments = -(-n // lanes)
        for lane in range(1, lanes):
            row = lane * segments  # the last row of lane `lane - 1`
            if row < n:
                targets.append(query[:row])
                targets.append(query[: max(row - 2, 0)] + query[row + 2:])  # gap across lanes
                targets.append(query[: max(row - segments, 0)] + query[row + segments + 1:])
    for scores in [(2, -1, -1, -1), (2, -3, -2, -1), (3, -1, -4, -1), (1, -1, -1, -2)]:
        for target in targets:
            check_every_score(True, query, target, scores, paths=False)
            check_every_score(False, query, target, scores, paths=False)
