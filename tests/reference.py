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


def _pair_score(a, b, match, mismatch):
    return match if a == b else mismatch


def linear_alignment_score(a, b, match, mismatch, gap, *, local):
    """Smith-Waterman (local) or Needleman-Wunsch score; a gap of length L adds L * gap."""
    n, m = len(a), len(b)
    H = [[0] * (m + 1) for _ in range(n + 1)]
    if not local:
        for i in range(n + 1):
            H[i][0] = i * gap
        for j in range(m + 1):
            H[0][j] = j * gap
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            H[i][j] = max(
                H[i - 1][j - 1] + _pair_score(a[i - 1], b[j - 1], match, mismatch),
                H[i - 1][j] + gap,
                H[i][j - 1] + gap,
            )
            if local:
                H[i][j] = max(H[i][j], 0)
    return max(max(row) for row in H) if local else H[n][m]


def affine_alignment_score(a, b, match, mismatch, gap_open, gap_extend, *, local):
    """Gotoh's recurrence; a gap of length L adds gap_open + (L - 1) * gap_extend.

    V holds the best score ending with a query token against a gap, E with a target token
    against a gap; minus infinity is None.
    """
    n, m = len(a), len(b)

    def add(x, y):
        return None if x is None else x + y

    def best(*values):
        return max(v for v in values if v is not None)

    H = [[0] * (m + 1) for _ in range(n + 1)]
    V = [[None] * (m + 1) for _ in range(n + 1)]
    E = [[None] * (m + 1) for _ in range(n + 1)]
    if not local:
        for i in range(1, n + 1):
            H[i][0] = gap_open + (i - 1) * gap_extend
        for j in range(1, m + 1):
            H[0][j] = gap_open + (j - 1) * gap_extend
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            V[i][j] = best(H[i - 1][j] + gap_open, add(V[i - 1][j], gap_extend))
            E[i][j] = best(H[i][j - 1] + gap_open, add(E[i][j - 1], gap_extend))
            diag = H[i - 1][j - 1] + _pair_score(a[i - 1], b[j - 1], match, mismatch)
            H[i][j] = best(diag, V[i][j], E[i][j], 0 if local else None)
    return max(max(row) for row in H) if local else H[n][m]


def lcs_length(a, b):
    L = [[0] * (len(b) + 1) for _ in range(len(a) + 1)]
    for i in range(1, len(a) + 1):
        for j in range(1, len(b) + 1):
            L[i][j] = L[i - 1][j - 1] + 1 if a[i - 1] == b[j - 1] else max(L[i - 1][j], L[i][j - 1])
    return L[len(a)][len(b)]
