from itertools import product

import pytest
from hypothesis import given

import reference
from edit_forms import token_lists
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t


@given(a=token_lists(), b=token_lists())
def test_never_above_the_restricted_distance(a, b):
    d = m.true_damerau_levenshtein_score(bytes(a), bytes(b))
    assert d <= reference.osa(a, b) <= reference.levenshtein(a, b)


def test_generator_query_has_no_length():
    assert m.true_damerau_levenshtein_score((c for c in "ca"), "abc") == 2
    with pytest.raises(TypeError) as e:
        m.true_damerau_levenshtein_normalized_score((c for c in "ab"), "ab")
    assert str(e.value) == "object of type 'generator' has no len()"
    with pytest.raises(TypeError) as e:
        m.true_damerau_levenshtein_normalized_scores((c for c in "ab"), [])
    assert str(e.value) == "object of type 'generator' has no len()"


def test_targets_are_taken_before_the_query_length():
    with pytest.raises(TypeError) as e:
        m.true_damerau_levenshtein_normalized_scores((c for c in "ab"), 5)
    assert str(e.value) == "targets must be a sequence of target sequences"


def test_every_short_pair_agrees_with_the_full_matrix():
    # Only transpositions with one empty gap are kept: every pair of up to 5 tokens over 3
    # symbols, where transpositions with deletions between them are common, against the matrix.
    words = [list(w) for n in range(6) for w in product(range(3), repeat=n)]
    for a in words:
        for b in words:
            assert t.true_damerau_levenshtein_distance(a, b, 8) == t.true_damerau_levenshtein_matrix(a, b, 8)
