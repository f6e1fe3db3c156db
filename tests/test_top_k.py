"""The top-k functions and extract: batch scores handed to the selection."""

import pytest
from hypothesis import given
from hypothesis import strategies as st

import reference
from edit_forms import FORMS, token_lists
from scorers import ALL, BY_ID
from quendal_seqs import _generic as m
from test_batch_calls import ClearsOnEq, ClearsOnHash

SCORERS = BY_ID


def selection(scorer, query, targets, k):
    scores = scorer.batch(query, targets).tolist()
    return reference.top_k(targets, scores, k, scorer.higher_is_better)


@given(data=st.data())
def test_top_k_and_extract_rank_the_batch_scores(data):
    """One draw ranked by every scorer; Hamming's targets cut or padded to the query's length."""
    form = FORMS[data.draw(st.sampled_from(sorted(FORMS)))]
    query = data.draw(token_lists(alphabet=3, max_random=66))
    targets = data.draw(st.lists(token_lists(alphabet=3, max_random=66), max_size=12))
    k = data.draw(st.integers(0, 14))
    n = len(query)
    equal = [(x + [0] * n)[:n] for x in targets]
    for scorer in ALL:
        q, ts = form(query), [form(x) for x in (equal if scorer.equal_lengths else targets)]
        expected = selection(scorer, q, ts, k)
        assert scorer.top_k(q, ts, k=k) == expected, scorer.name
        assert m.extract(q, ts, scorer=scorer.extract_id, k=k) == expected, scorer.name


def test_levenshtein_top_k_heap_order():
    targets = ["kitchen", "kitten", "mitten", "fitting"]
    assert m.levenshtein_top_k("kitten", targets, 2) == [("mitten", 1, 2), ("kitten", 0, 1)]
    assert m.levenshtein_top_k("kitten", targets, k=9) == [
        ("kitchen", 2, 0), ("kitten", 0, 1), ("mitten", 1, 2), ("fitting", 3, 3)]


@pytest.mark.parametrize("scorer", SCORERS)
def test_nothing_to_rank(scorer):
    top_k = SCORERS[scorer].top_k
    assert top_k("ab", ["ab", "cd"], k=0) == []
    assert top_k("ab", []) == []
    assert m.extract("ab", [], scorer=scorer) == []


@pytest.mark.parametrize("scorer", [12, -1, 2**31 - 1, -(2**31)])
def test_extract_unknown_scorer(scorer):
    for targets, k in [(["a"], 5), ([], 0)]:
        with pytest.raises(ValueError) as e:
            m.extract("a", targets, scorer=scorer, k=k)
        assert str(e.value) == "unknown Scorer value"


def test_targets_are_checked_before_the_scorer():
    with pytest.raises(TypeError) as e:
        m.extract("a", 5, scorer=12)
    assert str(e.value) == "targets must be a sequence of target sequences"
    with pytest.raises(TypeError) as e:
        m.jaro_top_k("a", 5)
    assert str(e.value) == "targets must be a sequence of target sequences"


@pytest.mark.parametrize(
    "call",
    [
        lambda: m.extract("a", ["a"]),  # scorer is required
        lambda: m.extract("a", ["a"], 0),  # and keyword-only
        lambda: m.extract("a", ["a"], scorer=2**31),
        lambda: m.extract("a", ["a"], scorer=0, k=-1),
        lambda: m.levenshtein_top_k("a", ["a"], k=-1),
        lambda: m.levenshtein_top_k("a", ["a"], 1.0),
        lambda: m.jaro_winkler_top_k("a", ["a"], 2),  # k is keyword-only here
        lambda: m.jaro_winkler_top_k("a", ["a"], prefix_cap=-1),
    ],
)
def test_refused_arguments(call):
    with pytest.raises(TypeError, match=r"incompatible function arguments"):
        call()


def test_extract_7_is_jaro_winkler_with_its_defaults():
    targets = ["MARHTA", "MARTHA", "abcdy", "xyz", "MART"]
    assert m.extract("MARTHA", targets, scorer=7, k=3) == m.jaro_winkler_top_k("MARTHA", targets, k=3)
    boosted = m.jaro_winkler_top_k("MARTHA", targets, k=9, prefix_weight=0.25, prefix_cap=2)
    assert [s for _, s, _ in boosted] == m.jaro_winkler_similarities(
        "MARTHA", targets, prefix_weight=0.25, prefix_cap=2).tolist()


def test_hamming_errors_propagate():
    with pytest.raises(ValueError) as e:
        m.hamming_top_k("abc", ["abd", "abcd"])
    assert str(e.value) == (
        "Hamming requires equal-length inputs (target index 1 has length 4, query has length 3)")
    assert m.hamming_normalized_top_k("", ["", ""]) == [("", 1.0, 0), ("", 1.0, 1)]
    with pytest.raises(TypeError) as e:
        m.hamming_normalized_top_k(iter("ab"), ["ab"])
    assert str(e.value) == "object of type 'str_ascii_iterator' has no len()"


@pytest.mark.parametrize("scorer", SCORERS)
def test_one_shot_targets_and_query(scorer):
    top_k = SCORERS[scorer].top_k
    targets = ["abd", "bca", "abc", "cab"]
    expected = top_k("abc", targets, k=2)
    assert top_k("abc", iter(targets), k=2) == expected
    assert m.extract("abc", (x for x in targets), scorer=scorer, k=2) == expected
    if not SCORERS[scorer].reads_query_length:
        assert top_k(iter("abc"), targets, k=9) == top_k(list("abc"), targets, k=9)


def test_one_shot_sides_keep_their_prefix_boost():
    boosted = m.jaro_winkler_top_k("MARTHA", ["MARHTA"])
    assert boosted == [("MARHTA", 0.9611111111111111, 0)]
    (target, score, index), = m.jaro_winkler_top_k(iter("MARTHA"), [iter("MARHTA")])
    assert (score, index) == (0.9611111111111111, 0)


@pytest.mark.parametrize("item", [ClearsOnHash, ClearsOnEq])
@pytest.mark.parametrize("scorer", SCORERS)
def test_targets_emptied_while_ranking(scorer, item):
    top_k = SCORERS[scorer].top_k
    targets = []
    targets.extend([[item(targets), item(targets), "c"], ["a", "b", "c"], ["a", "b", "d"]])
    items = list(targets)
    got = m.extract(["a", "b", "c"], targets, scorer=scorer, k=2)
    assert targets == []
    assert [entry[0] for entry in got] == [items[i] for _, _, i in got]
    for it in items[0][:2]:
        it.victim = []
    assert got == top_k(["a", "b", "c"], items, k=2)


# ---- exact heap order on tied scores, against the transcribed selection ----

# Scores as levels: level d is the query with its last d tokens replaced by tokens it lacks, so
# every distance and similarity (and the local alignment score) moves with d alone, and equal
# levels tie exactly. All tied, and partly tied in several arrangements, so that the heap's
# tie rules (the right child on a tie, no equal score replacing the top) decide the order.
LEVELS = {
    "all-tied": [1] * 7,
    "two-ties": [1, 1, 0, 1, 0, 0, 1],
    "three-levels": [2, 0, 1, 2, 1, 0, 2, 1],
    "rising": [0, 0, 1, 1, 2, 2, 3, 3],
    "falling": [3, 3, 2, 2, 1, 1, 0, 0],
}
QUERY = "abcdefgh"


def level_target(d):
    return QUERY[: len(QUERY) - d] + "XYZW"[:d]


def ks(n):
    return sorted({1, 2, 3, n - 1, n, n + 1})


def sw_score(a, b):
    return reference.linear_alignment_score(a, b, 2, -1, -1, local=True)


@pytest.mark.parametrize("levels", list(LEVELS.values()), ids=list(LEVELS))
def test_every_top_k_function_keeps_the_heap_order_on_ties(levels):
    targets = [level_target(d) for d in levels]
    for scorer in ALL:
        scores = [scorer.oracle(QUERY, x) for x in targets]
        for k in ks(len(targets)):
            expected = reference.top_k(targets, scores, k, scorer.higher_is_better)
            assert scorer.top_k(QUERY, targets, k=k) == expected, (scorer.name, k)
            assert m.extract(QUERY, targets, scorer=scorer.extract_id, k=k) == expected, (
                scorer.name, k)
    scores = [sw_score(QUERY, x) for x in targets]
    for k in ks(len(targets)):
        assert m.smith_waterman_top_k(QUERY, targets, k=k) == reference.top_k(
            targets, scores, k, True), k
