"""Alignment scores on DNA pairs beside parasail (scalar and SIMD) and Biopython's PairwiseAligner.

Scores are checked equal before timing. parasail takes gap penalties as positive numbers with a
gap of length L costing open + (L - 1) * extend, the same shape as gap_open_score and
gap_extend_score here, so open = -gap_open_score and extend = -gap_extend_score.
"""

import random

from benchlib import fmt_time, median_seconds, optional_import

from quendal_seqs import _generic as m

MATCH, MISMATCH = 2, -1
GAPS = [("linear gap -1", -1, -1), ("affine gap -3/-1", -3, -1)]
LENGTHS = [100, 1000, 5000]


def dna(rng, n):
    return "".join(rng.choice("ACGT") for _ in range(n))


def pairs_for(rng, n):
    # Enough pairs that one timing run holds about 2 million cells.
    count = max(1, 2_000_000 // (n * n))
    return [(dna(rng, n).encode(), dna(rng, n).encode()) for _ in range(count)]


def ours(local, match, mismatch, gap_open, gap_extend, width=None):
    fn = m.smith_waterman_score if local else m.needleman_wunsch_score
    if gap_open == gap_extend:
        return lambda a, b: fn(a, b, match_score=match, mismatch_score=mismatch,
                               gap_score=gap_open, width=width)
    return lambda a, b: fn(a, b, match_score=match, mismatch_score=mismatch,
                           gap_open_score=gap_open, gap_extend_score=gap_extend, width=width)


def peers(local, match, mismatch, gap_open, gap_extend):
    out = {}
    parasail = optional_import("parasail")
    if parasail:
        matrix = parasail.matrix_create("ACGT", match, mismatch)
        names = (["sw", "sw_striped_16", "sw_scan_16", "sw_diag_16"] if local
                 else ["nw", "nw_striped_16", "nw_scan_16", "nw_diag_16"])
        for name in names:
            f = getattr(parasail, name)
            out[f"parasail.{name}"] = (
                lambda a, b, f=f: f(a, b, -gap_open, -gap_extend, matrix).score)
    align = optional_import("Bio.Align")
    if align:
        aligner = align.PairwiseAligner(
            mode="local" if local else "global", match_score=match, mismatch_score=mismatch,
            open_gap_score=gap_open, extend_gap_score=gap_extend)
        out["Bio.Align.PairwiseAligner.score"] = lambda a, b: aligner.score(a, b)
    return out


def timed(fn, pairs):
    def go():
        for a, b in pairs:
            fn(a, b)
    return median_seconds(go, repeat=5) / len(pairs)


def line(name, seconds, cells, ours_seconds=None):
    rate = cells / seconds / 1e9
    ratio = "" if ours_seconds is None else f"   ours/peer {ours_seconds / seconds:5.2f}"
    print(f"  {name:<44} {fmt_time(seconds)}  {rate:6.3f} Gcells/s{ratio}")


def compare(title, local, pairs, match, mismatch, gap_open, gap_extend, widths):
    n, mm = len(pairs[0][0]), len(pairs[0][1])
    cells = n * mm
    print(f"\n== {title} ({len(pairs)} pairs, per pair)")
    mine = ours(local, match, mismatch, gap_open, gap_extend)
    others = peers(local, match, mismatch, gap_open, gap_extend)
    # parasail and Biopython take str; their scores are checked on every pair timed. parasail's
    # striped kernels miss some optima when open == extend: they are timed, with a note.
    text = [(a.decode(), b.decode()) for a, b in pairs]
    expected = [mine(a, b) for a, b in pairs]
    wrong = {}
    for name, f in others.items():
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
    for name, f in others.items():
        line(name, timed(f, text), cells, base)
        if wrong[name]:
            print(f"  {'':<44} (score differs from the optimum on {wrong[name]} of {len(pairs)} pairs)")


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
            widths = [None, 32, 64] if gap_open == gap_extend else [None]
            for local in (True, False):
                kind = "local" if local else "global"
                compare(f"{n} bases, {kind}, {gap_name}", local, pairs, MATCH, MISMATCH,
                        gap_open, gap_extend, widths)
