import gc
import re
import signal
import subprocess
import sys
import weakref

import pytest

from helpers import deadline
from quendal_seqs import _generic_testing as t

FIRST, SECOND = ["q0", "q1"], ["t0", "t1", "t2"]


def result(score, i, j):
    return (0, score, i, j, 0)


def progress(count):
    return (1, 0.0, 0, 0, count)


class Progress:
    def __init__(self, fail_update=False, fail_close=False):
        self.updates, self.closed = [], 0
        self.fail_update, self.fail_close = fail_update, fail_close

    def update(self, n):
        self.updates.append(n)
        if self.fail_update:
            raise KeyError("update")

    def close(self):
        self.closed += 1
        if self.fail_close:
            raise KeyError("close")


@pytest.mark.parametrize("capacity", [0, 1, 3])
def test_results_in_queue_order_then_stop(capacity):
    it = t.threshold_iterator(FIRST, SECOND, [result(0.5, 0, 2), result(1.0, 1, 0)], capacity=capacity)
    assert iter(it) is it
    assert next(it) == (0.5, "q0", "t2")
    assert next(it) == (1.0, "q1", "t0")
    for _ in range(3):
        with pytest.raises(StopIteration) as e:
            next(it)
        assert e.value.args == ()


def test_scores_are_floats_and_objects_keep_identity():
    token = object()
    (score, first, second), = list(t.threshold_iterator([token], [token], [result(2, 0, 0)]))
    assert type(score) is float and first is token and second is token


@pytest.mark.parametrize("capacity", [0, 2])
def test_progress_items(capacity):
    p = Progress()
    items = [progress(0), progress(5), result(0.25, 0, 1), progress(2)]
    assert list(t.threshold_iterator(FIRST, SECOND, items, progress=p, capacity=capacity)) == [(0.25, "q0", "t1")]
    assert p.updates == [5, 2]


def test_progress_without_progress_object_is_skipped():
    assert list(t.threshold_iterator(FIRST, SECOND, [progress(5), result(1, 0, 0)])) == [(1.0, "q0", "t0")]


def test_failing_update_raises_then_iteration_continues():
    p = Progress(fail_update=True)
    it = t.threshold_iterator(FIRST, SECOND, [progress(3), result(1, 1, 1)], progress=p)
    with pytest.raises(KeyError):
        next(it)
    assert next(it) == (1.0, "q1", "t1")
    assert p.updates == [3]


def test_destruction_closes_progress_and_swallows_its_error():
    p = Progress(fail_close=True)
    it = t.threshold_iterator(FIRST, SECOND, [result(1, 0, 0)], progress=p)
    del it
    gc.collect()
    assert p.closed == 1


def test_destruction_wakes_a_producer_waiting_for_room():
    # The producer blocks on a full queue of one; destroying the iterator must close the channel
    # and join it rather than hang.
    it = t.threshold_iterator(FIRST, SECOND, [result(1, 0, 0)] * 50, capacity=1)
    assert next(it) == (1.0, "q0", "t0")
    with deadline(30):
        del it  # returns only once the producer has been woken and joined
        gc.collect()


def test_consumer_waits_for_a_slow_producer():
    items = [result(float(i), i % 2, i % 3) for i in range(200)]
    got = list(t.threshold_iterator(FIRST, SECOND, items, capacity=4))
    assert [s for s, _, _ in got] == [float(i) for i in range(200)]


@pytest.mark.parametrize(
    ("item", "message"),
    [((0, 1.0, 0, 0), "an item is a tuple of five values"), ((0, 1.0, 0, 0, 0, 0), "an item is a tuple of five values"),
     (result(1, 2, 0), "item index out of range"), (result(1, 0, 3), "item index out of range")],
)
def test_helper_checks_its_items(item, message):
    with pytest.raises(ValueError, match=message):
        t.threshold_iterator(FIRST, SECOND, [item])


@pytest.mark.parametrize("delay", [-1.0, float("nan"), 61.0])
def test_helper_checks_its_delay(delay):
    with pytest.raises(ValueError, match="delay must be from 0 to 60 seconds"):
        t.threshold_iterator(FIRST, SECOND, [], capacity=1, delay=delay)


def test_progress_items_carry_no_indices():
    assert list(t.threshold_iterator(FIRST, SECOND, [(1, 0.0, 99, 99, 0)])) == []


CLOSED = []


class Owner:
    """A progress object that refers to its own iterator: a cycle only the collector frees. The
    collector may clear the instance's attributes before the iterator, so close logs elsewhere."""

    def update(self, n):
        pass

    def close(self):
        CLOSED.append(id(self))


@pytest.mark.parametrize("capacity", [0, 1])
def test_a_cycle_through_the_progress_object_is_collected(capacity):
    p = Owner()
    # With capacity 1 the producer is left waiting for room, so collecting must wake and join it.
    p.it = t.threshold_iterator(FIRST, SECOND, [result(1, 0, 0)] * 50, progress=p, capacity=capacity)
    assert next(p.it) == (1.0, "q0", "t0")
    w, key = weakref.ref(p), id(p)
    del p
    with deadline(30):
        gc.collect()
    assert w() is None
    assert CLOSED == [key]
    CLOSED.clear()


def test_iterator_refers_to_its_objects_for_the_collector():
    token, p = object(), Progress()
    it = t.threshold_iterator([token], ["x"], [], progress=p)
    assert gc.is_tracked(it)
    assert {id(token), id(p)} <= set(map(id, gc.get_referents(it)))


# A daemon thread is in __next__ while the main thread ends: waiting for an item that arrives
# when the interpreter is finalising (held up by a collected object's __del__), or running a
# progress update that asks for the interpreter lock back then. Neither may abort the process.
DAEMON_AT_EXIT = """
import gc, threading, time
from quendal_seqs import _generic_testing as t

class SlowTeardown:
    def __del__(self, sleep=time.sleep):
        sleep(1.0)

class Progress:
    def update(self, n, sleep=time.sleep):
        started.set()
        sleep(0.3)

    def close(self):
        pass

gc.disable()
slow = SlowTeardown()
slow.cycle = slow  # freed by the collection during finalisation
del slow
started = threading.Event()
if WAIT:
    it = t.threshold_iterator(["a"], ["b"], [(0, 1.0, 0, 0, 0)] * 3, capacity=1, delay=0.3)
else:
    it = t.threshold_iterator(["a"], ["b"], [(1, 0.0, 0, 0, 1)] * 3, progress=Progress())

def consume():
    if WAIT:
        started.set()
    for _ in it:
        pass

threading.Thread(target=consume, daemon=True).start()
started.wait()
"""


@pytest.mark.parametrize("wait", [True, False], ids=["waiting", "updating"])
def test_daemon_consumer_at_interpreter_exit(tmp_path, wait):
    # Run away from the source tree, whose package would shadow the installed one.
    script = f"WAIT = {wait}" + DAEMON_AT_EXIT
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60, cwd=tmp_path)
    assert "terminate" not in run.stderr
    if run.returncode == -signal.SIGABRT:
        # A build with nanobind's leak abort reports the iterator the parked thread still holds
        # (and aborts): that instance, and no other, may be left at exit.
        leaked = re.findall(r'leaked instance \S+ of type "([^"]+)"', run.stderr)
        assert leaked and set(leaked) == {"quendal_seqs._generic._ThresholdIterator"}, run.stderr
    else:
        assert run.returncode == 0, run.stderr
