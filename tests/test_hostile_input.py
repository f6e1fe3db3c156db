"""Every function of the module, and the iterator's methods, called with hostile arguments.

A call gives a value or an exception of a type its argument may raise; an exception raised by a
hostile object passes through as itself. Never SystemError, never a crash (this file also runs
under the sanitizers)."""

import gc
import math

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t


class Hostile(Exception):
    """Raised by the hostile objects below: must come out of a call unchanged."""


class IntSub(int):
    pass


class RaisingIndex:
    def __index__(self):
        raise Hostile("__index__")

    def __int__(self):
        raise Hostile("__int__")

    def __float__(self):
        raise Hostile("__float__")


class RaisingHash:
    def __hash__(self):
        raise Hostile("__hash__")


class RaisingEq:
    def __hash__(self):
        return 7

    def __eq__(self, other):
        raise Hostile("__eq__")


class Sequence:
    """An iterable whose length is hostile."""

    def __init__(self, length):
        self.length = length

    def __iter__(self):
        return iter("ab")

    def __len__(self):
        if isinstance(self.length, Exception):
            raise self.length
        return self.length


def raising_midway():
    yield "a"
    raise Hostile("generator")


class SizedRaisingMidway:
    """Normalized functions take the length first, which a generator has not."""

    def __len__(self):
        return 2

    def __iter__(self):
        return raising_midway()


class Clearing:
    """Equal to everything; each comparison empties the list that holds it."""

    def __init__(self, home):
        self.home = home

    def __hash__(self):
        return 11

    def __eq__(self, other):
        self.home.clear()
        return True


def clearing():
    home = []
    home.extend(Clearing(home) for _ in range(3))
    return home


# Factories, so that one-shot values (generators) are fresh for every call.
VALUES = {
    "None": None, "True": True, "False": False, "0": 0, "-1": -1, "3": 3, "IntSub(3)": IntSub(3),
    "2**63-1": 2**63 - 1, "2**63": 2**63, "-2**63": -(2**63), "-2**63-1": -(2**63) - 1,
    "2**64-1": 2**64 - 1, "2**64": 2**64, "-2**64": -(2**64), "1.5": 1.5, "nan": math.nan,
    "inf": math.inf, "''": "", "'abc'": "abc", "astral": "a\U0001f600b", "surrogate": "a\ud800b",
    "latin": "\xe9t\xe9", "b''": b"", "b'ab'": b"ab", "bytearray": bytearray(b"ab"),
    "memoryview": memoryview(b"ab"), "[]": [], "[1, 2.0, True]": [1, 2.0, True], "[[1]]": [[1]],
    "[{}]": [{}], "tuple": (1, "a", None), "object()": object(), "type": type, "module": m,
    "range": range(3), "np.arange": np.arange(3), "np.int64": np.int64(3), "dict": {"a": 1},
    "set": {1, 2}, "RaisingIndex": RaisingIndex(), "[RaisingHash]": [RaisingHash()],
    "[RaisingEq]*2": [RaisingEq(), RaisingEq()],
    "len raises": Sequence(Hostile("__len__")), "len -1": Sequence(-1), "len 2**70": Sequence(2**70),
    "[['a'], 'b']": [["a"], "b"], "[surrogate]": ["a\ud800b", "ab"], "2**70": 2**70,
    "[object()]": [object()], "['a', None]": ["a", None], "300 items": list(range(300)),
    "300 chars": "".join(map(chr, range(0x100, 0x22C))), "mixed": [1, "a", b"x", 2.5, None, (1,)],
}
FACTORIES = {name: (lambda v=v: v) for name, v in VALUES.items()}
FACTORIES["generator"] = raising_midway
FACTORIES["[generator]"] = lambda: [raising_midway(), "a"]
FACTORIES["[Clearing]*3"] = clearing
FACTORIES["sized generator"] = SizedRaisingMidway
FACTORIES["iter([])"] = lambda: iter([])


def parameters(fn):
    """[(name, type text, keyword-only)] from nanobind's signature record."""
    text = fn.__nb_signature__[0][0]
    out, keyword = [], False
    for p in text[text.index("(") + 1 : text.rindex(") ->")].split(", "):
        if p == "*":
            keyword = True
        else:
            name, _, rest = p.partition(": ")
            out.append((name, rest.split(" = ")[0], keyword))
    return out


def signature(fn):
    ps = parameters(fn)
    return [n for n, _, kw in ps if not kw], [n for n, _, kw in ps if kw]


FUNCTIONS = [n for n, v in vars(m).items() if not n.startswith("__") and callable(v) and not isinstance(v, type)]

# Sequences: TypeError (not a sequence, unhashable items, bytes against str), ValueError (unequal
# lengths, too many symbols, a lone surrogate in a row), OverflowError (score bound, a length).
SEQUENCE = (TypeError, ValueError, OverflowError)
PLAIN_OBJECT_CAST = (RuntimeError,)  # "std::bad_cast" of width, gap scores and score_cutoff


def allowed(name):
    """The exception types that the function's arguments may raise, whatever they are."""
    if name.startswith("cdist"):  # ValueError: unknown scorer; RuntimeError: a 32-bit scorer id
        return (TypeError, ValueError, RuntimeError, NotImplementedError)
    if name == "_register_scorer" or name.endswith("_prepared"):  # typed arguments only
        return (TypeError,)
    if any(kind == "object | None" for _, kind, _ in parameters(getattr(m, name))):
        return SEQUENCE + PLAIN_OBJECT_CAST
    return SEQUENCE


PREPARED = {
    "_smith_waterman_affine_cigar_prepared": lambda: m._prepare_smith_waterman_affine_cigar("ab", "ac"),
    "_needleman_wunsch_affine_cigar_prepared": lambda: m._prepare_needleman_wunsch_affine_cigar("ab", "ac"),
    "_smith_waterman_farrar_score_prepared": lambda: m._prepare_smith_waterman_farrar_score("ab", "ac"),
}
# A valid value for each argument that has no default.
REQUIRED = {"query": "ab", "target": "ac", "targets": ["ac", "b"], "queries": ["a"], "scorer": 0,
            "threshold": 0.5, "k": 2, "scorer_id": 3}


SCORER = lambda q, t: None  # noqa: E731 - what the registry is given in the baseline call


def baseline(name):
    positional, keyword = signature(getattr(m, name))
    if name in PREPARED:
        return {"prepared": PREPARED[name]()}, positional, keyword
    args = {p: REQUIRED[p] for p in positional + keyword if p in REQUIRED}
    if name == "_register_scorer":
        args["fn"] = SCORER
    return args, positional, keyword


def check(name, call, failures, label):
    try:
        call()
    except Hostile:
        pass
    except SystemError as e:
        failures.append(f"{label}: SystemError {e}")
    except allowed(name) as e:
        if type(e) is RuntimeError and str(e) != "std::bad_cast":
            failures.append(f"{label}: RuntimeError {e}")
    except Exception as e:  # noqa: BLE001 - anything else is a fault
        failures.append(f"{label}: {type(e).__name__} {e}")


def invoke(fn, positional, keyword, args):
    return fn(*[args[p] for p in positional if p in args], **{k: args[k] for k in keyword if k in args})


@pytest.mark.parametrize("name", FUNCTIONS)
def test_each_argument_replaced_by_hostile_values(name):
    fn = getattr(m, name)
    base, positional, keyword = baseline(name)
    failures = []
    check(name, lambda: invoke(fn, positional, keyword, base), failures, "baseline")
    for slot in positional + keyword:
        for label, make in FACTORIES.items():
            args = dict(base, **{slot: make()})
            check(name, lambda: invoke(fn, positional, keyword, args), failures, f"{slot}={label}")
    assert not failures, failures[:10]


@pytest.mark.parametrize("name", FUNCTIONS)
@settings(max_examples=40)  # per function, sanitized run included; the table above tries each value in each slot
@given(data=st.data())
def test_several_arguments_hostile_at_once(name, data):
    fn = getattr(m, name)
    base, positional, keyword = baseline(name)
    slots = data.draw(st.lists(st.sampled_from(positional + keyword), unique=True), label="slots")
    labels = [data.draw(st.sampled_from(list(FACTORIES)), label=slot) for slot in slots]
    args = dict(base, **{slot: FACTORIES[label]() for slot, label in zip(slots, labels)})
    failures = []
    check(name, lambda: invoke(fn, positional, keyword, args), failures, str(dict(zip(slots, labels))))
    assert not failures, failures


PAIR_VALUES = [
    "None", "0", "-1", "2**64", "2**70", "1.5", "nan", "object()", "type", "module", "[object()]", "['a', None]",
    "iter([])", "[1, 2.0, True]", "dict", "set", "''", "surrogate", "astral", "b''", "bytearray", "memoryview",
    "range", "np.arange", "[[1]]", "tuple", "generator", "[RaisingHash]", "[Clearing]*3", "len raises", "[generator]",
]


@pytest.mark.parametrize("name", FUNCTIONS)
def test_first_two_arguments_from_a_cross_product(name):
    fn = getattr(m, name)
    failures = []
    for a in PAIR_VALUES:
        for b in PAIR_VALUES:
            check(name, lambda: fn(FACTORIES[a](), FACTORIES[b]()), failures, f"({a}, {b})")
    assert not failures, failures[:10]


PAIR_FUNCTIONS = [
    n for n in FUNCTIONS if signature(getattr(m, n))[0][:2] in (["query", "target"], ["query", "targets"])
]


def call_pair(name, query, other):
    """The function on query and other (as the only target of a batch), other arguments valid."""
    fn = getattr(m, name)
    positional, keyword = signature(fn)
    required = {k: REQUIRED[k] for k in keyword if k in REQUIRED}
    return fn(query, [other] if positional[1] == "targets" else other, **required)


@pytest.mark.parametrize("item", ["[RaisingHash]", "[RaisingEq]*2", "sized generator"])
@pytest.mark.parametrize("name", PAIR_FUNCTIONS)
def test_an_error_from_an_item_passes_through_unchanged(name, item):
    query = FACTORIES[item]()
    with pytest.raises(Hostile):
        call_pair(name, query, ["a"] * len(query))


class Planting:
    """Equal to its twin; the comparison rewrites its own token in the dictionary that holds it."""

    def __init__(self, planted):
        self.planted = planted

    def __hash__(self):
        return 5

    def __eq__(self, other):
        for r in gc.get_referrers(self):
            if isinstance(r, dict) and self in r.keys() and type(r[self]) is int:
                r[self] = self.planted
        return True


@pytest.mark.parametrize("planted", [-1, 2**64, 2**70, 99, 1.0, "1", None, IntSub(1), RaisingIndex()])
@pytest.mark.parametrize("name", PAIR_FUNCTIONS)
def test_a_token_planted_in_the_private_dictionary_is_refused(name, planted):
    twin = Planting(planted)
    with pytest.raises(RuntimeError) as e:
        call_pair(name, [twin, Planting(planted)], [twin, "x"])
    assert str(e.value) == "the token dictionary was changed during the call"


# The only item so far holds the first token: 1 on the hashed road, 0 in the symbol channel.
@pytest.mark.parametrize(
    ("name", "planted", "valid"),
    [("levenshtein_score", 1, True), ("levenshtein_score", 0, False), ("levenshtein_score", 2, False),
     ("smith_waterman_farrar_score", 0, True), ("smith_waterman_farrar_score", 1, False)],
)
def test_only_tokens_handed_out_are_taken(name, planted, valid):
    call = lambda: getattr(m, name)([Planting(planted), Planting(planted)], ["x"])  # noqa: E731
    if valid:
        assert call() == getattr(m, name)(["y", "y"], ["x"])
    else:
        with pytest.raises(RuntimeError, match="the token dictionary was changed during the call"):
            call()


@pytest.mark.parametrize("label", list(FACTORIES))
def test_iterator_methods_with_hostile_self(label):
    value = FACTORIES[label]()
    if value is None:  # None is refused for every argument without a None default
        with pytest.raises(TypeError):
            m._ThresholdIterator.__iter__(value)
    else:
        assert m._ThresholdIterator.__iter__(value) is value
    with pytest.raises(TypeError):
        m._ThresholdIterator.__next__(value)
    it = t.threshold_iterator(["a"], ["b"], [(0, 1.0, 0, 0, 0)])
    with pytest.raises(TypeError):
        m._ThresholdIterator.__next__(it, value)
    with pytest.raises(TypeError):
        m._ThresholdIterator.__iter__(it, value)
    assert list(it) == [(1.0, "a", "b")]


class ReEntering:
    """Its update drains the iterator it reports for."""

    def update(self, n):
        self.drained = list(self.it)

    def close(self):
        raise Hostile("close")


class NotCallable:
    update = 5
    close = None


@pytest.mark.parametrize("progress", [object(), RaisingIndex(), NotCallable(), ReEntering(), "abc"])
def test_iterator_with_a_hostile_progress_object(progress):
    it = t.threshold_iterator(["a"], ["b"], [(1, 0.0, 0, 0, 3), (0, 1.0, 0, 0, 0), (0, 2.0, 0, 0, 0)],
                              progress=progress)
    if isinstance(progress, ReEntering):
        progress.it = it
        assert list(it) == []  # the update took both results
        assert progress.drained == [(1.0, "a", "b"), (2.0, "a", "b")]
        progress.it = None
    else:
        with pytest.raises((AttributeError, TypeError)):
            next(it)
        assert list(it) == [(1.0, "a", "b"), (2.0, "a", "b")]  # the failed update consumed its item
    del it  # close fails or is missing: ignored, and nothing is left pending
    gc.collect()


class IterRaisingStr(str):
    def __iter__(self):
        raise Hostile("str __iter__")


class IterRaisingBytes(bytes):
    def __iter__(self):
        raise Hostile("bytes __iter__")


class GetitemRaising:
    """An old-style sequence: iterated through __getitem__, which raises."""

    def __getitem__(self, i):
        raise Hostile("__getitem__")


READ_ONCE_VALUES = dict(
    {label: FACTORIES[label] for label in PAIR_VALUES + ["True", "'abc'", "b'ab'", "[1, 2.0, True]"]},
    **{"IterRaisingStr": lambda: IterRaisingStr("E2"), "IterRaisingBytes": lambda: IterRaisingBytes(b"E2"),
       "GetitemRaising": GetitemRaising},
)


def first_error(call):
    try:
        call()
    except Exception as e:  # noqa: BLE001 - the type is what is compared
        return type(e)
    return None


# The functions that read each side once for more than one preparation, and the pair function
# whose preparation they must match error for error.
@pytest.mark.parametrize(
    ("read_once", "pair"),
    [("smith_waterman_trade_cigar", "smith_waterman_cigar"),
     ("_prepare_smith_waterman_affine_cigar", "smith_waterman_cigar"),
     ("_prepare_needleman_wunsch_affine_cigar", "needleman_wunsch_cigar")],
)
def test_read_once_functions_raise_as_their_pair_function(read_once, pair):
    differ = []
    for a, make_a in READ_ONCE_VALUES.items():
        for b, make_b in READ_ONCE_VALUES.items():
            got = first_error(lambda: getattr(m, read_once)(make_a(), make_b()))
            want = first_error(lambda: getattr(m, pair)(make_a(), make_b()))
            if got is not want:
                differ.append(f"({a}, {b}): {got} != {want}")
    assert not differ, differ[:10]
