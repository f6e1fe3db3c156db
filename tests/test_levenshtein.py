import numpy as np
import pytest
from forms import FORMS, as_str, token_lists
from hypothesis import example, given
from hypothesis import strategies as st
from reference import levenshtein, levenshtein_capped, normalized_distance

from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t


@pytest.mark.parametrize(
    ("query", "target", "cutoff", "expected"),
    [
        (b"kitten", b"sitting", None, 3),
        (b"flaw", b"lawn", None, 2),
        ("flaw", "lawn", None, 2),  # byte road
        (list("flaw"), list("lawn"), None, 2),  # token road
        (b"flaw", "lawn", None, 2),  # bytes against one-byte str: byte against code unit
        ("", "sitting", 2, 7),  # an empty side ignores the cutoff
        ("kitten", b"", 2, 6),
        ("abc", "abc", 0, 0),
        ("abc", "abd", 0, 1),
        ("kitten", "sitting", 3, 3),
        ("kitten", "sitting", 100, 3),
        ("kitten", "sitting", 1, 2),
        ("kitten", "sitting", -1, 3),
        ("abc", "xyz", -2, 3),  # every negative cutoff means none
        ("kitten", "sitting", "1", 2),  # converted as int() would
        ("kitten", "sitting", np.int64(1), 2),
        ("kitten", "sitting", True, 2),
        ("aĀb", "ab", None, 1),  # 16-bit tokens
        ("a😀b", "ab", None, 1),  # 32-bit tokens
        ([1, 2], [1.0, True], None, 1),  # dictionary equality: 1 == 1.0 == True
    ],
)
def test_levenshtein_score(query, target, cutoff, expected):
    assert m.levenshtein_score(query, target, cutoff) == expected
    assert m.levenshtein_score(query, target, score_cutoff=cutoff) == expected


@pytest.mark.parametrize(
    ("query", "target", "cutoff", "expected"),
    [
        ("abcd", "wxyz", 1, 0.5),  # distance 4 capped at 2
        ("abcd", "wxyz", None, 0.0),
        ("", "", None, 1.0),
        ("", "", 0, 1.0),
        ("", "abc", None, 0.0),
        ("abcd", "abce", None, 0.75),
        (b"abcd", "abce", None, 0.75),
    ],
)
def test_levenshtein_normalized_score(query, target, cutoff, expected):
    assert m.levenshtein_normalized_score(query, target, cutoff) == expected


@pytest.mark.parametrize("n", [63, 64, 65, 127, 128, 129])
def test_word_boundaries(n):
    query = ("ab" * 80)[:n]
    target = ("ba" * 80)[: n - 3] + "xyz"
    expected = levenshtein(query, target)
    assert m.levenshtein_score(query, target) == expected
    assert m.levenshtein_score(list(query), list(target)) == expected


@given(token_lists(), token_lists(), st.sampled_from(list(FORMS)), st.one_of(st.none(), st.integers(-3, 140)))
@example([0] * 64, [1] * 64, "bytes", None)
@example([0] * 128, [0] * 127 + [1], "ucs2", 0)
def test_levenshtein_matches_reference(a, b, form, cutoff):
    render = FORMS[form]
    q, tg = render(a), render(b)
    d = levenshtein_capped(a, b, cutoff)
    assert m.levenshtein_score(q, tg, cutoff) == d
    assert m.levenshtein_normalized_score(q, tg, cutoff) == normalized_distance(d, max(len(a), len(b)))


@given(token_lists(), token_lists(), st.sampled_from([8, 16, 32, 64]), st.integers(-1, 140))
def test_kernel_at_every_token_width(a, b, width, cutoff):
    assert t.levenshtein_distance(a, b, width, cutoff) == levenshtein_capped(a, b, cutoff)


@given(token_lists(alphabet=3), st.lists(token_lists(alphabet=3, max_random=70), max_size=6),
       st.sampled_from(list(FORMS)), st.one_of(st.none(), st.integers(0, 70)))
def test_batches_equal_single_pairs(a, bs, form, cutoff):
    render = FORMS[form]
    targets = [render(b) for b in bs]
    q = render(a)
    scores = m.levenshtein_scores(q, targets, cutoff)
    normalized = m.levenshtein_normalized_scores(q, targets, cutoff)
    assert scores.tolist() == [levenshtein_capped(a, b, cutoff) for b in bs]
    assert scores.tolist() == [m.levenshtein_score(q, x, cutoff) for x in targets]
    assert normalized.tolist() == [
        normalized_distance(levenshtein_capped(a, b, cutoff), max(len(a), len(b))) for b in bs]
    assert normalized.tolist() == [m.levenshtein_normalized_score(q, x, cutoff) for x in targets]


def test_batch_roads_are_chosen_per_target():
    assert m.levenshtein_scores(b"abc", [b"abd", "abc", [97, 98], ("a", "b")]).tolist() == [1, 0, 1, 3]


@pytest.mark.parametrize("fn", [m.levenshtein_scores, m.levenshtein_normalized_scores])
def test_batch_errors(fn):
    with pytest.raises(TypeError) as e:
        fn("abc", 5)
    assert str(e.value) == "targets must be a sequence of target sequences"
    with pytest.raises(TypeError) as e:
        fn(b"abc", ["abc", "ab\u0100"])  # the second pair takes the token road
    assert str(e.value) == "bytes and str inputs cannot be aligned directly against each other"


def test_batch_result_arrays():
    ints = m.levenshtein_scores("abc", ["abd", "x"])
    floats = m.levenshtein_normalized_scores("abc", ["abd", "x"])
    for array, dtype in ((ints, np.int64), (floats, np.float64)):
        assert array.dtype == dtype and array.ndim == 1
        assert array.flags.writeable and array.flags.c_contiguous
        assert not array.flags.owndata  # the module's buffer, handed over without a copy
    assert m.levenshtein_scores("abc", []).dtype == np.int64
    assert m.levenshtein_scores("abc", []).shape == (0,)
    assert m.levenshtein_normalized_scores("abc", ()).dtype == np.float64


def test_generator_targets_are_taken_once():
    assert m.levenshtein_scores("ab", (x for x in ["ab", "b", "abc"])).tolist() == [0, 1, 1]


def test_mixed_bytes_and_wide_str_is_refused_on_the_token_road():
    with pytest.raises(TypeError) as e:
        m.levenshtein_score(b"ab", "a\u0100")
    assert str(e.value) == "bytes and str inputs cannot be aligned directly against each other"
    assert m.levenshtein_score(b"ab", "ab") == 0


@pytest.mark.parametrize("cutoff", [1.5, 2**63, -(2**63) - 1, "x", object()])
@pytest.mark.parametrize(
    "fn", [m.levenshtein_score, m.levenshtein_normalized_score, m.levenshtein_scores, m.levenshtein_normalized_scores]
)
def test_unconvertible_cutoff(fn, cutoff):
    with pytest.raises(RuntimeError) as e:
        fn(5, 5, cutoff)  # refused before the inputs are read
    assert str(e.value) == "std::bad_cast"


def test_long_pair_against_reference():
    import random

    rng = random.Random(7)
    a = bytes(rng.choice(b"ACGT") for _ in range(700))
    b = bytes(rng.choice(b"ACGT") for _ in range(650))
    assert m.levenshtein_score(a, b) == levenshtein(a, b)
    assert m.levenshtein_score(as_str(list(a)), as_str(list(b))) == levenshtein(a, b)
    assert m.levenshtein_score(list(a), list(b)) == levenshtein(a, b)
