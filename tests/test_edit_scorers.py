"""What every edit distance and similarity shares: fixed cases, the reference in every input form,
and the kernels at every token width."""

import pytest
from hypothesis import given

import reference
from edit_forms import ALL_FORMS, WIDTHS, token_lists
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t


def by_longest(d, a, b):
    return reference.normalized_distance(d, max(len(a), len(b)))


def by_total(d, a, b):
    return 1.0 if not a and not b else 1.0 - d / (len(a) + len(b))


# name: (single pair, normalized single pair, reference, its normalization,
#        testing kernels as (kernel, needs both sides non-empty))
SCORERS = {
    "damerau_levenshtein": (m.damerau_levenshtein_score, m.damerau_levenshtein_normalized_score,
                            reference.osa, by_longest,
                            [(t.damerau_levenshtein_distance, False),
                             (t.damerau_levenshtein_distance_rows, True)]),
    "indel": (m.indel_score, m.indel_normalized_score, reference.indel, by_total,
              [(t.indel_distance, False), (t.indel_distance_rows, True)]),
    "true_damerau_levenshtein": (m.true_damerau_levenshtein_score,
                                 m.true_damerau_levenshtein_normalized_score,
                                 reference.true_damerau_levenshtein, by_longest,
                                 [(t.true_damerau_levenshtein_distance, False),
                                  (t.true_damerau_levenshtein_matrix, False)]),
    "jaro": (m.jaro_similarity, None, reference.jaro, None,
             [(t.jaro_similarity, False), (t.jaro_similarity_flags, True),
              (t.jaro_similarity_multiword, True)]),
    "jaro_winkler": (m.jaro_winkler_similarity, None, reference.jaro_winkler, None, []),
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


@pytest.mark.parametrize("form", ALL_FORMS)
@pytest.mark.parametrize("name", SCORERS)
@given(a=token_lists(), b=token_lists())
def test_matches_reference_in_every_form(name, form, a, b):
    single, normalized, ref, normalize, _ = SCORERS[name]
    fq, ft = ALL_FORMS[form]
    d = ref(a, b)
    assert single(fq(a), ft(b)) == d
    assert single(ft(b), fq(a)) == d  # symmetric
    if normalized:
        assert normalized(fq(a), ft(b)) == normalize(d, a, b)


@pytest.mark.parametrize("name", [n for n in SCORERS if SCORERS[n][4]])
@given(a=token_lists(alphabet=3), b=token_lists(alphabet=3))
def test_kernels_agree_at_every_width(name, a, b):
    ref, kernels = SCORERS[name][2], SCORERS[name][4]
    d = ref(a, b)
    for width in WIDTHS:
        for kernel, needs_both in kernels:
            if a and b or not needs_both:
                assert kernel(a, b, width) == d, kernel.__name__
