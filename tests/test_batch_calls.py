"""Batch calls own their view of the targets and read a one-shot query once."""

import pytest

from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t

BATCHES = [m.levenshtein_scores, m.levenshtein_normalized_scores]


class ClearsOnHash:
    """An item whose hashing empties the caller's targets list while the call runs."""

    def __init__(self, victim):
        self.victim = victim

    def __hash__(self):
        self.victim.clear()
        return 1

    def __eq__(self, other):
        return self is other


class ClearsOnEq(ClearsOnHash):
    def __hash__(self):
        return 7

    def __eq__(self, other):
        self.victim.clear()
        return self is other


@pytest.mark.parametrize("item", [ClearsOnHash, ClearsOnEq])
@pytest.mark.parametrize("fn", BATCHES)
def test_targets_emptied_while_scoring(fn, item):
    targets = []
    # two distinct items of equal hash, so that the dictionary compares them
    targets.extend([[item(targets), item(targets)]] + [["a", str(i)] for i in range(50)])
    expected = [2] + [1] * 50
    got = fn(["a", "b"], targets)
    assert targets == []
    if fn is m.levenshtein_scores:
        assert got.tolist() == expected
    else:
        assert got.tolist() == [1 - d / 2 for d in expected]


def test_snapshot_is_private_for_lists_only():
    targets = [b"a", b"b"]
    assert t.target_snapshot(targets) == targets
    assert t.target_snapshot((b"a",)) == [b"a"]
    assert t.target_snapshot(x for x in "ab") == ["a", "b"]


@pytest.mark.parametrize("fn", BATCHES)
def test_generator_query_is_read_once(fn):
    targets = ["abc", "abd", "abc", ""]
    expected = fn("abc", targets).tolist()
    assert fn((c for c in "abc"), targets).tolist() == expected
    assert fn(iter(["a", "b", "c"]), targets).tolist() == expected


def test_generator_query_with_no_targets_is_not_read():
    consumed = []

    def gen():
        consumed.append(True)
        yield "a"

    assert m.levenshtein_scores(gen(), []).tolist() == []
    assert consumed == []


def test_error_while_reading_query_propagates():
    def gen():
        yield "a"
        raise KeyError("query")

    with pytest.raises(KeyError):
        m.levenshtein_scores(gen(), ["a"])


def test_first_failing_target_ends_the_call():
    with pytest.raises(TypeError) as e:
        m.levenshtein_scores("ab", ["ab", 5, "cd"])
    assert str(e.value) == "target must be bytes, str, or a sequence of immutable hashable objects"
