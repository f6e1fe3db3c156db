"""The batch functions of the edit distances and similarities: one single-pair score per target."""

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import reference
from edit_forms import ALL_FORMS, FORMS, WIDTHS, token_lists
from helpers import edge_or_any, examples
from test_batch_calls import ClearsOnEq, ClearsOnHash
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t

# (batch, single pair, dtype, needs equal lengths, query read through len())
BATCHES = {
    "damerau_levenshtein_scores": (m.damerau_levenshtein_score, "int64", False, False),
    "damerau_levenshtein_normalized_scores": (m.damerau_levenshtein_normalized_score, "float64", False, False),
    "hamming_scores": (m.hamming_score, "int64", True, False),
    "hamming_normalized_scores": (m.hamming_normalized_score, "float64", True, True),
    "indel_scores": (m.indel_score, "int64", False, False),
    "indel_normalized_scores": (m.indel_normalized_score, "float64", False, True),
    "true_damerau_levenshtein_scores": (m.true_damerau_levenshtein_score, "int64", False, False),
    "true_damerau_levenshtein_normalized_scores": (
        m.true_damerau_levenshtein_normalized_score, "float64", False, True),
    "jaro_similarities": (m.jaro_similarity, "float64", False, False),
    "jaro_winkler_similarities": (m.jaro_winkler_similarity, "float64", False, False),
}


def batch_of(name):
    return getattr(m, name)


@st.composite
def query_and_targets(draw, equal_lengths):
    """A query in one form and targets in every form that may meet it."""
    query = draw(token_lists(alphabet=3))
    if equal_lengths:
        n = len(query)
        targets = draw(st.lists(st.lists(st.integers(0, 2), min_size=n, max_size=n), max_size=5))
    else:
        targets = draw(st.lists(token_lists(alphabet=3), max_size=5))
    query_form = FORMS[draw(st.sampled_from(sorted(FORMS)))]
    target_forms = [ft for fq, ft in ALL_FORMS.values() if fq is query_form]
    return query_form(query), [draw(st.sampled_from(target_forms))(t) for t in targets]


@pytest.mark.parametrize("name", BATCHES)
@given(data=st.data())
def test_batch_equals_single_pair_item_by_item(name, data):
    single, dtype, equal_lengths, _ = BATCHES[name]
    query, targets = data.draw(query_and_targets(equal_lengths))
    got = batch_of(name)(query, targets)
    assert got.dtype == dtype and got.ndim == 1
    assert list(got) == [single(query, target) for target in targets]


@pytest.mark.parametrize("name", BATCHES)
def test_empty_and_refused_targets(name):
    _, dtype, _, _ = BATCHES[name]
    empty = batch_of(name)("abc", [])
    assert empty.dtype == dtype and empty.shape == (0,)
    with pytest.raises(TypeError) as e:
        batch_of(name)("abc", 5)
    assert str(e.value) == "targets must be a sequence of target sequences"


@pytest.mark.parametrize("name", BATCHES)
def test_one_shot_query_and_targets(name):
    single, _, _, takes_len = BATCHES[name]
    targets = ["abd", "bca", ["a", "b", "c"], "abc"]
    expected = [single("abc", t) for t in targets]
    assert list(batch_of(name)("abc", iter(targets))) == expected
    if takes_len:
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
    single = BATCHES[name][0]
    targets = []
    # two distinct items of equal hash, so that the dictionary compares them
    targets.extend([[item(targets), item(targets), "c"], ["a", "b", "c"], "abd", "xyz"])
    items = list(targets)
    got = batch_of(name)(["a", "b", "c"], targets).tolist()
    assert targets == []
    for it in items[0][:2]:
        it.victim = []
    assert got == [single(["a", "b", "c"], it) for it in items]


# ---- past one 64-bit word: every form and width against the kept former kernels ----

WORD_EDGES = [63, 64, 65, 127, 128, 129, 191, 192, 193]


def edge_lists(alphabet):
    length = edge_or_any(WORD_EDGES, 0, 200)
    return length.flatmap(lambda n: st.lists(st.integers(0, alphabet - 1), min_size=n, max_size=n))


def former_jaro(a, b):
    return t.jaro_similarity_flags(a, b, 8) if a and b else reference.jaro(a, b)


def former_true_damerau(a, b):
    return t.true_damerau_levenshtein_matrix(a, b, 8)


def former_jaro_winkler(a, b):  # the default parameters
    j = former_jaro(a, b)
    if 0.7 > j:
        return j
    prefix = next((i for i, (x, y) in enumerate(zip(a[:4], b[:4])) if x != y), min(len(a), len(b), 4))
    return j + ((prefix * 0.1) * (1 - j))


# (single pair, batch, top-k, extract id, higher is better, former kernel on token lists)
LONG_SCORERS = {
    "jaro": (m.jaro_similarity, m.jaro_similarities, m.jaro_top_k, 6, True, former_jaro),
    "jaro_winkler": (m.jaro_winkler_similarity, m.jaro_winkler_similarities,
                     m.jaro_winkler_top_k, 7, True, former_jaro_winkler),
    "true_damerau_levenshtein": (m.true_damerau_levenshtein_score,
                                 m.true_damerau_levenshtein_scores,
                                 m.true_damerau_levenshtein_top_k, 10, False, former_true_damerau),
    "true_damerau_levenshtein_normalized": (
        m.true_damerau_levenshtein_normalized_score, m.true_damerau_levenshtein_normalized_scores,
        m.true_damerau_levenshtein_normalized_top_k, 11, True,
        lambda a, b: reference.normalized_distance(former_true_damerau(a, b), max(len(a), len(b)))),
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


@pytest.mark.parametrize("form", ALL_FORMS)
@pytest.mark.parametrize("name", LONG_SCORERS)
@settings(max_examples=examples(25), deadline=None)
@given(data=st.data())
def test_long_inputs_match_the_former_kernels(name, form, data):
    single, batch, top_k, scorer, higher, former = LONG_SCORERS[name]
    fq, ft = ALL_FORMS[form]
    query, targets = data.draw(long_query_and_targets())
    expected = [former(query, x) for x in targets]
    q, ts = fq(query), [ft(x) for x in targets]
    assert [single(q, x) for x in ts] == expected
    assert batch(q, ts).tolist() == expected
    k = data.draw(st.integers(0, len(ts) + 1))
    select = t.top_k_double if higher else t.top_k_int64
    ranked = select(ts, expected, k, higher)
    assert top_k(q, ts, k=k) == ranked
    assert m.extract(q, ts, scorer=scorer, k=k) == ranked


@settings(max_examples=examples(40), deadline=None)
@given(data=st.data())
def test_long_kernels_agree_at_every_width(data):
    query, targets = data.draw(long_query_and_targets())
    for x in targets:
        j = former_jaro(query, x)
        d = former_true_damerau(query, x)
        for width in WIDTHS:
            assert t.jaro_similarity(query, x, width) == j
            assert t.true_damerau_levenshtein_distance(query, x, width) == d
            if query and x:
                assert t.jaro_similarity_multiword(query, x, width) == j
                assert t.true_damerau_levenshtein_rows_16(query, x, width) == d
                assert t.true_damerau_levenshtein_rows_64(query, x, width) == d
