"""Helpers more than one test file needs."""

import contextlib
import faulthandler
import os

from hypothesis import settings
from hypothesis import strategies as st

# The sanitized run draws lengths only from the edge lists: few examples, each where native code
# switches.
EDGES_ONLY = os.environ.get("TEST_PROFILE") == "sanitize"


def edge_or_any(edges, low, high):
    """One of the edge lengths, or any length from low to high."""
    if EDGES_ONLY:
        return st.sampled_from(edges)
    return st.one_of(st.sampled_from(edges), st.integers(low, high))


def examples(n):
    """A test's own example count, within the active profile's budget (the sanitize run's is
    small: there most of the time would go to Python, not to the native code under test)."""
    return min(n, settings.default.max_examples)


@contextlib.contextmanager
def deadline(seconds):
    """A test that could only fail by hanging fails instead: past `seconds` every thread's
    traceback is dumped and the process exits, whether or not a thread holds the interpreter."""
    faulthandler.dump_traceback_later(seconds, exit=True)
    try:
        yield
    finally:
        faulthandler.cancel_dump_traceback_later()


# ---- alignment arguments ----

WIDTHS = (8, 16, 32, 64)
LIMIT = {8: 127, 16: 32767, 32: 2**31 - 1, 64: 2**63 - 1}


def gap_kwargs(gap_open, gap_extend):
    """Equal gap scores as one gap_score (the linear routes), else the affine pair."""
    if gap_open == gap_extend:
        return {"gap_score": gap_open}
    return {"gap_open_score": gap_open, "gap_extend_score": gap_extend}


def score_kwargs(match, mismatch, gap_open, gap_extend):
    return {"match_score": match, "mismatch_score": mismatch, **gap_kwargs(gap_open, gap_extend)}


def widths_for(n, m, *scores):
    """The cell widths whose limit holds the score bound (n + m) x the largest magnitude."""
    bound = (n + m) * max(abs(s) for s in scores) if n + m else 0
    return [w for w in WIDTHS if bound <= LIMIT[w]]


def allowed_widths(query, target, *scores):
    """The automatic kernel width of the pair (tokens included) and every wider one."""
    from quendal_seqs import _generic_testing as t

    automatic = t.preprocess(query, target, *scores, 0)[1]
    return [w for w in WIDTHS if w >= automatic]


class Logged:
    """An argument that logs its name when it is converted (int) or read (iterated)."""

    def __init__(self, log, name, value):
        self.log, self.name, self.value = log, name, value

    def __index__(self):
        self.log.append(self.name)
        return self.value

    __int__ = __index__

    def __iter__(self):
        self.log.append(self.name)
        return iter(self.value)


def scaled_to_bound(width, n, m, shape):
    """shape times the largest factor that keeps (n + m) x its largest magnitude within the
    width's cells: the same ties, values up to the cells' bound. None where none fits."""
    factor = LIMIT[width] // (max(1, n + m) * max(1, *map(abs, shape)))
    return tuple(s * factor for s in shape) if factor else None
