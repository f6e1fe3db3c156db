"""CIGAR tracebacks on DNA pairs beside parasail's SSE2 traceback functions with their CIGAR
extraction (AVX2 beside, for information) and edlib, with peak memory; the ratio is to the first
peer, SSE2.

Scores are checked equal before timing (parasail's score; edlib's edit distance against our
unit-cost global score). parasail takes positive gap penalties with a gap of length L costing
open + (L - 1) * extend, so open = -gap_open_score and extend = -gap_extend_score.

Peak memory is measured in a fresh interpreter per call: the growth of VmHWM over one call,
after the inputs are built and the call has been made once on a tiny pair (so that imports and
first-use allocations do not count).
"""

import os
import random
import subprocess
import sys

from bench_edit import edlib_pair, edlib_pairs
from benchlib import fmt_time, median_seconds, optional_import, parasail_isa_function

from quendal_seqs import _generic as m

MATCH, MISMATCH = 2, -1
LENGTHS = [1000, 5000]
# Memory only: the band's direction bytes and the checkpoint store at lengths where a store that
# grows with n x m would show.
MEMORY_LENGTHS = [5000, 20000]
# Long pairs, timed beside parasail's 32-bit SSE2 traceback (its 16-bit cells would saturate).
LONG_LENGTHS = [20000]


def pair(n, seed=7):
    """A DNA query and a target made from it with about 10% point edits."""
    rng = random.Random(seed + n)
    a = [rng.choice("ACGT") for _ in range(n)]
    b = []
    for x in a:
        r = rng.random()
        if r < 0.04:
            b.append(rng.choice("ACGT"))
        elif r < 0.07:
            continue
        elif r < 0.10:
            b += [x, rng.choice("ACGT")]
        else:
            b.append(x)
    return "".join(a).encode(), "".join(b).encode()


def kw(gap_open, gap_extend, match=MATCH, mismatch=MISMATCH):
    return {"match_score": match, "mismatch_score": mismatch, "gap_open_score": gap_open,
            "gap_extend_score": gap_extend}


# case -> (title, our score function and its keywords, our functions, peers); every function
# takes (query, target). Prepared CIGARs are prepared outside the timed call.
def cases():
    parasail = optional_import("parasail")
    edlib = optional_import("edlib")
    matrix = parasail.matrix_create("ACGT", MATCH, MISMATCH) if parasail else None

    def ps(name, go, ge):
        """parasail's trace function of one instruction set with its CIGAR extraction."""
        f = parasail_isa_function(name)
        if f is None:
            return None

        def call(a, b):
            r = f(a, b, go, ge, matrix)
            r.get_cigar().decode
            return r

        return call

    def peers(kind, go, ge):
        return {f"parasail.{kind}_sse2_128_16 + cigar": ps(f"{kind}_sse2_128_16", go, ge),
                f"parasail.{kind}_avx2_256_16 + cigar (AVX2)": ps(f"{kind}_avx2_256_16", go, ge)}

    out = {}
    lin, aff = kw(-1, -1), kw(-3, -1)
    out["sw-linear"] = (
        "local, linear gap -1", (m.smith_waterman_score, lin),
        {"smith_waterman_cigar": lambda a, b: m.smith_waterman_cigar(a, b, **lin),
         "smith_waterman_trade_cigar (linear space)":
             lambda a, b: m.smith_waterman_trade_cigar(a, b, **lin)},
        peers("sw_trace_striped", 1, 1))
    out["sw-affine"] = (
        "local, affine gap -3/-1", (m.smith_waterman_score, aff),
        {"smith_waterman_cigar": lambda a, b: m.smith_waterman_cigar(a, b, **aff),
         "_smith_waterman_affine_checkpointed_cigar":
             lambda a, b: m._smith_waterman_affine_checkpointed_cigar(a, b, **aff),
         "_smith_waterman_affine_cigar_prepared": ("prepared", True, aff)},
        peers("sw_trace_striped", 3, 1))
    out["nw-linear"] = (
        "global, linear gap -1 (linear space from 2^24 cells)", (m.needleman_wunsch_score, lin),
        {"needleman_wunsch_cigar": lambda a, b: m.needleman_wunsch_cigar(a, b, **lin)},
        peers("nw_trace_scan", 1, 1))
    out["nw-affine"] = (
        "global, affine gap -3/-1", (m.needleman_wunsch_score, aff),
        {"needleman_wunsch_cigar": lambda a, b: m.needleman_wunsch_cigar(a, b, **aff),
         "_needleman_wunsch_affine_checkpointed_cigar":
             lambda a, b: m._needleman_wunsch_affine_checkpointed_cigar(a, b, **aff),
         "_needleman_wunsch_affine_cigar_prepared": ("prepared", False, aff)},
        peers("nw_trace_scan", 3, 1))
    unit = kw(-1, -1, match=0, mismatch=-1)
    out["unit"] = (
        "global, unit cost (edit distance)", (m.needleman_wunsch_score, unit),
        {"needleman_wunsch_cigar": lambda a, b: m.needleman_wunsch_cigar(a, b, **unit)},
        {"edlib.align(task='path')": edlib and (lambda a, b: edlib.align(a, b, task="path"))})
    return out


def bind(fn, a, b):
    """A no-argument call; a prepared CIGAR is prepared here, outside the call."""
    if isinstance(fn, tuple):
        _, local, kwargs = fn
        prepare = m._prepare_smith_waterman_affine_cigar if local else (
            m._prepare_needleman_wunsch_affine_cigar)
        trace = m._smith_waterman_affine_cigar_prepared if local else (
            m._needleman_wunsch_affine_cigar_prepared)
        prepared = prepare(a, b, **kwargs)
        return lambda: trace(prepared)
    return lambda: fn(a, b)


def peak_kib():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def measure_memory(case, name, n, kind=None):
    _, _, ours, peers = cases()[case]
    fn = {**ours, **peers}[name]
    bind(fn, b"ACGT", b"AGT")()
    a, b = pair(n) if kind is None else edlib_pair(kind, n)
    call = bind(fn, a, b)
    before = peak_kib()
    call()
    print(peak_kib() - before)


def memory_of(case, name, n, kind=None):
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.abspath(__file__)))
    out = subprocess.run([sys.executable, os.path.abspath(__file__), "--memory", case, name,
                          str(n), *([kind] if kind else [])], capture_output=True, text=True,
                         env=env, cwd="/tmp")
    if out.returncode != 0:
        return None
    return int(out.stdout.strip().splitlines()[-1])


def check_scores(case, a, b, ours, peers, score):
    """Our texts are non-empty; a peer whose score disagrees is left out (returned names)."""
    expected = score[0](a, b, **score[1])
    for name, fn in ours.items():
        cigar = bind(fn, a, b)()
        assert isinstance(cigar, str) and cigar, name
    wrong = set()
    for name, fn in peers.items():
        if fn is None:
            continue
        r = fn(a, b)
        got = -r["editDistance"] if case == "unit" else r.score
        if got != expected:
            print(f"  ({name} scores {got}, not {expected}: left out)")
            wrong.add(name)
    return wrong


def run_times():
    for case, (title, score, ours, peers) in cases().items():
        for n in LENGTHS:
            a, b = pair(n)
            wrong = check_scores(case, a, b, ours, peers, score)
            print(f"\n== {title}, {len(a)} x {len(b)} bases (time per call; peak memory growth)")
            reference = None
            rows = []
            for name, fn in {**peers, **ours}.items():
                if fn is None or name in wrong:
                    continue
                t = median_seconds(bind(fn, a, b), repeat=3, min_time=0.02)
                kib = memory_of(case, name, n)
                rows.append((name, t, kib, name in peers))
            peer_rows = [r for r in rows if r[3]]
            reference = next((r for r in peer_rows if "avx2" not in r[0]), None)
            for name, t, kib, is_peer in rows:
                mem = f"{kib / 1024:8.2f} MiB" if kib is not None else "        ? MiB"
                line = f"  {name:<46} {fmt_time(t)} {mem}"
                if reference and not is_peer:
                    line += f"   time ratio {t / reference[1]:5.2f}"
                    if kib is not None and reference[2]:
                        line += f"   memory ratio {kib / reference[2]:5.2f}"
                print(line)


PEER_NAME = "edlib.align(task='path')"


def random_pair(n, seed=11):
    rng = random.Random(seed + n)
    return tuple("".join(rng.choice("ACGT") for _ in range(n)).encode() for _ in "ab")


def run_unit_long():
    """Edit-distance-sized global CIGARs on long DNA pairs, similar and unrelated, beside edlib's
    path (its bit vectors, Hirschberg past 1 MB); peak memory at the longest."""
    edlib = optional_import("edlib")
    if edlib is None:
        return
    unit = kw(-1, -1, match=0, mismatch=-1)
    ours_name = "needleman_wunsch_cigar"
    for kind, n in edlib_pairs():
        a, b = edlib_pair(kind, n)
        ours = m.needleman_wunsch_cigar(a, b, **unit)
        assert isinstance(ours, str) and ours
        distance = edlib.align(a, b, task="path")["editDistance"]
        assert -m.needleman_wunsch_score(a, b, **unit) == distance
        t_peer, t_ours = [], []
        for _ in range(3):
            t_peer.append(median_seconds(lambda: edlib.align(a, b, task="path"), repeat=3,
                                         min_time=0.02))
            t_ours.append(median_seconds(lambda: m.needleman_wunsch_cigar(a, b, **unit),
                                         repeat=3, min_time=0.02))
        ratio = sorted(o / p for o, p in zip(t_ours, t_peer))[1]
        print(f"\n== global, unit cost, {kind} pair, {len(a)} x {len(b)} bases (3 rounds)")
        print(f"  {PEER_NAME:<46} {fmt_time(sorted(t_peer)[1])}")
        print(f"  {ours_name:<46} {fmt_time(sorted(t_ours)[1])}   time ratio {ratio:5.2f}")
    n = max(n for kind, n in edlib_pairs())
    peer_kib = memory_of("unit", PEER_NAME, n, "similar")
    ours_kib = memory_of("unit", ours_name, n, "similar")
    print(f"\n== global, unit cost, similar pair of {n:,}: peak memory growth")
    for name, kib in ((PEER_NAME, peer_kib), (ours_name, ours_kib)):
        print(f"  {name:<46} {kib / 1024:8.2f} MiB" if kib is not None else f"  {name:<46} ? MiB")
    if peer_kib and ours_kib is not None:
        print(f"  memory ratio {ours_kib / peer_kib:5.2f}")


def run_long():
    """The CIGAR routes of both gap models on long similar and unrelated DNA pairs."""
    parasail = optional_import("parasail")
    matrix = parasail.matrix_create("ACGT", MATCH, MISMATCH) if parasail else None
    lin, aff = kw(-1, -1), kw(-3, -1)
    routes = [("local", "linear gap -1", m.smith_waterman_score, m.smith_waterman_cigar, lin,
               "sw_trace_striped_sse2_128_32", 1, 1),
              ("local", "affine gap -3/-1", m.smith_waterman_score, m.smith_waterman_cigar, aff,
               "sw_trace_striped_sse2_128_32", 3, 1),
              ("global", "affine gap -3/-1", m.needleman_wunsch_score, m.needleman_wunsch_cigar,
               aff, "nw_trace_scan_sse2_128_32", 3, 1)]
    for n in LONG_LENGTHS:
        for label, (a, b) in (("similar", pair(n)), ("unrelated", random_pair(n))):
            for kind, gaps, score, ours, kwargs, peer, go, ge in routes:
                f = parasail_isa_function(peer) if parasail else None
                print(f"\n== {kind}, {gaps}, {label} pair, {len(a)} x {len(b)} bases (one call)")
                t_ours = median_seconds(lambda: ours(a, b, **kwargs), repeat=1, min_time=0)
                line = f"  {ours.__name__:<46} {fmt_time(t_ours)}"
                if f is not None:
                    r = f(a, b, go, ge, matrix)
                    if r.score != score(a, b, **kwargs):
                        print(f"  (parasail.{peer} scores {r.score}: left out)")
                    else:
                        t_peer = median_seconds(lambda: f(a, b, go, ge, matrix).get_cigar(),
                                                repeat=1, min_time=0)
                        print(f"  {'parasail.' + peer + ' + cigar':<46} {fmt_time(t_peer)}")
                        line += f"   time ratio {t_ours / t_peer:5.2f}"
                print(line)


def run_memory():
    print("\n== linear gap -1: peak memory growth of smith_waterman_cigar (band of the optimal paths)")
    for n in MEMORY_LENGTHS:
        kib = memory_of("sw-linear", "smith_waterman_cigar", n)
        mem = f"{kib / 1024:8.2f} MiB" if kib is not None else "        ? MiB"
        print(f"  {n:>6} x ~{n}  {'smith_waterman_cigar':<46} {mem}")
    print("\n== affine gap -3/-1: peak memory growth of one call (banded and checkpointed stores)")
    for n in MEMORY_LENGTHS:
        for case in ("sw-affine", "nw-affine"):
            for name in cases()[case][2]:
                kib = memory_of(case, name, n)
                mem = f"{kib / 1024:8.2f} MiB" if kib is not None else "        ? MiB"
                print(f"  {n:>6} x ~{n}  {name:<46} {mem}")


def run():
    run_times()
    run_long()
    run_unit_long()
    run_memory()


if __name__ == "__main__":
    if len(sys.argv) in (5, 6) and sys.argv[1] == "--memory":
        measure_memory(sys.argv[2], sys.argv[3], int(sys.argv[4]), *sys.argv[5:])
    else:
        run()
