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
