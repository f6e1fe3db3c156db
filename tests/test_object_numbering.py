"""Object sequences whose items hash and compare without Python code (exact str, int, float, bool,
bytes, tuples of them) are numbered by the module's own map; every other pair by a dict. The two
must agree on every token, width, result and error, and the dict's calls of __hash__ and __eq__
must stay as they were."""

import subprocess
import sys

import pytest
from hypothesis import example, given
from hypothesis import strategies as st
from helpers import EDGES_ONLY, examples
from scorers import ALL

from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t


class Slow(tuple):
    """The same items, read through the dict: a tuple subclass is not an exact list or tuple."""


class Sub(str):
    pass


class Collides:
    """Hashes like the int 1 and equals nothing but itself: Python code in the dict's lookup."""

    def __hash__(self):
        return 1


NAN, OTHER_NAN = float("nan"), float("nan")
DEEP = (1,)
for _ in range(12):
    DEEP = (DEEP,)
# Equal items of other types and objects, unequal items of equal hash (-1 and -2; 0 and 2**61 - 1;
# b"a" and "a"), NaN objects (each equal only to itself, also inside tuples), and items that send
# the pair to the dict (a subclass, a Python __hash__, a tuple nested past the map's depth).
PLAIN = [0, 1, -1, -2, 2**61 - 1, 2**61, 2**64 + 5, 10**30, -(10**30), True, False, 0.0, -0.0,
         1.0, 1.5, NAN, OTHER_NAN, float("inf"), "a", "ab", "".join(["a", "b"]), "", "é", "€",
         "\U0001F600", b"a", b"", b"ab", (1, "a"), (1.0, "a"), (True, "a"), (), ((),), (NAN,),
         (NAN,), (OTHER_NAN,), (1, (2.0, (b"3",))), ("ab",), ("".join(["a", "b"]),)]
NOT_PLAIN = [Sub("a"), Collides(), DEEP, [1]]


def dict_tokens(query, target):
    """Tokens from 1 in first-seen order over the query, then the target, by a dict."""
    seen = {}
    q = [seen.setdefault(x, len(seen) + 1) for x in query]
    return q, [seen.setdefault(x, len(seen) + 1) for x in target], len(seen)


def outcome(f, *args, **kwargs):
    """The result, or the error's type and text."""
    try:
        r = f(*args, **kwargs)
    except Exception as e:  # noqa: BLE001 - both roads must raise alike
        return type(e), str(e)
    return r.tolist() if hasattr(r, "tolist") else r


def fresh(x):
    """An equal object that is not x where the type allows one (a NaN gives a NaN, unequal)."""
    if type(x) is int:
        return int(str(x))
    if type(x) is float:
        return float(repr(x))
    if type(x) is str:
        return "".join(list(x))
    if type(x) is bytes:
        return bytes(bytearray(x))
    if type(x) is tuple:
        return tuple(fresh(y) for y in x)
    return x


@st.composite
def sides(draw, plain_only, count=1):
    """`count` sequences over one drawn vocabulary, some items as equal fresh objects. The
    vocabulary can pass the scanned size (32 distinct items) into the map."""
    pool = PLAIN if plain_only else PLAIN + NOT_PLAIN
    many = st.one_of(st.integers(-5, 300), st.integers(2**30 - 3, 2**30 + 3),
                     st.integers(0, 50).map(float), st.integers(0, 80).map(lambda i: f"w{i}"))
    size = draw(st.sampled_from([1, 8, 40, 70]))
    vocabulary = draw(st.lists(st.one_of(st.sampled_from(pool), many), min_size=size,
                               max_size=size))
    word = st.tuples(st.sampled_from(vocabulary), st.booleans())
    out = []
    for _ in range(count):
        words = draw(st.lists(word, min_size=draw(st.sampled_from([0, 10, 50])), max_size=90))
        out.append(draw(st.sampled_from([list, tuple]))(fresh(x) if f else x for x, f in words))
    return out


@st.composite
def pairs(draw):
    return tuple(draw(sides(draw(st.booleans()), 2)))


def hashable(seq):
    return all(not isinstance(x, list) for x in seq)


@given(pairs())
@example((["a", 1, True, 1.0, NAN], [NAN, OTHER_NAN, -1, -2, 1])).via("equal numbers, NaN objects")
@example(([b"a", "a", 0, 2**61 - 1], ["a", b"a"])).via("equal hashes of unequal items")
@example((list(range(40)), list(range(20, 70)))).via("past the scanned size")
@example(([f"w{i}" for i in range(40)] + [2**30], [fresh("w3"), True, fresh(2**30)])).via(
    "equal items met in the map")
def test_tokens_and_widths_equal_the_dicts(pair):
    query, target = pair
    fast = outcome(t.preprocess, query, target)
    assert fast == outcome(t.preprocess, Slow(query), target)
    if hashable(query) and hashable(target):
        q, tg, count = dict_tokens(query, target)
        assert fast[2:] == (count, len(query) + len(target), q, tg)


@given(sides(True, 3))
def test_every_scorer_single_and_batch_equals_the_dict_road(seqs):
    query, target, other = seqs
    targets = [target, other, list(query), [*other[:3], *NOT_PLAIN[:1]], target]
    for s in ALL:
        assert outcome(s.score, query, target) == outcome(s.score, Slow(query), target), s.name
        assert outcome(s.batch, query, targets) == outcome(s.batch, Slow(query), targets), s.name
        got = outcome(m.extract, query, targets, scorer=s.extract_id, k=3)
        assert got == outcome(m.extract, Slow(query), targets, scorer=s.extract_id, k=3), s.name


BATCHES = [(s.name, s.batch, s.score) for s in ALL] + [
    (f.__name__, f, g) for f, g in ((m.smith_waterman_scores, m.smith_waterman_score),
                                    (m.needleman_wunsch_scores, m.needleman_wunsch_score),
                                    (m.smith_waterman_farrar_scores, m.smith_waterman_farrar_score))]


@pytest.mark.parametrize(("batch", "single"), [b[1:] for b in BATCHES], ids=[b[0] for b in BATCHES])
def test_each_target_is_numbered_after_the_query_alone(batch, single):
    # Every target's item is new: a numbering that kept the earlier targets' items would wrap
    # the narrowest tokens onto the query's within 300 targets.
    query, targets = ["q"], [[f"t{i}"] for i in range(300)]
    assert outcome(batch, query, targets) == [outcome(single, query, tg) for tg in targets]


@given(pairs())
def test_alignments_equal_the_dict_road(pair):
    query, target = pair[0][:30], pair[1][:30]
    for f in (m.smith_waterman_score, m.needleman_wunsch_score, m.smith_waterman_farrar_score,
              m.smith_waterman_cigar, m.needleman_wunsch_cigar):
        assert outcome(f, query, target) == outcome(f, Slow(query), target), f.__name__
    for f in (m.smith_waterman_path, m.needleman_wunsch_path):
        fast, slow = outcome(f, query, target), outcome(f, Slow(query), target)
        if isinstance(fast, tuple) and isinstance(fast[0], type):
            assert fast == slow
        else:
            assert (fast.score, fast.aligned_query, fast.aligned_target) == (
                slow.score, slow.aligned_query, slow.aligned_target)
    targets = [target, list(query), target[::-1]]
    for f in (m.smith_waterman_scores, m.needleman_wunsch_scores, m.smith_waterman_farrar_scores):
        assert outcome(f, query, targets) == outcome(f, Slow(query), targets), f.__name__
    assert outcome(t.farrar_preprocess, query, target) == outcome(
        t.farrar_preprocess, Slow(query), target)


@pytest.mark.parametrize("count", [256, 257, 300])
def test_symbol_limit_on_either_road(count):
    query = [f"w{i}" for i in range(count)]
    for q in (query, Slow(query)):
        got = outcome(m.smith_waterman_farrar_score, q, ["w0"])
        if count <= 256:
            assert isinstance(got, int)
        else:
            assert got == (ValueError, "Farrar token channel supports at most 256 distinct symbols")
        # The batch numbers the query once; each target still meets the limit on its own.
        batch = outcome(m.smith_waterman_farrar_scores, q, [["w0"], ["x"]])
        assert batch == outcome(m.smith_waterman_farrar_scores, Slow(query), [["w0"], ["x"]])


CALLS = []


class Word(str):
    """Counts the dict's calls of its __hash__ and __eq__."""

    def __hash__(self):
        CALLS.append(("hash", str(self)))
        return str.__hash__(self)

    def __eq__(self, other):
        CALLS.append(("eq", str(self), str(other)))
        return str.__eq__(self, other)


Q = [Word("a"), "b", Word("a"), 1, "c"]
T = ["a", Word("b"), 2.0, "c"]
PLAIN_WORDS = ["a", "b", "c", "b"]
PAIR_CALLS = [("hash", "a"), ("hash", "a"), ("hash", "a"), ("eq", "a", "a"), ("eq", "a", "a"),
              ("hash", "b"), ("eq", "b", "b")]
TARGET_CALLS = [("hash", "b"), ("eq", "b", "b")]


# The calls the dict road made before the map existed, call for call.
@pytest.mark.parametrize(("call", "result", "calls"), [
    (lambda: m.levenshtein_score(Q, T), 2, PAIR_CALLS),
    (lambda: m.levenshtein_scores(Q, [T, PLAIN_WORDS, T]).tolist(), [2, 3, 2],
     PAIR_CALLS + PAIR_CALLS[:5] + PAIR_CALLS),
    (lambda: m.levenshtein_scores(PLAIN_WORDS, [PLAIN_WORDS, T, ["c", Word("c")]]).tolist(),
     [0, 2, 3], TARGET_CALLS + [("hash", "c"), ("eq", "c", "c")]),
    (lambda: [s for _, s, _ in m.extract(PLAIN_WORDS, [PLAIN_WORDS, T], scorer=0, k=2)], [0, 2],
     TARGET_CALLS),
    (lambda: m.smith_waterman_score(Q, T), 4, PAIR_CALLS),
    (lambda: m.needleman_wunsch_scores(PLAIN_WORDS, [T, PLAIN_WORDS]).tolist(), [4, 8],
     TARGET_CALLS),
    (lambda: m.smith_waterman_farrar_score(Q, T), 4, PAIR_CALLS),
    (lambda: m.smith_waterman_path(Q, T).aligned_query, ("a", "b"), PAIR_CALLS),
], ids=["single", "batch", "plain-query-batch", "extract", "alignment", "alignment-batch",
        "farrar", "path"])
def test_dict_calls_of_a_subclass_item_as_before(call, result, calls):
    CALLS.clear()
    got = call()
    made = list(CALLS)  # before comparing calls Word.__eq__ again
    assert made == calls
    assert got == result


class Appends:
    """A target item whose __hash__ changes the batch's query in place."""

    def __init__(self, query, item):
        self.query, self.item = query, item

    def __hash__(self):
        self.query[0] = self.item
        return 7


def test_a_query_changed_during_the_batch_is_numbered_afresh():
    def batch():
        query = ["a", "b", "c"]
        return query, [["a", "b", "c"], [Appends(query, "x")], ["x", "b", "c"], ["a", "b", "c"]]

    query, targets = batch()
    got = m.levenshtein_scores(query, targets).tolist()
    query, targets = batch()
    assert got == [m.levenshtein_score(query, tg) for tg in targets] == [0, 3, 0, 1]


@pytest.mark.parametrize("flag", ["-b", "-bb"])
def test_bytes_warnings_come_as_from_the_dict(flag):
    # Under -b comparing bytes with str warns, which can run Python code: the dict's road.
    code = ("from quendal_seqs import _generic as m\n"
            "print(m.levenshtein_score([b'a', 'x'], ['a', b'x']))")
    run = subprocess.run([sys.executable, "-P", flag, "-c", code], capture_output=True, text=True)
    assert "BytesWarning: Comparison between bytes and string" in run.stderr
    assert (run.returncode, run.stdout) == ((0, "2\n") if flag == "-b" else (1, ""))


def run_child(flags, code, timeout=60):
    return subprocess.run([sys.executable, "-P", *flags, "-c", code], capture_output=True,
                          text=True, timeout=timeout)


@pytest.mark.parametrize("flags", [[], ["-b"], ["-bb"]])
def test_bytes_warnings_send_every_pair_to_the_dict(flags):
    code = ("from quendal_seqs import _generic_testing as t\n"
            "print(t.numbered_by_map(['a', 1], ('b', 2.0)), t.numbered_by_map(['a'], [b'a']))")
    run = run_child(flags, code)
    assert (run.returncode, run.stdout) == (0, "False False\n" if flags else "True True\n")


# A warnings hook that scores a pair of its own, in the middle of the outer pair's numbering.
HOOKED = """
import warnings
from quendal_seqs import _generic as g
warnings.simplefilter('always')
warnings.showwarning = lambda *a, **k: g.levenshtein_score({inner})
print(g.levenshtein_score({outer}))
"""


@pytest.mark.parametrize(("inner", "outer", "answer"), [
    ("['p'], ['q']", "[b'a', 'x', 'y', 'z'], ['a', 'x', 'y', 'z']", 1),
    ("list(range(200)), list(range(200, 400))",
     "list(range(5000)) + [b'a'], list(range(2500)) + ['a'] + list(range(2500, 5000))", 2),
], ids=["scanned", "indexed"])
def test_a_pair_scored_by_a_warning_hook_leaves_the_outer_pair_alone(inner, outer, answer):
    run = run_child(["-b"], HOOKED.format(inner=inner, outer=outer))
    assert (run.returncode, run.stdout, run.stderr) == (0, f"{answer}\n", "")


def test_threads_under_bytes_warnings():
    # Writing each warning to stderr lets the other threads run in the middle of a pair, and a
    # numbering this large frees its memory when it starts another. Under ASan 300 calls a thread
    # take one to two minutes here; 40 still interleave every thread's pairs.
    code = """
import sys, threading, warnings
from quendal_seqs import _generic as g
warnings.simplefilter('always', BytesWarning)
sys.setswitchinterval(1e-6)
q, tg = list(range(5000)) + [b'a', 'x', b'b', 'y'], ['a', b'x', b'b', 'y'] + list(range(5000))
bad = []
def work():
    for _ in range({calls}):
        if g.levenshtein_score(q, tg) != 8:
            bad.append(1)
threads = [threading.Thread(target=work) for _ in range(8)]
for th in threads: th.start()
for th in threads: th.join()
print(len(bad))
""".replace("{calls}", "40" if EDGES_ONLY else "300")
    run = run_child(["-b"], code, timeout=60)
    assert (run.returncode, run.stdout) == (0, "0\n")
    assert "BytesWarning" in run.stderr


# A garbage cycle whose finalizer runs `effect`, collected at the call's first, second, ... 29th
# allocation of a tracked object: a list's items snapshotted while Python code changes the
# list, and calls started in the middle of a batch.
COLLECTED = """
import gc
from quendal_seqs import _generic as g

class Finalizer:
    def __init__(self, effect):
        self.effect, self.me = effect, self
    def __del__(self):
        self.effect()

def collected_during(call, effect):
    results = []
    threshold = gc.get_threshold()
    try:
        for k in range(1, 30):
            gc.collect()
            args = call()
            Finalizer(lambda: effect(*args))
            gc.set_threshold(gc.get_count()[0] + k)
            results.append(g.{function}(*args).tolist())
    finally:
        gc.set_threshold(*threshold)
    return results
"""


def collected_during(function, call, effect):
    """The distinct results in a child; the test's own results of the call before and after the
    effect, here, are the only right ones."""
    code = COLLECTED.format(function=function) + f"print(collected_during({call}, {effect}))"
    run = run_child([], code)
    assert (run.returncode, run.stderr) == (0, "")
    args = eval(call)()  # noqa: S307 - the table's own text
    right = [getattr(m, function)(*args).tolist()]
    eval(effect, {"g": m})(*args)  # noqa: S307
    right.append(getattr(m, function)(*args).tolist())
    return eval(run.stdout), right  # noqa: S307


@pytest.mark.parametrize(("function", "call", "effect"), [
    # The batch's query changed while it is snapshotted: numbered as it stands after.
    ("levenshtein_scores", "lambda: (list('abcd'), [list('abcd')])",
     "lambda q, ts: q.__setitem__(1, object())"),
    # (Targets of new items: tokens too narrow for the grown query would wrap onto its ints.)
    ("levenshtein_scores", "lambda: (list('abcd'), [list('wxyz')] * 40)",
     "lambda q, ts: q.extend(range(300))"),
    # The targets emptied while they are snapshotted.
    ("levenshtein_scores", "lambda: (list('abcd'), [list('abcd')] * 70)",
     "lambda q, ts: ts.clear()"),
    # A call started in the middle of a batch numbers its own pair.
    ("levenshtein_scores", "lambda: (list('abcd'), [list('abcd'), list('axcd')])",
     "lambda q, ts: g.levenshtein_score(list('xyzw'), ['x'])"),
    # (Local: the nested pair's items before the query's would show only in a target holding
    # them.)
    ("smith_waterman_farrar_scores", "lambda: (list('abcd'), [list('xyzwabcd'), list('axcd')])",
     "lambda q, ts: g.smith_waterman_farrar_score(list('xyzw'), ['x'])"),
    ("levenshtein_scores", "lambda: (list('abcd'), [list('abcd'), list('axcd')])",
     "lambda q, ts: g.levenshtein_scores(list('xyzw'), [['x'], ['y']])"),
    # A nested call on the batch's own query and target: the offer the batch made for that pair
    # is gone once taken, so the nested pair numbers on its own. (From 20 query items and 25
    # targets up, the query's snapshot allocates, and a collection runs inside it.)
    ("levenshtein_scores",
     "lambda: (list('abcdefghijklmnopqrstuvwxyz'), [list('abcdefghijklmnopqrstuvwxyz')] * 25)",
     "lambda q, ts: g.levenshtein_score(q, ts[0])"),
    # The grown query's items plus the target's pass 255 only when both are counted: 120 + 235.
    ("levenshtein_scores", "lambda: ([f'q{i}' for i in range(20)], [[f't{i}' for i in range(235)]] * 25)",
     "lambda q, ts: q.extend(range(100))"),
], ids=["item-replaced", "query-grown", "targets-cleared", "nested-pair", "nested-farrar-pair",
        "nested-batch", "nested-own-pair", "query-grown-past-the-room"])
def test_python_code_run_by_the_collector_in_the_middle_of_a_batch(function, call, effect):
    got, right = collected_during(function, call, effect)
    assert got and all(r in right for r in got)
