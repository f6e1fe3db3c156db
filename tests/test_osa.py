import pytest

from quendal_seqs import _generic as m


def test_wide_token_against_bytes_is_refused():
    with pytest.raises(TypeError) as e:
        m.damerau_levenshtein_score(b"ab", "a\u0100")
    assert str(e.value) == "bytes and str inputs cannot be aligned directly against each other"
