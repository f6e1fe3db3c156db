import subprocess
import sys

import numpy as np
import pytest

from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t

ALN = (
    "*, match_score: int = 2, mismatch_score: int = -1, gap_score: int = -1, gap_open_score: object | None = None,"
    " gap_extend_score: object | None = None, width: object | None = None"
)
JW = "prefix_weight: float = 0.1, prefix_threshold: float = 0.7, prefix_cap: int = 4"
INT64 = "numpy.ndarray[dtype=int64, shape=(*)]"
FLOAT64 = "numpy.ndarray[dtype=float64, shape=(*)]"
PAIR, MANY = "query: object, target: object", "query: object, targets: object"
CLS = "quendal_seqs._generic."


def edit_rows(name):
    return [
        (f"{name}_score", f"({PAIR}) -> int"),
        (f"{name}_normalized_score", f"({PAIR}) -> float"),
        (f"{name}_scores", f"({MANY}) -> {INT64}"),
        (f"{name}_normalized_scores", f"({MANY}) -> {FLOAT64}"),
    ]


def alignment_rows(kind):
    return [
        (f"{kind}_score", f"({PAIR}, {ALN}) -> int"),
        (f"{kind}_scores", f"({MANY}, {ALN}) -> {INT64}"),
        (f"{kind}_path", f"({PAIR}, {ALN}) -> {CLS}AlignmentResult"),
        (f"{kind}_path_info", f"({PAIR}, {ALN}) -> {CLS}AlignmentPath"),
        (f"{kind}_cigar", f"({PAIR}, {ALN}) -> str"),
        (f"_{kind}_cigar_digest", f"({PAIR}, {ALN}) -> int"),
        (f"_{kind}_affine_checkpointed_cigar", f"({PAIR}, {ALN}) -> str"),
        (f"_prepare_{kind}_affine_cigar", f"({PAIR}, {ALN}) -> {CLS}_PreparedAffineCigar"),
        (f"_{kind}_affine_cigar_prepared", f"(prepared: {CLS}_PreparedAffineCigar) -> str"),
        (f"{kind}_trace_cigar", f"({PAIR}, {ALN}) -> str"),
        (f"{kind}_trade_cigar", f"({PAIR}, {ALN}) -> str"),
    ]


sw, nw = alignment_rows("smith_waterman"), alignment_rows("needleman_wunsch")
TOP_K = ["levenshtein", "levenshtein_normalized", "damerau_levenshtein", "damerau_levenshtein_normalized",
         "hamming", "hamming_normalized", "indel", "indel_normalized", "true_damerau_levenshtein",
         "true_damerau_levenshtein_normalized", "jaro"]
# The module's attributes in registration order: classes (None) and functions with their signatures.
TABLE = (
    [("AlignmentResult", None), ("AlignmentPath", None), ("_PreparedAffineCigar", None)]
    + [sw[0], sw[1], sw[2], sw[3]] + sw[4:]
    + [("smith_waterman_farrar_score", f"({PAIR}, {ALN}) -> int"),
       ("smith_waterman_farrar_scores", f"({MANY}, {ALN}) -> {INT64}"),
       ("_PreparedSmithWatermanFarrarScore", None),
       ("_prepare_smith_waterman_farrar_score", f"({PAIR}, {ALN}) -> {CLS}_PreparedSmithWatermanFarrarScore"),
       ("_smith_waterman_farrar_score_prepared", f"(prepared: {CLS}_PreparedSmithWatermanFarrarScore) -> int")]
    + nw
    + [(n, sig.replace(")", ", score_cutoff: object | None = None)", 1))
       for n, sig in edit_rows("levenshtein")]
    + edit_rows("damerau_levenshtein") + edit_rows("hamming") + edit_rows("indel")
    + edit_rows("true_damerau_levenshtein")
    + [("jaro_similarity", f"({PAIR}) -> float"),
       ("jaro_winkler_similarity", f"({PAIR}, *, {JW}) -> float"),
       ("jaro_similarities", f"({MANY}) -> {FLOAT64}"),
       ("jaro_winkler_similarities", f"({MANY}, *, {JW}) -> {FLOAT64}")]
    + [(f"{n}_top_k", f"({MANY}, k: int = 5) -> list") for n in TOP_K]
    + [("jaro_winkler_top_k", f"({MANY}, *, k: int = 5, {JW}) -> list"),
       ("smith_waterman_top_k", f"({MANY}, {ALN.replace('*, ', '*, k: int = 5, ')}) -> list"),
       ("extract", f"({MANY}, *, scorer: int, k: int = 5) -> list"),
       ("_register_scorer", "(fn: object, scorer_id: int) -> None"),
       ("cdist", "(queries: object, targets: object, *, scorer: object, tqdm: object | None = None,"
                 f" cpu_count: int = 1, {JW}) -> None"),
       ("_ThresholdIterator", None),
       ("cdist_above_threshold", "(queries: object, targets: object, *, scorer: object, threshold: float,"
                                 f" tqdm: object | None = None, cpu_count: int = 1, {JW}) -> None"),
       ("cdist_top_k", "(queries: object, targets: object, *, scorer: object, k: int, tqdm: object | None = None,"
                       f" cpu_count: int = 1, reject_duplicates: bool = False, {JW}) -> None")]
)


def test_docstring_names_and_order():
    assert m.__doc__ == "Generic alignment backend."
    names = [k for k in vars(m) if not k.startswith("__")]
    assert names == [name for name, _ in TABLE]
    assert sum(sig is not None for _, sig in TABLE) == 68


def incompatible(fn, *args, **kwargs):
    with pytest.raises(TypeError) as e:
        fn(*args, **kwargs)
    return str(e.value)


@pytest.mark.parametrize(("name", "signature"), [row for row in TABLE if row[1]], ids=[n for n, s in TABLE if s])
def test_signatures(name, signature):
    fn = getattr(m, name)
    text = incompatible(fn, None, "a")  # None is refused before the wrapper runs
    assert text.startswith(f"{name}(): incompatible function arguments. The following argument types are supported:\n")
    assert f"    1. {name}{signature}\n" in text
    assert text.endswith("Invoked with types: NoneType, str")


def test_iterator_methods():
    assert "__iter__(self) -> object" in incompatible(m._ThresholdIterator.__iter__)
    assert "__next__(self) -> object" in incompatible(m._ThresholdIterator.__next__)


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


def test_numpy_loads_with_the_module_so_a_deep_batch_call_behaves():
    # The first array of a process, asked for 60 frames short of the recursion limit: NumPy
    # imported there would fail on the limit, and no later import could succeed.
    code = """
import sys
from quendal_seqs import _generic as g
print('numpy' in sys.modules)
def deep(k):
    return deep(k - 1) if k else g.levenshtein_scores(['a'], [['a']]).tolist()
print(deep(sys.getrecursionlimit() - 60))
print(g.levenshtein_scores(['a'], [['b']]).tolist())
"""
    run = subprocess.run([sys.executable, "-P", "-c", code], capture_output=True, text=True,
                         timeout=60)
    assert (run.returncode, run.stdout, run.stderr) == (0, "True\n[0]\n[1]\n", "")
