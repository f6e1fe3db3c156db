import numpy as np
import pytest

from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t

BUILT = [
    "levenshtein_score",
    "levenshtein_normalized_score",
    "levenshtein_scores",
    "levenshtein_normalized_scores",
]


def test_docstring_and_names():
    assert m.__doc__ == "Generic alignment backend."
    for name in BUILT:
        assert callable(getattr(m, name))


def incompatible(fn, *args, **kwargs):
    with pytest.raises(TypeError) as e:
        fn(*args, **kwargs)
    return str(e.value)


@pytest.mark.parametrize(
    ("name", "signature"),
    [
        ("levenshtein_score",
         "levenshtein_score(query: object, target: object, score_cutoff: object | None = None) -> int"),
        ("levenshtein_normalized_score",
         "levenshtein_normalized_score(query: object, target: object, score_cutoff: object | None = None) -> float"),
        ("levenshtein_scores",
         "levenshtein_scores(query: object, targets: object, score_cutoff: object | None = None)"
         " -> numpy.ndarray[dtype=int64, shape=(*)]"),
        ("levenshtein_normalized_scores",
         "levenshtein_normalized_scores(query: object, targets: object, score_cutoff: object | None = None)"
         " -> numpy.ndarray[dtype=float64, shape=(*)]"),
    ],
)
def test_signatures(name, signature):
    fn = getattr(m, name)
    text = incompatible(fn, None, "a")  # None is refused before the wrapper runs
    assert text.startswith(f"{name}(): incompatible function arguments. The following argument types are supported:\n")
    assert f"    1. {signature}\n" in text
    assert text.endswith("Invoked with types: NoneType, str")
    assert fn.__name__ == name


@pytest.mark.parametrize(
    ("args", "kwargs"),
    [((), {}), (("a",), {}), (("a", "b", None, 1), {}), (("a", "b"), {"cutoff": 1}), (("a",), {"query": "b"})],
    ids=["missing", "one-missing", "surplus", "unknown-keyword", "duplicate"],
)
def test_binding_mismatches(args, kwargs):
    assert "levenshtein_score(): incompatible function arguments" in incompatible(m.levenshtein_score, *args, **kwargs)


@pytest.mark.parametrize(
    ("value", "converted"),
    [(3, 3), (True, 1), ("3", 3), (b"3", 3), (np.int64(3), 3), (np.float32(2.5), 2)],
)
def test_typed_integer_conversion(value, converted):
    # int() semantics: exact ints directly, digit strings and float32 through int(); the bound
    # of two one-token sides is 2 x the largest magnitude
    assert t.preprocess("a", "b", match=value)[3] == 2 * converted


@pytest.mark.parametrize("value", [2.0, np.float64(2.5), 2**63, "x", None])
def test_typed_integer_refusals(value):
    assert incompatible(t.preprocess, "a", "b", match=value).startswith("preprocess(): incompatible function arguments")


def test_typed_unsigned_refusal():
    assert incompatible(t.preprocess, "a", "b", width=-1).startswith("preprocess(): incompatible")


def test_no_crash_on_arbitrary_objects():
    things = [None, 0, 1.5, object(), type, m, [object()], {"a": 1}, {1, 2}, iter([]), b"", "", bytearray(b"a"),
              memoryview(b"ab"), range(3), np.arange(3)]
    for a in things:
        for b in things:
            for fn in (m.levenshtein_score, m.levenshtein_normalized_score):
                try:
                    fn(a, b)
                except (TypeError, RuntimeError):
                    pass
            try:
                m.levenshtein_scores(a, [b])
            except (TypeError, RuntimeError):
                pass
