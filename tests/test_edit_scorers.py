"""What every edit distance and similarity shares: fixed cases, the reference in every input form,
and the kernels at every token width."""

import pytest
from hypothesis import given

from edit_forms import ALL_FORMS, WIDTHS, token_lists
from scorers import ALL, SCORERS
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t


# Kernels of the testing module at an explicit token width, as (kernel, needs both sides
# non-empty), by scorer name.
KERNELS = {
    "damerau_levenshtein": [(t.damerau_levenshtein_distance, False),
                            (t.damerau_levenshtein_distance_rows, True)],
    "indel": [(t.indel_distance, False), (t.indel_distance_rows, True)],
    "true_damerau_levenshtein": [(t.true_damerau_levenshtein_distance, False),
                                 (t.true_damerau_levenshtein_matrix, False)],
    "jaro": [(t.jaro_similarity, False), (t.jaro_similarity_flags, True),
             (t.jaro_similarity_multiword, True)],
}

CASES = [
    # restricted Damerau-Levenshtein: the transposed pair is not edited again
    (m.damerau_levenshtein_score, "ca", "abc", 3),
    (m.damerau_levenshtein_score, "abcd", "acbd", 1),
    (m.damerau_levenshtein_score, "abcd", "badc", 2),
    (m.damerau_levenshtein_score, "", "abc", 3),
    (m.damerau_levenshtein_score, "abc", "", 3),
    (m.damerau_levenshtein_score, "", "", 0),
    (m.damerau_levenshtein_score, b"abc", "abc", 0),  # byte road across kinds
    (m.damerau_levenshtein_score, ["a", 1, None], [1, "a", None], 1),
    (m.damerau_levenshtein_normalized_score, "", "", 1.0),
    (m.damerau_levenshtein_normalized_score, "", "ab", 0.0),
    (m.damerau_levenshtein_normalized_score, "ab", "", 0.0),
    (m.damerau_levenshtein_normalized_score, "abcd", "acbd", 0.75),
    # true Damerau-Levenshtein: the transposed pair may be edited further
    (m.true_damerau_levenshtein_score, "ca", "abc", 2),
    (m.true_damerau_levenshtein_score, "abc", "ca", 2),
    (m.true_damerau_levenshtein_score, "abcd", "acbd", 1),
    (m.true_damerau_levenshtein_score, "abcdef", "badcfe", 3),
    (m.true_damerau_levenshtein_score, "", "abc", 3),
    (m.true_damerau_levenshtein_score, "abc", "", 3),
    (m.true_damerau_levenshtein_score, "", "", 0),
    (m.true_damerau_levenshtein_score, b"abc", "abc", 0),
    (m.true_damerau_levenshtein_score, [1, (2,), "x"], [(2,), 1, "x"], 1),
    (m.true_damerau_levenshtein_normalized_score, "", "", 1.0),
    (m.true_damerau_levenshtein_normalized_score, "", "ab", 0.0),
    (m.true_damerau_levenshtein_normalized_score, "ab", "", 0.0),
    (m.true_damerau_levenshtein_normalized_score, "ca", "abc", 1 - 2 / 3),
    # Indel
    (m.indel_score, "flaw", "lawn", 2),
    (m.indel_score, "", "abc", 3),
    (m.indel_score, "abc", "", 3),
    (m.indel_score, "", "", 0),
    (m.indel_score, b"abc", "abc", 0),
    (m.indel_score, "ab\u0100", "b\u0100a", 2),  # 16-bit cell
    (m.indel_normalized_score, "", "", 1.0),
    (m.indel_normalized_score, "", "ab", 0.0),
    (m.indel_normalized_score, "abc", "abd", 1 - 2 / 6),
    # Jaro
    (m.jaro_similarity, "MARTHA", "MARHTA", 0.9444444444444445),
    (m.jaro_similarity, "ab", "ba", 0.0),  # window 0: only equal positions match
    (m.jaro_similarity, "abc", "cab", 0.0),
    (m.jaro_similarity, "", "", 1.0),
    (m.jaro_similarity, "", "a", 0.0),
    (m.jaro_similarity, "a", "", 0.0),
    (m.jaro_similarity, b"abc", "abc", 1.0),
]


@pytest.mark.parametrize(("fn", "query", "target", "expected"), CASES,
                         ids=[f"{fn.__name__}-{q!r}-{t!r}" for fn, q, t, _ in CASES])
def test_fixed_cases(fn, query, target, expected):
    assert fn(query, target) == expected


@given(a=token_lists(), b=token_lists())
def test_matches_reference_in_every_form(a, b):
    """One pair, every scorer and every input form."""
    want = {s.name: s.oracle(a, b) for s in ALL if not s.equal_lengths or len(a) == len(b)}
    for form, (fq, ft) in ALL_FORMS.items():
        q, tg = fq(a), ft(b)
        for name, d in want.items():
            score = SCORERS[name].score
            assert score(q, tg) == d, (name, form)
            assert score(tg, q) == d, (name, form)  # symmetric


@given(a=token_lists(alphabet=3), b=token_lists(alphabet=3))
def test_kernels_agree_at_every_width(a, b):
    for name, kernels in KERNELS.items():
        d = SCORERS[name].oracle(a, b)
        for width in WIDTHS:
            for kernel, needs_both in kernels:
                if a and b or not needs_both:
                    assert kernel(a, b, width) == d, (kernel.__name__, width)
