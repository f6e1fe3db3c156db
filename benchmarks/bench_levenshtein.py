"""Levenshtein: single pairs and one query against many targets, beside the peers."""

import random

from benchlib import optional_import, report

from quendal_seqs import _generic as m


def words(rng, count, lo, hi, alphabet="abcdefghijklmnopqrstuvwxyz"):
    return ["".join(rng.choice(alphabet) for _ in range(rng.randint(lo, hi))) for _ in range(count)]


def run():
    rng = random.Random(42)
    rf_lev = optional_import("rapidfuzz.distance.Levenshtein")
    rf_process = optional_import("rapidfuzz.process")
    lev = optional_import("Levenshtein")
    poly = optional_import("polyleven")

    def pairs_loop(fn, pairs):
        def go():
            for a, b in pairs:
                fn(a, b)
        return go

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
