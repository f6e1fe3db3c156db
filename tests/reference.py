"""Plain, obviously correct oracles for the subtle algorithms: full matrices, no tricks."""


def levenshtein(a, b):
    prev = list(range(len(b) + 1))
    for i in range(1, len(a) + 1):
        cur = [i] + [0] * len(b)
        for j in range(1, len(b) + 1):
            cur[j] = min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] != b[j - 1]))
        prev = cur
    return prev[len(b)]


def levenshtein_capped(a, b, cutoff=None):
    """The distance as the module reports it: min(d, cutoff + 1), except that an empty side gives
    the other side's length; no cutoff for None or a negative cutoff."""
    d = levenshtein(a, b)
    if cutoff is None or cutoff < 0 or len(a) == 0 or len(b) == 0:
        return d
    return min(d, cutoff + 1)


def normalized_distance(d, longest):
    if longest == 0:
        return 1.0
    r = d / longest
    return 0.0 if r >= 1.0 else 1.0 - r
