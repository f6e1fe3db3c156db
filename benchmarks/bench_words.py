"""Word lists (sequences of str items) beside rapidfuzz's baseline build: single pairs, a batch
of 200 targets and extract over 200 choices. With QUENDAL_BEFORE set to the site-packages folder
of another install, that install is measured too, beside rapidfuzz in a process of its own."""

import os
import random
import subprocess
import sys

from benchlib import median_seconds, optional_import

from quendal_seqs import _generic as m

VOCABULARY_SIZE = 3000


def vocabulary(rng):
    letters = "abcdefghijklmnopqrstuvwxyz"
    seen = set()
    while len(seen) < VOCABULARY_SIZE:
        seen.add("".join(rng.choice(letters) for _ in range(rng.randint(2, 10))))
    return sorted(seen)


def sentence_pair(rng, vocab, n):
    """n words, and a copy with every 8th word changed (lengths stay equal)."""
    a = [rng.choice(vocab) for _ in range(n)]
    b = list(a)
    for i in range(0, n, 8):
        b[i] = rng.choice(vocab)
    return a, b


def best_seconds(fn, *, repeat=7):
    """The best of `repeat` runs of fn(), per call."""
    return median_seconds(fn, repeat=repeat, min_time=0.02, pick=min)


def loop(fn, pairs):
    def go():
        for a, b in pairs:
            fn(a, b)

    return go


def cases(ours, rng):
    """(row name, size, ours callable, peer callable, calls per timing) in table order; the
    values are checked equal first."""
    base = optional_import("rapidfuzz.distance.metrics_cpp")
    process = optional_import("rapidfuzz.process")
    if base is None or process is None:
        return []
    vocab = vocabulary(rng)
    out = []

    def pairs_of(n):
        return [sentence_pair(rng, vocab, n) for _ in range(max(2, 20_000 // n))]

    singles = [
        ("levenshtein_score", ours.levenshtein_score, base.levenshtein_distance,
         (5, 10, 50, 200, 1000, 10_000)),
        ("indel_score", ours.indel_score, base.indel_distance, (50, 1000, 10_000)),
        ("damerau_levenshtein_score", ours.damerau_levenshtein_score, base.osa_distance,
         (50, 1000, 10_000)),
        ("jaro_winkler_similarity", ours.jaro_winkler_similarity, base.jaro_winkler_similarity,
         (10, 50)),
        ("hamming_score", ours.hamming_score, base.hamming_distance, (10, 50)),
    ]
    for name, fn, peer, sizes in singles:
        for n in sizes:
            pairs = pairs_of(n)
            for a, b in pairs[:20]:
                assert fn(a, b) == peer(a, b), (name, n)
            out.append((name, n, loop(fn, pairs), loop(peer, pairs), len(pairs)))

    for n in (10, 50):
        query = [rng.choice(vocab) for _ in range(n)]
        targets = [sentence_pair(rng, vocab, n)[1] for _ in range(200)]
        got = ours.levenshtein_scores(query, targets).tolist()
        want = process.cdist([query], targets, scorer=base.levenshtein_distance, workers=1,
                             dtype="int64")[0].tolist()
        assert got == want
        out.append(("levenshtein_scores, 200 targets", n,
                    lambda q=query, t=targets: ours.levenshtein_scores(q, t),
                    lambda q=query, t=targets: process.cdist(
                        [q], t, scorer=base.levenshtein_distance, workers=1, dtype="int64"), 1))
    for n in (10, 50):
        query, _ = sentence_pair(rng, vocab, n)
        choices = [sentence_pair(rng, vocab, n)[1] for _ in range(200)]
        choices[17] = sentence_pair(rng, vocab, n)[1]
        got = sorted(s for _, s, _ in ours.extract(query, choices, scorer=0, k=5))
        want = sorted(s for _, s, _ in process.extract(query, choices,
                                                       scorer=base.levenshtein_distance, limit=5))
        assert got == want
        out.append(("extract, 200 choices, k=5", n,
                    lambda q=query, c=choices: ours.extract(q, c, scorer=0, k=5),
                    lambda q=query, c=choices: process.extract(
                        q, c, scorer=base.levenshtein_distance, limit=5), 1))
    return out


def measure(module, rounds=7):
    """{(row, size): (ours, rapidfuzz)}, seconds per call, each the best of `rounds` runs taken in
    turn with the peer's, so load on the machine falls on both sides alike."""
    out = {}
    for name, n, ours, peer, per in cases(module, random.Random(5)):
        t_ours = t_peer = float("inf")
        for _ in range(rounds):
            t_ours = min(t_ours, best_seconds(ours, repeat=1) / per)
            t_peer = min(t_peer, best_seconds(peer, repeat=1) / per)
        out[(name, n)] = (t_ours, t_peer)
    return out


BEFORE_SCRIPT = """
import sys
sys.path.insert(0, {bench!r})
import bench_words as b
from quendal_seqs import _generic as m
for (name, n), (ours, peer) in b.measure(m).items():
    print(name, n, ours, peer, sep="\\t")
"""


def before_times():
    """measure() of the install at $QUENDAL_BEFORE (a site-packages folder), in a process of its
    own."""
    path = os.environ.get("QUENDAL_BEFORE")
    if not path:
        return {}
    script = BEFORE_SCRIPT.format(bench=os.path.dirname(os.path.abspath(__file__)))
    env = dict(os.environ, PYTHONPATH=path)
    lines = subprocess.run([sys.executable, "-P", "-c", script], capture_output=True, text=True,
                           check=True, env=env).stdout.splitlines()
    return {(name, int(n)): (float(o), float(p))
            for name, n, o, p in (line.split("\t") for line in lines)}


def run():
    print("\n### word lists (3,000-word vocabulary, every 8th word changed), best of 7,"
          " beside rapidfuzz metrics_cpp (baseline build; cdist/extract with workers=1)")
    before = before_times()
    print(f"  {'call':<34} {'words':>6} {'ours':>10} {'rapidfuzz':>10} {'ratio':>6}"
          + (f" {'before':>10} {'ratio':>6}" if before else ""))
    for (name, n), (t_ours, t_peer) in measure(m).items():
        row = f"  {name:<34} {n:>6} {t_ours * 1e6:>8.2f}us {t_peer * 1e6:>8.2f}us {t_ours / t_peer:>6.2f}"
        if (name, n) in before:
            b_ours, b_peer = before[(name, n)]
            row += f" {b_ours * 1e6:>8.2f}us {b_ours / b_peer:>6.2f}"
        print(row, flush=True)


if __name__ == "__main__":
    run()
