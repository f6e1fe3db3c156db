import random
from itertools import groupby

import pytest
from hypothesis import given
from hypothesis import strategies as st

import reference
from forms import FORMS, token_lists
from helpers import LIMIT, WIDTHS, allowed_widths
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t

CELL_LIMIT = LIMIT
PATH_FUNCTIONS = {
    (True, False): m.smith_waterman_path,
    (True, True): m.smith_waterman_path_info,
    (False, False): m.needleman_wunsch_path,
    (False, True): m.needleman_wunsch_path_info,
}


def as_tuple(r):
    return (r.score, r.query_start, r.query_end, r.target_start, r.target_end, r.operations)


def replay(q, tg, path, match, mismatch, gap_open, gap_extend):
    """The operations consume both ranges exactly, "=" pairs equal tokens, "X" unequal ones, and
    rescoring gives the score. A gap run of L scores gap_open + (L - 1) x the better of
    gap_open and gap_extend, since the recurrence may open a long gap several times; only a run
    from (0, 0) along the border of a global matrix is one gap."""
    score, i, qe, j, te, ops = path
    total = 0
    for letter, group in groupby(ops):
        along_border = (i, j) == (0, 0)
        run = len(list(group))
        if letter in "=X":
            for _ in range(run):
                assert (q[i] == tg[j]) == (letter == "="), (letter, i, j)
                total += match if letter == "=" else mismatch
                i, j = i + 1, j + 1
        else:
            assert letter in "DI"
            extend = gap_extend if along_border else max(gap_open, gap_extend)
            total += gap_open + (run - 1) * extend
            if letter == "D":
                i += run
            else:
                j += run
    assert (i, j) == (qe, te)
    assert total == score


def row(form_of_input, side, start, ops, gap_letter):
    """The aligned row the module must render for one side."""
    items = []
    for letter in ops:
        if letter == gap_letter:
            items.append(None)
        else:
            items.append(side[start])
            start += 1
    if isinstance(form_of_input, bytes):
        return bytes(ord("-") if x is None else x for x in items)
    if isinstance(form_of_input, str):
        return "".join("-" if x is None else x for x in items)
    return tuple(items)


# --- Worked examples ----------------------------------------------------------------------


@pytest.mark.parametrize(
    ("fn", "query", "target", "kwargs", "expected", "rows"),
    [
        (m.smith_waterman_path, "heart", "earth", {}, (8, 1, 5, 0, 4, "===="), ("eart", "eart")),
        (m.needleman_wunsch_path, "GATTACA", "GCATGCU", {}, (4, 0, 7, 0, 7, "=I=D=X=X"),
         ("G-ATTACA", "GCA-TGCU")),
        (m.smith_waterman_path, b"ACGT", b"ACT", {}, (5, 0, 4, 0, 3, "==D="),
         (b"ACGT", b"AC-T")),
        (m.smith_waterman_path, [1, 2, 3, 4], [1, 2, 4], {}, (5, 0, 4, 0, 3, "==D="),
         ((1, 2, 3, 4), (1, 2, None, 4))),
        (m.smith_waterman_path, "abc", "xyz", {}, reference.EMPTY_PATH, ("", "")),
        (m.smith_waterman_path, b"AAAGGG", b"AAAXGGG",
         {"match_score": 2, "mismatch_score": -3, "gap_open_score": -4, "gap_extend_score": -1},
         (8, 0, 6, 0, 7, "===I==="), (b"AAA-GGG", b"AAAXGGG")),
        (m.smith_waterman_path, b"ACGT", b"ACT",
         {"match_score": 2, "mismatch_score": -3, "gap_open_score": -4, "gap_extend_score": -1},
         (4, 0, 2, 0, 2, "=="), (b"AC", b"AC")),
        (m.needleman_wunsch_path, b"ACGT", b"ACT",
         {"match_score": 2, "mismatch_score": -3, "gap_open_score": -4, "gap_extend_score": -1},
         (2, 0, 4, 0, 3, "==D="), (b"ACGT", b"AC-T")),
        # From the end the walk takes the diagonal while it explains the score.
        (m.needleman_wunsch_path, b"AAA", b"AA",
         {"match_score": 1, "mismatch_score": -1, "gap_open_score": -1, "gap_extend_score": 0},
         (1, 0, 3, 0, 2, "D=="), (b"AAA", b"-AA")),
        (m.needleman_wunsch_path, b"AB", b"",
         {"gap_open_score": -3, "gap_extend_score": -1}, (-4, 0, 2, 0, 0, "DD"), (b"AB", b"--")),
        (m.needleman_wunsch_path, b"", b"ABC",
         {"gap_open_score": -3, "gap_extend_score": -1}, (-5, 0, 0, 0, 3, "III"),
         (b"---", b"ABC")),
        (m.smith_waterman_path, b"ABC", b"ABD",
         {"match_score": -1, "mismatch_score": -2, "gap_open_score": -3, "gap_extend_score": -1},
         reference.EMPTY_PATH, (b"", b"")),
        (m.needleman_wunsch_path, "", "", {}, reference.EMPTY_PATH, ("", "")),
        (m.smith_waterman_path, "αβγ", "😀αβ", {}, (4, 0, 2, 1, 3, "=="), ("αβ", "αβ")),
    ],
    ids=["heart-earth", "gattaca", "acgt-act", "acgt-act-lists", "no-match", "affine-gap",
         "affine-gap-too-dear", "affine-global", "gap-in-front", "affine-empty-target",
         "affine-empty-query", "affine-nothing-positive", "both-empty", "wide-str"],
)
def test_worked_examples(fn, query, target, kwargs, expected, rows):
    r = fn(query, target, **kwargs)
    assert as_tuple(r) == expected
    assert (r.aligned_query, r.aligned_target) == rows
    assert type(r.aligned_query) is type(rows[0])


def test_path_info_of_the_gattaca_pair():
    p = m.needleman_wunsch_path_info("GATTACA", "GCATGCU")
    assert as_tuple(p) == (4, 0, 7, 0, 7, "=I=D=X=X")
    assert p.cigar == "1=1I1=1D1=1X1=1X"
    assert (p.matches, p.mismatches, p.insertions, p.deletions, p.aligned_length) == (4, 2, 1, 1, 8)
    empty = m.smith_waterman_path_info("abc", "xyz")
    assert as_tuple(empty) == reference.EMPTY_PATH and empty.cigar == ""
    assert (empty.matches, empty.mismatches, empty.insertions, empty.deletions,
            empty.aligned_length) == (0, 0, 0, 0, 0)


def test_huge_gap_open_keeps_the_real_optimum():
    # One mismatch and a gap of two beats every other alignment; no total is lost to the sentinel.
    kwargs = {"match_score": 1, "mismatch_score": -1, "gap_open_score": -2**60,
              "gap_extend_score": -1}
    r = m.needleman_wunsch_path(b"ABC", b"D", **kwargs)
    assert as_tuple(r) == (-2**60 - 2, 0, 3, 0, 1, "DDX")
    assert as_tuple(r) == reference.affine_traceback(False, b"ABC", b"D", 1, -1, -2**60, -1)
    assert t.path_rows(False, list(b"ABC"), list(b"D"), 64, 1, -1, -2**60, -1) == as_tuple(r)


@pytest.mark.parametrize(
    ("kwargs", "same_as"),
    [
        ({"gap_open_score": -3}, {"gap_score": -3}),
        ({"gap_open_score": -2, "gap_extend_score": -2}, {"gap_score": -2}),
        ({"gap_score": -3, "gap_extend_score": -3}, {"gap_score": -3}),
    ],
    ids=["open-only", "equal-pair", "extend-equals-gap"],
)
def test_equal_gap_scores_take_the_linear_route(kwargs, same_as):
    # gap 0 makes the linear closed form (LCS) answer; the affine walk would put the gap elsewhere
    query, target = "GATTACAGATTACA", "GCATGCUAC"
    assert as_tuple(m.smith_waterman_path(query, target, **kwargs)) == as_tuple(
        m.smith_waterman_path(query, target, **same_as))
    assert as_tuple(m.needleman_wunsch_path(query, target, **kwargs)) == reference.linear_path(
        False, query, target, 2, -1, same_as["gap_score"])


def test_different_gap_scores_take_the_affine_route():
    query, target = "AAAGGGTTTCA", "AAAXGGGTCA"
    r = m.needleman_wunsch_path(query, target, gap_open_score=-3, gap_extend_score=-1)
    assert as_tuple(r) == reference.affine_traceback(False, query, target, 2, -1, -3, -1)


@pytest.mark.parametrize(
    ("ops", "text"),
    [("", ""), ("=", "1="), ("=" * 10, "10="), ("==X=", "2=1X1="), ("D" * 100 + "I", "100D1I"),
     ("X" * 12345, "12345X")],
)
def test_cigar_from_ops(ops, text):
    assert t.cigar_from_ops(ops) == text


# --- Lone surrogates ----------------------------------------------------------------------

DECODE_ERROR = "'utf-8' codec can't decode byte 0xed in position 2: invalid continuation byte"


@pytest.mark.parametrize("fn", [m.smith_waterman_path, m.needleman_wunsch_path])
def test_lone_surrogate_inside_the_aligned_range(fn):
    with pytest.raises(UnicodeDecodeError) as e:
        fn("AC\ud800GT", "ACXGT")
    assert str(e.value) == DECODE_ERROR


# A path info holds no rows, so it does not render them.
@pytest.mark.parametrize(
    ("fn", "q", "tg", "cigar"),
    [
        (m.smith_waterman_path_info, "AC\ud800GT", "ACXGT", "2=1X2="),
        (m.needleman_wunsch_path_info, "AC\ud800GT", "ACXGT", "2=1X2="),
        (m.smith_waterman_path_info, "ab\udc80cd", "ab\udc80cd", "5="),
        (m.needleman_wunsch_path_info, "ab\udc80cd", "ab\udc80cd", "5="),
        (m.needleman_wunsch_path_info, "\ud800ACGT", "ACGT", "1D4="),
    ],
)
def test_lone_surrogate_in_a_path_info(fn, q, tg, cigar):
    for kw in ({}, {"gap_open_score": -3, "gap_extend_score": -1}):
        assert fn(q, tg, **kw).cigar == cigar


def test_lone_surrogate_outside_a_local_range():
    r = m.smith_waterman_path("\ud800ACGT", "ACGT")
    assert as_tuple(r) == (8, 1, 5, 0, 4, "====")
    assert m.smith_waterman_path_info("ACGT\udfff", "ACGT").cigar == "4="
    with pytest.raises(UnicodeDecodeError):
        m.needleman_wunsch_path("\ud800ACGT", "ACGT")  # a global path covers it


# --- Errors -------------------------------------------------------------------------------


@pytest.mark.parametrize(
    ("args", "kwargs", "error", "message"),
    [
        ((b"a", "a"), {}, TypeError,
         "bytes and str inputs cannot be aligned directly against each other"),
        (("a", "a"), {"width": 3}, ValueError, "width must be None, 0, 8, 16, 32, or 64"),
        (("a" * 100, "a"), {"width": 8}, ValueError,
         "width cannot be narrower than the automatically selected kernel width"),
        (("a", "a"), {"match_score": 2**62}, OverflowError,
         "alignment score bound exceeds the 64-bit kernel capacity"),
        (("a", "a"), {"gap_open_score": 1.5}, RuntimeError, "std::bad_cast"),
        (("a", "a"), {"width": -1, "gap_open_score": "x"}, RuntimeError, "std::bad_cast"),
        ((None, "a"), {}, TypeError, None),
        (("a", "a"), {"match_score": 2.0}, TypeError, None),
    ],
    ids=["bytes-str", "bad-width", "narrow-width", "bound", "float-gap", "bad-width-cast",
         "none-query", "float-score"],
)
@pytest.mark.parametrize("fn", list(PATH_FUNCTIONS.values()), ids=lambda f: f.__name__)
def test_errors(fn, args, kwargs, error, message):
    with pytest.raises(error) as e:
        fn(*args, **kwargs)
    if message is None:
        assert str(e.value).startswith(f"{fn.__name__}(): incompatible function arguments")
    else:
        assert str(e.value) == message


@pytest.mark.parametrize(("name", "result"), [
    ("smith_waterman_path", "AlignmentResult"), ("smith_waterman_path_info", "AlignmentPath"),
    ("needleman_wunsch_path", "AlignmentResult"), ("needleman_wunsch_path_info", "AlignmentPath")])
def test_signature(name, result):
    with pytest.raises(TypeError) as e:
        getattr(m, name)()
    assert (f"    1. {name}(query: object, target: object, *, match_score: int = 2, "
            "mismatch_score: int = -1, gap_score: int = -1, gap_open_score: object | None = None, "
            "gap_extend_score: object | None = None, width: object | None = None) -> "
            f"quendal_seqs._generic.{result}\n") in str(e.value)


# --- Differential tests -------------------------------------------------------------------

SHORT = [0, 1, 2, 5, 31, 63, 64, 65]
pairs = st.one_of(
    st.tuples(token_lists(alphabet=3, lengths=SHORT, max_random=40),
              token_lists(alphabet=3, lengths=SHORT, max_random=40)),
    st.tuples(token_lists(alphabet=4, lengths=[127, 128, 129], max_random=0),
              token_lists(alphabet=4, lengths=[0, 1, 3], max_random=8)),
)
scales = st.sampled_from([1, 1, 1, 300, 2**33])
linear_scores = st.tuples(st.integers(-3, 6), st.integers(-6, 3), st.integers(-4, 2))
affine_scores = st.tuples(st.integers(-3, 6), st.integers(-6, 3), st.integers(-6, 2),
                          st.integers(-3, 1)).filter(lambda s: s[2] != s[3])


def check_module_paths(local, form, q, tg, scores, data):
    match, mismatch, gap_open, gap_extend = scores
    query, target = FORMS[form](q), FORMS[form](tg)
    expected = reference.alignment_path(local, q, tg, *scores)
    replay(q, tg, expected, *scores)
    kwargs = {"match_score": match, "mismatch_score": mismatch, "gap_open_score": gap_open,
              "gap_extend_score": gap_extend}
    width = data.draw(st.sampled_from(allowed_widths(query, target, *scores)), label="width")
    r = PATH_FUNCTIONS[local, False](query, target, width=width, **kwargs)
    assert as_tuple(r) == expected
    ops = r.operations
    assert r.aligned_query == row(query, query, r.query_start, ops, "I")
    assert r.aligned_target == row(target, target, r.target_start, ops, "D")
    p = PATH_FUNCTIONS[local, True](query, target, width=width, **kwargs)
    assert as_tuple(p) == expected
    assert p.cigar == reference.cigar(ops)
    assert (p.matches, p.mismatches, p.insertions, p.deletions, p.aligned_length) == (
        ops.count("="), ops.count("X"), ops.count("I"), ops.count("D"), len(ops))


@given(pair=pairs, scores=linear_scores, scale=scales, local=st.booleans(),
       form=st.sampled_from(sorted(FORMS)), data=st.data())
def test_linear_paths_match_reference(pair, scores, scale, local, form, data):
    match, mismatch, gap = (s * scale for s in scores)
    check_module_paths(local, form, *pair, (match, mismatch, gap, gap), data)


@given(pair=pairs, scores=affine_scores, scale=scales, local=st.booleans(),
       form=st.sampled_from(sorted(FORMS)), data=st.data())
def test_affine_paths_match_reference(pair, scores, scale, local, form, data):
    check_module_paths(local, form, *pair, tuple(s * scale for s in scores), data)


# The kernels at an explicit width: the scores are scaled to use the cells of that width, and
# tokens around 255 meet the 256-flag test of the local closed form.
SCALE = {8: 1, 16: 30, 32: 10**6, 64: 2**40}


@st.composite
def kernel_case(draw, scores):
    width = draw(st.sampled_from(WIDTHS))
    longest = 10 if width == 8 else 70
    base = 0 if width == 8 else draw(st.sampled_from([0, 254]))
    q = [base + x for x in draw(token_lists(alphabet=4, lengths=[0, 1, 2], max_random=longest))]
    tg = [base + x for x in draw(token_lists(alphabet=4, lengths=[0, 1, 2], max_random=longest))]
    return width, q, tg, tuple(s * SCALE[width] for s in draw(scores))


@given(case=kernel_case(linear_scores), local=st.booleans())
def test_linear_kernels_at_every_width(case, local):
    width, q, tg, (match, mismatch, gap) = case
    assert (len(q) + len(tg)) * max(map(abs, (match, mismatch, gap))) <= CELL_LIMIT[width]
    expected = reference.linear_traceback(local, q, tg, match, mismatch, gap)
    assert t.linear_path(local, q, tg, width, match, mismatch, gap) == expected
    assert t.path_rows(local, q, tg, width, match, mismatch, gap, gap) == expected
    replay(q, tg, expected, match, mismatch, gap, gap)
    closed = (reference.smith_waterman_closed_form_path(q, tg, match, mismatch, gap, width)
              if local else reference.needleman_wunsch_closed_form_path(q, tg, match, mismatch, gap))
    assert t.closed_form_path(local, q, tg, width, match, mismatch, gap) == closed
    if closed is not None:
        assert closed[0] == expected[0]  # a closed form finds an optimum too
        replay(q, tg, closed, match, mismatch, gap, gap)


@given(case=kernel_case(affine_scores), local=st.booleans())
def test_affine_kernels_at_every_width(case, local):
    width, q, tg, scores = case
    expected = reference.affine_traceback(local, q, tg, *scores)
    assert t.affine_path(local, q, tg, width, *scores) == expected
    assert t.path_rows(local, q, tg, width, *scores) == expected
    replay(q, tg, expected, *scores)


@pytest.mark.parametrize(
    ("local", "q", "tg", "scores", "expected"),
    [
        (True, b"AB", b"AB", (2, -1, -1), (4, 0, 2, 0, 2, "==")),
        # Two cells of score 2: the first in row-major order ends the path.
        (True, b"AxA", b"A", (2, -1, -1), (2, 0, 1, 0, 1, "=")),
        (True, b"A", b"AxA", (2, -1, -1), (2, 0, 1, 0, 1, "=")),
        # The walk stops at a cell whose best is exactly 0.
        (True, b"AAxBB", b"AABB", (1, -2, -2), (2, 0, 2, 0, 2, "==")),
        (False, b"ABC", b"", (2, -1, -3), (-9, 0, 3, 0, 0, "DDD")),
        (False, b"", b"AB", (2, -1, -3), (-6, 0, 0, 0, 2, "II")),
        (False, b"", b"", (2, -1, -3), reference.EMPTY_PATH),
        # diag ties with up: diagonal; left ties with the better: not left.
        (False, b"AA", b"A", (1, -1, -1), (0, 0, 2, 0, 1, "D=")),
        (False, b"A", b"AA", (1, -1, -1), (0, 0, 1, 0, 2, "I=")),
    ],
    ids=["AB", "first-max-row", "first-max-col", "floored-zero", "nw-empty-target",
         "nw-empty-query", "nw-both-empty", "diag-over-up", "up-over-left"],
)
def test_linear_traceback_rules(local, q, tg, scores, expected):
    for width in WIDTHS:
        assert t.linear_path(local, list(q), list(tg), width, *scores) == expected
        assert t.path_rows(local, list(q), list(tg), width, *scores, scores[2]) == expected
    assert reference.linear_traceback(local, list(q), list(tg), *scores) == expected


@pytest.mark.parametrize(
    ("local", "q", "tg", "width", "scores", "expected"),
    [
        (True, "abc", "axcd", 8, (3, 3, -1), (9, 0, 3, 0, 3, "=X=")),
        (True, "abc", "xyz", 8, (2, -1, -1), reference.EMPTY_PATH),
        (True, "abc", "xbz", 8, (2, -1, -1), None),
        (True, [1, 2, 300], [4, 5], 16, (2, -1, -1), None),
        (True, [1, 2], [300, 4, 5], 16, (2, -1, -1), None),
        (True, "abc", "abd", 8, (-1, -2, 1), None),
        (True, "abc", "abd", 8, (-1, -2, -1), reference.EMPTY_PATH),
        (False, "ab", "abc", 8, (-5, -5, -1), (-5, 0, 2, 0, 3, "DDIII")),
        (False, "ab", "axc", 8, (2, 2, -1), (3, 0, 2, 0, 3, "=XI")),
        (False, "abcd", "abcd", 8, (2, -1, -1), (8, 0, 4, 0, 4, "====")),
        (False, "abcd", "abcd", 8, (2, -1, 1), None),
    ],
    ids=["sw-uniform", "sw-no-shared", "sw-shared", "sw-wide-query", "sw-wide-target",
         "sw-positive-gap", "sw-nothing-positive", "nw-all-gaps", "nw-uniform", "nw-equal",
         "nw-positive-gap"],
)
def test_closed_form_rules(local, q, tg, width, scores, expected):
    q = [ord(c) for c in q] if isinstance(q, str) else q
    tg = [ord(c) for c in tg] if isinstance(tg, str) else tg
    assert t.closed_form_path(local, q, tg, width, *scores) == expected


def test_vertical_run_prefers_extension():
    # The vertical run meets a cell where opening and extending explain Vert alike: it goes on
    # (opening there would give D=DD, of the same score).
    scores = (0, -2, -1, 0)
    path = reference.affine_traceback(False, [1, 0, 1, 1], [0], *scores)
    assert path == (-2, 0, 4, 0, 1, "IDDDD")
    for width in WIDTHS:
        assert t.affine_path(False, [1, 0, 1, 1], [0], width, *scores) == path
        assert t.path_rows(False, [1, 0, 1, 1], [0], width, *scores) == path


SCORE_FUNCTIONS = {True: m.smith_waterman_score, False: m.needleman_wunsch_score}


@given(pair=pairs, scores=st.one_of(linear_scores.map(lambda s: (*s, s[2])), affine_scores),
       scale=scales, local=st.booleans(), form=st.sampled_from(sorted(FORMS)), data=st.data())
def test_path_score_is_the_score_functions(pair, scores, scale, local, form, data):
    match, mismatch, gap_open, gap_extend = (s * scale for s in scores)
    query, target = (FORMS[form](side) for side in pair)
    width = data.draw(st.sampled_from(
        allowed_widths(query, target, match, mismatch, gap_open, gap_extend)), label="width")
    kwargs = {"match_score": match, "mismatch_score": mismatch, "gap_open_score": gap_open,
              "gap_extend_score": gap_extend, "width": width}
    expected = SCORE_FUNCTIONS[local](query, target, **kwargs)
    assert PATH_FUNCTIONS[local, False](query, target, **kwargs).score == expected
    assert PATH_FUNCTIONS[local, True](query, target, **kwargs).score == expected


@pytest.mark.parametrize("local", [True, False])
def test_huge_gap_open_score_agrees_with_the_score_functions(local):
    kwargs = {"match_score": 1, "mismatch_score": -1, "gap_open_score": -2**60,
              "gap_extend_score": -1}
    assert PATH_FUNCTIONS[local, True](b"ABC", b"D", **kwargs).score == SCORE_FUNCTIONS[local](
        b"ABC", b"D", **kwargs)


# --- The path kernels at the huge gap open ------------------------------------------------


@pytest.mark.parametrize("local", [True, False])
@pytest.mark.parametrize(("q", "tg"), [(b"ABC", b"D"), (b"D", b"ABC"), (b"", b"AB"),
                                       (b"AB", b""), (b"", b"")])
def test_path_kernels_keep_the_huge_gap_open(local, q, tg):
    scores = (1, -1, -2**60, -1)
    expected = reference.affine_traceback(local, list(q), list(tg), *scores)
    assert t.affine_path(local, list(q), list(tg), 64, *scores) == expected
    assert t.path_rows(local, list(q), list(tg), 64, *scores) == expected


# --- At the 32-bit bound ------------------------------------------------------------------

BOUND_32 = CELL_LIMIT[32]


@pytest.mark.parametrize("local", [True, False])
@pytest.mark.parametrize("shape", [(3, 4), (4, 4), (5, 9), (7, 8), (9, 5), (8, 3)])
@pytest.mark.parametrize("fits", [True, False])
@pytest.mark.parametrize("signs", [(1, -1, -1, -1), (1, -1, -1, 0), (-1, -1, 1, 1), (1, 1, -1, 1),
                                   (-1, -1, -1, -1)])
def test_paths_at_the_32_bit_bound(local, shape, fits, signs):
    """Scores whose bound just fits 32-bit cells, and one more that just does not (64-bit cells),
    over two symbols: the totals reach the bound's magnitude. The module's routes against the
    reference, the full-matrix kernels (strips and rows) against its traceback."""
    n, m_ = shape
    largest = BOUND_32 // (n + m_) + (0 if fits else 1)
    scores = tuple(s * largest for s in signs)
    rng = random.Random(n * 31 + m_)
    q, tg = ([rng.choice(b"AB") for _ in range(k)] for k in shape)
    q, tg = bytes(q), bytes(tg)
    assert allowed_widths(q, tg, *scores)[0] == (32 if fits else 64)
    expected = reference.alignment_path(local, list(q), list(tg), *scores)
    kwargs = dict(zip(("match_score", "mismatch_score", "gap_open_score", "gap_extend_score"),
                      scores))
    assert as_tuple(PATH_FUNCTIONS[local, False](q, tg, **kwargs)) == expected
    assert as_tuple(PATH_FUNCTIONS[local, True](q, tg, **kwargs)) == expected
    width = 32 if fits else 64
    q, tg = list(q), list(tg)
    kernel = (reference.linear_traceback(local, q, tg, *scores[:3]) if scores[2] == scores[3]
              else reference.affine_traceback(local, q, tg, *scores))
    assert t.path_rows(local, q, tg, width, *scores) == kernel
    if scores[2] == scores[3]:
        assert t.linear_path(local, q, tg, width, *scores[:3]) == kernel
    else:
        assert t.affine_path(local, q, tg, width, *scores) == kernel
