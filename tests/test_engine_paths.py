"""The path kernels against tests/reference.py directly (plain Python full matrices, sharing no
code with the module), and the CIGAR of the path functions against that of the CIGAR functions
wherever both follow the full matrix's tie rules."""

import random

import pytest
from hypothesis import given
from hypothesis import strategies as st

import reference
from edges import STRIP_LANES, first_maximum_pairs
from forms import token_lists
from helpers import scaled_to_bound, score_kwargs
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t
from test_paths import replay

WIDTHS = (8, 16, 32, 64)
CELL_LIMIT = {w: 2 ** (w - 1) - 1 for w in WIDTHS}
TOKEN_TOP = {8: 250, 16: 65530, 32: 2**32 - 6, 64: 2**64 - 6}
# Around the 16, 8 and 4 lanes of the 8-, 16- and 32-bit strips.
LENGTHS = [0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33]


@st.composite
def kernel_case(draw, affine, widths=WIDTHS):
    """A pair at one width over a tiny alphabet (ties everywhere), tokens at the bottom or near
    the top of the width, scores scaled up to near the width's bound or left small."""
    width = draw(st.sampled_from(widths), label="width")
    alphabet = draw(st.sampled_from([1, 2, 4]))
    longest = 40 if width == 8 else 70
    q, tg = (draw(token_lists(alphabet=alphabet, lengths=LENGTHS, max_random=longest))
             for _ in "qt")
    base = draw(st.sampled_from([0, TOKEN_TOP[width]]))
    q, tg = [base + x for x in q], [base + x for x in tg]
    if affine:
        scores = draw(st.tuples(st.integers(-3, 6), st.integers(-6, 3), st.integers(-6, 2),
                                st.integers(-3, 1)).filter(lambda s: s[2] != s[3]))
    else:
        scores = draw(st.tuples(st.integers(-3, 6), st.integers(-6, 3), st.integers(-4, 2)))
    largest = max(1, *map(abs, scores))
    cap = CELL_LIMIT[width] // (2 * largest)
    q, tg = q[:cap], tg[:cap]
    room = CELL_LIMIT[width] // (largest * max(1, len(q) + len(tg)))
    scale = draw(st.sampled_from([1, room]))
    return width, q, tg, tuple(s * scale for s in scores)


@given(case=kernel_case(affine=False), local=st.booleans())
def test_linear_path_kernel_is_the_reference_traceback(case, local):
    width, q, tg, scores = case
    path = t.linear_path(local, q, tg, width, *scores)
    assert path == reference.linear_traceback(local, q, tg, *scores)
    replay(q, tg, path, *scores, scores[2])


@given(case=kernel_case(affine=True), local=st.booleans())
def test_affine_path_kernel_is_the_reference_traceback(case, local):
    width, q, tg, scores = case
    path = t.affine_path(local, q, tg, width, *scores)
    assert path == reference.affine_traceback(local, q, tg, *scores)
    replay(q, tg, path, *scores)


# Only the path fill takes 32-bit strips: against its scalar rows as well.
@given(case=st.one_of(kernel_case(affine=False, widths=[32]),
                      kernel_case(affine=True, widths=[32])), local=st.booleans())
def test_32_bit_strips_are_the_rows_and_the_reference(case, local):
    width, q, tg, scores = case
    if len(scores) == 3:
        path = t.linear_path(local, q, tg, width, *scores)
        expected = reference.linear_traceback(local, q, tg, *scores)
        scores = (*scores, scores[2])
    else:
        path = t.affine_path(local, q, tg, width, *scores)
        expected = reference.affine_traceback(local, q, tg, *scores)
    assert path == t.path_rows(local, q, tg, width, *scores) == expected


# The strips know each strip's best only: the end cell is found again, where a tie between two
# strips, two lanes or two columns must go to the first cell in row-major order.
@pytest.mark.parametrize("width", WIDTHS)
@pytest.mark.parametrize("name", list(first_maximum_pairs(4)))
def test_path_kernels_end_at_the_first_maximum(width, name):
    q, tg, end = first_maximum_pairs(STRIP_LANES[width])[name]
    affine = scaled_to_bound(width, len(q), len(tg), (3, -1, -3, -1))
    expected = reference.affine_traceback(True, q, tg, *affine)
    assert (expected[2], expected[4]) == (end or (0, 0))
    assert t.affine_path(True, q, tg, width, *affine) == expected
    assert t.path_rows(True, q, tg, width, *affine) == expected
    check_public_local_path(q, tg, affine, width, expected)
    linear = scaled_to_bound(width, len(q), len(tg), (3, -1, -3))
    expected = reference.linear_traceback(True, q, tg, *linear)
    assert (expected[2], expected[4]) == (end or (0, 0))
    assert t.linear_path(True, q, tg, width, *linear) == expected
    assert t.path_rows(True, q, tg, width, *linear, linear[2]) == expected
    check_public_local_path(q, tg, (*linear, linear[2]), width,
                            reference.linear_path(True, q, tg, *linear))


def check_public_local_path(q, tg, scores, width, expected):
    kw = {**score_kwargs(*scores), "width": width}
    info = m.smith_waterman_path_info(bytes(q), bytes(tg), **kw)
    assert (info.score, info.query_start, info.query_end, info.target_start, info.target_end,
            info.operations) == expected
    assert info.cigar == m.smith_waterman_cigar(bytes(q), bytes(tg), **kw) == reference.cigar(
        expected[5])


def agree(local, n, m_, match, mismatch, gap):
    """Where the path functions and the CIGAR functions give one text for equal gap scores: a
    positive gap takes the path functions' own traceback; otherwise both follow the full matrix's
    ties, locally at every size, globally below 2^24 cells (the CIGAR route then works in linear
    space) and unless match equals mismatch (the path functions' closed form then puts its gaps
    last)."""
    if gap > 0 or local:
        return True
    return n * m_ < 2**24 and match != mismatch


alphabets = st.sampled_from(["A", "AC", "ACGT"])


@given(alphabet=alphabets, data=st.data(), local=st.booleans(),
       scores=st.tuples(st.integers(-3, 4), st.integers(-4, 3), st.integers(-3, 2)),
       form=st.sampled_from(["bytes", "str", "list"]))
def test_path_info_cigar_is_the_cigar_function_text(alphabet, data, local, scores, form):
    lengths = st.one_of(st.sampled_from(LENGTHS + [63, 64, 65]), st.integers(0, 90))
    q, tg = (data.draw(lengths.flatmap(
        lambda n: st.text(alphabet, min_size=n, max_size=n))) for _ in "qt")
    match, mismatch, gap = scores
    if not agree(local, len(q), len(tg), match, mismatch, gap):
        return
    convert = {"bytes": str.encode, "str": str, "list": list}[form]
    kw = {"match_score": match, "mismatch_score": mismatch, "gap_score": gap}
    info = m.smith_waterman_path_info if local else m.needleman_wunsch_path_info
    cigar = m.smith_waterman_cigar if local else m.needleman_wunsch_cigar
    assert info(convert(q), convert(tg), **kw).cigar == cigar(convert(q), convert(tg), **kw)


def similar(n, seed):
    rng = random.Random(seed)
    a = [rng.choice("ACGT") for _ in range(n)]
    b = [x for x in a if rng.random() > 0.04]
    b = [rng.choice("ACGT") if rng.random() < 0.04 else x for x in b]
    for _ in range(n // 25):
        b.insert(rng.randrange(len(b) + 1), rng.choice("ACGT"))
    return "".join(a).encode(), "".join(b).encode()


# Past 2^24 cells the local CIGAR takes the band of its optimal paths; so does the unit-cost
# global CIGAR below it.
@pytest.mark.parametrize(("local", "n", "scores"), [
    (True, 4100, (2, -1, -1)), (True, 4100, (1, -3, -2)), (True, 4100, (2, -1, 0)),
    (False, 1500, (0, -1, -1)), (False, 4000, (0, -2, -2)),
])
def test_long_path_info_cigar_is_the_cigar_function_text(local, n, scores):
    a, b = similar(n, n)
    match, mismatch, gap = scores
    kw = {"match_score": match, "mismatch_score": mismatch, "gap_score": gap}
    info = m.smith_waterman_path_info if local else m.needleman_wunsch_path_info
    cigar = m.smith_waterman_cigar if local else m.needleman_wunsch_cigar
    assert info(a, b, **kw).cigar == cigar(a, b, **kw)
