import random

import numpy as np
import pytest
from hypothesis import example, given
from hypothesis import strategies as st

import reference as ref
import row_reference
from forms import BOUNDARY_LENGTHS, FORMS, OBJECTS, token_lists
from test_batch_calls import ClearsOnHash
from helpers import WIDTHS, Logged, allowed_widths, gap_kwargs
from messages import BAD_CAST, BOUND, BYTES_STR, NARROW, TARGETS
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t



def reference_score(local, a, b, match, mismatch, gap_open, gap_extend):
    if gap_open == gap_extend:
        return ref.linear_alignment_score(a, b, match, mismatch, gap_open, local=local)
    return ref.affine_alignment_score(a, b, match, mismatch, gap_open, gap_extend, local=local)


def score_function(local):
    return m.smith_waterman_score if local else m.needleman_wunsch_score


# --- one pair -------------------------------------------------------------------------------

@pytest.mark.parametrize(("fn", "query", "target", "kwargs", "expected"), [
    (m.smith_waterman_score, "ACGT", "AGT", {}, 5),
    (m.needleman_wunsch_score, "ACGT", "AGT", {}, 5),
    (m.smith_waterman_score, b"GATTACA", b"GCATGCU", {}, 5),
    (m.smith_waterman_score, "ACGT", "AGT", {"gap_open_score": -2}, 4),
    (m.smith_waterman_score, b"ACGT", b"AGT", {"gap_open_score": -3, "gap_extend_score": -1}, 4),
    (m.needleman_wunsch_score, b"ACGT", b"AGT", {"gap_open_score": -3, "gap_extend_score": -1}, 3),
    (m.needleman_wunsch_score, "AAA", "A", {"gap_open_score": -3, "gap_extend_score": -1}, -2),
    (m.needleman_wunsch_score, "", "ABC", {"gap_open_score": -3, "gap_extend_score": -1}, -5),
    (m.needleman_wunsch_score, "AB", "", {"gap_open_score": -3, "gap_extend_score": -1}, -4),
    (m.needleman_wunsch_score, "", "", {"gap_open_score": -3, "gap_extend_score": -1}, 0),
    (m.smith_waterman_score, "", "ABC", {"gap_open_score": -3, "gap_extend_score": -1}, 0),
    (m.smith_waterman_score, "AB", "", {}, 0),
    (m.needleman_wunsch_score, "", "abc", {"gap_score": -2}, -6),
    (m.needleman_wunsch_score, "", "", {"gap_score": -2}, 0),
    (m.needleman_wunsch_score, "ABCBDAB", "BDCABA",
     {"match_score": 3, "mismatch_score": -1, "gap_score": 0}, 12),
    (m.smith_waterman_score, ["a", 1, None], ("a", None), {}, 3),
], ids=["sw", "nw", "sw-gattaca", "open-alone-is-linear", "sw-affine", "nw-affine",
        "nw-affine-long-gap", "nw-affine-empty-query", "nw-affine-empty-target",
        "nw-affine-both-empty", "sw-affine-empty", "sw-empty", "nw-empty-query", "nw-both-empty",
        "nw-lcs", "objects"])
def test_score(fn, query, target, kwargs, expected):
    assert fn(query, target, **kwargs) == expected


def test_extend_alone_takes_the_affine_route():
    # gap_open falls back to gap_score (-1) with gap_extend -3. A gap_open above gap_extend lets
    # the recurrence score a long gap as several opened ones, so this equals the linear score.
    q, tg = "AAAACCGTTTT", "AAAAGTTTT"
    for local in (True, False):
        got = score_function(local)(q, tg, gap_extend_score=-3)
        assert got == ref.affine_alignment_score(q, tg, 2, -1, -1, -3, local=local)
        assert got == ref.linear_alignment_score(q, tg, 2, -1, -1, local=local)
    assert m.smith_waterman_score(q, tg, gap_extend_score=-3) == 16
    assert m.smith_waterman_score(q, tg, gap_open_score=-3, gap_extend_score=-1) == 8 - 4 + 10


def test_affine_huge_gap_open_keeps_the_real_optimum():
    # One mismatch and a gap of two: -1 + (-2**60 - 1). A sentinel at -2**61 that swallows every
    # value at or below -2**60 would report -2**61 here.
    expected = -(2**60) - 2
    got = m.needleman_wunsch_score("ABC", "D", match_score=1, mismatch_score=-1,
                                   gap_open_score=-(2**60), gap_extend_score=-1)
    assert got == expected
    assert got == ref.affine_alignment_score("ABC", "D", 1, -1, -(2**60), -1, local=False)
    # Near the largest bound, (3 + 3) x 2**60: the best is one gap on each side.
    huge = dict(match_score=1, mismatch_score=-(2**60), gap_open_score=-(2**60),
                gap_extend_score=-1)
    assert m.needleman_wunsch_score("ABC", "EFG", **huge) == -(2**61) - 4
    assert m.needleman_wunsch_scores("ABC", ["EFG"], **huge).tolist() == [-(2**61) - 4]


@pytest.mark.parametrize(("kwargs", "expected"), [
    ({"match_score": True}, 1 + 1 + 1 - 1),  # bool is an int
    ({"match_score": "3"}, 3 + 3 + 3 - 1),  # int() of a str
    ({"width": "16"}, 5),
    ({"gap_open_score": "-2"}, 4),
], ids=["bool", "str-int", "str-width", "str-gap"])
def test_argument_conversion(kwargs, expected):
    assert m.smith_waterman_score("ACGT", "AGT", **kwargs) == expected


@pytest.mark.parametrize(("kwargs", "error", "message"), [
    ({"width": 8.5}, RuntimeError, BAD_CAST),
    ({"width": -1}, RuntimeError, BAD_CAST),
    ({"width": 2**32}, RuntimeError, BAD_CAST),
    ({"gap_open_score": 1.5}, RuntimeError, BAD_CAST),
    ({"gap_extend_score": 2**63}, RuntimeError, BAD_CAST),
    ({"width": 7}, ValueError, "width must be None, 0, 8, 16, 32, or 64"),
    ({"match_score": 2**62}, OverflowError, BOUND),
], ids=["float-width", "negative-width", "huge-width", "float-gap", "huge-gap", "bad-width",
        "bound"])
def test_argument_errors(kwargs, error, message):
    for fn in (m.smith_waterman_score, m.needleman_wunsch_score):
        with pytest.raises(error) as e:
            fn("ACGT", "AGT", **kwargs)
        assert str(e.value) == message


@pytest.mark.parametrize("fn", [m.smith_waterman_score, m.needleman_wunsch_score,
                                m.smith_waterman_scores, m.needleman_wunsch_scores])
def test_conversion_order(fn):
    # width, then gap_open_score, then gap_extend_score; the first failure stops the call.
    log = []
    gap_open, gap_extend = Logged(log, "open", -2), Logged(log, "extend", -1)
    with pytest.raises(RuntimeError):
        fn("A", "A", width=1.5, gap_open_score=gap_open, gap_extend_score=gap_extend)
    assert log == []
    with pytest.raises(RuntimeError):
        fn("A", "A", width=Logged(log, "width", 0), gap_open_score=1.5, gap_extend_score=gap_extend)
    assert log == ["width"]
    log.clear()
    fn("A", "A", width=Logged(log, "width", 0), gap_open_score=gap_open, gap_extend_score=gap_extend)
    assert log == ["width", "open", "extend"]


def test_conversion_errors_come_before_input_errors():
    with pytest.raises(RuntimeError) as e:
        m.smith_waterman_score(b"A", "A", gap_extend_score=0.5)
    assert str(e.value) == BAD_CAST
    with pytest.raises(TypeError) as e:
        m.smith_waterman_score(b"A", "A")
    assert str(e.value) == BYTES_STR


@pytest.mark.parametrize("fn", [m.smith_waterman_score, m.needleman_wunsch_score])
def test_typed_scores_refuse_float_and_none(fn):
    for kwargs in ({"match_score": 2.0}, {"gap_score": None}):
        with pytest.raises(TypeError) as e:
            fn("A", "A", **kwargs)
        assert "incompatible function arguments" in str(e.value)
    with pytest.raises(TypeError):
        fn("A", "A", 2)  # the scores are keyword-only
    with pytest.raises(TypeError):
        fn(None, "A")


def test_forced_width_narrower_than_the_bound():
    with pytest.raises(ValueError) as e:
        m.smith_waterman_score("ACGT", "A" * 60, width=8)  # bound (4 + 60) x 2 = 128
    assert str(e.value) == NARROW
    assert m.smith_waterman_score("ACGT", "A" * 60, width=16) == 2


# --- differential tests against the full-matrix references ---------------------------------

SCORE_SETS = [
    (2, -1, -1, -1),
    (1, -1, 0, 0),  # gaps are free: the LCS closed form
    (3, -1, 0, 0),
    (2, 2, -1, -1),  # equal match and mismatch
    (-1, -1, 2, 2),  # positive gaps
    (1, -1, 1, 1),
    (1, 3, -1, -1),  # mismatch above match
    (0, 0, 0, 0),
    (5, -4, -3, -1),  # gap_open below gap_extend: the usual affine shape
    (2, -1, -1, -3),  # gap_open above gap_extend
    (2, -3, 1, -1),  # positive gap_open
    (2, -1, -5, 0),
    (1, -1, -(2**55), -1),  # totals near the bottom of the 64-bit range
]

ALPHABET_SIZES = [2, 4, 8, 20]


def renderings(tokens, alphabet_size):
    """The same sequence in every input form that keeps its tokens distinct."""
    for name, render in FORMS.items():
        if name != "objects" or alphabet_size <= len(OBJECTS):
            yield name, render(tokens)


@st.composite
def alignment_cases(draw):
    size = draw(st.sampled_from(ALPHABET_SIZES))
    sequences = token_lists(size, lengths=BOUNDARY_LENGTHS[:9], max_random=100)
    return size, draw(sequences), draw(sequences), draw(st.sampled_from(SCORE_SETS))


@pytest.mark.parametrize("local", [True, False], ids=["sw", "nw"])
@given(case=alignment_cases())
@example(case=(4, [0, 1, 2, 3], [0, 2, 3], (2, -1, -3, -1)))
@example(case=(4, [0] * 65, [0] * 64, (2, -1, -1, -1)))
def test_scores_match_the_reference(local, case):
    size, query, target, scores = case
    expected = reference_score(local, query, target, *scores)
    fn = score_function(local)
    match, mismatch, gap_open, gap_extend = scores
    kwargs = dict(match_score=match, mismatch_score=mismatch, **gap_kwargs(gap_open, gap_extend))
    for (name, q), (_, tg) in zip(renderings(query, size), renderings(target, size)):
        assert fn(q, tg, **kwargs) == expected, name
        for width in allowed_widths(q, tg, *scores):
            assert fn(q, tg, width=width, **kwargs) == expected, (name, width)


# --- kernels and closed forms at an explicit width ------------------------------------------

@pytest.mark.parametrize(("local", "query", "target", "scores", "expected"), [
    (True, b"", b"abc", (2, -1, -1), 0),
    (True, b"ab", b"abc", (1, 1, 1), 4),  # uniform score: 0 < s < 2 x gap
    (True, b"ab", b"abc", (3, 3, 1), 7),  # s >= 2 x gap
    (True, b"ab", b"abc", (-2, -2, 1), 4),  # s <= 0 < gap
    (True, b"ab", b"abc", (-1, -2, 1), None),
    (True, b"ab", b"abc", (-1, -2, -1), 0),
    (True, b"abc", b"xyz", (2, -1, -1), 0),  # no shared token
    (True, b"abc", b"xbz", (2, -1, -1), None),
    (True, b"ACGT", b"AGT", (2, -1, -1), None),
    (True, b"ABCBDAB", b"BDCABA", (3, -1, 0), 12),
    (False, b"ABCBDAB", b"BDCABA", (3, -1, 0), 12),
    (False, b"", b"abc", (2, -1, -2), -6),
    (False, b"ab", b"abc", (-5, -5, -1), -5),
    (False, b"ab", b"abc", (2, 2, -1), 3),
    (False, b"abcd", b"abcd", (2, -1, -1), 8),
    (False, b"abcd", b"abcd", (2, -1, 1), None),
    (False, b"ACGT", b"AGT", (2, -1, -1), None),
], ids=["sw-empty", "sw-uniform-small", "sw-uniform-large", "sw-uniform-negative",
        "sw-negative-positive-gap", "sw-negative", "sw-disjoint", "sw-shared", "sw-kernel",
        "sw-lcs", "nw-lcs", "nw-empty", "nw-uniform-negative", "nw-uniform", "nw-equal",
        "nw-equal-positive-gap", "nw-kernel"])
def test_closed_form(local, query, target, scores, expected):
    closed = t.smith_waterman_score_closed_form if local else t.needleman_wunsch_score_closed_form
    for width in WIDTHS:
        assert closed(list(query), list(target), *scores, width) == expected


def test_kernels_on_the_worked_example():
    q, tg = list(b"ACGT"), list(b"AGT")
    for width in WIDTHS:
        assert t.smith_waterman_linear_score(q, tg, 2, -1, -1, width) == 5
        assert t.needleman_wunsch_linear_score(q, tg, 2, -1, -1, width) == 5
        assert t.smith_waterman_affine_score(q, tg, 2, -1, -3, -1, width) == 4
        assert t.needleman_wunsch_affine_score(q, tg, 2, -1, -3, -1, width) == 3


# The 8- and 16-bit kernels sweep 16 and 8 rows at a time: both sides around those counts, so
# full and partial sweeps meet targets shorter and longer than a sweep.
@pytest.mark.parametrize("n", [1, 7, 8, 9, 15, 16, 17, 31, 33])
@pytest.mark.parametrize("scores", [(2, -1, -1), (1, 1, -1), (-1, 1, 1), (1, -2, 0)])
def test_kernels_across_sweep_sizes(n, scores):
    rng = random.Random(n)
    for m_ in [0, 1, 7, 8, 9, 15, 16, 17, 31, 33]:
        q = [rng.randrange(3) for _ in range(n)]
        tg = [rng.randrange(3) for _ in range(m_)]
        kernel_width = t.choose_width((n + m_) * max(map(abs, scores)), 2, 0)
        for local, kernel in ((True, t.smith_waterman_linear_score),
                              (False, t.needleman_wunsch_linear_score)):
            expected = ref.linear_alignment_score(q, tg, *scores, local=local)
            for width in WIDTHS:
                if width >= kernel_width:
                    assert kernel(q, tg, *scores, width) == expected, (local, m_, width)


@pytest.mark.parametrize("width", WIDTHS[1:])
def test_shared_token_rule_gives_up_on_tokens_above_a_byte(width):
    for q, tg in (([300, 1], [2, 3]), ([1, 2], [3, 300, 4])):
        assert t.smith_waterman_score_closed_form(q, tg, 2, -1, -1, width) is None
        assert t.smith_waterman_linear_score(q, tg, 2, -1, -1, width) == 0


@st.composite
def kernel_cases(draw):
    token_range = draw(st.sampled_from([1, 3, 300]))
    tokens = st.lists(st.integers(0, token_range), max_size=draw(st.sampled_from([8, 70])))
    query, target = draw(tokens), draw(tokens)
    if draw(st.booleans()):
        target = list(query)
    scores = draw(st.tuples(*[st.integers(-3, 3)] * 3))
    return query, target, scores


@given(case=kernel_cases())
def test_every_closed_form_equals_its_kernel(case):
    query, target, (match, mismatch, gap) = case
    bound = (len(query) + len(target)) * max(abs(match), abs(mismatch), abs(gap))
    largest = max(query + target, default=0)
    kernels = [
        (t.smith_waterman_score_closed_form, t.smith_waterman_linear_score,
         t.smith_waterman_affine_score),
        (t.needleman_wunsch_score_closed_form, t.needleman_wunsch_linear_score,
         t.needleman_wunsch_affine_score),
    ]
    for width in WIDTHS:
        if width < t.choose_width(bound, largest, 0):
            continue
        for closed, linear, affine in kernels:
            score = linear(query, target, match, mismatch, gap, width)
            assert affine(query, target, match, mismatch, gap, gap, width) == score
            value = closed(query, target, match, mismatch, gap, width)
            assert value is None or value == score


@given(n=st.integers(0, 200), m_=st.integers(0, 200), s=st.integers(-4, 4), gap=st.integers(-4, 4))
def test_uniform_score_equals_the_reference(n, m_, s, gap):
    if n * m_ > 2000:
        n, m_ = n % 40, m_ % 40
    expected = ref.linear_alignment_score([0] * n, [1] * m_, s, s, gap, local=True)
    assert t.smith_waterman_uniform_score(n, m_, s, gap) == expected


@pytest.mark.parametrize("width", WIDTHS)
@given(data=st.data())
def test_lcs_length(width, data):
    length = st.sampled_from([0, 1, 5, 63, 64, 65, 127, 128, 129])
    symbols = st.integers(0, data.draw(st.sampled_from([1, 3, 250])))
    a = data.draw(st.lists(symbols, min_size=data.draw(length), max_size=129))
    b = data.draw(st.lists(symbols, max_size=data.draw(length)))
    assert t.lcs_length(a, b, width) == ref.lcs_length(a, b)


def test_lcs_carries_cross_words():
    assert t.lcs_length(list(b"ABCBDAB"), list(b"BDCABA"), 8) == 4
    for width in WIDTHS:
        assert t.lcs_length([7] * 70, [7] * 70, width) == 70
        assert t.lcs_length([7] * 130, [7] * 65, width) == 65


# --- batch scores ---------------------------------------------------------------------------

BATCHES = [(m.smith_waterman_scores, m.smith_waterman_score),
           (m.needleman_wunsch_scores, m.needleman_wunsch_score)]


def test_batch_scores():
    got = m.smith_waterman_scores("ACGT", ["AGT", "", "ACGT"])
    assert got.dtype == np.int64 and got.shape == (3,)
    assert got.tolist() == [5, 0, 8]
    empty = m.needleman_wunsch_scores("ACGT", [])
    assert empty.dtype == np.int64 and empty.shape == (0,)
    assert m.smith_waterman_scores("ab", "ab").tolist() == [2, 2]  # a str is a sequence of str


@pytest.mark.parametrize(("batch", "single"), BATCHES, ids=["sw", "nw"])
def test_batch_reads_a_one_shot_query_once(batch, single):
    targets = ["AGT", "ACGT", "GT"]
    expected = [single("ACGT", x) for x in targets]
    assert batch(iter("ACGT"), targets).tolist() == expected
    assert batch("ACGT", (x for x in targets)).tolist() == expected


@pytest.mark.parametrize(("batch", "single"), BATCHES, ids=["sw", "nw"])
def test_batch_errors(batch, single):
    with pytest.raises(TypeError) as e:
        batch("ACGT", 5)
    assert str(e.value) == TARGETS
    with pytest.raises(RuntimeError) as e:
        batch("ACGT", 5, width=1.5)  # the width is converted before the targets are read
    assert str(e.value) == BAD_CAST
    with pytest.raises(TypeError) as e:
        batch("ACGT", ["AGT", b"AGT"])
    assert str(e.value) == BYTES_STR
    with pytest.raises(ValueError) as e:
        batch("ACGT", ["AGT", "A" * 60], width=8)
    assert str(e.value) == NARROW
    assert batch("ACGT", ["AGT", "A" * 60]).tolist() == [single("ACGT", "AGT"),
                                                          single("ACGT", "A" * 60)]


@pytest.mark.parametrize(("batch", "single"), BATCHES, ids=["sw", "nw"])
@given(query=st.text("ACG", max_size=70), targets=st.lists(st.text("ACGT", max_size=70), max_size=6),
       scores=st.sampled_from(SCORE_SETS), width=st.sampled_from([None, 32, 64]))
def test_batch_equals_single_pairs(batch, single, query, targets, scores, width):
    match, mismatch, gap_open, gap_extend = scores
    kwargs = dict(match_score=match, mismatch_score=mismatch, width=width,
                  **gap_kwargs(gap_open, gap_extend))
    try:
        expected = [single(query, x, **kwargs) for x in targets]
    except ValueError as e:  # a forced width below the bound of one target
        with pytest.raises(ValueError) as batch_error:
            batch(query, targets, **kwargs)
        assert str(batch_error.value) == str(e)
        return
    assert batch(query, targets, **kwargs).tolist() == expected
    local = single is m.smith_waterman_score
    assert expected == [row_reference.alignment_score(query, x, *scores, local=local)
                        for x in targets]


# --- top k ----------------------------------------------------------------------------------

def test_top_k():
    targets = ["AGT", "", "ACGT", "T"]
    assert m.smith_waterman_top_k("ACGT", targets, k=2) == [("AGT", 5, 0), ("ACGT", 8, 2)]
    assert m.smith_waterman_top_k("ACGT", targets, k=10) == [
        ("AGT", 5, 0), ("", 0, 1), ("ACGT", 8, 2), ("T", 2, 3)]
    got = m.smith_waterman_top_k("ACGT", targets)
    assert all(item is target for (item, _, _), target in zip(got, targets))


def test_top_k_errors():
    # The targets are read before the width is converted, unlike the batch functions.
    with pytest.raises(TypeError) as e:
        m.smith_waterman_top_k("ACGT", 5, width=1.5)
    assert str(e.value) == TARGETS
    with pytest.raises(RuntimeError) as e:
        m.smith_waterman_top_k("ACGT", ["A"], width=1.5)
    assert str(e.value) == BAD_CAST
    # k = 0 still scores every target.
    assert m.smith_waterman_top_k("ACGT", ["A", "C"], k=0) == []
    with pytest.raises(TypeError) as e:
        m.smith_waterman_top_k("ACGT", ["A", b"C"], k=0)
    assert str(e.value) == BYTES_STR
    for k in (-1, 1.0):
        with pytest.raises(TypeError) as e:
            m.smith_waterman_top_k("ACGT", ["A"], k=k)
        assert "incompatible function arguments" in str(e.value)


@given(query=st.text("ACG", max_size=30), targets=st.lists(st.text("ACGT", max_size=30), max_size=12),
       k=st.integers(0, 14), scores=st.sampled_from(SCORE_SETS[:9]))
def test_top_k_selects_from_the_batch_scores(query, targets, k, scores):
    match, mismatch, gap_open, gap_extend = scores
    kwargs = dict(match_score=match, mismatch_score=mismatch, **gap_kwargs(gap_open, gap_extend))
    batch = m.smith_waterman_scores(query, targets, **kwargs).tolist()
    expected = ref.top_k(targets, batch, k, True)
    assert m.smith_waterman_top_k(query, targets, k=k, **kwargs) == expected


@pytest.mark.parametrize("fn", [m.smith_waterman_scores, m.needleman_wunsch_scores,
                                m.smith_waterman_top_k])
def test_targets_emptied_while_scoring(fn):
    targets = []
    targets.extend([[ClearsOnHash(targets)]] + [["a", "b"]] * 40)
    got = fn(["a", "b"], targets)
    scores = got.tolist() if hasattr(got, "tolist") else [score for _, score, _ in got]
    assert len(scores) == 5 if fn is m.smith_waterman_top_k else len(scores) == 41
    assert scores[-1] == 4
