"""Indel, restricted Damerau-Levenshtein and Levenshtein past one 64-bit word: the multi-word
kernels against the row kernels they replaced (kept in the testing module) and Levenshtein,
band included, against the NumPy rows, in every input form and token width, single pair, batch,
normalized and top-k."""

import random

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import reference
import row_reference
from edges import WORD_EDGES
from helpers import edge_or_any, examples
from scorers import SCORERS
from edit_forms import ALL_FORMS, FORMS, WIDTHS
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t

def multiword_levenshtein(a, b):
    """The multi-word kernel the band replaced past 8 words, at every length."""
    return t.levenshtein_multiword(a, b, 64) if a and b else len(a) + len(b)


def rows(kernel):
    return lambda a, b: kernel(a, b, 64) if a and b else len(a) + len(b)


# The independent oracle of each distance here, by scorer name (scorers.py): the row kernels
# the bit-parallel ones replaced, and the NumPy rows for Levenshtein.
ORACLES = {
    "indel": rows(t.indel_distance_rows),
    "damerau_levenshtein": rows(t.damerau_levenshtein_distance_rows),
    "levenshtein": row_reference.levenshtein,
}


def edited(draw, a, alphabet, max_edits):
    """a after a few substitutions, insertions, deletions and adjacent swaps."""
    b = list(a)
    for op, at, token in draw(st.lists(st.tuples(st.sampled_from("sidt"), st.integers(0, 10**6),
                                                  st.integers(0, alphabet - 1)),
                                       max_size=max_edits)):
        i = at % (len(b) + 1)
        if op == "i":
            b.insert(i, token)
        elif i < len(b):
            if op == "s":
                b[i] = token
            elif op == "d":
                del b[i]
            elif i + 1 < len(b):
                b[i], b[i + 1] = b[i + 1], b[i]
    return b


@st.composite
def long_pairs(draw, lengths=WORD_EDGES, max_random=200, max_edits=12):
    """A query past one word and a target that is either independent or a few edits away."""
    alphabet = draw(st.sampled_from([2, 4, 8]))
    tokens = st.integers(0, alphabet - 1)
    n = draw(edge_or_any(lengths, lengths[0], max_random))
    a = draw(st.lists(tokens, min_size=n, max_size=n))
    if draw(st.booleans()):
        k = draw(edge_or_any([0, *lengths], 0, max_random))
        return a, draw(st.lists(tokens, min_size=k, max_size=k))
    return a, edited(draw, a, alphabet, max_edits)


@settings(max_examples=examples(30))
@given(pair=long_pairs())
def test_single_pairs_in_every_form(pair):
    a, b = pair
    for name, oracle in ORACLES.items():
        d = oracle(a, b)
        distance, similarity = SCORERS[name], SCORERS[f"{name}_normalized"]
        for form, (fq, ft) in ALL_FORMS.items():
            assert distance.score(fq(a), ft(b)) == d, (name, form)
            assert distance.score(ft(b), fq(a)) == d, (name, form)  # all of them are symmetric
            assert similarity.score(fq(a), ft(b)) == similarity.normalize(d, a, b), (name, form)


@settings(max_examples=examples(40))
@given(pair=long_pairs())
def test_kernels_at_every_width(pair):
    a, b = pair
    for name, kernel in [("indel", t.indel_distance),
                         ("damerau_levenshtein", t.damerau_levenshtein_distance)]:
        d = ORACLES[name](a, b)
        for width in WIDTHS:
            assert kernel(a, b, width) == d, (name, width)


@settings(max_examples=examples(40))
@given(pair=long_pairs(), cutoff=st.integers(-1, 220))
def test_levenshtein_kernel_at_every_width_and_cutoff(pair, cutoff):
    a, b = pair
    d = row_reference.levenshtein(a, b)
    want = d if cutoff < 0 or not a or not b else min(d, cutoff + 1)
    for width in WIDTHS:
        assert t.levenshtein_distance(a, b, width, cutoff) == want


@settings(max_examples=examples(10))
@given(pair=long_pairs(lengths=[63, 64, 65, 127, 128, 129], max_random=130))
def test_old_kernels_agree_with_the_reference(pair):
    a, b = pair
    assert rows(t.indel_distance_rows)(a, b) == reference.indel(a, b)
    assert rows(t.damerau_levenshtein_distance_rows)(a, b) == reference.osa(a, b)
    assert multiword_levenshtein(a, b) == reference.levenshtein(a, b)


@settings(max_examples=examples(30))
@given(a=st.binary(min_size=1, max_size=64), b=st.binary(max_size=70))
def test_one_word_byte_kernels_agree_with_the_reference(a, b):
    assert t.indel_distance_bytes_word(a, b) == reference.indel(a, b)
    assert t.damerau_levenshtein_distance_bytes_word(a, b) == reference.osa(a, b)


@settings(max_examples=examples(15))
@given(data=st.data())
def test_batch_normalized_and_top_k(data):
    a, first = data.draw(long_pairs())
    others = [data.draw(long_pairs())[1] for _ in range(data.draw(st.integers(0, 4)))]
    k = data.draw(st.integers(0, 6))
    for name, oracle in ORACLES.items():
        distance, similarity = SCORERS[name], SCORERS[f"{name}_normalized"]
        distances = [oracle(a, b) for b in [first, *others]]
        similarities = [similarity.normalize(d, a, b) for d, b in zip(distances, [first, *others])]
        for form, render in FORMS.items():
            query, targets = render(a), [render(b) for b in [first, *others]]
            assert distance.batch(query, targets).tolist() == distances, (name, form)
            assert similarity.batch(query, targets).tolist() == similarities, (name, form)
            assert m.extract(query, targets, scorer=distance.extract_id, k=k) == (
                reference.top_k(targets, distances, k, False))
            assert m.extract(query, targets, scorer=similarity.extract_id, k=k) == (
                reference.top_k(targets, similarities, k, True))


# Past 8 words Levenshtein runs in a band: long similar pairs, and one run at a given bound.
@pytest.mark.parametrize("form", ["bytes", "ucs2", "objects"])
@settings(max_examples=examples(12))
@given(pair=long_pairs(lengths=[511, 512, 513, 575, 577, 640, 641], max_random=900,
                       max_edits=60),
       cutoff=st.one_of(st.none(), st.integers(0, 80)))
def test_levenshtein_long_pairs_with_cutoff(form, pair, cutoff):
    a, b = pair
    render = FORMS[form]
    d = row_reference.levenshtein(a, b)
    want = d if cutoff is None or not b else min(d, cutoff + 1)
    assert m.levenshtein_score(render(a), render(b), cutoff) == want
    assert m.levenshtein_scores(render(a), [render(b), render(a)], cutoff).tolist() == [want, 0]


@settings(max_examples=examples(60))
@given(pair=long_pairs(lengths=[65, 128, 129, 192, 193, 300], max_random=400, max_edits=40),
       k=st.integers(0, 300))
def test_one_band_run(pair, k):
    """At most k the band gives the distance; past it, a value past k and not below the distance."""
    a, b = pair
    if not b:
        return
    d = row_reference.levenshtein(a, b)
    got = t.levenshtein_banded(a, b, 16, k)
    assert got == d if d <= k else got > k and got >= d


# Banded runs whose optimal path lies on the band's edge: shifted copies (the path on the
# shift's diagonal) and removals or additions at either end (a run of gaps along the border),
# both ways round, with the cutoff at the distance, one below and one above, through the wide
# road and the batch too (test_band_at_its_edge takes the lengths around the switches).
def edge_path_pairs(n):
    a = [(7 * i + i // 5) % 11 for i in range(n)]
    for s in (1, 31, 32, 33, 100):
        if s >= n:
            continue
        yield f"shift-right-{s}", a, [12] * s + a[:-s]
        yield f"shift-left-{s}", a, a[s:] + [13] * s
        yield f"head-cut-{s}", a, a[s:]
        yield f"tail-cut-{s}", a, a[:-s]
        yield f"head-grown-{s}", a, [14] * s + a
        yield f"tail-grown-{s}", a, a + [15] * s


@pytest.mark.parametrize("n", [300, 1000])
def test_levenshtein_cutoff_at_the_distance_on_band_edge_paths(n):
    for name, a, b in edge_path_pairs(n):
        for x, y in ((a, b), (b, a)):
            d = row_reference.levenshtein(x, y)
            for c in (d - 1, d, d + 1):
                want = min(d, c + 1)
                for render in (FORMS["bytes"], FORMS["ucs2"]):
                    assert m.levenshtein_score(render(x), render(y), c) == want, (name, c)
                assert m.levenshtein_scores(bytes(x), [bytes(y), bytes(x)], c).tolist() == [
                    want, 0], (name, c)
            # one band run under the bound k = d gives d; under d - 1 a value past the bound
            assert t.levenshtein_banded(x, y, 16, d) == d, name
            got = t.levenshtein_banded(x, y, 16, d - 1)
            assert got > d - 1 and got >= d, name


def band_edge_pairs(n, rng):
    """Pairs whose optimal paths run along the band's edge at a bound equal to the distance: a
    shift (one gap run at each end), a long gap run in the middle (a column or row of steps),
    gaps only at one end, and an unrelated target."""
    a = [rng.randrange(4) for _ in range(n)]
    pairs = {"unrelated": [rng.randrange(4) for _ in range(n + rng.randrange(-3, 4))]}
    for g in sorted({1, 63, 64, 65, n // 3}):
        if g >= n:
            continue
        pairs[f"shift-right-{g}"] = [4] * g + a[: n - g]
        pairs[f"shift-left-{g}"] = a[g:] + [5] * g
        pairs[f"deleted-run-{g}"] = a[: n // 2] + a[n // 2 + g:]
        pairs[f"inserted-run-{g}"] = a[: n // 2] + [4] * g + a[n // 2:]
        pairs[f"opening-insertions-{g}"] = [5] * g + a
        pairs[f"closing-deletions-{g}"] = a[: n - g]
    return a, pairs


@pytest.mark.parametrize("n", [63, 64, 65, 127, 128, 129, 513, 575, 576, 577, 640, 641])
def test_band_at_its_edge(n):
    """One band run at a bound just under, at and just above the distance, and the public
    function with those cutoffs (the band runs from 513 tokens on), in both orders."""
    a, pairs = band_edge_pairs(n, random.Random(n))
    for name, b in pairs.items():
        for q, tg in ((a, b), (b, a)):
            d = row_reference.levenshtein(q, tg)
            for k in sorted({max(d - 1, 0), d, d + 1, d + 64}):
                got = t.levenshtein_banded(q, tg, 16, k)
                assert got == d if d <= k else got > k and got >= d, (name, k)
                assert m.levenshtein_score(bytes(q), bytes(tg), score_cutoff=k) == min(d, k + 1), (
                    name, k)
            assert m.levenshtein_score(bytes(q), bytes(tg)) == d, name
