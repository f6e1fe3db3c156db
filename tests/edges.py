"""Where the kernels switch or carry, and pairs built to put an edit exactly there: one word of
64 tokens, several words with carries between them, the Levenshtein band past 8 words; and
ADMISSIONS, every condition under which a kernel admits a pair, with cases on both sides of it."""

import random

# Word boundaries of the bit-parallel kernels: either side of the first three carries.
WORD_EDGES = [63, 64, 65, 127, 128, 129, 191, 192, 193]

# Every length a kernel switches at: one word, 2 to 8 words, the band past 512, and beyond.
SWITCH_LENGTHS = [1, 2, 5, *WORD_EDGES, 255, 256, 257, 511, 512, 513, 577, 600, 1000]

# Token p - 1 | p sits across a word boundary for each p here.
CARRY_POINTS = [64, 128, 192, 512]


def random_tokens(rng, n, alphabet=4):
    return [rng.randrange(alphabet) for _ in range(n)]


def mutated(rng, a, edits, alphabet=4):
    """a after `edits` substitutions, insertions, deletions and adjacent swaps at random places."""
    b = list(a)
    for _ in range(edits):
        op, i = rng.choice("sidt"), rng.randrange(len(b) + 1)
        if op == "i":
            b.insert(i, rng.randrange(alphabet))
        elif i < len(b):
            if op == "s":
                b[i] = (b[i] + 1 + rng.randrange(alphabet - 1)) % alphabet
            elif op == "d":
                del b[i]
            elif i + 1 < len(b):
                b[i], b[i + 1] = b[i + 1], b[i]
    return b


def _swap(a, p):
    b = list(a)
    b[p - 1], b[p] = b[p], b[p - 1]
    return b


def _run(a, p, width=2, outside=9):
    """Matches only across p - width .. p + width - 1: every other token of b is new."""
    return [x if p - width <= i < p + width else outside for i, x in enumerate(a)]


def _distinct_neighbours(rng, n):
    """No two adjacent tokens equal, so that a swap always changes the sequence."""
    a = [rng.randrange(4)]
    while len(a) < n:
        a.append((a[-1] + 1 + rng.randrange(3)) % 4)
    return a


# Name: (query tokens, target tokens) for a query of n tokens. Edits at the two ends are where
# optimal alignments open or close with a gap; edits at p - 1 | p straddle a word boundary.
def edge_pairs(n, seed=0):
    rng = random.Random(f"{n}-{seed}")
    a = _distinct_neighbours(rng, n)
    pairs = {
        "equal": (a, list(a)),
        "prepended": (a, [5] + a),
        "prepended-3": (a, [5, 6, 5] + a),
        "appended": (a, a + [5]),
        "head-cut": (a, a[1:]),
        "head-cut-3": (a, a[3:]),
        "tail-cut": (a, a[:-1]),
        "both-ends": (a, [5] + a[2:] + [6]),
        "edited": (a, mutated(rng, a, max(1, n // 40))),
        "random": (a, random_tokens(rng, n + rng.randrange(-3, 4))),
        "disjoint": (a, [7] * n),
    }
    for p in (p for p in CARRY_POINTS if p < n):
        pairs[f"insert@{p}"] = (a, a[:p] + [5] + a[p:])
        pairs[f"delete@{p}"] = (a, a[:p] + a[p + 1:])
        pairs[f"run@{p}"] = (a, _run(a, p))
        # The swapped pair below, across and above the boundary.
        for q in (q for q in (p - 1, p, p + 1) if q < n):
            pairs[f"swap@{q}"] = (a, _swap(a, q))
    return pairs


def edge_cases(lengths=SWITCH_LENGTHS):
    """(id, query, target) over every length and every built pair of that length."""
    return [(f"{n}-{name}", a, b) for n in lengths for name, (a, b) in edge_pairs(n).items()]


# ---- anti-diagonal strips ----

# Rows of one strip: 16 lanes of 8-bit cells, 8 of 16-bit, 4 of 32-bit (the path fill's only);
# 64-bit cells take rows, sized here like the 32-bit strips.
STRIP_LANES = {8: 16, 16: 8, 32: 4, 64: 4}


def strip_heights(lanes):
    """Query lengths either side of one strip, past one, and with a last strip of one row."""
    return [lanes - 1, lanes, lanes + 1, 2 * lanes + 1]


def first_maximum_pairs(lanes):
    """Name: (query, target, end) for pairs whose best local score several cells hold, under a
    match of 3, a mismatch of -1 and gaps of -3; end, the first of them in row-major order
    (1-based row, column), is where a local alignment ends, None when no cell is positive.
    Query 0 matches target 0 and 3 matches 3; query 1 and target 2 match nothing."""
    L = lanes
    return {
        # rows L and L + 1: the last row of one strip, the first of the next
        "across-strips": ([1] * (L - 1) + [0, 0, 1, 1], [0], (L, 1)),
        "across-lanes": ([1, 0, 1, 0] + [1] * (L - 2), [0], (2, 1)),
        "last-partial-strip": ([1] * (2 * L) + [0, 1, 0], [2, 0], (2 * L + 1, 2)),
        # (2, 1) comes first along the anti-diagonals, (1, L + 2) in row-major order
        "anti-diagonal-order": ([0, 3], [3] + [2] * L + [0], (1, L + 2)),
        "two-columns": ([1] * (L + 1) + [0], [0, 2, 0], (L + 2, 1)),
        # 3 in the first strip, 6 first in the second, 6 again in a partial third
        "raised-then-tied": ([1, 1, 0] + [1] * (L - 3) + [0, 0] + [1] * (L - 2) + [0, 0], [0, 0],
                             (L + 2, 2)),
        # 8 by 2=1X1= in the first strip, by 1=1X2= in a later one: the texts differ too
        "tied-texts-differ": ([0, 0, 1, 0] + [1] * (L - 3) + [0, 1, 0, 0, 1, 1], [0, 0, 2, 0, 0],
                              (4, 4)),
        "nothing-positive": ([1] * (L + 1), [2] * 3, None),
    }


# ---- admission limits ----
#
# Every condition under which a kernel admits a pair, with cases just inside it, exactly at its
# last admitted value and just outside, each against an independent reference. The pairs are
# built so that the edge matters: at it a value reaches the kernel's cell or code range, or a
# token, cell or path sits where a kernel that admitted one more would lose it. A new kernel
# adds its row; test_admission_limits.py walks the table.

from dataclasses import dataclass  # noqa: E402
from typing import Callable  # noqa: E402

import reference  # noqa: E402
import row_reference  # noqa: E402
from quendal_seqs import _generic as m  # noqa: E402
from quendal_seqs import _generic_testing as t  # noqa: E402

SIDES = ("inside", "at", "outside")


@dataclass(frozen=True)
class Limit:
    name: str
    where: str  # the file that imposes it
    condition: str  # as the code states it
    cases: Callable  # () -> [(side, label, thunk, expected)]; an exception class is raised


def _distinct_run(n, seed=0):
    return _distinct_neighbours(random.Random(f"run-{n}-{seed}"), n)


def _one_word_cases():
    out = []
    for side, n in zip(SIDES, (63, 64, 65)):
        a = _distinct_run(n)
        for label, b in [("last-substituted", a[:-1] + [7]), ("last-deleted", a[:-1]),
                         ("first-deleted", a[1:]), ("swapped-at-end", _swap(a, n - 1))]:
            for name, score, oracle in [("levenshtein", m.levenshtein_score, reference.levenshtein),
                                        ("indel", m.indel_score, reference.indel),
                                        ("osa", m.damerau_levenshtein_score, reference.osa)]:
                out.append((side, f"{n}-{label}-{name}",
                            lambda f=score, x=bytes(a), y=bytes(b): f(x, y), oracle(a, b)))
    return out


def _jaro_word_cases():
    out = []
    for side, (n, k) in [("inside", (63, 63)), ("at", (64, 64)), ("outside", (64, 65)),
                         ("outside", (65, 64))]:
        a = [(7 * i) % 97 for i in range(max(n, k))]  # distinct: each flag has one place
        q, tg = a[:n], a[:k]
        pairs = {"swapped-ends": (q, tg[:-2] + [tg[-1], tg[-2]])}
        if n != k:  # the longer side's last token matched, its first not
            longer = [200] + (q if n < k else tg)[: max(n, k) - 1]
            pairs["shifted"] = (q, longer) if n < k else (longer, tg)
        for label, (x, y) in pairs.items():
            for form in (bytes, lambda x: "".join(chr(0x3B1 + c) for c in x)):
                fx, fy = form(x), form(y)
                out.append((side, f"{n}x{k}-{label}", lambda fx=fx, fy=fy: m.jaro_similarity(
                    fx, fy), reference.jaro(x, y)))
    return out


def _levenshtein_cases(pairs, cutoffs=(None,)):
    """(side, label, a, b) pairs scored by levenshtein_score with each cutoff; expected from the
    NumPy rows."""
    out = []
    for side, label, a, b in pairs:
        d = row_reference.levenshtein(a, b)
        for c in cutoffs(d) if callable(cutoffs) else cutoffs:
            want = d if c is None or c < 0 else min(d, c + 1)
            qa, qb = bytes(a), bytes(b)
            out.append((side, f"{label}-cutoff-{c}",
                        lambda qa=qa, qb=qb, c=c: m.levenshtein_score(qa, qb, c), want))
    return out


def _blocks_cases():
    pairs = []
    for side, n in zip(SIDES, (511, 512, 513)):  # n <= 512 takes every word, past it the band
        a = _distinct_run(n, 2)
        pairs += [(side, f"{n}-shifted-40", a, [5] * 40 + a[:-40]),
                  (side, f"{n}-tail-run", a, a[: n - 70] + [6] * 70)]
    return _levenshtein_cases(pairs, lambda d: (None, d - 1, d))


def _length_difference_cases():
    """A target longer or shorter by `diff` than the query: the distance is the difference, and
    the cutoff limit = min(cutoff, longest) is set to diff + 1, diff and diff - 1."""
    out = []
    for n in (300, 600):
        a = _distinct_run(n, 3)
        for diff in (40, 100):
            for direction, b in [("cut", a[:-diff]), ("grown", a + [5] * diff),
                                 ("head-cut", a[diff:]), ("head-grown", [6] * diff + a)]:
                for side, cutoff in zip(SIDES, (diff + 1, diff, diff - 1)):
                    out += _levenshtein_cases([(side, f"{n}-{direction}-{diff}", a, b)],
                                              (cutoff,))
    return out


def _band_bound_cases():
    """Past 8 words the first band runs under k = 32 (doubled up to the length difference):
    distances of 31, 32 and 33 on shifted copies (the path on the diagonal of the shift) and on pairs of that
    length difference, in both directions."""
    pairs = []
    n = 600
    a = _distinct_run(n, 4)
    for side, d in zip(SIDES, (31, 32, 33)):
        s = d // 2
        shifted = [5] * s + a[: n - s]  # s insertions ahead, s deletions at the end
        if d % 2:
            shifted[n // 2] = 7
        pairs += [(side, f"shift-{d}", a, shifted), (side, f"shift-{d}-reversed", shifted, a),
                  (side, f"head-cut-{d}", a, a[d:]), (side, f"head-cut-{d}-reversed", a[d:], a),
                  (side, f"tail-cut-{d}", a, a[:-d]), (side, f"tail-grown-{d}", a, a + [6] * d)]
    return _levenshtein_cases(pairs, lambda d: (None, d - 1, d, d + 1))


def _alignment_cases(subject, shapes, pairs, local):
    """(side, label, thunk, expected) of subject(q, tg, *scores) for each (side, scores) in
    shapes and each pair, against the NumPy rows."""
    out = []
    for side, scores in shapes:
        for label, (q, tg) in pairs.items():
            want = row_reference.alignment_score(q, tg, *_four(scores), local=local)
            out.append((side, f"{label}-{scores}",
                        lambda q=q, tg=tg, s=scores: subject(q, tg, *s), want))
    return out


def _four(scores):
    return scores if len(scores) == 4 else (*scores, scores[2])


def _gap_pairs(seed=0):
    """Pairs rich in gaps and in runs of matches after them, where the score differences of
    neighbouring cells reach their extremes."""
    rng = random.Random(seed)
    a = [rng.randrange(4) for _ in range(90)]
    return {
        "disjoint": ([0] * 40, [1] * 45),
        "gap-then-matches": (a, [9] * 30 + a),
        "matches-then-gap": ([8] * 30 + a, a),
        "edited": (a, mutated(rng, a, 12)),
        "one-against-many": ([2], [3] * 50 + [2] + [3] * 20),
    }


def _nw(q, tg, match, mismatch, gap_open, gap_extend):
    return m.needleman_wunsch_score(bytes(q), bytes(tg), match_score=match,
                                    mismatch_score=mismatch, gap_open_score=gap_open,
                                    gap_extend_score=gap_extend)


def _differences_cases():
    P = _gap_pairs()
    shapes = [  # gap_open >= -64, max - gap_open <= 127, min >= -128, open <= extend <= 0
        ("inside", (1, -1, -63, -1)), ("at", (1, -1, -64, -1)), ("outside", (1, -1, -65, -1)),
        ("inside", (62, -1, -64, -64)), ("at", (63, -1, -64, -64)), ("outside", (64, -1, -64, -64)),
        ("inside", (1, -127, -3, -1)), ("at", (1, -128, -3, -1)), ("outside", (1, -129, -3, -1)),
        ("inside", (-127, 2, -1, -1)), ("at", (-128, 2, -1, -1)), ("outside", (-129, 2, -1, -1)),
        ("inside", (2, -1, -5, -4)), ("at", (2, -1, -5, -5)), ("outside", (2, -1, -5, -6)),
        ("inside", (2, -1, -3, -1)), ("at", (2, -1, -3, 0)), ("outside", (2, -1, -3, 1)),
    ]
    return _alignment_cases(_nw, shapes, P, local=False)


def _wide(tokens):
    return "".join(chr(0x400 + x) for x in tokens)


def _byte_code_cases():
    """Wide tokens number 1 + their rank among the query's distinct ones, 0 for a target token
    absent from the query: past 255 distinct the last rank would take the absent code."""
    out = []
    for side, k in zip(SIDES, (254, 255, 256)):
        q = list(range(k))
        for label, tg in [("absent-for-last", q[:-1] + [999]), ("absent-everywhere", [999] * k),
                          ("reversed", q[::-1] + [999])]:
            want = row_reference.alignment_score(q, tg, 2, -1, -3, -1, local=False)
            out.append((side, f"{k}-{label}", lambda q=q, tg=tg: m.needleman_wunsch_score(
                _wide(q), _wide(tg), gap_open_score=-3, gap_extend_score=-1), want))
    return out


def _local_linear(width):
    return lambda q, tg, match, mismatch, gap: t.smith_waterman_linear_score(
        q, tg, match, mismatch, gap, width)


def _local_bytes_cases():
    """The striped 8-bit local lanes take top <= (255 - bias) / min(n, m), bias = -min(match,
    mismatch): an identical stretch of k tokens scores k * match, which the first match refused
    takes to 256 - bias exactly."""
    out = []
    for k, mismatch in [(128, 0), (64, 0), (85, -1), (127, -2)]:
        bias = max(0, -mismatch)
        top = (255 - bias) // k
        q = [x % 3 for x in range(k)]
        pairs = {"identical": (q, list(q)), "flanked": (q, [3] * 20 + q + [3] * 9)}
        for side, match in zip(SIDES, (top - 1, top, top + 1)):
            out += _alignment_cases(_local_linear(16), [(side, (match, mismatch, -1))], pairs,
                                    local=True)
    return out


def _local_words_cases():
    """The striped 16-bit local lanes: scores within 16 bits, and a column whose best plus the
    top substitution passes 65534 hands over to the 32-bit lanes."""
    pairs = {"two": ([0, 1], [0, 1]), "three": ([0, 1, 2], [0, 1, 2]),
             "gapped": ([0, 1, 2], [0, 3, 1, 2])}
    shapes = [("inside", (32766, -1, -1)), ("at", (32767, -1, -1)), ("outside", (32768, -1, -1)),
              ("inside", (5, -32767, -1)), ("at", (5, -32768, -1)), ("outside", (5, -32769, -1)),
              ("inside", (5, -1, -32767)), ("at", (5, -1, -32768)), ("outside", (5, -1, -32769))]
    out = _alignment_cases(_local_linear(32), shapes, pairs, local=True)
    # best + top: 2 x 32767 = 65534 stays, 3 x 21845 = 65535 and 4 x 16384 = 65536 hand over
    for side, k, match in [("inside", 3, 21844), ("at", 2, 32767), ("outside", 3, 21845),
                           ("outside", 4, 16384)]:
        q = list(range(k))
        out += _alignment_cases(_local_linear(32), [(side, (match, -1, -1))],
                                {f"identical-{k}": (q, list(q)),
                                 f"split-{k}": (q, q[:1] + [9] + q[1:])}, local=True)
    return out


def _global_ints_cases():
    """The striped 32-bit global lanes take largest < 2^30 / (n + m + 1), minus infinity being
    -2^30: all-gap and all-mismatch paths score near it, and past it from the first magnitude
    with (n + m) x largest > 2^30, which the condition's slack also refuses."""
    out = []
    pairs = {"disjoint": ([0] * 20, [1] * 23),
             "gap-then-matches": ([0, 1] * 10, [2] * 3 + [0, 1] * 10),
             # the optimum itself all gaps: below minus infinity past the slack
             "one-against-many": ([0], [1] * 40), "many-against-one": ([1] * 40, [0])}
    for label, (q, tg) in pairs.items():
        top = (1 << 30) // (len(q) + len(tg) + 1)  # the first value refused
        past = (1 << 30) // (len(q) + len(tg)) + 1
        for side, g in [*zip(SIDES, (top - 2, top - 1, top)), ("outside", past)]:
            subject = lambda q, tg, *s: t.needleman_wunsch_linear_score(q, tg, *s, 32)  # noqa: E731
            out += _alignment_cases(subject, [(side, (1, -g, -g)), (side, (1, -1, -g))],
                                    {label: (q, tg)}, local=False)
    return out


def _profile_size_cases():
    """Past 64 distinct tokens the striped profile is built while (symbols + 1) x (n + 16) <=
    2^22: 127 symbols, a query of 32752 tokens at the limit."""
    out = []
    for side, n in zip(SIDES, (32751, 32752, 32753)):
        q = [x % 127 for x in range(n)]
        for label, tg in [("present", [5, 6, 7, 8, 126]), ("absent", [5, 200, 7, 8])]:
            # the scores are symmetric: the rows run over the short side
            for local in (True, False):
                want = row_reference.alignment_score(tg, q, 2, -1, -1, -1, local=local)
                engine = t.smith_waterman_linear_score if local else t.needleman_wunsch_linear_score
                out.append((side, f"{n}-{label}-{'local' if local else 'global'}",
                            lambda q=q, tg=tg, e=engine: e(q, tg, 2, -1, -1, 32), want))
    return out


def _cell_width_cases():
    """The automatic cell width is the first of 127, 32767, 2^31 - 1 that holds the bound
    (n + m) x the largest magnitude; a narrower width asked for is refused. A query of one token
    against k others puts the bound at k + 1 with unit scores."""
    out = []
    for width, limit in [(8, 127), (16, 32767)]:
        for side, bound in zip(SIDES, (limit - 1, limit, limit + 1)):
            q, tg = [0], [0] + [1] * (bound - 2)
            kw = dict(match_score=1, mismatch_score=-1, gap_score=-1, width=width)
            refused = ValueError if bound > limit else None
            out += [
                (side, f"{bound}-nw", lambda q=q, tg=tg, kw=kw: (
                    m.needleman_wunsch_score(bytes(q), bytes(tg), **kw),
                    m.needleman_wunsch_cigar(bytes(q), bytes(tg), **kw)),
                 refused or (reference.linear_alignment_score(q, tg, 1, -1, -1, local=False),
                             reference.profile_linear_traceback(q, tg, 1, -1, -1, False)[0])),
                (side, f"{bound}-sw", lambda q=q, tg=tg, kw=kw: m.smith_waterman_cigar(
                    bytes(tg), bytes(q), **kw),
                 refused or reference.profile_linear_traceback(tg, q, 1, -1, -1, True)[0]),
            ]
    return out


def _band_cases():
    """The affine banded traceback runs only when v = band_half_width(n, m) < max(n, m): 33
    tokens are the first it takes (v = 32), 32 the last it declines (None)."""
    out = []
    scores = (2, -1, -3, -1)
    for side, n in zip(SIDES, (34, 33, 32)):  # v = 32
        q = [x % 3 for x in range(n)]
        for label, tg in [("equal", list(q)), ("edited", q[:10] + [2] + q[11:])]:
            for local in (True, False):
                exp = reference.profile_affine_traceback(q, tg, *scores, local)
                out.append((side, f"{n}-{label}-{local}", lambda q=q, tg=tg, l=local, e=exp[1]:
                            t.affine_engine("banded", l, q, tg, *scores, 16, e),
                            reference.profile_affine_banded(q, tg, *scores, local, exp[1])))
    return out


def _full_matrix_cases():
    """While n x m < 2^24 the linear global CIGAR walks the full matrix; from it on Hirschberg's
    recursion, whose ties differ: 4095 x 4097 = 2^24 - 1 is the last pair admitted."""
    out = []
    rng = random.Random(24)
    base_q = [rng.randrange(4) for _ in range(4096)]
    base_t = [rng.randrange(4) for _ in range(4097)]
    for side, (n, k) in zip(SIDES, ((4095, 4096), (4095, 4097), (4096, 4096))):
        q, tg = base_q[:n], base_t[:k]
        out.append((side, f"{n}x{k}", lambda q=q, tg=tg: m.needleman_wunsch_cigar(
            bytes(q), bytes(tg), match_score=0, mismatch_score=-1, gap_score=-1),
            lambda q=q, tg=tg: t.linear_oracle_cigar(
                q, tg, False, 0, -1, -1, linear_space=len(q) * len(tg) >= 1 << 24)))
    return out


def _unit_cost_cases():
    """Global linear CIGARs whose scores rank alignments as the edit distance does walk the
    Levenshtein band's bit vectors from a query of 32 tokens on, the full matrix below it; a
    score one off the ranking rule takes the linear route."""
    out = []
    rng = random.Random(32)
    base_q = [rng.randrange(3) for _ in range(33)]
    base_t = mutated(rng, base_q, 9, alphabet=3)
    shapes = [("outside", 31, (0, -1, -1)), ("at", 32, (0, -1, -1)), ("inside", 33, (0, -1, -1)),
              ("at", 33, (2, -1, -2)), ("outside", 33, (2, -1, -3)), ("inside", 33, (2, 0, -1))]
    pairs = [(side, n, s, base_q[:n], base_t) for side, n, s in shapes]
    # A match no better than a mismatch ranks no alignment as the edit distance does, whatever
    # the gap: all-ties where it equals 2b - a.
    swapped = [0, 1] * 16, [1, 0] * 16
    pairs += [("outside", n, s, *p) for s in ((0, 0, 0), (-2, -2, -1))
              for n, p in ((33, (base_q, base_t)), (32, swapped))]
    for side, n, (match, mismatch, gap), q, tg in pairs:
        out.append((side, f"{n}-{(match, mismatch, gap)}",
                    lambda q=q, tg=tg, s=(match, mismatch, gap): m.needleman_wunsch_cigar(
                        bytes(q), bytes(tg), match_score=s[0], mismatch_score=s[1],
                        gap_score=s[2]),
                    lambda q=q, tg=tg, s=(match, mismatch, gap): t.linear_oracle_cigar(
                        q, tg, False, *s, linear_space=False)))
    return out


def _hirschberg_base_cases():
    """Hirschberg's recursion aligns a window of at most 4096 cells, or one query token, by the
    full matrix, and splits any other (17 x 241 = 4097)."""
    out = []
    rng = random.Random(7)
    for side, (n, k) in [("inside", (63, 64)), ("at", (64, 64)), ("outside", (64, 65)),
                         ("outside", (17, 241)), ("inside", (1, 5000)), ("outside", (2, 2049))]:
        q = [rng.randrange(2) for _ in range(n)]
        tg = [rng.randrange(2) for _ in range(k)]
        for scores in [(0, -1, -1), (1, -1, 0)]:
            out.append((side, f"{n}x{k}-{scores}",
                        lambda q=q, tg=tg, s=scores: t.linear_engine("hirschberg", q, tg, *s, 32),
                        reference.hirschberg_ops(q, tg, *scores)))
    return out


def _symbol_channel_cases():
    """The symbol channel codes at most 256 distinct symbols in a byte, on each of its roads: a
    direct table (two-byte str), a hash map (four-byte str) and numbered objects."""
    out = []
    roads = {"two-byte": _wide, "four-byte": lambda x: "".join(chr(0x1F000 + c) for c in x),
             "objects": lambda x: [("symbol", c) for c in x]}
    for side, k in zip(SIDES, (255, 256, 257)):
        q = list(range(k))
        tg = q[::-1][: k // 2] + [q[-1]]
        want = (ValueError if k > 256 else
                reference.linear_alignment_score(q, tg, 2, -1, -1, local=True))
        for road, render in roads.items():
            out.append((side, f"{k}-symbols-{road}", lambda q=render(q), tg=render(tg):
                        m.smith_waterman_farrar_score(q, tg), want))
    return out


def _true_damerau_width_cases():
    """The rows' cells: 16 bits while 3 max(n, m) + 3 <= 32767, then 32."""
    out = []
    for side, n in zip(SIDES, (10920, 10921, 10922)):
        a = [x % 5 for x in range(n)]
        for label, b in [("swap", [1, 0, 2, 3]), ("absent", [9, 8, 9]), ("tail", a[-6:][::-1])]:
            out.append((side, f"{n}-{label}", lambda a=a, b=b: (
                m.true_damerau_levenshtein_score(bytes(a), bytes(b)),
                m.true_damerau_levenshtein_score(bytes(b), bytes(a))),
                (row_reference.true_damerau_levenshtein(b, a),) * 2))
    return out


def _striped_gap_cases():
    """The striped kernels serve gap scores <= 0 only; a positive gap score takes the strips or
    the rows (the local lanes' floors and the global saturating sums assume gaps <= 0)."""
    P = {"gap-then-matches": ([0, 1, 2] * 9, [3] * 7 + [0, 1, 2] * 9),
         "interleaved": ([0, 1] * 12, [0, 3, 1] * 8), "disjoint": ([0] * 17, [1] * 9)}
    out = []
    for local in (True, False):
        engine = t.smith_waterman_affine_score if local else t.needleman_wunsch_affine_score
        shapes = [("inside", (2, -1, -2, -1)), ("at", (2, -1, 0, 0)), ("at", (2, -1, -2, 0)),
                  ("outside", (2, -1, 1, -1)), ("outside", (2, -1, -2, 1)),
                  ("outside", (2, -3, 1, 1))]
        out += _alignment_cases(lambda q, tg, *s, e=engine: e(q, tg, *s, 16), shapes, P, local)
    return out


def _linear_band_cases():
    """Under 2^24 cells a global CIGAR with a match of 0 and a mismatch costing a gap walks the
    band of its optimal paths, diagonals k with |k| + |(m - n) - k| <= the distance, when that
    band pays: a shift by s costs 2s and runs on diagonal s, the band's edge; two substitutions
    more leave a spare diagonal; an unrelated pair's band does not pay (the full matrix)."""
    out = []
    rng = random.Random(31)
    a = _distinct_run(400, 5)
    for s in (5, 17):
        right = [6] * s + a[:-s]
        left = a[s:] + [7] * s
        spare = list(right)
        spare[100], spare[300] = 8, 8
        for side, label, b in [("at", f"shift-right-{s}", right),
                               ("at", f"shift-left-{s}", left),
                               ("at", f"head-cut-{s}", a[s:]),
                               ("at", f"tail-grown-{s}", a + [9] * s),
                               ("inside", f"shift-{s}-two-substitutions", spare)]:
            for x, y in ((a, b), (b, a)):
                out.append((side, label, lambda x=x, y=y: m.needleman_wunsch_cigar(
                    bytes(x), bytes(y), match_score=0, mismatch_score=-1, gap_score=-1),
                    lambda x=x, y=y: t.linear_oracle_cigar(x, y, False, 0, -1, -1)))
    unrelated = [rng.randrange(4) for _ in range(400)]
    out.append(("outside", "unrelated", lambda: m.needleman_wunsch_cigar(
        bytes(a), bytes(unrelated), match_score=0, mismatch_score=-1, gap_score=-1),
        lambda: t.linear_oracle_cigar(a, unrelated, False, 0, -1, -1)))
    return out


def _token_width_cases():
    """The kernel width also holds the largest token: object items number from 1, so 255
    distinct ones fit 8-bit tokens and 256 take 16 bits (with zero scores, whose bound is 0, a
    width of 8 asked for is then refused); truncated to 8 bits, token 257 would equal token 1."""
    out = []
    for side, k in [("inside", 254), ("at", 255), ("outside", 256), ("outside", 257)]:
        q = [("item", x) for x in range(k)]
        for label, tg in [("last-for-first", [q[-1]] + q[1:]), ("reversed", q[::-1]),
                          ("first-for-last", q[:-1] + [q[0]])]:
            codes = {x: c for c, x in enumerate(q)}
            want = reference.levenshtein(list(range(k)), [codes[x] for x in tg])
            out.append((side, f"{k}-{label}", lambda q=q, tg=tg: m.levenshtein_score(q, tg), want))
        out.append((side, f"{k}-width-8", lambda q=q: m.smith_waterman_score(
            q, q[:3], match_score=0, mismatch_score=0, gap_score=0, width=8),
            ValueError if k > 255 else 0))
    return out

def _early_exit_cases():
    """Every Levenshtein kernel stops once the last row's score passes the cutoff plus the
    target tokens left: with the cutoff at the distance the row of a pair that ends in matches
    comes down to it one step a column, each step exactly at the limit."""
    pairs = []
    for n in (40, 200, 600):
        a = _distinct_run(n, 6)
        for label, b in [("head-substituted", [7, 7, 7] + a[3:]), ("head-cut", a[5:]),
                         ("head-grown", [8] * 5 + a), ("middle-edited", mutated(
                             random.Random(n), a, 6))]:
            pairs += [(side, f"{n}-{label}", x, y) for side in ("inside", "at", "outside")
                      for x, y in ((a, b), (b, a))]
    out = []
    for side, label, a, b in pairs:
        d = row_reference.levenshtein(a, b)
        cutoff = {"inside": d + 1, "at": d, "outside": d - 1}[side]
        out += _levenshtein_cases([(side, label, a, b)], (cutoff,))
    return out


ADMISSIONS = [
    Limit("one-mask-word", "edit_distance/bit_parallel.hpp", "OneWordQuery::fits_word: n <= 64",
          _one_word_cases),
    Limit("jaro-word", "edit_distance/jaro.hpp", "JaroKernels::fits_word: n <= 64 && m <= 64",
          _jaro_word_cases),
    Limit("levenshtein-early-exit", "edit_distance/levenshtein.hpp",
          "levenshtein_past_cutoff: cutoff + left < score", _early_exit_cases),
    Limit("levenshtein-blocks", "edit_distance/levenshtein.hpp",
          "levenshtein_blocks: n <= 8 * 64 takes every word, past it the band", _blocks_cases),
    Limit("levenshtein-length-difference", "edit_distance/levenshtein.hpp",
          "levenshtein_blocks: diff > limit, limit = min(cutoff, max(n, m))",
          _length_difference_cases),
    Limit("levenshtein-band-bound", "edit_distance/levenshtein.hpp",
          "levenshtein_blocks: the first k is 32 doubled until >= diff, then min(k, limit); a "
          "run admits run.value <= k",
          _band_bound_cases),
    Limit("difference-recurrences", "alignment/differences.hpp",
          "differences_fit: open <= extend <= 0, open >= -64, max - open <= 127, min >= -128",
          _differences_cases),
    Limit("difference-byte-codes", "alignment/differences.hpp",
          "byte_codes: at most 255 distinct query tokens when a token passes 255",
          _byte_code_cases),
    Limit("striped-local-bytes", "alignment/striped.hpp",
          "StripedQuery::score: bias <= 255 && local_fits(n, m, s, 255 - bias)",
          _local_bytes_cases),
    Limit("striped-local-words", "alignment/striped.hpp",
          "LocalWords::fits (16-bit scores); may_saturate: best + top > 65534",
          _local_words_cases),
    Limit("striped-global-ints", "alignment/striped.hpp",
          "Ints::fits: largest < 2^30 / (n + m + 1)", _global_ints_cases),
    Limit("striped-profile-size", "alignment/striped.hpp",
          "StripedQuery: symbols > 64 && (symbols + 1) * (n + 16) > max_profile_cells (2^22)",
          _profile_size_cases),
    Limit("striped-gap-signs", "alignment/striped.hpp",
          "StripedQuery::serves: gap_open <= 0 && gap_extend <= 0", _striped_gap_cases),
    Limit("token-width", "module/preprocess.cpp",
          "choose_width: max_token <= 0xFF, 0xFFFF, 0xFFFFFFFF", _token_width_cases),
    Limit("global-linear-band", "alignment/linear_band.hpp",
          "global_linear_band: 2d <= M(n + m) - G(M - 2g); band_pays (linear_band.hpp)",
          _linear_band_cases),
    Limit("cell-width", "module/preprocess.cpp",
          "choose_width: bound <= 127, 32767, 2^31 - 1; a narrower width is refused",
          _cell_width_cases),
    Limit("affine-band", "profile_traceback/banded.hpp",
          "affine_banded_cigar: v >= max(n, m) declines", _band_cases),
    Limit("unit-cost-route", "profile_traceback/unit_cost.hpp",
          "ranks_as_edit_distance: open == extend && a > b && 2g == 2b - a; unit_cost_cigar: "
          "n >= least_band_rows (32) short of linear space", _unit_cost_cases),
    Limit("full-traceback-cells", "profile_traceback/linear_cigar.hpp",
          "needleman_wunsch_linear_profile_cigar: n * m < linear_full_matrix_cells (2^24)",
          _full_matrix_cases),
    Limit("hirschberg-base-case", "profile_traceback/hirschberg.hpp",
          "hirschberg: A.size() * B.size() <= 4096 || A.size() == 1", _hirschberg_base_cases),
    Limit("symbol-channel", "farrar_preprocess.cpp", "at most 256 distinct symbols",
          _symbol_channel_cases),
    Limit("true-damerau-cells", "edit_distance/true_damerau.hpp",
          "true_damerau_levenshtein_distance: 3 * max(n, m) + 3 <= 32767 takes 16-bit rows",
          _true_damerau_width_cases),
]
