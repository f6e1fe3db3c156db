"""Alignment paths on 1,000-base DNA pairs beside parasail's SSE2 trace functions plus CIGAR
extraction (the same instruction set; AVX2 beside them for information) and Biopython: time of one
call, then the peak memory of one call at 1,000 and 5,000 bases. Every peer's scores are checked
against ours first; a peer that disagrees on a pair is reported and left out of the ratios."""

import inspect
import random
import subprocess
import sys
import textwrap

from benchlib import fmt_time, median_seconds, optional_import

from quendal_seqs import _generic as m

N = 1000
MEMORY_LENGTHS = (1000, 5000)
LONG = 20000  # a score bound past 16 bits: 32-bit cells on both sides
SCORE_SETS = {  # (match, mismatch, gap_open, gap_extend), gaps as scores (negative)
    "linear gaps (2, -1, -1)": (2, -1, -1, -1),
    "affine gaps (2, -1, -3, -1)": (2, -1, -3, -1),
}


def parasail_function(parasail, local, isa, bits=16):
    """parasail's trace function of one instruction set and cell width: the Python module binds
    only the dispatching names, so the C entry point is called the way those bind theirs. None
    when the library or this CPU lacks it."""
    name = f"sw_trace_striped_{isa}_{bits}" if local else f"nw_trace_scan_{isa}_{bits}"
    entry = getattr(parasail._lib, f"parasail_{name}", None)
    if entry is None or not getattr(parasail, f"can_use_{isa.split('_')[0]}", lambda: False)():
        return None
    import ctypes
    from parasail import bindings_v2 as c
    entry.restype = c.c_result_p
    entry.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_int,
                      ctypes.c_int, c.c_matrix_p]

    def call(s1, s2, gap_open, gap_extend, matrix):
        return parasail.Result(entry(parasail.b(s1), len(s1), parasail.b(s2), len(s2), gap_open,
                                     gap_extend, matrix), len(s1), len(s2), s1, s2, matrix)

    call.__name__ = name
    return call


# Each callable of a measurement is built by this code in a fresh interpreter, so that the peak
# resident set (VmHWM) before and after one call brackets that call alone.
SETUP = textwrap.dedent("""
    import random
    rng = random.Random(7)
    q = "".join(rng.choice("ACGT") for _ in range({n}))
    t = "".join(rng.choice("ACGT") for _ in range({n}))
    match, mismatch, gap_open, gap_extend = {scores}
    local = {local}
    kind = "smith_waterman" if local else "needleman_wunsch"
""")
CALLS = {
    "ours": """
from quendal_seqs import _generic as m
fn = getattr(m, kind + "_path_info")
call = lambda: fn(q, t, match_score=match, mismatch_score=mismatch, gap_open_score=gap_open,
                  gap_extend_score=gap_extend).cigar
""",
    "parasail sse2": """
import parasail
matrix = parasail.matrix_create("ACGT", match, mismatch)
fn = parasail_function(parasail, local, "sse2_128")
call = lambda: fn(q, t, -gap_open, -gap_extend, matrix).get_cigar().decode
""",
    "biopython": """
from Bio import Align
aligner = Align.PairwiseAligner(mode="local" if local else "global", match_score=match,
                                mismatch_score=mismatch, open_gap_score=gap_open,
                                extend_gap_score=gap_extend)
call = lambda: aligner.align(q, t)[0]
""",
}
MEASURE = """
def hwm():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
before = hwm()
call()
print(hwm() - before)
"""


def peak_bytes(peer, local, scores, n):
    code = (SETUP.format(n=n, scores=scores, local=local) + inspect.getsource(parasail_function)
            + CALLS[peer] + MEASURE)
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, cwd="/")
    if out.returncode != 0:
        return None
    return int(out.stdout.strip())


def report(title, ours_name, ours, peers, *, per, unit_note, rounds=5):
    """benchlib.report's table, each callable timed once per round in turn and its best round
    kept: the machine is shared, and a load spike during one callable's consecutive samples would
    otherwise move that one ratio."""
    fns = {ours_name: ours, **peers}
    best = dict.fromkeys(fns, float("inf"))
    for _ in range(rounds):
        for name, fn in fns.items():
            best[name] = min(best[name], median_seconds(fn, repeat=3) / per)
    print(f"\n== {title} ({unit_note})")
    print(f"  {ours_name:<44} {fmt_time(best[ours_name])}")
    for name in peers:
        print(f"  {name:<44} {fmt_time(best[name])}   ratio {best[ours_name] / best[name]:5.2f}")


def agreeing(name, pairs, peer_score, our_score):
    """True when the peer's score equals ours on every pair."""
    for q, t in pairs:
        if peer_score(q, t) != our_score(q, t):
            print(f"  {name}: score differs from ours on a pair; left out")
            return False
    return True


def long_pairs(parasail):
    """One LONG-base pair per kind and score set beside parasail's SSE2 32-bit trace, each callable
    run once per round in turn, the best round kept: a call takes seconds, so no repeats."""
    if not parasail:
        return
    import time
    rng = random.Random(11)
    q, t = ("".join(rng.choice("ACGT") for _ in range(LONG)) for _ in "qt")
    for local in (True, False):
        info_fn = getattr(m, ("smith_waterman" if local else "needleman_wunsch") + "_path_info")
        pfn = parasail_function(parasail, local, "sse2_128", 32)
        for label, (match, mismatch, gap_open, gap_extend) in SCORE_SETS.items():
            matrix = parasail.matrix_create("ACGT", match, mismatch)
            kwargs = {"match_score": match, "mismatch_score": mismatch,
                      "gap_open_score": gap_open, "gap_extend_score": gap_extend}
            def ours(kwargs=kwargs):
                r = info_fn(q, t, **kwargs)
                return r.cigar and r.score

            def peer(matrix=matrix, gap_open=gap_open, gap_extend=gap_extend):
                r = pfn(q, t, -gap_open, -gap_extend, matrix)
                return r.get_cigar().decode and r.score

            fns = {f"{info_fn.__name__}.cigar": ours}
            if pfn is not None:
                fns[f"parasail.{pfn.__name__} + get_cigar()"] = peer
            best, scores = dict.fromkeys(fns, float("inf")), {}
            for _ in range(2):
                for name, fn in fns.items():
                    t0 = time.perf_counter()
                    scores[name] = fn()
                    best[name] = min(best[name], time.perf_counter() - t0)
            ours_name, *peer_names = fns
            for name in list(peer_names):
                if scores[name] != scores[ours_name]:
                    print(f"  {name}: score differs from ours; left out")
                    peer_names.remove(name)
            print(f"\n== {ours_name}, {LONG}-base DNA pair, {label} (one call)")
            print(f"  {ours_name:<44} {fmt_time(best[ours_name])}")
            for name in peer_names:
                print(f"  {name:<44} {fmt_time(best[name])}   "
                      f"ratio {best[ours_name] / best[name]:5.2f}")


def run():
    parasail = optional_import("parasail")
    Align = optional_import("Bio.Align")
    rng = random.Random(7)
    pairs = [("".join(rng.choice("ACGT") for _ in range(N)),
              "".join(rng.choice("ACGT") for _ in range(N))) for _ in range(5)]

    for local in (True, False):
        kind = "smith_waterman" if local else "needleman_wunsch"
        path_fn, info_fn = getattr(m, kind + "_path"), getattr(m, kind + "_path_info")
        for label, scores in SCORE_SETS.items():
            match, mismatch, gap_open, gap_extend = scores
            kwargs = {"match_score": match, "mismatch_score": mismatch,
                      "gap_open_score": gap_open, "gap_extend_score": gap_extend}

            def our_score(q, t, info_fn=info_fn, kwargs=kwargs):
                return info_fn(q, t, **kwargs).score

            peers = {}
            if parasail:
                matrix = parasail.matrix_create("ACGT", match, mismatch)
                for isa, note in (("sse2_128", ""), ("avx2_256", " [AVX2, information]")):
                    pfn = parasail_function(parasail, local, isa)
                    if pfn is None or not agreeing(
                            pfn.__name__, pairs,
                            lambda q, t, pfn=pfn, matrix=matrix: pfn(
                                q, t, -gap_open, -gap_extend, matrix).score, our_score):
                        continue
                    peers[f"parasail.{pfn.__name__} + get_cigar(){note}"] = (
                        lambda pfn=pfn, matrix=matrix: [
                            pfn(q, t, -gap_open, -gap_extend, matrix).get_cigar().decode
                            for q, t in pairs])
            if Align:
                aligner = Align.PairwiseAligner(
                    mode="local" if local else "global", match_score=match,
                    mismatch_score=mismatch, open_gap_score=gap_open, extend_gap_score=gap_extend)
                if agreeing("Biopython", pairs, lambda q, t, a=aligner: a.align(q, t)[0].score,
                            our_score):
                    peers["Bio.Align.PairwiseAligner (first alignment)"] = (
                        lambda aligner=aligner: [aligner.align(q, t)[0] for q, t in pairs])
            for fn, what in ((info_fn, ".cigar"), (path_fn, " (aligned rows)")):
                report(f"{fn.__name__}, {N}-base DNA pairs, {label}", f"{fn.__name__}{what}",
                       lambda fn=fn: [fn(q, t, **kwargs) for q, t in pairs], peers,
                       per=len(pairs), unit_note="per pair")

            for n in MEMORY_LENGTHS:
                cells = (n + 1) * (n + 1)
                ours_peak = peak_bytes("ours", local, scores, n)
                print(f"  peak memory of one call at {n} bases: ours {ours_peak / 2**20:8.2f} MiB "
                      f"({ours_peak / cells:5.2f} bytes per cell)")
                for peer, present in (("parasail sse2", parasail), ("biopython", Align)):
                    peak = present and peak_bytes(peer, local, scores, n)
                    if peak:
                        print(f"  {peer:<24} {peak / 2**20:8.2f} MiB   ratio {ours_peak / peak:5.2f}")
    long_pairs(parasail)
