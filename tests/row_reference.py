"""The recurrences of reference.py one row at a time in NumPy, for lengths plain Python cannot
reach (thousands of tokens). Each row's left-to-right dependency is a running minimum or
maximum: a cell that may come from its left neighbour at a cost c per step is
min_k (t[k] + (j - k) c) over the cells t that do not depend on the row, which is j c plus a
cumulative minimum of t[k] - k c. test_row_reference.py checks them against reference.py."""

import numpy as np

# Below every real total and far from the int64 limit, so that a few additions stay negative.
NEG = -(1 << 60)


def tokens(seq):
    """Any sequence of ints, bytes or hashables as int64 codes that keep token equality."""
    if isinstance(seq, (bytes, bytearray)):
        return np.frombuffer(bytes(seq), dtype=np.uint8).astype(np.int64)
    codes = {}
    return np.array([codes.setdefault(x, len(codes)) for x in seq], dtype=np.int64)


def _pair(a, b):
    if isinstance(a, (bytes, bytearray)) != isinstance(b, (bytes, bytearray)):
        a, b = list(a), list(b)
    if isinstance(a, (bytes, bytearray)):
        return tokens(a), tokens(b)
    codes = {}
    both = [codes.setdefault(x, len(codes)) for x in list(a) + list(b)]
    return np.array(both[: len(a)], dtype=np.int64), np.array(both[len(a):], dtype=np.int64)


def _left_min(t):
    """D[j] = min(t[j], D[j - 1] + 1)."""
    steps = np.arange(len(t), dtype=np.int64)
    return np.minimum.accumulate(t - steps) + steps


def _unit_cost_distance(a, b, cells):
    """Row by row over the query, the target along the row; cells(a, b, i, row, before) gives
    columns 1..m of row i without the insertion term, from rows i - 1 and i - 2."""
    a, b = _pair(a, b)
    row, before = np.arange(len(b) + 1, dtype=np.int64), None
    for i in range(1, len(a) + 1):
        t = np.empty_like(row)
        t[0] = i
        t[1:] = cells(a, b, i, row, before)
        before, row = row, _left_min(t)
    return int(row[-1])


def _substitution_or_deletion(a, b, i, row, before):
    return np.minimum(row[1:] + 1, row[:-1] + (b != a[i - 1]))


def levenshtein(a, b):
    return _unit_cost_distance(a, b, _substitution_or_deletion)


def _with_transposition(a, b, i, row, before):
    """Restricted Damerau-Levenshtein: the transposition term reads row i - 2."""
    t = _substitution_or_deletion(a, b, i, row, before)
    if i > 1 and len(b) > 1:
        swap = (b[:-1] == a[i - 1]) & (b[1:] == a[i - 2])  # a[i-1] = b[j-2], a[i-2] = b[j-1]
        t[1:] = np.where(swap, np.minimum(t[1:], before[:-2] + 1), t[1:])
    return t


def osa(a, b):
    return _unit_cost_distance(a, b, _with_transposition)


def indel(a, b):
    return _unit_cost_distance(
        a, b, lambda a, b, i, row, before: np.where(b == a[i - 1], row[:-1], row[1:] + 1))


def true_damerau_levenshtein(a, b):
    """Lowrance-Wagner as in reference.true_damerau_levenshtein, over the full (n+2) x (m+2)
    matrix h (h[i+1][j+1] = D(i, j)): the transposition term reads rows above the current one
    only, so only the insertion runs along the row."""
    a, b = _pair(a, b)
    n, m = len(a), len(b)
    big = n + m
    h = np.full((n + 2, m + 2), big, dtype=np.int64)
    h[1, 1:] = np.arange(m + 1)
    h[1:, 1] = np.arange(n + 1)
    last_row = np.zeros(int(max(a.max(initial=0), b.max(initial=0))) + 1, dtype=np.int64)
    cols = np.arange(1, m + 1, dtype=np.int64)
    for i in range(1, n + 1):
        x = a[i - 1]
        eq = b == x
        # last_col for column j: the last column l < j of this row with b[l-1] = a[i-1], or 0
        matched = np.where(eq, cols, 0)
        last_col = np.concatenate(([0], np.maximum.accumulate(matched)[:-1]))
        i1 = last_row[b]
        j1 = last_col
        t = np.minimum(h[i, 1:m + 1] + (~eq), h[i, 2:m + 2] + 1)
        t = np.minimum(t, h[i1, j1] + (i - i1 - 1) + 1 + (cols - j1 - 1))
        full = np.concatenate(([i], t))
        h[i + 1, 1:] = _left_min(full)
        last_row[x] = i
    return int(h[n + 1, m + 1])


def _left_max(t, step):
    """H[j] = max(t[j], H[j - 1] + step)."""
    steps = np.arange(len(t), dtype=np.int64) * step
    return np.maximum.accumulate(t - steps) + steps


def _alignment_rows(a, b, match, mismatch, gap_open, gap_extend, local):
    """Rows 0..n of H for a gap of length L costing gap_open + (L - 1) gap_extend, as
    reference.affine_alignment_score (and, with equal gap scores, linear_alignment_score).

    Horizontally a run of L steps from a cell H' (the row's cells without their horizontal
    term) is best scored gap_open + (L - 1) max(gap_open, gap_extend): Gotoh's horizontal state
    either extends or, through H, opens again. So H = max(H', the running maximum of H' with
    the open applied, decaying by that step)."""
    a, b = _pair(a, b)
    n, m = len(a), len(b)
    step = max(gap_open, gap_extend)
    cols = np.arange(m + 1, dtype=np.int64)
    if local:
        row = np.zeros(m + 1, dtype=np.int64)
    else:
        row = np.where(cols == 0, 0, gap_open + (cols - 1) * gap_extend)
    yield row
    vert = np.full(m + 1, NEG, dtype=np.int64)
    for i in range(1, n + 1):
        vert = np.maximum(np.maximum(row + gap_open, vert + gap_extend), NEG)
        h = np.empty_like(row)
        h[0] = 0 if local else gap_open + (i - 1) * gap_extend
        h[1:] = np.maximum(row[:-1] + np.where(b == a[i - 1], match, mismatch), vert[1:])
        if local:
            h[1:] = np.maximum(h[1:], 0)
        # The horizontal term of column j from column k < j: h[k] + gap_open + (j - k - 1) step.
        opened = np.concatenate(([NEG], _left_max(h[:-1] + gap_open, step)))
        row = np.maximum(h, opened)
        yield row


def alignment_score(a, b, match, mismatch, gap_open, gap_extend, *, local):
    """Smith-Waterman (local) or Needleman-Wunsch score."""
    if not local:
        *_, last = _alignment_rows(a, b, match, mismatch, gap_open, gap_extend, False)
        return int(last[-1])
    return local_end(a, b, match, mismatch, gap_open, gap_extend)[0]


def local_end(a, b, match, mismatch, gap_open, gap_extend):
    """(score, row, column) of the local end cell: the first strict maximum above 0 in
    row-major order, (0, 0, 0) when no cell is above 0."""
    best = (0, 0, 0)
    for i, row in enumerate(_alignment_rows(a, b, match, mismatch, gap_open, gap_extend, True)):
        j = int(row.argmax())
        if row[j] > best[0]:
            best = (int(row[j]), i, j)
    return best
