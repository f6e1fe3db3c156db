import pytest

from quendal_seqs import _generic as m
from quendal_seqs import _generic_testing as t

RESULT_MEMBERS = {"score", "query_start", "query_end", "target_start", "target_end",
                  "aligned_query", "aligned_target", "operations"}
PATH_MEMBERS = {"score", "query_start", "query_end", "target_start", "target_end", "operations",
                "cigar", "matches", "mismatches", "insertions", "deletions", "aligned_length"}


def public(cls):
    return {name for name in dir(cls) if not name.startswith("_")}


@pytest.mark.parametrize(
    ("record", "text"),
    [
        (lambda: t.make_alignment_result(-3, 0, 2, 1, 3, "ab", "cd", "=X"),
         "AlignmentResult(score=-3, query=[0, 2), target=[1, 3), operations='=X')"),
        (lambda: t.make_alignment_result(0, 0, 0, 0, 0, "", "", ""),
         "AlignmentResult(score=0, query=[0, 0), target=[0, 0), operations='')"),
        (lambda: t.make_alignment_result(-2**63, 2**64 - 1, 2**64 - 1, 0, 1, b"", b"", "D"),
         "AlignmentResult(score=-9223372036854775808, query=[18446744073709551615, "
         "18446744073709551615), target=[0, 1), operations='D')"),
        (lambda: t.make_alignment_path(4, 0, 2, 0, 2, "==", "2="),
         "AlignmentPath(score=4, query=[0, 2), target=[0, 2), cigar='2=')"),
        (lambda: t.make_alignment_path(0, 0, 0, 0, 0, "", ""),
         "AlignmentPath(score=0, query=[0, 0), target=[0, 0), cigar='')"),
    ],
    ids=["result", "empty-result", "extremes", "path", "empty-path"],
)
def test_repr(record, text):
    assert repr(record()) == text


def test_result_properties_from_a_call():
    r = m.smith_waterman_path("heart", "earth")
    assert (r.score, r.query_start, r.query_end, r.target_start, r.target_end) == (8, 1, 5, 0, 4)
    assert (r.aligned_query, r.aligned_target, r.operations) == ("eart", "eart", "====")
    assert r.aligned_query is r.aligned_query  # the stored object itself
    assert r.operations is not r.operations  # a new str on every read
    assert public(m.AlignmentResult) == RESULT_MEMBERS


def test_path_properties_from_a_call():
    p = m.needleman_wunsch_path_info("GATTACA", "GCATGCU")
    assert (p.score, p.query_start, p.query_end, p.target_start, p.target_end) == (4, 0, 7, 0, 7)
    assert (p.operations, p.cigar) == ("=I=D=X=X", "1=1I1=1D1=1X1=1X")
    assert (p.matches, p.mismatches, p.insertions, p.deletions, p.aligned_length) == (4, 2, 1, 1, 8)
    assert public(m.AlignmentPath) == PATH_MEMBERS
    assert not hasattr(p, "aligned_query")
    assert not hasattr(m.smith_waterman_path("a", "a"), "cigar")


@pytest.mark.parametrize("name", sorted(RESULT_MEMBERS))
def test_result_properties_are_read_only(name):
    r = m.smith_waterman_path(b"ACGT", b"ACT")
    with pytest.raises(AttributeError):
        setattr(r, name, 1)


@pytest.mark.parametrize("name", sorted(PATH_MEMBERS))
def test_path_properties_are_read_only(name):
    p = m.smith_waterman_path_info(b"ACGT", b"ACT")
    with pytest.raises(AttributeError):
        setattr(p, name, 1)


def test_getter_refuses_other_objects():
    with pytest.raises(TypeError) as e:
        m.AlignmentResult.score.fget(m.smith_waterman_path_info("a", "a"))
    assert str(e.value).startswith("(): incompatible function arguments")


@pytest.mark.parametrize(
    "name",
    ["AlignmentResult", "AlignmentPath", "_PreparedAffineCigar",
     "_PreparedSmithWatermanFarrarScore", "_ThresholdIterator"],
)
def test_no_constructor(name):
    with pytest.raises(TypeError) as e:
        getattr(m, name)()
    assert str(e.value) == f"quendal_seqs._generic.{name}: no constructor defined!"


def test_opaque_classes_have_no_public_members():
    assert public(m._PreparedAffineCigar) == set()
    assert public(m._PreparedSmithWatermanFarrarScore) == set()


def test_threshold_iterator_without_producer():
    it = t.make_threshold_iterator()
    assert iter(it) is it
    with pytest.raises(StopIteration) as e:
        next(it)
    assert e.value.args == ()
    assert list(it) == []


def test_rows_outlive_their_inputs():
    token = object()
    query, target = [token, 1], [1]
    r = m.needleman_wunsch_path(query, target)
    del query, target
    assert r.operations == "D="
    assert r.aligned_query[0] is token and r.aligned_target == (None, 1)
