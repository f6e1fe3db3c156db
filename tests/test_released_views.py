"""A released memoryview, wherever a sequence is read, gives the interpreter's own ValueError.

CPython 3.11 hands out an iterator of a released view with the ValueError still pending; whether
that error then surfaces or is lost (the view reading as empty) depends on the type-attribute
cache. Each call therefore runs in a fresh process with the cache in either state."""

import json
import subprocess
import sys

import pytest

RELEASED = "operation forbidden on released memoryview object"

# Runs every (function, position) in a child interpreter, putting the cache into the state named
# by argv[1] before each call, and prints [function, position, exception type, message] rows.
CHILD = r"""
import json, sys
from quendal_seqs import _generic as m

def prepare_state():
    if sys.argv[1] == "cold":
        sys._clear_type_cache()
    else:
        list(iter(memoryview(b"x")))

def released():
    v = memoryview(b"ab")
    v.release()
    return v

def parameters(fn):
    text = fn.__nb_signature__[0][0]
    return [p.partition(": ")[0] for p in text[text.index("(") + 1 : text.rindex(") ->")].split(", ")]

REQUIRED = {"k": 2, "scorer": 0}
CALLS = {
    ("query", "target"): {
        "query": lambda v: (v, b"ab"), "target": lambda v: (b"ab", v), "both": lambda v: (v, v),
    },
    ("query", "targets"): {
        "query": lambda v: (v, [b"ab"]), "batch item": lambda v: (b"ab", [b"xy", v]),
        "targets": lambda v: (b"ab", v), "both": lambda v: (v, [v]),
    },
}
rows = []
for name, fn in vars(m).items():
    if name.startswith("__") or not callable(fn) or isinstance(fn, type):
        continue
    names = parameters(fn)
    shape = tuple(names[:2])
    if shape not in CALLS:
        continue
    keywords = {k: v for k, v in REQUIRED.items() if k in names}
    for position, make in CALLS[shape].items():
        args = make(released())
        prepare_state()
        try:
            result = fn(*args, **keywords)
            rows.append([name, position, None, repr(result)])
        except Exception as e:
            rows.append([name, position, type(e).__name__, str(e)])
print(json.dumps(rows))
"""


def run_child(state, cwd):
    # Out of the source tree, whose package would shadow the installed one.
    run = subprocess.run([sys.executable, "-c", CHILD, state], capture_output=True, text=True, timeout=120, cwd=cwd)
    assert run.returncode == 0, run.stderr
    return json.loads(run.stdout)


@pytest.mark.parametrize("state", ["cold", "warm"])
def test_a_released_view_raises_in_every_position(state, tmp_path):
    rows = run_child(state, tmp_path)
    # Every sequence-taking function of the table, in each position (the cdist family takes
    # `queries` and refuses before reading).
    assert len({name for name, *_ in rows}) >= 59
    wrong = [row for row in rows if row[2:] != ["ValueError", RELEASED]]
    assert not wrong, wrong[:10]
