"""The CIGAR engines at explicit cell widths, against the full-matrix references and each other."""

import math
import random

import pytest
from hypothesis import example, given
from hypothesis import strategies as st
from reference import (
    affine_alignment_score,
    band_half_width,
    profile_affine_band_score,
    profile_affine_banded,
    profile_affine_driver,
    profile_affine_traceback,
    cigar,
    hirschberg_ops,
    linear_last_row,
    linear_space_local_cigar,
    profile_linear_traceback,
    parse_cigar,
    replay_cigar,
)

import reference
import row_reference
from edges import STRIP_LANES, first_maximum_pairs, mutated, strip_heights
from forms import similar_pairs
from helpers import LIMIT, WIDTHS, scaled_to_bound, widths_for
from quendal_seqs import _generic_testing as t



def codes(alphabet=4, max_size=80):
    return st.lists(st.integers(0, alphabet - 1), max_size=max_size)


@st.composite
def related_pair(draw, min_len=0, max_len=160, alphabet=4):
    """A query and a target made from it by point edits, so that long alignments occur."""
    q = draw(st.lists(st.integers(0, alphabet - 1), min_size=min_len, max_size=max_len))
    tg = list(q)
    for _ in range(draw(st.integers(0, max(1, len(q) // 8)))):
        kind = draw(st.sampled_from("sid"))
        pos = draw(st.integers(0, len(tg)))
        if kind == "s" and pos < len(tg):
            tg[pos] = draw(st.integers(0, alphabet - 1))
        elif kind == "i":
            tg[pos:pos] = draw(st.lists(st.integers(0, alphabet - 1), min_size=1, max_size=6))
        else:
            del tg[pos : pos + draw(st.integers(1, 6))]
    if draw(st.booleans()):
        tg = draw(st.lists(st.integers(0, alphabet - 1), max_size=40)) + tg
    return q, tg


affine_scores = st.tuples(
    st.integers(1, 5), st.integers(-5, 0), st.integers(-7, 1), st.integers(-4, 1)
)


def full(local, q, tg, scores, width):
    return t.affine_engine("full", local, q, tg, *scores, width)


def check_replay(result, q, tg, scores, gap_open, gap_extend):
    cigar, score, qs, qe, ts, te = result
    match, mismatch = scores[0], scores[1]
    got = replay_cigar(cigar, q, tg, qs, ts, gap_open, gap_extend, match, mismatch)
    # With gap_open > gap_extend the recurrence may open a gap right after one of the same
    # direction, which the text merges into one run: rescoring holds only otherwise.
    assert got[1:] == (qe, te)
    if gap_open <= gap_extend:
        assert got[0] == score


# ---- operation runs ----


@pytest.mark.parametrize(
    ("pushes", "runs", "text"),
    [
        ("", [], ""),
        ("=", [("=", 1)], "1="),
        ("X", [("X", 1)], "1X"),
        ("I", [("I", 1)], "1I"),
        ("D", [("D", 1)], "1D"),
        ("==I=", [("=", 2), ("I", 1), ("=", 1)], "1=1I2="),
        ("DID", [("D", 1), ("I", 1), ("D", 1)], "1D1I1D"),
        ("=" * 10, [("=", 10)], "10="),
        ("X" * 100, [("X", 100)], "100X"),
        ("=" * 70, [("=", 70)], "70="),
    ],
)
def test_op_runs(pushes, runs, text):
    got_runs, got_text, initial, _ = t.op_runs(pushes)
    assert got_runs == runs and got_text == text and initial == 64


def test_op_runs_grow_past_their_first_64():
    runs, text, initial, final = t.op_runs("=X" * 35)
    assert len(runs) == 70 and initial == 64 and final > 64
    assert text == "1X1=" * 35


@given(st.text(alphabet="=XID", max_size=300))
def test_runs_text_equals_text_of_the_reversed_operations(walk):
    # A walk pushes end-first; the text reads from the alignment's start.
    assert t.op_runs(walk)[1] == cigar(walk[::-1]) == t.cigar_from_ops(walk[::-1])


# ---- digest ----


@pytest.mark.parametrize(
    ("text", "digest"), [("", 0x44BD2BD473CCF799), ("3=", 0x2F71705017ADCECF)]
)
def test_cigar_digest_fixed_values(text, digest):
    assert t.cigar_digest(text.encode()) == digest == reference.cigar_digest(text)


# ---- affine profile: score pass and full traceback ----


@pytest.mark.parametrize(
    ("local", "q", "tg", "scores", "expected"),
    [
        (True, [], [0, 1], (2, -1, -3, -1), ("", 0, 0, 0, 0, 0)),
        (True, [0, 1], [], (2, -1, -3, -1), ("", 0, 0, 0, 0, 0)),
        (True, [0, 0], [1, 1], (2, -1, -3, -1), ("", 0, 0, 0, 0, 0)),  # no positive cell
        (True, [0, 1, 0], [0], (2, -1, -3, -1), ("1=", 2, 0, 1, 0, 1)),  # first maximum
        (False, [], [0, 1, 2], (2, -1, -3, -1), ("3I", -5, 0, 0, 0, 3)),
        (False, [0, 1], [], (2, -1, -3, -1), ("2D", -4, 0, 2, 0, 0)),
        (False, [], [], (2, -1, -3, -1), ("", 0, 0, 0, 0, 0)),
        (False, [0, 0], [0], (2, -1, -3, -1), ("1D1=", -1, 0, 2, 0, 1)),  # diagonal wins the tie
    ],
    ids=["sw-empty-q", "sw-empty-t", "sw-no-positive", "sw-first-max", "nw-3I", "nw-2D",
         "nw-empty", "nw-diagonal-tie"],
)
def test_affine_full_cases(local, q, tg, scores, expected):
    for width in widths_for(len(q), len(tg), *scores):
        assert full(local, q, tg, scores, width) == expected
        assert t.affine_engine("score", local, q, tg, *scores, width) == expected[1]


@given(codes(), codes(), affine_scores, st.booleans(), st.sampled_from(WIDTHS))
@example([0, 1, 2, 0, 1], [0, 2, 0, 1], (2, -1, -3, -3), True, 8)  # equal gap scores
@example([0] * 20, [0] * 5 + [1] * 3 + [0] * 20, (1, -1, -2, 0), False, 8)  # free extension
def test_affine_full_matches_reference(q, tg, scores, local, width):
    allowed = widths_for(len(q), len(tg), *scores)
    width = max(width, allowed[0])
    expected = profile_affine_traceback(q, tg, *scores, local)
    assert full(local, q, tg, scores, width) == expected
    assert t.affine_engine("score", local, q, tg, *scores, width) == expected[1]
    check_replay(expected, q, tg, scores, scores[2], scores[3])


# Lengths around the vector groups of the strips (16 rows of 8-bit cells, 8 of 16-bit ones, 4 of
# 32-bit ones).
GROUP_LENGTHS = [0, 1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 47, 48, 49]


@st.composite
def scores_at_the_limit(draw, n, m, limit):
    """Scores whose largest magnitude is the most that `limit` allows for n + m tokens."""
    k = limit // max(n + m, 1)
    edge = st.one_of(st.just(k), st.just(-k), st.integers(-k, k))
    return draw(st.integers(1, k)), draw(edge), draw(edge), draw(edge)


@st.composite
def score_pass_case(draw):
    n, m = draw(st.sampled_from(GROUP_LENGTHS)), draw(st.sampled_from(GROUP_LENGTHS))
    symbol = st.sampled_from([0, 1, 2, 255])
    q = draw(st.lists(symbol, min_size=n, max_size=n))
    tg = draw(st.lists(symbol, min_size=m, max_size=m))
    return q, tg, draw(scores_at_the_limit(n, m, draw(st.sampled_from([127, 32767, 2**31 - 1]))))


@given(score_pass_case(), st.booleans())
@example(([0] * 63, [0] * 64, (1, -1, -1, -1)), True)  # bound 127, best 63
@example(([0] * 8, [1] * 7, (8, -8, -8, -8)), False)  # bound 120: the all-gap path reaches it
@example(([0] * 33, [1] * 16, (668, -668, 668, -668)), False)  # a positive open at 16 bits
@example(([1] * 17, [1] * 16, (3, -3, -3, 3)), True)  # a positive extension at 8 bits
def test_affine_score_pass_at_every_width(case, local):
    q, tg, scores = case
    expected = affine_alignment_score(q, tg, *scores, local=local)
    for width in widths_for(len(q), len(tg), *scores):
        assert t.affine_engine("score", local, q, tg, *scores, width) == expected, width


# The strips' band and checkpoint blocks and the rows, with scores at each width's bound (8-bit
# sums saturate, 32-bit ones wrap) and positive gap scores (guarded sums).
@given(score_pass_case(), st.booleans(), st.integers(0, 9))
def test_band_and_checkpoint_strips_at_every_width_bound(case, local, interval):
    q, tg, scores = case
    expected = affine_alignment_score(q, tg, *scores, local=local)
    banded = profile_affine_banded(q, tg, *scores, local, expected)
    text = profile_affine_traceback(q, tg, *scores, local)[0]
    for width in widths_for(len(q), len(tg), *scores):
        for engine in ("banded", "banded_rows"):
            got = t.affine_engine(engine, local, q, tg, *scores, width, expected)
            assert got == banded, (engine, width)
        for engine in ("checkpointed", "checkpointed_rows"):
            got = t.affine_engine(engine, local, q, tg, *scores, width, interval=interval)
            assert got == text, (engine, width)


def test_minus_infinity_is_the_cell_minimum_at_8_bits():
    # bound (60 + 60) x 1 = 120: every real value within -127..127
    q, tg = [0] * 60, [1] * 60
    for local in (True, False):
        assert full(local, q, tg, (1, -1, -1, -1), 8) == profile_affine_traceback(q, tg, 1, -1, -1, -1, local)


# ---- every route where the strips split the rows ----

# Each scaled to the cells' bound: equal gaps, the usual affine scores, a free extension (ties
# everywhere), a positive open, extension or both (guarded sums, beside the saturating ones of
# gaps <= 0), no positive substitution (a local pair with no positive cell).
STRIP_SHAPES = [(1, -1, -1, -1), (2, -1, -3, -1), (1, 0, -1, 0), (1, -1, 1, -1), (1, -1, -1, 1),
                (1, -1, 1, 1), (0, -1, -2, -1)]


def strip_pair(n, m):
    """A query of n tokens over two symbols and a target of m made from it by point edits."""
    rng = random.Random(n * 1000 + m)
    q = [rng.randrange(2) for _ in range(n)]
    tg = mutated(rng, q, max(1, n // 6), alphabet=2) + [rng.randrange(2) for _ in range(m)]
    return q, tg[:m]


def other_score(score):
    """A known score that is not the optimum, so that every band declines it."""
    return score + 1 if score < LIMIT[64] else score - 1


def check_affine_routes(local, q, tg, scores, width, intervals):
    """Every affine CIGAR route at one width against the full-matrix references; the
    checkpointed ones at each interval (0: the default)."""
    exp = profile_affine_traceback(q, tg, *scores, local)
    assert full(local, q, tg, scores, width) == exp
    assert t.affine_engine("score", local, q, tg, *scores, width) == exp[1]
    assert t.affine_engine("profile", local, q, tg, *scores, width) == profile_affine_driver(
        q, tg, *scores, local)
    assert t.affine_engine("profile_checkpointed", local, q, tg, *scores, width,
                           other_score(exp[1]), True) == exp
    for k in intervals:
        for engine in ("checkpointed", "checkpointed_rows"):
            assert t.affine_engine(engine, local, q, tg, *scores, width, interval=k) == exp[0], (
                engine, k)


def check_linear_routes(local, q, tg, scores, width):
    """The linear-gap CIGAR routes (gap <= 0) at one width against the references."""
    expected = profile_linear_traceback(q, tg, *scores, local)[0]
    assert t.linear_engine("sw" if local else "nw", q, tg, *scores, width) == expected
    if local:
        # blocks of one row, of less than a strip, of more, and the default
        for interval in (1, 3, 9, 0):
            for engine in ("sw_checkpointed", "sw_checkpointed_rows"):
                assert t.linear_engine(engine, q, tg, *scores, width, interval) == expected, (
                    engine, interval)
        assert t.linear_engine("trade", q, tg, *scores, width) == linear_space_local_cigar(
            q, tg, *scores)
    else:
        assert t.linear_engine("hirschberg", q, tg, *scores, width) == hirschberg_ops(
            q, tg, *scores)


# Empty and one-row queries, heights either side of one strip and past it, and a last strip of one
# row, against targets shorter than a strip, of one column past it, and longer than two.
@pytest.mark.parametrize("local", [True, False])
@pytest.mark.parametrize(("width", "n"),
                         [(w, n) for w, lanes in STRIP_LANES.items()
                          for n in [0, 1, *strip_heights(lanes)]])
def test_every_route_agrees_at_strip_heights(width, n, local):
    lanes = STRIP_LANES[width]
    for m_ in (0, 1, lanes - 1, lanes + 1, 2 * lanes + 1):
        q, tg = strip_pair(n, m_)
        for shape in STRIP_SHAPES:
            scores = scaled_to_bound(width, n, m_, shape)
            if scores is None:
                continue
            # intervals of less than a strip, of one row more, and the whole query
            check_affine_routes(local, q, tg, scores, width, [0, 1, lanes - 1, lanes + 1, n])
            if scores[2] <= 0:
                check_linear_routes(local, q, tg, scores[:3], width)


@pytest.mark.parametrize("width", WIDTHS)
@pytest.mark.parametrize("name", list(first_maximum_pairs(4)))
def test_local_routes_end_at_the_first_maximum(width, name):
    lanes = STRIP_LANES[width]
    q, tg, end = first_maximum_pairs(lanes)[name]
    end = end or (0, 0)
    affine = scaled_to_bound(width, len(q), len(tg), (3, -1, -3, -1))
    _, _, _, qe, _, te = profile_affine_traceback(q, tg, *affine, True)
    assert (qe, te) == end
    # Blocks of one strip put tied rows of neighbouring strips in different blocks.
    check_affine_routes(True, q, tg, affine, width, [0, 1, lanes + 1])
    linear = scaled_to_bound(width, len(q), len(tg), (3, -1, -3))
    _, _, _, qe, _, te = profile_linear_traceback(q, tg, *linear, True)
    assert (qe, te) == end
    check_linear_routes(True, q, tg, linear, width)


# ---- banded traceback and driver ----


@pytest.mark.parametrize(
    ("n", "m", "v"),
    [(32, 32, 32), (33, 33, 32), (511, 0, 543), (512, 512, 32), (1024, 1024, 64),
     (2047, 2047, 127), (2048, 2048, 128), (10**6, 10**6, 128), (100, 60, 72), (40, 100, 92),
     (100, 30, 102)],
)
def test_band_half_width(n, m, v):
    assert t.band_half_width(n, m) == v


@pytest.mark.parametrize("local", [True, False])
@pytest.mark.parametrize(("n", "declines"), [(32, True), (33, False)])
def test_band_is_tried_only_past_its_width(local, n, declines):
    q = [k % 3 for k in range(n)]
    scores = (2, -1, -3, -1)
    exp = profile_affine_traceback(q, q, *scores, local)
    banded = t.affine_engine("banded", local, q, q, *scores, 16, exp[1])
    assert (banded is None) == declines
    if not declines:
        assert banded == exp


def test_banded_local_with_no_positive_score_is_empty_at_once():
    for expected in (0, -3):
        assert t.affine_engine("banded", True, [0] * 40, [1] * 40, 2, -1, -3, -1, 16, expected) == (
            "", 0, 0, 0, 0, 0)


def test_band_declines_a_best_path_far_off_the_diagonal():
    # The only similar stretch starts at 0 in the query and 200 in the target (v = 62).
    import random

    rng = random.Random(5)
    common = [rng.randrange(4) for _ in range(300)]
    q = common + [4] * 700
    tg = [5] * 200 + common + [6] * 500
    scores = (2, -3, -5, -2)
    exp = profile_affine_traceback(q, tg, *scores, True)
    assert exp[2] == 0 and exp[4] == 200
    assert t.affine_engine("banded", True, q, tg, *scores, 32, exp[1]) is None
    assert t.affine_engine("profile", True, q, tg, *scores, 32) == exp
    assert t.affine_engine("profile_checkpointed", True, q, tg, *scores, 32) == exp


def test_banded_local_ends_at_the_bands_first_maximum():
    # The maximum 2 is reached first at (1, 40), outside the band, and again inside it.
    q = [0] + [1] * 39 + [2]
    tg = [3] * 39 + [0] + [2]
    scores = (2, -1, -3, -1)
    exp = profile_affine_traceback(q, tg, *scores, True)
    assert exp[1] == 2 and exp[3] == 1  # end row 1
    banded = t.affine_engine("banded", True, q, tg, *scores, 16, 2)
    assert banded is not None and banded[1] == 2 and banded[3] == 41
    check_replay(banded, q, tg, scores, -3, -1)


# Magnitude 1, so that the 8-bit cells hold these pairs: equal gaps, ties with a free extension,
# gaps of 0, a positive open, a positive extension.
BAND_SHAPES = [(1, -1, -1, -1), (1, 0, -1, 0), (1, -1, 0, 0), (1, -1, 1, -1), (1, -1, -1, 1)]


# A stretch shared on the diagonal j - i = v + beyond: just inside the band, on its edge, just
# outside. `spread` = |n - m| moves v = 32 + spread across the lanes of 8- and 16-bit strips.
@pytest.mark.parametrize("local", [True, False])
@pytest.mark.parametrize("spread", [0, 1, 7, 8, 9, 15, 16, 17])
@pytest.mark.parametrize("beyond", [-1, 0, 1])
def test_banded_routes_at_the_band_edge(local, spread, beyond):
    rng = random.Random(spread * 3 + beyond)
    common = [rng.randrange(3) for _ in range(20)]
    q = common + [3] * (32 + beyond)
    tg = [4] * (32 + beyond + spread) + common
    v = t.band_half_width(len(q), len(tg))
    assert v == band_half_width(len(q), len(tg)) == 32 + spread
    for shape in BAND_SHAPES:
        optimum = affine_alignment_score(q, tg, *shape, local=local)
        # the optimum, a score just below it, and the band's own best (accepted)
        band_best = profile_affine_band_score(q, tg, *shape, local)
        for expected in sorted({optimum, optimum - 1, band_best} - {float("-inf")}):
            oracle = profile_affine_banded(q, tg, *shape, local, expected)
            for width in (8, 16, 32):
                for engine in ("banded", "banded_rows"):
                    got = t.affine_engine(engine, local, q, tg, *shape, width, expected)
                    assert got == oracle, (engine, shape, expected, width)


@given(related_pair(), affine_scores, st.booleans(), st.sampled_from(WIDTHS))
def test_banded_and_driver_reach_the_full_score(pair, scores, local, width):
    q, tg = pair
    allowed = widths_for(len(q), len(tg), *scores)
    width = max(width, allowed[0])
    exp = profile_affine_traceback(q, tg, *scores, local)
    banded = t.affine_engine("banded", local, q, tg, *scores, width, exp[1])
    if banded is not None:
        assert banded[1] == exp[1]
        check_replay(banded, q, tg, scores, scores[2], scores[3])
        if not local:
            assert banded[2:] == (0, len(q), 0, len(tg))
    driven = t.affine_engine("profile", local, q, tg, *scores, width)
    assert driven == (banded if banded is not None else exp)
    # A known score skips the score pass; a wrong one only declines the band.
    assert t.affine_engine("profile", local, q, tg, *scores, width, exp[1], True) == driven
    assert t.affine_engine("profile", local, q, tg, *scores, width, exp[1] + 1, True) == exp


# A declined band on a large matrix takes the checkpointed traceback: text, score and ranges
# must be the full matrix's, whichever side of the size limit a pair falls.
@given(related_pair(alphabet=3), affine_scores, st.booleans(), st.sampled_from(WIDTHS))
@example(([0, 1] * 30, [1, 0] * 31), (1, 0, -1, 0), False, 8)  # ties at 8 bits
@example(([0] * 60, [0] * 59 + [1]), (1, -1, 1, 1), True, 8)  # positive gaps
@example(([0] * 40, [1] * 40), (2, -1, -3, -1), True, 16)  # no positive cell
def test_checkpointed_fallback_gives_the_full_traceback(pair, scores, local, width):
    q, tg = pair
    width = max(width, widths_for(len(q), len(tg), *scores)[0])
    exp = profile_affine_traceback(q, tg, *scores, local)
    # A wrong known score declines every band.
    assert t.affine_engine("profile_checkpointed", local, q, tg, *scores, width, exp[1] + 1,
                           True) == exp
    banded = t.affine_engine("banded", local, q, tg, *scores, width, exp[1])
    assert t.affine_engine("profile_checkpointed", local, q, tg, *scores, width) == (
        banded if banded is not None else exp)


# The vector strips and the band's bytes alone give the same result as the rows over a whole
# direction matrix.
@given(related_pair(alphabet=3), affine_scores, st.booleans(), st.sampled_from(WIDTHS),
       st.integers(-2, 2))
@example(([0, 1, 2] * 33 + [3], [0, 1, 2] * 20), (2, -1, -3, -1), True, 16, 0)  # m + 1 < 2v + 1
@example(([0, 1, 2] * 20, [0, 1, 2] * 33 + [3]), (2, -1, -3, -1), False, 16, 0)
@example(([0] * 60, [0] * 59 + [1]), (1, -1, 1, 1), True, 8, 0)  # positive gaps at 8 bits
@example(([0, 1] * 30, [1, 0] * 31), (1, 0, -1, 0), False, 8, 0)  # ties at 8 bits
def test_banded_strips_and_band_bytes_equal_the_full_matrix_band(pair, scores, local, width, offset):
    q, tg = pair
    width = max(width, widths_for(len(q), len(tg), *scores)[0])
    expected = row_reference.alignment_score(q, tg, *scores, local=local) + offset
    oracle = profile_affine_banded(q, tg, *scores, local, expected)
    for engine in ("banded_rows", "banded"):
        assert t.affine_engine(engine, local, q, tg, *scores, width, expected) == oracle, engine


@given(similar_pairs(st.integers(33, 300), st.integers(33, 300), 2), affine_scores,
       st.booleans())
def test_banded_strips_on_long_sides_at_16_bits(pair, scores, local):
    q, tg = pair
    width = max(16, widths_for(len(q), len(tg), *scores)[0])
    expected = row_reference.alignment_score(q, tg, *scores, local=local)
    oracle = profile_affine_banded(q, tg, *scores, local, expected)
    for engine in ("banded", "banded_rows"):
        assert t.affine_engine(engine, local, q, tg, *scores, width, expected) == oracle, engine


# The band's rows run one pass a row in 64-bit cells and two in narrower ones; both must give
# the strips' result, band edges included.
@given(similar_pairs(st.integers(1, 200), st.integers(1, 200), 2), affine_scores, st.booleans(),
       st.integers(-1, 1))
def test_banded_rows_equal_the_strips_at_every_width(pair, scores, local, offset):
    q, tg = pair
    width = max(16, widths_for(len(q), len(tg), *scores)[0])
    expected = row_reference.alignment_score(q, tg, *scores, local=local) + offset
    oracle = profile_affine_banded(q, tg, *scores, local, expected)
    assert t.affine_engine("banded", local, q, tg, *scores, width, expected) == oracle
    for rows_width in (32, 64):
        assert t.affine_engine("banded_rows", local, q, tg, *scores, rows_width, expected) == oracle


@pytest.mark.parametrize("local", [True, False])
@pytest.mark.parametrize(("n", "m"), [(600, 580), (1100, 1000), (2100, 2050), (300, 2100)])
def test_banded_band_bytes_past_the_base_width(local, n, m):
    import random

    rng = random.Random(n + m)
    q = [rng.randrange(4) for _ in range(n)]
    tg = [x if rng.random() > 0.1 else rng.randrange(4) for x in q][:m]
    tg += [rng.randrange(4) for _ in range(m - len(tg))]
    scores = (2, -1, -3, -1)
    expected = row_reference.alignment_score(q, tg, *scores, local=local)
    banded = t.affine_engine("banded", local, q, tg, *scores, 32, expected)
    assert banded is not None
    assert banded == profile_affine_banded(q, tg, *scores, local, expected)
    assert banded == t.affine_engine("banded_rows", local, q, tg, *scores, 32, expected)


# ---- checkpointed traceback ----


# The interval only trades memory for time (the text is the same at every interval, above):
# what matters is that the blocks stay between 16 and 128 rows for short targets and that the
# checkpoints and one block together stay near 2 sqrt(n) rows.
@given(st.integers(0, 10**7), st.integers(0, 10**6), st.sampled_from([1, 2, 4, 8]))
def test_checkpoint_interval_bounds_the_rows_kept(n, m, cell_bytes):
    low = t.minimum_checkpoint_interval(m)
    assert 16 <= low <= 128
    assert t.minimum_checkpoint_interval(m + 1) <= low
    k = t.checkpoint_interval(n, m, cell_bytes)
    assert k >= low and k * k >= n
    assert n // k + k <= 4 * math.isqrt(2 * cell_bytes * (n + 1)) + 2 * low


@given(
    st.lists(st.integers(0, 3), max_size=400),
    st.lists(st.integers(0, 3), max_size=12),
    affine_scores,
    st.booleans(),
    st.sampled_from(WIDTHS),
)
@example([0] * 256, [0] * 3, (2, -1, -3, -1), False, 16)  # n a multiple of K = 128
@example([0] * 130 + [1] * 130, [0, 1], (1, -1, -1, 0), False, 16)  # a gap across blocks
@example([1] * 127 + [0] * 140, [0] * 140, (1, -1, -2, 0), True, 16)
def test_checkpointed_equals_full(q, tg, scores, local, width):
    width = max(width, widths_for(len(q), len(tg), *scores)[0])
    exp = profile_affine_traceback(q, tg, *scores, local)[0]
    assert t.affine_engine("checkpointed", local, q, tg, *scores, width) == exp
    assert t.affine_engine("checkpointed", local, tg, q, *scores, width) == (
        profile_affine_traceback(tg, q, *scores, local)[0])


# The text does not depend on the block height.
@given(related_pair(max_len=120), affine_scores, st.booleans(), st.integers(1, 40))
@example(([0] * 40 + [1] * 40, [0] * 40), (1, -1, -2, 0), False, 7)  # a gap across blocks
def test_checkpointed_at_any_interval(pair, scores, local, interval):
    q, tg = pair
    width = widths_for(len(q), len(tg), *scores)[-1]
    exp = profile_affine_traceback(q, tg, *scores, local)[0]
    assert t.affine_engine("checkpointed", local, q, tg, *scores, width) == exp
    assert t.affine_engine("checkpointed", local, q, tg, *scores, width, interval=interval) == exp
    assert t.affine_engine("checkpointed_rows", local, q, tg, *scores, width,
                           interval=interval) == exp


@given(similar_pairs(st.integers(1, 300), st.integers(1, 300), 3), affine_scores,
       st.booleans(), st.sampled_from([8, 16, 32]), st.integers(0, 70))
def test_checkpointed_strips_equal_the_rows(pair, scores, local, width, interval):
    q, tg = pair
    width = max(width, widths_for(len(q), len(tg), *scores)[0])
    exp = profile_affine_traceback(q, tg, *scores, local)[0]
    for engine in ("checkpointed", "checkpointed_rows"):
        assert t.affine_engine(engine, local, q, tg, *scores, width, interval=interval) == exp


@pytest.mark.parametrize("local", [True, False])
def test_checkpointed_with_16_row_blocks(local):
    import random

    rng = random.Random(11)
    q = [rng.randrange(3) for _ in range(70)]
    tg = [rng.randrange(3) for _ in range(4200)]  # K = 16 by the minimum
    scores = (3, -2, -4, -1)
    exp = profile_affine_traceback(q, tg, *scores, local)[0]
    assert t.affine_engine("checkpointed", local, q, tg, *scores, 16) == exp
    assert t.affine_engine("checkpointed", local, q, tg, *scores, 16, interval=16) == exp


# ---- linear-gap kernels, Hirschberg and trade ----

linear_scores = st.tuples(st.integers(1, 5), st.integers(-5, 0), st.integers(-4, 0))


@pytest.mark.parametrize(
    ("engine", "q", "tg", "scores", "cigar"),
    [
        ("sw", [], [0], (2, -1, -1), ""),
        ("sw", [0, 1], [2, 3], (2, -1, -1), ""),
        ("sw", [0], [0], (2, -1, -1), "1="),
        ("sw", [0, 1, 0], [0], (2, -1, -1), "1="),
        ("nw", [], [0, 1, 2], (2, -1, -1), "3I"),
        ("nw", [0, 1], [], (2, -1, -1), "2D"),
        ("nw", [], [], (2, -1, -1), ""),
        ("nw", [0], [0, 0], (2, -1, -1), "1I1="),  # diagonal wins the tie at (1, 2)
        ("trade", [], [0], (2, -1, 0), ""),
        ("trade", [0, 1], [2, 3], (2, -1, 0), ""),
        ("trade", [0], [0, 0], (2, -1, 0), "1="),
    ],
)
def test_linear_cases(engine, q, tg, scores, cigar):
    for width in widths_for(len(q), len(tg), *scores):
        assert t.linear_engine(engine, q, tg, *scores, width) == cigar


@given(codes(), codes(), linear_scores, st.booleans(), st.sampled_from(WIDTHS),
       st.integers(0, 20))
def test_linear_kernels_match_reference(q, tg, scores, local, width, interval):
    width = max(width, widths_for(len(q), len(tg), *scores)[0])
    exp = profile_linear_traceback(q, tg, *scores, local)
    assert t.linear_engine("sw" if local else "nw", q, tg, *scores, width) == exp[0]
    if local:
        assert t.linear_engine("sw_checkpointed", q, tg, *scores, width, interval) == exp[0]


def check_global(cigar, q, tg, scores):
    match, mismatch, gap = scores
    score = profile_linear_traceback(q, tg, match, mismatch, gap, False)[1]
    assert replay_cigar(cigar, q, tg, 0, 0, gap, gap, match, mismatch) == (score, len(q), len(tg))


@given(related_pair(max_len=200), linear_scores, st.sampled_from(WIDTHS))
@example(([0, 1], [0] * 2048), (2, -1, -1), 16)  # product 4096: base case
@example(([0, 1], [0] * 2049), (2, -1, -1), 16)  # product 4098: split
@example(([0], [1] * 3000 + [0]), (2, -1, -1), 16)  # one query element: base case
def test_hirschberg_is_optimal(pair, scores, width):
    q, tg = pair
    width = max(width, widths_for(len(q), len(tg), *scores)[0])
    ops = t.linear_engine("hirschberg", q, tg, *scores, width)
    check_global(cigar(ops), q, tg, scores)
    if q and tg:
        window = t.linear_engine("window", q, tg, *scores, width)
        assert cigar(window) == profile_linear_traceback(q, tg, *scores, False)[0]


@pytest.mark.parametrize(("n", "branch"), [(4095, "full"), (4096, "linear")])
def test_global_linear_branch_threshold(n, branch):
    # Free gaps and costly mismatches: every all-gap alignment scores the optimum 0. The full
    # matrix goes up first (ties: diagonal, up, left), Hirschberg splits elsewhere.
    q, tg = [0] * 4096, [1] * n
    got = t.linear_engine("nw", q, tg, 2, -1, 0, 32)
    hirschberg = cigar(t.linear_engine("hirschberg", q, tg, 2, -1, 0, 32))
    assert got == (f"{n}I4096D" if branch == "full" else hirschberg)
    assert got != f"{n}I4096D" or branch == "full"
    assert replay_cigar(got, q, tg, 0, 0, 0, 0, 2, -1) == (0, 4096, n)


def test_last_row_pass():
    assert t.linear_last_row([], [0, 1, 2], 2, -1, -2, 16) == [0, -2, -4, -6]
    q, tg = [0, 1, 1, 2], [1, 1, 2, 0, 0]
    fwd = t.linear_last_row(q, tg, 2, -1, -2, 16)
    assert fwd[-1] == profile_linear_traceback(q, tg, 2, -1, -2, False)[1]
    rev = t.linear_last_row(q, tg, 2, -1, -2, 16, reversed=True)
    assert rev == t.linear_last_row(q[::-1], tg[::-1], 2, -1, -2, 16)


STRIP_EDGES = [1, 7, 8, 9, 15, 16, 17, 33]


@pytest.mark.parametrize("n", STRIP_EDGES)
@pytest.mark.parametrize("reversed_", [False, True])
def test_last_row_pass_around_vector_heights(n, reversed_):
    # Rows go through the vector kernels in groups of 8 or 16, columns along anti-diagonals.
    for m_ in [0, *STRIP_EDGES]:
        q = [(3 * k + k // 5) % 4 for k in range(n)]
        tg = [(k * k + 1) % 4 for k in range(m_)]
        for scores in [(2, -1, -2), (1, -3, 0), (5, -5, -4)]:
            exp = linear_last_row(q[::-1], tg[::-1], *scores) if reversed_ else (
                linear_last_row(q, tg, *scores))
            for width in widths_for(n, m_, *scores):
                assert t.linear_last_row(q, tg, *scores, width, reversed=reversed_) == exp


@pytest.mark.parametrize("n", STRIP_EDGES)
@pytest.mark.parametrize("local", [False, True])
def test_full_linear_kernels_around_vector_heights(n, local):
    # Direction bytes are stored by row group and anti-diagonal; repeats make ties everywhere.
    for m_ in [1, 8, 16, 17, 40]:
        q = [(k * 7 // 3) % 3 for k in range(n)]
        tg = [k % 3 for k in range(m_)]
        for scores in [(2, -1, -1), (1, -2, 0), (1, 0, 0)]:
            exp = profile_linear_traceback(q, tg, *scores, local)[0]
            for width in widths_for(n, m_, *scores):
                assert t.linear_engine("sw" if local else "nw", q, tg, *scores, width) == exp


@pytest.mark.parametrize("n", [65, 129])
def test_hirschberg_text_at_vector_heights(n):
    # Splits land on reversed windows that start inside the sequences.
    q = [(5 * k + k // 3) % 4 for k in range(n)]
    tg = [q[k] if k % 11 else (q[k] + 1) % 4 for k in range(n)] + [2] * 17
    for scores in [(2, -1, -1), (1, -2, 0)]:
        for width in widths_for(n, len(tg), *scores):
            assert t.linear_engine("hirschberg", q, tg, *scores, width) == hirschberg_ops(
                q, tg, *scores)


# Past 4096 cells Hirschberg splits the query in half and takes each half's last row through the
# strips (the 8-bit cells never hold a pair that large): halves either side of a strip height.
@pytest.mark.parametrize(("width", "n"), [(w, 2 * h + odd) for w in (16, 32, 64)
                                          for h in strip_heights(STRIP_LANES[w]) for odd in (0, 1)])
def test_hirschberg_splits_at_strip_heights(width, n):
    m_ = 4096 // n + 2 * STRIP_LANES[width] + 1
    q, tg = strip_pair(n, m_)
    for shape in [(1, -1, -1), (2, -1, -3), (1, 0, -1)]:
        scores = scaled_to_bound(width, n, m_, shape)
        assert t.linear_engine("hirschberg", q, tg, *scores, width) == hirschberg_ops(
            q, tg, *scores)


@pytest.mark.parametrize("n", STRIP_EDGES)
def test_trade_text_around_vector_heights(n):
    # A repeated motif puts equal best cells in many row groups: the first one must win.
    for m_ in [1, 8, 17, 40]:
        q = [k % 3 for k in range(n)]
        tg = [k % 3 for k in range(m_)]
        for scores in [(2, -1, -1), (1, -2, 0)]:
            for width in widths_for(n, m_, *scores):
                assert t.linear_engine("trade", q, tg, *scores, width) == (
                    linear_space_local_cigar(q, tg, *scores))


@given(related_pair(max_len=150), linear_scores, st.sampled_from(WIDTHS))
@example(([0], [0, 0]), (2, -1, 0), 8)
def test_trade_ends_where_the_full_kernel_ends(pair, scores, width):
    q, tg = pair
    width = max(width, widths_for(len(q), len(tg), *scores)[0])
    got = t.linear_engine("trade", q, tg, *scores, width)
    exp = profile_linear_traceback(q, tg, *scores, True)
    assert got is not None
    if exp[0] == "":
        assert got == ""
        return
    # The piece ends at the full kernel's end cell and rescores to its score.
    span_q = sum(c for op, c in parse_cigar(got) if op in "=XD")
    span_t = sum(c for op, c in parse_cigar(got) if op in "=XI")
    match, mismatch, gap = scores
    assert replay_cigar(got, q, tg, exp[3] - span_q, exp[5] - span_t, gap, gap, match, mismatch) == (
        exp[1], exp[3], exp[5])
