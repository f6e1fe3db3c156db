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


# Alignment paths, as (score, query_start, query_end, target_start, target_end, operations).
# Rows are query prefixes, columns target prefixes; "D" puts a query token against a gap, "I" a
# target token.

EMPTY_PATH = (0, 0, 0, 0, 0, "")


def _diagonal_letters(q, t, k):
    return "".join("=" if q[p] == t[p] else "X" for p in range(k))


def _walk_linear_codes(code, q, t, i, j):
    """Walk direction codes (0 stop, 1 diagonal, 2 up, 3 left) back from (i, j): the operations
    in forward order and the start cell."""
    ops = []
    while (i, j) != (0, 0) and code[i][j] != 0:
        c = code[i][j]
        if c == 1:
            ops.append("=" if q[i - 1] == t[j - 1] else "X")
            i, j = i - 1, j - 1
        elif c == 2:
            ops.append("D")
            i -= 1
        else:
            ops.append("I")
            j -= 1
    return "".join(reversed(ops)), i, j


def linear_traceback(local, q, t, match, mismatch, gap):
    """Full score and direction matrices; ties: diagonal over up over left; local: the first
    maximal cell in row-major order ends the path, a cell whose best is <= 0 stops the walk."""
    n, m = len(q), len(t)
    if local and (n == 0 or m == 0):
        return EMPTY_PATH
    H = [[0] * (m + 1) for _ in range(n + 1)]
    code = [[0] * (m + 1) for _ in range(n + 1)]
    if not local:
        for i in range(1, n + 1):
            H[i][0], code[i][0] = i * gap, 2
        for j in range(1, m + 1):
            H[0][j], code[0][j] = j * gap, 3
    best, end = 0, (0, 0)
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            diag = H[i - 1][j - 1] + (match if q[i - 1] == t[j - 1] else mismatch)
            up = H[i - 1][j] + gap
            left = H[i][j - 1] + gap
            value, c = (up, 2) if up > diag else (diag, 1)
            if left > value:
                value, c = left, 3
            if local and value <= 0:
                value, c = 0, 0
            H[i][j], code[i][j] = value, c
            if local and value > best:
                best, end = value, (i, j)
    if local and best == 0:
        return EMPTY_PATH
    i, j = end if local else (n, m)
    ops, i, j = _walk_linear_codes(code, q, t, i, j)
    qe, te = end if local else (n, m)
    return (H[qe][te], i, qe, j, te, ops)


def _no_shared_token(q, t, token_width):
    """The 256-flag test: None when it cannot decide (a token above 255 at a width above 8)."""
    if token_width > 8 and any(x > 255 for x in list(q) + list(t)):
        return None
    return not (set(q) & set(t))


def smith_waterman_closed_form_path(q, t, match, mismatch, gap, token_width=8):
    """None when no rule gives the path. token_width matters only with int tokens."""
    n, m = len(q), len(t)
    if n == 0 or m == 0:
        return EMPTY_PATH
    if match <= 0 and mismatch <= 0:
        return EMPTY_PATH if gap <= 0 else None
    if match == mismatch:
        if gap > 0:
            return None
        k = min(n, m)
        return (match * k, 0, k, 0, k, _diagonal_letters(q, t, k))
    if match <= 0 or mismatch > match or gap > 0:
        return None
    if list(q) == list(t):
        return (n * match, 0, n, 0, n, "=" * n)
    if mismatch > 0:
        return None
    return EMPTY_PATH if _no_shared_token(q, t, token_width) else None


def needleman_wunsch_closed_form_path(q, t, match, mismatch, gap):
    n, m = len(q), len(t)
    gaps_only = (gap * (n + m), 0, n, 0, m, "D" * n + "I" * m)
    if n == 0 or m == 0:
        return gaps_only
    if match == mismatch:
        if match < 2 * gap:
            return gaps_only
        k = min(n, m)
        ops = _diagonal_letters(q, t, k) + "D" * (n - k) + "I" * (m - k)
        return (match * k + gap * (n + m - 2 * k), 0, n, 0, m, ops)
    if match < max(mismatch, 0) or gap > 0 or n != m or list(q) != list(t):
        return None
    return (n * match, 0, n, 0, m, "=" * n)


def linear_path(local, q, t, match, mismatch, gap):
    """What the path functions return for linear gaps: the closed form, else the traceback."""
    closed = (smith_waterman_closed_form_path(q, t, match, mismatch, gap) if local
              else needleman_wunsch_closed_form_path(q, t, match, mismatch, gap))
    return closed if closed is not None else linear_traceback(local, q, t, match, mismatch, gap)


NEG_INF = float("-inf")  # never a real total; adding to it leaves it minus infinity


def affine_traceback(local, q, t, match, mismatch, gap_open, gap_extend):
    """Gotoh's three matrices; the walk tries diagonal, then vertical, then horizontal, and a
    run keeps extending while extension explains the state."""
    n, m = len(q), len(t)
    if local and (n == 0 or m == 0):
        return EMPTY_PATH
    H = [[0 if local else NEG_INF] * (m + 1) for _ in range(n + 1)]
    V = [[NEG_INF] * (m + 1) for _ in range(n + 1)]
    Z = [[NEG_INF] * (m + 1) for _ in range(n + 1)]
    if not local:
        H[0][0] = 0
        for i in range(1, n + 1):
            H[i][0] = V[i][0] = gap_open + (i - 1) * gap_extend
        for j in range(1, m + 1):
            H[0][j] = Z[0][j] = gap_open + (j - 1) * gap_extend

    def s(i, j):
        return match if q[i - 1] == t[j - 1] else mismatch

    best, end = 0, (0, 0)
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            V[i][j] = max(H[i - 1][j] + gap_open, V[i - 1][j] + gap_extend)
            Z[i][j] = max(H[i][j - 1] + gap_open, Z[i][j - 1] + gap_extend)
            h = max(H[i - 1][j - 1] + s(i, j), V[i][j], Z[i][j])
            if local:
                h = max(h, 0)
                if h > best:
                    best, end = h, (i, j)
            H[i][j] = h
    if local and best == 0:
        return EMPTY_PATH
    qe, te = end if local else (n, m)
    i, j, state, ops = qe, te, "H", []
    while True:
        if state == "H":
            if (i, j) == (0, 0) or (local and H[i][j] <= 0):
                break
            if i > 0 and j > 0:
                if H[i][j] == H[i - 1][j - 1] + s(i, j):
                    ops.append("=" if q[i - 1] == t[j - 1] else "X")
                    i, j = i - 1, j - 1
                elif H[i][j] == V[i][j]:
                    state = "V"
                elif H[i][j] == Z[i][j]:
                    state = "Z"
                else:
                    break
            elif i == 0:
                if H[i][j] != Z[i][j]:
                    break
                state = "Z"
            else:
                if H[i][j] != V[i][j]:
                    break
                state = "V"
        elif state == "V":
            ops.append("D")
            extended = i > 1 and V[i][j] == V[i - 1][j] + gap_extend
            i -= 1
            state = "V" if extended else "H"
        else:
            ops.append("I")
            extended = j > 1 and Z[i][j] == Z[i][j - 1] + gap_extend
            j -= 1
            state = "Z" if extended else "H"
    return (H[qe][te], i, qe, j, te, "".join(reversed(ops)))


def alignment_path(local, q, t, match, mismatch, gap_open, gap_extend):
    if gap_open == gap_extend:
        return linear_path(local, q, t, match, mismatch, gap_open)
    return affine_traceback(local, q, t, match, mismatch, gap_open, gap_extend)


def cigar(ops):
    out, p = [], 0
    while p < len(ops):
        r = p
        while r < len(ops) and ops[r] == ops[p]:
            r += 1
        out.append(f"{r - p}{ops[p]}")
        p = r
    return "".join(out)


def osa(a, b):
    """Restricted Damerau-Levenshtein (optimal string alignment), full matrix."""
    n, m = len(a), len(b)
    d = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(n + 1):
        d[i][0] = i
    for j in range(m + 1):
        d[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            d[i][j] = min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1]))
            if i > 1 and j > 1 and a[i - 1] == b[j - 2] and a[i - 2] == b[j - 1]:
                d[i][j] = min(d[i][j], d[i - 2][j - 2] + 1)
    return d[n][m]


def true_damerau_levenshtein(a, b):
    """Lowrance-Wagner over the full matrix with the last row of each token."""
    n, m = len(a), len(b)
    big = n + m
    h = [[0] * (m + 2) for _ in range(n + 2)]
    h[0][0] = big
    for i in range(n + 1):
        h[i + 1][0] = big
        h[i + 1][1] = i
    for j in range(m + 1):
        h[0][j + 1] = big
        h[1][j + 1] = j
    last_row = {}
    for i in range(1, n + 1):
        last_col = 0
        for j in range(1, m + 1):
            i1 = last_row.get(b[j - 1], 0)
            j1 = last_col
            cost = 1
            if a[i - 1] == b[j - 1]:
                cost = 0
                last_col = j
            h[i + 1][j + 1] = min(
                h[i][j] + cost,
                h[i + 1][j] + 1,
                h[i][j + 1] + 1,
                h[i1][j1] + (i - i1 - 1) + 1 + (j - j1 - 1),
            )
        last_row[a[i - 1]] = i
    return h[n + 1][m + 1]


def indel(a, b):
    return len(a) + len(b) - 2 * lcs_length(a, b)


def hamming(a, b):
    assert len(a) == len(b)
    return sum(x != y for x, y in zip(a, b))


def jaro(a, b):
    """Each query position in order takes the first free equal target position of its window."""
    lq, lt = len(a), len(b)
    if lq == 0 or lt == 0:
        return 1.0 if lq == lt else 0.0
    w = max(max(lq, lt) // 2 - 1, 0)
    a_flags, b_flags = [False] * lq, [False] * lt
    m = 0
    for i in range(lq):
        for j in range(max(0, i - w), min(lt, i + w + 1)):
            if not b_flags[j] and b[j] == a[i]:
                a_flags[i] = b_flags[j] = True
                m += 1
                break
    if m == 0:
        return 0.0
    a_matched = [x for x, f in zip(a, a_flags) if f]
    b_matched = [x for x, f in zip(b, b_flags) if f]
    t = sum(x != y for x, y in zip(a_matched, b_matched)) // 2
    return ((m / lq + m / lt) + (m - t) / m) / 3


def jaro_winkler(a, b, prefix_weight=0.1, prefix_threshold=0.7, prefix_cap=4):
    return winkler_boost(jaro(a, b), a, b, prefix_weight, prefix_threshold, prefix_cap)


def winkler_boost(j, a, b, prefix_weight=0.1, prefix_threshold=0.7, prefix_cap=4):
    """Jaro-Winkler from the Jaro similarity j of a and b."""
    if prefix_threshold > j:
        return j
    limit = min(len(a), len(b), prefix_cap)
    prefix = 0
    while prefix < limit and a[prefix] == b[prefix]:
        prefix += 1
    return j + ((prefix * prefix_weight) * (1 - j))


# ---- CIGAR engines: Gotoh and linear full matrices with the traceback's tie rules ----


def _affine_matrix(q, t, match, mismatch, gap_open, gap_extend, local, band=None):
    """H and the direction bytes of the Gotoh cell rule; with `band`, every cell outside
    |i - j| <= band is minus infinity and has no byte."""
    n, m = len(q), len(t)
    inside = (lambda i, j: True) if band is None else (lambda i, j: abs(i - j) <= band)
    H = [[NEG_INF] * (m + 1) for _ in range(n + 1)]
    V = [[NEG_INF] * (m + 1) for _ in range(n + 1)]
    D = [[None] * (m + 1) for _ in range(n + 1)]
    for j in range(m + 1):
        if inside(0, j):
            H[0][j] = 0 if local or j == 0 else gap_open + (j - 1) * gap_extend
            D[0][j] = 0 if local or j == 0 else (3 if j == 1 else 11)
    for i in range(1, n + 1):
        if inside(i, 0):
            H[i][0] = 0 if local else gap_open + (i - 1) * gap_extend
            D[i][0] = 0 if local else (2 if i == 1 else 6)
        horz = NEG_INF  # the cell left of the row's first one inside is outside
        first, last = (1, m) if band is None else (max(1, i - band), min(m, i + band))
        for j in range(first, last + 1):
            open_v, ext_v = H[i - 1][j] + gap_open, V[i - 1][j] + gap_extend
            open_h, ext_h = H[i][j - 1] + gap_open, horz + gap_extend
            V[i][j], horz = max(open_v, ext_v), max(open_h, ext_h)
            value, code = H[i - 1][j - 1] + (match if q[i - 1] == t[j - 1] else mismatch), 1
            if value < V[i][j]:
                value, code = V[i][j], 2
            if value < horz:
                value, code = horz, 3
            if local and value <= 0:
                value, code = 0, 0
            H[i][j] = value
            D[i][j] = code | (4 if ext_v >= open_v else 0) | (8 if ext_h >= open_h else 0)
    return H, D


def _affine_walk(D, q, t, i, j, local, band=None):
    """(text, stop row, stop column), or None when the walk leaves the band or the matrix."""
    ops, state = [], "H"
    readable = lambda i, j: band is None or abs(i - j) <= band  # noqa: E731
    while (i, j) != (0, 0):
        if state == "H":
            if not local and i == 0:
                state = "I"
                continue
            if not local and j == 0:
                state = "D"
                continue
            if not readable(i, j):
                return None
            code = D[i][j] & 3
            if code == 0:
                if not local:
                    return None
                break
            if code == 1:
                ops.append("=" if q[i - 1] == t[j - 1] else "X")
                i, j = i - 1, j - 1
            else:
                state = "D" if code == 2 else "I"
        elif state == "D":
            if i == 0 or not readable(i, j):
                return None
            byte = D[i][j]
            ops.append("D")
            i -= 1
            if i == 0 or not byte & 4:
                state = "H"
        else:
            if j == 0 or not readable(i, j):
                return None
            byte = D[i][j]
            ops.append("I")
            j -= 1
            if j == 0 or not byte & 8:
                state = "H"
    return cigar("".join(reversed(ops))), i, j


def _first_maximum(H, band=None):
    """The local end cell: the first strict maximum above 0 in row-major order (within
    |i - j| <= band, where every other cell is minus infinity)."""
    best, end, m = 0, (0, 0), len(H[0]) - 1
    for i in range(1, len(H)):
        first, last = (1, m) if band is None else (max(1, i - band), min(m, i + band))
        for j in range(first, last + 1):
            if H[i][j] > best:
                best, end = H[i][j], (i, j)
    return best, end


def profile_affine_traceback(q, t, match, mismatch, gap_open, gap_extend, local):
    """(cigar, score, query_start, query_end, target_start, target_end) of the Gotoh traceback:
    ties to the diagonal, then Vert ("D"), then Horz ("I"); a tie between extending and opening
    counts as extension; local ends at the first maximum in row-major order."""
    n, m = len(q), len(t)
    H, D = _affine_matrix(q, t, match, mismatch, gap_open, gap_extend, local)
    if local:
        score, end = _first_maximum(H)
        if score <= 0:
            return ("", 0, 0, 0, 0, 0)
    else:
        end, score = (n, m), H[n][m]
    text, i, j = _affine_walk(D, q, t, *end, local)
    return (text, score, i, end[0], j, end[1])


def profile_linear_traceback(q, t, match, mismatch, gap, local):
    """(cigar, score, query_start, query_end, target_start, target_end) of the linear-gap
    traceback: ties to the diagonal, then up ("D"), then left ("I")."""
    n, m = len(q), len(t)
    H = [[0] * (m + 1) for _ in range(n + 1)]
    D = [[0] * (m + 1) for _ in range(n + 1)]
    if not local:
        for j in range(1, m + 1):
            H[0][j], D[0][j] = j * gap, 3
        for i in range(1, n + 1):
            H[i][0], D[i][0] = i * gap, 2
    best, end = 0, (0, 0)
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            value, code = H[i - 1][j - 1] + (match if q[i - 1] == t[j - 1] else mismatch), 1
            if H[i - 1][j] + gap > value:
                value, code = H[i - 1][j] + gap, 2
            if H[i][j - 1] + gap > value:
                value, code = H[i][j - 1] + gap, 3
            if local and value <= 0:
                value, code = 0, 0
            H[i][j], D[i][j] = value, code
            if local and value > best:
                best, end = value, (i, j)
    if local and best <= 0:
        return ("", 0, 0, 0, 0, 0)
    if not local:
        end, best = (n, m), H[n][m]
    i, j = end
    ops, i, j = _walk_linear_codes(D, q, t, i, j)
    return (cigar(ops), best, i, end[0], j, end[1])


def parse_cigar(cigar):
    runs, count = [], ""
    for ch in cigar:
        if ch.isdigit():
            count += ch
        else:
            assert count and count[0] != "0", cigar
            runs.append((ch, int(count)))
            count = ""
    assert count == "", cigar
    return runs


def replay_cigar(cigar, q, t, query_start, target_start, gap_open, gap_extend, match, mismatch):
    """Walks the CIGAR over q[query_start:] and t[target_start:], checking "=" on equal and "X" on
    unequal tokens; returns (score, query_end, target_end). A gap run of length L scores
    gap_open + (L - 1) x gap_extend (linear gaps: pass gap_open == gap_extend)."""
    i, j, score = query_start, target_start, 0
    runs = parse_cigar(cigar)
    for k, (op, count) in enumerate(runs):
        assert k == 0 or runs[k - 1][0] != op, cigar
        if op in "=X":
            for _ in range(count):
                assert (q[i] == t[j]) == (op == "="), (cigar, i, j)
                score += match if op == "=" else mismatch
                i, j = i + 1, j + 1
        elif op == "D":
            i += count
            score += gap_open + (count - 1) * gap_extend
        elif op == "I":
            j += count
            score += gap_open + (count - 1) * gap_extend
        else:
            raise AssertionError(cigar)
    assert i <= len(q) and j <= len(t), cigar
    return score, i, j


# ---- banded affine traceback, Hirschberg and the linear-space local route ----


def band_half_width(n, m):
    longest = max(n, m)
    base = 32 if longest <= 511 else min(longest // 16, 128)
    return base + abs(n - m)


def profile_affine_banded(q, t, match, mismatch, gap_open, gap_extend, local, expected):
    """The banded traceback's result tuple, or None when the band is declined."""
    n, m = len(q), len(t)
    if local and expected <= 0:
        return ("", 0, 0, 0, 0, 0)
    v = band_half_width(n, m)
    if v >= max(n, m):
        return None
    H, D = _affine_matrix(q, t, match, mismatch, gap_open, gap_extend, local, v)
    best, end = _first_maximum(H, v) if local else (H[n][m], (n, m))
    if best == NEG_INF or best != expected:
        return None
    walked = _affine_walk(D, q, t, *end, local, v)
    if walked is None:
        return None
    text, i, j = walked
    return (text, best, i, end[0], j, end[1])


def profile_affine_band_score(q, t, match, mismatch, gap_open, gap_extend, local):
    """The best score inside the band (minus infinity when no global path stays in it): the
    expected score with which the band accepts its own best."""
    n, m = len(q), len(t)
    v = band_half_width(n, m)
    H, _ = _affine_matrix(q, t, match, mismatch, gap_open, gap_extend, local, v)
    return _first_maximum(H, v)[0] if local else H[n][m]


def profile_affine_driver(q, t, match, mismatch, gap_open, gap_extend, local, expected=None):
    """The band with the expected score (the optimum unless given), else the full traceback."""
    full = profile_affine_traceback(q, t, match, mismatch, gap_open, gap_extend, local)
    banded = profile_affine_banded(
        q, t, match, mismatch, gap_open, gap_extend, local, full[1] if expected is None else expected)
    return full if banded is None else banded


def _linear_global_rows(a, b, match, mismatch, gap):
    """Rows 0 to len(a) of the global linear-gap scores of a against b."""
    row = [k * gap for k in range(len(b) + 1)]
    yield row
    for r in range(1, len(a) + 1):
        cur = [r * gap]
        for k in range(1, len(b) + 1):
            cur.append(max(row[k - 1] + (match if a[r - 1] == b[k - 1] else mismatch),
                           row[k] + gap, cur[k - 1] + gap))
        row = cur
        yield row


def linear_last_row(a, b, match, mismatch, gap):
    *_, last = _linear_global_rows(a, b, match, mismatch, gap)
    return last


def hirschberg_ops(a, b, match, mismatch, gap):
    """Operation string of the divide and conquer: base case at most 4096 cells or one query
    token, split at the first column that maximises the two half scores."""
    if not a:
        return "I" * len(b)
    if not b:
        return "D" * len(a)
    if len(a) * len(b) <= 4096 or len(a) == 1:
        text = profile_linear_traceback(a, b, match, mismatch, gap, False)[0]
        return "".join(op * count for op, count in parse_cigar(text))
    h = len(a) // 2
    forward = linear_last_row(a[:h], b, match, mismatch, gap)
    reverse = linear_last_row(a[h:][::-1], b[::-1], match, mismatch, gap)
    sums = [forward[k] + reverse[len(b) - k] for k in range(len(b) + 1)]
    k = sums.index(max(sums))
    return (hirschberg_ops(a[:h], b[:k], match, mismatch, gap)
            + hirschberg_ops(a[h:], b[k:], match, mismatch, gap))


def linear_space_local_cigar(q, t, match, mismatch, gap):
    """The linear-space local route: the first best cell, the shortest query piece and then the
    shortest target piece ending there that reach its score, aligned by Hirschberg; None when
    that piece does not reach the score globally."""
    best, ie, je = 0, 0, 0
    prev = [0] * (len(t) + 1)
    for i in range(1, len(q) + 1):
        cur = [0]
        for j in range(1, len(t) + 1):
            cur.append(max(0, prev[j - 1] + (match if q[i - 1] == t[j - 1] else mismatch),
                           prev[j] + gap, cur[j - 1] + gap))
            if cur[j] > best:
                best, ie, je = cur[j], i, j
        prev = cur
    if best <= 0:
        return ""
    # The first cell (r, k >= 1) in row-major order of the reversed prefixes that reaches it.
    rows = _linear_global_rows(q[:ie][::-1], t[:je][::-1], match, mismatch, gap)
    next(rows)
    for r, row in enumerate(rows, 1):
        if best in row[1:]:
            k = row.index(best, 1)
            piece_q, piece_t = q[ie - r:ie], t[je - k:je]
            if linear_last_row(piece_q, piece_t, match, mismatch, gap)[-1] != best:
                return None
            return cigar(hirschberg_ops(piece_q, piece_t, match, mismatch, gap))
    return None


# ---- top-k selection: the bounded heap, whose array order is the result's ----


def top_k(items, scores, k, higher_is_better):
    """(item, score, index) of the k best scores in the heap's array order, the worst kept first;
    every item in input order when k >= n. The heap keeps its worst entry on top, takes the
    right child when two children tie, and lets no equal score replace the top."""
    n = len(scores)
    if k == 0 or n == 0:
        return []
    if k >= n:
        return [(items[j], scores[j], j) for j in range(n)]

    def outranks(a, b):  # a belongs nearer the top; False whenever a NaN takes part
        return a < b if higher_is_better else a > b

    heap = [(scores[j], j) for j in range(k)]

    def push_up(hole, top, v):
        p = (hole - 1) // 2
        while hole > top and outranks(v[0], heap[p][0]):
            heap[hole] = heap[p]
            hole = p
            p = (hole - 1) // 2
        heap[hole] = v

    def sift_down(hole, size, v):
        top = c = hole
        while c < (size - 1) // 2:
            c = 2 * c + 2
            if outranks(heap[c - 1][0], heap[c][0]):
                c -= 1
            heap[hole] = heap[c]
            hole = c
        if size % 2 == 0 and c == (size - 2) // 2:
            c = 2 * c + 2
            heap[hole] = heap[c - 1]
            hole = c - 1
        push_up(hole, top, v)

    for p in range((k - 2) // 2, -1, -1) if k >= 2 else ():
        sift_down(p, k, heap[p])
    for j in range(k, n):
        if not outranks(heap[0][0], scores[j]):  # strictly better than the top, or nothing
            continue
        if k >= 2:
            v = heap[k - 1]
            heap[k - 1] = heap[0]
            sift_down(0, k - 1, v)
        heap[k - 1] = (scores[j], j)
        push_up(k - 1, 0, heap[k - 1])
    return [(items[j], s, j) for s, j in heap]


def cigar_digest(text):
    """FNV-1a over the text's bytes from a fixed start, then its length folded in, mod 2^64."""
    prime, h, mask = 0x100000001B3, 0x14650FB0739D0383, (1 << 64) - 1
    for byte in text.encode():
        h = ((h ^ byte) * prime) & mask
    return ((h ^ len(text.encode())) * prime) & mask
