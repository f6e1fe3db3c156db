"""The CIGAR functions, digests, checkpointed and prepared affine CIGARs through the module."""

import os

import pytest
from forms import FORMS, token_lists
from hypothesis import example, given
from hypothesis import strategies as st
import reference
from reference import profile_affine_traceback, profile_linear_traceback, parse_cigar, replay_cigar

from helpers import score_kwargs as kwargs_for
from helpers import widths_for
from messages import BAD_CAST, BAD_WIDTH, BOUND, BYTES_STR, NARROW, SYMBOLS
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t

EMPTY_DIGEST = 0x44BD2BD473CCF799

CIGAR = {True: m.smith_waterman_cigar, False: m.needleman_wunsch_cigar}
TRACE = {True: m.smith_waterman_trace_cigar, False: m.needleman_wunsch_trace_cigar}
DIGEST = {True: m._smith_waterman_cigar_digest, False: m._needleman_wunsch_cigar_digest}
CHECKPOINTED = {
    True: m._smith_waterman_affine_checkpointed_cigar,
    False: m._needleman_wunsch_affine_checkpointed_cigar,
}
PREPARE = {
    True: m._prepare_smith_waterman_affine_cigar,
    False: m._prepare_needleman_wunsch_affine_cigar,
}
PREPARED = {
    True: m._smith_waterman_affine_cigar_prepared,
    False: m._needleman_wunsch_affine_cigar_prepared,
}
SCORE = {True: m.smith_waterman_score, False: m.needleman_wunsch_score}


def check_alignment(cigar, a, b, local, match, mismatch, gap_open, gap_extend, score):
    """The text consumes a piece of each side (all of it when global), "=" on equal and "X" on
    unequal tokens, and rescores to `score` when every gap run is one gap."""
    if cigar == "":
        assert local and score <= 0 or (not a and not b)
        return
    # Try every start consistent with the text's consumption (local: where it fits and
    # replays); the rescoring must reach the score function's score from one of them.
    runs = parse_cigar(cigar)
    span_a = sum(c for op, c in runs if op in "=XD")
    span_b = sum(c for op, c in runs if op in "=XI")
    starts = [(0, 0)] if not local else [
        (i, j) for i in range(len(a) - span_a + 1) for j in range(len(b) - span_b + 1)
    ]
    for i, j in starts:
        try:
            got, qe, te = replay_cigar(cigar, a, b, i, j, gap_open, gap_extend, match, mismatch)
        except AssertionError:
            continue
        if not local:
            assert (qe, te) == (len(a), len(b))
        if gap_open > gap_extend or got == score:
            return
    raise AssertionError(f"{cigar} does not replay to {score}")


scores_strategy = st.tuples(
    st.integers(1, 4), st.integers(-4, 0), st.integers(-6, 0), st.integers(-3, 0)
)


# ---- routes against the references ----


@given(token_lists(), token_lists(), st.sampled_from(list(FORMS)), scores_strategy, st.booleans())
@example([0] * 40, [0] * 20 + [1] * 20, "bytes", (2, -1, -3, -1), True)
@example([0, 1] * 33, [1, 0] * 33, "ucs4", (2, -1, -2, -2), False)
def test_cigar_matches_references(a, b, form, scores, local):
    match, mismatch, gap_open, gap_extend = scores
    q, tg = FORMS[form](a), FORMS[form](b)
    kw = kwargs_for(*scores)
    got = CIGAR[local](q, tg, **kw)
    if gap_open == gap_extend:
        assert got == profile_linear_traceback(a, b, match, mismatch, gap_open, local)[0]
    else:
        full = profile_affine_traceback(a, b, *scores, local)
        if min(len(a), len(b)) <= 32:  # the band is never tried
            assert got == full[0]
        check_alignment(got, a, b, local, *scores, full[1])
    assert TRACE[local](q, tg, **kw) == got
    if not local:
        assert m.needleman_wunsch_trade_cigar(q, tg, **kw) == got
    assert DIGEST[local](q, tg, **kw) == reference.cigar_digest(got)
    for width in widths_for(len(a), len(b), *scores):
        assert CIGAR[local](q, tg, width=width, **kw) == got


@given(token_lists(max_random=90), token_lists(max_random=90), st.integers(1, 3), st.booleans())
def test_positive_linear_gaps_give_an_optimal_alignment(a, b, gap, local):
    q, tg = FORMS["str"](a), FORMS["str"](b)
    got = CIGAR[local](q, tg, gap_score=gap)
    check_alignment(got, a, b, local, 2, -1, gap, gap, SCORE[local](q, tg, gap_score=gap))


@given(
    st.lists(st.integers(0, 3), max_size=300),
    st.lists(st.integers(0, 3), max_size=20),
    st.sampled_from(list(FORMS)),
    scores_strategy,
    st.booleans(),
)
@example([0] * 256, [0, 1], "bytes", (2, -1, -3, -1), False)
def test_checkpointed_equals_full_gotoh(a, b, form, scores, local):
    q, tg = FORMS[form](a), FORMS[form](b)
    kw = kwargs_for(*scores)
    exp = profile_affine_traceback(a, b, *scores, local)[0]
    assert CHECKPOINTED[local](q, tg, **kw) == exp
    for width in widths_for(len(a), len(b), *scores):
        assert CHECKPOINTED[local](q, tg, width=width, **kw) == exp


@given(token_lists(), token_lists(), st.sampled_from(list(FORMS)), scores_strategy, st.booleans())
def test_prepared_traces_the_affine_recurrence(a, b, form, scores, local):
    q, tg = FORMS[form](a), FORMS[form](b)
    kw = kwargs_for(*scores)
    prepared = PREPARE[local](q, tg, **kw)
    got = PREPARED[local](prepared)
    assert PREPARED[local](prepared) == got  # tracing does not change the record
    full = profile_affine_traceback(a, b, *scores, local)
    if min(len(a), len(b)) <= 32:
        assert got == full[0]
    if scores[2] != scores[3]:
        assert got == CIGAR[local](q, tg, **kw)  # the same driver, with the score given
    check_alignment(got, a, b, local, *scores, full[1])


@given(token_lists(), token_lists(), st.sampled_from(list(FORMS)), scores_strategy)
@example([0], [0, 0], "bytes", (2, -1, 0, 0))
def test_trade_cigar(a, b, form, scores):
    q, tg = FORMS[form](a), FORMS[form](b)
    kw = kwargs_for(*scores)
    got = m.smith_waterman_trade_cigar(q, tg, **kw)
    if scores[2] != scores[3]:
        assert got == m.smith_waterman_cigar(q, tg, **kw)
        return
    exp = profile_linear_traceback(a, b, scores[0], scores[1], scores[2], True)
    if exp[0] == "":
        assert got == ""
        return
    runs = parse_cigar(got)
    span_a = sum(c for op, c in runs if op in "=XD")
    span_b = sum(c for op, c in runs if op in "=XI")
    # It ends in the full kernel's end cell, with its score.
    g = scores[2]
    assert replay_cigar(got, a, b, exp[3] - span_a, exp[5] - span_b, g, g, scores[0], scores[1]) == (
        exp[1], exp[3], exp[5])
    assert m.smith_waterman_trade_cigar(q, tg, width=64, **kw) == got


# ---- worked cases ----


@pytest.mark.parametrize(
    ("fn", "q", "tg", "kw", "expected"),
    [
        (m.smith_waterman_cigar, b"", b"ACG", {}, ""),
        (m.smith_waterman_cigar, b"AC", b"GT", {}, ""),
        (m.smith_waterman_cigar, b"A", b"A", {}, "1="),
        (m.smith_waterman_cigar, "ABA", "A", {"gap_open_score": -3, "gap_extend_score": -1}, "1="),
        (m.needleman_wunsch_cigar, "", "ACG", {}, "3I"),
        (m.needleman_wunsch_cigar, "AC", "", {}, "2D"),
        (m.needleman_wunsch_cigar, "", "", {}, ""),
        (m.needleman_wunsch_cigar, "A", "AA", {}, "1I1="),
        (m.needleman_wunsch_cigar, "AA", "A", {"gap_open_score": -3, "gap_extend_score": -1}, "1D1="),
        (m._needleman_wunsch_affine_checkpointed_cigar, "", "ACG", {}, "3I"),
        (m._needleman_wunsch_affine_checkpointed_cigar, "AC", "", {}, "2D"),
        (m._needleman_wunsch_affine_checkpointed_cigar, "", "", {}, ""),
        (m._needleman_wunsch_affine_checkpointed_cigar, "AA", "A",
         {"gap_open_score": -3, "gap_extend_score": -1}, "1D1="),
        (m._smith_waterman_affine_checkpointed_cigar, "", "A", {}, ""),
        (m._smith_waterman_affine_checkpointed_cigar, "AC", "GT", {}, ""),
        (m.smith_waterman_trade_cigar, "A", "AA", {"gap_score": 0}, "1="),
        (m.smith_waterman_trade_cigar, "", "AA", {"gap_score": 0}, ""),
        (m.smith_waterman_trade_cigar, "AC", "GT", {}, ""),
    ],
)
def test_worked_cases(fn, q, tg, kw, expected):
    assert fn(q, tg, **kw) == expected


def test_gap_resolution_picks_the_route():
    # gap_open_score alone sets both gap values: linear with that value.
    q, tg = "GATTACA" * 3, "GCATGCA" * 3
    assert m.smith_waterman_cigar(q, tg, gap_open_score=-2) == m.smith_waterman_cigar(
        q, tg, gap_score=-2)
    assert m.smith_waterman_cigar(q, tg, gap_score=5, gap_open_score=-2, gap_extend_score=-2) == (
        m.smith_waterman_cigar(q, tg, gap_score=-2))


def test_digests_of_empty_and_known_texts():
    assert m._smith_waterman_cigar_digest(b"", b"ACG") == EMPTY_DIGEST == 4953163356653287321
    assert m._smith_waterman_cigar_digest(b"AC", b"GT") == EMPTY_DIGEST
    assert m._needleman_wunsch_cigar_digest("", "") == EMPTY_DIGEST
    assert m._needleman_wunsch_cigar_digest("AAA", "AAA") == 0x2F71705017ADCECF  # "3="


def test_prepared_with_equal_gaps_uses_the_affine_recurrence():
    q, tg = "ACGTTGCA" * 6, "ACGTGCA" * 6
    prepared = m._prepare_needleman_wunsch_affine_cigar(q, tg, gap_score=-2)
    got = m._needleman_wunsch_affine_cigar_prepared(prepared)
    a, b = list(q), list(tg)
    check_alignment(got, a, b, False, 2, -1, -2, -2, m.needleman_wunsch_score(q, tg, gap_score=-2))
    # Where the two gap models' tie rules part, the text is the affine one.
    q, tg = "BBBB", "BBBBABAB"
    affine = profile_affine_traceback(list(q), list(tg), 2, -1, -2, -2, False)[0]
    assert affine != profile_linear_traceback(list(q), list(tg), 2, -1, -2, False)[0]
    for kind in ("needleman_wunsch", "smith_waterman"):
        prepared = getattr(m, f"_prepare_{kind}_affine_cigar")(q, tg, gap_score=-2)
        want = profile_affine_traceback(list(q), list(tg), 2, -1, -2, -2, kind == "smith_waterman")[0]
        assert getattr(m, f"_{kind}_affine_cigar_prepared")(prepared) == want
        assert getattr(m, f"_{kind}_affine_checkpointed_cigar")(q, tg, gap_score=-2) == want
    assert m.needleman_wunsch_cigar(q, tg, gap_score=-2) != affine


def test_prepared_record_outlives_its_inputs():
    q, tg = ["x", 1, "y"] * 20, ["y", 1, "x"] * 20
    prepared = m._prepare_smith_waterman_affine_cigar(q, tg, gap_open_score=-3, gap_extend_score=-1)
    expected = m.smith_waterman_cigar(q, tg, gap_open_score=-3, gap_extend_score=-1)
    del q, tg
    assert m._smith_waterman_affine_cigar_prepared(prepared) == expected


def test_long_global_linear_pair_takes_linear_space():
    import random

    rng = random.Random(3)
    a = [rng.randrange(4) for _ in range(4100)]
    b = [x if rng.random() > 0.1 else rng.randrange(4) for x in a[:4096]]
    q, tg = FORMS["bytes"](a), FORMS["bytes"](b)
    got = m.needleman_wunsch_cigar(q, tg)
    assert sum(c for op, c in parse_cigar(got) if op in "=XD") == len(a)
    score, qe, te = replay_cigar(got, a, b, 0, 0, -1, -1, 2, -1)
    assert (score, qe, te) == (m.needleman_wunsch_score(q, tg), len(a), len(b))


# ---- errors ----

ALL_PAIR_FUNCTIONS = [
    m.smith_waterman_cigar,
    m.smith_waterman_trace_cigar,
    m.smith_waterman_trade_cigar,
    m._smith_waterman_cigar_digest,
    m._smith_waterman_affine_checkpointed_cigar,
    m._prepare_smith_waterman_affine_cigar,
    m.needleman_wunsch_cigar,
    m.needleman_wunsch_trace_cigar,
    m.needleman_wunsch_trade_cigar,
    m._needleman_wunsch_cigar_digest,
    m._needleman_wunsch_affine_checkpointed_cigar,
    m._prepare_needleman_wunsch_affine_cigar,
]


@pytest.mark.parametrize("fn", ALL_PAIR_FUNCTIONS, ids=lambda f: f.__name__)
@pytest.mark.parametrize(
    ("q", "tg", "kw", "error", "message"),
    [
        (b"AC", "AC", {}, TypeError, BYTES_STR),
        ("AC", b"AC", {"gap_open_score": -3}, TypeError, BYTES_STR),
        ("AC", "AC", {"width": 7}, ValueError, BAD_WIDTH),
        ("A" * 40, "A" * 40, {"width": 8}, ValueError, NARROW),
        ("AC", "AC", {"width": 8.5}, RuntimeError, BAD_CAST),
        ("AC", "AC", {"width": -1}, RuntimeError, BAD_CAST),
        ("AC", "AC", {"gap_open_score": 1.5}, RuntimeError, BAD_CAST),
        ("AC", "AC", {"gap_extend_score": 1.5}, RuntimeError, BAD_CAST),
        ("AC", "AC", {"width": 8.5, "gap_open_score": 1.5}, RuntimeError, BAD_CAST),
        ("AC", "AC", {"match_score": 2**62}, OverflowError, BOUND),
    ],
)
def test_errors(fn, q, tg, kw, error, message):
    with pytest.raises(error) as e:
        fn(q, tg, **kw)
    assert str(e.value) == message


@pytest.mark.parametrize("fn", ALL_PAIR_FUNCTIONS, ids=lambda f: f.__name__)
def test_typed_score_is_refused_by_the_signature(fn):
    with pytest.raises(TypeError) as e:
        fn("AC", "AC", match_score=2.0)
    assert str(e.value).startswith(f"{fn.__name__}(): incompatible function arguments.")


WIDE = "".join(chr(0x100 + k) for k in range(257))


@pytest.mark.parametrize("fn", ALL_PAIR_FUNCTIONS, ids=lambda f: f.__name__)
@pytest.mark.parametrize(
    "kw", [{"gap_score": -1}, {"gap_score": 0}, {"gap_open_score": -3, "gap_extend_score": -1}]
)
def test_more_than_256_symbols_on_the_symbol_channel(fn, kw):
    with pytest.raises(ValueError) as e:
        fn(WIDE, "A", **kw)
    assert str(e.value) == SYMBOLS
    fn(WIDE[:255], "A", **kw)  # 256 symbols


@pytest.mark.parametrize("local", [True, False])
def test_positive_linear_gap_accepts_any_number_of_symbols(local):
    assert isinstance(CIGAR[local](WIDE, WIDE[:3], gap_score=1), str)
    assert isinstance(TRACE[local](WIDE, WIDE[:3], gap_score=1), str)


def test_prepare_checks_the_kernel_width_first():
    with pytest.raises(ValueError) as e:
        m._prepare_smith_waterman_affine_cigar("\u0101b", "ab", width=8)
    assert str(e.value) == NARROW
    # the symbol channel counts only the score bound
    assert m.smith_waterman_cigar(
        "\u0101b", "ab", width=8, gap_open_score=-3, gap_extend_score=-1) == "1="


@pytest.mark.parametrize("fn", PREPARED.values(), ids=lambda f: f.__name__)
@pytest.mark.parametrize("bad", [None, "AC", 3])
def test_prepared_refuses_other_objects(fn, bad):
    with pytest.raises(TypeError) as e:
        fn(bad)
    assert str(e.value).startswith(f"{fn.__name__}(): incompatible function arguments.")


def test_prepared_class_is_opaque():
    with pytest.raises(TypeError):
        m._PreparedAffineCigar()


# ---- prepared records traced by either kind; one-shot sides; rows nobody keeps ----

AFFINE = {"gap_open_score": -3, "gap_extend_score": -1}
SURROGATE = "ab\udc80cd"


def long_gap_pair():
    """100 + 60 + 150 bases against the 100 + 150 without the middle and 60 others: the local
    optimum leaves the band, whose best equals the global score with a suboptimal text."""
    import random

    rng = random.Random(96)
    a, gap, b, other = ("".join(rng.choice("ACGT") for _ in range(k)) for k in (100, 60, 150, 60))
    return a + gap + b, a + b + other


def traced(trace, prepare, q, tg, **kw):
    return PREPARED[trace](PREPARE[prepare](q, tg, **kw))


@pytest.mark.parametrize(
    ("call", "expected"),
    [
        (lambda: traced(True, False, "ACGT", "TTTTTTTTACG", **AFFINE), "3="),
        (lambda: traced(True, False, *long_gap_pair(), **AFFINE),
         m.smith_waterman_cigar(*long_gap_pair(), **AFFINE)),
        (lambda: traced(False, True, "ACGT", "TTTTTTTTACG", **AFFINE),
         m.needleman_wunsch_cigar("ACGT", "TTTTTTTTACG", **AFFINE)),
        (lambda: traced(True, True, iter("ACGTACGT"), iter("ACGTACGT"), **AFFINE), "8="),
        (lambda: traced(False, False, iter("ACGTACGT"), (c for c in "ACGTACGT"), **AFFINE), "8="),
        (lambda: m.smith_waterman_path_info(SURROGATE, SURROGATE).cigar, "5="),
        (lambda: m.needleman_wunsch_path_info(SURROGATE, SURROGATE).cigar, "5="),
        (lambda: m.smith_waterman_cigar(SURROGATE, SURROGATE, gap_score=1), "5="),
        (lambda: m.needleman_wunsch_cigar(SURROGATE, SURROGATE, gap_score=1), "5="),
        (lambda: m.smith_waterman_cigar(SURROGATE, SURROGATE), "5="),
    ],
)
def test_reproduced_faults(call, expected):
    assert call() == expected


def test_long_gap_pair_needs_the_local_score():
    q, tg = long_gap_pair()
    assert m.smith_waterman_cigar(q, tg, **AFFINE) == "99=60D151="
    assert m.needleman_wunsch_score(q, tg, **AFFINE) == 376


DNA = st.text(alphabet="ACGT", min_size=1, max_size=120).map(str.encode)


@given(DNA, DNA, st.sampled_from([(-3, -1), (-5, -2), (-2, -1), (-4, 0)]))
@example(b"ACGT", b"TTTTTTTTACG", (-3, -1))
def test_prepared_by_either_kind_traces_like_the_cigar_functions(q, tg, gaps):
    kw = {"gap_open_score": gaps[0], "gap_extend_score": gaps[1]}
    for prepare in (True, False):
        prepared = PREPARE[prepare](q, tg, **kw)
        for trace in (True, False):
            assert PREPARED[trace](prepared) == CIGAR[trace](q, tg, **kw), (prepare, trace)


@pytest.mark.parametrize("fn", ALL_PAIR_FUNCTIONS, ids=lambda f: f.__name__)
@pytest.mark.parametrize("kw", [{}, {"gap_score": 0}, {"gap_score": 1}, AFFINE])
@pytest.mark.parametrize("make", [iter, lambda s: (c for c in s)], ids=["iterator", "generator"])
def test_one_shot_sides_are_read_once(fn, kw, make):
    q, tg = "GATTACAGATTACA" * 3, "GCATTACAGTTACA" * 3

    def run(a, b):
        got = fn(a, b, **kw)
        return PREPARED[fn is m._prepare_smith_waterman_affine_cigar](got) if (
            fn in PREPARE.values()) else got

    assert run(make(q), make(tg)) == run(list(q), list(tg))


class Drained(Exception):
    pass


def raise_at_first():
    raise Drained
    yield


@pytest.mark.parametrize("fn", ALL_PAIR_FUNCTIONS, ids=lambda f: f.__name__)
def test_a_bad_query_is_refused_before_a_one_shot_target_is_read(fn):
    with pytest.raises(TypeError) as e:
        fn(3.5, raise_at_first())
    assert str(e.value) == "query must be bytes, str, or a sequence of immutable hashable objects"
    with pytest.raises(Drained):
        fn(raise_at_first(), 3.5)
    with pytest.raises(TypeError) as e:
        fn(iter("AC"), 3.5)
    assert str(e.value) == "target must be bytes, str, or a sequence of immutable hashable objects"


def overcommit_refuses_large_requests():
    try:
        with open("/proc/sys/vm/overcommit_memory") as f:
            return f.read().strip() in ("0", "2")
    except OSError:
        return False


@pytest.mark.skipif(not overcommit_refuses_large_requests(), reason="the system grants any request")
# ASan's operator new reports a request it cannot serve and aborts instead of throwing.
@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""), reason="under AddressSanitizer")
@pytest.mark.parametrize("local", [True, False])
def test_a_checkpoint_store_beyond_memory_is_refused_before_any_row(local):
    # The store is about 2.83 n^1.5 bytes for 32-bit cells: sized to four times what the machine
    # has, so it is refused at once rather than filled for hours.
    memory = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES")
    n = int((4 * memory / 2.83) ** (2 / 3))
    side = b"ACGT" * (n // 4)
    with pytest.raises(MemoryError):
        CHECKPOINTED[local](side, side[::-1], gap_open_score=-3, gap_extend_score=-1)
