"""The batch functions of the edit distances and similarities: one single-pair score per target."""

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import reference
from edit_forms import ALL_FORMS, FORMS, WIDTHS, token_lists
from forms import tokens_of_length
from edges import WORD_EDGES
from helpers import edge_or_any, examples
from scorers import ALL, SCORERS
from test_batch_calls import ClearsOnEq, ClearsOnHash
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t

BATCHES = {s.batch.__name__: s for s in ALL}


def batch_of(name):
    return BATCHES[name].batch


def dtype_of(scorer):
    return "float64" if scorer.higher_is_better else "int64"


@st.composite
def query_and_targets(draw, equal_lengths):
    """A query in one form and targets in every form that may meet it, and their tokens."""
    query = draw(token_lists(alphabet=3))
    if equal_lengths:
        n = len(query)
        targets = draw(st.lists(st.lists(st.integers(0, 2), min_size=n, max_size=n), max_size=5))
    else:
        targets = draw(st.lists(token_lists(alphabet=3), max_size=5))
    query_form = FORMS[draw(st.sampled_from(sorted(FORMS)))]
    target_forms = [ft for fq, ft in ALL_FORMS.values() if fq is query_form]
    rendered = [draw(st.sampled_from(target_forms))(t) for t in targets]
    return query_form(query), rendered, query, targets


@given(data=st.data())
def test_batch_equals_single_pair_item_by_item(data):
    """One draw of a query and targets, every scorer's batch; equal lengths for Hamming."""
    mixed = data.draw(query_and_targets(False))
    equal = data.draw(query_and_targets(True))
    for name, scorer in BATCHES.items():
        query, targets, tokens, target_tokens = equal if scorer.equal_lengths else mixed
        got = scorer.batch(query, targets)
        assert got.dtype == dtype_of(scorer) and got.ndim == 1, name
        assert list(got) == [scorer.oracle(tokens, x) for x in target_tokens], name
        assert list(got) == [scorer.score(query, target) for target in targets], name


@pytest.mark.parametrize("name", BATCHES)
def test_empty_and_refused_targets(name):
    empty = batch_of(name)("abc", [])
    assert empty.dtype == dtype_of(BATCHES[name]) and empty.shape == (0,)
    with pytest.raises(TypeError) as e:
        batch_of(name)("abc", 5)
    assert str(e.value) == "targets must be a sequence of target sequences"


@pytest.mark.parametrize("name", BATCHES)
def test_one_shot_query_and_targets(name):
    single = BATCHES[name].score
    targets = ["abd", "bca", ["a", "b", "c"], "abc"]
    expected = [single("abc", t) for t in targets]
    assert list(batch_of(name)("abc", iter(targets))) == expected
    if BATCHES[name].reads_query_length:
        with pytest.raises(TypeError) as e:
            batch_of(name)(iter("abc"), targets)
        assert str(e.value) == "object of type 'str_ascii_iterator' has no len()"
    else:
        # Read once, scored against every target.
        assert list(batch_of(name)(iter("abc"), targets)) == [single(list("abc"), t) for t in targets]


@pytest.mark.parametrize("name", BATCHES)
def test_first_raising_target_ends_the_call(name):
    with pytest.raises(TypeError) as e:
        batch_of(name)("abc", ["abd", [[1], 2, 3]])
    assert str(e.value) == "unhashable type: 'list'"


@pytest.mark.parametrize("item", [ClearsOnHash, ClearsOnEq])
@pytest.mark.parametrize("name", BATCHES)
def test_targets_emptied_while_scoring(name, item):
    single = BATCHES[name].score
    targets = []
    # two distinct items of equal hash, so that the dictionary compares them
    targets.extend([[item(targets), item(targets), "c"], ["a", "b", "c"], "abd", "xyz"])
    items = list(targets)
    got = batch_of(name)(["a", "b", "c"], targets).tolist()
    assert targets == []
    for it in items[0][:2]:
        it.victim = []
    assert got == [single(["a", "b", "c"], it) for it in items]


# ---- past one 64-bit word: every form and width against the Jaro reference and the former
# true Damerau-Levenshtein kernel (a testing-only full matrix) ----

def edge_lists(alphabet):
    return edge_or_any(WORD_EDGES, 0, 200).flatmap(lambda n: tokens_of_length(n, alphabet))


def former_true_damerau(a, b):
    return t.true_damerau_levenshtein_matrix(a, b, 8)


# The independent value of each of these scorers on token lists, by scorer name.
FORMER = {
    "jaro": reference.jaro,
    "jaro_winkler": reference.jaro_winkler,
    "true_damerau_levenshtein": former_true_damerau,
    "true_damerau_levenshtein_normalized": lambda a, b: reference.normalized_distance(
        former_true_damerau(a, b), max(len(a), len(b))),
}


@st.composite
def long_query_and_targets(draw):
    alphabet = draw(st.sampled_from([2, 4, 8]))
    query = draw(edge_lists(alphabet))
    targets = draw(st.lists(st.one_of(edge_lists(alphabet), st.just(query)), min_size=1, max_size=4))
    # near copies: a few substitutions and adjacent swaps keep long pairs similar
    for x in targets:
        for _ in range(draw(st.integers(0, 3)) if len(x) > 1 else 0):
            p = draw(st.integers(0, len(x) - 2))
            x[p], x[p + 1] = x[p + 1], x[p]
    return query, targets


@settings(max_examples=examples(25), deadline=None)
@given(data=st.data())
def test_long_inputs_match_the_former_kernels(data):
    query, targets = data.draw(long_query_and_targets())
    k = data.draw(st.integers(0, len(targets) + 1))
    for name, former in FORMER.items():
        scorer = SCORERS[name]
        expected = [former(query, x) for x in targets]
        for form, (fq, ft) in ALL_FORMS.items():
            q, ts = fq(query), [ft(x) for x in targets]
            assert [scorer.score(q, x) for x in ts] == expected, (name, form)
            assert scorer.batch(q, ts).tolist() == expected, (name, form)
            ranked = reference.top_k(ts, expected, k, scorer.higher_is_better)
            assert scorer.top_k(q, ts, k=k) == ranked, (name, form)
            assert m.extract(q, ts, scorer=scorer.extract_id, k=k) == ranked, (name, form)


@settings(max_examples=examples(40), deadline=None)
@given(data=st.data())
def test_long_kernels_agree_at_every_width(data):
    query, targets = data.draw(long_query_and_targets())
    for x in targets:
        j = reference.jaro(query, x)
        d = former_true_damerau(query, x)
        for width in WIDTHS:
            assert t.jaro_similarity(query, x, width) == j
            assert t.true_damerau_levenshtein_distance(query, x, width) == d
            if query and x:
                assert t.jaro_similarity_multiword(query, x, width) == j
                assert t.true_damerau_levenshtein_rows_16(query, x, width) == d
                assert t.true_damerau_levenshtein_rows_64(query, x, width) == d
