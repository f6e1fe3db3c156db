"""The SSE2 lane operations of each cell width against plain integer arithmetic."""

import pytest
from hypothesis import example, given
from hypothesis import strategies as st

from quendal_seqs import _generic_testing as t

pytestmark = pytest.mark.skipif(not hasattr(t, "lane_operations"), reason="built without SSE2")

WIDTHS = (8, 16, 32)


def wrap(x, width):
    x &= (1 << width) - 1
    return x - (1 << width) if x >> (width - 1) else x


def expected(width, a, b, x, lo, hi):
    lanes = 128 // width
    return {
        "add": [wrap(p + q, width) for p, q in zip(a, b)],
        "max": [max(p, q) for p, q in zip(a, b)],
        "min": [min(p, q) for p, q in zip(a, b)],
        "greater": [-1 if p > q else 0 for p, q in zip(a, b)],
        "equal": [-1 if p == q else 0 for p, q in zip(a, b)],
        "splat": [x] * lanes,
        "shift_in": [x] + a[:-1],
        "last": a[-1],
        "largest": max(a),
        "between": [-1 if lo <= r < hi else 0 for r in range(lanes)],
        "bytes": [p & 0x7F for p in a],
    }


@st.composite
def lane_cases(draw):
    width = draw(st.sampled_from(WIDTHS))
    lanes, top = 128 // width, (1 << (width - 1)) - 1
    # The range's edges, values near zero, and anything else; pairs often equal.
    cell = st.one_of(st.sampled_from([-top - 1, -top, -1, 0, 1, top - 1, top]),
                     st.integers(-3, 3), st.integers(-top - 1, top))
    a = draw(st.lists(cell, min_size=lanes, max_size=lanes))
    b = [p if draw(st.booleans()) else draw(cell) for p in a]
    lo = draw(st.integers(0, lanes))
    return width, a, b, draw(cell), lo, draw(st.integers(lo, lanes))


@given(lane_cases())
@example((32, [2**31 - 1, -(2**31), 0, -1], [-(2**31), 2**31 - 1, 0, 1], -(2**31), 0, 4))
@example((32, [5, 5, -7, 7], [5, 6, 7, -7], 2**31 - 1, 1, 3))
@example((16, [-(2**15)] * 8, [2**15 - 1] * 8, 7, 8, 8))
@example((8, [-128, 127, 0, -1] * 4, [127, -128, -1, 0] * 4, -128, 0, 16))
def test_lane_operations(case):
    width, a, b, x, lo, hi = case
    assert t.lane_operations(width, a, b, x, lo, hi) == expected(width, a, b, x, lo, hi)
