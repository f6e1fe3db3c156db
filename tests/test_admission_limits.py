"""Every admission limit of the kernels (edges.ADMISSIONS), just inside, at its last admitted
value and just outside, against the independent references."""

import pytest

from edges import ADMISSIONS, SIDES


@pytest.mark.parametrize("limit", ADMISSIONS, ids=[row.name for row in ADMISSIONS])
def test_each_side_of_the_limit(limit):
    cases = limit.cases()
    assert {side for side, *_ in cases} == set(SIDES), limit.name
    for side, label, got, expected in cases:
        if isinstance(expected, type) and issubclass(expected, Exception):
            with pytest.raises(expected):
                got()
            continue
        if callable(expected):
            expected = expected()
        assert got() == expected, (limit.where, limit.condition, side, label)
