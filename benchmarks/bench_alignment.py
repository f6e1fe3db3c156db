"""Alignment scores on DNA beside parasail (scalar and SIMD), ssw-py and Biopython.

Scores are checked equal before timing; a peer that misses the optimum on some pair (parasail's
and ssw-py's striped kernels do on some linear-gap pairs) is timed with a note and left out of
the ratio to the best same-ISA peer. This backend is built for baseline x86-64 (SSE2), so the
same-ISA peers are parasail's *_sse2_128_* and scalar functions, ssw-py (SSE2) and Biopython;
parasail's AVX2 functions are shown for information only.

parasail takes gap penalties as positive numbers with a gap of length L costing
open + (L - 1) * extend, the same shape as gap_open_score and gap_extend_score here, so
open = -gap_open_score and extend = -gap_extend_score; ssw-py takes the same penalties.
"""

import random

from benchlib import fmt_time, median_seconds, optional_import

from quendal_seqs import _generic as m

MATCH, MISMATCH = 2, -1
GAPS = [("linear gap -1", -1, -1), ("affine gap -3/-1", -3, -1)]
LENGTHS = [100, 1000, 5000]
# Global affine scores between the short and the long workloads, against parasail's scan.
GLOBAL_AFFINE_LENGTHS = [200, 300, 500, 700, 2000]
# Similar pairs (about 7.5% edits) whose scores outgrow 16-bit cells past 5,000 bases.
LONG_LENGTHS = [5000, 20000, 50000]
EDIT_RATE = 0.075
AVX2 = "(AVX2, for information)"


def dna(rng, n):
    return "".join(rng.choice("ACGT") for _ in range(n))


def mutated(rng, s):
    """s with substitutions, insertions and deletions, each at a third of EDIT_RATE per base."""
    out = []
    for c in s:
        r = rng.random()
        if r >= EDIT_RATE:
            out.append(c)
        elif r < EDIT_RATE / 3:
            out.append(rng.choice("ACGT".replace(c, "")))
        elif r < 2 * EDIT_RATE / 3:
            out.append(c + rng.choice("ACGT"))
    return "".join(out)


def pairs_for(rng, n):
    # Enough pairs that one timing run holds about 2 million cells.
    count = max(1, 2_000_000 // (n * n))
    return [(dna(rng, n).encode(), dna(rng, n).encode()) for _ in range(count)]


def gap_kwargs(gap_open, gap_extend):
    if gap_open == gap_extend:
        return {"gap_score": gap_open}
    return {"gap_open_score": gap_open, "gap_extend_score": gap_extend}


def ours(local, match, mismatch, gap_open, gap_extend, width=None):
    fn = m.smith_waterman_score if local else m.needleman_wunsch_score
    kwargs = gap_kwargs(gap_open, gap_extend)
    return lambda a, b: fn(a, b, match_score=match, mismatch_score=mismatch, width=width,
                           **kwargs)


def parasail_function(parasail, name):
    """parasail's function of one instruction set by its C name: the Python binding exports only
    the names that dispatch at run time (to AVX2 on this machine)."""
    import parasail.bindings_v2 as b2

    generic = name.replace("_sse2_128", "").replace("_avx2_256", "").replace("_sse_128", "").replace("_avx_256", "")
    c, g = getattr(b2._lib, "parasail_" + name), getattr(b2._lib, "parasail_" + generic)
    c.argtypes, c.restype = g.argtypes, g.restype
    if name.startswith("profile_create"):
        return lambda s1, matrix: b2.Profile(c(b2.b(s1), len(s1), matrix), matrix, b2.b(s1))
    if "profile" in name:
        return lambda p, s2, o, e: b2.Result(c(p, b2.b(s2), len(s2), o, e), p.s1Len, len(s2))
    return lambda s1, s2, o, e, matrix: b2.Result(
        c(b2.b(s1), len(s1), b2.b(s2), len(s2), o, e, matrix), len(s1), len(s2))


def peers(local, match, mismatch, gap_open, gap_extend):
    """name -> (score function on str pairs, same ISA)."""
    out = {}
    parasail = optional_import("parasail")
    if parasail:
        matrix = parasail.matrix_create("ACGT", match, mismatch)
        kind = "sw" if local else "nw"
        names = [(kind, True)] + [(f"{kind}_{v}_sse2_128_16", True) for v in ("striped", "scan")]
        names += [(f"{kind}_{v}_avx2_256_16", False) for v in ("striped", "scan")]
        for name, same_isa in names:
            f = parasail_function(parasail, name) if "_128_" in name or "_256_" in name \
                else getattr(parasail, name)
            out[f"parasail.{name}"] = (
                lambda a, b, f=f: f(a, b, -gap_open, -gap_extend, matrix).score, same_isa)
    align = optional_import("Bio.Align")
    if align:
        aligner = align.PairwiseAligner(
            mode="local" if local else "global", match_score=match, mismatch_score=mismatch,
            open_gap_score=gap_open, extend_gap_score=gap_extend)
        out["Bio.Align.PairwiseAligner.score"] = (lambda a, b: aligner.score(a, b), True)
    return out


def timed(fn, pairs):
    def go():
        for a, b in pairs:
            fn(a, b)
    return median_seconds(go, repeat=5) / len(pairs)


def line(name, seconds, cells, ours_seconds=None, note=""):
    rate = cells / seconds / 1e9
    ratio = "" if ours_seconds is None else f"   ours/peer {ours_seconds / seconds:5.2f}"
    print(f"  {name:<46} {fmt_time(seconds)}  {rate:6.3f} Gcells/s{ratio} {note}")


def best_same_isa(base, timings):
    """The ratio to the fastest same-ISA peer whose values all agree."""
    fair = [(s, name) for name, (s, same_isa, wrong) in timings.items() if same_isa and not wrong]
    if fair:
        seconds, name = min(fair)
        print(f"  {'=> ours / best same-ISA peer':<46} {base / seconds:5.2f}  ({name})")


def compare(title, local, pairs, match, mismatch, gap_open, gap_extend, widths):
    cells = len(pairs[0][0]) * len(pairs[0][1])
    print(f"\n== {title} ({len(pairs)} pairs, per pair)")
    mine = ours(local, match, mismatch, gap_open, gap_extend)
    others = peers(local, match, mismatch, gap_open, gap_extend)
    # parasail and Biopython take str; their scores are checked on every pair timed.
    text = [(a.decode(), b.decode()) for a, b in pairs]
    expected = [mine(a, b) for a, b in pairs]
    wrong = {}
    for name, (f, _) in others.items():
        wrong[name] = sum(f(sa, sb) != e for (sa, sb), e in zip(text, expected))
        assert wrong[name] == 0 or "striped" in name, (name, title)
    base = None
    for width in widths:
        fn = ours(local, match, mismatch, gap_open, gap_extend, width)
        seconds = timed(fn, pairs)
        base = base or seconds
        label = "auto" if width is None else f"{width}-bit"
        line(f"{'smith_waterman_score' if local else 'needleman_wunsch_score'} ({label})",
             seconds, cells)
    timings = {}
    for name, (f, same_isa) in others.items():
        seconds = timed(f, text)
        timings[name] = (seconds, same_isa, wrong[name])
        note = "" if same_isa else AVX2
        if wrong[name]:
            note += f" (misses the optimum on {wrong[name]} of {len(pairs)} pairs)"
        line(name, seconds, cells, base, note)
    best_same_isa(base, timings)


def long_peers(local, match, mismatch, gap_open, gap_extend):
    """name -> (score function on str pairs, same ISA): parasail's 32-bit functions, the only
    ones whose cells hold these scores."""
    parasail = optional_import("parasail")
    if not parasail:
        return {}
    matrix = parasail.matrix_create("ACGT", match, mismatch)
    kind = "sw" if local else "nw"
    out = {}
    for variant in ("striped", "scan"):
        f = parasail_function(parasail, f"{kind}_{variant}_sse2_128_32")
        out[f"parasail.{kind}_{variant}_sse2_128_32"] = (
            lambda a, b, f=f: f(a, b, -gap_open, -gap_extend, matrix).score, True)
    return out


def compare_long(title, local, pair, gap_open, gap_extend):
    """One similar pair; returns our ns per cell."""
    a, b = pair
    cells = len(a) * len(b)
    print(f"\n== {title} (one pair, {len(a)} x {len(b)})")
    mine = ours(local, MATCH, MISMATCH, gap_open, gap_extend)
    ab, bb = a.encode(), b.encode()
    expected = mine(ab, bb)
    # One pair per timing: more runs where they are cheap, so that the median holds still.
    repeat = 3 if cells > 10**9 else 7
    base = median_seconds(lambda: mine(ab, bb), repeat=repeat)
    line(f"{'smith_waterman_score' if local else 'needleman_wunsch_score'} (auto)", base, cells,
         note=f"  {base / cells * 1e9:.3f} ns/cell, score {expected}")
    timings = {}
    for name, (f, same_isa) in long_peers(local, MATCH, MISMATCH, gap_open, gap_extend).items():
        wrong = int(f(a, b) != expected)
        seconds = median_seconds(lambda: f(a, b), repeat=repeat)
        timings[name] = (seconds, same_isa, wrong)
        line(name, seconds, cells, base, " (misses the optimum)" if wrong else "")
    best_same_isa(base, timings)
    return base / cells * 1e9


def batch_peers(local_query, targets, match, mismatch, gap_open, gap_extend):
    """name -> (function giving every target's score, same ISA): each builds its query profile
    once, as smith_waterman_scores does."""
    out = {}
    parasail = optional_import("parasail")
    if parasail:
        matrix = parasail.matrix_create("ACGT", match, mismatch)
        for isa, create, same_isa in (("sse2_128", "profile_create_sse_128_16", True),
                                      ("avx2_256", "profile_create_avx_256_16", False)):
            make = parasail_function(parasail, create)
            align = parasail_function(parasail, f"sw_striped_profile_{isa}_16")

            def run(make=make, align=align):
                profile = make(local_query, matrix)
                return [align(profile, t, -gap_open, -gap_extend).score for t in targets]
            out[f"parasail.sw_striped_profile_{isa}_16"] = (run, same_isa)
    ssw = optional_import("ssw")
    # ssw-py profiles the read: short reads against one reference, as ssw is used, or the query
    # once against every target. ssw-py 1.0.1 crashes (SIGSEGV) on reads of 1,000 bases when
    # gap_open == gap_extend, so those are not run.
    reads_first = len(local_query) > len(targets[0])
    read_length = len(targets[0]) if reads_first else len(local_query)
    if ssw and match > 0 and mismatch < 0 and not (gap_open == gap_extend and read_length >= 1000):
        mgr = ssw.AlignmentMgr(match_score=match, mismatch_penalty=-mismatch)

        def run_ssw():
            (mgr.set_reference if reads_first else mgr.set_read)(local_query)
            out = []
            for t in targets:
                (mgr.set_read if reads_first else mgr.set_reference)(t)
                out.append(mgr.align(gap_open=-gap_open, gap_extension=-gap_extend).optimal_score)
            return out
        out["ssw.AlignmentMgr.align"] = (run_ssw, True)
    return out


def compare_batch(title, query, targets, gap_open, gap_extend):
    cells = len(query) * sum(map(len, targets))
    print(f"\n== {title} (per call: one query, {len(targets)} targets)")
    kwargs = gap_kwargs(gap_open, gap_extend)
    qb, tb = query.encode(), [t.encode() for t in targets]

    def mine():
        return m.smith_waterman_scores(qb, tb, match_score=MATCH, mismatch_score=MISMATCH,
                                       **kwargs)
    expected = mine().tolist()
    base = median_seconds(mine, repeat=5)
    line("smith_waterman_scores", base, cells)
    timings = {}
    for name, (f, same_isa) in batch_peers(query, targets, MATCH, MISMATCH, gap_open,
                                           gap_extend).items():
        wrong = sum(a != b for a, b in zip(f(), expected))
        seconds = median_seconds(f, repeat=5)
        timings[name] = (seconds, same_isa, wrong)
        note = "" if same_isa else AVX2
        if wrong:
            note += f" (misses the optimum on {wrong} of {len(targets)} targets)"
        line(name, seconds, cells, base, note)
    best_same_isa(base, timings)


def compare_vocabulary(n, distinct):
    """Token lists whose query profile the striped kernels refuse: each affine score (and one
    with a positive gap_open, which they never take) against the linear-gap score of the pair."""
    rng = random.Random(n + distinct)
    q = [rng.randrange(distinct) for _ in range(n)]
    tg = [x if rng.random() < 0.8 else rng.randrange(distinct) for x in q]
    print(f"\n== {n}-token int lists, {distinct} distinct tokens (ratio to the linear-gap score)")
    for local in (True, False):
        f = m.smith_waterman_score if local else m.needleman_wunsch_score
        kind = "local" if local else "global"
        base = median_seconds(lambda: f(q, tg, match_score=MATCH, mismatch_score=MISMATCH,
                                        gap_score=-1), repeat=5)
        line(f"{kind}, gap -1", base, n * n)
        for gap_open, gap_extend in ((-3, -1), (1, -1)):
            seconds = median_seconds(
                lambda: f(q, tg, match_score=MATCH, mismatch_score=MISMATCH,
                          gap_open_score=gap_open, gap_extend_score=gap_extend), repeat=5)
            print(f"  {f'{kind}, gap {gap_open}/{gap_extend}':<46} {fmt_time(seconds)}"
                  f"   / linear {seconds / base:5.2f}")


# Local affine scores of related pairs, pair by pair beside parasail's striped 16-bit kernel (the
# same algorithm in SSE2): identity from unrelated to 99%, substitutions only or with indel events
# of 1 or 1-3 letters, 4 and 20 letters, 64 to 1,448 letters, score sets whose mismatch costs as
# little as 1 and whose match gains about what a gap extension costs, and reads inside longer
# targets both ways. A row's total hides its worst pair, so both are shown.
RELATED_SCORES = [(2, -1, -3, -1), (1, -3, -5, -2), (1, -1, -2, -1), (2, -3, -5, -2),
                  (3, -2, -5, -2), (5, -4, -10, -1), (1, -1, -3, -1), (2, -2, -4, -2)]
RELATED_ALPHABETS = ["ACGT", "ACDEFGHIKLMNPQRSTVWY"]
RELATED_LENGTHS = [64, 100, 250, 1000, 1448]
# (identity, share of indel events, longest event)
RELATED_ROWS = [(None, 0.0, 1), (0.4, 0.0, 1), (0.6, 0.0, 1), (0.7, 0.0, 1), (0.8, 0.0, 1),
                (0.85, 0.1, 1), (0.85, 0.1, 3), (0.9, 0.0, 1), (0.95, 0.05, 3), (0.99, 0.0, 1)]
RELATED_READS = [(100, 1000), (150, 1448), (1000, 100)]  # (query, target): a read inside either


def related_to(rng, alphabet, a, identity, indel, longest):
    """a with 1 - identity of its letters edited, `indel` of them starting an insertion or a
    deletion of 1..longest letters, the rest by substitutions; an unrelated string of its length
    for None."""
    if identity is None:
        return "".join(rng.choice(alphabet) for _ in a)
    substituted, b, skip = 1 - identity - indel, [], 0
    for c in a:
        if skip:
            skip -= 1
            continue
        r, k = rng.random(), rng.randint(1, longest)
        if r < substituted:
            b.append(rng.choice(alphabet.replace(c, "")))
        elif r < substituted + indel / 2:
            skip = k - 1
        elif r < substituted + indel:
            b += [c] + [rng.choice(alphabet) for _ in range(k)]
        else:
            b.append(c)
    return "".join(b)


def related_row(rng, alphabet, n, m, identity, indel, longest):
    """One query and its targets: related copies of it, or (n != m) of a read of the shorter
    length placed inside the longer side at random."""
    count = max(3, min(8, 400_000 // (n * m)))
    query = "".join(rng.choice(alphabet) for _ in range(n))
    targets = []
    for _ in range(count):
        if n == m:
            targets.append(related_to(rng, alphabet, query, identity, indel, longest))
        elif n < m:
            at = rng.randrange(m - n)
            flank = "".join(rng.choice(alphabet) for _ in range(m - n))
            targets.append(flank[:at] + related_to(rng, alphabet, query, identity, indel, longest)
                           + flank[at:])
        else:
            at = rng.randrange(n - m)
            targets.append(related_to(rng, alphabet, query[at:at + m], identity, indel, longest))
    return query.encode(), [t.encode() for t in targets]


def interleaved(fns, repeat=7):
    """The least time of each function over `repeat` rounds, the functions taking turns."""
    best = {name: float("inf") for name in fns}
    for fn in fns.values():
        fn()  # warm up
    for _ in range(repeat):
        for name, fn in fns.items():
            best[name] = min(best[name], median_seconds(fn, repeat=1, min_time=0.002))
    return best


def compare_related():
    """Per row: the worst pair's ratio to parasail, the median pair's and the row total's; a pair
    over 1.05 is timed again, longer. A row where parasail misses an optimum is shown without
    it."""
    parasail = optional_import("parasail")
    striped16 = parasail and parasail_function(parasail, "sw_striped_sse2_128_16")
    print("\n== local affine, related pairs, one pair at a time: ours / parasail"
          " sw_striped_sse2_128_16 (below 1.00: we are faster)")
    if not striped16:
        print("  (parasail not installed)")
        return
    print(f"  {'scores':<16} {'abc':>3} {'n':>5} {'m':>5} {'ident':>5} {'indel':>5} {'ev':>2}"
          f" {'pairs':>5} {'ours/pair':>11} {'worst':>5} {'median':>6} {'total':>5}")
    shapes = [(n, n, *row) for n in RELATED_LENGTHS for row in RELATED_ROWS]
    shapes += [(n, mm, identity, 0.0, 1) for n, mm in RELATED_READS for identity in (None, 0.7, 0.99)]
    worst_all, ratios_all = (0.0, ""), []
    for scores in RELATED_SCORES:
        match, mismatch, gap_open, gap_extend = scores
        kw = dict(match_score=match, mismatch_score=mismatch, gap_open_score=gap_open,
                  gap_extend_score=gap_extend)
        for alphabet in RELATED_ALPHABETS:
            matrix = parasail.matrix_create(alphabet, match, mismatch)
            for n, mm, identity, indel, longest in shapes:
                rng = random.Random(f"{scores}{alphabet}{n}{mm}{identity}{indel}{longest}")
                query, targets = related_row(rng, alphabet, n, mm, identity, indel, longest)
                head = (f"  {str(scores):<16} {len(alphabet):>3} {n:>5} {mm:>5}"
                        f" {'-' if identity is None else f'{identity:.2f}':>5} {indel:>5.2f}"
                        f" {longest:>2} {len(targets):>5}")
                expected = [m.smith_waterman_score(query, x, **kw) for x in targets]
                wrong = sum(striped16(query, x, -gap_open, -gap_extend, matrix).score != e
                            for x, e in zip(targets, expected))
                if wrong:
                    print(f"{head}  (parasail misses the optimum on {wrong})", flush=True)
                    continue
                ours_t, theirs_t = [], []
                for x in targets:
                    fns = {"ours": lambda x=x: m.smith_waterman_score(query, x, **kw),
                           "parasail": lambda x=x: striped16(query, x, -gap_open, -gap_extend,
                                                             matrix)}
                    got = interleaved(fns)
                    if got["ours"] > 1.05 * got["parasail"]:  # a loss or the machine's noise
                        again = interleaved(fns, repeat=21)
                        got = {name: min(got[name], again[name]) for name in got}
                    ours_t.append(got["ours"])
                    theirs_t.append(got["parasail"])
                ratios = sorted(o / p for o, p in zip(ours_t, theirs_t))
                ratios_all += ratios
                row = (f"{head} {fmt_time(sum(ours_t) / len(ours_t))} {ratios[-1]:5.2f}"
                       f" {ratios[len(ratios) // 2]:6.2f} {sum(ours_t) / sum(theirs_t):5.2f}")
                print(row, flush=True)
                if ratios[-1] > worst_all[0]:
                    worst_all = (ratios[-1], row.strip())
    ratios_all.sort()
    print(f"  => {len(ratios_all)} pairs: median {ratios_all[len(ratios_all) // 2]:.2f},"
          f" over 1.05 on {sum(r > 1.05 for r in ratios_all)}, worst {worst_all[0]:.2f}"
          f"  [{worst_all[1][:60]}...]")


def run():
    rng = random.Random(7)
    # 8-bit cells: the score bound (n + m) x 1 stays within 127.
    short = [(dna(rng, 60).encode(), dna(rng, 60).encode()) for _ in range(500)]
    for local in (True, False):
        compare("60 bases, match 1, mismatch -1, gap -1 (8-bit cells)", local, short, 1, -1, -1, -1,
                [None, 16, 32, 64])
    for n in LENGTHS:
        pairs = pairs_for(rng, n)
        for gap_name, gap_open, gap_extend in GAPS:
            widths = [None, 32, 64] if gap_open == gap_extend else [None, 64]
            for local in (True, False):
                kind = "local" if local else "global"
                compare(f"{n} bases, {kind}, {gap_name}", local, pairs, MATCH, MISMATCH,
                        gap_open, gap_extend, widths)
    for n in GLOBAL_AFFINE_LENGTHS:
        compare(f"{n} bases, global, affine gap -3/-1", False, pairs_for(rng, n), MATCH, MISMATCH,
                -3, -1, [None])
    long_rng = random.Random(11)
    long_pairs = {}
    for n in LONG_LENGTHS:
        a = dna(long_rng, n)
        long_pairs[n] = (a, mutated(long_rng, a))
    for gap_name, gap_open, gap_extend in GAPS:
        for local in (True, False):
            kind = "local" if local else "global"
            per_cell = {n: compare_long(f"similar pair, {kind}, {gap_name}", local, long_pairs[n],
                                        gap_open, gap_extend) for n in LONG_LENGTHS}
            print(f"  => ns/cell at 20,000 / at 5,000: {per_cell[20000] / per_cell[5000]:5.2f}"
                  f"  ({kind}, {gap_name})")
    # One query against many targets: 100-base reads against a 1,000-base reference (the
    # reference is the query, whose profile every read reuses), and a 1,000-base query against
    # 200 targets of 1,000 bases.
    reference = dna(rng, 1000)
    reads = [dna(rng, 100) for _ in range(200)]
    targets = [dna(rng, 1000) for _ in range(200)]
    for gap_name, gap_open, gap_extend in GAPS:
        compare_batch(f"200 reads of 100 bases x a 1,000-base reference, local, {gap_name}",
                      reference, reads, gap_open, gap_extend)
        compare_batch(f"1,000-base query x 200 targets of 1,000 bases, local, {gap_name}",
                      targets[0], targets, gap_open, gap_extend)
    compare_vocabulary(5000, 2000)
    compare_related()


if __name__ == "__main__":
    compare_related()
