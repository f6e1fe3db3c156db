import pytest
from forms import FORMS, token_lists
from hypothesis import given
from hypothesis import strategies as st

import row_reference
from messages import SYMBOLS as TOO_MANY
from quendal_seqs import _generic as m

LINEAR_ONLY = (
    "prepared Farrar scoring currently requires linear gaps; gap_open_score and gap_extend_score must match"
)

SCORE_SETS = [
    {},
    {"match_score": 3, "mismatch_score": -2, "gap_score": -2},
    {"gap_open_score": -3, "gap_extend_score": -1},
    {"gap_open_score": -1, "gap_extend_score": -3},
    {"match_score": 1, "mismatch_score": 1, "gap_score": 1},
    {"match_score": 2, "mismatch_score": -1, "gap_score": 0},
    {"match_score": 1, "mismatch_score": 2, "gap_score": -1},
    {"match_score": 5, "mismatch_score": -3, "gap_score": -4, "width": 64},
]


@pytest.mark.parametrize(
    ("query", "target", "kw", "expected"),
    [
        ("ACGT", "AGT", {}, 5),
        ("ACGT", "AGT", {"gap_open_score": -3, "gap_extend_score": -1}, 4),  # affine route
        (b"abc", b"xyz", {}, 0),  # no shared byte: closed form
        ("", "ACGT", {}, 0),
    ],
)
def test_farrar_score(query, target, kw, expected):
    assert m.smith_waterman_farrar_score(query, target, **kw) == expected


def test_farrar_scores_batch():
    assert m.smith_waterman_farrar_scores("ACGT", ["AGT", "", "ACGT"]).tolist() == [5, 0, 8]
    with pytest.raises(TypeError) as e:
        m.smith_waterman_farrar_scores("ACGT", 5)
    assert str(e.value) == "targets must be a sequence of target sequences"


def reference_score(a, b, kw):
    gap_open = kw.get("gap_open_score", kw.get("gap_score", -1))
    gap_extend = kw.get("gap_extend_score", gap_open)
    return row_reference.alignment_score(a, b, kw.get("match_score", 2),
                                         kw.get("mismatch_score", -1), gap_open, gap_extend,
                                         local=True)


@given(token_lists(alphabet=5, max_random=80), token_lists(alphabet=5, max_random=80),
       st.sampled_from(list(FORMS)), st.sampled_from(SCORE_SETS))
def test_farrar_equals_smith_waterman_score(a, b, form, kw):
    q, t = FORMS[form](a), FORMS[form](b)
    expected = reference_score(a, b, kw)
    assert m.smith_waterman_score(q, t, **kw) == expected
    assert m.smith_waterman_farrar_score(q, t, **kw) == expected
    assert m.smith_waterman_farrar_scores(q, [t, q], **kw).tolist() == [
        expected, reference_score(a, a, kw)]
    if "gap_open_score" not in kw:
        prepared = m._prepare_smith_waterman_farrar_score(q, t, **kw)
        assert m._smith_waterman_farrar_score_prepared(prepared) == expected


def test_prepared_score_is_reusable():
    prepared = m._prepare_smith_waterman_farrar_score("ACGT", "AGT")
    assert type(prepared).__name__ == "_PreparedSmithWatermanFarrarScore"
    assert m._smith_waterman_farrar_score_prepared(prepared) == 5
    assert m._smith_waterman_farrar_score_prepared(prepared=prepared) == 5


def test_prepared_needs_linear_gaps():
    with pytest.raises(ValueError) as e:
        m._prepare_smith_waterman_farrar_score("ACGT", "AGT", gap_open_score=-3, gap_extend_score=-1)
    assert str(e.value) == LINEAR_ONLY
    prepared = m._prepare_smith_waterman_farrar_score("ACGT", "AGT", gap_open_score=-2)
    assert m._smith_waterman_farrar_score_prepared(prepared) == m.smith_waterman_score("ACGT", "AGT", gap_score=-2)


@pytest.mark.parametrize("bad", [None, "x", object()])
def test_prepared_refuses_other_objects(bad):
    with pytest.raises(TypeError) as e:
        m._smith_waterman_farrar_score_prepared(bad)
    assert str(e.value).startswith("_smith_waterman_farrar_score_prepared(): incompatible function arguments")


def test_prepared_class_has_no_constructor():
    with pytest.raises(TypeError):
        type(m._prepare_smith_waterman_farrar_score("a", "a"))()


def test_257_distinct_symbols():
    query = "".join(chr(0x100 + i) for i in range(257))
    assert m.smith_waterman_score(query, query) == 2 * 257
    for call in (
        lambda: m.smith_waterman_farrar_score(query, "a"),
        lambda: m.smith_waterman_farrar_scores(query, ["a"]),
        lambda: m._prepare_smith_waterman_farrar_score(query, "a"),
    ):
        with pytest.raises(ValueError) as e:
            call()
        assert str(e.value) == TOO_MANY


@pytest.mark.parametrize(
    ("kw", "error", "message"),
    [
        ({"width": 8, "match_score": 100}, ValueError,
         "width cannot be narrower than the automatically selected kernel width"),
        ({"width": 3}, ValueError, "width must be None, 0, 8, 16, 32, or 64"),
        ({"width": 1.5}, RuntimeError, "std::bad_cast"),
        ({"gap_open_score": "x"}, RuntimeError, "std::bad_cast"),
    ],
)
def test_argument_errors(kw, error, message):
    for fn in (m.smith_waterman_farrar_score, m._prepare_smith_waterman_farrar_score):
        with pytest.raises(error) as e:
            fn("ab", "ab", **kw)
        assert str(e.value) == message


def test_bytes_against_str():
    with pytest.raises(TypeError) as e:
        m.smith_waterman_farrar_score(b"ab", "ab")
    assert str(e.value) == "bytes and str inputs cannot be aligned directly against each other"
