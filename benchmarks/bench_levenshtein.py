"""Levenshtein: single pairs and one query against many targets, beside the peers."""

import random

from bench_edit import DNA, edlib_pair, edlib_pairs, long_suite, mutated, pairs_loop, report_rounds
from benchlib import optional_import, report

from quendal_seqs import _generic as m


def words(rng, count, lo, hi, alphabet="abcdefghijklmnopqrstuvwxyz"):
    return ["".join(rng.choice(alphabet) for _ in range(rng.randint(lo, hi))) for _ in range(count)]


def run():
    run_edlib()
    run_long()
    rng = random.Random(42)
    rf_lev = optional_import("rapidfuzz.distance.Levenshtein")
    rf_process = optional_import("rapidfuzz.process")
    lev = optional_import("Levenshtein")
    poly = optional_import("polyleven")

    def peers_for(pairs):
        return {
            "rapidfuzz Levenshtein.distance": rf_lev and pairs_loop(rf_lev.distance, pairs),
            "Levenshtein.distance": lev and pairs_loop(lev.distance, pairs),
            "polyleven.levenshtein": poly and pairs_loop(poly.levenshtein, pairs),
        }

    short = list(zip(words(rng, 10_000, 5, 20), words(rng, 10_000, 5, 20)))
    for a, b in short[:200]:
        assert m.levenshtein_score(a, b) == rf_lev.distance(a, b) if rf_lev else True
    report("levenshtein_score, 10,000 pairs of 5-20 chars", "levenshtein_score",
           pairs_loop(m.levenshtein_score, short), peers_for(short), per=len(short),
           unit_note="per pair")

    query = words(rng, 1, 12, 12)[0]
    targets = words(rng, 10_000, 5, 20)
    if rf_process:
        import numpy as np
        assert (m.levenshtein_scores(query, targets) == np.asarray(
            rf_process.cdist([query], targets, scorer=rf_lev.distance, workers=1)[0])).all()
    report("levenshtein_scores, one query against 10,000 targets", "levenshtein_scores",
           lambda: m.levenshtein_scores(query, targets),
           {"rapidfuzz process.cdist (1 query, workers=1)": rf_process and (
               lambda: rf_process.cdist([query], targets, scorer=rf_lev.distance, workers=1))},
           unit_note="per batch")

    dna = "ACGT"
    long_pairs = [("".join(rng.choice(dna) for _ in range(1000)), "".join(rng.choice(dna) for _ in range(1000)))
                  for _ in range(50)]
    for a, b in long_pairs[:5]:
        assert m.levenshtein_score(a, b) == rf_lev.distance(a, b) if rf_lev else True
    report("levenshtein_score, 1,000-char pairs", "levenshtein_score",
           pairs_loop(m.levenshtein_score, long_pairs), peers_for(long_pairs), per=len(long_pairs),
           unit_note="per pair")


def run_edlib():
    """Long DNA pairs beside edlib's distance (its adaptive band of 64-bit blocks)."""
    edlib = optional_import("edlib")
    if not edlib:
        return
    print("\n### long DNA pairs beside edlib")
    for kind, n in edlib_pairs():
        a, b = edlib_pair(kind, n)
        assert m.levenshtein_score(a, b) == edlib.align(a, b, task="distance")["editDistance"]
        report_rounds(f"levenshtein: {kind} DNA pair of {n:,}", "levenshtein_score",
                      lambda: m.levenshtein_score(a, b),
                      {"edlib align(task='distance')": lambda: edlib.align(a, b, task="distance")})


def run_long():
    suite = long_suite(12, [("levenshtein", m.levenshtein_score, m.levenshtein_scores,
                             "levenshtein_distance")])
    if not suite:
        return
    base, avx2, rng = suite
    edlib = optional_import("edlib")

    def edlib_distance(a, b):
        return edlib.align(a, b, task="distance")["editDistance"]

    # Similar pairs: one side a mutation of the other at 10 % of its positions.
    for length in (1000, 5000):
        count = 200_000 // length
        firsts = words(rng, count, length, length, DNA)
        pairs = [(a, mutated(rng, a, 0.1, DNA)) for a in firsts]
        for a, b in pairs[:10]:
            d = m.levenshtein_score(a, b)
            assert d == base.levenshtein_distance(a, b) and (not edlib or d == edlib_distance(a, b))
        report_rounds(f"levenshtein: similar pairs of {length} chars (DNA, 10 % edits)",
               "levenshtein_score", pairs_loop(m.levenshtein_score, pairs),
               {"edlib align(task='distance')": edlib and pairs_loop(edlib_distance, pairs),
                "rapidfuzz metrics_cpp (baseline x86-64)": pairs_loop(base.levenshtein_distance,
                                                                      pairs),
                "rapidfuzz AVX2 (information)": avx2 and pairs_loop(avx2.levenshtein_distance,
                                                                    pairs)},
               per=len(pairs), unit_note="per pair")
