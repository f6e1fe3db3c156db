"""The batch functions of the edit distances and similarities: one single-pair score per target."""

import pytest
from hypothesis import given
from hypothesis import strategies as st

from edit_forms import ALL_FORMS, FORMS, token_lists
from test_batch_calls import ClearsOnEq, ClearsOnHash
from quendal_seqs import _generic as m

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
