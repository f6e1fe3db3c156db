"""Exact texts of the banded, prepared, Hirschberg and linear-space local routes, and the order in
which the CIGAR functions convert their arguments."""

import pytest
from forms import FORMS
from hypothesis import example, given
from hypothesis import strategies as st
from reference import (
    hirschberg_ops,
    linear_space_local_cigar,
    profile_affine_banded,
    profile_affine_driver,
    profile_affine_traceback,
    profile_linear_traceback,
)
from test_cigar import ALL_PAIR_FUNCTIONS, CIGAR, PREPARE, PREPARED, kwargs_for, widths_for
from test_cigar_kernels import related_pair

from helpers import Logged as Recorded
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t

# Scores of every sign, so that positive gap-open and gap-extend values are traced too.
any_scores = st.tuples(
    st.integers(-2, 4), st.integers(-4, 2), st.integers(-6, 2), st.integers(-4, 2)
)
banded_pair = related_pair(min_len=33, max_len=110, alphabet=3)


@given(banded_pair, any_scores, st.booleans(), st.sampled_from([0, 0, -1, 1]))
@example(([0] * 40, [0] * 20 + [1] * 20), (2, -1, -3, -1), True, 0)
def test_banded_text_is_the_bands_own_walk(pair, scores, local, miss):
    # Aimed at the optimum, or just off it (then declined, or empty for a local target <= 0).
    q, tg = pair
    width = widths_for(len(q), len(tg), *scores)[0]
    expected = profile_affine_traceback(q, tg, *scores, local)[1] + miss
    got = t.affine_engine("banded", local, q, tg, *scores, width, expected)
    assert (None if got is None else tuple(got)) == profile_affine_banded(q, tg, *scores, local, expected)


@given(banded_pair, st.sampled_from(list(FORMS)), any_scores, st.booleans())
def test_affine_cigar_is_the_drivers_text(pair, form, scores, local):
    a, b = pair
    q, tg = FORMS[form](a), FORMS[form](b)
    match, mismatch, gap_open, gap_extend = scores
    if gap_open == gap_extend:
        gap_extend -= 1
    kw = kwargs_for(match, mismatch, gap_open, gap_extend)
    expected = profile_affine_driver(a, b, match, mismatch, gap_open, gap_extend, local)[0]
    assert CIGAR[local](q, tg, **kw) == expected
    # Prepared with the same scores: the stored optimum is the band's target.
    assert PREPARED[local](PREPARE[local](q, tg, **kw)) == expected


@given(banded_pair, any_scores, st.booleans())
def test_prepared_record_is_traced_by_the_function_that_reads_it(pair, scores, local):
    # The stored score is the preparing kind's: the other kind's trace finds its own optimum.
    q, tg = pair
    prepared = PREPARE[local](q, tg, **kwargs_for(*scores))
    got = PREPARED[not local](prepared)
    assert got == profile_affine_driver(q, tg, *scores, not local)[0]


@given(related_pair(max_len=150, alphabet=3), st.integers(-1, 3), st.integers(-3, 1), st.integers(-3, 0))
@example(([0, 1], [0, 1] * 1024), 2, -1, -1)  # 4096 cells: the base case
@example(([0, 1], [1, 0] * 1024 + [1]), 2, -1, -1)  # 4098 cells: split
@example(([1], [0, 1, 2] * 700), 2, -1, -1)  # one query token: the base case at any length
def test_hirschberg_text(pair, match, mismatch, gap):
    q, tg = pair
    for width in widths_for(len(q), len(tg), match, mismatch, gap):
        assert t.linear_engine("hirschberg", q, tg, match, mismatch, gap, width) == hirschberg_ops(
            q, tg, match, mismatch, gap)


@given(related_pair(max_len=150, alphabet=3), st.sampled_from(list(FORMS)), st.integers(-1, 3),
       st.integers(-3, 1), st.integers(-3, 0))
@example(([0], [0, 0]), "bytes", 2, -1, 0)
def test_trade_cigar_text(pair, form, match, mismatch, gap):
    a, b = pair
    q, tg = FORMS[form](a), FORMS[form](b)
    expected = linear_space_local_cigar(a, b, match, mismatch, gap)
    if expected is None:
        expected = profile_linear_traceback(a, b, match, mismatch, gap, True)[0]
    kw = {"match_score": match, "mismatch_score": mismatch, "gap_score": gap}
    assert m.smith_waterman_trade_cigar(q, tg, **kw) == expected


@pytest.mark.parametrize("fn", ALL_PAIR_FUNCTIONS, ids=lambda f: f.__name__)
def test_arguments_convert_in_order_before_any_input_is_read(fn):
    log = []
    kw = {name: Recorded(log, name, value) for name, value in [
        ("match_score", 2), ("mismatch_score", -1), ("gap_score", -1), ("width", 16),
        ("gap_open_score", -3), ("gap_extend_score", -1)]}
    with pytest.raises(TypeError) as e:
        fn(b"AC", "AC", **kw)
    assert str(e.value) == "bytes and str inputs cannot be aligned directly against each other"
    assert log == ["match_score", "mismatch_score", "gap_score", "width", "gap_open_score",
                   "gap_extend_score"]
    # A width that fails its conversion stops the call before the gap scores are read.
    log.clear()
    kw["width"] = Recorded(log, "width", -1)
    with pytest.raises(RuntimeError) as e:
        fn("AC", "AC", **kw)
    assert str(e.value) == "std::bad_cast"
    assert log == ["match_score", "mismatch_score", "gap_score", "width"]
