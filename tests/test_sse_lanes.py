"""The SSE2 lane operations of each cell width against plain integer arithmetic."""

import pytest
from hypothesis import example, given
from hypothesis import strategies as st

from quendal_seqs import _generic_testing as t

pytestmark = pytest.mark.skipif(not hasattr(t, "lane_operations"), reason="built without SSE2")

# (width, signed): the cell types with lanes.
TYPES = ((8, True), (8, False), (16, True), (16, False), (32, True))


def cell_range(width, signed):
    return (-(1 << (width - 1)), (1 << (width - 1)) - 1) if signed else (0, (1 << width) - 1)


def wrap(x, width, signed):
    x &= (1 << width) - 1
    return x - (1 << width) if signed and x >> (width - 1) else x


def expected(width, signed, a, b, x, lo, hi):
    """b is a cell of the type for the comparisons; for the sums, a delta (signed at 16 bits,
    unsigned at 8 bits, as SSE2's saturating sums take it)."""
    lanes, (low, top) = 128 // width, cell_range(width, signed)
    ones = -1 if signed else (1 << width) - 1
    cells = [wrap(q, width, signed) for q in b]
    out = {
        "add": [wrap(p + q, width, signed) for p, q in zip(a, b)],
        "max": [max(p, q) for p, q in zip(a, cells)],
        "min": [min(p, q) for p, q in zip(a, cells)],
        "greater": [ones if p > q else 0 for p, q in zip(a, cells)],
        "any_greater": any(p > q for p, q in zip(a, cells)),
        "equal": [ones if p == q else 0 for p, q in zip(a, cells)],
        "splat": [x] * lanes,
        "shift_in": [x] + a[:-1],
        "with_first": [x] + a[1:],
        "last": a[-1],
        "largest": max(a),
        "between": [ones if lo <= r < hi else 0 for r in range(lanes)],
        "bytes": [p & 0x7F for p in a],
    }
    if width <= 16:
        deltas = [wrap(q, width, width == 16) for q in b]
        out["add_saturating"] = [min(max(p + d, low), top) for p, d in zip(a, deltas)]
        out["sub_saturating"] = [min(max(p - d, low), top) for p, d in zip(a, deltas)]
    return out


@st.composite
def lane_cases(draw):
    width, signed = draw(st.sampled_from(TYPES))
    lanes, (low, top) = 128 // width, cell_range(width, signed)
    # The range's edges, values near zero, and anything else; pairs often equal.
    edges = [v for v in (low, low + 1, -1, 0, 1, top - 1, top) if low <= v <= top]
    cell = st.one_of(st.sampled_from(edges), st.integers(max(low, -3), 3),
                     st.integers(low, top))
    a = draw(st.lists(cell, min_size=lanes, max_size=lanes))
    b = [p if draw(st.booleans()) else draw(cell) for p in a]
    lo = draw(st.integers(0, lanes))
    return width, signed, a, b, draw(cell), lo, draw(st.integers(lo, lanes))


@given(lane_cases())
@example((32, True, [2**31 - 1, -(2**31), 0, -1], [-(2**31), 2**31 - 1, 0, 1], -(2**31), 0, 4))
@example((32, True, [5, 5, -7, 7], [5, 6, 7, -7], 2**31 - 1, 1, 3))
@example((16, True, [-(2**15)] * 8, [2**15 - 1] * 8, 7, 8, 8))
@example((16, False, [0, 1, 65535, 65534, 32768, 32767, 5, 0], [-1, -2, 1, 2, -32768, 32767, 0, 0],
          65535, 0, 8))
@example((8, True, [-128, 127, 0, -1] * 4, [127, -128, -1, 0] * 4, -128, 0, 16))
@example((8, False, [0, 255, 128, 127] * 4, [255, 1, 128, 129] * 4, 255, 3, 16))
def test_lane_operations(case):
    width, signed, a, b, x, lo, hi = case
    assert t.lane_operations(width, signed, a, b, x, lo, hi) == expected(width, signed, a, b, x,
                                                                         lo, hi)
