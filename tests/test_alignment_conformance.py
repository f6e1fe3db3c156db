"""Alignment entry points on pairs whose two sides come in different forms, and the order in
which every alignment entry point converts its arguments and reads its inputs."""

import pytest
from hypothesis import given
from hypothesis import strategies as st

import reference
from forms import token_lists
from helpers import Logged
from quendal_seqs import _generic as m
from test_paths import row

# Side forms that may meet in one pair. The str forms differ in storage kind (one byte, two,
# four) but still pair as str; bytes and str never meet (that pair is refused).
SIDES = {
    "bytes": lambda ts: bytes(97 + x for x in ts),
    "str": lambda ts: "".join(chr(97 + x) for x in ts),
    "ucs2": lambda ts: "".join("a" if x == 0 else chr(0x3B1 + x) for x in ts),
    "ucs4": lambda ts: "".join("a" if x == 0 else chr(0x1F600 + x) for x in ts),
    "ints": lambda ts: [97 + x for x in ts],
    "chars": lambda ts: tuple(chr(97 + x) for x in ts),
    "bytearray": lambda ts: bytearray(97 + x for x in ts),
}
STR_FORMS = {"str", "ucs2", "ucs4"}
side_pairs = st.tuples(st.sampled_from(sorted(SIDES)), st.sampled_from(sorted(SIDES))).filter(
    lambda p: not ("bytes" in p and STR_FORMS & set(p)))
SCORES = [(2, -1, -1, -1), (1, 1, -1, -1), (1, -1, 0, 0), (2, -3, -4, -1), (2, -1, -1, -3),
          (1, -1, -1, 0)]


def expected_row(side, other, start, ops, gap_letter):
    """The row of one side: bytes or str when both sides are of that type, else a tuple."""
    same_type = (isinstance(side, bytes) and isinstance(other, bytes)) or (
        isinstance(side, str) and isinstance(other, str))
    return row(side if same_type else list(side), list(side), start, ops, gap_letter)


@given(forms=side_pairs, q=token_lists(alphabet=3, lengths=[0, 1, 4, 9], max_random=12),
       tg=token_lists(alphabet=3, lengths=[0, 1, 4, 9], max_random=12),
       scores=st.sampled_from(SCORES), local=st.booleans())
def test_mixed_side_forms(forms, q, tg, scores, local):
    query, target = SIDES[forms[0]](q), SIDES[forms[1]](tg)
    match, mismatch, gap_open, gap_extend = scores
    kwargs = {"match_score": match, "mismatch_score": mismatch, "gap_open_score": gap_open,
              "gap_extend_score": gap_extend}
    # Items compare as the module's tokens do (by equality), so the sequences serve as they are.
    expected = reference.alignment_path(local, list(query), list(target), *scores)
    path = (m.smith_waterman_path if local else m.needleman_wunsch_path)(query, target, **kwargs)
    assert (path.score, path.query_start, path.query_end, path.target_start, path.target_end,
            path.operations) == expected
    ops = path.operations
    assert path.aligned_query == expected_row(query, target, path.query_start, ops, "I")
    assert path.aligned_target == expected_row(target, query, path.target_start, ops, "D")
    assert type(path.aligned_query) is type(expected_row(query, target, 0, "", "I"))
    info = (m.smith_waterman_path_info if local else m.needleman_wunsch_path_info)(
        query, target, **kwargs)
    assert info.cigar == reference.cigar(ops)
    score = (m.smith_waterman_score if local else m.needleman_wunsch_score)(query, target, **kwargs)
    assert score == expected[0]


# --- order of conversions and reads -------------------------------------------------------

SCORE_ORDER = ["match", "mismatch", "gap", "width", "open", "extend"]
PAIR = ["query", "target"]
BATCH = ["targets", "query", "target"]


@pytest.mark.parametrize(("fn", "batch", "order"), [
    (m.smith_waterman_score, False, SCORE_ORDER + PAIR),
    (m.needleman_wunsch_score, False, SCORE_ORDER + PAIR),
    (m.smith_waterman_path, False, SCORE_ORDER + PAIR),
    (m.smith_waterman_path_info, False, SCORE_ORDER + PAIR),
    (m.needleman_wunsch_path, False, SCORE_ORDER + PAIR),
    (m.needleman_wunsch_path_info, False, SCORE_ORDER + PAIR),
    (m.smith_waterman_farrar_score, False, SCORE_ORDER + PAIR),
    (m._prepare_smith_waterman_farrar_score, False, SCORE_ORDER + PAIR),
    (m.smith_waterman_scores, True, SCORE_ORDER + BATCH),
    (m.needleman_wunsch_scores, True, SCORE_ORDER + BATCH),
    (m.smith_waterman_farrar_scores, True, SCORE_ORDER + BATCH),
    # The top k alone takes its targets before width and gap scores.
    (m.smith_waterman_top_k, True,
     ["k", "match", "mismatch", "gap", "targets", "width", "open", "extend", "query", "target"]),
], ids=lambda v: getattr(v, "__name__", None))
def test_arguments_are_converted_in_order_before_any_input_is_read(fn, batch, order):
    log = []
    target = Logged(log, "target", [1, 2])
    kwargs = {name + ("_score" if name in ("match", "mismatch", "gap") else ""):
              Logged(log, name, value)
              for name, value in (("match", 2), ("mismatch", -1), ("gap", -1), ("width", 0))}
    kwargs["gap_open_score"] = Logged(log, "open", -2)
    kwargs["gap_extend_score"] = Logged(log, "extend", -2)
    if fn is m.smith_waterman_top_k:
        kwargs["k"] = Logged(log, "k", 1)
    second = Logged(log, "targets", [target]) if batch else target
    fn(Logged(log, "query", [1, 2]), second, **kwargs)
    assert log == order


def test_prepared_farrar_checks_linear_gaps_before_reading_the_inputs():
    with pytest.raises(ValueError) as e:
        m._prepare_smith_waterman_farrar_score(b"ab", "ab", gap_open_score=-3,
                                               gap_extend_score=-1)
    assert str(e.value) == ("prepared Farrar scoring currently requires linear gaps; "
                            "gap_open_score and gap_extend_score must match")
