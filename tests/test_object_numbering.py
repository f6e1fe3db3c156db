"""Object sequences whose items hash and compare without Python code (exact str, int, float, bool,
bytes, tuples of them) are numbered by the module's own map; every other pair by a dict. The two
must agree on every token, width, result and error, and the dict's calls of __hash__ and __eq__
must stay as they were."""

import subprocess
import sys

import pytest
from hypothesis import example, given
from hypothesis import strategies as st
from helpers import examples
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
