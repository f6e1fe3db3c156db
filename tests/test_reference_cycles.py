import gc
import weakref

import pytest

from quendal_seqs import _generic as m


@pytest.mark.parametrize("fn", [m.smith_waterman_path, m.needleman_wunsch_path])
def test_a_cycle_through_a_result_is_collected(fn):
    # For object input the aligned rows hold the caller's items, so x -> result -> row -> x.
    class X:
        pass

    x = X()
    x.r = fn([x], [x])
    assert x.r.aligned_query == (x,)
    w = weakref.ref(x)
    del x
    gc.collect()
    assert w() is None


def test_results_show_their_rows_to_the_collector():
    r = m.smith_waterman_path(["a"], ["a"])
    assert gc.is_tracked(r)
    assert set(map(id, gc.get_referents(r))) >= {id(r.aligned_query), id(r.aligned_target)}
