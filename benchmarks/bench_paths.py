"""Alignment paths on 1,000-base DNA pairs beside parasail's and Biopython's tracebacks: time and
peak memory of one call."""

import random
import subprocess
import sys
import textwrap

from benchlib import optional_import, report

from quendal_seqs import _generic as m

N = 1000
SCORE_SETS = {  # (match, mismatch, gap_open, gap_extend), gaps as scores (negative)
    "linear gaps (2, -1, -1)": (2, -1, -1, -1),
    "affine gaps (2, -1, -3, -1)": (2, -1, -3, -1),
}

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
    "parasail": """
import parasail
matrix = parasail.matrix_create("ACGT", match, mismatch)
fn = parasail.sw_trace_striped_16 if local else parasail.nw_trace_scan_16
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


def peak_bytes(peer, local, scores):
    code = SETUP.format(n=N, scores=scores, local=local) + CALLS[peer] + MEASURE
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, cwd="/")
    if out.returncode != 0:
        return None
    return int(out.stdout.strip())


def run():
    parasail = optional_import("parasail")
    Align = optional_import("Bio.Align")
    rng = random.Random(7)
    pairs = [("".join(rng.choice("ACGT") for _ in range(N)),
              "".join(rng.choice("ACGT") for _ in range(N))) for _ in range(5)]
    cells = (N + 1) * (N + 1)

    for local in (True, False):
        kind = "smith_waterman" if local else "needleman_wunsch"
        ours_fn = getattr(m, kind + "_path_info")
        for label, scores in SCORE_SETS.items():
            match, mismatch, gap_open, gap_extend = scores
            kwargs = {"match_score": match, "mismatch_score": mismatch,
                      "gap_open_score": gap_open, "gap_extend_score": gap_extend}
            peers = {}
            if parasail:
                matrix = parasail.matrix_create("ACGT", match, mismatch)
                pfn = parasail.sw_trace_striped_16 if local else parasail.nw_trace_scan_16
                for q, t in pairs:
                    assert pfn(q, t, -gap_open, -gap_extend, matrix).score == ours_fn(
                        q, t, **kwargs).score
                peers[f"parasail.{pfn.__name__} + get_cigar()"] = lambda pfn=pfn, matrix=matrix: [
                    pfn(q, t, -gap_open, -gap_extend, matrix).get_cigar().decode
                    for q, t in pairs]
            if Align:
                aligner = Align.PairwiseAligner(
                    mode="local" if local else "global", match_score=match,
                    mismatch_score=mismatch, open_gap_score=gap_open, extend_gap_score=gap_extend)
                for q, t in pairs:
                    assert aligner.align(q, t)[0].score == ours_fn(q, t, **kwargs).score
                peers["Bio.Align.PairwiseAligner (first alignment)"] = lambda aligner=aligner: [
                    aligner.align(q, t)[0] for q, t in pairs]
            report(f"{kind}_path_info, {N}-base DNA pairs, {label}", f"{kind}_path_info",
                   lambda: [ours_fn(q, t, **kwargs).cigar for q, t in pairs], peers,
                   per=len(pairs), unit_note="per pair")

            ours_peak = peak_bytes("ours", local, scores)
            print(f"  peak memory of one call: ours {ours_peak / 2**20:7.2f} MiB "
                  f"({ours_peak / cells:5.2f} bytes per cell)")
            for peer, present in (("parasail", parasail), ("biopython", Align)):
                peak = present and peak_bytes(peer, local, scores)
                if peak:
                    print(f"  {peer:<24} {peak / 2**20:7.2f} MiB   ratio {ours_peak / peak:5.2f}")
