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
