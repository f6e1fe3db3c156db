"""The other edit distances and similarities, top-k and extract, beside RapidFuzz and jellyfish."""

import random
import subprocess
import sys

from benchlib import fmt_time, median_seconds, optional_import, report

from quendal_seqs import _generic as m


def words(rng, count, lo, hi, alphabet="abcdefghijklmnopqrstuvwxyz"):
    return ["".join(rng.choice(alphabet) for _ in range(rng.randint(lo, hi))) for _ in range(count)]


def pairs_loop(fn, pairs):
    def go():
        for a, b in pairs:
            fn(a, b)

    return go


def run():
    run_long()
    rng = random.Random(7)
    rf = optional_import("rapidfuzz.distance")
    rf_process = optional_import("rapidfuzz.process")
    jf = optional_import("jellyfish")

    # (ours single, ours batch, extract id, rapidfuzz scorer, jellyfish function, equal lengths)
    families = {
        "damerau_levenshtein (OSA)": (m.damerau_levenshtein_score, m.damerau_levenshtein_scores,
                                      2, rf and rf.OSA.distance, None, False),
        "true_damerau_levenshtein": (m.true_damerau_levenshtein_score,
                                     m.true_damerau_levenshtein_scores, 10,
                                     rf and rf.DamerauLevenshtein.distance,
                                     jf and jf.damerau_levenshtein_distance, False),
        "indel": (m.indel_score, m.indel_scores, 8, rf and rf.Indel.distance, None, False),
        "hamming": (m.hamming_score, m.hamming_scores, 4, rf and rf.Hamming.distance,
                    jf and jf.hamming_distance, True),
        "jaro": (m.jaro_similarity, m.jaro_similarities, 6, rf and rf.Jaro.similarity,
                 jf and jf.jaro_similarity, False),
        "jaro_winkler": (m.jaro_winkler_similarity, m.jaro_winkler_similarities, 7,
                         rf and rf.JaroWinkler.similarity, jf and jf.jaro_winkler_similarity,
                         False),
    }

    def pairs_of(lo, hi, count, equal, alphabet="abcdefghijklmnopqrstuvwxyz"):
        a = words(rng, count, lo, hi, alphabet)
        if equal:
            return [(x, "".join(rng.choice(alphabet) for _ in x)) for x in a]
        return list(zip(a, words(rng, count, lo, hi, alphabet)))

    def check(ours, peer, pairs):
        if peer:
            for a, b in pairs[:100]:
                assert ours(a, b) == peer(a, b), (a, b)

    for name, (single, batch, scorer_id, rf_fn, jf_fn, equal) in families.items():
        print(f"\n### {name}")
        short = pairs_of(5, 20, 10_000, equal)
        check(single, rf_fn, short)
        report(f"{name}: 10,000 pairs of 5-20 chars", single.__name__, pairs_loop(single, short),
               {"rapidfuzz": rf_fn and pairs_loop(rf_fn, short),
                "jellyfish": jf_fn and pairs_loop(jf_fn, short)},
               per=len(short), unit_note="per pair")

        # One query of 64 tokens against 10,000 targets: the bit-parallel kernels' home ground
        # (the Jaro word kernel wants both sides within 64).
        query = words(rng, 1, 64, 64)[0]
        lo, hi = (64, 64) if equal else (40, 64)
        targets = words(rng, 10_000, lo, hi)
        # RapidFuzz gives float32 by default; ask for what we return.
        dtype = "float64" if batch(query, targets[:1]).dtype == "float64" else "int64"
        if rf_process:
            got = batch(query, targets).tolist()
            want = rf_process.cdist([query], targets, scorer=rf_fn, workers=1, dtype=dtype)[0]
            assert got == want.tolist()
        report(f"{name}: one 64-char query against 10,000 targets of {lo}-{hi}",
               batch.__name__, lambda: batch(query, targets),
               {"rapidfuzz process.cdist (workers=1)": rf_process and (
                   lambda: rf_process.cdist([query], targets, scorer=rf_fn, workers=1,
                                            dtype=dtype))},
               unit_note="per batch")

        query = words(rng, 1, 8, 12)[0]
        targets = words(rng, 10_000, len(query), len(query)) if equal else words(rng, 10_000, 5, 20)
        report(f"{name}: extract k=5 over 10,000 targets of 5-20 chars",
               f"extract(scorer={scorer_id}, k=5)",
               lambda: m.extract(query, targets, scorer=scorer_id, k=5),
               {"rapidfuzz process.extract (limit=5)": rf_process and (
                   lambda: rf_process.extract(query, targets, scorer=rf_fn, limit=5))},
               unit_note="per call")

        if not equal:
            # Past 64 tokens the row programmes (and the full matrix) meet block bit-parallel peers.
            for length in (200, 1000):
                long_pairs = pairs_of(length, length, 2000 // length * 10, False, "ACGT")
                check(single, rf_fn, long_pairs)
                report(f"{name}: pairs of {length} chars (DNA)", single.__name__,
                       pairs_loop(single, long_pairs),
                       {"rapidfuzz": rf_fn and pairs_loop(rf_fn, long_pairs),
                        "jellyfish": jf_fn and pairs_loop(jf_fn, long_pairs)},
                       per=len(long_pairs), unit_note="per pair")

    jaro_and_true_damerau_long()


# One call of true_damerau_levenshtein_score on two 50,000-char strings in a fresh process: the
# peak resident set reset just before it (Linux clear_refs), minus the resident set at that time.
PEAK_SCRIPT = """
import random, re
from quendal_seqs import _generic as m
rng = random.Random(3)
a = "".join(rng.choice("ACGT") for _ in range(50_000))
b = "".join(rng.choice("ACGT") for _ in range(50_000))
def status(key):
    return int(re.search(key + r":\\s+(\\d+) kB", open("/proc/self/status").read()).group(1))
open("/proc/self/clear_refs", "w").write("5")
before = status("VmRSS")
d = m.true_damerau_levenshtein_score(a, b)
print(d, status("VmHWM") - before)
"""


def jaro_and_true_damerau_long():
    """Jaro, Jaro-Winkler and true Damerau-Levenshtein past one word, beside RapidFuzz's baseline
    x86-64 build (the same instruction set) and, for information, the build it picks here."""
    rng = random.Random(11)
    base = optional_import("rapidfuzz.distance.metrics_cpp")
    rf = optional_import("rapidfuzz.distance")
    rf_process = optional_import("rapidfuzz.process")
    scorers = {
        "jaro": (m.jaro_similarity, m.jaro_similarities, base and base.jaro_similarity,
                 rf and rf.Jaro.similarity),
        "jaro_winkler": (m.jaro_winkler_similarity, m.jaro_winkler_similarities,
                         base and base.jaro_winkler_similarity, rf and rf.JaroWinkler.similarity),
        "true_damerau_levenshtein": (m.true_damerau_levenshtein_score,
                                     m.true_damerau_levenshtein_scores,
                                     base and base.damerau_levenshtein_distance,
                                     rf and rf.DamerauLevenshtein.distance),
    }
    alphabets = {"text": "abcdefghijklmnopqrstuvwxyz", "DNA": "ACGT"}

    def agreeing(name, ours, peer, pairs):
        """The peer, or None when it disagrees with us on one of the pairs."""
        if peer is None:
            return None
        for a, b in pairs:
            if ours(a, b) != peer(a, b):
                print(f"  ({name} disagrees on a pair of {len(a)} x {len(b)}; left out)")
                return None
        return peer

    for name, (single, batch, peer, avx2) in scorers.items():
        print(f"\n### {name} past 64 tokens")
        short = [("".join(rng.choice(alphabets["text"]) for _ in range(rng.randint(5, 20))),
                  "".join(rng.choice(alphabets["text"]) for _ in range(rng.randint(5, 20))))
                 for _ in range(10_000)]
        report(f"{name}: 10,000 pairs of 5-20 chars", single.__name__, pairs_loop(single, short),
               {"rapidfuzz metrics_cpp (baseline)": agreeing("baseline", single, peer, short[:200]) and
                pairs_loop(peer, short),
                "rapidfuzz (AVX2, information)": avx2 and pairs_loop(avx2, short)},
               per=len(short), unit_note="per pair")
        for length in (200, 1000, 5000):
            for kind, alphabet in alphabets.items():
                count = max(2, 10_000 // length)
                pairs = [tuple("".join(rng.choice(alphabet) for _ in range(length)) for _ in "ab")
                         for _ in range(count)]
                report(f"{name}: pairs of {length} chars ({kind})", single.__name__,
                       pairs_loop(single, pairs),
                       {"rapidfuzz metrics_cpp (baseline)":
                            agreeing("baseline", single, peer, pairs) and pairs_loop(peer, pairs),
                        "rapidfuzz (AVX2, information)": avx2 and pairs_loop(avx2, pairs)},
                       per=len(pairs), unit_note="per pair")
        for kind, alphabet in alphabets.items():
            query = "".join(rng.choice(alphabet) for _ in range(200))
            targets = ["".join(rng.choice(alphabet) for _ in range(200)) for _ in range(1000)]
            dtype = "float64" if batch(query, targets[:1]).dtype == "float64" else "int64"

            def cdist(scorer):
                if rf_process is None or scorer is None:
                    return None
                want = rf_process.cdist([query], targets, scorer=scorer, workers=1, dtype=dtype)
                if want[0].tolist() != batch(query, targets).tolist():
                    print("  (a cdist peer disagrees; left out)")
                    return None
                return lambda: rf_process.cdist([query], targets, scorer=scorer, workers=1,
                                                dtype=dtype)

            report(f"{name}: one 200-char query against 1,000 targets of 200 ({kind})",
                   batch.__name__, lambda: batch(query, targets),
                   {"rapidfuzz cdist, metrics_cpp scorer (baseline)": cdist(peer),
                    "rapidfuzz cdist (AVX2, information)": cdist(avx2)},
                   unit_note="per batch")

    out = subprocess.run([sys.executable, "-P", "-c", PEAK_SCRIPT], capture_output=True, text=True,
                         check=True).stdout.split()
    print(f"\n== true_damerau_levenshtein_score at 50,000 x 50,000 (DNA): distance {out[0]}, "
          f"peak memory of the call {int(out[1]) / 1024:.1f} MB")


TEXT = "abcdefghijklmnopqrstuvwxyz     "
DNA = "ACGT"


def mutated(rng, a, rate, alphabet):
    """a with about rate * len(a) substitutions, insertions and deletions, in equal parts."""
    out = []
    for c in a:
        r = rng.random()
        if r < rate / 3:
            continue
        if r < 2 * rate / 3:
            out.append(rng.choice(alphabet))
        elif r < rate:
            out += [c, rng.choice(alphabet)]
        else:
            out.append(c)
    return "".join(out)


# The long DNA pairs timed beside edlib: similar ones at every length, unrelated ones at 20,000.
EDLIB_SIMILAR = [100, 1000, 5000, 20_000, 50_000, 100_000]
EDLIB_UNRELATED = [20_000]


def edlib_pair(kind, n, seed=24):
    """bytes (query, target): "similar", a copy with every 10th base redrawn and a base inserted
    after every 70th; "unrelated", independent."""
    rng = random.Random(f"{kind}-{n}-{seed}")
    a = [rng.choice(DNA) for _ in range(n)]
    if kind == "unrelated":
        b = [rng.choice(DNA) for _ in range(n)]
    else:
        b = []
        for i, x in enumerate(a):
            b.append(rng.choice(DNA) if i % 10 == 9 else x)
            if i % 70 == 69:
                b.append(rng.choice(DNA))
    return "".join(a).encode(), "".join(b).encode()


def edlib_pairs():
    return [("similar", n) for n in EDLIB_SIMILAR] + [("unrelated", n) for n in EDLIB_UNRELATED]


def report_rounds(title, ours_name, ours, peers, *, per=1, unit_note="per call", rounds=5):
    """report, with ours and each peer timed in turn over several rounds: the ratio is the median
    of the rounds' ratios, so that load on the machine in one stretch of time skews no side."""
    peers = {name: fn for name, fn in peers.items() if fn is not None}
    times = {name: [] for name in [None, *peers]}
    for _ in range(rounds):
        for name, fn in [(None, ours), *peers.items()]:
            times[name].append(median_seconds(fn, repeat=3) / per)
    print(f"\n== {title} ({unit_note}; {rounds} rounds)")
    print(f"  {ours_name:<44} {fmt_time(sorted(times[None])[rounds // 2])}")
    for name in peers:
        ratios = sorted(o / p for o, p in zip(times[None], times[name]))
        print(f"  {name:<44} {fmt_time(sorted(times[name])[rounds // 2])}   ratio "
              f"{ratios[rounds // 2]:5.2f}")


def long_rows(name, ours, ours_batch, peer_base, peer_avx2, rng, *, extra=None):
    """Single pairs of 200, 1,000 and 5,000 chars (text and DNA, independent sides) and one
    200-char query against 1,000 targets, beside rapidfuzz's baseline build (the same-ISA peer)
    and its AVX2 build (information). Values are checked before timing."""
    rf_process = optional_import("rapidfuzz.process")
    for length in (200, 1000, 5000):
        for kind, alphabet in (("text", TEXT), ("DNA", DNA)):
            count = max(2, 40_000 // length)
            pairs = list(zip(words(rng, count, length, length, alphabet),
                             words(rng, count, length, length, alphabet)))
            for a, b in pairs[:10]:
                assert ours(a, b) == peer_base(a, b), (name, a, b)
            report_rounds(f"{name}: pairs of {length} chars ({kind})", ours.__name__,
                   pairs_loop(ours, pairs),
                   {"rapidfuzz metrics_cpp (baseline x86-64)": pairs_loop(peer_base, pairs),
                    "rapidfuzz AVX2 (information)": peer_avx2 and pairs_loop(peer_avx2, pairs)},
                   per=len(pairs), unit_note="per pair")
    query = words(rng, 1, 200, 200, TEXT)[0]
    targets = words(rng, 1000, 150, 250, TEXT)
    want = [peer_base(query, x) for x in targets]
    assert ours_batch(query, targets).tolist() == want, name
    peers = {"rapidfuzz cdist, metrics_cpp scorer (workers=1)": rf_process and (
        lambda: rf_process.cdist([query], targets, scorer=peer_base, workers=1, dtype="int64")),
        "rapidfuzz cdist, AVX2 scorer (information)": rf_process and peer_avx2 and (
        lambda: rf_process.cdist([query], targets, scorer=peer_avx2, workers=1, dtype="int64"))}
    if rf_process:
        assert rf_process.cdist([query], targets, scorer=peer_base, workers=1,
                                dtype="int64")[0].tolist() == want
    report_rounds(f"{name}: one 200-char query against 1,000 targets of 150-250 (text)",
           ours_batch.__name__, lambda: ours_batch(query, targets), peers,
           unit_note="per batch")


def long_suite(seed, families):
    """long_rows for each (name, ours, ours batch, rapidfuzz function name); returns rapidfuzz's
    baseline and AVX2 builds and the generator, or None without rapidfuzz."""
    base = optional_import("rapidfuzz.distance.metrics_cpp")
    avx2 = optional_import("rapidfuzz.distance.metrics_cpp_avx2")
    if not base:
        return None
    rng = random.Random(seed)
    print("\n### long inputs, beside rapidfuzz's baseline build")
    for name, ours, ours_batch, peer in families:
        long_rows(name, ours, ours_batch, getattr(base, peer), avx2 and getattr(avx2, peer), rng)
    return base, avx2, rng


def run_long():
    long_suite(11, [("indel", m.indel_score, m.indel_scores, "indel_distance"),
                    ("damerau_levenshtein (OSA)", m.damerau_levenshtein_score,
                     m.damerau_levenshtein_scores, "osa_distance")])
