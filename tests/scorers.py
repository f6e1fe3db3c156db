"""The edit distances and similarities as named records: every per-scorer table reads these."""

from dataclasses import dataclass
from typing import Callable, Optional

import reference
import row_reference
from quendal_seqs import _generic as m


@dataclass(frozen=True)
class Scorer:
    name: str
    score: Callable  # one pair
    batch: Callable  # one query, many targets: a NumPy array
    top_k: Callable
    extract_id: int  # the scorer id extract understands
    higher_is_better: bool
    oracle: Callable  # plain Python (reference.py), any length it can afford
    long_oracle: Callable  # shares no code with oracle's module where that one is too slow
    equal_lengths: bool = False  # Hamming: pairs of unequal lengths are refused
    takes_cutoff: bool = False  # Levenshtein: score_cutoff as the third argument
    # The normalization divides by len() of the query, so a one-shot query is refused.
    reads_query_length: bool = False
    # For a value derived from another record's (a normalized similarity from its distance,
    # Jaro-Winkler from Jaro): that record's name and (its value, a, b) -> this value.
    of_distance: Optional[str] = None
    normalize: Optional[Callable] = None


def by_longest(d, a, b):
    return reference.normalized_distance(d, max(len(a), len(b)))


def by_total(d, a, b):
    return 1.0 if not a and not b else 1.0 - d / (len(a) + len(b))


def by_query(d, a, b):
    return 1.0 - d / len(a) if a else 1.0


def _normalized(distance, normalize):
    return lambda a, b: normalize(distance(a, b), a, b)


def _pair(name, distance_id, oracle, long_oracle, normalize, reads_query_length=False, **flags):
    """The distance and its normalized similarity, extract ids distance_id and distance_id + 1."""
    normalized = f"{name}_normalized"
    return [
        Scorer(name, getattr(m, f"{name}_score"), getattr(m, f"{name}_scores"),
               getattr(m, f"{name}_top_k"), distance_id, False, oracle, long_oracle, **flags),
        Scorer(normalized, getattr(m, f"{normalized}_score"), getattr(m, f"{normalized}_scores"),
               getattr(m, f"{normalized}_top_k"), distance_id + 1, True,
               _normalized(oracle, normalize), _normalized(long_oracle, normalize), **flags,
               reads_query_length=reads_query_length, of_distance=name, normalize=normalize),
    ]


ALL = [
    *_pair("levenshtein", 0, reference.levenshtein, row_reference.levenshtein, by_longest,
           takes_cutoff=True),
    *_pair("damerau_levenshtein", 2, reference.osa, row_reference.osa, by_longest),
    *_pair("hamming", 4, reference.hamming, reference.hamming, by_query, True,
           equal_lengths=True),
    Scorer("jaro", m.jaro_similarity, m.jaro_similarities, m.jaro_top_k, 6, True,
           reference.jaro, reference.jaro),
    Scorer("jaro_winkler", m.jaro_winkler_similarity, m.jaro_winkler_similarities,
           m.jaro_winkler_top_k, 7, True, reference.jaro_winkler, reference.jaro_winkler,
           of_distance="jaro", normalize=reference.winkler_boost),
    *_pair("indel", 8, reference.indel, row_reference.indel, by_total, True),
    *_pair("true_damerau_levenshtein", 10, reference.true_damerau_levenshtein,
           row_reference.true_damerau_levenshtein, by_longest, True),
]

SCORERS = {s.name: s for s in ALL}
BY_ID = {s.extract_id: s for s in ALL}
