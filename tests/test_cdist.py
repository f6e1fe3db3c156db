import enum
import subprocess
import sys

import pytest

from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t

NOT_IMPLEMENTED = "{} is not implemented for this backend; use a SIMD-capable backend (any non-generic)."
UNKNOWN = {
    "cdist": "cdist scorer must be a Scorer enum value or a known quendal_seqs scoring function "
    "(e.g. quendal_seqs.levenshtein_scores).",
    "cdist_above_threshold": "cdist_above_threshold scorer must be a normalized Scorer enum value or a "
    "known quendal_seqs scoring function (e.g. quendal_seqs.jaro_similarities).",
    "cdist_top_k": "cdist_top_k scorer must be a normalized Scorer enum value or a known quendal_seqs "
    "scoring function.",
}
CALLS = {
    "cdist": lambda scorer, **kw: m.cdist(["a"], ["b"], scorer=scorer, **kw),
    "cdist_above_threshold": lambda scorer, **kw: m.cdist_above_threshold(
        ["a"], ["b"], scorer=scorer, threshold=0.5, **kw
    ),
    "cdist_top_k": lambda scorer, **kw: m.cdist_top_k(["a"], ["b"], scorer=scorer, k=2, **kw),
}


def fresh_scorer():
    return lambda q, t: None


class Scorer(enum.IntEnum):
    LEVENSHTEIN = 0


@pytest.mark.parametrize("name", list(CALLS))
@pytest.mark.parametrize("scorer", [0, 11, 99, -5, True, Scorer.LEVENSHTEIN, 2**31 - 1, -(2**31)])
def test_integer_scorers_reach_not_implemented(name, scorer):
    with pytest.raises(NotImplementedError) as e:
        CALLS[name](scorer)
    assert str(e.value) == NOT_IMPLEMENTED.format(name)


@pytest.mark.parametrize("name", list(CALLS))
@pytest.mark.parametrize("scorer", [2**40, -(2**31) - 1])
def test_integer_scorer_out_of_range(name, scorer):
    with pytest.raises(RuntimeError) as e:
        CALLS[name](scorer)
    assert str(e.value) == "std::bad_cast"


@pytest.mark.parametrize("name", list(CALLS))
def test_registered_functions(name):
    with pytest.raises(NotImplementedError):
        CALLS[name](m.levenshtein_scores)
    fn = fresh_scorer()
    with pytest.raises(ValueError) as e:
        CALLS[name](fn)
    assert str(e.value) == UNKNOWN[name]
    assert m._register_scorer(fn, 123) is None
    with pytest.raises(NotImplementedError):
        CALLS[name](fn)


@pytest.mark.parametrize("name", list(CALLS))
@pytest.mark.parametrize("scorer", ["levenshtein", 1.5, object()])
def test_unknown_objects(name, scorer):
    with pytest.raises(ValueError) as e:
        CALLS[name](scorer)
    assert str(e.value) == UNKNOWN[name]


@pytest.mark.parametrize(
    "call",
    [
        lambda: m.cdist_top_k(["a"], ["b"], scorer=0, k=2, reject_duplicates=1),
        lambda: m.cdist_top_k(["a"], ["b"], scorer=0),
        lambda: m.cdist_above_threshold(["a"], ["b"], scorer=0),
        lambda: m.cdist(["a"], ["b"]),
        lambda: m.cdist(["a"], ["b"], scorer=None),
        lambda: m.cdist(["a"], ["b"], 0),
        lambda: m.cdist(["a"], ["b"], scorer=0, cpu_count=-1),
        lambda: m.cdist(["a"], ["b"], scorer=0, prefix_weight="x"),
        lambda: m.cdist_top_k(["a"], ["b"], scorer=object(), k=-1),  # refused before the scorer check
        lambda: m._register_scorer(len, 2**31),
    ],
)
def test_binding_refusals(call):
    with pytest.raises(TypeError) as e:
        call()
    assert "(): incompatible function arguments" in str(e.value)


def test_accepted_keyword_arguments():
    with pytest.raises(NotImplementedError):
        m.cdist_top_k([], [], scorer=0, k=0, tqdm=object(), cpu_count=4, reject_duplicates=True,
                      prefix_weight=1, prefix_threshold=0.5, prefix_cap=2)


def test_reregistering_keeps_the_last_id():
    fn = fresh_scorer()
    m._register_scorer(fn, 1)
    m._register_scorer(fn, -7)
    with pytest.raises(NotImplementedError):
        m.cdist([], [], scorer=fn)
    # The testing module holds a registry of its own, filled by the same registering code.
    assert t._register_scorer(fn, 1) is None
    assert t.scorer_id(fn) == 1
    t._register_scorer(fn, -7)
    assert t.scorer_id(fn) == -7
    assert t.scorer_id(fresh_scorer()) is None


SEEDED = ["levenshtein_scores", "levenshtein_normalized_scores", "damerau_levenshtein_scores",
          "damerau_levenshtein_normalized_scores", "hamming_scores", "hamming_normalized_scores",
          "jaro_similarities", "jaro_winkler_similarities", "indel_scores", "indel_normalized_scores",
          "true_damerau_levenshtein_scores", "true_damerau_levenshtein_normalized_scores"]


def test_seeded_ids():
    t.seed_scorer_registry(m)
    assert [t.scorer_id(getattr(m, name)) for name in SEEDED] == list(range(12))


def test_a_freed_registered_object_passes_on_no_registration():
    # A new object may come to live at a freed one's address; the registry keeps its objects.
    for _ in range(200):
        m._register_scorer(lambda q, t: None, 0)  # the caller keeps no reference
        with pytest.raises(ValueError):
            m.cdist([], [], scorer=lambda q, t: None)


EXIT_SCRIPTS = {
    # A registered function whose globals hold a bound result.
    "result in globals": "from quendal_seqs._generic import smith_waterman_path, _register_scorer\n"
    "x = smith_waterman_path('AC', 'AC')\nf = lambda a, b: 0\n_register_scorer(f, 3)\n",
    # The testing module's copy of the registry is released too.
    "testing registry": "from quendal_seqs import _generic as m, _generic_testing as t\n"
    "x = m.smith_waterman_path('AC', 'AC')\nf = lambda a, b: 0\nt._register_scorer(f, 3)\n"
    "t.seed_scorer_registry(m)\n",
    # Dropping a reference at exit may run code that looks scorers up.
    "finaliser registers": "import quendal_seqs._generic as m\n"
    "class F:\n    def __call__(self, a, b): return 0\n"
    "    def __del__(self): m._register_scorer(len, 1)\n"
    "m._register_scorer(F(), 2)\n",
}


@pytest.mark.parametrize("script", EXIT_SCRIPTS.values(), ids=EXIT_SCRIPTS.keys())
def test_registered_scorers_leave_a_clean_exit(tmp_path, script):
    # Away from the source tree, whose package would shadow the installed one.
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60,
                         cwd=tmp_path)
    assert (run.returncode, run.stderr) == (0, "")
