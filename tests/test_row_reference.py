"""The NumPy row oracles against the plain full-matrix ones, so that the long-input tests rest
on reference.py and on nothing of the module's."""

from hypothesis import given
from hypothesis import strategies as st

import reference
import row_reference

short = st.integers(1, 4).flatmap(lambda k: st.lists(st.integers(0, k - 1), max_size=14))
scores = st.integers(-4, 4)


@given(a=short, b=short)
def test_edit_distances(a, b):
    assert row_reference.levenshtein(a, b) == reference.levenshtein(a, b)
    assert row_reference.osa(a, b) == reference.osa(a, b)
    assert row_reference.indel(a, b) == reference.indel(a, b)
    assert row_reference.true_damerau_levenshtein(a, b) == reference.true_damerau_levenshtein(a, b)


@given(a=short, b=short, match=scores, mismatch=scores, gap_open=scores, gap_extend=scores)
def test_alignment_scores(a, b, match, mismatch, gap_open, gap_extend):
    for local in (True, False):
        got = row_reference.alignment_score(a, b, match, mismatch, gap_open, gap_extend,
                                            local=local)
        assert got == reference.affine_alignment_score(a, b, match, mismatch, gap_open,
                                                       gap_extend, local=local)
        linear = row_reference.alignment_score(a, b, match, mismatch, gap_open, gap_open,
                                               local=local)
        assert linear == reference.linear_alignment_score(a, b, match, mismatch, gap_open,
                                                          local=local)


@given(a=short, b=short, match=scores, mismatch=scores, gap=scores)
def test_local_end_cell(a, b, match, mismatch, gap):
    score, _, query_end, _, target_end, _ = reference.linear_traceback(True, a, b, match,
                                                                       mismatch, gap)
    assert row_reference.local_end(a, b, match, mismatch, gap, gap) == (score, query_end,
                                                                        target_end)


def test_input_forms_keep_token_equality():
    assert row_reference.levenshtein(b"kitten", b"sitting") == 3
    assert row_reference.levenshtein("kitten", list("sitting")) == 3
    assert row_reference.levenshtein([1, (2,), "x"], [(2,), 1, "x"]) == 2
    assert row_reference.true_damerau_levenshtein(b"ca", b"abc") == 2
