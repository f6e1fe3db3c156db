"""Where the kernels switch or carry, and pairs built to put an edit exactly there: one word of
64 tokens, several words with carries between them, the Levenshtein band past 8 words."""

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
