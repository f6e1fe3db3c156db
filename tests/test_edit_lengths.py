"""Every edit distance and similarity at every length its kernels switch at (one word, several
words, the Levenshtein band), on pairs built to put an edit at the ends or across a word
boundary, against oracles that share no code with the module (NumPy rows past a few hundred
tokens). Deterministic: each of these edges is reached on every run."""

import itertools
import random

import pytest

import reference
import row_reference
from edges import SWITCH_LENGTHS, edge_pairs
from scorers import ALL
from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t

WIDTHS = [8, 16, 32, 64]

# Renderings that keep tokens 0..9 distinct: the byte road, 16-bit tokens, the dictionary road.
FORMS = {
    "bytes": lambda ts: bytes(97 + x for x in ts),
    "ucs2": lambda ts: "".join(chr(0x3B1 + x) for x in ts),
    "objects": lambda ts: [("token", x) for x in ts],
}

# The testing module's kernels at an explicit token width, by scorer name.
KERNELS = {
    "damerau_levenshtein": t.damerau_levenshtein_distance,
    "indel": t.indel_distance,
    "true_damerau_levenshtein": t.true_damerau_levenshtein_distance,
    "jaro": t.jaro_similarity,
}


def expected_scores(a, b):
    """name: the oracle's value, for every scorer that takes this pair (each distance once)."""
    long = len(a) > 64 or len(b) > 64
    want = {}
    for s in ALL:
        if s.equal_lengths and len(a) != len(b):
            continue
        if s.of_distance:
            want[s.name] = s.normalize(want[s.of_distance], a, b)
        else:
            want[s.name] = (s.long_oracle if long else s.oracle)(a, b)
    return want


def capped(d, cutoff, a, b):
    return d if cutoff is None or not a or not b else min(d, cutoff + 1)


@pytest.mark.parametrize("n", SWITCH_LENGTHS)
def test_every_scorer_and_form_at_switch_lengths(n):
    for name, (a, b) in edge_pairs(n).items():
        want = expected_scores(a, b)
        for form, render in FORMS.items():
            q, tg = render(a), render(b)
            for s in ALL:
                if s.name in want:
                    where = (name, form, s.name)
                    assert s.score(q, tg) == want[s.name], where
                    assert s.score(tg, q) == want[s.name], where  # all of them are symmetric
                    assert s.batch(q, [tg, q]).tolist()[0] == want[s.name], where
        for scorer, kernel in KERNELS.items():
            for width in WIDTHS:
                assert kernel(a, b, width) == want[scorer], (name, scorer, width)


@pytest.mark.parametrize("n", SWITCH_LENGTHS)
def test_levenshtein_cutoffs_around_the_distance(n):
    """Cutoffs d - 1, d and d + 1 (and none) on pairs whose alignments open or close with gaps:
    the band past 8 words decides from its bound where an alignment can still start."""
    for name, (a, b) in edge_pairs(n).items():
        d = row_reference.levenshtein(a, b) if n > 64 else reference.levenshtein(a, b)
        longest = max(len(a), len(b))
        for cutoff in [None, *(c for c in (d - 1, d, d + 1) if c >= 0)]:
            want = capped(d, cutoff, a, b)
            for width in WIDTHS:
                got = t.levenshtein_distance(a, b, width, -1 if cutoff is None else cutoff)
                assert got == want, (name, cutoff, width)
            for form, render in FORMS.items():
                q, tg = render(a), render(b)
                where = (name, cutoff, form)
                assert m.levenshtein_score(q, tg, cutoff) == want, where
                assert m.levenshtein_score(tg, q, cutoff) == want, where
                assert m.levenshtein_scores(q, [tg], cutoff).tolist() == [want], where
                similarity = reference.normalized_distance(want, longest)
                assert m.levenshtein_normalized_score(q, tg, cutoff) == similarity, where
                assert m.levenshtein_normalized_scores(q, [tg], cutoff).tolist() == [similarity]


# Every pair of windows of up to 5 tokens over two symbols, the query's window straddling a word
# boundary, in a context of a third token: the cheapest alignment keeps the context on the
# diagonal, so the distance of the whole sides is the windows' own.
WINDOWS = [bytes(w) for n in range(6) for w in itertools.product(b"ab", repeat=n)]
CARRIED = {
    "levenshtein": (m.levenshtein_score, reference.levenshtein),
    "damerau_levenshtein": (m.damerau_levenshtein_score, reference.osa),
    "true_damerau_levenshtein": (m.true_damerau_levenshtein_score,
                                 reference.true_damerau_levenshtein),
    "indel": (m.indel_score, reference.indel),
}


@pytest.mark.parametrize("boundary", [64, 128])
def test_every_short_edit_across_a_word_boundary(boundary):
    for x in WINDOWS:
        for y in WINDOWS:
            want = {name: oracle(x, y) for name, (_, oracle) in CARRIED.items()}
            for before in {1, 2, 3, len(x) - 1} - {-1}:
                head, tail = b"z" * (boundary - before), b"z" * 5
                q, tg = head + x + tail, head + y + tail
                for name, (score, _) in CARRIED.items():
                    assert score(q, tg) == want[name], (name, x, y, before)


def _dna(n, seed):
    rng = random.Random(seed)
    return bytes(rng.choice(b"ACGT") for _ in range(n))


# Queries past 8 words whose optimal alignment opens with tokens inserted before the query, at
# a cutoff equal to the distance: the band must keep the top word while row 0 can still start
# an alignment within the bound.
OPENING_INSERTIONS = [
    (b"A" * 513, b"x" + b"A" * 513, 1, 1),
    (b"A" * 513, b"xy" + b"A" * 513, 2, 2),
    (b"A" * 600, b"xyz" + b"A" * 600, 3, 3),
    (_dna(1000, 1), b"N" + _dna(1000, 1), 1, 1),  # a read with an unknown base prepended
    (_dna(1000, 2), b"NNN" + _dna(1000, 2), 3, 3),
    (b"x" + b"A" * 513, b"A" * 513, 1, 1),
]


@pytest.mark.parametrize(("query", "target", "cutoff", "expected"), OPENING_INSERTIONS,
                         ids=[f"{len(q)}-{len(x)}-{c}" for q, x, c, _ in OPENING_INSERTIONS])
def test_cutoff_equal_to_a_distance_that_opens_with_insertions(query, target, cutoff, expected):
    assert row_reference.levenshtein(query, target) == expected
    longest = max(len(query), len(target))
    similarity = reference.normalized_distance(expected, longest)
    for q, tg in [(query, target), (target, query), (list(query), list(target))]:
        assert m.levenshtein_score(q, tg, score_cutoff=cutoff) == expected
        assert m.levenshtein_scores(q, [tg, tg], score_cutoff=cutoff).tolist() == [expected] * 2
        assert m.levenshtein_normalized_score(q, tg, score_cutoff=cutoff) == similarity
        assert m.levenshtein_normalized_scores(q, [tg], score_cutoff=cutoff).tolist() == [similarity]


def test_band_runs_against_the_rows():
    """One banded run at each bound around the distance gives the distance within it and a
    value past the bound otherwise, whatever the word the alignment starts in."""
    for n in (513, 600, 1000):
        for name, (a, b) in edge_pairs(n).items():
            d = row_reference.levenshtein(a, b)
            for k in sorted({max(d - 1, 0), d, d + 1, 32}):
                got = t.levenshtein_banded(a, b, 16, k)
                assert (got == d) if d <= k else (got > k), (name, k)


def test_jaro_matches_at_the_window_edge():
    """A target shifted by w - 1, w and w + 1 positions either way (w the match window), every
    token distinct so that each has one partner: a match exactly at the window's edge counts, one
    past it does not, in the word, block and flag kernels."""
    for n in (4, 5, 6, 63, 64, 65, 100, 128, 129, 240, 300):
        a = list(range(n))
        filler = n + 10
        w = max(n // 2 - 1, 0)
        for shift in sorted({max(w - 1, 0), w, w + 1}):
            for b in ([filler] * shift + a[: n - shift], a[shift:] + [filler] * shift):
                want = reference.jaro(a, b)
                for form, render in FORMS.items():
                    if form == "bytes" and 97 + filler > 255:
                        continue
                    assert m.jaro_similarity(render(a), render(b)) == want, (n, shift, form)
                    assert m.jaro_similarity(render(b), render(a)) == want, (n, shift, form)
                for width in WIDTHS[1:] if filler > 255 else WIDTHS:
                    assert t.jaro_similarity(a, b, width) == want, (n, shift, width)


# 3 max(n, m) + 3 must fit the cell: 16 bits up to 10,921 tokens, then 32. The other limits are
# those a wrong bound (2 max + 3, or the unsigned 16-bit range) would move the switch to.
@pytest.mark.parametrize("n", [10921, 10922, 16382, 16383, 21844, 21845])
def test_true_damerau_levenshtein_at_the_cell_limits(n):
    rng = random.Random(n)
    long = [rng.randrange(4) for _ in range(n)]
    swapped_end = long[-6:-2] + [long[-1], long[-2]]
    for short in ([1], [5, 6, 5], swapped_end, long[:40]):
        d = row_reference.true_damerau_levenshtein(short, long)  # rows over the short side
        for q, tg in ((long, short), (short, long)):
            assert m.true_damerau_levenshtein_score(bytes(q), bytes(tg)) == d
            assert m.true_damerau_levenshtein_normalized_score(bytes(q), bytes(tg)) == (
                reference.normalized_distance(d, n))
            assert t.true_damerau_levenshtein_distance(q, tg, 16) == d
        if 3 * n + 3 <= 32767:
            assert t.true_damerau_levenshtein_rows_16(long, short, 8) == d


@pytest.mark.parametrize("width", WIDTHS)
def test_hamming_every_lane_of_every_step(width):
    """The kernel compares 16 bytes a step and folds each token's lanes: a difference in any one
    byte of any token, before, at and after each step's edge, counts once."""
    size = width // 8
    step = 16 // size
    for n in sorted({1, step - 1, step, step + 1, 2 * step, 2 * step + 1, 3 * step + 1}):
        a = [(0x0102030405060708 * (i + 1)) % (1 << width) for i in range(n)]
        assert t.hamming_distance(a, list(a), width) == 0
        for p in range(n):
            for byte in range(size):
                b = list(a)
                b[p] ^= 1 << (8 * byte + 3)
                assert t.hamming_distance(a, b, width) == 1, (n, p, byte)
        every_other = [x ^ 1 if i % 2 else x for i, x in enumerate(a)]
        assert t.hamming_distance(a, every_other, width) == n // 2
